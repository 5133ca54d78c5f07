// $IMPORT: one line of values read from a file or the clipboard into listed variables while the
// equations compile, so that those variables are known (constants of the compile) before solving.
#pragma once

#include <string>

namespace qor {

struct TCompileState;

// The text after the IMPORT keyword: the file (a quoted name, a name, a string variable or CLIPBOARD),
// then the variables, separated by ArgumentSeparator or blanks outside square brackets; array ranges
// such as x[1..3] stand for their elements. Errors: 374 no such file, 368 a read error, 653 no text on
// the clipboard, 654 the data ended, 370 a value that is not a number, 566 a file variable that does
// not exist; an error does not stop the list and the last one stays in ErrorNumber.
void ImportVariables(const std::string& text, TCompileState& state);

}  // namespace qor
