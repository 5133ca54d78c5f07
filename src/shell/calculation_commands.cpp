#include "shell/calculation_commands.h"

#include "compiler/compile_driver.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "driver/solve_dispatch.h"
#include "platform/text_codec.h"
#include "shell/main_window.h"
#include "shell/minmax_dialog.h"
#include "results/solution_form.h"
#include "shell/uncertainty_dialogs.h"
#include "solver/minmax.h"

namespace qor::shell {

void AddCalculationDialogs(TWindowServices& services) { services.RunMinMax = &RunMinMaxDialog; }

void TQOR_D::MinMax1Click() {
  ErrorNumber = 0;
  if (Calculating) return;
  CurrentRun = 0;
  Calculating = true;
  Solution()->Hide();
  CheckOnly = false;
  ImplicitCheck = false;
  UncertaintyMode = false;
  UncertaintyTableMode = false;
  MinMaxActive = true;
  CompileAndSolve(false);
  if (SolutionCurrent) {
    Solution()->SetCaption(QStringLiteral("Solution"));
    if (Solution()->VarinSolution()) Solution()->BringToFront();
  } else {
    MinMaxActive = false;
  }
  // A search that ended with a solution stays the current calculation while the Solution window shows
  // it (its min/max line); the next Solve, Solve Table or Uncertainty Propagation clears the mode.
  Calculating = false;
}

void TQOR_D::UncertaintyPropagation1Click() {
  ErrorNumber = 0;
  if (Calculating || MainModule == nullptr) return;
  Calculating = true;
  Solution()->Hide();
  MinMaxActive = false;
  UncertaintyTableMode = false;
  UncertaintyMode = true;
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
    if (TVariableInfo* v = MainModule->Variable(k)) v->UncertaintyScratch = 0;
  CheckOnly = false;
  ImplicitCheck = false;
  CompileProgram(false, false);
  if (ErrorNumber <= 0 && DegreesOfFreedom == 0 && RunUncertaintyDialog(this)) {
    const TVariableInfo* result = MainModule->Variable(UncertaintySettings.CalculatedVar);
    const std::string name = result != nullptr ? result->Name : std::string();
    // Shown first: its activation sets the plain caption, which this one replaces.
    if (Solution()->VarinSolution()) Solution()->BringToFront();
    Solution()->SetCaption(platform::FromWindows1252(MessageTextOf(msg::ResultsUncertaintyAnalysis) + name));
  }
  // The window shows the uncertainty table until the next Solve clears the mode.
  Calculating = false;
}

}  // namespace qor::shell
