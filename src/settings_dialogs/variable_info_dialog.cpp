/*
 * Lists the variables of one program unit in a grid and edits their guesses, limits, display
 * formats, units and names. rows_ maps each grid row to a variable number, and most edits go
 * straight into the live record; snapshots taken at the start let Cancel restore them. New names
 * are different: they wait in typedNames_ until accept, where CommitRenames checks them and
 * changes the records and the editor text together. When arrays are collapsed, one row stands for
 * all elements, and SpreadCollapsedRows must pass its changes on before the rows are rebuilt,
 * saved or accepted.
 */
#include "settings_dialogs/variable_info_dialog.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/file_dialogs.h"
#include "commands/variable_rename.h"
#include "core/display_attributes.h"
#include "core/neighbours.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"
#include "driver/window_services.h"
#include "platform/text_codec.h"
#include "platform/widgets/gform.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/arrays_table.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::settings_dialogs {

namespace {

QString Text(const std::string& text) { return platform::FromWindows1252(text); }

// Goes by the closing bracket alone, so X[3] counts as an element and X does not; the empty test
// comes first because back() needs at least one character.
bool IsArrayElement(const TVariableInfo& v) { return !v.Name.empty() && v.Name.back() == ']'; }

// Cuts at the first bracket: X[2,3] gives X. A name without a bracket comes back whole, since find
// then returns npos.
std::string BaseName(const std::string& name) { return name.substr(0, name.find('[')); }


// Text of the Guess cell: empty for a string variable, the other variable's name when the guess is
// linked to one, otherwise the number. A link that finds no variable falls through to the number.
// The hidden and string styles are replaced by the automatic style with 4 digits, so that a number
// still appears.
std::string GuessText(const TVariableInfo& v, const TModuleRecord& unit) {
  if (v.IsString != 0) return {};
  if (v.GuessVar != 0)
    if (const TVariableInfo* s = unit.Variable(v.GuessVar)) return s->Name;
  return FormatNumber(v.Format.Style == StyleHidden || v.Format.Style == StyleString ? TNumberFormat{StyleAutomatic, 4}
                                                                                     : v.Format,
                      v.Guess);
}

// A variable's current value as the Guess column shows it in value display: in the variable's format
// (a string variable's text for a string).
std::string ValueCellText(const TVariableInfo& v) {
  // For a string variable, Value holds the number by which GetStringValue finds the text, so it is
  // rounded to a whole number first.
  if (v.IsString != 0) return "'" + GetStringValue(std::lround(static_cast<double>(v.Value))) + "'";
  return FormatNumber(v.Format.Style == StyleHidden || v.Format.Style == StyleString ? TNumberFormat{StyleAutomatic, 4}
                                                                                     : v.Format,
                      v.Value);
}

// Serves both limit columns. As with the guess, a link to another variable shows that variable's
// name, and a link that finds nothing shows the stored limit instead.
std::string LimitCellText(const TVariableInfo& v, const TModuleRecord& unit, bool lower) {
  if (v.IsString != 0) return {};
  const std::int16_t link = lower ? v.LowerVar : v.UpperVar;
  if (link != 0)
    if (const TVariableInfo* s = unit.Variable(link)) return s->Name;
  return commands::LimitText(lower ? v.Lower : v.Upper);
}

}  // namespace

