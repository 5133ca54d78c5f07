#include "shell/table_calculation_commands.h"

#include "commands/program_mode.h"
#include "commands/calculation_runs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "driver/minmax_services.h"
#include "driver/table_runs.h"
#include "driver/window_services.h"
#include "shell/main_window.h"
#include "shell/minmax_dialog.h"
#include "shell/modal_runner.h"
#include "shell/uncertainty_dialogs.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"

namespace qor::shell {

namespace {

using commands::TCommandRecord;
using commands::TCommandRequest;

// Without a Parametric table there are no runs: the message that says how to make one.
bool HaveParametricTable() {
  if (TableForm(TableParametric) != nullptr && TableRows[TableParametric] > 0) return true;
  MessageParams[1] = "Parametric";
  ShowMessageBox(MessageTextOf(msg::TableExistUseCommand), MsgError, true);
  ErrorNumber = 0;
  return false;
}

// The runs FirstRun..LastRun of the current table as the dialog set them (minMaxSearch: each run a
// search; uncertainty: each run followed by the propagation chosen); the windows follow.
void RunTable(bool minMaxSearch, bool uncertainty = false) {
  const commands::TCalculationScope calculating;
  if (TTableForm* form = TableForm(TableParametric)) form->MultipleTableRefresh();
  ErrorNumber = 0;
  RunSolveTable(minMaxSearch, uncertainty, commands::ProgramRunMode());
  if (TTableForm* form = TableForm(TableParametric)) form->MultipleTableRefresh();
  ErrorNumber = 0;
  ProblemUnchanged = false;
  table_windows::SyncTableWindows();
  if (table_windows::TTableWindow* window = table_windows::TableWindow(TableParametric)) {
    window->Sync();
    window->BringToFront();
  }
}

void MinMaxTable(TQOR_D& w) {
  if (w.Calculating || !HaveParametricTable()) return;
  w.Calculating = true;
  ErrorNumber = 0;
  // the equations are compiled afresh: the searches start from the compiled problem, whatever an earlier
  // calculation (a cancelled one too) left of its unknowns
  TCommandRequest request;
  request.Kind = commands::TCommandKind::MinMax;
  const TCompileOutcome checked = commands::CompileForMinMaxTable(request);
  std::int32_t freedom = 0;
  const bool prepared = !checked.Failed() && ErrorNumber <= 0 && EquationsChecked &&
                        PrepareMinMaxSearch(true, freedom, commands::ProgramRunMode());
  ErrorNumber = 0;
  bool accepted = false;
  if (prepared) {
    TMinMaxDlg dialog(&w, true, freedom);
    accepted = RunModal(dialog) == QDialog::Accepted;
  }
  if (accepted) RunTable(true);
  // Whatever the dialog ended with, the results shown are no single search's.
  OpenProblemSolution.MinMaxResult = false;
  w.Calculating = false;
}

void UncertaintyTable(TQOR_D& w) {
  if (w.Calculating || !HaveParametricTable() || MainModule == nullptr) return;
  w.Calculating = true;
  ErrorNumber = 0;
  TCommandRequest request;
  request.Kind = commands::TCommandKind::Uncertainty;
  commands::CompileForUncertaintyTable(request);
  bool accepted = false;
  if (ErrorNumber <= 0) {
    TUncert dialog(&w, true);
    accepted = RunModal(dialog) == QDialog::Accepted && ErrorNumber <= 0;
  }
  ErrorNumber = 0;
  // the table keeps showing the uncertainties of its runs until the next calculation clears them
  if (accepted) RunTable(false, true);
  else OpenProblemSolution.UncertaintyResult = false;
  w.Calculating = false;
}

}  // namespace

void RegisterTableCalculationCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  {
    TCommandRecord r;
    r.Id = "Calculate.MinMaxTable";
    r.Menu = "&Calculate";
    r.Group = "Calculate.Solve";
    r.Order = 50;
    r.Text = "Min/Ma&x Table";
    r.Shortcut = "F5";
    r.Enabled = [] { return TableForm(TableParametric) != nullptr; };
    r.EnabledWhileMenuOpen = true;
    r.Trigger = [w] { MinMaxTable(*w); };
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r;
    r.Id = "Calculate.UncertaintyTable";
    r.Menu = "&Calculate";
    r.Group = "Calculate.Solve";
    r.Order = 70;
    r.Text = "Uncertainty &Propagation Table";
    r.Shortcut = "F7";
    r.Enabled = [] { return TableForm(TableParametric) != nullptr; };
    r.EnabledWhileMenuOpen = true;
    r.Trigger = [w] { UncertaintyTable(*w); };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::shell
