// One print run of the Print dialog: the chosen kinds of windows, in the dialog's fixed order (Diagram,
// Equations, Formatted Equations, Solution, Arrays, Residuals, Parametric, Lookup and Integral tables,
// Plots), printed
// into one job, with page breaks between kinds when asked, the progress box polled between windows, and
// the PRINT macro line that repeats it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "results/window_printing.h"
#include "window_kit/print_job.h"

namespace qor {
class TTableForm;
}

namespace qor::results {
class TSolutionLayout;
}

namespace qor::printing {

// What the run prints from: the windows' content, reached without the windows themselves.
struct TPrintSources {
  std::function<std::string()> EquationsText;  // the Equations window's text
  std::function<std::string()> FileName;       // the problem file; empty when untitled
  // The Solution window's layout, which also holds the tabs' print marks (the window is made when this
  // is first called).
  std::function<results::TSolutionLayout*()> Solution;
  // The Formatted Equations window's print routine (nothing when the window does not exist).
  std::function<void(results::TPrintJob&)> PrintFormatted;
  // The printed Equations' comment styles and colours, indent and tabs; unset: the printer page of the
  // preferences as it stands when a job prints.
  std::optional<results::TEquationPrintStyle> EquationStyle{};
  // Prints plot n (1-based) of PlotList at the job's current line (nothing when there is no Plot window).
  std::function<void(results::TPrintJob&, std::int32_t)> PrintPlot{};
  // Prints the Residuals listing of the solved problem.
  std::function<void(results::TPrintJob&)> PrintResiduals{};
  // The document window of a window tag: 1 shown, 0 built but hidden, -1 not built (unset: not known,
  // every kind that has something to print is offered).
  std::function<int(int tag)> WindowState{};
};

struct TPrintChoices {
  bool Equations = false, Formatted = false, Solution = false, Arrays = false, Residuals = false,
       Parametric = false, Lookup = false, Integral = false;
  // The diagram windows whose print marks are set (DiagramPrinting).
  bool Diagram = false;
  // Solution tabs (0-based) to print; empty: the first tab.
  std::vector<std::int32_t> SolutionTabs;
  // Plots (1-based) to print, in order.
  std::vector<std::int32_t> Plots;
  bool PageBreaks = false;
  bool AllPages = true;
  std::string PageRange;
  std::int32_t Copies = 1;
  bool InColor = false;
};

enum class TPrintOutcome { Printed, BadRange, Refused, Aborted };

// The diagram windows as the Print dialog offers them, filled by the Diagram window (empty before):
// their captions and print marks (the main window first, then the child windows in hot-area order),
// and the routine that prints the marked ones into a job (a new page before each after the first).
struct TDiagramPrinting {
  std::function<std::vector<std::string>()> Captions;
  std::function<std::vector<bool>()> Marks;
  std::function<void(const std::vector<bool>&)> SetMarks;
  std::function<void(results::TPrintJob&)> Print;
};
TDiagramPrinting& DiagramPrinting();

// The style the Equations print in: the sources' own, else the preferences'.
results::TEquationPrintStyle EquationStyleOf(const TPrintSources& sources);

// The job title: the file name, "(Untitled)" without one; a name longer than 72 characters keeps only
// its last part (without the folder); cut to 72 characters.
std::string PrintJobTitleOf(const std::string& fileName);

// Runs the job on job's device. A page range with an illegal character prints nothing (ErrorNumber 376
// and MessageText are left for the caller to show). aborted() is polled before each window; a run
// aborted there is abandoned and leaves no output. macroLine receives "PRINT" and the words of the
// printed kinds.
TPrintOutcome RunPrintJob(results::TPrintJob& job, const TPrintChoices& choices, const TPrintSources& sources,
                          const std::function<bool()>& aborted, std::string* macroLine = nullptr);

// The table window's Print Selection: the grid selection (form.Selection: left, top, right, bottom, from
// 1) of the form's current table as a job of its own, titled by fileName. A selection of no cells prints
// the whole table. Refused when a job is printing or the device refuses the job.
TPrintOutcome PrintTableSelection(results::TPrintJob& job, TTableForm& form, const std::string& fileName);

// The Equations window's Print Selection: the selected text (8-bit, CR LF line ends) as a job of its own
// on the printer (never the preview), titled by fileName. Refused when a job is printing or the device
// refuses the job.
TPrintOutcome PrintEquationsSelectionJob(results::TPrintJob& job, const std::string& selection,
                                         const std::string& fileName);

}  // namespace qor::printing