// Builds the widgets, lists the program units and only then connects the signals, so that filling
// the unit box does not build rows too early. The closing BlocksBoxChange does the first fill.
TVarInfoDlg::TVarInfoDlg(QWidget* parent, bool skipArraysRebuild) : QDialog(parent), skipArraysRebuild_(skipArraysRebuild) {
  setWindowTitle(QStringLiteral("Variable Information"));
  setObjectName(QStringLiteral("VarInfoDlg"));
  // Taken before any edit is possible: reject restores from these records, SpreadCollapsedRows
  // compares with them, and CommitRenames walks their units.
  snapshots_ = commands::TakeVariableSnapshots();

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  ShowStringsCB = new QCheckBox(QStringLiteral("Show string variables"));
  ShowArraysCB = new QCheckBox(QStringLiteral("Show array variables"));
  BlocksBox = new QComboBox;
  top->addWidget(ShowStringsCB);
  top->addWidget(BlocksBox);
  top->addWidget(ShowArraysCB);
  layout->addLayout(top);

  Grid = new QTableWidget(this);
  Grid->setColumnCount(8);
  Grid->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Guess"), QStringLiteral("Lower"),
                                   QStringLiteral("Upper"), QStringLiteral("Display"), QString(), QString(),
                                   QStringLiteral("Units")});
  Grid->verticalHeader()->hide();
  Grid->setColumnWidth(ColName, 110);
  for (int c = ColGuess; c <= ColUpper; ++c) Grid->setColumnWidth(c, 86);
  for (int c = ColStyle; c <= ColShow; ++c) Grid->setColumnWidth(c, 44);
  Grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Grid);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  UpdateBtn = new QPushButton(QStringLiteral("Update"));
  OpenBtn = new QPushButton(QStringLiteral("Open..."));
  OpenBtn->setToolTip(QStringLiteral("Open Variable Info file"));
  SaveBtn = new QPushButton(QStringLiteral("Save..."));
  SaveBtn->setToolTip(QStringLiteral("Save Variable Info file"));
  OKBtn->setDefault(true);
  for (QPushButton* b : {OKBtn, CancelBtn, UpdateBtn, OpenBtn, SaveBtn}) {
    // Push buttons in a dialog are auto-default from the start, so the one with the focus would
    // take the Enter key away from OK.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  OKBtn->setDefault(true);
  layout->addLayout(buttons);
  resize(640, 420);

  // The program units of this compilation: the main program and the MODULEs and SUBPROGRAMs it defined.
  for (const auto& unit : ModuleList) {
    if (!unit) continue;
    if (unit->IsMainProgram()) {
      // The address of the unit travels as a number in the item's data and Unit casts it back, so
      // the records must stay where they are while the dialog is open.
      BlocksBox->addItem(QStringLiteral("MAIN program"), QVariant::fromValue<qulonglong>(reinterpret_cast<qulonglong>(unit.get())));
    } else if (unit->Defined != 0 && unit->FromLibrary == 0) {
      const QString kind = unit->IsSubprogram != 0 ? QStringLiteral("Subprogram ") : QStringLiteral("Module ");
      BlocksBox->addItem(kind + Text(UpperCase1252(unit->Name)),
                         QVariant::fromValue<qulonglong>(reinterpret_cast<qulonglong>(unit.get())));
    }
  }
  // With a single unit there is nothing to choose, but the box still holds the entry that Unit
  // reads.
  BlocksBox->setVisible(BlocksBox->count() > 1);

  connect(BlocksBox, &QComboBox::currentIndexChanged, this, [this] { BlocksBoxChange(); });
  connect(ShowStringsCB, &QCheckBox::toggled, this, [this] { BuildRows(); });
  connect(ShowArraysCB, &QCheckBox::toggled, this, [this](bool on) {
    // Changes made on a collapsed row reach every element before the elements show.
    if (on) SpreadCollapsedRows(true);
    // This has to come after the spreading, which still needs the collapsed rows in rows_ to know
    // which variables to pass on.
    BuildRows();
  });
  connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int column) { CellChanged(row, column); });
  connect(OKBtn, &QPushButton::clicked, this, &TVarInfoDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TVarInfoDlg::reject);
  connect(UpdateBtn, &QPushButton::clicked, this, [this] {
    if (TModuleRecord* unit = Unit()) UpdateGuesses(unit->ModuleIndex + 1);
    BuildRows();
  });
  // Mouse events in a table are delivered to its viewport rather than to the table itself, and the
  // heading has a viewport of its own; hence two filters.
  Grid->viewport()->installEventFilter(this);
  Grid->horizontalHeader()->viewport()->installEventFilter(this);
  connect(OpenBtn, &QPushButton::clicked, this, &TVarInfoDlg::OpenClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TVarInfoDlg::SaveClick);
  BlocksBoxChange();
}

// The unit whose variables are on show. With an empty unit box it falls back to the main module;
// callers still test for null.
TModuleRecord* TVarInfoDlg::Unit() const {
  if (BlocksBox->count() == 0) return MainModule;
  return reinterpret_cast<TModuleRecord*>(BlocksBox->currentData().value<qulonglong>());
}

// Turns a grid row into the live record, so a write through the pointer takes effect at once. Rows
// outside rows_, such as the -1 Qt gives for no row, yield null.
TVariableInfo* TVarInfoDlg::RowVariable(int row) const {
  TModuleRecord* unit = Unit();
  if (unit == nullptr || row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return unit->Variable(rows_[static_cast<std::size_t>(row)]);
}

// Variable numbers start at 1, which leaves 0 free to mean that the row has no variable.
std::int32_t TVarInfoDlg::VariableOfRow(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)] : 0;
}

// True when the row shows one element on behalf of its whole array, which is the case for any
// element while the array box is unticked.
bool TVarInfoDlg::RowIsCollapsedArray(int row) const {
  const TVariableInfo* v = RowVariable(row);
  return v != nullptr && IsArrayElement(*v) && !ShowArraysCB->isChecked();
}

