// The macro commands that need no window: UNITS, STOPCRIT, UPDATEGUESS, SAVESOL, the plot commands
// (NEWPLOT, OVERLAYPLOT, MODIFYAX, MODIFYPLOT, PROPPLOT, DELETEPLOT) and WORD. They are registered
// commands like those of the windows; a macro run finds a request's command in its own registry first
// and then here, so a window may take over one of them by registering the same kind.
#pragma once

#include "commands/command_registry.h"

namespace qor::commands {

// Registers the commands (ids "Macro.Units", "Macro.NewPlot", ...).
void RegisterMacroWords(TCommandRegistry& registry);

// The registry that holds them (registered the first time it is asked for).
const TCommandRegistry& MacroCommands();

}  // namespace qor::commands
