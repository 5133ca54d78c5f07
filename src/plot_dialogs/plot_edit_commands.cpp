/*
 * Opens the plot edit dialogs on the Plot window's current plot and turns their outcome into an
 * undo step. The openers copy the record first, because the dialogs edit it in place, and hand
 * that copy to CommitEdit only when the dialog reports a change. Registration connects the openers
 * to the window's static hooks and to two menu commands.
 */
#include "plot_dialogs/plot_edit_commands.h"

#include <QMdiSubWindow>

#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "driver/models/plot_auto_data.h"
#include "plot_dialogs/modify_axis_dialog.h"
#include "plot_dialogs/modify_plot_dialog.h"
#include "plot_dialogs/plot_item_dialogs.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {

namespace {

// The Plot window with a plot shown, made visible; nullptr when there is no plot.
plots::TPlotForm* FormWithPlot() {
  plots::TPlotForm* form = plots::PlotWindow();
  if (form == nullptr || PlotList.empty()) return nullptr;
  // Current may still be null although PlotList has entries; SyncTabs gets one chance to select a
  // plot before the function gives up.
  if (form->Current() == nullptr) form->SyncTabs();
  if (form->Current() == nullptr) return nullptr;
  form->ShowWindow();
  return form;
}

}  // namespace

bool OpenModifyAxis(plots::TPlotForm& form, int axis, bool fromDoubleClick) {
  TPlotRecord* plot = form.Current();
  if (plot == nullptr || plot->Curves.empty()) {
    // a plot without lines has no scales
    RateLimitedBeep();
    return false;
  }
  // Must be copied before the dialog is constructed, since the dialog receives the live record by
  // reference.
  const TPlotRecord before = *plot;
  TModAxisDlg dialog(*plot, form.PlotNumber(), axis, &form);
  const bool ok = results::ShowModalDialog(dialog) == QDialog::Accepted;
  if (ok) {
    // Runs before CommitEdit, so that what it changes in the plot belongs to the same undo step as
    // the edit.
    if (fromDoubleClick) plots::CheckHotWire(*plot);
    form.CommitEdit(before, QStringLiteral("Modify Axis"));
  }
  form.update();
  return ok;
}

bool OpenModifyPlot(plots::TPlotForm& form, bool fromDoubleClick) {
  TPlotRecord* plot = form.Current();
  // A plot without curves is let through here, unlike in OpenModifyAxis; only a first curve of
  // Kind 6 is refused.
  if (plot == nullptr || (!plot->Curves.empty() && plot->Curves.front().Kind == 6)) {
    // a 3-D surface is changed in its own view
    RateLimitedBeep();
    return false;
  }
  const TPlotRecord before = *plot;
  const int number = form.PlotNumber();
  TModPlot dialog(*plot, number, &form);
  // The callback repaints the window while the dialog is still open, so applied changes can be
  // seen before OK.
  dialog.Changed = [&form] { form.update(); };
  const bool ok = results::ShowModalDialog(dialog) == QDialog::Accepted;
  if (ok) {
    // This must come before the commit: a disposed plot gets no CommitEdit, and the early return
    // keeps the plot pointer from being used after DisposePlot.
    if (plot->Curves.empty()) {
      // a plot left without lines is released
      form.DisposePlot(number);
      return true;
    }
    if (fromDoubleClick) plots::CheckHotWire(*plot);
    form.CommitEdit(before, QStringLiteral("Modify Plot"));
    form.SyncTabs();
  }
  form.update();
  return ok;
}

bool OpenObjectDialog(plots::TPlotForm& form, int kind) {
  TPlotRecord* plot = form.Current();
  if (plot == nullptr) return false;
  const TPlotRecord before = *plot;
  // Stays Rejected when the dialog finds no matching selected object; it is then not shown and
  // nothing is committed.
  int result = QDialog::Rejected;
  if (kind == 0) {
    TPlotLineDlg dialog(*plot, &form);
    if (dialog.HasObject()) result = results::ShowModalDialog(dialog);
  } else {
    TPlotBoxDlg dialog(*plot, &form);
    if (dialog.HasObject()) result = results::ShowModalDialog(dialog);
  }
  // Results of both dialogs are compared with the line dialog's Deleted, so the box dialog must
  // close with the same value after a deletion.
  const bool changed = result == QDialog::Accepted || result == TPlotLineDlg::Deleted;
  if (changed) form.CommitEdit(before, kind == 0 ? QStringLiteral("Line") : QStringLiteral("Object"));
  form.update();
  return changed;
}

void RegisterPlotEditCommands(commands::TCommandRegistry& registry) {
  // The window's hooks pass true for fromDoubleClick, while the menu triggers below pass false and
  // so skip CheckHotWire.
  plots::TPlotForm::ModifyAxisDialog = [](plots::TPlotForm& form, int axis) { OpenModifyAxis(form, axis, true); };
  plots::TPlotForm::ModifyPlotDialog = [](plots::TPlotForm& form) { OpenModifyPlot(form, true); };
  plots::TPlotForm::ObjectDialog = [](plots::TPlotForm& form, int kind) { OpenObjectDialog(form, kind); };
  {
    const commands::TCommandRecord* found = registry.Find("Plots.Modify");
    // Works on a copy of any record already registered under this id, so its other fields are kept
    // and only Id and Trigger are replaced. Registering that record later than this would undo the
    // new trigger's basis.
    commands::TCommandRecord r = found != nullptr ? *found : commands::TCommandRecord{};
    r.Id = "Plots.Modify";
    r.Trigger = [] {
      if (plots::TPlotForm* form = FormWithPlot()) OpenModifyPlot(*form, false);
    };
    registry.Register(std::move(r));
  }
  {
    const commands::TCommandRecord* found = registry.Find("Plots.ModifyAxes");
    commands::TCommandRecord r = found != nullptr ? *found : commands::TCommandRecord{};
    r.Id = "Plots.ModifyAxes";
    r.Menu = "&Plots";
    r.Group = "Plots.Edit";
    r.Order = 30;
    r.Text = "Modify A&xes";
    r.Enabled = [] { return !PlotList.empty(); };
    r.EnabledWhileMenuOpen = true;
    // the menu opens on the lower x scale
    r.Trigger = [] {
      // The plot is looked up again at trigger time rather than captured, because the list may
      // have changed since registration.
      if (plots::TPlotForm* form = FormWithPlot()) OpenModifyAxis(*form, 1, false);
    };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::plot_dialogs
