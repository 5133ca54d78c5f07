// The Plots menu commands of the plot dialogs: New Plot Window (X-Y Plot, Bar Plot and the tool bar's
// New Plot button), Overlay Plot and Delete Plot Window.
#pragma once

class QWidget;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::plot_dialogs {

// Gives the commands their actions (the records of the Plot window's commands keep their menu places);
// the dialogs are made with `parent` as their parent.
void RegisterPlotSetupCommands(commands::TCommandRegistry& registry, QWidget* parent);

// The commands' actions: the New Plot dialog (X-Y or bar plot), the Overlay Plot dialog on the plot shown,
// the Delete Plot Window dialog. Each returns whether the dialog ended with OK.
bool RunNewPlot(QWidget* parent, bool barPlot);
bool RunOverlayPlot(QWidget* parent);
bool RunDeletePlot(QWidget* parent);

}  // namespace qor::plot_dialogs
