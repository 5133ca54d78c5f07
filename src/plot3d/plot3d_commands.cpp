/*
 * Hands the Plot window its ways to open and close the 3-D view; the window is made when a plot is
 * first shown, and closing never makes one.
 */
#include "plot3d/plot3d_commands.h"

#include "plot3d/plot3d_window.h"
#include "plots/plot_window.h"

namespace qor::plot3d {

void RegisterPlot3DCommands(commands::TCommandRegistry&, QMdiArea* area,
                            std::function<void(const QString& page)> showHelp) {
  InstallPlot3DWindow(area);
  TPlot3DForm::ShowHelp = std::move(showHelp);
  plots::TPlotForm::Show3DView = [](int n) {
    TPlot3DForm* form = Plot3DWindow();
    return form != nullptr && form->ShowPlot(n);
  };
  plots::TPlotForm::Close3DView = [] {
    if (TPlot3DForm* form = Plot3DWindowIfMade()) form->Release();
  };
}

}  // namespace qor::plot3d
