/*
 * Lets the user choose what to print, then prints or previews it through a print job on a Qt
 * printer. Building the dialog works out which kinds can be offered and which are checked, from
 * the window states, the marks on tables, plots, solution tabs and diagram windows, and the
 * choices remembered in PrintSelection. Run gathers those boxes and marks into a TPrintChoices,
 * remembers them and hands them to RunPrintJob, for paper and preview alike. A printer is chosen
 * before a device and job are made on it, and a PDF file named after the problem may be proposed
 * first. RegisterPrintCommands must run first for the menu commands and the selection commands to
 * know the program's sources.
 */
#include "printing/print_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/print_selection.h"
#include "core/standalone_info.h"
#include "debug/debug_windows.h"
#include "formatted/formatted_form.h"
#include "platform/text_codec.h"
#include "platform/widgets/gform.h"
#include "plots/plot_window.h"
#include "printing/print_preview.h"
#include "printing/print_select.h"
#include "printing/printer_device.h"
#include "results/solution_commands.h"
#include "results/solution_layout.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::printing {

namespace {

// Short date and long time in the user's locale, in the program's 8-bit text encoding. Jobs are
// given the function itself as their DateText, so the clock is read when the text is asked for and
// not when the job is set up.
std::string NowText() {
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  return platform::ToWindows1252(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                 locale.toString(now.time(), QLocale::LongFormat));
}

}  // namespace

// Gives 1 when a form with the tag is shown, 0 when one exists but is hidden, and -1 when there is
// none. A hidden match does not end the search, because another form with the same tag may be
// shown: hidden then shown gives 1.
int DocumentWindowState(int tag) {
  int state = -1;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* form = qobject_cast<shell::TGForm*>(w); form != nullptr && form->Tag() == tag) {
      if (form->Shown()) return 1;
      state = 0;
    }
  return state;
}

namespace {

// Milliseconds since the first call, which starts the timer and so returns about 0. The count
// comes from an elapsed timer, so that changing the system clock during a print does not upset the
// polling interval.
qint64 Ticks() {
  static QElapsedTimer timer;
  if (!timer.isValid()) timer.start();
  return timer.elapsed();
}

}  // namespace

// The Abort button stops nothing itself. It sets a flag that the running job learns of when it
// next calls Aborted.
TPrintProgressDlg::TPrintProgressDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Printing in progress..."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Printing in progress..."), this));
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  layout->addWidget(abort_);
  connect(abort_, &QPushButton::clicked, this, [this] { aborted_ = true; });
}

// Called by the job while it prints in the user interface thread, so a click on Abort can arrive
// only if events are processed here. That is done at most about once in 100 ms to keep printing
// quick: with the last poll at 250, a call at 300 just returns the flag and one at 350 processes
// events. Other input is delivered too, which is why Run has to refuse a second job while one is
// printing.
bool TPrintProgressDlg::Aborted() {
  const qint64 now = Ticks();
  if (now - lastPoll_ >= 100 || lastPoll_ == 0) {
    lastPoll_ = now;
    QCoreApplication::processEvents();
  }
  return aborted_;
}

