// The compile records of the open problem: what one compile leaves for the next compile and for the
// steps after it (the reusable equation records, the $REFERENCE list, the include list, the unit whose
// counts did not balance, the last reported error). The driver keeps them for the open problem and
// hands them to every compile and error report; the compiler holds none of its own.
#pragma once

#include <cstdint>

#include "compiler/compile_state.h"

namespace qor {

struct TEquationRecord;

extern TProblemCompileRecords OpenProblemRecords;

// Whether an error reported after the compile at this equation (nil: at no place) is shown as one of a
// statement from the Diagram window's inputs. The equation's own origin decides it, never the statement
// the compile read last: such an equation has no place in the Equations text. When it is one and the
// message of id is looked up (not 58, 100, 900 or 1000), MessageText becomes "Diagram input error: " and the
// equation's statement, which the report puts in front of the message; any older text there is not
// shown.
bool ReportsAsDiagramInput(std::int32_t id, const TEquationRecord* equation);

}  // namespace qor
