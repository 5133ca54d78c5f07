/*
 * Estimates how far the uncertainties of chosen input variables spread to one calculated variable,
 * by solving the main program again and again with one input moved at a time. A request by names
 * is turned into variable indexes, its entries are checked and stored row by row, the choice is
 * marked on the variables, and then the propagation runs. The steps share UncertaintySettings,
 * whose rows count from 1, and the marks and values in MainModule, so the list must be filled
 * before an entry can be stored for a row. A refusal leaves its error standing, and a standing
 * error turns later solves into no-ops.
 */
#include "solver/uncertainty.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/diagnostics.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "platform/services.h"
#include "solver/block_decomposition.h"
#include "core/progress_dialog.h"
#include "core/solution_records.h"
#include "solver/solve_drivers.h"
#include "solver/solver_numerics.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Serves both as the size below which a relative step would be too small and as the absolute step
// used there.
constexpr Extended SmallMeasuredValue = 1E-5L;
constexpr Extended RelativeMove = 1E-5L;

std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

// Clamped because the count bounds the row index into the settings arrays.
std::int32_t MeasuredCount() { return std::clamp(UncertaintySettings.MeasuredCount, 0, MaxMeasuredVariables); }

// Null for a row outside 1..MeasuredCount, which is how the entry routines reject a row that is
// not in the list yet.
TVariableInfo* MeasuredVariable(std::int32_t row) {
  if (MainModule == nullptr || row < 1 || row > MeasuredCount()) return nullptr;
  return MainModule->Variable(UncertaintySettings.MeasuredVars[At(row)]);
}

// The refusal of an entry: the message (kind error) and the error left standing.
bool Refuse(const TRunMode& mode, std::int32_t id, const std::string& p1, const std::string& p2 = {}) {
  SetError(id, p1, p2);
  if (!mode.Silent) ShowMessageBox(MessageTextOf(id), MsgError, true);
  return false;
}

// The entered Parametric column of a variable in the table's first run.
bool EnteredInParametricTable(std::int32_t variable) {
  const TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) return false;
  // A status other than 0 in the slot of the first run counts as entered.
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
    if (c->VarNo == variable && At(FirstRun) < c->Status.size() && c->Status[At(FirstRun)] != 0) return true;
  return false;
}

// A solve of the main program as part of the propagation, on the clock of its calculation.
TSolveContext PropagationSolve(TCalculationClock& clock, const TRunMode& mode) {
  TSolveContext context = TSolveContext::Within(clock, MainModule);
  context.Uncertainty = true;
  context.Mode = mode;
  return context;
}

bool CannotStart(const std::string& why) {
  SetError(msg::UncertaintyPropagationCannotStart, why);
  return false;
}

}  // namespace

// With x0 = 200 the moved values are 200.002 and 199.998; with x0 = 0 they are 0.00001 and
// -0.00001. For a negative x0 the relative step reverses, so direction +1 gives the lower number;
// the quotient stays right because the caller divides by the signed difference.
Extended MovedMeasuredValue(std::int32_t variable, Extended x0, int direction, bool& clamped) {
  Extended x = std::fabs(x0) > SmallMeasuredValue ? x0 * (1 + direction * RelativeMove) : x0 + direction * SmallMeasuredValue;
  clamped = false;
  ClampToLimits(*MainModule, variable, x, clamped);
  return x;
}

TSolvedValues::TSolvedValues() {
  if (MainModule == nullptr) return;
  // One slot more than the variable count, so that a variable's index is also its slot; slot 0 is
  // unused.
  values_.assign(static_cast<std::size_t>(std::max<std::int32_t>(MainModule->VariableCount, 0)) + 1, NoValue);
  for (std::int32_t k = 1; k < static_cast<std::int32_t>(values_.size()); ++k)
    if (const TVariableInfo* v = MainModule->Variable(k)) values_[At(k)] = v->Value;
}

TSolvedValues::~TSolvedValues() {
  if (MainModule == nullptr) return;
  // Bounded by the present count as well as the saved one, so a list whose length changed
  // meanwhile is not overrun.
  for (std::int32_t k = 1; k <= MainModule->VariableCount && k < static_cast<std::int32_t>(values_.size()); ++k)
    if (TVariableInfo* v = MainModule->Variable(k)) v->Value = values_[At(k)];
}

std::string MeasuredLimitText() {
  return "Uncertainty analysis is limited to a maximum of " + std::to_string(MaxMeasuredVariables) + " measured variables.";
}

void ResetMeasuredList() {
  if (MainModule != nullptr)
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      if (TVariableInfo* v = MainModule->Variable(k)) v->UncertaintyVar = NoUncertaintyVar;
  UncertaintySettings.MeasuredCount = 0;
}

