// The .XPT text form of a problem: unit settings, stop criteria, Min/Max settings, the Equations text,
// the variables and the Parametric and Lookup tables, one item a line (CR LF), then the settings lines
// that the table form has no place for (the energy unit, complex mode, the decimal separator the text
// was written with, the tables' titles, the default variable information, the integration settings and
// the variable information beyond the eight lines of a variable), ended by "End".
//
// Reals are written with every digit they hold (the shortest text that reads back as the same value);
// string cells as their text in single quotes. What the form cannot carry (plots, the Diagram window,
// further tables, uncertainty settings, the stored information of module variables and routine locals)
// is named to the user when the file is written.
#pragma once

#include <string>
#include <vector>

#include "core/extended.h"

namespace qor {

// The format number on the first line: the table form followed by the settings lines. Files of -303
// (and older) end with the Lookup table.
inline constexpr int XptFormatNumber = -304;
inline constexpr int XptTableFormNumber = -303;

// A number in the exponent form of stored text fields: sign position, one digit, ".", width - 9
// further digits, "E", the exponent's sign and four exponent digits (width 14 or 20).
std::string ExponentField(Extended value, int width);
// A real of the .XPT form: the exponent form of width 20 with as many further digits as the value
// needs to read back as itself (1500 is " 1.50000000000E+0003", pi/180 " 1.7453292519943295769E-0002").
std::string XptReal(Extended value);

// The whole .XPT text of the current problem.
std::string ExportXptText();
// What the current problem holds that an .XPT file does not carry (empty when nothing is left out).
std::vector<std::string> XptUncarried();
// Names what an .XPT file just written does not carry (a warning box, or the log of a run without a
// person); nothing when it carries the whole problem.
void ReportXptUncarried(const std::string& fileName);

// Reads an .XPT file as the problem (merge: only its Equations text goes into the editor, at the caret,
// replacing a selection; the rest of the problem stays as it is). The whole file is read and checked
// before anything of the problem changes. False when the file cannot be read whole: its failure's
// message is shown and the failure left as the pending error.
bool ImportXpt(const std::string& fileName, bool merge);
bool ImportXptText(std::string text, const std::string& fileName, bool merge);

}  // namespace qor
