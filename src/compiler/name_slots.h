// What the variable table remembers of a unit's names between lookups: its side index of the names and
// the name-hash slots it found taken.
#pragma once

namespace qor {

// Forgets the side index of the variable names and which hash slots AddVariable found taken (it
// remembers them to skip runs of taken slots), for units whose records or name hash may have been changed
// in place since (a variable renamed, a hash emptied or rebuilt). The index notices a unit's table
// growing, shrinking or starting again by itself, not a record renamed in place. The compile driver
// calls it at the start of each compile; renaming a variable calls it.
void ForgetNameIndex();

}  // namespace qor
