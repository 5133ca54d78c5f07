// The solution as a text file: one line "NAME=VALUE [UNITS]" per listed variable of the main program, in
// the Solution window's sorted order, and an empty line after them; lines end in CR LF. The macro command
// SAVESOL and the command-line driver write it.
#pragma once

#include <string>

#include "core/run_mode.h"

namespace qor {

// The file's text. A variable is left out when it is an array variable while the Arrays window takes
// them (and no uncertainty propagation is shown), or when it is hidden while neither a silent run (the
// mode of the work that asks for the file) nor the macro window's run asks for it. withArrays keeps the array variables in the file (a program
// without an Arrays window, such as qor-solve, would otherwise lose them).
std::string SolutionFileText(const TRunMode& mode, bool withArrays = false);
// Writes the text to fileName, in place of the file or (append) at the end of an existing one; the
// file's folder joins the search path. A replaced file is written whole or not at all. A failure sets
// the error (388 access denied, else 389 with the I/O code) and returns the I/O code; 0 on success.
int SaveSolution(const std::string& fileName, bool append, const TRunMode& mode, bool withArrays = false);

}  // namespace qor
