// The LaTeX report of a problem: the preamble with page geometry, colours and macros, the title, the
// sections the report dialog chose (Equations, Solution, tables) and the closing line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/problem_model.h"
#include "report/latex_colours.h"
#include "report/latex_figures.h"
#include "report/report_options.h"

namespace qor::report {

// Everything up to and including the title.
std::string LatexPreamble(const TReportOptions& options);

// One name = value [units] cell of a solution table (no line end). uncertaintyVar: the main-program
// variable whose uncertainty is appended, 0 for none.
std::string LatexVariableCell(const std::string& name, std::int32_t displayCode, bool isString,
                              const std::string& units, TNumberFormat format, Extended value,
                              std::int32_t uncertaintyVar, bool useColor);
// The tab object of the Solution window's uncertainty tab.
inline constexpr std::int32_t SolutionUncertaintyTab = 999;

// The table of a program unit's variables (the main program, or a SUBPROGRAM with its heading).
std::string LatexProgramUnitTable(const TModuleRecord& unit, bool mainProgram, const TReportOptions& options);
// One table per call of MODULE unitNo (ModuleList index), under the plain names of its variables.
std::string LatexModuleTables(std::int32_t unitNo, const TReportOptions& options);
// The table of a FUNCTION's or PROCEDURE's local variables (RoutineTable index); empty for a routine from a
// library or one not called.
std::string LatexRoutineTable(std::int32_t routineNo, const TReportOptions& options);
// Whether the Solution section is written tab by tab (tabs chosen and routine values shown).
bool SolutionByTabs(const TReportOptions& options);
// The Solution section: one table per chosen tab of the Solution window, or the main program's table.
std::string LatexSolutionSection(const TReportOptions& options);
// The Uncertainty Analysis table.
std::string LatexUncertaintyTable(const TReportOptions& options);

// The whole document for the options and the Equations text (CR LF or LF line ends). The Diagram figure
// comes first and the plot figures last; their pictures are written through figures (nullptr: no
// writer, so a figure asked for is reported as not written) and their paths appended to figureFiles.
std::string LatexReportText(const TReportOptions& options, const std::string& equationsText,
                            const TFigureWriters* figures = nullptr, std::vector<std::string>* figureFiles = nullptr);
// Writes the document to options.LatexFileName. A file that cannot be created gives message 388 (shown,
// and false).
bool WriteLatexReport(const TReportOptions& options, const std::string& equationsText,
                      const TFigureWriters* figures = nullptr, std::vector<std::string>* figureFiles = nullptr);

}  // namespace qor::report