// Finds the record as it was when the dialog opened. Numbers start at 1 and the vector at 0, so
// variable 3 is Records[2]; a number beyond the snapshot gives null.
const TVariableInfo* TVarInfoDlg::SnapshotOf(std::int32_t k) const {
  for (const commands::TVariableSnapshot& s : snapshots_)
    if (s.Unit == Unit() && k >= 1 && static_cast<std::size_t>(k) <= s.Records.size())
      return &s.Records[static_cast<std::size_t>(k - 1)];
  return nullptr;
}

// A typed name that still waits for OK takes precedence over the record's name. Otherwise a
// collapsed array shows its base name with empty brackets, as X[] for the element X[1].
std::string TVarInfoDlg::RowName(int row) const {
  const TVariableInfo* v = RowVariable(row);
  if (v == nullptr) return {};
  if (auto it = typedNames_.find({Unit(), VariableOfRow(row)}); it != typedNames_.end()) return it->second;
  return RowIsCollapsedArray(row) ? BaseName(v->Name) + "[]" : v->Name;
}

// Looks a name up among the rows on show, ignoring case, and returns -1 when none has it. A
// collapsed row answers both to the full name of its element and to the form X[]. Names typed but
// not yet committed are not considered.
int TVarInfoDlg::RowOf(const std::string& name) const {
  const std::string upper = UpperCase1252(name);
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const TVariableInfo* v = RowVariable(r);
    if (v == nullptr) continue;
    const std::string own = UpperCase1252(v->Name);
    if (own == upper) return r;
    if (RowIsCollapsedArray(r) && BaseName(own) + "[]" == upper) return r;
  }
  return -1;
}

void TVarInfoDlg::BlocksBoxChange() {
  TModuleRecord* unit = Unit();
  // Updating the guesses needs a current solution and at least one variable in the chosen unit.
  UpdateBtn->setEnabled(SolutionCurrent && unit != nullptr && unit->VariableCount > 0);
  BuildRows();
}

// Restricts the dialog to the given variables of one unit, in the order given. Numbers unknown to
// the unit and repeats are dropped, so 4, 7, 4 becomes two rows.
void TVarInfoDlg::ShowOnly(TModuleRecord* unit, const std::vector<std::int32_t>& variables) {
  // accept reads this flag and leaves the Solution and Residuals windows open when it is set.
  BlockMode = true;
  onlyUnit_ = unit;
  only_.clear();
  for (const std::int32_t k : variables)
    if (unit != nullptr && unit->Variable(k) != nullptr && std::find(only_.begin(), only_.end(), k) == only_.end())
      only_.push_back(k);
  filling_ = true;
  for (int i = 0; i < BlocksBox->count(); ++i)
    if (reinterpret_cast<TModuleRecord*>(BlocksBox->itemData(i).value<qulonglong>()) == unit) BlocksBox->setCurrentIndex(i);
  // The list belongs to this one unit, so the user may not switch to another.
  BlocksBox->setEnabled(false);
  // every element of an array is a variable of its own here
  ShowArraysCB->setChecked(true);
  ShowStringsCB->setChecked(true);
  filling_ = false;
  // The boxes signal only when their state really changes; this call builds the restricted rows
  // even if all of them already stood right.
  BlocksBoxChange();
}

// Chooses the variable numbers for the rows and fills the grid anew. The fixed list from ShowOnly
// wins for its own unit; otherwise the two check boxes decide what VariableInfoRows returns.
void TVarInfoDlg::BuildRows() {
  TModuleRecord* unit = Unit();
  if (onlyUnit_ != nullptr && unit == onlyUnit_) {
    rows_ = only_;
  } else {
    rows_ = unit != nullptr ? commands::VariableInfoRows(*unit, ShowStringsCB->isChecked(), ShowArraysCB->isChecked())
                            : std::vector<std::int32_t>{};
  }
  // All variables of the unit are searched, not just rows_, because those the boxes currently
  // filter out are missing there and their box would otherwise be greyed.
  bool strings = false, arrays = false;
  if (unit != nullptr)
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k)
      if (const TVariableInfo* v = unit->Variable(k)) {
        strings = strings || v->IsString != 0;
        arrays = arrays || IsArrayElement(*v);
      }
  ShowStringsCB->setEnabled(strings);
  ShowArraysCB->setEnabled(arrays);
  // Setting an item emits cellChanged just as typing does; with the flag up, CellChanged does not
  // take the fill for user entries.
  filling_ = true;
  Grid->clearContents();
  Grid->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) FillRow(r);
  filling_ = false;
  // headers and values shown whole, the dialog as wide as the columns need
  results::FitGridColumns(*Grid);
  results::FitDialogToGrid(*this, *Grid);
}

