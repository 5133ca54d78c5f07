// Calls of external routines at run time: token 255 (an external function in an expression) and token
// 254 (one output of an external procedure called by a CALL statement). The routine runs in its
// library's own process with the library's folder current (inside the program when
// ExternalRoutinesInProcess is set, the previous folder then current again on every way out); a message
// it writes into its text buffer stops the calculation with exactly that text; an exception it throws, a
// crash, or no return within the calculation's time limit is reported as the routine's failure and the
// program goes on (the library's process is started again at the next call). Procedures keep the inputs and outputs of their last executed call and
// answer calls with the same inputs and text from them.
#pragma once

#include <cstddef>
#include <string>

namespace qor {

// The description call: the external function (function set) or procedure at index of its list is asked
// for its usage example (mode QOR_MODE_DESCRIBE, or the flag -1 in the array convention, with an empty
// text buffer and no inputs or outputs); example receives the text it leaves in the buffer. False when
// the routine failed (an exception, a crash or no answer): the message box has been shown (message 662,
// followed by 663 for functions and list procedures), or its library could not be run (ErrorNumber).
bool DescribeExternalRoutine(bool function, std::size_t index, std::string& example);

// Installs the handlers of tokens 254 and 255.
void InstallExternalCallTokens();

}  // namespace qor
