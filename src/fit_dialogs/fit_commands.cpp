/*
 * Registers two menu commands and runs each one's dialog modally. RegisterFitCommands stores
 * callbacks in the records, so the enabled state and the parent window are worked out when a
 * callback runs, not at registration. Both run functions first check that there is something to
 * fit, and otherwise show a message and return. Only the curve fit records an edit here, by
 * handing the plot window a copy of the plot taken before the dialog opened.
 */
#include "fit_dialogs/fit_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "fit_dialogs/curve_fit_dialog.h"
#include "fit_dialogs/linear_regression_dialog.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::fit_dialogs {

void RunCurveFit(QWidget* parent) {
  plots::TPlotForm* form = plots::PlotWindow();
  TPlotRecord* plot = form != nullptr ? form->Current() : nullptr;
  if (plot == nullptr || PlotList.empty()) {
    ShowMessageBox("There is no plot to fit: Curve Fit works on the curves of the plot shown in the Plot window.",
                   MsgInfo, true);
    return;
  }
  // Must be copied before the dialog is built, because CommitEdit below needs the state from
  // before the edit.
  const TPlotRecord before = *plot;
  // A missing module or an index without a variable gives an empty name.
  const auto variableName = [](int k) -> std::string {
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(k) : nullptr;
    return v != nullptr ? v->Name : std::string();
  };
  TCurveFitDlg dialog(*plot, variableName, parent);
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return;
  form->CommitEdit(before, QStringLiteral("Curve Fit"));
  form->ShowWindow();
  form->update();
}

void RunLinearRegression(QWidget* parent) {
  bool anyTable = false;
  // Relies on the table kinds being consecutive integers from TableParametric to TableIntegral.
  for (int kind = TableParametric; kind <= TableIntegral; ++kind) anyTable = anyTable || TableForm(kind) != nullptr;
  if (!anyTable) {
    ShowMessageBox("There is no table: Linear Regression fits the columns of a Parametric, Lookup, Arrays or "
                   "Integral table.",
                   MsgInfo, true);
    return;
  }
  TLinearRegressionDlg dialog(parent);
  results::ShowModalDialog(dialog);
}

void RegisterFitCommands(commands::TCommandRegistry& registry, QMdiArea* area) {
  {
    commands::TCommandRecord r;
    r.Id = "Plots.CurveFit";
    r.Menu = "&Plots";
    r.Group = "Plots.Property";
    r.Order = 20;
    r.Text = "&Curve Fit";
    r.Enabled = [] { return !PlotList.empty(); };
    r.EnabledWhileMenuOpen = true;
    // The area is captured as a plain pointer, so it must outlive the registered command. A null
    // area gives a dialog without a parent.
    r.Trigger = [area] { RunCurveFit(area != nullptr ? area->window() : nullptr); };
    registry.Register(std::move(r));
  }
  {
    commands::TCommandRecord r;
    r.Id = "Tables.LinearRegression";
    r.Menu = "&Tables";
    r.Group = "Tables.Regression";
    r.Text = "Linear Regression";
    // over a data table, never in a distributable program
    r.Enabled = [] {
      return (TableForm(TableParametric) != nullptr || TableForm(TableLookup) != nullptr || TableForm(TableArrays) != nullptr ||
         TableForm(TableIntegral) != nullptr) && !DistributableMode;
    };
    r.EnabledWhileMenuOpen = true;
    r.Trigger = [area] { RunLinearRegression(area != nullptr ? area->window() : nullptr); };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::fit_dialogs