// The order matters: a box is enabled first, then given its default from the window state, then
// corrected by lastTime from the previous print. The boxes with several items behind them take
// their final state from the item marks, so the marks have to be completed before ShowKindState
// reads them.
TPrintDlg::TPrintDlg(QWidget* parent, TPrintSources sources, QPrinter& printer)
    : QDialog(parent), sources_(std::move(sources)), printer_(printer) {
  setWindowTitle(QStringLiteral("Print"));
  auto* grid = new QGridLayout;
  auto box = [&](const char* text, int row, int col) {
    auto* b = new QCheckBox(QString::fromLatin1(text), this);
    grid->addWidget(b, row, col);
    return b;
  };
  Diagram = box("Diagram", 0, 0);
  Equations = box("Equations", 1, 0);
  Formatted = box("Formatted Equations", 2, 0);
  Solution = box("Solution", 3, 0);
  Arrays = box("Arrays", 4, 0);
  Residuals = box("Residuals", 5, 0);
  Parametric = box("Parametric Tables", 0, 1);
  Lookup = box("Lookup Tables", 1, 1);
  Integral = box("Integral Tables", 2, 1);
  Plots = box("Plots", 3, 1);
  PageBreaks = box("Page breaks", 4, 1);
  InColor = box("Print in color", 5, 1);
  auto* range = new QGroupBox(QStringLiteral("Page Range"), this);
  auto* rl = new QHBoxLayout(range);
  AllPages = new QRadioButton(QStringLiteral("All"), range);
  Pages = new QRadioButton(QStringLiteral("Pages"), range);
  PageRange = new QLineEdit(QStringLiteral("1-99"), range);
  AllPages->setChecked(true);
  rl->addWidget(AllPages);
  rl->addWidget(Pages);
  rl->addWidget(PageRange);
  // textEdited is sent for typing and not for text set by code, so filling the field from the
  // program leaves the All button chosen.
  connect(PageRange, &QLineEdit::textEdited, this, [this] { Pages->setChecked(true); });
  Copies = new QSpinBox(this);
  Copies->setRange(1, 999);
  Copies->setPrefix(QStringLiteral("Copies: "));
  PrintButton = new QPushButton(QStringLiteral("Print"), this);
  PrintButton->setDefault(true);
  PreviewButton = new QPushButton(QStringLiteral("Preview"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Copies);
  buttons->addStretch();
  buttons->addWidget(PreviewButton);
  buttons->addWidget(PrintButton);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(range);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(PrintButton, &QPushButton::clicked, this, &TPrintDlg::OkClick);
  connect(PreviewButton, &QPushButton::clicked, this, [this] { Preview(); });
  progress_ = new TPrintProgressDlg(this);

  // The kinds that exist are enabled. A window shown is chosen, unless the last print left it out (or
  // printed it while hidden): the choices of the last print stand until the problem is reset.
  if (!sources_.PrintResiduals) sources_.PrintResiduals = debug::PrintResiduals;
  // -2 means that nobody can tell the window states, as opposed to -1 for a window that does not
  // exist. With -2 Formatted can still be enabled and Equations starts checked, while boxes that
  // need a shown window (state 1) start unchecked.
  const auto WindowState = [this](int tag) { return sources_.WindowState ? sources_.WindowState(tag) : -2; };
  // Applies what the last print left in PrintSelection: 0 unchecks, 1 checks, and another value,
  // such as the negative one of a kind not chosen since the reset, keeps the default just set. It
  // must therefore follow setChecked. A disabled box is unchecked whatever is remembered.
  const auto lastTime = [](QCheckBox* b, std::int32_t tag) {
    if (!b->isEnabled()) {
      b->setChecked(false);
      return;
    }
    if (PrintSelection[static_cast<std::size_t>(tag)] == 0) b->setChecked(false);
    if (PrintSelection[static_cast<std::size_t>(tag)] == 1) b->setChecked(true);
  };
  Equations->setEnabled(static_cast<bool>(sources_.EquationsText));
  Formatted->setEnabled(static_cast<bool>(sources_.PrintFormatted) && WindowState(shell::TagFormatted) != -1);
  // A distributable program does not offer a window its problem in use hides.
  if (DistributableMode) {
    if (!DistributableInfo.Option(OptionEquationsVisible, DistributableFileIndex)) Equations->setEnabled(false);
    if (!DistributableInfo.Option(OptionFormattedVisible, DistributableFileIndex)) Formatted->setEnabled(false);
  }
  // (without an Equations window, as in a program without windows, the text still prints)
  Equations->setChecked(Equations->isEnabled() && WindowState(shell::TagEquations) != 0);
  lastTime(Equations, shell::TagEquations);
  Formatted->setChecked(Formatted->isEnabled() && WindowState(shell::TagFormatted) == 1);
  lastTime(Formatted, shell::TagFormatted);
  // Only a solution that exists is printed: after a failed or under-specified solve the variables hold
  // their guesses.
  Solution->setEnabled(MainModule != nullptr && MainModule->VariableCount > 0 && results::ResultsShowable() &&
                       SolutionLayout() != nullptr);
  // This is not the final state: ShowKindState below replaces it with the state of the tab marks.
  Solution->setChecked(Solution->isEnabled());
  const int residualsWindow = WindowState(shell::TagResiduals);
  // Residuals can be offered without a showable solution as long as their window is on the screen,
  // for instance after a failed solve.
  Residuals->setEnabled(static_cast<bool>(sources_.PrintResiduals) && MainModule != nullptr &&
                        MainModule->FirstEquation != nullptr &&
                        (results::ResultsShowable() || residualsWindow == 1));
  Residuals->setChecked(Residuals->isEnabled() && residualsWindow == 1);
  lastTime(Residuals, shell::TagResiduals);
  Arrays->setEnabled(TableForm(TableArrays) != nullptr);
  Parametric->setEnabled(TableForm(TableParametric) != nullptr);
  Lookup->setEnabled(TableForm(TableLookup) != nullptr);
  Integral->setEnabled(TableForm(TableIntegral) != nullptr);
  Arrays->setChecked(Arrays->isEnabled() && WindowState(shell::TagArrays) == 1);
  lastTime(Arrays, shell::TagArrays);
  // Unlike Arrays, the window state is not asked here: an existing integral table starts checked
  // unless the last print left it out.
  Integral->setChecked(Integral->isEnabled());
  lastTime(Integral, shell::TagIntegral);
  if (!sources_.PrintPlot) sources_.PrintPlot = PlotPrinter();
  Plots->setEnabled(!PlotList.empty());
  // A kind of table none of whose tables is marked prints the table shown in its window.
  for (const std::int32_t kind : {TableParametric, TableLookup}) {
    TTableForm* form = TableForm(kind);
    if (form == nullptr) continue;
    bool marked = false;
    for (std::int32_t i = 1; i <= TableCount(kind); ++i)
      if (TTableRecord* rec = form->Record(i); rec != nullptr && rec->PrintMark) marked = true;
    // Example: three lookup tables, none marked, CurrentTable 2: table 2 gets the mark and the box
    // shows as partly chosen. The mark is set in the table record, so it outlives this dialog.
    if (TTableRecord* current = form->Record(form->CurrentTable); !marked && current != nullptr) current->PrintMark = 1;
  }
  // With no plot marked, the plot shown in the Plot window is.
  if (!PlotList.empty() && std::none_of(PlotList.begin(), PlotList.end(), [](const TPlotRecord& p) { return p.PrintMark != 0; })) {
    // A plot number outside 1 to the number of plots falls back to the first: with 3 plots, 0 or 4
    // gives plot 1, stored at index 0.
    const std::int32_t shown = CurrentPlotNumber >= 1 && CurrentPlotNumber <= static_cast<std::int32_t>(PlotList.size()) ? CurrentPlotNumber : 1;
    PlotList[static_cast<std::size_t>(shown - 1)].PrintMark = 1;
  }
  // the box shows the print-in-colour setting, which the last print set
  InColor->setChecked(results::PrintInColorOn());
  // The third state stands for "some items chosen". A click would also step the box through its
  // three states by itself, so the click handlers finish by setting the state again from the
  // marks.
  for (QCheckBox* b : {Solution, Parametric, Lookup, Plots}) b->setTristate(true);
  ShowKindState(Solution, SolutionState());
  ShowKindState(Parametric, TableState(TableParametric));
  ShowKindState(Lookup, TableState(TableLookup));
  ShowKindState(Plots, PlotState());
  connect(Plots, &QCheckBox::clicked, this, [this] { PlotsClick(); });
  Diagram->setTristate(true);
  // Marks must exist and be non-empty, since the main diagram is marked through marks[0] below.
  Diagram->setEnabled(static_cast<bool>(DiagramPrinting().Print) && static_cast<bool>(DiagramPrinting().Marks) &&
                      !DiagramPrinting().Marks().empty());
  // The Diagram window shown and never chosen since the reset: the main diagram is chosen.
  if (Diagram->isEnabled() && PrintSelection[shell::TagDiagram] < 0 && sources_.WindowState &&
      sources_.WindowState(shell::TagDiagram) == 1 &&
      DiagramPrinting().SetMarks) {
    // The marks are changed in a copy, which takes effect only when it is handed back through
    // SetMarks.
    std::vector<bool> marks = DiagramPrinting().Marks();
    marks[0] = true;
    DiagramPrinting().SetMarks(marks);
  }
  if (Diagram->isEnabled()) ShowKindState(Diagram, DiagramState());
  connect(Diagram, &QCheckBox::clicked, this, [this] { DiagramClick(); });
  connect(Solution, &QCheckBox::clicked, this, [this] { SolutionClick(); });
  connect(Parametric, &QCheckBox::clicked, this, [this] { TableClick(TableParametric); });
  connect(Lookup, &QCheckBox::clicked, this, [this] { TableClick(TableLookup); });
}

// Makes a box mirror its items: checked for all, grayed for some, empty for none. A disabled box
// is empty even if its items still carry marks, so that what is shown agrees with Choices, which
// skips disabled boxes.
void TPrintDlg::ShowKindState(QCheckBox* box, TSelectionState state) {
  if (!box->isEnabled()) {
    box->setCheckState(Qt::Unchecked);
    return;
  }
  box->setCheckState(state == SelectionAll ? Qt::Checked : state == SelectionSome ? Qt::PartiallyChecked : Qt::Unchecked);
}

// The number of tabs that can be printed. It is at least 1, also without a layout, without tabs or
// with the tab row hidden, and at most MaxSolutionTabs. With 4 tabs and the row hidden the result
// is 1.
std::int32_t TPrintDlg::SolutionTabCount() const {
  if (SolutionLayout() == nullptr) return 1;
  const auto n = static_cast<std::int32_t>(SolutionLayout()->Tabs.size());
  return SolutionLayout()->TabsVisible && n > 0 ? std::min(n, results::MaxSolutionTabs) : 1;
}

// Besides reading the marks this may change them: with a single printable tab the marks after the
// first are cleared in the layout itself, so they stay cleared if the tab row is shown again.
// PrintMarks must hold at least SolutionTabCount entries for the range taken here.
TSelectionState TPrintDlg::SolutionState() const {
  if (SolutionLayout() == nullptr) return SelectionNone;
  auto& marks = SolutionLayout()->PrintMarks;
  const std::int32_t n = SolutionTabCount();
  // Without the tab row only the first tab prints.
  if (n == 1)
    for (std::size_t i = 1; i < marks.size(); ++i) marks[i] = false;
  return SelectionStateOf(std::vector<bool>(marks.begin(), marks.begin() + n));
}

// Collects the marks of the records that exist, numbered from 1. Missing records are skipped and
// do not count as unmarked, so they cannot turn "all" into "some".
TSelectionState TPrintDlg::TableState(std::int32_t kind) const {
  TTableForm* form = TableForm(kind);
  std::vector<bool> marks;
  if (form != nullptr)
    for (std::int32_t i = 1; i <= TableCount(kind); ++i)
      if (TTableRecord* rec = form->Record(i); rec != nullptr) marks.push_back(rec->PrintMark != 0);
  return SelectionStateOf(marks);
}

// The click's own effect on the box is discarded. The tab marks are changed, by the chooser or by
// toggling the single one, and the box is then redrawn from them.
void TPrintDlg::SolutionClick() {
  if (SolutionLayout() == nullptr) return;
  if (SolutionTabCount() > 1) {
    ChooseItems(this, TPrintSelectDlg::ModeSolution, SolutionLayout());
  } else {
    bool& first = SolutionLayout()->PrintMarks[0];
    first = !first;
  }
  ShowKindState(Solution, SolutionState());
}

// Serves the Parametric and Lookup boxes. With fewer than two tables there is nothing to choose
// between, so the mark of table 1 toggles directly; from two on, the chooser sets the marks.
void TPrintDlg::TableClick(std::int32_t kind) {
  QCheckBox* box = kind == TableParametric ? Parametric : Lookup;
  TTableForm* form = TableForm(kind);
  if (form != nullptr) {
    if (TableCount(kind) < 2) {
      if (TTableRecord* rec = form->Record(1); rec != nullptr) rec->PrintMark = rec->PrintMark != 0 ? 0 : 1;
    } else {
      ChooseItems(this, kind == TableParametric ? TPrintSelectDlg::ModeParametric : TPrintSelectDlg::ModeLookup,
                  nullptr);
    }
  }
  ShowKindState(box, TableState(kind));
}

TSelectionState TPrintDlg::PlotState() {
  std::vector<bool> marks;
  for (const TPlotRecord& p : PlotList) marks.push_back(p.PrintMark != 0);
  return SelectionStateOf(marks);
}

void TPrintDlg::PlotsClick() {
  // One plot: its mark toggles; several: the chooser of the plots to print.
  if (PlotList.size() < 2) {
    if (!PlotList.empty()) PlotList.front().PrintMark = PlotList.front().PrintMark != 0 ? 0 : 1;
  } else {
    ChooseItems(this, TPrintSelectDlg::ModePlots, nullptr);
  }
  ShowKindState(Plots, PlotState());
}

TSelectionState TPrintDlg::DiagramState() {
  return DiagramPrinting().Marks ? SelectionStateOf(DiagramPrinting().Marks()) : SelectionNone;
}

void TPrintDlg::DiagramClick() {
  // The main window alone: its mark toggles; with child windows: the chooser of the windows to print.
  std::vector<bool> marks = DiagramPrinting().Marks ? DiagramPrinting().Marks() : std::vector<bool>{};
  // No marks at all means there is no diagram window to print: neither branch runs and the box is
  // just redrawn.
  if (marks.size() == 1) {
    marks[0] = !marks[0];
    if (DiagramPrinting().SetMarks) DiagramPrinting().SetMarks(marks);
  } else if (marks.size() > 1) {
    ChooseItems(this, TPrintSelectDlg::ModeDiagram, nullptr);
  }
  ShowKindState(Diagram, DiagramState());
}

// Takes a snapshot of the boxes and marks for one job, so the job does not depend on the widgets.
// A disabled kind is left out.
TPrintChoices TPrintDlg::Choices() const {
  TPrintChoices c;
  // A grayed box counts as chosen: some of its items are.
  auto chosen = [](const QCheckBox* b) { return b->isEnabled() && b->checkState() != Qt::Unchecked; };
  c.Equations = chosen(Equations);
  c.Formatted = chosen(Formatted);
  c.Solution = chosen(Solution);
  // Tab numbers are stored from 0, whereas the plots below are stored from 1. Marks set on the
  // first and third item give 0 and 2 for tabs but 1 and 3 for plots.
  if (c.Solution && SolutionLayout() != nullptr)
    for (std::int32_t i = 0; i < SolutionTabCount(); ++i)
      if (SolutionLayout()->PrintMarks[static_cast<std::size_t>(i)]) c.SolutionTabs.push_back(i);
  c.Arrays = chosen(Arrays);
  c.Residuals = chosen(Residuals);
  c.Parametric = chosen(Parametric);
  c.Lookup = chosen(Lookup);
  c.Integral = Integral->isEnabled() && Integral->isChecked();
  c.Diagram = chosen(Diagram);
  // Every marked plot, in tab order.
  if (chosen(Plots))
    for (std::size_t i = 0; i < PlotList.size(); ++i)
      if (PlotList[i].PrintMark != 0) c.Plots.push_back(static_cast<std::int32_t>(i + 1));
  c.PageBreaks = PageBreaks->isChecked();
  c.AllPages = AllPages->isChecked();
  c.PageRange = platform::ToWindows1252(PageRange->text());
  c.Copies = Copies->value();
  c.InColor = InColor->isChecked();
  return c;
}

// The shared path of printing and previewing. A call while a job is running is refused without a
// message. The choices are remembered before the job runs, so a preview or an aborted print also
// decides what the dialog offers next time. Boxes that are disabled leave their remembered value
// alone.
TPrintOutcome TPrintDlg::Run(QPrinter& printer, bool preview) {
  if (Printing) return TPrintOutcome::Refused;
  TPrinterDevice device(printer);
  results::TPrintJob job(device);
  job.DateText = NowText;
  job.ProgramVersion = ProgramVersion;
  job.PrintPreview = preview;
  TPrintChoices choices = Choices();
  // The preview shows one copy whatever the Copies field says.
  if (preview) choices.Copies = 1;
  // What is chosen now is what the dialog offers next time.
  const std::pair<QCheckBox*, std::int32_t> kinds[] = {
      {Diagram, shell::TagDiagram},     {Equations, shell::TagEquations},   {Formatted, shell::TagFormatted},
      {Solution, shell::TagSolution},   {Arrays, shell::TagArrays},         {Residuals, shell::TagResiduals},
      {Parametric, shell::TagParametric}, {Lookup, shell::TagLookup},       {Integral, shell::TagIntegral},
      {Plots, shell::TagPlot}};
  // (a kind the dialog could not offer keeps what it had)
  for (const auto& [box, tag] : kinds)
    if (box->isEnabled()) PrintSelection[static_cast<std::size_t>(tag)] = box->checkState() != Qt::Unchecked ? 1 : 0;
  // Clears an earlier error so that it is not taken for one of this job.
  ErrorNumber = 0;
  // A preview runs without the progress window and passes an empty abort function, so it cannot be
  // aborted from there.
  if (!preview) {
    progress_->Reset();
    progress_->show();
  }
  std::string macro;
  const TPrintOutcome outcome =
      RunPrintJob(job, choices, sources_, preview ? std::function<bool()>() : [this] { return progress_->Aborted(); },
                  &macro);
  progress_->hide();
  // Kept for Preview, which reports the number of sheets after Run has returned.
  lastPages_ = job.SheetsOut;
  // The bad range message is taken from MessageText, which still holds it, whereas a refusal has a
  // fixed printer message. An aborted job gets no message here. The macro line is recorded only
  // after real printing succeeded, so previews and failures leave no trace in a macro.
  if (outcome == TPrintOutcome::BadRange) {
    ShowMessageBox(MessageText, MsgError, true);
    ErrorNumber = 0;
  } else if (outcome == TPrintOutcome::Refused) {
    ShowMessageBox(MessageTextOf(msg::PrinterExceptionEncounteredCheck), MsgError, true);
  } else if (outcome == TPrintOutcome::Printed && !preview) {
    RecordMacroLine(macro);
  }
  return outcome;
}

TPrintOutcome TPrintDlg::PrintTo(QPrinter& printer) { return Run(printer, false); }

namespace {
// The file the printer printed to last and the problem it was chosen for.
struct TChosenPrintFile {
  QString File, Problem;
};
// One record for the whole run. It lets ProposePrintFile tell a file noted for another problem
// from one that was set elsewhere.
TChosenPrintFile& ChosenPrintFile() {
  static TChosenPrintFile chosen;
  return chosen;
}
// Notes the printer's file after the printer was chosen for the problem.
void NotePrintFile(const QPrinter& printer, const std::string& problemFile) {
  ChosenPrintFile() = {printer.outputFileName(), platform::FromWindows1252(problemFile)};
}
}  // namespace

void ProposePrintFile(QPrinter& printer, const std::string& problemFile) {
  if (problemFile.empty()) return;
  const QString problem = platform::FromWindows1252(problemFile);
  const QString current = printer.outputFileName();
  // a file chosen for this problem, or one set by other means, stays; the file of another problem does not
  const TChosenPrintFile& chosen = ChosenPrintFile();
  // Suppose a.pdf was noted for problem A. With A still open it stays; with B open it is replaced;
  // and if the printer now holds a different name, that one stays, because it did not come from
  // the last choice.
  if (!current.isEmpty() && (current != chosen.File || chosen.Problem == problem)) return;
  // a printer of the system that is chosen stays chosen; the file is proposed when printing goes to a file
  if (printer.outputFormat() != QPrinter::PdfFormat && !QPrinterInfo::availablePrinterNames().isEmpty()) return;
  const QFileInfo info(problem);
  printer.setOutputFileName(info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".pdf")));
}

