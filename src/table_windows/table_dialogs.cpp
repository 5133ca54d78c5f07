/*
 * Implements the dialogs that create, solve, sort and format tables. The New Table, New Lookup and
 * Solve Table dialogs read and change the engine's shared state directly: the form of a kind,
 * found through TableForm, its current tab, and globals such as TableRows, ErrorNumber and
 * ProblemUnchanged. New tables are made by NewTable, then given their title, and written as a
 * macro line while a macro is recorded. The sort and format dialogs only hold what the user enters
 * and change no table themselves. Switching a table in a combo box changes the form's current tab
 * at once, so whatever depends on that table is read again afterwards.
 */
#include "table_windows/table_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/diagram_outputs.h"
#include "core/diagram_records.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "driver/window_services.h"
#include "platform/text_codec.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::table_windows {

namespace {

// List items carry their variable number under this role. The number moves with the item between
// the two lists, so the displayed name is never looked up to find the variable.
constexpr int VariableRole = Qt::UserRole + 1;

// Dialog text is Unicode while table names are held in Windows-1252, so entered names are
// converted here before they are compared or stored.
std::string Trimmed(const QString& text) { return platform::ToWindows1252(text.trimmed()); }

// True when an entered cell of the current Parametric table sets a variable that an input of the
// Diagram stands for: with the Diagram's inputs those runs would stop on a variable set twice.
bool TableSetsDiagramInput() {
  const TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) return false;
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    if (!DiagramInputOf(DiagramModel(), c->VarNo)) continue;
    // Runs count from 1, so element 0 of Status is passed over. A single entered cell is enough to
    // answer true.
    for (std::size_t run = 1; run < c->Status.size(); ++run)
      if (c->Status[run] != 0) return true;
  }
  return false;
}

}  // namespace

// ---- New Parametric Table --------------------------------------------------------------------------

TNewTableDlg::TNewTableDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("New Parametric Table"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Variables in equations")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Variables in table")), 0, 2);
  varList_ = new QListWidget(this);
  varList_->setObjectName(QStringLiteral("VarList"));
  tableList_ = new QListWidget(this);
  tableList_->setObjectName(QStringLiteral("TableList"));
  for (QListWidget* list : {varList_, tableList_}) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(varList_, 1, 0, 4, 1);
  grid->addWidget(tableList_, 1, 2, 4, 1);
  add_ = new QPushButton(QStringLiteral("Add"), this);
  add_->setToolTip(QStringLiteral("Include variable in table"));
  remove_ = new QPushButton(QStringLiteral("Remove"), this);
  remove_->setToolTip(QStringLiteral("Remove variable from table"));
  grid->addWidget(add_, 1, 1);
  grid->addWidget(remove_, 2, 1);
  showArrays_ = new QCheckBox(QStringLiteral("Show Array Variables"), this);
  showArrays_->setChecked(true);
  grid->addWidget(showArrays_, 5, 0);
  auto* form = new QFormLayout;
  runs_ = new QSpinBox(this);
  runs_->setRange(1, 99999);
  runs_->setValue(10);
  name_ = new QLineEdit(this);
  tableBox_ = new QComboBox(this);
  form->addRow(QStringLiteral("No. of Runs"), runs_);
  form->addRow(QStringLiteral("Table Name"), name_);
  form->addRow(QStringLiteral("Table Name"), tableBox_);
  form->setRowVisible(tableBox_, false);
  grid->addLayout(form, 6, 0, 1, 3);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  grid->addWidget(buttons, 7, 0, 1, 3);
  // accept is virtual, so naming the QDialog member here still runs the override below.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TNewTableDlg::reject);
  connect(add_, &QPushButton::clicked, this, &TNewTableDlg::Include);
  connect(remove_, &QPushButton::clicked, this, &TNewTableDlg::Exclude);
  connect(varList_, &QListWidget::itemDoubleClicked, this, &TNewTableDlg::Include);
  connect(tableList_, &QListWidget::itemDoubleClicked, this, &TNewTableDlg::Exclude);
  // Keeps a selection in one list at a time, so that only Add or only Remove is enabled. Clearing
  // the other list raises its own signal, but its selection is empty by then and the calls end
  // there.
  connect(varList_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!varList_->selectedItems().isEmpty()) tableList_->clearSelection();
    SetButtons();
  });
  connect(tableList_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!tableList_->selectedItems().isEmpty()) varList_->clearSelection();
    SetButtons();
  });
  connect(showArrays_, &QCheckBox::toggled, this, &TNewTableDlg::FillVarList);

  const std::int32_t tables = TableCount(TableParametric);
  // Proposes the next number: with 2 Parametric tables the name is "Table 3", and without a form
  // it is "Table 1".
  name_->setText(QStringLiteral("Table %1").arg(TableForm(TableParametric) == nullptr ? 1 : tables + 1));
  FillVarList();
  SetButtons();
}

