// MODULE and SUBPROGRAM calls at run time (token 253): the call's inputs become the values of the unit's
// input variables; when they differ from those of the last solved call the unit is solved on its own
// (SolveProgramUnit) and its inputs and outputs are kept; the selected output is the call's value.
#pragma once

#include <cstdint>

#include "core/problem_model.h"

namespace qor {

// Installs the handler of token 253.
void InstallUnitCallToken();

// For each unknown of the unit: limits and guess taken from the variables they name.
void ApplyLinkedGuessesAndLimits(TModuleRecord& unit);

}  // namespace qor
