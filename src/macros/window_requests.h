// The requests of macro lines that need the program's windows: SHOW brings a window to the front through
// the Windows menu's own commands, COPY of the Solution window copies it as Edit > Copy does (table
// cells and Equations text are copied by the engine's step), PRINTSETUP sets the program's printer, and
// PRINT prints the named windows, in the order of its words, as one job on that printer.
#pragma once

#include "commands/command_registry.h"

class QMdiArea;

namespace qor::macros {

// Registers the SHOW, COPY, PRINTSETUP and PRINT requests of the main window; they look up the Windows menu's commands
// in the registry when they run.
void RegisterWindowRequests(commands::TCommandRegistry& registry, QMdiArea* area);

}  // namespace qor::macros
