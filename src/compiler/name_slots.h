// The name-hash slots the variable table remembers between new variables.
#pragma once

namespace qor {

// Forgets which hash slots AddVariable found taken (it remembers them to skip runs of taken slots), for
// name hashes that may have been emptied or rebuilt since; the compile driver calls it at the start.
void ForgetFreeSlots();

}  // namespace qor