// Rebuilds the left list from the module's variables less those already in the table list, so the
// table list must be up to date before the call. It runs again after each removal and whenever the
// array check box changes.
void TNewTableDlg::FillVarList() {
  varList_->clear();
  if (MainModule == nullptr) return;
  std::vector<std::pair<std::string, std::int32_t>> names;
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) {
    const TVariableInfo* v = MainModule->Variable(k);
    // Unnamed variables and those whose name begins with @ are not offered.
    if (v == nullptr || v->Name.empty() || v->Name.front() == '@') continue;
    // a variable no equation uses (left from an earlier compile, such as x_r of complex mode) is not
    // one of the equations'
    if (v->UnknownNo == 0) continue;
    // A closing bracket at the end of the name marks an array element, such as X[3].
    if (!showArrays_->isChecked() && v->Name.back() == ']') continue;
    bool inTable = false;
    for (int i = 0; i < tableList_->count() && !inTable; ++i)
      inTable = tableList_->item(i)->data(VariableRole).toInt() == k;
    if (!inTable) names.emplace_back(v->Name, k);
  }
  // Compares upper-case copies, so that names differing only in case stand together rather than
  // all capitals coming first.
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return UpperAscii(a.first) < UpperAscii(b.first); });
  for (const auto& [name, k] : names) {
    auto* item = new QListWidgetItem(platform::FromWindows1252(name), varList_);
    item->setData(VariableRole, k);
  }
}

void TNewTableDlg::SetButtons() {
  // Without a column there is no table to make, so OK stays disabled while the table list is
  // empty.
  ok_->setEnabled(tableList_->count() > 0);
  add_->setEnabled(!varList_->selectedItems().isEmpty());
  remove_->setEnabled(!tableList_->selectedItems().isEmpty());
}

// Turns the dialog for a new table into an editor of the existing one's columns. To be called
// after construction and before the dialog is shown to the user. A negative insertAt makes Include
// append; otherwise added variables go in at that index, counted from 0. Without a Parametric form
// the dialog stays as it was.
void TNewTableDlg::SetInsertMode(int insertAt) {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) return;
  insertMode_ = true;
  insertAt_ = insertAt;
  setWindowTitle(QStringLiteral("Insert/Delete Variables"));
  MakeUndo(*form);
  // Finds the form layout made in the constructor by its type, which relies on it being the
  // dialog's only QFormLayout.
  auto* layout = findChild<QFormLayout*>();
  if (layout != nullptr) {
    layout->setRowVisible(runs_, false);
    layout->setRowVisible(name_, false);
    layout->setRowVisible(tableBox_, true);
  }
  for (const std::string& tab : form->Tabs) tableBox_->addItem(platform::FromWindows1252(tab));
  // Set before the connection below, so showing the current tab does not switch tables.
  tableBox_->setCurrentIndex(std::max(0, form->TabIndex));
  FillTableList();
  connect(tableBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    TTableForm* f = TableForm(TableParametric);
    if (f == nullptr || index < 0) return;
    // The index must be in the form before TabControl1Change runs. The list is then refilled from
    // the new table's columns, so unconfirmed edits to the list of the previous table are dropped.
    f->TabIndex = index;
    f->TabControl1Change();
    MakeUndo(*f);
    FillTableList();
  });
}

