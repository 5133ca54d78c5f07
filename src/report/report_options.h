// The choices of the report dialog and their settings file. TReportOptions is the dialog's state as the
// report writers read it; the settings file QOR_TEX.ini (15 lines, in the program folder) remembers every
// choice between runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::report {

struct TReportOptions {
  std::string LatexFileName;  // the File Name box
  std::string Title;
  std::string PDFLaTeXPath = "pdflatex";
  bool IncludeDiagram = false;
  std::string DiagramWidth = "5.0", DiagramUnit = "in";
  bool IncludeEquations = true;
  bool LineNumbers = true;
  bool OneEquationPerLine = true;
  bool CommentsSeparate = false;
  bool LeftJustify = true;
  std::int32_t SolutionCount = 0;
  // The objects of the chosen Solution window tabs in tab order (0 the main program, 999 the uncertainty
  // table, n > 0 program unit n, -k routine k); empty: the main program's table alone.
  std::vector<std::int32_t> SolutionTabs;
  std::int32_t SolutionColumns = 2;   // 1..8
  bool IncludeArrays = false;
  std::int32_t ArrayColumns = 8;      // 1..20
  std::int32_t ParametricColumns = 8;
  std::int32_t LookupColumns = 8;
  bool IncludeIntegral = false;
  std::int32_t IntegralColumns = 8;
  std::string PlotWidth = "5.0", PlotUnit = "in";
  std::int32_t FontSize = 10;         // 10..12
  bool UseColor = false;
  bool NumberPages = true;
  std::int32_t JpgQuality = 75;       // 1..99
  std::string MarginUnit = "in";
  std::string TextWidth = "6.5", TextHeight = "9", LeftMargin = "1.0", TopMargin = "1.0";
  bool DoPdf = true;
  bool ShowPdf = true;
  // Off until the user asks: the dialog names the .tex file it writes, and the figures are written beside
  // it, so they are kept unless "Delete TEX and JPG files" is checked.
  bool DeleteTex = false;
};

// The 15 lines of the settings file for the options.
std::vector<std::string> SettingsLines(const TReportOptions& options);
// Applies the lines of a settings file to the options the dialog has set up from the problem. The title
// of line 4 is taken only when line 3 equals the File Name box exactly; the Arrays flag only when
// arraysEnabled. Missing lines leave their options as they are; numbers outside their spin ranges are
// brought into them.
void ApplySettingsLines(const std::vector<std::string>& lines, bool arraysEnabled, TReportOptions& options);

// The name of the report settings file.
inline constexpr const char* SettingsFileName = "QOR_TEX.ini";
// Where the report settings are written: the user's own copy (empty when the user has no configuration
// folder).
std::string SettingsFilePath();
// The report settings file to read: the user's own copy, else the one shipped in the data folder.
std::string SettingsFileToRead();
// Reads the settings file; false when there is none (the lines are then empty).
bool ReadSettingsFile(const std::string& path, std::vector<std::string>& lines);
// Writes the lines whole; false when the file cannot be written.
bool WriteSettingsFile(const std::string& path, const std::vector<std::string>& lines);

// The options the dialog starts from for the current problem (file name, title, sections).
TReportOptions InitialReportOptions(const std::string& problemFileName, bool solutionCurrent);

}  // namespace qor::report