// Writes a whole row afresh from its record, which makes it both the first fill and the way back
// to the stored text after a refused entry.
void TVarInfoDlg::FillRow(int row) {
  const TVariableInfo* v = RowVariable(row);
  TModuleRecord* unit = Unit();
  if (v == nullptr || unit == nullptr) return;
  // The flag is put back to its former state, not simply cleared, because BuildRows calls this in
  // a loop and needs it to stay set until its last row.
  const bool saved = filling_;
  filling_ = true;
  // Makes a new item for each cell, which the grid then owns. Only cells marked editable can be
  // typed into, so the guess and limits of a string variable are locked.
  const auto put = [&](int column, const std::string& text, bool editable) {
    auto* item = new QTableWidgetItem(Text(text));
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (column >= ColGuess && column <= ColUpper) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (column == ColName) item->setTextAlignment(Qt::AlignCenter);
    // Limits appear in italics while UnknownNo is negative in the main program. An accepted entry
    // in EnterCell sets UnknownNo to 1, and the next fill shows them upright.
    if ((column == ColLower || column == ColUpper) && v->UnknownNo < 0 && unit->IsMainProgram()) {
      QFont font = item->font();
      font.setItalic(true);
      item->setFont(font);
    }
    if (column == ColGuess && v->IsString != 0) item->setForeground(Qt::gray);
    Grid->setItem(row, column, item);
  };
  const bool collapsed = RowIsCollapsedArray(row);
  // A single element cannot be renamed while every element shows: the array is renamed on its own row.
  put(ColName, RowName(row), collapsed || !IsArrayElement(*v));
  put(ColGuess, GuessText(*v, *unit), v->IsString == 0);
  put(ColLower, LimitCellText(*v, *unit, true), v->IsString == 0);
  put(ColUpper, LimitCellText(*v, *unit, false), v->IsString == 0);
  put(ColUnits, v->Units, true);
  // Run again over the cell just written, because it may have to show the calculated value instead
  // of the guess.
  FillGuessCell(row);

  // The display columns: the style letter (S, greyed and offering no menu, for a string variable), the
  // digits (greyed for the automatic and string styles and for a hidden variable, blank for a string) and
  // the highlight letter; a hidden variable shows no letters (its menus still offer every choice).
  const TDisplayAttributes attributes = UnpackDisplayFormatCode(v->DisplayFormatCode);
  // A highlight of 0 means hidden. An index of -1 with an empty placeholder then leaves the style
  // and highlight boxes blank although their lists are complete.
  const bool hidden = attributes.Highlight == 0;
  const auto greyed = [](QComboBox* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::ButtonText, Qt::gray);
    p.setColor(QPalette::Text, Qt::gray);
    box->setPalette(p);
  };
  auto* style = new QComboBox;
  style->setPlaceholderText(QString());
  if (v->IsString != 0) {
    style->addItem(QStringLiteral("S"));
    style->setCurrentIndex(0);
    style->setEnabled(false);
  } else {
    for (const char* s : {"A", "F", "E"}) style->addItem(QString::fromLatin1(s));
    // The positions A, F and E are 0, 1 and 2; the handler below turns them back into styles and
    // must keep the same order.
    style->setCurrentIndex(hidden ? -1 : v->Format.Style == StyleFixed ? 1 : v->Format.Style == StyleExponential ? 2 : 0);
  }
  auto* digits = new QComboBox;
  digits->setPlaceholderText(QString());
  for (int d = 0; d <= 9; ++d) digits->addItem(QString::number(d));
  // The index equals the number of digits, so it is held to the ten entries 0 to 9; a stored 12
  // shows as 9.
  digits->setCurrentIndex(v->IsString != 0 ? -1 : std::clamp<int>(v->Format.Digits, 0, 9));
  digits->setEnabled(v->IsString == 0 && v->Format.Style != StyleAutomatic);
  if (hidden) greyed(digits);
  auto* show = new QComboBox;
  show->setPlaceholderText(QString());
  for (const char* s : {"Hidden", "N", "U", "B", "X"}) show->addItem(QString::fromLatin1(s));
  show->setCurrentIndex(hidden ? -1 : std::clamp<int>(attributes.Highlight, 0, 4));
  Grid->setCellWidget(row, ColStyle, style);
  Grid->setCellWidget(row, ColDigits, digits);
  Grid->setCellWidget(row, ColShow, show);
  // activated comes only from a choice by the user, not from setCurrentIndex, so these handlers
  // need no test of filling_.
  connect(style, &QComboBox::activated, this, [this, row](int index) {
    SetRowStyle(row, index == 1 ? StyleFixed : index == 2 ? StyleExponential : StyleAutomatic);
  });
  connect(digits, &QComboBox::activated, this, [this, row](int index) { SetRowDigits(row, index); });
  connect(show, &QComboBox::activated, this, [this, row](int index) { SetRowHighlight(row, index); });
  filling_ = saved;
}

