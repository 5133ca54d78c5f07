// The last resort after a fatal error: the problem is saved as QORERROR.QOR in the current folder before
// anything else runs, then the program ends with a note naming the error and the file.
#pragma once

#include <string>

namespace qor::shell {

// Installs the handler for fatal signals (segmentation fault, bus error, arithmetic fault, illegal
// instruction, abort) and for exceptions that nothing caught.
void InstallFatalExitHandler();

// What the handler does for exit code code: saves the problem and returns the note it prints (caption
// "Unexpected fatal error #code", then where the file was saved).
std::string SaveAfterFatalError(int code);

}  // namespace qor::shell
