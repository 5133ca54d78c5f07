/*
 * Gives the plot commands their actions and runs the dialogs behind them modally.
 * RegisterPlotSetupCommands stores a trigger in the registry for each command id; the triggers
 * call the Run functions, which refuse with a beep when a table or plot they need is absent. New
 * plots and overlays share RunSetup. FormActivate has to run before the dialog is shown, because
 * it fills the fields and, for a new plot, creates the record being edited.
 */
#include "plot_dialogs/plot_setup_commands.h"

#include <QPointer>

#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "plot_dialogs/delete_plot_dialog.h"
#include "plot_dialogs/plot_setup_dialog.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {

namespace {

// Table kinds run from 1 to 4, and a null form means that no table of that kind is open.
bool AnyTable() {
  for (int kind = 1; kind <= 4; ++kind)
    if (TableForm(kind) != nullptr) return true;
  return false;
}

bool RunSetup(QWidget* parent, bool overlay, bool barPlot) {
  // A plot is made from a table, and an overlay needs a plot: without them the command refuses.
  if (!AnyTable() || (overlay && PlotList.empty())) {
    RateLimitedBeep();
    return false;
  }
  TPlotSetupDlg dialog(overlay, barPlot, parent);
  dialog.FormActivate();
  const int result = results::ShowModalDialog(dialog);
  // Cancel has to take back the plot that FormActivate made. When reject has already done this,
  // the dialog's activated flag is clear and this second call changes nothing.
  if (result != QDialog::Accepted) dialog.CancelBtnClick();
  return result == QDialog::Accepted;
}

// Starts from a copy of the registered record, so its menu place, text and enabling rule survive
// and only the trigger changes; an unknown id gets a new record.
void SetTrigger(commands::TCommandRegistry& registry, const char* id, std::function<void()> trigger) {
  commands::TCommandRecord record;
  if (const commands::TCommandRecord* existing = registry.Find(id)) record = *existing;
  record.Id = id;
  record.Trigger = std::move(trigger);
  registry.Register(std::move(record));
}

}  // namespace

bool RunNewPlot(QWidget* parent, bool barPlot) { return RunSetup(parent, false, barPlot); }

bool RunOverlayPlot(QWidget* parent) { return RunSetup(parent, true, false); }

bool RunDeletePlot(QWidget* parent) {
  if (PlotList.empty()) {
    RateLimitedBeep();
    return false;
  }
  TDeletePlotDlg dialog(parent);
  dialog.FormActivate();
  return results::ShowModalDialog(dialog) == QDialog::Accepted;
}

void RegisterPlotSetupCommands(commands::TCommandRegistry& registry, QWidget* parent) {
  // The triggers may outlive the parent widget; the guarded pointer then becomes null and the
  // dialog opens without a parent.
  QPointer<QWidget> owner(parent);
  SetTrigger(registry, "Plots.New", [owner] { RunNewPlot(owner.data(), false); });
  // the plot kinds of the Plots menu's New Plot Window submenu
  const auto newPlotItem = [&registry](const char* id, int order, const char* text) {
    commands::TCommandRecord record;
    if (const commands::TCommandRecord* existing = registry.Find(id)) record = *existing;
    record.Id = id;
    record.Menu = "&Plots";
    record.Group = "Plots.New";
    record.Order = order;
    record.Text = text;
    // a plot is drawn from a data table
    record.Enabled = [] {
      return TableForm(TableParametric) != nullptr || TableForm(TableLookup) != nullptr || TableForm(TableArrays) != nullptr ||
         TableForm(TableIntegral) != nullptr;
    };
    record.EnabledWhileMenuOpen = true;
    registry.Register(std::move(record));
  };
  newPlotItem("Plots.XY", 10, "X-Y Plot");
  newPlotItem("Plots.Bar", 20, "Bar Plot");
  SetTrigger(registry, "Plots.XY", [owner] { RunNewPlot(owner.data(), false); });
  SetTrigger(registry, "Plots.Bar", [owner] { RunNewPlot(owner.data(), true); });
  SetTrigger(registry, "Plots.Overlay", [owner] { RunOverlayPlot(owner.data()); });
  SetTrigger(registry, "Plots.Delete", [owner] { RunDeletePlot(owner.data()); });
}

}  // namespace qor::plot_dialogs