// The table list from the current Parametric table's columns, in order (a variable the equations list
// does not show, such as a hidden array element, by its name).
void TNewTableDlg::FillTableList() {
  tableList_->clear();
  const TTableForm* form = TableForm(TableParametric);
  if (form != nullptr && MainModule != nullptr)
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
      if (const TVariableInfo* v = MainModule->Variable(c->VarNo)) {
        auto* item = new QListWidgetItem(platform::FromWindows1252(v->Name), tableList_);
        item->setData(VariableRole, c->VarNo);
      }
  // Comes after the table list is complete, since FillVarList leaves out the variables found in
  // it.
  FillVarList();
  SetButtons();
}

void TNewTableDlg::reject() {
  // Only insert mode took an undo copy, so only then is there one to dispose of.
  if (insertMode_)
    if (TTableForm* form = TableForm(TableParametric)) form->DisposeUndo();
  QDialog::reject();
}

void TNewTableDlg::Include() {
  // The insert index is limited to the length of the list, which may have become shorter through
  // Exclude. A result of -1 stands for appending.
  const int at = insertAt_ >= 0 ? std::min(insertAt_, tableList_->count()) : -1;
  // The index advances only past items that stay: takeItem moves the following item into place i,
  // and stepping on would skip it.
  for (int i = 0; i < varList_->count();) {
    if (varList_->item(i)->isSelected()) {
      // takeItem hands over ownership of the item, and the table list takes it again below. With
      // an insert position of 1, adding A and then B leaves B at 1 and A at 2.
      QListWidgetItem* item = varList_->takeItem(i);
      item->setSelected(false);
      if (at >= 0)
        tableList_->insertItem(at, item);  // each one at the insert position in turn
      else
        tableList_->addItem(item);
    } else {
      ++i;
    }
  }
  SetButtons();
}

void TNewTableDlg::Exclude() {
  for (int i = 0; i < tableList_->count();) {
    if (tableList_->item(i)->isSelected()) {
      // An item taken out of the list belongs to the caller, so it has to be deleted here.
      delete tableList_->takeItem(i);
    } else {
      ++i;
    }
  }
  // Refilling from the module puts a removed variable back in its sorted place, or leaves it out
  // if it is an array element and arrays are hidden.
  FillVarList();
  SetButtons();
}