// The file is proposed before the choice, so the dialog can start from it, and noted after the
// choice, because the user may have changed it. It is noted after a cancel as well. A given choose
// function takes the place of the print dialog.
bool ChoosePrinterFor(QPrinter& printer, const std::string& problemFile, QWidget* parent,
                      const std::function<bool(QPrinter&)>& choose) {
  const results::TFocusReturn focus;
  ProposePrintFile(printer, problemFile);
  bool chosen = false;
  if (choose) {
    chosen = choose(printer);
  } else {
    QPrintDialog dialog(&printer, parent);
    chosen = dialog.exec() == QDialog::Accepted;
  }
  NotePrintFile(printer, problemFile);
  return chosen;
}

bool TPrintDlg::ChoosePrinter() {
  return ChoosePrinterFor(printer_, sources_.FileName ? sources_.FileName() : std::string(), this, PrinterChooser);
}

// A page range that cannot be read is said before anything else is asked (the printer, a file to replace).
bool TPrintDlg::RangeAccepted() {
  // The text in the range field matters only with Pages chosen; an unreadable one is ignored while
  // All is.
  if (!Pages->isChecked()) return true;
  ErrorNumber = 0;
  // The check uses the converted text, cut to 255 characters. On failure MessageText is shown, the
  // error number is cleared again so that it does not linger, and the cursor goes to the field to
  // be corrected.
  if (results::PageRangeAccepted(platform::ToWindows1252(PageRange->text()).substr(0, 255))) return true;
  ShowMessageBox(MessageText, MsgError, true);
  ErrorNumber = 0;
  PageRange->setFocus();
  return false;
}

