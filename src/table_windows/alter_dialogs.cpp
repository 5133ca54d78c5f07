/*
 * Two dialogs fill a run of rows in a table column with a number series, or clear it. The first
 * serves one column of a table of the given kind and writes once, on OK; the second serves the
 * Parametric tables and can write several times before it closes. Both look the form and column up
 * again by number at each step, turn the edits into a TAlterSeries and pass it to SetColumnSeries,
 * or call ClearColumnRows. Each successful fill of a Parametric table yields a macro line. The
 * second dialog holds its lines back in fills_ beside an undo copy, so that Cancel can drop both
 * together.
 */
#include "table_windows/alter_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "platform/text_codec.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"

namespace qor::table_windows {

namespace {

const char* const ModeNames[] = {"Last value", "Increment", "Multiplier"};
const char* const ModeKeys[] = {"Last=", "Inc=", "Mult="};

// The kind indexes TableRows unchecked, so it must be a valid table kind.
std::int32_t Rows(std::int32_t kind) { return TableRows[static_cast<std::size_t>(kind)]; }

TNumberFormat ColumnFormat(std::int32_t kind, const TTableColumn& column) {
  // A Parametric column shows numbers in the format of its variable; without a main module or such
  // a variable, the column's own style and digits apply.
  if (kind == TableParametric && MainModule != nullptr)
    if (const TVariableInfo* v = MainModule->Variable(column.VarNo)) return v->Format;
  return TNumberFormat{column.Style, column.Digits};
}

QString NumberText(std::int32_t kind, const TTableColumn& column, Extended value) {
  return platform::FromWindows1252(FormatNumber(ColumnFormat(kind, column), value));
}

// The number typed into an edit; a text that is not one is selected and focused, with a beep.
bool ReadValue(QLineEdit* edit, Extended& value) {
  // Blanks around the number are accepted, since the text is trimmed before conversion.
  if (StrToRealOK(platform::ToWindows1252(edit->text().trimmed()), value)) return true;
  edit->setFocus();
  edit->selectAll();
  RateLimitedBeep();
  return false;
}

// Items are added in the order of ModeNames, so the box's current index is the mode itself.
QComboBox* ModeBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const char* name : ModeNames) box->addItem(QString::fromLatin1(name));
  return box;
}

// The Parametric macro line of a fill or clear.
std::string AlterLine(const TTableForm& form, const TTableColumn& column, std::int32_t first, std::int32_t last,
                      bool clear, const QString& firstText, int mode, const QString& secondText) {
  // A TabIndex outside the list of tabs falls back to the table title, so the line still names a
  // table.
  const std::string tab = form.TabIndex >= 0 && form.TabIndex < static_cast<std::int32_t>(form.Tabs.size())
                              ? form.Tabs[static_cast<std::size_t>(form.TabIndex)]
                              : form.TableTitle;
  // For column X, rows 1 to 10, first value 5 and mode 1 with 2, the line is: AlterValues  'Table
  // 1'  X  Rows=1..10  First=5 Inc=2. The values go in as typed, not reformatted; a clear ends in
  // "Clear" and ignores the mode and both texts.
  std::string line = "AlterValues  '" + tab + "'  " + column.Name() + "  Rows=" + std::to_string(first) + ".." +
                     std::to_string(last) + "  ";
  if (clear)
    line += "Clear ";
  else
    line += "First=" + platform::ToWindows1252(firstText) + " " + ModeKeys[std::clamp(mode, 0, 2)] +
            platform::ToWindows1252(secondText);
  return line;
}

void RecordAlterLine(const TTableForm& form, const TTableColumn& column, std::int32_t first, std::int32_t last,
                     bool clear, const QString& firstText, int mode, const QString& secondText) {
  // Macro lines exist for Parametric tables only; for other kinds the change is made without a
  // record.
  if (!RecordingMacro || form.Kind != TableParametric) return;
  RecordMacroLine(AlterLine(form, column, first, last, clear, firstText, mode, secondText));
}

}  // namespace

// ---- The table window's Alter Values ---------------------------------------------------------------

