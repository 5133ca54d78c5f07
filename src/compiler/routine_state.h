// Compile state of user routines: the records of the open IF blocks and DUPLICATE loops (their lists
// live in the compile's working lists, compile_state.h).
#pragma once

#include <cstdint>

#include "compiler/compile_state.h"

namespace qor {

// Every routine loses its call snapshot and is marked as not met yet (at the start of a compile).
void ResetRoutineCompileState();

}  // namespace qor