void TPrintDlg::OkClick() {
  // The range is checked first, so the printer dialog does not appear for a range that would be
  // rejected.
  if (!RangeAccepted() || !ChoosePrinter()) return;
  // The dialog closes only after a completed print. After an abort or an error it stays open with
  // its choices, ready for another try.
  if (PrintTo(printer_) == TPrintOutcome::Printed) accept();
}

// Returns the pages of the latest rendering, or 0 when the range is rejected or nothing was drawn.
// When shown is given it receives the preview in place of the modal loop, so a caller can work
// with the window without a user.
int TPrintDlg::Preview(const std::function<void(TPreviewDlg&)>& shown) {
  int pages = 0;
  if (!RangeAccepted()) return pages;
  // The preview draws on a printer of its own, so printing from it leaves the program printer's output
  // settings as the printer dialog sets them.
  QPrinter previewPrinter(QPrinter::HighResolution);
  // Paper size, orientation and margins come from the real printer, so that the pages break as
  // they will on paper.
  previewPrinter.setPageLayout(printer_.pageLayout());
  // The first function draws the pages and notes their count; the second prints on the real
  // printer. Both hold references to locals of this method, so they must not be called after it
  // returns. A successful print closes the preview but does not accept the print dialog.
  TPreviewDlg preview(
      this, previewPrinter,
      [this, &pages](QPrinter& p) {
        Run(p, true);
        pages = lastPages_;
      },
      [this, &preview] {
        if (!ChoosePrinter()) return;
        if (PrintTo(printer_) == TPrintOutcome::Printed) preview.accept();
      });
  if (shown) {
    shown(preview);
    return pages;
  }
  preview.exec();
  return pages;
}

