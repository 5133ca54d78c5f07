/*
 * Forwards the dialogs' calls to the solver's uncertainty functions with arguments and results
 * unchanged; the two propagation functions also hold a calculation run around the call.
 */
#include "driver/uncertainty_services.h"

#include "core/problem_state.h"
#include "driver/calculation_time.h"
#include "solver/uncertainty.h"

namespace qor {

// The header spells out its own number, so the build stops here if the solver's limit differs.
static_assert(MeasuredVariableLimit == MaxMeasuredVariables);

std::string MeasuredVariableLimitText() { return MeasuredLimitText(); }
void ClearMeasuredChoice() { ResetMeasuredList(); }
bool ChooseUncertaintyChoice(std::int32_t calculated, const std::vector<std::int32_t>& measured, bool& redChosen,
                             int* answer, const TRunMode& mode) {
  return ChooseUncertaintyVariables(calculated, measured, redChosen, answer, mode);
}
bool PropagateChosenUncertainty(bool redChosen, const TRunMode& mode) {
  const TCalculationRun calculation;
  TCalculationClock clock = TCalculationClock::StartingNow();
  // Locals are destroyed in reverse order, so note goes before the clock it was given, after
  // PropagateUncertainty has returned.
  const TCalculationTimeNote note(clock);
  return PropagateUncertainty(redChosen, clock, mode);
}
bool CheckMeasuredUncertaintyEntry(const std::string& text, std::int32_t row, bool tableMode, const TRunMode& mode) {
  return CheckUncertaintyEntry(text, row, tableMode, mode);
}
bool StoreMeasuredUncertaintyEntry(std::int32_t row, const std::string& text) {
  return StoreMeasuredUncertaintyText(row, text);
}
void SetMeasuredUncertaintyRelative(std::int32_t row, bool relative) { SetUncertaintyRelative(row, relative); }

bool PropagateUncertaintyRequest(const TUncertaintyRequest& request, const TRunMode& mode) {
  // Lives until the return, spanning the whole request; unlike PropagateChosenUncertainty, no
  // clock is started here.
  const TCalculationRun calculation;
  return RunUncertaintyRequest(request, mode);
}

}  // namespace qor
