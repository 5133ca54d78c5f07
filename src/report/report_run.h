// The Create step of the report dialog: the LaTeX file written, pdflatex run on it when asked, the
// auxiliary files removed, and the choices remembered in the settings file.
#pragma once

#include <string>
#include <vector>

#include "report/latex_figures.h"
#include "report/report_options.h"

namespace qor::report {

struct TReportRunOutcome {
  bool Done = false;         // the dialog may close (the settings were saved)
  std::string PdfFileName;   // the PDF made, empty when none
  std::string FailureLog;    // pdflatex's log of a failed run (shown by the window)
  std::vector<std::string> FigureFiles;  // the figure files of this report (removed with the .tex on request)
};

// Writes the report and runs pdflatex as the options say; the plot and diagram figures are drawn by
// figures (nullptr: none can be drawn, and a figure asked for is reported). Failures are shown as
// messages: a file that cannot be written (388), no pdflatex program (659), a failed run (its first error
// line, the .tex and the figures kept). After a PDF run with DeleteTex the .tex file and this report's
// figure files (no others) are removed.
TReportRunOutcome CreateLatexReport(const TReportOptions& options, const std::string& equationsText,
                                    const TFigureWriters* figures = nullptr);

}  // namespace qor::report
