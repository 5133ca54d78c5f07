// The Plot window's commands (Windows > Plot Windows and the Plots menu) and its part in the problem
// reset: New and Open release the plots, and the plots a file brings are shown once it is read.
#pragma once

class QMdiArea;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::plots {

// Registers the commands in the registry; the Plot window is made in the MDI area when first needed.
// The Plots-menu commands whose dialogs are not built yet say so.
void RegisterPlotCommands(commands::TCommandRegistry& registry, QMdiArea* area);

}  // namespace qor::plots