TTableChgDlg::TTableChgDlg(std::int32_t kind, std::int32_t col, const QString& units,
                           const std::array<std::int32_t, 4>& selection, QWidget* parent)
    : QDialog(parent), kind_(kind), col_(col) {
  // Either pointer may be null. The controls are still built, with an empty name in the title, and
  // accept() then ends as a cancel.
  TTableForm* form = TableForm(kind);
  TTableColumn* column = form != nullptr ? FindColumn(form->FirstColumn, col) : nullptr;
  setWindowTitle(platform::FromWindows1252(column != nullptr ? column->Name() : std::string()) +
                 QStringLiteral(":  Column ") + QString::number(col));
  // At least 1, so that the spin boxes get a valid range even for a table without rows.
  const std::int32_t rows = std::max(1, Rows(kind));
  auto* layout = new QVBoxLayout(this);
  auto* range = new QFormLayout;
  firstRow_ = new QSpinBox(this);
  lastRow_ = new QSpinBox(this);
  for (QSpinBox* spin : {firstRow_, lastRow_}) spin->setRange(1, rows);
  firstRow_->setValue(1);
  lastRow_->setValue(rows);
  range->addRow(QStringLiteral("First Row"), firstRow_);
  range->addRow(QStringLiteral("Last Row"), lastRow_);
  layout->addLayout(range);
  clear_ = new QRadioButton(QStringLiteral("Clear Values"), this);
  set_ = new QRadioButton(QStringLiteral("Set Values"), this);
  set_->setChecked(true);
  layout->addWidget(clear_);
  layout->addWidget(set_);
  // One container for the value and pattern controls, so that ShowValueControls hides them all
  // with a single call.
  values_ = new QWidget(this);
  auto* valueLayout = new QFormLayout(values_);
  firstValue_ = new QLineEdit(values_);
  second_ = new QLineEdit(values_);
  mode_ = ModeBox(values_);
  auto* firstRowLayout = new QHBoxLayout;
  firstRowLayout->addWidget(firstValue_);
  firstRowLayout->addWidget(new QLabel(units, values_));
  auto* secondRowLayout = new QHBoxLayout;
  secondRowLayout->addWidget(mode_);
  secondRowLayout->addWidget(second_);
  secondRowLayout->addWidget(new QLabel(units, values_));
  valueLayout->addRow(QStringLiteral("First Value"), firstRowLayout);
  valueLayout->addRow(secondRowLayout);
  patternOn_ = new QCheckBox(values_);
  patternKind_ = new QComboBox(values_);
  patternKind_->addItems({QStringLiteral("Repeat pattern every"), QStringLiteral("Apply pattern every")});
  patternRows_ = new QSpinBox(values_);
  patternRows_->setRange(2, std::max(2, rows));
  // The column's last pattern length, cut to the range: 10 in a table of 5 rows becomes 5, and a
  // table of one row still offers 2.
  patternRows_->setValue(std::clamp<std::int32_t>(column != nullptr ? column->PatternRows : 10, 2, std::max(2, rows)));
  auto* pattern = new QHBoxLayout;
  pattern->addWidget(patternOn_);
  pattern->addWidget(patternKind_);
  pattern->addWidget(patternRows_);
  pattern->addWidget(new QLabel(QStringLiteral("rows"), values_));
  valueLayout->addRow(pattern);
  layout->addWidget(values_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TTableChgDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(set_, &QRadioButton::toggled, this, [this](bool on) { ShowValueControls(on); });
  connect(patternOn_, &QCheckBox::toggled, this, [this](bool on) {
    patternKind_->setEnabled(on);
    patternRows_->setEnabled(on);
  });

  // The row range: a selection within this column gives it; a single row stands for every row.
  const auto [left, top, right, bottom] = selection;
  // A selection of rows 3 to 7 gives 3..7, or 3..5 when the table has 5 rows. A selection that
  // touches another column is ignored and the full range stays.
  if (top != bottom && left == col && right == col) {
    firstRow_->setValue(std::max(top, 1));
    if (bottom > top) lastRow_->setValue(std::min(bottom, rows));
  }
  // The toggled handler runs only on a change, so the unchecked start state has to be set by hand.
  // It must come before the pattern is restored below, where checking the box enables both
  // controls again.
  patternKind_->setEnabled(false);
  patternRows_->setEnabled(false);
  if (column == nullptr) return;
  mode_->setCurrentIndex(std::clamp<int>(column->AlterMode, 0, 2));
  // Without a stored pattern the proposal comes from the cells; with one, the values last used for
  // it are shown again.
  if (column->PatternOn == 0) {
    const std::int32_t first = firstRow_->value();
    const Extended a = column->Cell(first);
    if (a != NoValue) {
      firstValue_->setText(NumberText(kind, *column, a));
      ModeChanged(mode_->currentIndex());
    }
  } else {
    patternOn_->setChecked(true);
    patternKind_->setCurrentIndex(std::clamp<std::int32_t>(column->PatternKind, 0, 1));
    firstValue_->setText(NumberText(kind, *column, column->PatternFirst));
    second_->setText(NumberText(kind, *column, column->PatternSecond));
  }
  // Connected last, so that restoring the stored mode above does not set off a proposal. While a
  // pattern is on, a change of mode leaves the second value alone.
  connect(mode_, &QComboBox::currentIndexChanged, this, [this](int mode) {
    if (!patternOn_->isChecked()) ModeChanged(mode);
  });
}

// The second value proposed for a mode from the cells: the last row's value, or the difference or ratio
// of the first two rows; empty cells leave the box as it is.
void TTableChgDlg::ModeChanged(int mode) {
  TTableForm* form = TableForm(kind_);
  const TTableColumn* column = form != nullptr ? FindColumn(form->FirstColumn, col_) : nullptr;
  if (column == nullptr) return;
  const std::int32_t first = firstRow_->value();
  const Extended a = column->Cell(first);
  const Extended b = column->Cell(first + 1);
  if (mode == 0) {
    const Extended last = column->Cell(lastRow_->value());
    if (last != NoValue) second_->setText(NumberText(kind_, *column, last));
  } else if (a != NoValue && b != NoValue) {
    // First cells of 2 and 6 propose the increment 4 or the multiplier 3. A first cell of 0 has no
    // ratio, so the multiplier then leaves the box unchanged.
    if (mode == 1) second_->setText(NumberText(kind_, *column, b - a));
    else if (a != 0) second_->setText(NumberText(kind_, *column, b / a));
  }
}

void TTableChgDlg::ShowValueControls(bool on) { values_->setVisible(on); }

void TTableChgDlg::accept() {
  TTableForm* form = TableForm(kind_);
  TTableColumn* column = form != nullptr ? FindColumn(form->FirstColumn, col_) : nullptr;
  if (column == nullptr) return QDialog::reject();
  const std::int32_t first = firstRow_->value();
  // Crossed limits shrink to one row: first 8 and last 3 give 8..8.
  const std::int32_t last = std::max(first, lastRow_->value());
  const int mode = mode_->currentIndex();
  if (clear_->isChecked()) {
    column->AlterMode = static_cast<std::uint8_t>(mode);
    ClearColumnRows(*form, col_, first, last, true);
    RecordAlterLine(*form, *column, first, last, true, {}, mode, {});
    return QDialog::accept();
  }
  TAlterSeries series;
  // The test stops at the first bad edit, so that one keeps the focus, and the dialog stays open
  // with no cell changed.
  if (!ReadValue(firstValue_, series.First) || !ReadValue(second_, series.Second)) return;
  series.Mode = static_cast<TAlterMode>(std::clamp(mode, 0, 2));
  if (patternOn_->isChecked()) {
    series.Pattern = patternKind_->currentIndex() == 1 ? TAlterPattern::Apply : TAlterPattern::Repeat;
    series.PatternRows = patternRows_->value();
  }
  // When the series is refused the dialog stays open, and neither a macro line nor the pattern
  // settings are stored.
  if (!SetColumnSeries(*form, col_, first, last, series)) {
    RateLimitedBeep();
    return;
  }
  RecordAlterLine(*form, *column, first, last, false, firstValue_->text().trimmed(), mode, second_->text().trimmed());
  // Kept with the column for the constructor to show next time. Switching the pattern off leaves
  // the older settings in place, and PatternRows is still offered then.
  column->PatternOn = patternOn_->isChecked() ? 1 : 0;
  if (column->PatternOn != 0) {
    column->PatternKind = patternKind_->currentIndex();
    column->PatternRows = patternRows_->value();
    column->PatternFirst = series.First;
    column->PatternSecond = series.Second;
  }
  QDialog::accept();
}

// ---- Alter Parametric Table Values ------------------------------------------------------------------

TAlterValuesDlg::TAlterValuesDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Alter Parametric Table Values"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  table_ = new QComboBox(this);
  first_ = new QSpinBox(this);
  last_ = new QSpinBox(this);
  top->addRow(QStringLiteral("Table"), table_);
  top->addRow(QStringLiteral("First Run"), first_);
  top->addRow(QStringLiteral("Last Run"), last_);
  layout->addLayout(top);
  columns_ = new QListWidget(this);
  layout->addWidget(columns_);
  clear_ = new QRadioButton(QStringLiteral("Clear Values"), this);
  set_ = new QRadioButton(QStringLiteral("Set Values"), this);
  set_->setChecked(true);
  layout->addWidget(clear_);
  layout->addWidget(set_);
  auto* values = new QFormLayout;
  firstValue_ = new QLineEdit(this);
  second_ = new QLineEdit(this);
  mode_ = ModeBox(this);
  mode_->setCurrentIndex(1);
  values->addRow(QStringLiteral("First Value"), firstValue_);
  values->addRow(mode_, second_);
  layout->addLayout(values);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TAlterValuesDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TAlterValuesDlg::reject);
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { FillTable(); });
  connect(set_, &QRadioButton::toggled, this, [this] { EnableValues(); });
  connect(columns_, &QListWidget::currentRowChanged, this, [this] { FillFirstValue(); });

  TTableForm* form = TableForm(TableParametric);
  // Without a Parametric table the lists stay empty and FillTable only beeps.
  if (form == nullptr) return;
  form->MultipleTableRefresh();
  // Counted from 1, unlike TabIndex; reject() uses it to return to this table.
  openedTable_ = form->CurrentTable;
  // This one copy covers every Apply made while the table is shown.
  MakeUndo(*form);
  for (const std::string& tab : form->Tabs) table_->addItem(platform::FromWindows1252(tab));
  table_->setCurrentIndex(std::max(0, form->TabIndex));
  const std::int32_t rows = std::max(1, Rows(TableParametric));
  // The range comes before the values: a spin box starts with a maximum of 99 and would cut a
  // larger run number.
  for (QSpinBox* spin : {first_, last_}) spin->setRange(1, rows);
  FillColumns();
  // FirstRun and LastRun still hold the range of the previous fill, cut here to the present table.
  first_->setValue(std::clamp(FirstRun, 1, rows));
  last_->setValue(std::clamp(LastRun, 1, rows));
  // Connected only now, because adding the tabs and choosing the current one would otherwise run
  // TableChanged and replace the undo copy.
  connect(table_, &QComboBox::currentIndexChanged, this, &TAlterValuesDlg::TableChanged);
}

