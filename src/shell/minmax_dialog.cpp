/*
 * Lets the user pick the objective, the independent variables and the search settings of a
 * minimization or maximization, then starts the search. BuildCandidateList finds the variables
 * that can be chosen, and both lists of the dialog are filled from that one sorted vector. Clicks
 * and OK write straight into the global MinMaxSettings, from which the dialog also restores the
 * last choice when it opens. Candidates and independent variables are kept from index 1, with
 * entry 0 as a placeholder. RunMinMaxDialog ties the steps together: prepare, ask, set the values
 * from the guesses, search.
 */
#include "shell/minmax_dialog.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/program_mode.h"
#include "driver/minmax_services.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "platform/text_codec.h"
#include "settings_dialogs/variable_info_dialog.h"
#include "shell/modal_runner.h"
#include "tables/table_model.h"

namespace qor::shell {

namespace {

// Items carry their variable number under this role, since the shown text is altered by
// ModulePrefixedName and is no key into the module.
constexpr int VariableRole = Qt::UserRole;

QString Text(const std::string& text) { return platform::FromWindows1252(text); }
std::string Bytes(const QString& text) { return platform::ToWindows1252(text); }
// Makes signed, 1-based numbers usable as vector indices. A negative number becomes a huge one and
// so fails tests such as At(k) < size().
std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

// Holds the replacement for the bounds dialog; the returned reference lets SetMinMaxVarInfoDialog
// swap it. While it is empty, BoundsBClick opens the real dialog.
TVarInfoDialogHook& VarInfoDialogHook() {
  static TVarInfoDialogHook hook;
  return hook;
}

// Returns a reference, so a missing module or variable is answered with a static empty string
// instead of a temporary.
const std::string& VariableName(std::int32_t k) {
  static const std::string none;
  const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(k) : nullptr;
  return v != nullptr ? v->Name : none;
}

// The items of a list whose text is the listed name of variable k.
QListWidgetItem* ItemOfVariable(QListWidget* list, std::int32_t k) {
  // Compares the text built the same way as in FillList. A variable that the array filter left out
  // has no item, so callers must expect null.
  const QString text = Text(ModulePrefixedName(VariableName(k)));
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == text) return list->item(row);
  return nullptr;
}

void FillList(QListWidget* list, const std::vector<std::int16_t>& candidates, std::int32_t count, bool showArrays) {
  list->clear();
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string& name = VariableName(candidates[At(i)]);
    // A name that ends in a bracket is an array element: "T[3]" is skipped when arrays are not
    // shown, "T" stays.
    if (!showArrays && !name.empty() && name.back() == ']') continue;
    auto* item = new QListWidgetItem(Text(ModulePrefixedName(name)), list);
    item->setData(VariableRole, static_cast<int>(candidates[At(i)]));
  }
}

// The variables of the selected items in list order, at most n.
std::vector<std::int32_t> SelectedVariables(const QListWidget* list, std::size_t n) {
  std::vector<std::int32_t> vars;
  // Walking the rows gives list order, which selectedItems does not promise.
  for (int row = 0; row < list->count() && vars.size() < n; ++row)
    if (list->item(row)->isSelected()) vars.push_back(list->item(row)->data(VariableRole).toInt());
  return vars;
}

int SelectedCount(const QListWidget* list) { return static_cast<int>(list->selectedItems().size()); }

}  // namespace

// ---- Candidates ------------------------------------------------------------------------------------

