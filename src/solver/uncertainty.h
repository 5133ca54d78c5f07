// Uncertainty propagation: how uncertain is one calculated variable, given the uncertainties of up to 30
// measured variables? The equations are solved 2 N + 1 times (N measured variables): as they stand, and
// with each measured variable moved up and down. The central difference quotients are the partial
// derivatives (kept in UncertaintySettings.UncertaintyValues); the calculated variable's uncertainty is
// the root of the sum of squares of derivative times uncertainty.
//
// The choice of variables and the uncertainty entries live in UncertaintySettings and in the variables
// (Uncertainty, RelativeUncertainty, UncertaintyVar); the dialogs fill them through the routines here,
// and so do the command-line tool and the tests. The problem must have been compiled for an uncertainty
// propagation (TCompileRequest::Uncertainty); the solves here are the propagation's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/calculation_clock.h"
#include "core/calculation_requests.h"
#include "core/extended.h"
#include "core/run_mode.h"

namespace qor {

inline constexpr std::int32_t MaxMeasuredVariables = 30;
// "Uncertainty analysis is limited to a maximum of 30 measured variables."
std::string MeasuredLimitText();

// Every variable of the main program leaves the choice (UncertaintyVar -32760); MeasuredCount := 0.
void ResetMeasuredList();
// The choice of TUncert's OK: the calculated variable and the measured ones in list order. More than 30
// measured variables: the limit text, false. A measured variable whose uncertainty is not specified: the
// question whether to specify it now; either answer ends the choice with false (no propagation on an
// unspecified uncertainty). redChosen tells whether a variable the equations could have determined
// was chosen as measured. answer, when given, receives the answer to that question (0 when it was not
// asked; No in a silent run), so that a dialog can open the uncertainty grid on Yes. The mode is the
// calculation's (a silent one shows no box and asks nothing).
bool ChooseUncertaintyVariables(std::int32_t calculated, const std::vector<std::int32_t>& measured, bool& redChosen,
                                int* answer, const TRunMode& mode);
// The propagation for the choice in UncertaintySettings (single mode). Afterwards the calculated
// variable's Uncertainty holds the result and UncertaintyValues[1..MeasuredCount] the derivatives.
// False with ErrorNumber set when a solve failed or an uncertainty names a variable that is not set (597,
// which stops the propagation). The propagation is a calculation on the clock given (its progress dialog
// starts it again when it shows), or on a clock of its own; it runs in the mode given (no box and no
// progress dialog when silent).
bool PropagateUncertainty(bool redChosen, TCalculationClock& clock, const TRunMode& mode);
bool PropagateUncertainty(bool redChosen, const TRunMode& mode);
// One solve of the main program for the propagation, on the clock of its calculation and in its mode;
// nothing while an error stands.
void SolveForUncertainty(TCalculationClock& clock, const TRunMode& mode);
// A measured variable's value x0 moved up (direction +1) or down (-1) for its derivative: by 1E-5 of its
// size, or by 1E-5 when it is smaller than that, then put inside the variable's limits of the main program
// (clamped tells whether it had to be).
Extended MovedMeasuredValue(std::int32_t variable, Extended x0, int direction, bool& clamped);
// The values of every variable of the main program as they stand, given back when the object ends: the
// solves at the moved points leave nothing of theirs behind, so that what is shown afterwards (the Solution
// window, a table run's row, printed results) is the solution's.
class TSolvedValues {
 public:
  TSolvedValues();
  ~TSolvedValues();
  TSolvedValues(const TSolvedValues&) = delete;
  TSolvedValues& operator=(const TSolvedValues&) = delete;

 private:
  std::vector<Extended> values_;
};

// ---- The uncertainty entries of the measured variables (row r: MeasuredVars[r]) ---------------------
// Checks an entry: empty passes; a text beginning with a digit or "." must be a number; any other text
// must name a variable (594), which in single mode must be set to a value (597) and in table mode (the
// choice of an Uncertainty Propagation Table) must have entered values in the Parametric table's first
// run (598). The refusal is left in ErrorNumber and shown unless the mode is silent.
bool CheckUncertaintyEntry(const std::string& text, std::int32_t row, bool tableMode,
                           const TRunMode& mode);
// Takes an entry of the absolute or relative uncertainty cell of row r after CheckUncertaintyEntry
// passed: blanks are removed, a number is the uncertainty, a name links the variable
// (UncertaintyVars[r]) and its value is the uncertainty. The cell chosen sets RelativeUncertainty.
bool EnterMeasuredUncertainty(std::int32_t row, const std::string& text, bool relative, bool tableMode,
                              const TRunMode& mode);
// The storing half of EnterMeasuredUncertainty, as the grid does it while the entry is typed: no check,
// RelativeUncertainty unchanged (a name that is no variable, or one not set, gives 0). False when the
// text without blanks is empty (nothing stored).
bool StoreMeasuredUncertaintyText(std::int32_t row, const std::string& text);
// A click on the other kind of cell: the uncertainty is converted between absolute and relative with the
// variable's value (an unspecified one stays unspecified; a value of 0 keeps the number).
void SetUncertaintyRelative(std::int32_t row, bool relative);

// A propagation asked for by names: TUncertaintyRequest (core/calculation_requests.h).
// After a compile for an uncertainty propagation: the one-unknown pass, the entries, the choice and the
// propagation. False with ErrorNumber set on any refusal (2082 for a name that is no variable, or a
// measured variable whose value is calculated). The mode is the command's.
bool RunUncertaintyRequest(const TUncertaintyRequest& request, const TRunMode& mode);

}  // namespace qor