TAlterValuesDlg::~TAlterValuesDlg() = default;

void TAlterValuesDlg::FillColumns() {
  columns_->clear();
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) return;
  // List row 0 stands for column 1; the other methods rely on this order when they pass
  // currentRow() + 1 to FindColumn.
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
    columns_->addItem(platform::FromWindows1252(c->Name()));
  columns_->setCurrentRow(0);
  FillFirstValue();
}

void TAlterValuesDlg::TableChanged(int index) {
  TTableForm* form = TableForm(TableParametric);
  // A combo box reports index -1 when nothing is selected.
  if (form == nullptr || index < 0) return;
  // the table left keeps what was applied to it; the table chosen gets its own undo copy
  RecordKeptFills();
  form->DisposeUndo();
  form->TabIndex = index;
  form->TabControl1Change();
  // Only after the switch, or the copy would hold the table being left.
  MakeUndo(*form);
  // Read again because the chosen table may have a different number of runs.
  const std::int32_t rows = std::max(1, Rows(TableParametric));
  for (QSpinBox* spin : {first_, last_}) spin->setRange(1, rows);
  first_->setValue(1);
  last_->setValue(rows);
  FillColumns();
}

void TAlterValuesDlg::FillFirstValue() {
  TTableForm* form = TableForm(TableParametric);
  // With no row selected this is 0, which is no column.
  const std::int32_t col = columns_->currentRow() + 1;
  const TTableColumn* column = form != nullptr ? FindColumn(form->FirstColumn, col) : nullptr;
  if (column == nullptr) return;
  const Extended value = column->Cell(1);
  firstValue_->setText(value == NoValue ? QString() : NumberText(TableParametric, *column, value));
  // A string column can only be cleared. Moving on to a numeric column enables Set Values again,
  // but Clear Values stays chosen until the user changes it.
  const bool isString = form->StrVarType(col);
  if (isString) clear_->setChecked(true);
  set_->setEnabled(!isString);
  EnableValues();
}

