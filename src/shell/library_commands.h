// File > Load Library: equation libraries (.LIB), external routine libraries (.DLF, .DLP, .FDL and
// multi-routine libraries) and user property files (.MHE, .IDG) loaded while the program runs.
#pragma once

#include <string>
#include <vector>

#include "commands/command_registry.h"

namespace qor::shell {

class TQOR_D;

// Loads the files in their order. A file that fails shows its message and the files after it are not
// loaded; the ones before it stay. The compiled equations are dropped so that the next check compiles
// against the libraries now loaded. False when a file failed or none was given.
bool LoadLibraries(TQOR_D& window, const std::vector<std::string>& files);
// Registers File > Load Library (the menu item asks for the files; a request names one).
void RegisterLibraryCommands(commands::TCommandRegistry& registry, TQOR_D& window);

}  // namespace qor::shell
