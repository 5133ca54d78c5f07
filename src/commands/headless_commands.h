// The file and calculation commands of a program without windows (tools, tests, headless macro runs):
// the same requests as the main window's commands, run on the engine's editor without dialogs.
#pragma once

#include "commands/command_registry.h"

namespace qor {
class TEquationEditor;
}

namespace qor::commands {

// Registers New, Open, Merge, Save, Check, Solve, Solve Table and Min/Max for the editor (which must
// outlive the registry's use), and the requests of variable information and tables (request_commands).
void RegisterHeadlessCommands(TCommandRegistry& registry, TEquationEditor& editor);

}  // namespace qor::commands
