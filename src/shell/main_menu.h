// The main menu's layout, the Edit and Help commands the menu itself carries, and the rules that set the
// items' enabled state and check marks as a menu opens.
#pragma once

#include <QString>

#include "commands/command_registry.h"

namespace qor::shell {

class TQOR_D;

// Puts every registered command of the main menu in its menu, order and text, registers the items that
// have no command yet (each says what is not built when chosen) and attaches the state rules. Runs after
// the shell's commands are registered.
void ArrangeMainMenu(commands::TCommandRegistry& registry, TQOR_D& window);
// The About box's version line.
QString AboutVersionLine();

}  // namespace qor::shell
