/*
 * Carries out one report request in strict order (write the .tex, run pdflatex, delete on request,
 * save the settings), where a failure in writing or in the PDF step returns early with Done still
 * false.
 */
#include "report/report_run.h"

#include <filesystem>

#include "core/message_ids.h"
#include "core/messages.h"
#include "report/latex_report.h"
#include "report/pdf_run.h"

namespace qor::report {

TReportRunOutcome CreateLatexReport(const TReportOptions& options, const std::string& equationsText,
                                    const TFigureWriters* figures) {
  TReportRunOutcome outcome;
  if (!WriteLatexReport(options, equationsText, figures, &outcome.FigureFiles)) return outcome;
  if (options.DoPdf) {
    const std::string program = FindPdfLatex(options.PDFLaTeXPath);
    if (program.empty()) {
      ShowMessageBox(MessageTextOf(msg::ClickSetupButtonSet), MsgWarning, false);
      return outcome;
    }
    const TPdfRunResult run = RunPdfLatex(program, options.LatexFileName);
    if (!run.Ok) {
      ShowMessageBox(run.Message, MsgError, true);
      outcome.FailureLog = run.Log;
      return outcome;
    }
    outcome.PdfFileName = run.PdfFileName;
    std::error_code ignored;
    // Reached only after a successful run, so a failure keeps the sources. The error_code overload
    // keeps a file that cannot be removed from throwing.
    if (options.DeleteTex) {
      std::filesystem::remove(options.LatexFileName, ignored);
      for (const std::string& figure : outcome.FigureFiles) std::filesystem::remove(figure, ignored);
    }
  }
  if (const std::string settings = SettingsFilePath(); !settings.empty())
    WriteSettingsFile(settings, SettingsLines(options));
  outcome.Done = true;
  return outcome;
}

}  // namespace qor::report