// In insert mode the list replaces the columns of the current table; otherwise a new table is made
// from it. Refused input beeps and returns without calling QDialog::accept, which is what keeps
// the dialog open.
void TNewTableDlg::accept() {
  if (insertMode_) {
    TTableForm* form = TableForm(TableParametric);
    std::vector<std::int32_t> vars;
    // The order of the list is the order of the columns.
    for (int i = 0; i < tableList_->count(); ++i) vars.push_back(tableList_->item(i)->data(VariableRole).toInt());
    if (form == nullptr || !SetParametricColumns(*form, vars, UnitOfLastCalculation())) {
      RateLimitedBeep();
      return;
    }
    QDialog::accept();
    return;
  }
  std::string name = Trimmed(name_->text());
  if (name.empty() || tableList_->count() == 0) {
    // an empty name keeps the dialog open
    RateLimitedBeep();
    name_->setFocus();
    return;
  }
  if (TTableForm* form = TableForm(TableParametric); form != nullptr) {
    form->MultipleTableRefresh();
    std::int32_t tab = 0;
    // A name already in use is accepted and altered: a second "Table 1" becomes "Table 1(copy)".
    if (form->ExistingName(name, tab)) name += "(copy)";
  }
  const std::int32_t runs = runs_->value();
  // Variables beyond MaxParametricColumns are left out of the new table.
  const std::int32_t n = std::min<std::int32_t>(tableList_->count(), MaxParametricColumns);
  // NewTable is told only the number of columns. Their variables are passed in
  // ParametricColumnVars, so it has to be filled first.
  for (std::int32_t i = 0; i < n; ++i)
    ParametricColumnVars[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(tableList_->item(i)->data(VariableRole).toInt());
  TTableForm* form = NewTable(TableParametric, runs, n);
  if (form == nullptr || ErrorNumber > 0) {
    QDialog::reject();
    return;
  }
  form->TableTitle = name;
  // The title is held twice, in the form and in its list of tabs, and both must agree because the
  // combo boxes are filled from the tabs. The check keeps an index outside the list from being
  // written.
  if (form->TabIndex >= 0 && form->TabIndex < static_cast<std::int32_t>(form->Tabs.size()))
    form->Tabs[static_cast<std::size_t>(form->TabIndex)] = name;
  form->MultipleTableRefresh();
  ProblemUnchanged = false;
  if (RecordingMacro) {
    // For two variables T and P the line reads: NewTable 'Table 2'  Runs=10 T P, with a trailing
    // space.
    std::string line = "NewTable '" + name + "'  Runs=" + std::to_string(runs) + " ";
    for (std::int32_t i = 0; i < n; ++i)
      if (const TVariableInfo* v = MainModule->Variable(ParametricColumnVars[static_cast<std::size_t>(i)]))
        line += v->Name + " ";
    // The recorded line is cut at 255 characters, so a table with many variables may be listed
    // only in part.
    RecordMacroLine(line.substr(0, 255));
  }
  QDialog::accept();
}

// ---- Solve Table -----------------------------------------------------------------------------------

TSolveTableDlg::TSolveTableDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Solve Table"));
  EditDialogOpen = true;
  auto* form = new QFormLayout(this);
  tableBox_ = new QComboBox(this);
  first_ = new QSpinBox(this);
  last_ = new QSpinBox(this);
  updateGuesses_ = new QCheckBox(QStringLiteral("Update guess values"), this);
  stopOnWarning_ = new QCheckBox(QStringLiteral("Stop if warning occurs"), this);
  useDiagram_ = new QCheckBox(QStringLiteral("Use input from Diagram"), this);
  form->addRow(QStringLiteral("Table"), tableBox_);
  form->addRow(QStringLiteral("First Run"), first_);
  form->addRow(QStringLiteral("Last Run"), last_);
  form->addRow(updateGuesses_);
  form->addRow(stopOnWarning_);
  form->addRow(useDiagram_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  const TTableForm* table = TableForm(TableParametric);
  // This entry takes index 0, so the tab with index i stands at i + 1 in the box. TableChanged and
  // Choice rely on that shift.
  tableBox_->addItem(QStringLiteral("All Parametric Tables"));
  if (table != nullptr)
    for (const std::string& tab : table->Tabs) tableBox_->addItem(platform::FromWindows1252(tab));
  // With a single table the box holds two entries that mean the same, so there is nothing to
  // choose.
  tableBox_->setEnabled(tableBox_->count() > 2);
  const std::int32_t rows = std::max(1, TableRows[TableParametric]);
  // At least 1 is used as the upper limit, so the range stays valid for a table without rows. The
  // spin boxes then hold FirstRun and LastRun within it.
  for (QSpinBox* spin : {first_, last_}) spin->setRange(1, std::min(rows, 99999));
  first_->setValue(FirstRun);
  last_->setValue(LastRun);
  // Done before the connection, so opening the dialog does not switch tables.
  tableBox_->setCurrentIndex(table != nullptr ? table->TabIndex + 1 : 0);
  connect(tableBox_, &QComboBox::currentIndexChanged, this, &TSolveTableDlg::TableChanged);
  updateGuesses_->setChecked(UpdateGuessesAfterRun);
  const bool warnings = Preferences.Byte(TPreferences::OffWarningsEnabled) != 0;
  // Stopping on a warning can be chosen only while warnings are enabled in the preferences.
  stopOnWarning_->setChecked(warnings && StopOnWarning);
  stopOnWarning_->setEnabled(warnings);
  // offered while the Diagram has input items (shown or not, they are the problem's)
  const bool diagramInput = DiagramHasInput(DiagramModel());
  // Must come before ShowDiagramChoice, which tests whether the box is enabled.
  useDiagram_->setEnabled(diagramInput);
  ShowDiagramChoice();
}

// Depends on the current table, so it runs again after each switch. A check mark set by hand is
// then replaced by the stored setting.
void TSolveTableDlg::ShowDiagramChoice() {
  // On as last chosen, unless the table itself sets a variable that an input of the Diagram stands for.
  useDiagram_->setChecked(useDiagram_->isEnabled() && UseDiagramInput && !TableSetsDiagramInput());
}

void TSolveTableDlg::TableChanged(int index) {
  // A run range has meaning for one table only. For all tables the fields are disabled and the
  // shown table stays as it is.
  first_->setEnabled(index > 0);
  last_->setEnabled(index > 0);
  TTableForm* form = TableForm(TableParametric);
  if (index <= 0 || form == nullptr) return;
  form->MultipleTableRefresh();
  form->TabIndex = index - 1;
  form->TabControl1Change();
  const std::int32_t rows = std::max(1, TableRows[TableParametric]);
  // The range is set before the values. Going from a table of 10 runs to one of 50, a last run of
  // 50 would otherwise be cut to 10.
  for (QSpinBox* spin : {first_, last_}) spin->setRange(1, std::min(rows, 99999));
  first_->setValue(FirstRun);
  last_->setValue(LastRun);
  ShowDiagramChoice();
}

// Table is the index in the box: 0 for all tables, otherwise the tab index plus 1. The run range
// is checked against the current row count and put in order, so the entered numbers may differ
// from those returned.
TSolveTableChoice TSolveTableDlg::Choice() const {
  TSolveTableChoice choice;
  choice.Table = tableBox_->currentIndex();
  const std::int32_t rows = TableRows[TableParametric];
  // A first run outside the table becomes 1.
  choice.First = first_->value() <= 0 || first_->value() > rows ? 1 : first_->value();
  // A last run before the first is raised to it: 7 and 3 in a table of 10 runs give run 7 alone. A
  // last run past the end becomes the last row.
  choice.Last = last_->value() < choice.First ? choice.First : std::min(last_->value(), rows);
  return choice;
}

// The three check boxes become the settings proposed next time; Cancel leaves those settings
// alone. The run range is not stored here but read through Choice.
void TSolveTableDlg::accept() {
  UpdateGuessesAfterRun = updateGuesses_->isChecked();
  StopOnWarning = stopOnWarning_->isChecked();
  UseDiagramInput = useDiagram_->isChecked();
  EditDialogOpen = false;
  QDialog::accept();
}

// ---- New Lookup Table ------------------------------------------------------------------------------

TNewLookupDlg::TNewLookupDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("New Lookup Table"));
  auto* form = new QFormLayout(this);
  title_ = new QLineEdit(this);
  columns_ = new QSpinBox(this);
  columns_->setRange(1, MaxNewLookupColumns);
  columns_->setValue(2);
  rows_ = new QSpinBox(this);
  rows_->setRange(1, MaxNewLookupRows);
  rows_->setValue(20);
  form->addRow(QStringLiteral("Title"), title_);
  form->addRow(QStringLiteral("No. of Columns"), columns_);
  form->addRow(QStringLiteral("No. of Rows"), rows_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  TTableForm* lookup = TableForm(TableLookup);
  title_->setText(QStringLiteral("Lookup %1").arg(lookup == nullptr ? 1 : TableCount(TableLookup) + 1));
  // Taken for the Lookup tables that exist when the dialog opens. Both Cancel and a completed OK
  // dispose of it.
  if (lookup != nullptr) MakeUndo(*lookup);
}

