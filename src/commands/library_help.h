// The help files of the loaded libraries, as the Help menu's Help for External Libraries lists them: the
// help file of every routine an equation library brought and of every external function and procedure.
#pragma once

#include <string>
#include <vector>

namespace qor::commands {

// The help files of the library routines in the routine table and of the external routines, sorted, each
// once (paths longer than 3 characters; "$" marks a routine without one).
std::vector<std::string> LibraryHelpFiles();
// The menu caption of a help file: its name without folder, cut before ".HLP" or ".HTM" (letter case
// aside).
std::string LibraryHelpCaption(const std::string& helpFile);
// The name the help window is given for an entry: at most 255 characters, every "&" removed.
std::string LibraryHelpFileName(const std::string& helpFile);

}  // namespace qor::commands