bool ChooseUncertaintyVariables(std::int32_t calculated, const std::vector<std::int32_t>& measured, bool& redChosen,
                                int* answer, const TRunMode& mode) {
  redChosen = false;
  if (answer != nullptr) *answer = 0;
  if (MainModule == nullptr) return false;
  // The old choice is dropped before anything is checked, so a refusal further down does not leave
  // earlier marks behind.
  ResetMeasuredList();
  TVariableInfo* result = MainModule->Variable(calculated);
  if (result == nullptr) return CannotStart("no calculated variable is chosen.");
  UncertaintySettings.CalculatedVar = calculated;
  // 0 marks the calculated variable; the measured ones get their list position from 1 up, and
  // NoUncertaintyVar means not chosen.
  result->UncertaintyVar = 0;
  UncertaintySettings.MeasuredCount = 0;
  for (std::size_t k = 0; k < measured.size(); ++k) {
    // Tested before the row is taken: a 31st variable ends the call with the first 30 already
    // stored and marked.
    if (UncertaintySettings.MeasuredCount >= MaxMeasuredVariables) {
      SetError(msg::TextInMessageText);
      MessageText = MeasuredLimitText();
      if (!mode.Silent) ShowMessageBox(MessageText, MsgInfo, true);
      return false;
    }
    TVariableInfo* v = MainModule->Variable(measured[k]);
    if (v == nullptr) return CannotStart("a measured variable is not a variable of the problem.");
    const std::int32_t row = ++UncertaintySettings.MeasuredCount;
    UncertaintySettings.MeasuredVars[At(row)] = measured[k];
    if (v->Uncertainty == NoValue) {
      // Specifying it belongs to the uncertainty grid; without a specified uncertainty nothing is
      // propagated, whatever the answer.
      const std::string question =
          "The uncertainty for each measured variable must be specified.  Do you wish to do that now?";
      // A silent run counts as the answer No, so answer is still filled in.
      const int reply = mode.Silent ? MrNo : ShowMessageBox(question, MsgInfoYesNo, true);
      if (answer != nullptr) *answer = reply;
      return CannotStart("the uncertainty of " + v->Name + " is not specified.");
    }
    v->UncertaintyVar = static_cast<std::int16_t>(k + 1);
    // The mark -1 has to be read before the next line overwrites it with 1.
    if (v->UncertaintyScratch == -1) redChosen = true;
    v->UncertaintyScratch = 1;
  }
  return true;
}

void SolveForUncertainty(TCalculationClock& clock, const TRunMode& mode) {
  // After a failed solve the remaining calls from the derivative loop fall through here at once,
  // and the caller discards the result by testing ErrorNumber.
  if (ErrorNumber > 0) return;
  OpenProblemSolution.TableRun = 0;
  if (!SolveProgramUnit(PropagationSolve(clock, mode)).Failed()) SolutionCurrent = true;
}

bool PropagateUncertainty(bool redChosen, const TRunMode& mode) {
  TCalculationClock clock = TCalculationClock::StartingNow();
  return PropagateUncertainty(redChosen, clock, mode);
}