void TNewLookupDlg::accept() {
  const std::string title = Trimmed(title_->text());
  std::int32_t tab = 0;
  const TTableForm* lookup = TableForm(TableLookup);
  // Unlike the Parametric dialog, which alters a name in use, this one refuses it with a message
  // and selects the text for retyping. An empty title is refused in the same way.
  if (title.empty() || (lookup != nullptr && lookup->ExistingName(title, tab))) {
    // Has to be set before MessageTextOf builds the text that uses it.
    MessageParams[1] = "Lookup Table";
    ShowMessageBox(MessageTextOf(msg::TableNameProvidedEither), MsgError, true);
    title_->setFocus();
    title_->selectAll();
    return;
  }
  if (TTableForm* form = TableForm(TableLookup); form != nullptr) form->MultipleTableRefresh();
  TTableForm* form = NewTable(TableLookup, rows_->value(), columns_->value());
  if (form == nullptr || ErrorNumber > 0) {
    QDialog::reject();
    return;
  }
  form->TableTitle = title;
  // As for Parametric tables, the title goes into both the form and its tab.
  if (form->TabIndex >= 0 && form->TabIndex < static_cast<std::int32_t>(form->Tabs.size()))
    form->Tabs[static_cast<std::size_t>(form->TabIndex)] = title;
  form->MultipleTableRefresh();
  form->DisposeUndo();
  ProblemUnchanged = false;
  // The sizes are read back from the engine after the table is made, not taken from the spin
  // boxes.
  if (RecordingMacro)
    RecordMacroLine("NewLookup '" + title + "'  Rows=" + std::to_string(TableRows[TableLookup]) +
                    "  Cols=" + std::to_string(TableColumns[TableLookup]));
  QDialog::accept();
}

