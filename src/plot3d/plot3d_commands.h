// The 3-D view's place in the program: the window is made in the MDI area, and a surface plot made by
// the X-Y-Z set-up or chosen in the Plot window's tabs opens in it.
#pragma once

#include <QString>

#include <functional>

class QMdiArea;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::plot3d {

// Installs the 3-D view window in the area and hands the Plot window the way to open it. The view has
// no menu command of its own: a surface plot opens it. `showHelp` opens a page of the program's help
// (the view's help button).
void RegisterPlot3DCommands(commands::TCommandRegistry& registry, QMdiArea* area,
                            std::function<void(const QString& page)> showHelp);

}  // namespace qor::plot3d