void TAlterValuesDlg::EnableValues() {
  const bool on = set_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{firstValue_, second_, mode_}) w->setEnabled(on);
}

// Does the work of both Apply and OK. True means that the cells were changed and the line noted;
// on false accept() keeps the dialog open.
bool TAlterValuesDlg::FillTable() {
  TTableForm* form = TableForm(TableParametric);
  const std::int32_t col = columns_->currentRow() + 1;
  if (form == nullptr || col < 1) {
    RateLimitedBeep();
    return false;
  }
  FirstRun = first_->value();
  // With 10 runs, first 4 and last 20 give 4..10; first 8 and last 3 give 8..8.
  LastRun = std::max(FirstRun, std::min(last_->value(), Rows(TableParametric)));
  const TTableColumn* column = FindColumn(form->FirstColumn, col);
  // Called only after a successful change. The line waits in fills_ instead of being recorded at
  // once, because Cancel may still undo the fill.
  const auto noteFill = [&] {
    if (column != nullptr)
      fills_.push_back(AlterLine(*form, *column, FirstRun, LastRun, clear_->isChecked(), firstValue_->text().trimmed(),
                                 mode_->currentIndex(), second_->text().trimmed()));
  };
  if (clear_->isChecked()) {
    if (!ClearColumnRows(*form, col, FirstRun, LastRun, false)) return false;
    noteFill();
    return true;
  }
  TAlterSeries series;
  if (!ReadValue(firstValue_, series.First) || !ReadValue(second_, series.Second)) return false;
  series.Mode = static_cast<TAlterMode>(std::clamp(mode_->currentIndex(), 0, 2));
  if (!SetColumnSeries(*form, col, FirstRun, LastRun, series)) {
    RateLimitedBeep();
    return false;
  }
  noteFill();
  return true;
}