// Replaces only the text of the existing item, so its colour, alignment and flags survive the
// switch between guesses and values.
void TVarInfoDlg::FillGuessCell(int row) {
  const TVariableInfo* v = RowVariable(row);
  TModuleRecord* unit = Unit();
  QTableWidgetItem* item = Grid->item(row, ColGuess);
  if (v == nullptr || unit == nullptr || item == nullptr) return;
  const bool saved = filling_;
  filling_ = true;
  item->setText(Text(showValues_ ? ValueCellText(*v) : GuessText(*v, *unit)));
  filling_ = saved;
}

// Switches what the Guess column displays without touching a record. A repeated call with the same
// state returns at once, which spares the grid a needless pass.
void TVarInfoDlg::SetShowValues(bool on) {
  if (on == showValues_) return;
  showValues_ = on;
  if (QTableWidgetItem* header = Grid->horizontalHeaderItem(ColGuess))
    header->setText(on ? QStringLiteral("Value") : QStringLiteral("Guess"));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) FillGuessCell(r);
}

// Handles the temporary display of values: a right press on the Guess column starts it, a left
// press during it takes over a value, and a release ends it. Handled events return true and go no
// further; everything else goes on to QDialog.
bool TVarInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  // The column's heading is the column's too: the mouse on it acts as on its cells. A button pressed
  // while another holds the heading comes to the heading's window, so the cell is the one under the
  // pointer, wherever the press was delivered.
  QWidget* heading = Grid->horizontalHeader()->viewport();
  if (watched == Grid->viewport() || watched == heading) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A position on the heading is measured from the heading's own corner, so it goes by way of
      // screen coordinates into those of the grid before the row and column are looked up.
      const QPoint at = watched == heading ? Grid->viewport()->mapFromGlobal(heading->mapToGlobal(mouse->position().toPoint()))
                                           : mouse->position().toPoint();
      const int row = Grid->rowAt(at.y());
      const int column = Grid->columnAt(at.x());
      if (mouse->button() == Qt::RightButton && column == ColGuess) {
        // holding the right button on the Guess column shows the values of the last calculation
        SetShowValues(true);
        return true;
      }
      if (showValues_ && mouse->button() == Qt::LeftButton && column == ColGuess) {
        // a left click on a row while the values show makes that value the guess
        if (TVariableInfo* v = RowVariable(row); v != nullptr && v->IsString == 0) {
          v->Guess = v->Value;
          // The link must go as well, or the cell would go on showing the linked variable's name
          // instead of the copied number. The new guess appears once the button is released.
          v->GuessVar = 0;
        }
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease && showValues_) {
      // releasing any button while the values show brings the guesses back
      SetShowValues(false);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Stores the style picked for a numeric variable; string variables have no choice and are left
// alone.
void TVarInfoDlg::SetRowStyle(int row, std::uint8_t style) {
  TVariableInfo* v = RowVariable(row);
  if (v == nullptr || v->IsString != 0) return;
  v->Format.Style = style;
  TDisplayAttributes attributes = UnpackDisplayFormatCode(v->DisplayFormatCode);
  // Picking a style for a hidden variable also makes it visible, by raising its highlight from 0
  // to 1, the entry N. Unpacking and packing keeps the other display attributes.
  if (attributes.Highlight == 0) {
    attributes.Highlight = 1;
    v->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(attributes));
  }
  FillRow(row);
}

// Sets the number of digits within 0 to 9 and keeps the style; the refill shows the number format
// at work in the Guess cell.
void TVarInfoDlg::SetRowDigits(int row, int digits) {
  TVariableInfo* v = RowVariable(row);
  if (v == nullptr || v->IsString != 0) return;
  v->Format.Digits = static_cast<std::int16_t>(std::clamp(digits, 0, 9));
  FillRow(row);
}

// The position in the list is the highlight code itself, with 0 for hidden. Unlike style and
// digits, this applies to string variables too.
void TVarInfoDlg::SetRowHighlight(int row, int highlight) {
  TVariableInfo* v = RowVariable(row);
  if (v == nullptr) return;
  TDisplayAttributes attributes = UnpackDisplayFormatCode(v->DisplayFormatCode);
  attributes.Highlight = std::clamp(highlight, 0, 4);
  v->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(attributes));
  FillRow(row);
}

// Passes on what the user typed, and drops the signals caused by the dialog's own writing into the
// grid.
void TVarInfoDlg::CellChanged(int row, int column) {
  if (filling_) return;
  const QTableWidgetItem* item = Grid->item(row, column);
  if (item == nullptr) return;
  EnterCell(row, column, platform::ToWindows1252(item->text()));
}

