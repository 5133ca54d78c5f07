#include "driver/minmax_services.h"

#include "solver/block_decomposition.h"
#include "solver/minmax.h"

namespace qor {

static_assert(MinMaxIndependentLimit == MaxIndependentVars);
static_assert(MinMaxCallLimit == MaxFunctionCallLimit);

bool PrepareMinMaxSearch(bool tableMode) { return PrepareMinMax(tableMode); }
bool CheckMinMaxBounds() { return CheckIndependentBounds(); }
void SolveMinMaxSearch() { MinMaxSolve(); }
bool RunMinMaxWithoutDialog() { return RunMinMaxSearch(); }
void SetValueFromItsGuess(std::int32_t variable) { SetValueFromGuess(variable); }
void SetValuesFromTheirGuesses() { SetValuesFromGuesses(); }

}  // namespace qor
