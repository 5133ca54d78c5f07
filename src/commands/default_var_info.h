// The engine side of the Default Variable Information dialog: the rows changed since the dialog opened
// reach the variables that already exist, the DEFVARINFO macro lines of what changed, and .DVI files
// (an 11-byte header "DVI_1" followed by the 26 rows A to Z).
#pragma once

#include <string>
#include <vector>

#include "core/problem_model.h"

namespace qor::commands {

// For every variable of the unit whose first character is a letter, each field of that letter's row that
// differs between before and after is given to the variable (guess, lower, upper, display format, units).
// Fields that did not change leave the variables alone.
void ApplyDefaultVarInfoChanges(const TDefaultVarInfoBlock& before, const TDefaultVarInfoBlock& after,
                                TModuleRecord& unit);

// One "DEFVARINFO letter ..." line per row that changed, A to Z; none when nothing changed.
std::vector<std::string> DefVarInfoMacroLines(const TDefaultVarInfoBlock& before, const TDefaultVarInfoBlock& after);

// The bytes of a .DVI file for the block (header and 26 rows).
std::string DviFileBytes(const TDefaultVarInfoBlock& block);
// Writes a .DVI file; a failure is shown (ShowIOError) and leaves any older file as it was.
bool WriteDviFile(const std::string& name, const TDefaultVarInfoBlock& block);
// Reads a .DVI file into block. A file that cannot be read, is shorter than header and rows, or whose
// header is not "DVI_1" is refused with a message naming it; block is then left as it was.
bool ReadDviFile(const std::string& name, TDefaultVarInfoBlock& block);

}  // namespace qor::commands