bool PropagateUncertainty(bool redChosen, TCalculationClock& clock, const TRunMode& mode) {
  if (MainModule == nullptr) return false;
  TModuleRecord& m = *MainModule;
  TVariableInfo* result = m.Variable(UncertaintySettings.CalculatedVar);
  if (result == nullptr) return CannotStart("no calculated variable is chosen.");
  const std::int32_t count = MeasuredCount();
  // Checked for the whole list up front, because the loops below dereference each measured
  // variable without a test.
  for (std::int32_t i = 1; i <= count; ++i)
    if (MeasuredVariable(i) == nullptr) return CannotStart("a measured variable is not a variable of the problem.");

  // When a measured variable is one the equations could determine, the one-unknown pass runs again
  // under the new choice before the blocks are formed.
  if (redChosen) SolveSingleEquations(true, PropagationSolve(clock, mode));
  SetValuesFromGuesses();
  if (ErrorNumber <= 0) BlockEquationSets();
  // Last plain return: once the dialog exists, the way out must pass the clean-up at the end.
  if (ErrorNumber > 0) return false;

  TProgressDlg* dialog = CreateProgressDlg();
  dialog->Mode = mode;
  dialog->UseClock(clock);
  dialog->Unit = MainModule;
  dialog->ShowsUncertainty = true;
  if (mode.ShowsWindows()) dialog->Show();
  dialog->ImmediateRedraw = true;

  SolveForUncertainty(clock, mode);
  const Extended y0 = result->Value;
  // Taken after the base solve, so it holds the solution. The optional lets the values be given
  // back at a chosen point before the function ends.
  std::optional<TSolvedValues> solved(std::in_place);
  // The solution becomes the starting guess of the calculated and measured variables for the
  // solves at the moved points, which lie close to it.
  result->Guess = result->Value;
  for (std::int32_t i = 1; i <= count; ++i) MeasuredVariable(i)->Guess = MeasuredVariable(i)->Value;
  Extended sum = 0;
  bool stopped = false;
  for (std::int32_t i = 1; i <= count && !stopped; ++i) {
    const std::int32_t k = UncertaintySettings.MeasuredVars[At(i)];
    TVariableInfo& v = *m.Variable(k);
    const Extended x0 = v.Value;
    bool clamped = false;
    v.Value = MovedMeasuredValue(k, x0, +1, clamped);
    const Extended xUp = v.Value;
    // The global pointer is tested again on each pass instead of relying on the local one.
    if (ProgressDlg != nullptr) ProgressDlg->Caption = "Calculating Partial Derivatives";
    SolveForUncertainty(clock, mode);
    const Extended yUp = result->Value;
    v.Value = MovedMeasuredValue(k, x0, -1, clamped);
    const Extended xDown = v.Value;
    SolveForUncertainty(clock, mode);
    const Extended yDown = result->Value;
    // Divides by the distance really moved, since a limit may have shortened a step. For y = x * x
    // at x0 = 3 the points 3.00003 and 2.99997 give 0.00036 / 0.00006 = 6. If the limits push both
    // points to the same value, the derivative is taken as 0.
    const Extended derivative = xUp != xDown ? (yUp - yDown) / (xUp - xDown) : 0;
    UncertaintySettings.UncertaintyValues[At(i)] = derivative;
    // Put back before the next variable moves, so each derivative is taken with the other measured
    // variables at their solution values.
    v.Value = x0;

    Extended u = v.Uncertainty;
    // A linked variable overrides the stored number with its present value, so a change made since
    // the entry was typed counts.
    const std::int32_t w = UncertaintySettings.UncertaintyVars[At(i)];
    if (w >= 1 && w <= m.VariableCount) {
      const TVariableInfo& source = *m.Variable(w);
      if (source.UnknownNo == -1) {
        u = source.Value;
      } else {
        // An uncertainty named by a variable that is not set stops the propagation: no results.
        SetError(msg::SetValueUsedUncertainty, source.Name);
        if (!mode.Silent) ShowMessageBox(MessageTextOf(msg::SetValueUsedUncertainty), MsgWarning, true);
        stopped = true;
        // Leaves the loop instead of returning, so that the values are restored and the dialog is
        // released.
        break;
      }
    }
    // A relative uncertainty of 0.01 at x0 = 200 becomes 2. The sign of x0 does not matter, as the
    // product is squared.
    if (v.RelativeUncertainty != 0) u *= x0;
    // Contributions of 3 and 4 add up to 25, which gives an uncertainty of 5.
    sum += (derivative * u) * (derivative * u);
  }
  solved.reset();
  result->Value = y0;
  const bool propagated = !stopped && ErrorNumber <= 0;
  // After a stop or an error the calculated variable keeps the uncertainty it had before.
  if (propagated) {
    result->Uncertainty = std::sqrt(sum);
    // The root is in the variable's own units, so the relative flag must be cleared or it would be
    // read as a fraction.
    result->RelativeUncertainty = 0;
  }
  clock.Stop();
  ReleaseProgressDlg();
  FreeOccurrenceLists();
  ProblemUnchanged = false;
  return propagated;
}

bool CheckUncertaintyEntry(const std::string& entry, std::int32_t row, bool tableMode, const TRunMode& mode) {
  std::string text = entry;
  TrimShortStr(text, 255);
  if (text.empty()) return true;
  // The first character decides: 12abc is refused as a bad number and not looked up as a name,
  // while a text starting with a minus sign goes to the name lookup.
  if (std::string("0123456789.").find(text[0]) != std::string::npos) {
    std::string number = text;
    RemoveBlanks(number);
    Extended value = 0;
    // The number is parsed just to test it; storing is left to StoreMeasuredUncertaintyText.
    if (StrToRealOK(number, value)) return true;
    return Refuse(mode, msg::NotNumberEnterNumerical, text);
  }
  const std::int32_t n = LookupVariable(*MainModule, text);
  if (n == 0) return Refuse(mode, msg::UnrecognizedVariable, text);
  const TVariableInfo* measured = MeasuredVariable(row);
  if (tableMode) {
    if (!EnteredInParametricTable(n)) return Refuse(mode, msg::AppearParametricTableValues, text, measured != nullptr ? measured->Name : std::string());
  } else if (MainModule->Variable(n) == nullptr || MainModule->Variable(n)->UnknownNo != -1) {
    return Refuse(mode, msg::SetValueUsedUncertainty, text);
  }
  return true;
}

