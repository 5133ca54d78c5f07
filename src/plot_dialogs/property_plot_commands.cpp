#include "plot_dialogs/property_plot_commands.h"

#include <QMdiArea>

#include "commands/command_registry.h"
#include "plot_dialogs/property_plot_dialog.h"

namespace qor::plot_dialogs {

void RegisterPropertyPlotCommands(commands::TCommandRegistry& registry, QMdiArea* area) {
  // The Plots menu's item and its tool button (plots/ registers them) open the dialog.
  const commands::TCommandRecord* existing = registry.Find("Plots.Property");
  commands::TCommandRecord r;
  if (existing != nullptr) r = *existing;
  r.Id = "Plots.Property";
  r.Trigger = [area] { RunPropertyPlotDialog(area != nullptr ? area->window() : nullptr); };
  registry.Register(std::move(r));
}

}  // namespace qor::plot_dialogs