void TNewLookupDlg::reject() {
  if (TTableForm* lookup = TableForm(TableLookup); lookup != nullptr) lookup->DisposeUndo();
  QDialog::reject();
}

// ---- Sort ------------------------------------------------------------------------------------------

TSortForm::TSortForm(const QString& caption, std::int32_t rows, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  // Each pair of radio buttons has its own group box as parent. Under one parent they would
  // exclude each other, and choosing "All Columns" would clear the sort order.
  auto* order = new QGroupBox(QStringLiteral("Order"), this);
  auto* orderLayout = new QVBoxLayout(order);
  // Not kept as a member: descending_ being unchecked already means ascending, and allColumns_
  // works the same way for the other pair.
  auto* ascending = new QRadioButton(QStringLiteral("Ascending"), order);
  descending_ = new QRadioButton(QStringLiteral("Descending"), order);
  ascending->setChecked(true);
  orderLayout->addWidget(ascending);
  orderLayout->addWidget(descending_);
  auto* apply = new QGroupBox(QStringLiteral("Apply to"), this);
  auto* applyLayout = new QVBoxLayout(apply);
  auto* thisColumn = new QRadioButton(QStringLiteral("This column "), apply);
  allColumns_ = new QRadioButton(QStringLiteral("All Columns"), apply);
  thisColumn->setChecked(true);
  applyLayout->addWidget(thisColumn);
  applyLayout->addWidget(allColumns_);
  auto* range = new QGroupBox(QStringLiteral("Row Range"), this);
  auto* rangeLayout = new QFormLayout(range);
  top_ = new QSpinBox(range);
  bottom_ = new QSpinBox(range);
  // A table without rows still gets the range 1 to 1.
  for (QSpinBox* spin : {top_, bottom_}) spin->setRange(1, std::max(1, rows));
  top_->setValue(1);
  bottom_->setValue(std::max(1, rows));
  rangeLayout->addRow(QStringLiteral("from:"), top_);
  rangeLayout->addRow(QStringLiteral("to:"), bottom_);
  layout->addWidget(order);
  layout->addWidget(apply);
  layout->addWidget(range);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  results::FitCaption(*this);
}

// ---- Format Table Column ---------------------------------------------------------------------------

std::uint8_t TFormatTableDlg::StyleOfEntry(int entry) {
  // The order must match the entries put into style_ in the constructor. An index outside them,
  // such as -1 for no selection, gives the automatic style.
  static const std::uint8_t styles[] = {StyleAutomatic, StyleFixed, StyleExponential, StyleString};
  return entry >= 0 && entry < 4 ? styles[entry] : static_cast<std::uint8_t>(StyleAutomatic);
}

// The inverse of StyleOfEntry, found by trying each entry so that the order is written down only
// once. A style not in the list shows as entry 0, the automatic one.
int TFormatTableDlg::EntryOfStyle(std::uint8_t style) {
  for (int entry = 0; entry < 4; ++entry)
    if (StyleOfEntry(entry) == style) return entry;
  return 0;
}

