#include "driver/minmax_services.h"

#include "driver/solve_dispatch.h"
#include "solver/block_decomposition.h"
#include "solver/minmax.h"

namespace qor {

static_assert(MinMaxIndependentLimit == MaxIndependentVars);
static_assert(MinMaxCallLimit == MaxFunctionCallLimit);

bool PrepareMinMaxSearch(bool tableMode, std::int32_t& freedom) { return PrepareMinMax(tableMode, freedom); }
bool CheckMinMaxBounds() { return CheckIndependentBounds(); }
void SolveMinMaxSearch(TCalculationClock& clock) { MinMaxSolve(clock); }
bool RunMinMaxWithoutDialog(TCalculationClock& clock) { return RunMinMaxSearch(clock); }
namespace {
struct TNamedSearch {
  const std::string* Objective = nullptr;
  const std::vector<std::string>* Independents = nullptr;
  bool Maximize = false;
};
TNamedSearch* PendingNamedSearch = nullptr;

bool RunPendingNamedSearch(TCalculationClock& clock) {
  return PendingNamedSearch != nullptr &&
         RunMinMaxSearchNamed(*PendingNamedSearch->Objective, *PendingNamedSearch->Independents,
                              PendingNamedSearch->Maximize, clock);
}
}  // namespace

TCompileOutcome CompileAndSearchNamed(const std::string& objective, const std::vector<std::string>& independents,
                                      bool maximize) {
  TNamedSearch search{&objective, &independents, maximize};
  bool (*const saved)(TCalculationClock&) = DispatchWindows().RunMinMax;
  PendingNamedSearch = &search;
  DispatchWindows().RunMinMax = &RunPendingNamedSearch;
  TCompileOutcome outcome = CompileAndSearch();
  DispatchWindows().RunMinMax = saved;
  PendingNamedSearch = nullptr;
  return outcome;
}

void SetValueFromItsGuess(std::int32_t variable) {
  if (MainModule != nullptr) SetValueFromGuess(*MainModule, variable);
}
void SetValuesFromTheirGuesses() { SetValuesFromGuesses(); }

}  // namespace qor
