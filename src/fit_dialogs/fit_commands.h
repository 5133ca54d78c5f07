// The commands of the fit dialogs: Plots > Curve Fit (the current plot's curves) and Tables > Linear
// Regression (the columns of a table).
#pragma once

class QMdiArea;
class QWidget;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::fit_dialogs {

// Registers the two commands; their dialogs are shown over the MDI area's window.
void RegisterFitCommands(commands::TCommandRegistry& registry, QMdiArea* area);

// Plots > Curve Fit: the Curve Fit dialog on the plot shown in the Plot window; a curve added by it is
// one undoable edit of the plot, and the Plot window is brought to the front and repainted.
void RunCurveFit(QWidget* parent);
// Tables > Linear Regression.
void RunLinearRegression(QWidget* parent);

}  // namespace qor::fit_dialogs