// Takes a text for one cell and returns whether it was accepted. Names are only noted, units are
// stored directly, and guesses and limits are read, tried and checked. A refused entry has its row
// refilled from the record, except for an unknown variable name, which stays in the cell to be
// corrected.
bool TVarInfoDlg::EnterCell(int row, int column, const std::string& text) {
  TVariableInfo* v = RowVariable(row);
  TModuleRecord* unit = Unit();
  if (v == nullptr || unit == nullptr) return false;
  if (column == ColName) {
    const bool collapsed = RowIsCollapsedArray(row);
    if (!collapsed && IsArrayElement(*v)) {
      FillRow(row);
      return false;
    }
    // Blanks at the ends are dropped and the name is cut to 30 characters. It goes into
    // typedNames_, not into the record, so lookups keep working with the old name until OK. Typing
    // the shown name again, or nothing, withdraws the rename.
    const std::string typed = TrimBlanks(text).substr(0, 30);
    const std::string shown = collapsed ? BaseName(v->Name) + "[]" : v->Name;
    if (typed == shown || typed.empty())
      typedNames_.erase({unit, VariableOfRow(row)});
    else
      typedNames_[{unit, VariableOfRow(row)}] = typed;
    // Once an element's row is renamed the rows may not switch between collapsed and expanded arrays.
    if (collapsed && ShowArraysCB->isVisible()) ShowArraysCB->setEnabled(false);
    FillRow(row);
    return true;
  }
  if (column == ColUnits) {
    v->Units = text.substr(0, 30);
    // The units now come from the user, so the automatic mark is taken off along with the change.
    v->UnitsAutomatic = 0;
    FillRow(row);
    return true;
  }
  if (column < ColGuess || column > ColUpper || v->IsString != 0) {
    FillRow(row);
    return false;
  }
  // A fresh entry in a guess or limit cell ends any earlier wait, so accept is no longer held back
  // by it.
  pendingRow_ = pendingColumn_ = -1;
  // Kept whole because the entry changes a number, a link and possibly UnknownNo, and all of them
  // must go back if the limits check fails.
  const TVariableInfo before = *v;
  const commands::TGuessOrLimitEntry entry = commands::ReadGuessOrLimitEntry(text);
  Extended value = 0;
  std::int16_t link = 0;
  if (entry.Kind == commands::TGuessOrLimitEntry::Bad) {
    // A text that is no number changes nothing.
    RateLimitedBeep();
    FillRow(row);
    return false;
  }
  if (entry.Kind == commands::TGuessOrLimitEntry::VariableName) {
    const int source = RowOf(entry.Name);
    if (source < 0) {
      // The name of no shown variable: the cell waits for a number or a known name.
      pendingRow_ = row;
      pendingColumn_ = column;
      return false;
    }
    const TVariableInfo* s = RowVariable(source);
    // A source without a calculated value lends its guess instead: with Value equal to NoValue and
    // a guess of 300, the cell takes 300.
    value = s->Value == NoValue ? s->Guess : s->Value;
    link = static_cast<std::int16_t>(VariableOfRow(source));
  } else {
    value = entry.Value;
  }
  if (v->UnknownNo < 0) v->UnknownNo = 1;
  // Number and link are stored as a pair. For a typed number link is 0, which removes a link left
  // by an earlier entry.
  switch (column) {
    case ColGuess: v->Guess = value; v->GuessVar = link; break;
    case ColLower: v->Lower = value; v->LowerVar = link; break;
    default: v->Upper = value; v->UpperVar = link; break;
  }
  // The check looks at the record as a whole, so the entry has to be in place before it can be
  // tested.
  if (commands::CheckVariableLimits(*v) != 0) {
    // A lower limit above the upper one or a guess outside the limits: the entry is refused.
    MessageParams[1] = v->Name;
    // The texts are made while the refused numbers are still in the record; restoring it first
    // would put the old ones into the message.
    MessageParams[2] = FormatNumber(TNumberFormat{StyleAutomatic, 4}, v->Guess);
    MessageParams[3] = commands::LimitText(v->Lower);
    MessageParams[4] = commands::LimitText(v->Upper);
    ShowMessageBox(MessageTextOf(msg::GuessValueNotWithinSpecified), MsgError, true);
    *v = before;
    FillRow(row);
    return false;
  }
  FillRow(row);
  return true;
}

