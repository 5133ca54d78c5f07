// The Plots menu's Modify Plot and Modify Axes commands and the Plot window's double-click dialogs
// (Modify Axis on a scale, Modify Plot in the frame, the line and box dialogs on drawing objects).
// Each dialog edits the plot shown; OK leaves one undo step in the Plot window, Cancel leaves the plot
// as it was.
#pragma once

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::plots {
class TPlotForm;
}

namespace qor::plot_dialogs {

void RegisterPlotEditCommands(commands::TCommandRegistry& registry);

// The dialogs on the plot the window shows. fromDoubleClick: after OK the table-tied curves and the
// automatic scales are brought up to date. True when the dialog ended with OK.
bool OpenModifyAxis(plots::TPlotForm& form, int axis, bool fromDoubleClick);
bool OpenModifyPlot(plots::TPlotForm& form, bool fromDoubleClick);
// The line dialog (kind 0) or the box dialog (kinds 1 to 3) on the selected objects.
bool OpenObjectDialog(plots::TPlotForm& form, int kind);

}  // namespace qor::plot_dialogs
