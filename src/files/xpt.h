// The .XPT text form of a problem: unit settings, stop criteria, Min/Max settings, the Equations text,
// the variables and the Parametric and Lookup tables, one item a line (CR LF).
#pragma once

#include <string>

#include "core/extended.h"

namespace qor {

// The format number on the first line.
inline constexpr int XptFormatNumber = -303;

// A number in the exponent form of stored text fields: sign position, one digit, ".", width - 9
// further digits, "E", the exponent's sign and four exponent digits (width 14 or 20).
std::string ExponentField(Extended value, int width);

// The whole .XPT text of the current problem.
std::string ExportXptText();
// Reads an .XPT file into the problem (merge keeps the other data of the problem). False when the file
// cannot be read whole: its failure's message is shown and the failure left as the pending error.
bool ImportXpt(const std::string& fileName, bool merge);
bool ImportXptText(std::string text, const std::string& fileName, bool merge);

}  // namespace qor
