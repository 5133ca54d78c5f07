// The compile records of the open problem: what one compile leaves for the next compile and for the
// steps after it (the reusable equation records, the $REFERENCE list, the include list, the unit whose
// counts did not balance, the last reported error). The driver keeps them for the open problem and
// hands them to every compile and error report; the compiler holds none of its own.
#pragma once

#include "compiler/compile_state.h"

namespace qor {

extern TProblemCompileRecords OpenProblemRecords;

}  // namespace qor