// Passes the changes made on collapsed rows to the other elements of each array, measured against
// the snapshot of the row's own variable. Callers say whether the rows are collapsed; if not, each
// element has its own row and nothing is spread.
void TVarInfoDlg::SpreadCollapsedRows(bool collapsed) {
  TModuleRecord* unit = Unit();
  if (unit == nullptr || !collapsed) return;
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const TVariableInfo* v = RowVariable(r);
    const TVariableInfo* before = SnapshotOf(VariableOfRow(r));
    if (v != nullptr && before != nullptr && IsArrayElement(*v))
      commands::SpreadArrayChanges(*unit, VariableOfRow(r), *before);
  }
}

// Runs in a fixed order: spread the collapsed rows, commit the renames, then record the macro and
// refresh the windows. The spreading must come first because CommitRenames rebuilds rows_.
void TVarInfoDlg::accept() {
  // A cell still waiting for a known name keeps the dialog open, and the cursor returns to it.
  if (pendingRow_ >= 0) {
    RateLimitedBeep();
    Grid->setCurrentCell(pendingRow_, pendingColumn_);
    return;
  }
  SpreadCollapsedRows(!ShowArraysCB->isChecked());
  // After a refused rename the dialog stays open, before any macro line is recorded or any window
  // closed or rebuilt.
  if (!CommitRenames()) return;
  if (RecordingMacro)
    for (const std::string& line : commands::VarInfoMacroLines(snapshots_)) RecordMacroLine(line);
  // What the result windows show no longer holds: the Solution and Residuals windows close, and the
  // Arrays table is built again with the new names, units and formats.
  if (!BlockMode)
    for (QWidget* w : QApplication::allWidgets())
      if (auto* form = dynamic_cast<shell::TGForm*>(w);
          form != nullptr && (form->Tag() == shell::TagSolution || form->Tag() == shell::TagResiduals) && form->Shown())
        form->Hide();
  // The Arrays table is rebuilt only if it exists and the creator of the dialog did not ask to
  // leave it out.
  if (!skipArraysRebuild_ && TableForm(TableArrays) != nullptr) {
    BuildArraysTable(UnitOfLastCalculation(), false);
    table_windows::SyncTableWindows();
  }
  // the tables' column titles show the new names and units
  for (std::int32_t kind = TableParametric; kind <= TableIntegral; ++kind)
    if (table_windows::TTableWindow* window = table_windows::TableWindow(kind, false)) window->Repaint();
  ProblemUnchanged = false;
  QDialog::accept();
}

// Applies the names waiting in typedNames_, unit by unit. Each is checked, put to the user and
// then changed in the records and in a copy of the editor text. The first name that fails its
// check stops the whole run and gives false; a name the user declines is merely dropped.
bool TVarInfoDlg::CommitRenames() {
  bool renamed = false;
  const bool collapsedRows = !ShowArraysCB->isChecked();
  TEquationEditor* editor = CurrentNeighbours().Editor;
  std::string text = editor != nullptr ? editor->Text() : std::string();
  const std::string textBefore = text;
  bool refused = false;
  for (const commands::TVariableSnapshot& s : snapshots_) {
    TModuleRecord& unit = *s.Unit;
    // Declared inside the loop, so an answer of All does not carry over from one unit to the next.
    bool yesToAll = false;
    for (std::int32_t i = 1; i <= unit.SortedCount && static_cast<std::size_t>(i) < unit.SortedVariables.size() && !refused;
         ++i) {
      const std::int32_t k = unit.SortedVariables[static_cast<std::size_t>(i)];
      const auto typed = typedNames_.find({&unit, k});
      const TVariableInfo* v = unit.Variable(k);
      if (typed == typedNames_.end() || v == nullptr) continue;
      const bool isArray = collapsedRows && IsArrayElement(*v);
      const std::string oldName = isArray ? BaseName(v->Name) + "[]" : v->Name;
      std::string newName = typed->second;
      // The brackets may be left out when renaming a collapsed array: Y typed over X[] is treated
      // as Y[].
      if (isArray && newName.find('[') == std::string::npos) newName += "[]";
      if (newName == oldName) {
        typedNames_.erase(typed);
        continue;
      }
      std::int32_t error = commands::CheckRename(unit, oldName, newName);
      if (error == 0 && isArray) {
        // An array may not take the name of another array: its elements would collide.
        const std::string prefix = UpperName30(BaseName(newName)) + "[";
        // Searching backwards from position 0 tests whether a name starts with the prefix. The
        // bracket belongs to the prefix, so Y[ matches Y[1] but not YY[1].
        for (std::int32_t j = 1; j <= unit.VariableCount && error == 0; ++j)
          if (const TVariableInfo* other = unit.Variable(j); other != nullptr && other->UpperName.rfind(prefix, 0) == 0) {
            error = msg::VariableCannotChangedBecause;
            MessageParams[1] = oldName;
            MessageParams[2] = newName;
          }
      }
      if (error != 0) {
        ShowMessageBox(MessageTextOf(error), MsgError, true);
        // The cursor goes to the row of the refused name, found by its old name because the record
        // has not changed.
        const int row = RowOf(oldName);
        if (row >= 0) Grid->setCurrentCell(row, ColName);
        refused = true;
        break;
      }
      int answer = MrYes;
      if (!yesToAll) {
        answer = ShowMessageBox(commands::RenameQuestion(unit, oldName, newName, isArray), MsgInfoYesNoAll, false);
        if (answer == MrAll) yesToAll = true;
      }
      if (isArray) yesToAll = true;
      if (answer != MrYes && answer != MrAll) {
        // Forgetting the typed name lets the rebuilt row show the old one again.
        typedNames_.erase(typed);
        continue;
      }
      renamed = true;
      // HeaderPosition counts from 1 and text offsets from 0, so a header at 121 starts the search
      // at 120; 0 and 1 both give the beginning of the text.
      const std::int32_t from = std::max<std::int32_t>(0, unit.HeaderPosition - 1);
      // The main program runs to the end of the text.
      const std::int32_t to = unit.IsMainProgram() ? static_cast<std::int32_t>(text.size())
                                                   : std::max<std::int32_t>(unit.EndPosition + 1, from);
      // For an array the bracket is part of the text searched for, so renaming X[] concerns X[ and
      // not a plain variable X.
      if (isArray) {
        const std::string oldBase = BaseName(oldName), newBase = BaseName(newName);
        commands::RenameArrayRecords(unit, oldBase, newBase);
        commands::ReplaceNameInText(text, from, to, oldBase + "[", newBase + "[", true);
      } else {
        commands::RenameVariableRecord(unit, k, newName);
        commands::ReplaceNameInText(text, from, to, oldName, newName, false);
      }
      typedNames_.erase(typed);
    }
    if (refused) break;
  }
  // The editor gets the finished text in one step, and only if it differs. This also runs after a
  // refusal, so renames already made in the records reach the equations too.
  if (editor != nullptr && text != textBefore) editor->SetText(text);
  if (renamed) {
    // The Parametric table headings are brought into line with the new names, and the last
    // solution stops counting as current.
    commands::RenameParametricHeaders();
    SolutionCurrent = false;
  }
  // Rebuilt on every outcome, since renamed, declined and refused names all affect what the rows
  // show.
  BuildRows();
  return !refused;
}