std::vector<std::int16_t> BuildCandidateList(bool tableMode) {
  // Works in two passes over BlockNo: variables of blocks that fix all their own unknowns are
  // marked 1, then those still at 0 are collected. Entry 0 is a placeholder, so an empty result
  // has size 1.
  std::vector<std::int16_t> candidates(1, 0);
  if (MainModule == nullptr) return candidates;
  TModuleRecord& m = *MainModule;
  // Clears the marks first, so that none from an earlier use of BlockNo shuts a variable out.
  for (std::int32_t i = 1; i <= m.UnknownCount && At(i) < m.Unknowns.size(); ++i)
    if (TVariableInfo* v = m.Variable(m.Unknowns[At(i)])) v->BlockNo = 0;
  for (std::int32_t k = 1; k <= m.BlockCount && At(k) < m.BlockEnds.size(); ++k) {
    // Block k runs from the row after the end of block k-1 to its own end: with ends 1 and 4 for
    // blocks 1 and 2, block 2 covers rows 2 to 4, which is 3 rows.
    m.RangeFirst = static_cast<std::int16_t>(k == 1 ? 1 : m.BlockEnds[At(k - 1)] + 1);
    m.RangeLast = m.BlockEnds[At(k)];
    const std::int32_t rows = m.RangeLast - m.RangeFirst + 1;
    // Blocks of a single equation mark nothing, so their variables remain candidates.
    if (rows < 2) continue;
    // A set, because a variable may occur in several rows of the block but counts once.
    std::set<std::int32_t> distinct;
    for (std::int32_t r = m.RangeFirst; r <= m.RangeLast && At(r) < m.RowHeads.size(); ++r)
      for (const TOccurrenceNode* node = m.RowHeads[At(r)]; node != nullptr; node = node->NextInRow)
        if (node->VarIndex > 0) distinct.insert(node->VarIndex);
    m.RangeSize = static_cast<std::int32_t>(distinct.size());
    // As many variables as equations means the block determines them: 3 rows with 3 variables mark
    // all three, 3 rows with 4 variables mark none.
    if (m.RangeSize == rows)
      for (const std::int32_t v : distinct)
        if (TVariableInfo* info = m.Variable(v)) info->BlockNo = 1;
  }
  if (tableMode) {
    const TTableForm* form = TableForm(TableParametric);
    // In table mode the candidates come from the columns of the Parametric table; without a form
    // the loop has nothing to walk.
    for (const TTableColumn* c = form != nullptr ? form->FirstColumn : nullptr; c != nullptr; c = c->Next.get()) {
      const TVariableInfo* v = m.Variable(c->VarNo);
      // A nonzero status in the row of the first run rules the column out. A status vector too
      // short to reach that row counts as zero.
      const bool entered = At(FirstRun) < c->Status.size() && c->Status[At(FirstRun)] != 0;
      if (v != nullptr && v->BlockNo == 0 && !entered) candidates.push_back(static_cast<std::int16_t>(c->VarNo));
    }
  } else {
    for (std::int32_t i = 1; i <= m.UnknownCount && At(i) < m.Unknowns.size(); ++i) {
      const TVariableInfo* v = m.Variable(m.Unknowns[At(i)]);
      if (v != nullptr && v->BlockNo == 0) candidates.push_back(m.Unknowns[At(i)]);
    }
  }
  return candidates;
}

// Both ends are inclusive. A lower end below 1 is refused, which protects the placeholder at entry
// 0, and an empty candidate list arrives as 1 to 0 and is left alone. The names are compared in
// upper case, so case does not affect the order, and equal names keep their places.
void SortCandidates(std::vector<std::int16_t>& candidates, std::int32_t lo, std::int32_t hi) {
  if (lo < 1 || hi >= static_cast<std::int32_t>(candidates.size()) || lo >= hi) return;
  std::stable_sort(candidates.begin() + lo, candidates.begin() + hi + 1, [](std::int16_t a, std::int16_t b) {
    return UpperCase1252(VariableName(a)) < UpperCase1252(VariableName(b));
  });
}

