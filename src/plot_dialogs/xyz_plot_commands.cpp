#include "plot_dialogs/xyz_plot_commands.h"

#include <QMdiArea>

#include "commands/command_registry.h"
#include "plot_dialogs/xyz_plot_dialog.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {

void RegisterXyzPlotCommands(commands::TCommandRegistry& registry, QMdiArea* area) {
  // The item keeps the enabled rule given it before; the dialog runs it.
  commands::TCommandRecord r;
  if (const commands::TCommandRecord* existing = registry.Find("Plots.XYZ")) r = *existing;
  r.Id = "Plots.XYZ";
  r.Menu = "&Plots";
  r.Group = "Plots.New";
  r.Order = 30;
  r.Text = "X-Y-Z Plot";
  // a plot is drawn from a data table
  r.Enabled = [] {
    return TableForm(TableParametric) != nullptr || TableForm(TableLookup) != nullptr || TableForm(TableArrays) != nullptr ||
         TableForm(TableIntegral) != nullptr;
  };
  r.EnabledWhileMenuOpen = true;
  r.Trigger = [area] {
    TContourSetup dialog(area != nullptr ? area->window() : nullptr);
    results::ShowModalDialog(dialog);
  };
  registry.Register(std::move(r));
}

}  // namespace qor::plot_dialogs
