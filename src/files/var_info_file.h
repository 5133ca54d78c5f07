// Variable-information files (.VAR): text lines, "//" lines (the first names the problem the file was
// saved with) and one line per variable of seven TAB-separated fields: [UNIT "/"] NAME, guess (a string
// variable's text), lower and upper limit ("infinity", "-infinity"), format (style letter and digit),
// display code and units. The reader fills the variables of one unit that the lines name.
#pragma once

#include <string>

#include "core/diagnostics.h"

namespace qor {

struct TModuleRecord;
struct TVariableInfo;

// Reads the lines of the file that belong to the unit (no unit part: the main program, "Main"; a nil unit
// takes no line) into its variables: guess, limits, format, display code and units. allVariables: also variables that no
// equation uses (UnknownNo 0). checkProblem: a "//" line naming another problem than problemFile asks
// message 567; No ends the reading. A line of an unknown unit or variable is skipped.
// Failures: 374 the file is not found (its message shown); 368 a file too large or a line without its
// fields (naming the file and line); 370 a guess or limit that is no number (naming the position, the
// field and the file). The reading ends at a faulty line; the lines before it stay read.
TResult ReadVarInfoFile(TModuleRecord* unit, const std::string& name, bool allVariables, bool checkProblem,
                        const std::string& problemFile = {});

// The line of one variable of a unit: key ([UNIT "/"] NAME in upper case), guess (a string variable's
// text), lower and upper limit, format letter and digit, display code and units, TAB-separated.
std::string VarInfoLine(const TModuleRecord& unit, const TVariableInfo& v);
// Writes every variable of the unit into the file, replacing the lines of the same key and keeping the
// others, sorted without regard to case; the first line names the problem when it is a .QOR file. An
// empty list writes nothing. Fails with 368 when the file cannot be read or written.
TResult WriteVarInfoFile(const std::string& name, const TModuleRecord& unit, const std::string& problemFile);

}  // namespace qor
