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

// Each carries out its request; the outcome carries its failure (a step of a lower folder that fails
// leaves its error pending, and the registered command hands that on as the outcome's).
TCommandOutcome RunVarInfo(const TCommandRequest& request);
TCommandOutcome RunDefVarInfo(const TCommandRequest& request);
TCommandOutcome RunResetGuesses(const TCommandRequest& request);
TCommandOutcome RunLoadLibrary(const TCommandRequest& request);
TCommandOutcome RunNewTable(const TCommandRequest& request);
TCommandOutcome RunAlterValues(const TCommandRequest& request);
TCommandOutcome RunNewLookup(const TCommandRequest& request);
TCommandOutcome RunOpenLookup(const TCommandRequest& request);
TCommandOutcome RunSetCell(const TCommandRequest& request);
TCommandOutcome RunSaveTable(const TCommandRequest& request);
TCommandOutcome RunPasteTable(const TCommandRequest& request);
// Copy of table cells and of Equations text (the Solution window and plots are copied by their windows:
// without them the request is refused with a message that names the window).
TCommandOutcome RunCopy(const TCommandRequest& request);

// Whether the variable is a column of the Parametric table of that caption (an ALTERVAL line for a
// variable that is not only writes a log line).
bool IsParametricTableColumn(const std::string& table, const std::string& variable);
// Whether the table window of the kind exists and, for a caption, holds a table of it.
bool TableOfRequestExists(TRequestTable kind, const std::string& table = {});

}  // namespace qor::commands