bool StoreMeasuredUncertaintyText(std::int32_t row, const std::string& entry) {
  TVariableInfo* v = MeasuredVariable(row);
  if (v == nullptr) return false;
  std::string text = entry;
  Extended number = 0;
  // Tried on the text as typed first, then again without blanks below if that fails.
  const bool isNumber = StrToRealOK(text, number);
  RemoveBlanks(text);
  if (text.empty()) return false;
  // Clears an earlier link, which would otherwise override the number now entered when the
  // propagation runs.
  UncertaintySettings.UncertaintyVars[At(row)] = 0;
  if (!isNumber && !StrToRealOK(text, number)) {
    const std::int32_t n = LookupVariable(*MainModule, text);
    const TVariableInfo* source = MainModule->Variable(n);
    number = source != nullptr && source->UnknownNo == -1 ? source->Value : 0;
    UncertaintySettings.UncertaintyVars[At(row)] = static_cast<std::int16_t>(n);
  }
  v->Uncertainty = number;
  return true;
}

bool EnterMeasuredUncertainty(std::int32_t row, const std::string& entry, bool relative, bool tableMode,
                              const TRunMode& mode) {
  TVariableInfo* v = MeasuredVariable(row);
  if (v == nullptr) return false;
  if (!CheckUncertaintyEntry(entry, row, tableMode, mode)) return false;
  // An empty entry is accepted but changes nothing, the relative flag included.
  if (!StoreMeasuredUncertaintyText(row, entry)) return true;
  v->RelativeUncertainty = relative ? 1 : 0;
  ProblemUnchanged = false;
  return true;
}

void SetUncertaintyRelative(std::int32_t row, bool relative) {
  TVariableInfo* v = MeasuredVariable(row);
  // Choosing the kind already in force does nothing; otherwise the number would be converted
  // twice.
  if (v == nullptr || (v->RelativeUncertainty != 0) == relative) return;
  if (relative) {
    v->RelativeUncertainty = 1;
    // An absolute 2 at value 200 becomes 0.01, and the other branch turns it back into 2. At value
    // 0 the division is skipped and the number stays while the flag still changes.
    if (v->Uncertainty != NoValue && v->Value != 0) v->Uncertainty /= v->Value;
  } else {
    v->RelativeUncertainty = 0;
    if (v->Uncertainty != NoValue) v->Uncertainty *= v->Value;
  }
}

bool RunUncertaintyRequest(const TUncertaintyRequest& request, const TRunMode& mode) {
  if (MainModule == nullptr) return false;
  // The lists of the dialog: the one-unknown pass marks the variables that could be measured instead.
  SolveSingleEquations(*MainModule, true, true, mode);
  if (ErrorNumber > 0) return false;
  const std::int32_t calculated = LookupVariable(*MainModule, request.Calculated);
  if (calculated < 1) return CannotStart(request.Calculated + " is not a variable of the problem.");
  if (MainModule->Variable(calculated)->UnknownNo == -1)
    return CannotStart(request.Calculated + " is set to a value; choose a variable the equations calculate.");
  std::vector<std::int32_t> measured;
  for (const TUncertaintyRequest::TMeasured& item : request.Measured) {
    const std::int32_t k = LookupVariable(*MainModule, item.Name);
    if (k < 1) return CannotStart(item.Name + " is not a variable of the problem.");
    if (k == calculated) return CannotStart(item.Name + " cannot be both the calculated and a measured variable.");
    const TVariableInfo* v = MainModule->Variable(k);
    // A calculated variable is still accepted as measured if the one-unknown pass marked it with
    // -1.
    if (v->UnknownNo != -1 && v->UncertaintyScratch != -1)
      return CannotStart(item.Name + " is calculated by the equations; a measured variable must be set to a value.");
    measured.push_back(k);
  }
  // The uncertainty grid: the measured list first, then each row's entry.
  ResetMeasuredList();
  // Cut to the maximum so the rows fit the settings arrays; the full list still goes to
  // ChooseUncertaintyVariables, which refuses the excess.
  UncertaintySettings.MeasuredCount = std::min<std::int32_t>(static_cast<std::int32_t>(measured.size()), MaxMeasuredVariables);
  for (std::int32_t i = 1; i <= UncertaintySettings.MeasuredCount; ++i) UncertaintySettings.MeasuredVars[At(i)] = measured[At(i - 1)];
  for (std::int32_t i = 1; i <= UncertaintySettings.MeasuredCount; ++i)
    if (!EnterMeasuredUncertainty(i, request.Measured[At(i - 1)].Uncertainty, request.Measured[At(i - 1)].Relative, false,
                                  mode))
      return false;
  bool redChosen = false;
  // Rebuilds the list in the same order, so the links stored per row by the entries above still
  // belong to the right variables.
  if (!ChooseUncertaintyVariables(calculated, measured, redChosen, nullptr, mode)) return false;
  TCalculationClock clock = TCalculationClock::StartingNow();
  return PropagateUncertainty(redChosen, clock, mode);
}

}  // namespace qor