// The window is looked up when the job prints, not when this function is made, so it may be
// created later. Without a window, or on a device that is not a TPrinterDevice and so has no
// painter to offer, nothing is printed.
std::function<void(results::TPrintJob&)> FormattedPrinter(std::function<formatted::TFormattedForm*()> form) {
  return [form](results::TPrintJob& job) {
    auto* device = dynamic_cast<TPrinterDevice*>(&job.Device());
    formatted::TFormattedForm* window = form ? form() : nullptr;
    if (device == nullptr || window == nullptr) return;
    // what the window sets on the painter stays with it: the windows printed after it start afresh
    QPainter& painter = device->Painter();
    painter.save();
    window->Print(job, painter);
    painter.restore();
  };
}

// The default plot printer of the dialog; n counts from 1. Saving and restoring the painter keeps
// a plot's pens, fonts and scaling from reaching what is printed after it.
std::function<void(results::TPrintJob&, std::int32_t)> PlotPrinter() {
  return [](results::TPrintJob& job, std::int32_t n) {
    auto* device = dynamic_cast<TPrinterDevice*>(&job.Device());
    if (device == nullptr) return;
    QPainter& painter = device->Painter();
    painter.save();
    plots::PrintPlotOnPage(job, painter, n);
    painter.restore();
  };
}