// Called when fills become final: on OK and on leaving a table. The list is emptied even when no
// macro is being recorded, so that old lines cannot turn up later.
void TAlterValuesDlg::RecordKeptFills() {
  if (RecordingMacro)
    for (const std::string& line : fills_) RecordMacroLine(line);
  fills_.clear();
}

void TAlterValuesDlg::accept() {
  ProblemUnchanged = false;
  // OK does a fill of its own, so after an Apply the series is written and noted once more. On
  // failure the undo copy and the noted lines remain for another try or a Cancel.
  if (!FillTable()) return;
  RecordKeptFills();
  // the undo copy stays: the table window's Undo gives the table back as it was before the dialog
  QDialog::accept();
}

void TAlterValuesDlg::reject() {
  // the fills of the table shown are undone: their lines go with them
  fills_.clear();
  if (TTableForm* form = TableForm(TableParametric)) {
    // Undo has to run before the tab changes, since the copy belongs to the table now shown.
    // Tables left earlier keep their fills, because TableChanged disposed of their copies.
    Undo(*form);
    form->DisposeUndo();
    // If the third table was open at the start, openedTable_ is 3 and TabIndex becomes 2.
    if (openedTable_ > 0 && form->CurrentTable != openedTable_) {
      form->TabIndex = openedTable_ - 1;
      form->TabControl1Change();
    }
    form->Repaint();
  }
  QDialog::reject();
}

}  // namespace qor::table_windows
