/*
 * Shows a modal check list for one kind of item and carries the marks between the list and
 * whatever owns the items. The constructor wires the buttons and ends in Fill, which gathers the
 * captions for the mode, reads the owners' marks into saved_ and checks the lines to match. While
 * the dialog is open only the list widget changes; OK pushes its checks to the owners, or to the
 * library list's file, and a rejection pushes saved_ back. List position is the link between a
 * line and its mark, so captions and marks have to be gathered in the same order.
 */
#include "printing/print_select.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "core/problem_state.h"
#include "core/messages.h"
#include "core/plot_records.h"
#include "core/services.h"
#include "printing/print_run.h"
#include "results/solution_layout.h"
#include "tables/print_marks.h"
#include "tables/table_model.h"

namespace qor::printing {

TSelectionState SelectionStateOf(const std::vector<bool>& marks) {
  const auto n = std::count(marks.begin(), marks.end(), true);
  // Tested first because an empty list also has as many marks set as it has entries: {} gives
  // SelectionNone here rather than SelectionAll below. Otherwise {1, 1} gives SelectionAll and {1,
  // 0} SelectionSome.
  if (n == 0) return SelectionNone;
  return n == static_cast<std::ptrdiff_t>(marks.size()) ? SelectionAll : SelectionSome;
}

TPrintSelectDlg::TPrintSelectDlg(QWidget* parent, TMode mode, results::TSolutionLayout* solution)
    : QDialog(parent), Mode(mode), solution_(solution) {
  setWindowTitle(QStringLiteral("Select Lookup files to print"));
  // The size is given for 96 dpi and scaled to the screen: 340 x 168 becomes 510 x 252 at 144 dpi.
  // A screen that reports no resolution counts as 96.
  const int p = logicalDpiX() > 0 ? logicalDpiX() : 96;
  resize(340 * p / 96, 168 * p / 96);
  ListBox = new QListWidget(this);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  AllButton = new QPushButton(QStringLiteral("All"), this);
  NoneButton = new QPushButton(QStringLiteral("None"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  buttons->addWidget(AllButton);
  buttons->addWidget(NoneButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListBox);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Hooked to the dialog's rejected signal and not to the button, because Escape and the window's
  // close box reject a dialog too and have to restore the marks in the same way.
  connect(this, &QDialog::rejected, this, [this] { CancelBtnClick(); });
  connect(AllButton, &QPushButton::clicked, this, [this] { AllButtonClick(); });
  connect(NoneButton, &QPushButton::clicked, this, [this] { NoneButtonClick(); });
  // A click on a line's text toggles it; a click on its check box has toggled it already (the list
  // changed the check within the last 100 ms), so the click leaves it.
  checkClock_.start();
  // itemChanged also fires for changes made by this code, so settingChecks_ masks those and only a
  // change the list made itself leaves a time stamp.
  connect(ListBox, &QListWidget::itemChanged, this, [this] {
    if (!settingChecks_) lastCheckTime_ = checkClock_.elapsed();
  });
  connect(ListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (lastCheckTime_ >= 0 && checkClock_.elapsed() - lastCheckTime_ <= 100) return;
    // Without the guard this toggle would stamp lastCheckTime_, and a second click on the text
    // within 100 ms would be taken for a check-box click and ignored.
    settingChecks_ = true;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    settingChecks_ = false;
  });
  Fill();
}

std::int32_t TPrintSelectDlg::TableKind() const {
  switch (Mode) {
    case ModeParametric: return TableParametric;
    case ModeLookup: return TableLookup;
    case ModeIntegral: return TableIntegral;
    default: return 0;
  }
}

void TPrintSelectDlg::Fill() {
  ListBox->clear();
  std::vector<std::string> lines;
  switch (Mode) {
    case ModeSolution:
      setWindowTitle(QStringLiteral("Select Solution Windows to print"));
      if (solution_ != nullptr)
        for (const results::TSolutionTab& tab : solution_->Tabs) lines.push_back(tab.Caption);
      if (lines.empty()) lines.emplace_back("Main");
      break;
    case ModeParametric:
    case ModeLookup:
      setWindowTitle(Mode == ModeParametric ? QStringLiteral("Select Parametric Tables to print")
                                            : QStringLiteral("Select Lookup Tables to print"));
      if (TTableForm* form = TableForm(TableKind()); form != nullptr) {
        form->MultipleTableRefresh();
        for (std::int32_t i = 1; i <= TableCount(TableKind()); ++i)
          if (TTableRecord* rec = form->Record(i); rec != nullptr) lines.push_back(rec->Title);
      }
      break;
    case ModeDiagram:
      setWindowTitle(QStringLiteral("Select Diagram Windows to print"));
      if (DiagramPrinting().Captions) lines = DiagramPrinting().Captions();
      break;
    case ModePlots:
      setWindowTitle(QStringLiteral("Select Plots to print"));
      for (std::size_t i = 0; i < PlotList.size(); ++i)
        lines.push_back(PlotList[i].Caption.empty() ? "Plot " + std::to_string(i + 1) : PlotList[i].Caption);
      break;
    case ModeIntegral:
      setWindowTitle(QStringLiteral("Select Integral Tables to print"));
      if (TTableForm* form = TableForm(TableIntegral); form != nullptr) lines = form->Tabs;
      break;
    case ModeLibraries:
      setWindowTitle(QStringLiteral("Indicate files in \\USERLIB that automatically load"));
      // Read before the marks are collected, because OwnerMarks takes this mode's checks from
      // Libraries.Entries.
      Libraries = commands::ReadLibraryManager();
      for (const commands::TLibraryManagerEntry& entry : Libraries.Entries) lines.push_back(entry.File);
      break;
  }
  // Adding items and setting their flags and checks can fire itemChanged; the guard keeps the
  // filling from counting as a click on a check box.
  settingChecks_ = true;
  for (const std::string& line : lines) {
    auto* item = new QListWidgetItem(QString::fromLatin1(line.c_str()), ListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  }
  // OwnerMarks sizes its result by the list's line count, so the items have to exist by now;
  // saved_ then has exactly one mark for each line, which the loop below indexes without a check.
  saved_ = OwnerMarks();
  for (int i = 0; i < ListBox->count(); ++i)
    ListBox->item(i)->setCheckState(saved_[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  settingChecks_ = false;
  CheckedCount = static_cast<std::int32_t>(std::count(saved_.begin(), saved_.end(), true));
  if (Mode == ModeLibraries) ReportLibraryListProblems();
}

void TPrintSelectDlg::ReportLibraryListProblems() {
  const std::string path = commands::LibraryManagerPath();
  if (Libraries.ReadError != 0) {
    // A list that cannot be read is not replaced by an empty one.
    ShowFileReadError(Libraries.ReadError, commands::LibraryManagerFileToRead());
    OKBtn->setEnabled(false);
    return;
  }
  if (Libraries.Problems.empty()) return;
  std::string numbers;
  // Joins the line numbers as prose: one gives 3, two give 3 and 7, three give 3, 7 and 9.
  for (std::size_t i = 0; i < Libraries.Problems.size(); ++i)
    numbers += (i == 0 ? "" : i + 1 == Libraries.Problems.size() ? " and " : ", ") + Libraries.Problems[i];
  const bool one = Libraries.Problems.size() == 1;
  const std::string text = std::string(one ? "Line " : "Lines ") + numbers + " of LibraryManager.txt " +
                           (one ? "is" : "are") + " not a file name, a blank and Y or N; kept as " +
                           (one ? "it stands" : "they stand") + " in " + path;
  ShowMessageBox(text, MsgWarning, false);
}

// Starts with every line unmarked and copies only where the owner has an entry at that position,
// so a line the owner holds no mark for reads as unchecked.
std::vector<bool> TPrintSelectDlg::OwnerMarks() const {
  std::vector<bool> marks(static_cast<std::size_t>(ListBox->count()), false);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    switch (Mode) {
      case ModeSolution:
        if (solution_ != nullptr && i < solution_->PrintMarks.size()) marks[i] = solution_->PrintMarks[i];
        break;
      case ModeParametric:
      case ModeLookup:
        if (TTableForm* form = TableForm(TableKind()); form != nullptr)
          if (TTableRecord* rec = form->Record(static_cast<std::int32_t>(i) + 1); rec != nullptr)
            marks[i] = rec->PrintMark != 0;
        break;
      case ModePlots:
        if (i < PlotList.size()) marks[i] = PlotList[i].PrintMark != 0;
        break;
      case ModeDiagram:
        if (DiagramPrinting().Marks) {
          const std::vector<bool> diagram = DiagramPrinting().Marks();
          if (i < diagram.size()) marks[i] = diagram[i];
        }
        break;
      case ModeIntegral:
        if (i < IntegralPrintMarks.size()) marks[i] = IntegralPrintMarks[i];
        break;
      case ModeLibraries:
        if (i < Libraries.Entries.size()) marks[i] = Libraries.Entries[i].Load;
        break;
    }
  }
  return marks;
}

// Mirror of OwnerMarks: marks past the end of the owner's list are dropped, and the library mode
// changes nothing here, which lets CancelBtnClick call it in any mode.
void TPrintSelectDlg::WriteMarks(const std::vector<bool>& marks) {
  for (std::size_t i = 0; i < marks.size(); ++i) {
    switch (Mode) {
      case ModeSolution:
        if (solution_ != nullptr && i < solution_->PrintMarks.size()) solution_->PrintMarks[i] = marks[i];
        break;
      case ModeParametric:
      case ModeLookup:
        if (TTableForm* form = TableForm(TableKind()); form != nullptr)
          if (TTableRecord* rec = form->Record(static_cast<std::int32_t>(i) + 1); rec != nullptr)
            rec->PrintMark = marks[i] ? 1 : 0;
        break;
      case ModePlots:
        if (i < PlotList.size()) PlotList[i].PrintMark = marks[i] ? 1 : 0;
        break;
      case ModeDiagram:
        break;
      case ModeIntegral:
        // Only the first 100 tabs carry a mark.
        if (i < IntegralPrintMarks.size()) IntegralPrintMarks[i] = marks[i];
        break;
      case ModeLibraries:
        // Only OK writes the list (to its file).
        break;
    }
  }
  if (Mode == ModeDiagram && DiagramPrinting().SetMarks) DiagramPrinting().SetMarks(marks);
}

std::vector<bool> TPrintSelectDlg::Checks() const {
  std::vector<bool> checks(static_cast<std::size_t>(ListBox->count()));
  for (int i = 0; i < ListBox->count(); ++i) checks[static_cast<std::size_t>(i)] = ListBox->item(i)->checkState() == Qt::Checked;
  return checks;
}

void TPrintSelectDlg::OKBtnClick() {
  const std::vector<bool> checks = Checks();
  if (Mode == ModeLibraries) {
    for (std::size_t i = 0; i < checks.size() && i < Libraries.Entries.size(); ++i) Libraries.Entries[i].Load = checks[i];
    const int code = commands::SaveLibraryManager(Libraries);
    LibrariesSaved = code == 0;
    if (code != 0) ShowIOError(code);
    ResultState = SelectionNone;
    return;
  }
  WriteMarks(checks);
  // Read back from the owners, not copied from the checks, so that a mark the owner had no room
  // for counts as unset: with 120 Integral tabs checked and 100 marks held, CheckedCount becomes
  // 100. ResultState is judged from the checks themselves.
  saved_ = OwnerMarks();
  if (Mode == ModeIntegral) CheckedCount = static_cast<std::int32_t>(std::count(saved_.begin(), saved_.end(), true));
  ResultState = SelectionStateOf(checks);
}

void TPrintSelectDlg::CancelBtnClick() {
  WriteMarks(saved_);
  ResultState = SelectionStateOf(saved_);
}

void TPrintSelectDlg::AllButtonClick() {
  // Guarded like the toggle in the constructor, or a click on a line's text just after this button
  // would be ignored.
  settingChecks_ = true;
  for (int i = 0; i < ListBox->count(); ++i) ListBox->item(i)->setCheckState(Qt::Checked);
  settingChecks_ = false;
}

void TPrintSelectDlg::NoneButtonClick() {
  settingChecks_ = true;
  for (int i = 0; i < ListBox->count(); ++i) ListBox->item(i)->setCheckState(Qt::Unchecked);
  settingChecks_ = false;
}

TSelectionState ChooseItems(QWidget* parent, TPrintSelectDlg::TMode mode, results::TSolutionLayout* solution,
                            std::int32_t* checkedCount) {
  TPrintSelectDlg dialog(parent, mode, solution);
  dialog.exec();
  // Filled after Cancel as well; it then holds the number marked when the dialog opened.
  if (checkedCount != nullptr) *checkedCount = dialog.CheckedCount;
  return dialog.ResultState;
}

}  // namespace qor::printing
