// The Create step of the report dialog: the LaTeX file written, pdflatex run on it when asked, the
// auxiliary files removed, and the choices remembered in the settings file.
#pragma once

#include <string>

#include "report/report_options.h"

namespace qor::report {

struct TReportRunOutcome {
  bool Done = false;         // the dialog may close (the settings were saved)
  std::string PdfFileName;   // the PDF made, empty when none
  std::string FailureLog;    // pdflatex's log of a failed run (shown by the window)
};

// Writes the report and runs pdflatex as the options say. Failures are shown as messages: a file that
// cannot be written (388), no pdflatex program (659), a failed run (its first error line, the .tex kept).
TReportRunOutcome CreateLatexReport(const TReportOptions& options, const std::string& equationsText);

}  // namespace qor::report
