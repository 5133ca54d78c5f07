#include "solver/unit_calls.h"

#include <algorithm>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/progress_dialog.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver/function_tokens.h"
#include "solver/newton_solver.h"
#include "solver/solve_drivers.h"
#include "tables/table_model.h"

namespace qor {

namespace {

using namespace tokens;

constexpr std::int32_t HelpModules = 361;
// Units solving inside the solve of another unit's equations (the nested solve context's UnitDepth);
// each level holds a solve on the machine stack, so a chain of units is cut off before it overflows.
constexpr std::int32_t MaxUnitDepth = 20;

// Restores the error equation on every way out of the nested solve (its Newton work and its solve
// context, which names the unit, are its own), and the unit the progress dialog shows, which the nested
// solve's drawing changes.
class TUnitScope {
 public:
  TUnitScope() : error_(ErrorEquation), shown_(ProgressDlg != nullptr ? ProgressDlg->Unit : nullptr) {}
  ~TUnitScope() {
    ErrorEquation = error_;
    if (ProgressDlg != nullptr) ProgressDlg->Unit = shown_;
  }
  TUnitScope(const TUnitScope&) = delete;
  TUnitScope& operator=(const TUnitScope&) = delete;

 private:
  TEquationRecord* error_;
  TModuleRecord* shown_;
};

// $COMMON variables of the unit take the values of the main-program variables they stand for; 333 when
// such a variable is not defined in the main program. True when a value differs from the one the unit
// had (the outputs kept from the last call are then out of date).
bool CopyCommonValues(TModuleRecord& unit) {
  bool changed = false;
  if (MainModule == nullptr) return changed;
  for (std::int32_t k = 1; k <= unit.VariableCount && NoError(); ++k) {
    TVariableInfo* v = unit.Variable(k);
    if (v == nullptr || v->CommonLink <= 0) continue;
    const TVariableInfo* linked = MainModule->Variable(v->CommonLink);
    if (linked == nullptr) continue;
    if (linked->UnknownNo == 0 && !IsParametricColumnVariable(v->CommonLink)) {
      MessageParams[1] = linked->Name.substr(0, MessageParamLength);
      ErrorNumber = msg::VariableAppearingCOMMONNot;
      return changed;
    }
    if (v->Value != linked->Value) changed = true;
    v->Value = linked->Value;
  }
  return changed;
}

void UnitCallToken(TEvaluation& run, std::int32_t /*token*/) {
  TEquationRecord* equation = run.Equation;
  const std::int32_t m = equation != nullptr ? equation->CalledModule : 0;
  TModuleRecord* unit = m > 0 && static_cast<std::size_t>(m) < ModuleList.size() ? ModuleList[static_cast<std::size_t>(m)].get() : nullptr;
  if (unit == nullptr || unit->InputCount < 0 || unit->OutputCount < 1) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  const std::int32_t inputs = unit->InputCount;
  const std::int32_t words = inputs + 1;
  if (!NeedWords(run, words)) return;
  const Extended asked = Entry(run, 0);
  const std::int64_t p = RoundedWord(asked);
  if (p < 1 || p > unit->OutputCount || asked != static_cast<Extended>(p)) {
    // A computed output number that names no output of the unit, or that is no whole number (it is not
    // rounded to one, as a written 1.5 is not): the user's call, not the stack.
    const std::string title = (unit->IsSubprogram != 0 ? "Subprogram " : "Module ") + unit->Name;
    SetError(msg::CallAsksOutputOutput, unit->Name + "(...)",
             asked == static_cast<Extended>(p) ? std::to_string(p) : FormatNumber(TNumberFormat{}, asked), title,
             std::to_string(unit->OutputCount));
    return;
  }
  // Inputs, the last one first (it lies nearest the top).
  bool changed = false;
  for (std::int32_t i = inputs; i >= 1; --i) {
    const Extended value = Entry(run, inputs - i + 1);
    const std::int32_t v = unit->ParameterVariables[static_cast<std::size_t>(i)];
    if (TVariableInfo* info = unit->Variable(v)) info->Value = value;
    if (value != unit->ParameterValues[static_cast<std::size_t>(i)]) changed = true;
  }
  KeepDeepest(run, words);
  const bool fromRoutine = run.Routine != 0;
  Extended result = NoValue;
  {
    const TUnitScope scope;
    const TSolveContext nested = run.Context.ForNestedUnit(unit);
    if (CopyCommonValues(*unit)) changed = true;
    if (NoError()) ApplyLinkedGuessesAndLimits(*unit);
    if (HasError()) {
      // reported below
    } else if (fromRoutine && unit->IsSubprogram == 0) {
      MessageHelpContext = HelpModules;
      ErrorNumber = msg::FunctionProcedureCannotCall;
      if (unit->FromLibrary != 0) unit->ProblemEquation = equation;
    } else if (nested.UnitDepth > MaxUnitDepth) {
      ErrorNumber = msg::RecursionNotSupportedFunctions;
    } else {
      const std::int32_t outputSlot = inputs + static_cast<std::int32_t>(p);
      if (!changed && outputSlot <= MaxParameters) {
        result = unit->ParameterValues[static_cast<std::size_t>(outputSlot)];
      } else {
        ++unit->CallCount;
        RestoreReleasedOccurrenceLists(*unit);
        if (NoError()) SolveProgramUnit(nested);
        if (NoError()) {
          for (std::int32_t k = 1; k <= unit->OutputCount && inputs + k <= MaxParameters; ++k)
            if (const TVariableInfo* out = unit->Variable(unit->ParameterVariables[static_cast<std::size_t>(MaxParameters + k)]))
              unit->ParameterValues[static_cast<std::size_t>(inputs + k)] = out->Value;
          for (std::int32_t k = 1; k <= inputs; ++k)
            if (const TVariableInfo* in = unit->Variable(unit->ParameterVariables[static_cast<std::size_t>(k)]))
              unit->ParameterValues[static_cast<std::size_t>(k)] = in->Value;
        }
        if (const TVariableInfo* out = unit->Variable(unit->ParameterVariables[static_cast<std::size_t>(MaxParameters + p)]))
          result = out->Value;
      }
    }
  }
  Entry(run, 0) = result;
  if (run.ComplexMode) run.SetRealResult();
}

}  // namespace

void ApplyLinkedGuessesAndLimits(TModuleRecord& unit) {
  TModuleRecord* m = &unit;
  for (std::int32_t k = 1; k <= m->UnknownCount && NoError() && static_cast<std::size_t>(k) < m->Unknowns.size(); ++k) {
    TVariableInfo* v = m->Variable(m->Unknowns[static_cast<std::size_t>(k)]);
    if (v == nullptr || v->IsString != 0) continue;
    if (const TVariableInfo* lower = m->Variable(v->LowerVar); v->LowerVar > 0 && lower != nullptr) v->Lower = lower->Value;
    if (const TVariableInfo* upper = m->Variable(v->UpperVar); v->UpperVar > 0 && upper != nullptr) v->Upper = upper->Value;
    if (const TVariableInfo* guess = m->Variable(v->GuessVar); v->GuessVar > 0 && guess != nullptr) {
      v->Guess = guess->Value;
      v->Value = guess->Value;
    }
  }
}

void InstallUnitCallToken() { SetTokenHandler(TokenModuleCall, UnitCallToken); }

}  // namespace qor
