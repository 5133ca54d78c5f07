// The engine steps of the requests that change variable information and tables: VARINFO, DEFVARINFO,
// Reset Guesses, loading a library file, and the table requests (new Parametric and Lookup tables,
// altered values, a cell assignment, opening a lookup file, saving a table as text). They run without
// windows; the table windows show the tables they make (they follow the table model).
#pragma once

#include <string>

#include "commands/command_registry.h"

namespace qor::commands {

// Registers the commands of these requests ("Calculate.ResetGuesses" is the Calculate menu's Reset
// Guesses; the others carry ids of their own and only run requests).
void RegisterRequestCommands(TCommandRegistry& registry);

// Each carries out its request; false with the error in ErrorNumber (and MessageText for 100).
bool RunVarInfo(const TCommandRequest& request);
bool RunDefVarInfo(const TCommandRequest& request);
bool RunResetGuesses(const TCommandRequest& request);
bool RunLoadLibrary(const TCommandRequest& request);
bool RunNewTable(const TCommandRequest& request);
bool RunAlterValues(const TCommandRequest& request);
bool RunNewLookup(const TCommandRequest& request);
bool RunOpenLookup(const TCommandRequest& request);
bool RunSetCell(const TCommandRequest& request);
bool RunSaveTable(const TCommandRequest& request);
bool RunPasteTable(const TCommandRequest& request);
// Copy of table cells and of Equations text (the Solution window and plots are copied by their windows:
// without them the request is refused with a message that names the window).
bool RunCopy(const TCommandRequest& request);

// Whether the variable is a column of the Parametric table of that caption (an ALTERVAL line for a
// variable that is not only writes a log line).
bool IsParametricTableColumn(const std::string& table, const std::string& variable);
// Whether the table window of the kind exists and, for a caption, holds a table of it.
bool TableOfRequestExists(TRequestTable kind, const std::string& table = {});

}  // namespace qor::commands
