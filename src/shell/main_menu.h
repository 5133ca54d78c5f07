// The menus of the menu bar and the order of each menu's groups; the window folders register their
// commands into the groups with their own texts, keys, buttons and rules.
#pragma once

#include "commands/command_registry.h"

namespace qor::shell {

// Declares the menus of the menu bar in their order and the groups of each menu; the commands register
// into the groups with their own texts and keys.
void DeclareMainMenus(commands::TCommandRegistry& registry);

}  // namespace qor::shell
