// The table windows' commands in the command registry: the Tables menu (New Parametric Table, New, Open
// and Save Lookup Table), Solve Table through its dialog, and the Windows commands and tool buttons that
// bring the Parametric, Lookup, Arrays and Integral tables to the front. The table windows themselves
// are made when their kind's table first exists and follow the engine's tables from then on.
#pragma once

#include "table_windows/table_window_actions.h"
#include <cstdint>
#include <functional>
#include <string>

#include "commands/command_registry.h"

class QMdiArea;

namespace qor {
struct TFileDialogRequest;
}

namespace qor::table_windows {

class TTableWindow;

// Registers the commands; the windows go into the area. Call after the shell registered its own: the
// records with the same ids are replaced, and Solve Table keeps the shell's request path for its runs.
// problemFileName gives the problem's file name (Store and Retrieve Parametric Table compare it with the
// name a .PAR file was stored from).
void RegisterTableCommands(commands::TCommandRegistry& registry, QMdiArea* area,
                           std::function<std::string()> problemFileName = {});
// The window of a kind (made when its table exists and made is asked; nullptr otherwise).
TTableWindow* TableWindow(std::int32_t kind, bool make = true);
// The file dialog of the table commands (the chosen path, empty for Cancel): the engine's file dialogs
// (the Qt form in the program) unless another is installed (an empty function puts them back).
using TFileChooser = std::function<std::string(const TFileDialogRequest&)>;
void SetTableFileChooser(TFileChooser chooser);
// Check/Format's last step: each Parametric column takes the name of its variable ("??" and a beep when
// the variable is gone).
void RenameParametricColumns();
// Brings every table window up to date with the engine's tables (new forms attached, released ones
// hidden).
void SyncTableWindows();

}  // namespace qor::table_windows
