// The commands of the shell's tools: Windows > Calculator, Options > Function Info (also a tool button)
// Calculate > Update Guesses (also a tool button) and Help > Help for External Libraries.
#pragma once

#include "commands/command_registry.h"

namespace qor::shell {

class TQOR_D;

// Calculate > Update Guesses: after the question, the guess values of all variables become their most
// recent calculated values (and "UpdateGuesses" is recorded). False when the user says No.
bool UpdateGuessesCommand();

// Gives the records of these commands their actions.
void RegisterToolCommands(commands::TCommandRegistry& registry, TQOR_D& window);

}  // namespace qor::shell
