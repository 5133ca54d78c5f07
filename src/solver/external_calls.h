// Calls of external routines at run time: token 255 (an external function in an expression) and token
// 254 (one output of an external procedure called by a CALL statement). The routine runs in its
// library's own process with the library's folder current (inside the program when
// ExternalRoutinesInProcess is set, the previous folder then current again on every way out); a message
// it writes into its text buffer stops the calculation with exactly that text; an exception it throws, a
// crash, or no return within the calculation's time limit is reported as the routine's failure and the
// program goes on (the library's process is started again at the next call). Procedures keep the inputs and outputs of their last executed call and
// answer calls with the same inputs and text from them.
#pragma once

namespace qor {

// Installs the handlers of tokens 254 and 255.
void InstallExternalCallTokens();

}  // namespace qor