// Restores the records of all units in the snapshots, not just the one on show. Typed names need
// no undoing, as they have not reached the records.
void TVarInfoDlg::reject() {
  commands::RestoreVariableSnapshots(snapshots_);
  QDialog::reject();
}

bool TVarInfoDlg::OpenVarInfoFile(const std::string& name) {
  TModuleRecord* unit = Unit();
  if (unit == nullptr) return false;
  // Cleared before reading, so that an error number left by earlier work is not taken for one from
  // this file.
  ErrorNumber = 0;
  const bool ok = commands::ReadVarInfoIntoUnit(name, *unit);
  // The grid is rebuilt even when reading fails, so it shows the records as the attempt left them.
  BuildRows();
  return ok;
}

// Writes the records of the unit on show. With collapsed arrays, the changes are first spread to
// all elements, otherwise the file would hold them for one element only.
bool TVarInfoDlg::SaveVarInfoFile(const std::string& name) {
  TModuleRecord* unit = Unit();
  if (unit == nullptr) return false;
  // The in-place editor's text first, then the file.
  SpreadCollapsedRows(!ShowArraysCB->isChecked());
  return commands::WriteVarInfoFileOf(name, *unit, ProblemFile);
}

void TVarInfoDlg::OpenClick() {
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open Variable Information"), QString::fromLocal8Bit(DialogStartFolder()),
                                                    QStringLiteral("Variable Info files (*.VAR *.var);;Text files (*.TXT *.txt);;All files (*)"));
  // An empty name means the user cancelled; the remembered folder and the records then stay as
  // they are.
  if (name.isEmpty()) return;
  RememberDialogChoice(platform::ToWindows1252(name));
  OpenVarInfoFile(platform::ToWindows1252(name));
}

void TVarInfoDlg::SaveClick() {
  QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save Variable Information"), QString::fromLocal8Bit(DialogStartFolder()),
                                              QStringLiteral("Variable Info files (*.VAR *.var);;Text files (*.TXT *.txt);;All files (*)"));
  if (name.isEmpty()) return;
  RememberDialogChoice(platform::ToWindows1252(name));
  // A name without any dot gets the ending .VAR, so pump becomes pump.VAR while pump.txt is kept.
  if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".VAR");
  SaveVarInfoFile(platform::ToWindows1252(name));
}

}  // namespace qor::settings_dialogs
