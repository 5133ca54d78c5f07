// What the Uncertainty Propagation dialogs call: the choice of measured and calculated variables, their
// uncertainty entries and the propagation itself. The choice and the entries are kept in the program's
// UncertaintySettings (core/problem_state.h) and in the variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/calculation_requests.h"
#include "core/run_mode.h"
#include "driver/window_services.h"

namespace qor {

// The most measured variables a propagation takes, and the text that says so.
inline constexpr std::int32_t MeasuredVariableLimit = 30;
std::string MeasuredVariableLimitText();
// Every variable of the main program leaves the choice.
void ClearMeasuredChoice();
// The choice of the dialog's OK: the calculated variable and the measured ones in list order. False
// when it cannot be taken (beyond the limit, or an unspecified uncertainty: answer receives the answer
// to the question whether to specify it now, 0 when it was not asked). redChosen tells whether a
// variable the equations could have determined was chosen as measured.
bool ChooseUncertaintyChoice(std::int32_t calculated, const std::vector<std::int32_t>& measured, bool& redChosen,
                             int* answer, const TRunMode& mode);
// The propagation for the choice, a calculation of its own whose time the Solution window shows; false
// with ErrorNumber set when it failed.
bool PropagateChosenUncertainty(bool redChosen, const TRunMode& mode);
// An uncertainty entry of row r: its check (the refusal shown and left in ErrorNumber), its storing as it
// is typed, and the switch between the absolute and the relative cell. The check of a table run's choice
// (tableMode) takes only variables entered in the Parametric table as uncertainties.
bool CheckMeasuredUncertaintyEntry(const std::string& text, std::int32_t row, bool tableMode, const TRunMode& mode);
bool StoreMeasuredUncertaintyEntry(std::int32_t row, const std::string& text);
void SetMeasuredUncertaintyRelative(std::int32_t row, bool relative);

// After a compile for an uncertainty propagation: the propagation the request names (the one-unknown
// pass, the entries, the choice and the propagation), in the mode given. False with ErrorNumber set on any
// refusal.
bool PropagateUncertaintyRequest(const TUncertaintyRequest& request, const TRunMode& mode);

}  // namespace qor
