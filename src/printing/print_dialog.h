// The Print dialog, the print progress box and the print commands of the main window: File > Print
// (the dialog: kinds of windows, page range, copies, colour, page breaks; Print asks for the printer or
// PDF file, Preview shows the pages in a preview window that can print them), Print Setup (the page
// setup of the printer) and Print Preview.
#pragma once

#include <QDialog>
#include <QPrinter>

#include <functional>
#include <memory>

#include "commands/command_registry.h"
#include "printing/print_run.h"
#include "printing/print_select.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QPushButton;

namespace qor::formatted {
class TFormattedForm;
}

namespace qor::printing {

class TPreviewDlg;

// The small box with an Abort button shown while a job prints; polled between windows.
class TPrintProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintProgressDlg(QWidget* parent);
  // Whether the user asked to abort (pending events are processed at most every 100 ms).
  bool Aborted();
  QPushButton* AbortButton() const { return abort_; }
  void Reset() { aborted_ = false; }

 private:
  QPushButton* abort_;
  bool aborted_ = false;
  qint64 lastPoll_ = 0;
};

class TPrintDlg : public QDialog {
  Q_OBJECT
 public:
  TPrintDlg(QWidget* parent, TPrintSources sources, QPrinter& printer);
  // The dialog's choices as they stand.
  TPrintChoices Choices() const;
  // Prints to the printer as set up (no printer dialog): the Print button after the printer was chosen.
  TPrintOutcome PrintTo(QPrinter& printer);
  // Opens the preview of the chosen windows; the number of pages it shows. With shown, the preview is
  // handed to it instead of being run modally (it is closed when shown returns).
  int Preview(const std::function<void(TPreviewDlg&)>& shown = {});
  // Chooses the printer before printing; the printer dialog when unset.
  std::function<bool(QPrinter&)> PrinterChooser;
  // Pages of the last run.
  int LastPageCount() const { return lastPages_; }
  TPrintProgressDlg* Progress() const { return progress_; }

  QCheckBox *Equations, *Formatted, *Solution, *Arrays, *Residuals, *Parametric, *Lookup, *Integral, *Plots, *PageBreaks, *InColor;
  // The diagram windows (main and child windows) whose print marks are set.
  QCheckBox* Diagram;
  QRadioButton *AllPages, *Pages;
  QLineEdit* PageRange;
  QSpinBox* Copies;
  QPushButton *PrintButton, *PreviewButton;

 private:
  bool ChoosePrinter();
  void OkClick();
  // false after saying that the page range typed cannot be read
  bool RangeAccepted();
  // The kinds whose items are chosen one by one: a click toggles the only item or opens the chooser,
  // and the box shows none, all or some (grayed).
  void SolutionClick();
  void TableClick(std::int32_t kind);
  void PlotsClick();
  void DiagramClick();
  static TSelectionState DiagramState();
  static void ShowKindState(QCheckBox* box, TSelectionState state);
  std::int32_t SolutionTabCount() const;
  TSelectionState SolutionState() const;
  TSelectionState TableState(std::int32_t kind) const;
  static TSelectionState PlotState();
  TPrintOutcome Run(QPrinter& printer, bool preview);
  TPrintSources sources_;
  // The Solution window's layout (the window is made when first asked for), or nullptr.
  results::TSolutionLayout* SolutionLayout() const;
  QPrinter& printer_;
  TPrintProgressDlg* progress_;
  int lastPages_ = 0;
};

// The print routine of the Formatted Equations window for the run: the window that form() gives
// prints on the painter of the job's printer device.
std::function<void(results::TPrintJob&)> FormattedPrinter(std::function<formatted::TFormattedForm*()> form);
// The print routine of plots: plot n of PlotList on the page of a job on a printer device.
std::function<void(results::TPrintJob&, std::int32_t)> PlotPrinter();

// The document window of a window tag among the program's windows: 1 shown, 0 built but hidden, -1 not
// built (the Print dialog's WindowState of the program's print commands).
int DocumentWindowState(int tag);

// The printer of the program's print commands (kept for Print Setup).
QPrinter& ProgramPrinter();
// Proposes the problem's folder and name (with .pdf) as the file a printer that prints to a file writes
// when it has none, or holds the one chosen for another problem; a file chosen for this problem (or set
// by other means) and a printer of the system that is chosen stay. An untitled problem proposes nothing.
void ProposePrintFile(QPrinter& printer, const std::string& problemFile);
// Asks for the printer (or the PDF file) of a print of the problem: the file beside the problem is
// proposed as ProposePrintFile says, choose (the printer dialog when unset) asks, and the file chosen is
// noted for the problem. False when the user cancels.
bool ChoosePrinterFor(QPrinter& printer, const std::string& problemFile, QWidget* parent,
                      const std::function<bool(QPrinter&)>& choose = {});
// What the registered print commands print from (empty until they are registered).
const TPrintSources& ProgramPrintSources();
// The date and time of a page header.
std::string PrintDateText();

// The table window's Print Selection: the printer dialog, then the selection of the current table of the
// kind's window as a job of its own (titled by the problem file of the registered print commands).
// chooser replaces the printer dialog when set.
TPrintOutcome PrintTableSelectionCommand(QWidget* parent, std::int32_t kind,
                                         const std::function<bool(QPrinter&)>& chooser = {});

// The Equations window's Print Selection: the printer dialog (or chooser), then the selected text as a
// job of its own, titled by the problem file of the registered print commands.
TPrintOutcome PrintEquationsSelectionCommand(QWidget* parent, const std::string& selection,
                                             const std::function<bool(QPrinter&)>& chooser = {});

// Registers the Print dialog ("File.PrintDialog", run by the File menu's Print item, Ctrl+P and the tool
// bar's Print button), Print Setup ("File.PrintSetup") and File > Print Preview ("File.PrintPreview").
void RegisterPrintCommands(commands::TCommandRegistry& registry, QWidget* parent, TPrintSources sources);

}  // namespace qor::printing
