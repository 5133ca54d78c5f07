// The LaTeX report of a problem: the preamble with page geometry, colours and macros, the title, the
// sections the report dialog chose (Equations, Solution, tables) and the closing line.
#pragma once

#include <cstdint>
#include <string>

#include "core/number_text.h"
#include "report/report_options.h"

namespace qor::report {

// Colour names of text colours, Solution backgrounds and table-cell backgrounds by colour code.
std::string LatexColorName(std::int32_t code);
std::string SolutionBackgroundName(std::int32_t code);
std::string TableBackgroundName(std::int32_t code);

// Everything up to and including the title.
std::string LatexPreamble(const TReportOptions& options);

// One name = value [units] cell of a solution table (no line end). uncertaintyVar: the main-program
// variable whose uncertainty is appended, 0 for none.
std::string LatexVariableCell(const std::string& name, std::int32_t displayCode, bool isString,
                              const std::string& units, TNumberFormat format, Extended value,
                              std::int32_t uncertaintyVar, bool useColor);
// The Solution section of the main program's variables.
std::string LatexSolutionSection(const TReportOptions& options);
// The Uncertainty Analysis table.
std::string LatexUncertaintyTable(const TReportOptions& options);

// The whole document for the options and the Equations text (CR LF or LF line ends).
std::string LatexReportText(const TReportOptions& options, const std::string& equationsText);
// Writes the document to options.LatexFileName. A file that cannot be created gives message 388 (shown,
// and false).
bool WriteLatexReport(const TReportOptions& options, const std::string& equationsText);

}  // namespace qor::report
