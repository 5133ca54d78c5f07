/*
 * Prints chosen windows, or a selection from one, as a single print job, and builds the PRINT line
 * that names what was printed. RunPrintJob checks the page range, begins the job, and passes each
 * kind through one local helper that polls for an abort and places page breaks before the kind
 * prints. The job is then either ended or abandoned. The two selection routines follow the same
 * begin, print, end order without polling. All three set the shared flag Printing before beginning
 * the job and put it back before they return.
 */
#include "printing/print_run.h"

#include <algorithm>
#include <array>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "results/solution_commands.h"
#include "results/solution_layout.h"
#include "results/window_printing.h"
#include "tables/table_model.h"

namespace qor::printing {

results::TEquationPrintStyle EquationStyleOf(const TPrintSources& sources) {
  return sources.EquationStyle ? *sources.EquationStyle : results::PrintedEquationStyle();
}

std::string PrintJobTitleOf(const std::string& fileName) {
  if (fileName.empty()) return "(Untitled)";
  std::string title = fileName;
  // The folder is dropped only when the whole name is too long. A path of 90 characters whose last
  // separator is at index 69 becomes the 20 characters after it, while one of 72 keeps its folder.
  if (title.size() > 72) {
    const auto slash = title.find_last_of("/\\");
    if (slash != std::string::npos) title = title.substr(slash + 1);
  }
  if (title.size() > 72) title.resize(72);
  return title;
}

TPrintOutcome RunPrintJob(results::TPrintJob& job, const TPrintChoices& choices, const TPrintSources& sources,
                          const std::function<bool()>& aborted, std::string* macroLine) {
  job.PrintAllPages = choices.AllPages;
  job.PageRangeText = choices.AllPages ? std::string() : choices.PageRange.substr(0, 255);
  if (!choices.AllPages) {
    // PageSelected is called only for its side effect of setting ErrorNumber on an unreadable
    // range. The number is cleared first so that an earlier error is not taken for a bad range,
    // and the test comes before the job begins, so nothing has to be undone.
    ErrorNumber = 0;
    job.PageSelected(1);
    if (ErrorNumber > 0) return TPrintOutcome::BadRange;
  }
  // every page of the job follows the box: the Solution pages read the setting
  job.PrintInColor = choices.InColor;
  results::SetPrintInColor(choices.InColor);
  job.PreviewCommand = results::PreviewNone;
  // The previous value is restored rather than false, because this routine, unlike the selection
  // ones, does not refuse to run when the flag is already set.
  const bool wasPrinting = Printing;
  Printing = true;
  const std::string title = PrintJobTitleOf(sources.FileName ? sources.FileName() : std::string());
  if (!job.BeginPrintJob(title, choices.Copies)) {
    Printing = wasPrinting;
    return TPrintOutcome::Refused;
  }
  std::string line = "PRINT ";
  std::string firstCopyLine;
  bool breakPending = false;
  bool stopped = false;
  // A device that makes no copies of its own (a PDF file) is given the pages of every copy.
  const std::int32_t copies = job.DeviceMakesCopies() ? 1 : std::max<std::int32_t>(1, job.PrintCopies);
  // With PrintCopies at 3, a PDF file takes three passes and a device that makes its own copies
  // takes one. A count of zero or less still gives one pass.
  for (std::int32_t copy = 1; copy <= copies && !stopped && !job.Stopped(); ++copy) {
    if (copy > 1) {
      // Polled before StartAnotherCopy, so an abort between copies does not begin the next one.
      if (aborted && aborted()) {
        stopped = true;
        break;
      }
      job.StartAnotherCopy();
    }
    line = "PRINT ";
    // The first kind of a copy gets no page break of its own; only a kind that follows another one
    // does.
    breakPending = false;
    // Each kind in the dialog's order: true when the run goes on.
    auto kind = [&](bool chosen, const std::function<void()>& print) {
      if (stopped) return;
      if (aborted && aborted()) {
        stopped = true;
        return;
      }
      // The abort poll above comes first, so it also happens for kinds that were not chosen.
      if (!chosen) return;
      // a kind that ended its last page (a diagram as tall as the page) has already begun a new one
      if (breakPending && choices.PageBreaks && !job.PageBodyEmpty()) job.NewPrintPage();
      // Stopped() is the job's own state, apart from the user's abort in stopped. A job that
      // stopped itself skips the remaining kinds but is still closed by EndPrintJob.
      if (!job.Stopped()) print();
      breakPending = true;
    };
    kind(choices.Diagram && static_cast<bool>(DiagramPrinting().Print), [&] {
      DiagramPrinting().Print(job);
      job.AdvancePrintLines(1);
      line += " Diag";
    });
    kind(choices.Equations && sources.EquationsText, [&] {
      results::PrintEquationsText(job, sources.EquationsText(), EquationStyleOf(sources), aborted);
      job.AdvancePrintLines(1);
      line += " Equ";
    });
    kind(choices.Formatted && sources.PrintFormatted, [&] {
      sources.PrintFormatted(job);
      job.AdvancePrintLines(1);
      line += " For";
    });
    // the variables of a problem that was not solved hold guesses, not a solution
    results::TSolutionLayout* solution =
        choices.Solution && sources.Solution && results::ResultsShowable() ? sources.Solution() : nullptr;
    // The layout was fetched only after the other conditions held, because asking for it can
    // create the Solution window. A null layout skips the kind.
    kind(solution != nullptr, [&] {
      std::vector<std::int32_t> tabs = choices.SolutionTabs;
      if (tabs.empty()) tabs.push_back(0);
      for (std::int32_t tab : tabs) {
        if (job.Stopped()) break;
        results::PrintSolutionTab(job, *solution, tab);
        // One word is added per tab, so tabs 0 and 2 add " Sol Sol".
        line += " Sol";
      }
    });
    auto singleTable = [&](std::int32_t kindNo, const char* word) {
      TTableForm* form = TableForm(kindNo);
      if (form == nullptr) return;
      // an empty line between the table and what printed above it, as before every table
      job.AdvancePrintLines(1);
      while (job.PrintLine >= job.PrintLinesPerPage - 6) job.AdvancePrintLines(1);
      results::PrintTable(job, *form, 0, 0, 0, aborted);
      line += word;
    };
    kind(choices.Arrays && TableForm(TableArrays) != nullptr, [&] { singleTable(TableArrays, " Arr"); });
    kind(choices.Residuals && static_cast<bool>(sources.PrintResiduals), [&] {
      sources.PrintResiduals(job);
      job.AdvancePrintLines(1);
      line += " Res";
    });
    auto listed = [&](std::int32_t kindNo, const char* word) {
      TTableForm* form = TableForm(kindNo);
      if (form == nullptr) return;
      const std::int32_t n = TableCount(kindNo);
      for (std::int32_t i = 1; i <= n && !job.Stopped(); ++i) {
        TTableRecord* rec = form->Record(i);
        // Unmarked tables are skipped but keep their numbers, so marks on tables 1 and 3 add "
        // PAR1 PAR3" for the parametric kind.
        if (rec == nullptr || !rec->PrintMark) continue;
        if (aborted && aborted()) {
          stopped = true;
          // Leaves only this lambda; stopped then makes the remaining kinds and copies do nothing.
          return;
        }
        job.AdvancePrintLines(1);
        while (job.PrintLine >= job.PrintLinesPerPage - 7) job.AdvancePrintLines(1);
        results::PrintTable(job, *form, i, 0, 0, aborted);
        line += word + std::to_string(i);
      }
    };
    kind(choices.Parametric && TableForm(TableParametric) != nullptr, [&] { listed(TableParametric, " PAR"); });
    kind(choices.Lookup && TableForm(TableLookup) != nullptr, [&] { listed(TableLookup, " LOOK"); });
    kind(choices.Integral && TableForm(TableIntegral) != nullptr, [&] { singleTable(TableIntegral, " Int"); });
    kind(!choices.Plots.empty() && static_cast<bool>(sources.PrintPlot), [&] {
      for (const std::int32_t n : choices.Plots) {
        if (job.Stopped()) break;
        if (aborted && aborted()) {
          stopped = true;
          return;
        }
        sources.PrintPlot(job, n);
        job.AdvancePrintLines(1);
        line += " PLOT" + std::to_string(n);
      }
    });
    // Later copies build the same words again, so only the first pass is kept and the line names
    // each printed item once.
    if (copy == 1) firstCopyLine = line;
  }
  line = firstCopyLine;
  Printing = wasPrinting;
  // Polled once more so that an abort during the last kind still abandons the job. In that case
  // macroLine is left untouched.
  if (stopped || (aborted && aborted())) {
    job.AbortPrintJob();
    return TPrintOutcome::Aborted;
  }
  job.EndPrintJob();
  if (macroLine != nullptr) *macroLine = line;
  return TPrintOutcome::Printed;
}

TDiagramPrinting& DiagramPrinting() {
  // One instance, made on first use, is shared by whoever fills it in and by the runs that read
  // it.
  static TDiagramPrinting printing;
  return printing;
}

TPrintOutcome PrintTableSelection(results::TPrintJob& job, TTableForm& form, const std::string& fileName) {
  // Refusing here means the flag is known to be false on entry, so it can simply be set to false
  // afterwards.
  if (Printing) return TPrintOutcome::Refused;
  const std::array<std::int32_t, 4> sel = form.Selection;
  const bool cells = sel[0] > 0 && sel[1] > 0 && sel[2] >= sel[0] && sel[3] >= sel[1];
  job.PreviewCommand = results::PreviewNone;
  Printing = true;
  if (!job.BeginPrintJob(PrintJobTitleOf(fileName), 1)) {
    Printing = false;
    return TPrintOutcome::Refused;
  }
  job.AdvancePrintLines(1);
  // The rows go before the empty abort function and the columns after it: a selection of {2, 3, 4,
  // 5} prints rows 3 to 5 of columns 2 to 4.
  if (cells)
    results::PrintTable(job, form, 0, sel[1], sel[3], {}, sel[0], sel[2]);
  else
    results::PrintTable(job, form, 0);
  job.EndPrintJob();
  Printing = false;
  return TPrintOutcome::Printed;
}

TPrintOutcome PrintEquationsSelectionJob(results::TPrintJob& job, const std::string& selection,
                                         const std::string& fileName) {
  if (Printing) return TPrintOutcome::Refused;
  job.PreviewCommand = results::PreviewNone;
  Printing = true;
  // A refused job has not begun, so only the flag is put back and EndPrintJob is not called.
  if (!job.BeginPrintJob(PrintJobTitleOf(fileName), 1)) {
    Printing = false;
    return TPrintOutcome::Refused;
  }
  results::PrintEquationsSelection(job, selection);
  job.EndPrintJob();
  Printing = false;
  return TPrintOutcome::Printed;
}

}  // namespace qor::printing