// Replaces a module number by the module's name: with module 2 named "Pump", "@2\T" has its "@2"
// replaced and becomes "Pump\T". Lists must use this text both when filled and when searched, or
// ItemOfVariable finds nothing.
std::string ModulePrefixedName(const std::string& name) {
  std::string result = name;
  // The cap ends the loop in case an inserted module name itself contains an @ that would be found
  // again.
  for (int pass = 0; pass < 100; ++pass) {
    const std::size_t at = result.find('@');
    if (at == std::string::npos) break;
    const std::size_t slash = result.find('\\', at + 1);
    if (slash == std::string::npos) break;
    const std::string digits = result.substr(at + 1, slash - at - 1);
    // The size of the list serves as "no such module". Only one to five plain digits are
    // converted, so stoi can neither throw nor overflow.
    std::size_t n = ModuleList.size();
    if (!digits.empty() && digits.size() < 6 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      n = static_cast<std::size_t>(std::stoi(digits));
    // An unknown module leaves the characters after the @ standing: "@x\T" becomes "x\T". Dropping
    // the @ also moves the loop on to the next one.
    const std::string module = n < ModuleList.size() && ModuleList[n] != nullptr ? ModuleList[n]->Name.substr(0, 30) : digits;
    result.replace(at, slash - at, module);
  }
  return result;
}

// ---- The dialog ------------------------------------------------------------------------------------

TMinMaxDlg::TMinMaxDlg(QWidget* parent, bool tableMode, std::int32_t freedom)
    : QDialog(parent), TableMode(tableMode), DegreesOfFreedom(freedom) {
  // The constructor creates and connects the widgets; texts, lists and saved settings that depend
  // on the mode are filled in by FormActivate at the end.
  setWindowTitle(QStringLiteral("Find Minimum or Maximum"));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  auto* layout = new QGridLayout(this);

  auto* direction = new QHBoxLayout;
  MinimizeB = new QRadioButton(QStringLiteral("Minimize"));
  MaximizeB = new QRadioButton(QStringLiteral("Maximize"));
  direction->addWidget(MinimizeB);
  direction->addWidget(MaximizeB);
  layout->addLayout(direction, 0, 0, 1, 2);

  ListBox1 = new QListWidget;
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ShowArrays1CB = new QCheckBox(QStringLiteral("Show array variables"));
  ShowArrays1CB->setChecked(true);
  layout->addWidget(ListBox1, 1, 0);
  layout->addWidget(ShowArrays1CB, 2, 0);

  auto* heading = new QHBoxLayout;
  Select = new QLabel(QStringLiteral("Select 1"));
  Label2 = new QLabel(QStringLiteral("independent variables"));
  heading->addWidget(Select);
  heading->addWidget(Label2);
  heading->addStretch();
  ListBox2 = new QListWidget;
  // Each click toggles one item; how many may be selected is enforced in ListBox2Click, not by the
  // widget.
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  ShowArrays2CB = new QCheckBox(QStringLiteral("Show array variables"));
  ShowArrays2CB->setChecked(true);
  auto* second = new QVBoxLayout;
  second->addLayout(heading);
  second->addWidget(ListBox2);
  layout->addLayout(second, 1, 1);
  layout->addWidget(ShowArrays2CB, 2, 1);

  auto* settings = new QGridLayout;
  settings->addWidget(new QLabel(QStringLiteral("Max. function calls")), 0, 0);
  MaxItV = new QLineEdit(QStringLiteral("200"));
  settings->addWidget(MaxItV, 0, 1);
  settings->addWidget(new QLabel(QStringLiteral("Rel. conv. tolerance")), 1, 0);
  TolV = new QLineEdit(QStringLiteral("1.000E-04"));
  settings->addWidget(TolV, 1, 1);
  layout->addLayout(settings, 3, 0);

  Method = new QGroupBox(QStringLiteral("Method"));
  auto* methods = new QVBoxLayout(Method);
  Algorithm1 = new QRadioButton(QStringLiteral("Golden Section search"));
  Algorithm2 = new QRadioButton(QStringLiteral("Quadratic approximations"));
  methods->addWidget(Algorithm1);
  methods->addWidget(Algorithm2);
  layout->addWidget(Method, 4, 0);

  BoundsB = new QPushButton(QStringLiteral("Bounds"));
  OKBtn = new QPushButton(QStringLiteral("OK"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BoundsB);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons, 3, 1, 2, 1);

  TableGroupBox = new QGroupBox;
  auto* table = new QGridLayout(TableGroupBox);
  TableIDBox = new QLabel;
  TableIDBox->setFrameShape(QFrame::Box);
  TableIDBox->setAutoFillBackground(true);
  TableIDBox->setStyleSheet(QStringLiteral("background: white"));
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  for (QSpinBox* spin : {SpinFirst, SpinLast}) {
    spin->setRange(1, 99999);
    spin->setValue(1);
  }
  Update = new QCheckBox(QStringLiteral("Update guesses"));
  table->addWidget(TableIDBox, 0, 0, 1, 4);
  table->addWidget(new QLabel(QStringLiteral("First")), 1, 0);
  table->addWidget(SpinFirst, 1, 1);
  table->addWidget(new QLabel(QStringLiteral("Last")), 1, 2);
  table->addWidget(SpinLast, 1, 3);
  table->addWidget(Update, 2, 0, 1, 4);
  layout->addWidget(TableGroupBox, 5, 0, 1, 2);

  // This signal also fires when code changes the selection, so code that refills or preselects
  // ListBox1 blocks its signals. ListBox2 reacts to clicks instead and needs no blocking.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TMinMaxDlg::ListBox1Click);
  connect(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
  // Uses clicked rather than toggled, so that setChecked in FormActivate does not run the
  // handlers.
  connect(ShowArrays1CB, &QCheckBox::clicked, this, &TMinMaxDlg::ShowArrays1CBClick);
  connect(ShowArrays2CB, &QCheckBox::clicked, this, &TMinMaxDlg::ShowArrays2CBClick);
  connect(BoundsB, &QPushButton::clicked, this, &TMinMaxDlg::BoundsBClick);
  connect(OKBtn, &QPushButton::clicked, this, &TMinMaxDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TMinMaxDlg::CancelBtnClick);
  // Has to come last, since it uses widgets from all the sections above.
  FormActivate();
}

TMinMaxDlg::~TMinMaxDlg() = default;

// Fills the dialog in a fixed order: the candidates first, then the array filters, then the lists
// that depend on both, and last the saved selections, which need the items to exist.
void TMinMaxDlg::FormActivate() {
  if (TableMode) {
    HelpContext = 47;
    TableGroupBox->setVisible(true);
    const TTableForm* form = TableForm(TableParametric);
    std::string tab;
    if (form != nullptr && form->TabIndex >= 0 && At(form->TabIndex) < form->Tabs.size()) tab = form->Tabs[At(form->TabIndex)];
    TableIDBox->setText(Text(" " + tab));
    setWindowTitle(Text("Minimize or Maximize Table  " + tab));
    SpinFirst->setValue(FirstRun);
    SpinLast->setValue(LastRun);
    Update->setChecked(UpdateGuessesAfterRun);
  } else {
    HelpContext = 46;
    TableGroupBox->setVisible(false);
  }
  // The two methods are stored as 1 and 2 in either case, but their names differ between one
  // degree of freedom and several.
  const bool one = DegreesOfFreedom == 1;
  Algorithm1->setText(one ? QStringLiteral("Golden Section search") : QStringLiteral("Direct search method"));
  Algorithm2->setText(one ? QStringLiteral("Quadratic approximations") : QStringLiteral("Variable metric method"));
  Label2->setText(one ? QStringLiteral("independent variable") : QStringLiteral("independent variables"));

  Candidates = BuildCandidateList(TableMode);
  // Leaves out the placeholder: a vector of 6 entries holds 5 candidates.
  CandidateCount = static_cast<std::int32_t>(Candidates.size()) - 1;
  SortCandidates(Candidates, 1, CandidateCount);

  ShowArrays1CB->setChecked(MinMaxShowArrays1 != 0);
  ShowArrays2CB->setChecked(MinMaxShowArrays2 != 0);
  FillList1();
  FillList2();

  const TMinMaxSettings& set = MinMaxSettings;
  (set.Maximize ? MaximizeB : MinimizeB)->setChecked(true);
  (set.Method == 1 ? Algorithm1 : Algorithm2)->setChecked(true);
  MaxItV->setText(QString::number(set.MaxFunctionCalls));
  TolV->setText(Text(FormatNumber(TNumberFormat{StyleExponential, 3}, set.Tolerance)));
  Select->setText(QStringLiteral("Select ") + QString::number(DegreesOfFreedom));

  {
    // Without the block ListBox1Click would run and store the still empty selection of ListBox2,
    // wiping the saved independent variables before they are restored below.
    const QSignalBlocker block(ListBox1);
    // The first item is the fallback. As the list allows one selection, the saved objective
    // replaces it if it is still listed.
    if (ListBox1->count() > 0) ListBox1->item(0)->setSelected(true);
    if (MainModule != nullptr && set.ObjectiveVar >= 1 && set.ObjectiveVar <= MainModule->VariableCount)
      if (QListWidgetItem* item = ItemOfVariable(ListBox1, set.ObjectiveVar)) item->setSelected(true);
  }
  // The saved count may stem from a problem with more freedom: 3 saved variables with 2 degrees of
  // freedom leave 2. The name set refers to the same settings, so it sees the new count.
  MinMaxSettings.IndependentCount = static_cast<std::int16_t>(std::min<std::int32_t>(set.IndependentCount, DegreesOfFreedom));
  for (std::int32_t i = 1; i <= MinMaxSettings.IndependentCount && i <= MinMaxIndependentLimit; ++i) {
    const std::int32_t k = set.IndependentVars[At(i)];
    if (MainModule != nullptr && k >= 1 && k <= MainModule->VariableCount)
      if (QListWidgetItem* item = ItemOfVariable(ListBox2, k)) item->setSelected(true);
  }
  // Needed here because the selection above was made with signals blocked.
  UpdateOKEnabled();
}

void TMinMaxDlg::FillList1() { FillList(ListBox1, Candidates, CandidateCount, ShowArrays1CB->isChecked()); }
void TMinMaxDlg::FillList2() { FillList(ListBox2, Candidates, CandidateCount, ShowArrays2CB->isChecked()); }

// Returns 0, which is no variable, for a row outside the list.
std::int32_t TMinMaxDlg::ItemVariable(int row, const QListWidget* list) const {
  return row >= 0 && row < list->count() ? list->item(row)->data(VariableRole).toInt() : 0;
}

// Looks at the objective alone; the number of independent variables is checked when OK is pressed.
void TMinMaxDlg::UpdateOKEnabled() { OKBtn->setEnabled(!ListBox1->selectedItems().isEmpty()); }

// Stores the selection from index 1 on and clears the rest, so no variable of an earlier choice
// stays behind. The count is that of all selected items and may exceed MinMaxIndependentLimit,
// which is why code that walks the array takes the smaller of the two.
void TMinMaxDlg::ReadIndependentSelection() {
  const std::vector<std::int32_t> vars = SelectedVariables(ListBox2, MinMaxIndependentLimit);
  MinMaxSettings.IndependentVars.fill(0);
  for (std::size_t i = 0; i < vars.size(); ++i) MinMaxSettings.IndependentVars[i + 1] = static_cast<std::int16_t>(vars[i]);
  MinMaxSettings.IndependentCount = static_cast<std::int16_t>(SelectedCount(ListBox2));
}

// A variable cannot be objective and independent at once. Here the new objective wins: the same
// variable is deselected in ListBox2 with a beep, and the settings are read again after that.
void TMinMaxDlg::ListBox1Click() {
  UpdateOKEnabled();
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  if (chosen.isEmpty()) return;
  const std::int32_t objective = chosen.front()->data(VariableRole).toInt();
  for (const std::int32_t k : SelectedVariables(ListBox2, MinMaxIndependentLimit)) {
    if (k != objective) continue;
    RateLimitedBeep();
    if (QListWidgetItem* item = ItemOfVariable(ListBox2, k)) item->setSelected(false);
  }
  ReadIndependentSelection();
}

void TMinMaxDlg::ListBox2Click() {
  if (SelectedCount(ListBox2) > DegreesOfFreedom) {
    // One click adds one item, so releasing one is enough. The clicked item is spared and the
    // topmost other one goes: with 2 degrees of freedom and rows 1 and 4 selected, a click on row
    // 6 leaves 4 and 6.
    const QListWidgetItem* caret = ListBox2->currentItem();
    for (int row = 0; row < ListBox2->count(); ++row) {
      QListWidgetItem* item = ListBox2->item(row);
      if (item->isSelected() && item != caret) {
        item->setSelected(false);
        break;
      }
    }
  }
  ReadIndependentSelection();
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  // With no objective selected this is 0, and unused entries are skipped below, so two zeros do
  // not count as a clash.
  const std::int32_t objective = chosen.isEmpty() ? 0 : chosen.front()->data(VariableRole).toInt();
  bool changed = false;
  for (std::int32_t i = 1; i <= std::min<std::int32_t>(MinMaxSettings.IndependentCount, MinMaxIndependentLimit); ++i) {
    const std::int32_t k = MinMaxSettings.IndependentVars[At(i)];
    if (k == 0 || k != objective) continue;
    RateLimitedBeep();
    if (QListWidgetItem* item = ItemOfVariable(ListBox2, k)) item->setSelected(false);
    changed = true;
  }
  // Read again after the loop and not inside it, because reading refills the array the loop walks.
  if (changed) ReadIndependentSelection();
}

void TMinMaxDlg::BoundsBClick() {
  if (MinMaxSettings.IndependentCount <= 0 || MainModule == nullptr) return;
  TModuleRecord& m = *MainModule;
  // The module's sorted variable list is lent to the bounds dialog, holding just the independent
  // variables. The old list and count are put back at the end, and both ways out of the loop lead
  // there.
  const std::int16_t savedCount = m.SortedCount;
  const std::vector<std::int16_t> savedSorted = m.SortedVariables;
  const std::int32_t count = std::min<std::int32_t>(MinMaxSettings.IndependentCount, MinMaxIndependentLimit);
  m.SortedCount = static_cast<std::int16_t>(count);
  // Entry 0 is unused, so 3 variables need a size of 4.
  if (m.SortedVariables.size() < At(count) + 1) m.SortedVariables.resize(At(count) + 1, 0);
  for (std::int32_t i = 1; i <= count; ++i) m.SortedVariables[At(i)] = MinMaxSettings.IndependentVars[At(i)];
  // Repeats the dialog until the value of each independent variable could be set from its guess.
  // ErrorNumber is zeroed per round, so an error already dealt with does not bring the dialog
  // back.
  for (;;) {
    ErrorNumber = 0;
    const int result = VarInfoDialogHook() ? VarInfoDialogHook()(this) : [this] {
      settings_dialogs::TVarInfoDlg dialog(this, true);
      return RunModal(dialog);
    }();
    (void)result;
    // Stops at the first error, so the message below concerns that variable.
    for (std::int32_t i = 1; i <= count && ErrorNumber <= 0; ++i) SetValueFromItsGuess(MinMaxSettings.IndependentVars[At(i)]);
    if (ErrorNumber <= 0) break;
    // The message without its advice to open the Variable Information dialog, which opens again at once.
    MessageText = MessageTextOf(ErrorNumber);
    // Cuts behind the first sentence that is followed by two spaces: in "Bad guess.  Open it" the
    // period is at 9, and a length of 10 keeps "Bad guess.".
    const std::size_t stop = MessageText.find(".  ");
    if (stop != std::string::npos) MessageText.resize(stop + 1);
    ReportEquationError(msg::TextInMessageText, 0, 0, 0);
    // Without anyone to answer, the dialog would open for ever: a silent run leaves the error standing.
    if (commands::ProgramMode().Silent) break;
  }
  m.SortedCount = savedCount;
  m.SortedVariables = savedSorted;
}

bool TMinMaxDlg::CheckBounds() {
  if (CheckMinMaxBounds()) return true;
  ErrorNumber = 0;
  if (ShowMessageBox(MessageTextOf(msg::LowerUpperBoundsEach), MsgInfoYesNo, true) == MrYes) BoundsBClick();
  // The dialog stays open for another OK, whatever the bounds dialog ended with.
  setResult(QDialog::Rejected);
  return false;
}

// Leaves the text selected, so typing replaces the refused entry.
void TMinMaxDlg::RejectEdit(QLineEdit* edit) {
  edit->setFocus();
  edit->selectAll();
  RateLimitedBeep();
}

// Checks from top to bottom and stores each setting as it passes, so an entry refused further down
// leaves the earlier ones stored. The dialog closes only through accept at the end.
void TMinMaxDlg::OKBtnClick() {
  // The modal result stays none unless the settings are accepted.
  setResult(QDialog::Rejected);
  if (TableMode) {
    UpdateGuessesAfterRun = Update->isChecked();
    const std::int32_t rows = TableRows[TableParametric];
    // Brings the runs into the table: with 10 rows, first 12 and last 15 become 1 and 10, while
    // first 5 and last 3 become 5 and 5.
    FirstRun = SpinFirst->value() > rows ? 1 : SpinFirst->value();
    LastRun = SpinLast->value() >= FirstRun ? std::min(SpinLast->value(), rows) : FirstRun;
  }
  MinMaxSettings.Maximize = !MinimizeB->isChecked();
  MinMaxSettings.Method = Algorithm1->isChecked() ? 1 : 2;
  std::int32_t calls = 0;
  bool ok = false;
  ParseInteger(Bytes(MaxItV->text()), calls, ok);
  // The call limit is a 16-bit count of at least one call.
  if (!ok || calls < 1 || calls > MinMaxCallLimit) return RejectEdit(MaxItV);
  MinMaxSettings.MaxFunctionCalls = static_cast<std::int16_t>(calls);
  // ok is set anew by ParseReal and decides whether the tolerance is taken.
  const Extended tolerance = ParseReal(Bytes(TolV->text()), ok);
  if (!ok) return RejectEdit(TolV);
  MinMaxSettings.Tolerance = tolerance;

  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  if (chosen.isEmpty()) return;
  MinMaxSettings.ObjectiveVar = static_cast<std::int16_t>(chosen.front()->data(VariableRole).toInt());
  MinMaxSettings.IndependentCount = static_cast<std::int16_t>(SelectedCount(ListBox2));
  bool accepted = false;
  // Too few independent variables are refused with a message; too many are already prevented by
  // ListBox2Click.
  if (MinMaxSettings.IndependentCount < DegreesOfFreedom) {
    std::string text = "Select " + std::to_string(DegreesOfFreedom) + " independent variable";
    if (DegreesOfFreedom > 1) text += "s";
    ShowMessageBox(text, MsgError, true);
  } else {
    ReadIndependentSelection();
    MinMaxSettings.IndependentCount = static_cast<std::int16_t>(std::min<std::int32_t>(MinMaxSettings.IndependentCount, MinMaxIndependentLimit));
    accepted = CheckBounds();
  }
  // From here on the steps also run when the count or the bounds were refused, so the filters and
  // the choice are kept while the dialog stays open.
  ProblemUnchanged = false;
  MinMaxShowArrays1 = ShowArrays1CB->isChecked() ? 1 : 0;
  MinMaxShowArrays2 = ShowArrays2CB->isChecked() ? 1 : 0;
  // The choice as a request: the Min/Max command writes its macro line after the dialog.
  commands::TCommandRequest choice;
  choice.Kind = commands::TCommandKind::MinMax;
  choice.Maximize = !MinimizeB->isChecked();
  // The request holds names rather than variable numbers, taken from the settings stored above.
  choice.Objective = VariableName(MinMaxSettings.ObjectiveVar);
  for (std::int32_t i = 1; i <= std::min<std::int32_t>(MinMaxSettings.IndependentCount, MinMaxIndependentLimit); ++i)
    choice.Independents.push_back(VariableName(MinMaxSettings.IndependentVars[At(i)]));
  LastMinMaxChoice() = std::move(choice);
  if (accepted) {
    // Brings the candidates back to the bare placeholder, the form BuildCandidateList gives an
    // empty list.
    Candidates.assign(1, 0);
    CandidateCount = 0;
    accept();
  }
}

void TMinMaxDlg::CancelBtnClick() {
  Candidates.assign(1, 0);
  CandidateCount = 0;
  reject();
}

void TMinMaxDlg::ShowArrays1CBClick() {
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  const std::int32_t objective = chosen.isEmpty() ? 0 : chosen.front()->data(VariableRole).toInt();
  // Refilling deletes the items, so the objective was noted by number first. The block keeps
  // ListBox1Click from running on the half-built list.
  const QSignalBlocker block(ListBox1);
  FillList1();
  if (objective != 0)
    if (QListWidgetItem* item = ItemOfVariable(ListBox1, objective)) item->setSelected(true);
  // If the objective is an array element that is now hidden, nothing is selected and OK is
  // disabled until another is chosen.
  UpdateOKEnabled();
}

void TMinMaxDlg::ShowArrays2CBClick() {
  // Kept by number, because FillList2 deletes the items. A selected array element that the filter
  // now hides loses its selection.
  const std::vector<std::int32_t> kept = SelectedVariables(ListBox2, MinMaxIndependentLimit);
  FillList2();
  for (const std::int32_t k : kept)
    if (QListWidgetItem* item = ItemOfVariable(ListBox2, k)) item->setSelected(true);
}

// ---- The bounds of the independent variables -------------------------------------------------------

TVarInfoDialogHook SetMinMaxVarInfoDialog(TVarInfoDialogHook hook) { return std::exchange(VarInfoDialogHook(), std::move(hook)); }

// ---- The Min/Max step of the after-compile solve ---------------------------------------------------

std::optional<commands::TCommandRequest>& LastMinMaxChoice() {
  // Empty until an OK gets as far as storing a choice; the reference lets the dialog write it and
  // others read or reset it.
  static std::optional<commands::TCommandRequest> choice;
  return choice;
}

// Returns false when the preparation fails or the dialog is cancelled. True does not mean that the
// search succeeded: an error while setting the values also returns true, and ErrorNumber tells the
// two apart.
bool RunMinMaxDialog(TCalculationClock& clock, const TRunMode& mode) {
  if (mode.Silent || DistributableMode || DiagramCalcButton) return RunMinMaxWithoutDialog(clock, mode);
  std::int32_t freedom = 0;
  // Comes before the dialog because it supplies the degrees of freedom that the dialog asks the
  // user to fill.
  if (!PrepareMinMaxSearch(false, freedom, mode)) return false;
  TMinMaxDlg dialog(nullptr, false, freedom);
  if (RunModal(dialog) != QDialog::Accepted) {
    SolutionCurrent = false;
    ResultsAvailable = false;
    return false;
  }
  // The search starts from the guesses, so they become the values first; an error here skips the
  // search.
  SetValuesFromTheirGuesses();
  if (ErrorNumber > 0) return true;
  SolveMinMaxSearch(clock, mode);
  return true;
}

}  // namespace qor::shell
