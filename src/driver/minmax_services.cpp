/*
 * Passes the calls of the search's users on to the solver. The two entries that search an already
 * prepared problem hold a TCalculationRun meanwhile; the two that compile first hand their search
 * to CompileAndSearch as a callback, which receives the clock from there.
 */
#include "driver/minmax_services.h"

#include "core/problem_state.h"
#include "driver/solve_dispatch.h"
#include "solver/block_decomposition.h"
#include "solver/minmax.h"

namespace qor {

// The header repeats the solver's limits as constants of its own; a change on one side only stops
// the build here.
static_assert(MinMaxIndependentLimit == MaxIndependentVars);
static_assert(MinMaxCallLimit == MaxFunctionCallLimit);

bool PrepareMinMaxSearch(bool tableMode, std::int32_t& freedom, const TRunMode& mode) {
  return PrepareMinMax(tableMode, freedom, mode);
}
bool CheckMinMaxBounds() { return CheckIndependentBounds(); }
void SolveMinMaxSearch(TCalculationClock& clock, const TRunMode& mode) {
  // Must be a named object: it has to live until the search returns.
  const TCalculationRun calculation;
  MinMaxSolve(clock, nullptr, 0, 0, mode);
}
bool RunMinMaxWithoutDialog(TCalculationClock& clock, const TRunMode& mode) {
  const TCalculationRun calculation;
  return RunMinMaxSearch(clock, mode);
}
TCompileOutcome CompileAndSearchNamed(const std::string& objective, const std::vector<std::string>& independents,
                                      bool maximize, const TRunMode& mode) {
  return CompileAndSearch(
      [&](TCalculationClock& clock) { return RunMinMaxSearchNamed(objective, independents, maximize, clock, mode); },
      mode);
}

TCompileOutcome CompileAndSearchFor(const TMinMaxRequest& request, std::int32_t* evaluations, const TRunMode& mode,
                                    bool* endedAtLimit) {
  // Filled by the callback through the reference and read only after CompileAndSearch returns. If
  // the search never ran, the outputs get its initial values.
  TMinMaxSearch searchEnd;
  TCompileOutcome outcome = CompileAndSearch(
      [&](TCalculationClock& clock) { return RunMinMaxSearchFor(request, clock, &searchEnd, mode); }, mode);
  if (evaluations != nullptr) *evaluations = searchEnd.Tally.Calls;
  if (endedAtLimit != nullptr) *endedAtLimit = searchEnd.Stop;
  return outcome;
}

void SetValueFromItsGuess(std::int32_t variable) {
  if (MainModule != nullptr) SetValueFromGuess(*MainModule, variable);
}
void SetValuesFromTheirGuesses() { SetValuesFromGuesses(); }

}  // namespace qor