// The one printer shared by printing, page setup and the selection commands, so a setting made in
// one holds for the others. It is made on first use because Qt needs the application object to
// exist before a printer.
QPrinter& ProgramPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

namespace {
// Empty until RegisterPrintCommands fills it, so the functions in it have to be tested before they
// are called.
TPrintSources& ProgramSources() {
  static TPrintSources sources;
  return sources;
}
// The problem file's name for the titles of jobs started outside the Print dialog.
std::function<std::string()>& ProblemFileNameSource() { return ProgramSources().FileName; }
}  // namespace

const TPrintSources& ProgramPrintSources() { return ProgramSources(); }

// Asks the source afresh on each call and may give null, so callers test the result before using
// it.
results::TSolutionLayout* TPrintDlg::SolutionLayout() const { return sources_.Solution ? sources_.Solution() : nullptr; }

std::string PrintDateText() { return NowText(); }

namespace {

// Takes the printer (from chooser, or the print dialog), prints into a job on it and shows the printer
// message when the job was refused.
TPrintOutcome PrintSelectionOnPrinter(
    QWidget* parent, const std::function<bool(QPrinter&)>& chooser,
    const std::function<TPrintOutcome(results::TPrintJob&, const std::string& fileName)>& print) {
  // the keyboard goes back to the window that printed once the job is done
  const results::TFocusReturn focus;
  QPrinter& printer = ProgramPrinter();
  const auto& problemName = ProblemFileNameSource();
  // The name is read here for the proposed file and again after the printer is chosen for the
  // job's title.
  const std::string problem = problemName ? problemName() : std::string();
  // A cancelled choice ends as Aborted before a device or job exists, and no message is shown.
  if (!ChoosePrinterFor(printer, problem, parent, chooser)) return TPrintOutcome::Aborted;
  TPrinterDevice device(printer);
  results::TPrintJob job(device);
  job.DateText = NowText;
  job.ProgramVersion = ProgramVersion;
  const auto& fileName = ProblemFileNameSource();
  const TPrintOutcome outcome = print(job, fileName ? fileName() : std::string());
  if (outcome == TPrintOutcome::Refused)
    ShowMessageBox(MessageTextOf(msg::PrinterExceptionEncounteredCheck), MsgError, true);
  return outcome;
}

}  // namespace

