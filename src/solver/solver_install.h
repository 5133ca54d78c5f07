// Connects the solver to the rest of the engine: fills the compiler's solver interface (one-unknown
// solving while compiling, the one-unknown pass, the block decomposition, the after-compile solve) and
// gives the evaluator the values of named constants. The program and the command-line tools call it
// once at start, after the main program's record exists.
#pragma once

namespace qor {

void InstallSolver();

}  // namespace qor
