// The main menu's menus and their groups, the Edit and Help commands the menu itself carries, and the
// rules that set the items' enabled state and check marks as a menu opens.
#pragma once

#include <QString>

#include "commands/command_registry.h"

namespace qor::shell {

class TQOR_D;

// Declares the menus of the menu bar in their order and the groups of each menu; the commands register
// into the groups with their own texts and keys.
void DeclareMainMenus(commands::TCommandRegistry& registry);
// Registers the Edit, Windows and Help commands the menu itself carries and attaches the state rules that
// enable and check the items as a menu opens. Runs after the shell's commands are registered.
void ArrangeMainMenu(commands::TCommandRegistry& registry, TQOR_D& window);
// The About box's version line.
QString AboutVersionLine();

}  // namespace qor::shell
