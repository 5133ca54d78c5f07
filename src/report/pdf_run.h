// Running pdflatex on a written report: the program is started with an argument list (never through a
// shell) in a temporary folder, with a time limit; the PDF is moved beside the .tex file. A failure keeps
// the .tex file and reports the first error line of pdflatex's log.
#pragma once

#include <string>

namespace qor::report {

struct TPdfRunResult {
  bool Ok = false;
  std::string PdfFileName;     // beside the .tex file
  std::string Message;         // what went wrong, empty when Ok
  std::string FirstErrorLine;  // the log's first line beginning with "!"
  std::string Log;             // the whole log of the run (its warnings when it succeeded)
};

// The program name to use: the configured path when it names an existing file, else "pdflatex" found on
// the PATH; empty when there is none.
std::string FindPdfLatex(const std::string& configured);
// The first line of a pdflatex log that begins with "!" (empty when none).
std::string FirstLatexErrorLine(const std::string& log);
// Runs the program on texFileName; timeoutMs bounds the run.
TPdfRunResult RunPdfLatex(const std::string& program, const std::string& texFileName, int timeoutMs = 60000);

}  // namespace qor::report
