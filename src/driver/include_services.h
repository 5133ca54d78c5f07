// What $INCLUDE asks of the subsystems outside the compiler: variable-information files (.VAR) read into
// the unit being compiled, and single external routines (.DLF, .DLP, .FDL) through the library loader.
#pragma once

#include <string>

namespace qor {

// Fills the compiler's include services (part of StartEngine).
void InstallIncludeServices();

// $INCLUDE of one external routine. A routine of that name already registered (loaded at start from
// USERLIB or by Load Library) is used as it is. Otherwise the file is loaded through the library loader
// only when it lies in the user-library folder of the program (USERLIB or a folder directly inside it):
// a problem text never makes the program run a library from anywhere else (2091). Loader failures keep
// their messages (368 the file cannot be loaded, 407 and 408 a missing entry point).
void IncludeExternalRoutine(const std::string& path);

}  // namespace qor