TPrintOutcome PrintTableSelectionCommand(QWidget* parent, std::int32_t kind,
                                         const std::function<bool(QPrinter&)>& chooser) {
  TTableForm* form = TableForm(kind);
  // Tested before the printer is asked for, so a command that cannot run opens no dialog. The
  // caller gets Refused without a message.
  if (form == nullptr || Printing) return TPrintOutcome::Refused;
  return PrintSelectionOnPrinter(parent, chooser, [form](results::TPrintJob& job, const std::string& fileName) {
    return PrintTableSelection(job, *form, fileName);
  });
}

TPrintOutcome PrintEquationsSelectionCommand(QWidget* parent, const std::string& selection,
                                             const std::function<bool(QPrinter&)>& chooser) {
  if (Printing) return TPrintOutcome::Refused;
  // The selection is captured by reference, which holds because the job runs to its end before
  // this command returns.
  return PrintSelectionOnPrinter(parent, chooser, [&selection](results::TPrintJob& job, const std::string& fileName) {
    return PrintEquationsSelectionJob(job, selection, fileName);
  });
}

// The missing defaults are filled in first, because the sources are then copied: into the
// program-wide set and into the Print and Preview commands. Changing the program-wide set later
// would not reach those two.
void RegisterPrintCommands(commands::TCommandRegistry& registry, QWidget* parent, TPrintSources sources) {
  if (!sources.PrintResiduals) sources.PrintResiduals = debug::PrintResiduals;
  if (!sources.WindowState) sources.WindowState = DocumentWindowState;
  ProgramSources() = sources;

  {
    commands::TCommandRecord r;
    // The File menu's Print item, its Ctrl+P and the tool button run this command.
    r.Id = "File.PrintDialog";
    r.Text = "&Print...";
    r.Trigger = [parent, sources] {
      // (the keyboard goes back to the window that printed when the dialog and its job are done)
      const results::TFocusReturn focus;
      // A new dialog for each run of the command, so its boxes reflect the windows, tables and
      // plots of that moment.
      TPrintDlg dialog(parent, sources, ProgramPrinter());
      results::ShowModalDialog(dialog);
    };
    registry.Register(std::move(r));
  }
  {
    commands::TCommandRecord r;
    r.Id = "File.PrintSetup";
    r.Menu = "&File";
    r.Group = "File.Print";
    r.Order = 30;
    r.Text = "Print Setup";
    r.Trigger = [parent] {
      const results::TFocusReturn focus;
      QPageSetupDialog dialog(&ProgramPrinter(), parent);
      // The accepted page setup already stands in the program's printer here; the rest just writes
      // the macro line and is skipped when no macro is being recorded.
      if (dialog.exec() != QDialog::Accepted || !RecordingMacro) return;
      // the choices, as the PRINTSETUP line repeats them
      const QPrinter& printer = ProgramPrinter();
      // For example: PRINTSETUP  PRINTER='Laser'  ORIENTATION=PORTRAIT  COPIES=2. The copy count
      // is held to 1 to 999, the same range as the Copies field of the Print dialog.
      RecordMacroLine("PRINTSETUP  PRINTER='" + platform::ToWindows1252(printer.printerName()) + "'  ORIENTATION=" +
                      (printer.pageLayout().orientation() == QPageLayout::Landscape ? "LANDSCAPE" : "PORTRAIT") +
                      "  COPIES=" + std::to_string(std::clamp(printer.copyCount(), 1, 999)));
    };
    registry.Register(std::move(r));
  }
  {
    commands::TCommandRecord r;
    r.Id = "File.PrintPreview";
    r.Menu = "&File";
    r.Group = "File.Print";
    r.Order = 20;  // after Print
    r.Text = "Print Pre&view...";
    r.Trigger = [parent, sources] {
      const results::TFocusReturn focus;
      // This dialog is not shown. It is built for the choices its constructor works out, which the
      // preview then prints.
      TPrintDlg dialog(parent, sources, ProgramPrinter());
      dialog.Preview();
    };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::printing
