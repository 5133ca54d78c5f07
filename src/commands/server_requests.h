// What the macro interpreter asks of the command server's requests: whether one is being served, and
// whether a QUIT of one may end the program. Kept apart from the server's lines, which run macro lines.
#pragma once

#include <string>

#include "commands/command_requests.h"

namespace qor::commands {

// Whether a request of another program is being carried out (its files are not the user's recent files).
bool ServingServerRequest();

// QUIT of a request (plain, in brackets, or a line of a PLAY): refused with message 2079 while the
// problem or the macro window's macro has changes not saved, unless the words after QUIT are /DISCARD;
// done when the program may end.
TCommandOutcome RequestQuitRefusal(const std::string& afterQuit);

}  // namespace qor::commands