TFormatTableDlg::TFormatTableDlg(std::int32_t kind, std::int32_t column, std::int32_t columns, bool several,
                                 QWidget* parent)
    : QDialog(parent) {
  // Indexed by the kind, 1 to 4; the empty first element only fills place 0. Any other kind gets
  // the Parametric wording.
  static const char* const kindWords[] = {"", "Format Parametric Table Column ", "Format Lookup Table Column ",
                                          "Format Arrays Window Column ", "Format Integral Window Column "};
  setWindowTitle(QString::fromLatin1(kindWords[kind >= 1 && kind <= 4 ? kind : 1]) + QString::number(column));
  auto* layout = new QVBoxLayout(this);
  auto* header = new QGroupBox(QStringLiteral("Column Header"), this);
  auto* headerLayout = new QFormLayout(header);
  title_ = new QLineEdit(header);
  units_ = new QLineEdit(header);
  headerLayout->addRow(QStringLiteral("Title:"), title_);
  headerLayout->addRow(QStringLiteral("Units:"), units_);
  // Only Lookup columns can be given a title here; for the other kinds the field is shown but
  // cannot be edited.
  title_->setEnabled(kind == TableLookup);
  auto* format = new QGroupBox(QStringLiteral("Format"), this);
  auto* formatLayout = new QFormLayout(format);
  style_ = new QComboBox(format);
  style_->addItems({QStringLiteral("Auto format"), QStringLiteral("Fixed decimal"), QStringLiteral("Exponential"),
                    QStringLiteral("String")});
  digits_ = new QSpinBox(format);
  digits_->setRange(0, 9);
  color_ = new QComboBox(format);
  color_->addItems({QStringLiteral("White"), QStringLiteral("Aqua"), QStringLiteral("Gray"), QStringLiteral("Yellow"),
                    QStringLiteral("Teal"), QStringLiteral("Fuchsia"), QStringLiteral("Lime"), QStringLiteral("Buff")});
  width_ = new QSpinBox(format);
  width_->setRange(10, 2000);
  width_->setSuffix(QStringLiteral(" pixels"));
  formatLayout->addRow(QStringLiteral("Style:"), style_);
  formatLayout->addRow(QStringLiteral("Digits:"), digits_);
  formatLayout->addRow(QStringLiteral("Background color"), color_);
  formatLayout->addRow(QStringLiteral("Column width"), width_);
  // Parametric and Arrays columns follow their variables: no string style there.
  if (kind == TableParametric || kind == TableArrays) {
    // Item 3 is the "String" entry. Disabling it keeps the user from choosing it while the
    // positions StyleOfEntry depends on stay the same.
    if (auto* model = qobject_cast<QStandardItemModel*>(style_->model())) model->item(3)->setEnabled(false);
  }
  // Digits apply only to the fixed and exponential styles. The same function answers a change of
  // style and sets the first state at the end of the constructor.
  const auto digitsEnabled = [this] {
    const std::uint8_t style = StyleOfEntry(style_->currentIndex());
    digits_->setEnabled(style == StyleFixed || style == StyleExponential);
  };
  connect(style_, &QComboBox::currentIndexChanged, this, digitsEnabled);
  auto* position = new QGroupBox(QStringLiteral("Position"), this);
  auto* positionLayout = new QFormLayout(position);
  position_ = new QSpinBox(position);
  // Columns count from 1, and the present position is proposed, so leaving it alone asks for no
  // move.
  position_->setRange(1, std::max(1, columns));
  position_->setValue(column);
  positionLayout->addRow(QStringLiteral("Move to column number "), position_);
  layout->addWidget(header);
  layout->addWidget(format);
  layout->addWidget(position);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // DestructiveRole raises neither accepted nor rejected, so the click is connected on its own.
  delete_ = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  delete_->setVisible(kind == TableParametric || kind == TableLookup);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Closes the dialog with a result of its own, distinct from OK and Cancel. The column is not
  // deleted here; the result only reports the request.
  connect(delete_, &QPushButton::clicked, this, [this] { done(ResultDelete); });
  // Header, position and deletion concern one column, so only the format is offered when several
  // are selected. This has to follow the setVisible call above, which would show the Delete button
  // again.
  if (several) {
    header->hide();
    position->hide();
    delete_->hide();
  }
  // No index change has been signalled yet, so the digits field is matched to the starting style
  // here.
  digitsEnabled();
}

}  // namespace qor::table_windows
