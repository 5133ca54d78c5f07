// The X-Y-Z Plot command of the Plots menu: the X-Y-Z Plot Setup dialog over the main window.
#pragma once

class QMdiArea;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::plot_dialogs {

void RegisterXyzPlotCommands(commands::TCommandRegistry& registry, QMdiArea* area);

}  // namespace qor::plot_dialogs
