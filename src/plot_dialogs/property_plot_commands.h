// The Plots menu's Property Plot command: the Property Plot dialog, whose plot lands in the Plot window.
#pragma once

class QMdiArea;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::plot_dialogs {

// Gives the registered Plots > Property Plot command (menu item and tool button) its action.
void RegisterPropertyPlotCommands(commands::TCommandRegistry& registry, QMdiArea* area);

}  // namespace qor::plot_dialogs
