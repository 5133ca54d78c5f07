// The Qt side of the command registry: the menu bar and the tool bar built from its records. Each menu
// item and tool button runs its command by id, so a command registered again later (a window built anew)
// is the one that runs.
#pragma once

#include <functional>
#include <string>

#include <QIcon>
#include <QString>

#include "commands/command_registry.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class QToolBar;

namespace qor::shell {

// One menu per top-level menu of the registry (in its order), one item per record; the items' enabled
// state follows their rules as the menu opens. Item object names are the command ids.
void BuildMenuBar(QMenuBar& bar, const commands::TCommandRegistry& registry);
// Asks every item's enabled and check rules now, as opening its menu would (after a command that changed
// the state the rules read, and for tests).
void RefreshMenuState(QMenuBar& bar, const commands::TCommandRegistry& registry);
// The commands no menu shows that have a key (the Diagram's ShowHideToolbars): actions of the window that
// answer the key alone.
void AddKeyOnlyCommands(QWidget& window, const commands::TCommandRegistry& registry);
// The tool bar's buttons in the registry's order; object names are the records' button names. icon
// gives the picture of a button by its name, label and group.
void BuildToolBar(QToolBar& bar, const commands::TCommandRegistry& registry,
                  const std::function<QIcon(const QString& name, const QString& label, const QString& group)>& icon);
// The top-level menu with the given title ("&File"); nullptr when there is none.
QMenu* TopMenu(QMenuBar& bar, const QString& title);
// The menu item of a command (in a menu or one of its submenus); nullptr when the menu bar has none.
QAction* MenuAction(QMenuBar& bar, const std::string& id);

}  // namespace qor::shell
