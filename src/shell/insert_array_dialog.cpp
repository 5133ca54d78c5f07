/*
 * Edits an array of the equations in a grid and writes it back as a block of text.
 * InsertModifyArray has changed equations checked, opens the dialog on a copy of the text and,
 * after OK, puts the dialog's result into the memo. The dialog takes its names and values from the
 * unit of the last calculation, and ResizeGrid keeps the grid and the two spin boxes at the same
 * size. OKBtnClick collects the cells and leaves the new text in result_. LastArrayName outlives
 * the dialog, so the next opening can start with the same array.
 */
#include "shell/insert_array_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <set>

#include "commands/program_mode.h"
#include "driver/window_services.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "platform/text_codec.h"
#include "shell/array_block.h"
#include "shell/equation_form.h"
#include "shell/calculator_window.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"

namespace qor::shell {

namespace {

// The leading "-" marks that no name was given: WriteHeaders and OKBtnClick test for it. An
// accepted name starts with a letter, so the two cannot be confused.
const QString EnterName = QStringLiteral("-> Enter Array Name");
// Bounds each dimension in the spin boxes, in ResizeGrid and for the subscripts LoadArray accepts.
constexpr int MaxArraySize = 200;

// Used to compare names regardless of case. The characters pass as unsigned, because toupper is
// undefined for negative values, which accented letters can have.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The array names of the unit: the part before "[" of each subscripted variable.
std::set<std::string> ArrayNames(const TModuleRecord* unit) {
  // The set drops repeats and sorts: X[1], X[2] and B[1] give B and X.
  std::set<std::string> names;
  if (unit == nullptr) return names;
  // Variables are numbered from 1, up to and including VariableCount.
  for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
    const TVariableInfo* v = unit->Variable(k);
    if (v == nullptr || v->Name.empty() || v->Name[0] == '@') continue;
    const std::size_t bracket = v->Name.find('[');
    // A name that begins with the bracket has nothing before it and is left out.
    if (bracket != std::string::npos && bracket > 0) names.insert(v->Name.substr(0, bracket));
  }
  return names;
}

// A name the equations accept for an array: a letter, then letters, digits and "_", at most 30 characters.
bool ValidArrayName(const std::string& name) {
  // The empty test comes first, as name[0] is read later in the same condition.
  if (name.empty() || name.size() > 30 || std::isalpha(static_cast<unsigned char>(name[0])) == 0) return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

void InfoBox(std::int32_t id) { ShowMessageBox(MessageTextOf(id), MsgInfo, true); }

}  // namespace

TInsertArrayDlg::TInsertArrayDlg(QWidget* parent, std::string equationsText)
    : QDialog(parent), text_(std::move(equationsText)) {
  setObjectName(QStringLiteral("InsertArrayDlg"));
  setWindowTitle(QStringLiteral("Insert/Modify Array"));
  names_ = new QComboBox(this);
  names_->setObjectName(QStringLiteral("ArrayNameList"));
  names_->setEditable(true);
  rows_ = new QSpinBox(this);
  rows_->setObjectName(QStringLiteral("RowEdit"));
  rows_->setRange(1, MaxArraySize);
  columns_ = new QSpinBox(this);
  columns_->setObjectName(QStringLiteral("ColEdit"));
  columns_->setRange(1, MaxArraySize);
  grid_ = new QTableWidget(10, 1, this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->installEventFilter(this);
  copy_ = new QPushButton(QStringLiteral("Copy"), this);
  copy_->setObjectName(QStringLiteral("CopyButton"));
  copy_->setToolTip(QStringLiteral("Copy the selected cells"));
  // Buttons in a dialog are otherwise candidates for the Enter key, which could then copy or
  // paste.
  copy_->setAutoDefault(false);
  paste_ = new QPushButton(QStringLiteral("Paste"), this);
  paste_->setObjectName(QStringLiteral("PasteButton"));
  paste_->setToolTip(QStringLiteral("Paste numbers from the clipboard"));
  paste_->setAutoDefault(false);
  auto* clipButtons = new QHBoxLayout;
  clipButtons->addWidget(copy_);
  clipButtons->addWidget(paste_);
  clipButtons->addStretch();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Array name"), names_);
  form->addRow(QStringLiteral("Rows"), rows_);
  form->addRow(QStringLiteral("Columns"), columns_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(clipButtons);
  layout->addWidget(grid_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKBtnClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // a typed name is in the column headers at once
  connect(names_, &QComboBox::editTextChanged, this, [this] { WriteHeaders(); });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyButtonClick(); });
  connect(paste_, &QPushButton::clicked, this, [this] { PasteButtonClick(); });
  connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(rows_, &QSpinBox::valueChanged, this, [this](int n) { ResizeGrid(n, grid_->columnCount()); });
  connect(columns_, &QSpinBox::valueChanged, this, [this](int n) { ResizeGrid(grid_->rowCount(), n); });
  connect(names_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Entry 0 is the prompt, so there is nothing to load for it.
    if (index > 0) LoadArray(platform::ToWindows1252(names_->itemText(index)));
    WriteHeaders();
  });

  // The names, the last one chosen first when it is there.
  const std::set<std::string> names = ArrayNames(UnitOfLastCalculation());
  // Adding the first item to an empty list makes it current, which would run the handlers above
  // before the list is complete.
  names_->blockSignals(true);
  names_->addItem(EnterName);
  // Falls back to the first array, or to the prompt at 0 when there are none. With names A, B, C
  // and "b" as the last one, the list holds 3 entries once B is added, so chosen becomes 2.
  int chosen = names.empty() ? 0 : 1;
  for (const std::string& name : names) {
    names_->addItem(platform::FromWindows1252(name));
    if (Upper(name) == Upper(LastArrayName)) chosen = names_->count() - 1;
  }
  names_->blockSignals(false);
  ResizeGrid(10, 1);
  names_->setCurrentIndex(chosen);
  if (chosen > 0) LoadArray(platform::ToWindows1252(names_->itemText(chosen)));
  WriteHeaders();
  copy_->setEnabled(false);
  UpdateButtons();
}

void TInsertArrayDlg::UpdateButtons() {
  const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
  int cells = 0;
  for (const QTableWidgetSelectionRange& range : ranges) cells += range.rowCount() * range.columnCount();
  // The button needs at least two cells, but Ctrl+C calls CopyButtonClick directly and can copy a
  // single one.
  copy_->setEnabled(cells > 1);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // The clipboard is looked at only when this method runs, so the state can be out of date;
  // PasteButtonClick tests for text again.
  paste_->setEnabled(data != nullptr && data->hasText());
}

void TInsertArrayDlg::CopyButtonClick() {
  const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
  // Without a selection the current cell alone is copied. Both values are -1 when there is no
  // current cell, which the test below catches.
  int top = grid_->currentRow(), left = grid_->currentColumn(), bottom = top, right = left;
  if (!ranges.isEmpty()) {
    // The grid allows one contiguous selection, so the first range is the whole of it.
    top = ranges.front().topRow();
    left = ranges.front().leftColumn();
    bottom = ranges.front().bottomRow();
    right = ranges.front().rightColumn();
  }
  if (top < 0 || left < 0) return;
  std::vector<std::vector<std::string>> cells;
  for (int i = top; i <= bottom; ++i) {
    std::vector<std::string> row;
    for (int j = left; j <= right; ++j) {
      const QTableWidgetItem* item = grid_->item(i, j);
      // A cell that was never filled has no item; it gives an empty text so that the rows stay
      // equally long.
      row.push_back(item != nullptr ? platform::ToWindows1252(item->text()) : std::string());
    }
    cells.push_back(std::move(row));
  }
  QClipboard* clipboard = QApplication::clipboard();
  if (clipboard == nullptr) {
    ShowMessageBox(MessageTextOf(msg::InsufficientMemoryCopyCommand), MsgInfo, true);
    return;
  }
  clipboard->setText(platform::FromWindows1252(ArrayCopyText(cells)));
  grid_->clearSelection();
  grid_->setCurrentCell(top, left);
  UpdateButtons();
}

void TInsertArrayDlg::PasteButtonClick() {
  const QMimeData* data = QApplication::clipboard() != nullptr ? QApplication::clipboard()->mimeData() : nullptr;
  if (data == nullptr) {
    ShowMessageBox(MessageTextOf(msg::MemoryErrorDuringExecution), MsgError, false);
    return;
  }
  if (!data->hasText()) return;
  // Pasting starts at the current cell, or at the top left when there is none, since max turns -1
  // into 0. The grid's size goes along with the text.
  const TArrayPaste paste =
      ArrayPasteCells(platform::ToWindows1252(data->text()), std::max(grid_->currentRow(), 0),
                      std::max(grid_->currentColumn(), 0), grid_->rowCount(), grid_->columnCount(), DecimalSeparator);
  for (const TArrayPasteCell& cell : paste.Cells)
    grid_->setItem(cell.Row, cell.Column, new QTableWidgetItem(platform::FromWindows1252(cell.Text)));
  // The beep follows the loop, so cells that were accepted stay in the grid even when others were
  // refused.
  if (paste.Refused) RateLimitedBeep();
}

bool TInsertArrayDlg::eventFilter(QObject* watched, QEvent* event) {
  // the dialog takes Ctrl+C, Ctrl+V and Enter before the grid does
  if (watched == grid_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool copy = key->matches(QKeySequence::Copy), paste = key->matches(QKeySequence::Paste);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepting the override makes Qt send the keys as an ordinary key press instead of firing a
      // shortcut of the same keys elsewhere. That key press then comes through this filter and is
      // handled below.
      if (copy || paste) event->accept();
      return false;
    }
    if (copy) {
      CopyButtonClick();
      return true;
    }
    if (paste) {
      PasteButtonClick();
      return true;
    }
    // Moves down one row and stays put in the last: with 10 rows, row 9 gives 10 < 10, which is
    // false. The key is consumed either way, so it does not go on to the dialog's default button.
    if (enter) {  // while a cell is edited its editor has the keys
      if (grid_->currentRow() + 1 < grid_->rowCount())
        grid_->setCurrentCell(grid_->currentRow() + 1, std::max(grid_->currentColumn(), 0));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TInsertArrayDlg::ResizeGrid(int rows, int columns) {
  rows = std::clamp(rows, 1, MaxArraySize);
  columns = std::clamp(columns, 1, MaxArraySize);
  // The grid takes its new size before the spin boxes, whose handlers read the other dimension
  // from the grid. Going from 10 by 1 to 5 by 3, setting rows_ to 5 calls back with 5 and the new
  // 3; the old column count would undo the change. The comparisons below end the recursion.
  grid_->setRowCount(rows);
  grid_->setColumnCount(columns);
  if (rows_->value() != rows) rows_->setValue(rows);
  if (columns_->value() != columns) columns_->setValue(columns);
  WriteHeaders();
}

void TInsertArrayDlg::WriteHeaders() {
  const QString name = names_->currentText();
  // Also true for anything typed that starts with "-", which OKBtnClick refuses.
  const bool unnamed = name.startsWith(QLatin1Char('-'));
  QStringList rowHeaders, columnHeaders;
  for (int i = 1; i <= grid_->rowCount(); ++i) rowHeaders << QStringLiteral("Row %1").arg(i);
  for (int j = 1; j <= grid_->columnCount(); ++j) {
    if (unnamed) {
      columnHeaders << QStringLiteral("Column %1").arg(j);
    } else if (grid_->columnCount() == 1) {
      // One column is written with a single subscript, X[i], and three as X[i,1] to X[i,3].
      // LoadArray reads a single subscript as column 1 to match.
      columnHeaders << name + QStringLiteral("[i]");
    } else {
      columnHeaders << name + QStringLiteral("[i,%1]").arg(j);
    }
  }
  grid_->setVerticalHeaderLabels(rowHeaders);
  grid_->setHorizontalHeaderLabels(columnHeaders);
}

// Collects the matching elements first and fills the grid afterwards, because the size is known
// only when the last variable has been seen.
void TInsertArrayDlg::LoadArray(const std::string& name) {
  const TModuleRecord* unit = UnitOfLastCalculation();
  if (unit == nullptr) return;
  const std::string upper = Upper(name.substr(0, 30));
  struct TCell {
    int Row, Column;
    QString Text;
  };
  std::vector<TCell> cells;
  int maxRow = 0, maxColumn = 0;
  for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
    const TVariableInfo* v = unit->Variable(k);
    if (v == nullptr || v->Name.empty() || v->Name[0] == '@') continue;
    const std::size_t open = v->Name.find('[');
    const std::size_t close = v->Name.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (Upper(v->Name.substr(0, open)) != upper) continue;
    // The indices: integers separated by ",", read up to the first part that is none.
    std::vector<int> indices;
    // For X[3,12] the brackets are at 1 and 6, so this takes 4 characters from position 2: "3,12".
    // The loop then reads 3 up to the comma and 12 up to the end, and stops after two indices.
    std::string inside = v->Name.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    while (start <= inside.size() && indices.size() < 2) {
      std::size_t comma = inside.find(',', start);
      if (comma == std::string::npos) comma = inside.size();
      const std::string part = inside.substr(start, comma - start);
      // Only digits pass, so signs and blanks end the reading; at most 4 of them keeps stoi within
      // range.
      if (part.empty() || !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) ||
          part.size() > 4)
        break;
      indices.push_back(std::stoi(part));
      start = comma + 1;
    }
    if (indices.empty()) continue;
    const int row = indices[0];
    const int column = indices.size() > 1 ? indices[1] : 1;
    if (row < 1 || column < 1 || row > MaxArraySize || column > MaxArraySize) continue;
    // Elements without a value to show count towards the size as well, so their cells are there
    // but empty.
    maxRow = std::max(maxRow, row);
    maxColumn = std::max(maxColumn, column);
    // Only a value its equation set at compile time (a constant) is shown.
    if (v->UnknownNo == -1) cells.push_back({row, column, platform::FromWindows1252(FormatNumber(v->Format, v->Value))});
  }
  // With no element found, the grid keeps its size and whatever was typed into it.
  if (maxRow < 1 || maxColumn < 1) return;
  // Old items go before the new ones are set; otherwise cells of the previous array would show
  // where this one has no value.
  grid_->clearContents();
  ResizeGrid(maxRow, maxColumn);
  // Subscripts start at 1 and the grid at 0: X[3,12] goes to row 2, column 11.
  for (const TCell& cell : cells) grid_->setItem(cell.Row - 1, cell.Column - 1, new QTableWidgetItem(cell.Text));
}

void TInsertArrayDlg::OKBtnClick() {
  const std::string name = platform::ToWindows1252(names_->currentText().trimmed());
  // Remembered before the checks, so a refused name is kept too. One that matches no array just
  // leaves the constructor on its default choice.
  LastArrayName = name.substr(0, 30);
  // Returning without accept keeps the dialog open with its cells. An empty name passes this test
  // and is refused by the next one, with the other message.
  if (!name.empty() && name[0] == '-') {
    InfoBox(msg::EnterArrayName);
    return;
  }
  if (!ValidArrayName(name)) {
    InfoBox(msg::EnterValidNameWithout);
    return;
  }
  std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(grid_->rowCount()));
  for (int i = 0; i < grid_->rowCount(); ++i)
    for (int j = 0; j < grid_->columnCount(); ++j) {
      const QTableWidgetItem* item = grid_->item(i, j);
      cells[static_cast<std::size_t>(i)].push_back(item != nullptr ? platform::ToWindows1252(item->text()) : std::string());
    }
  // Lines end where the Equations window would have to wrap them.
  std::size_t width = 80;
  // The width is counted in characters: 900 pixels with a character width of 8 give 900 / 10 = 90.
  // It is never below 20, and stays 80 when the parent is not the main window.
  if (const auto* w = dynamic_cast<TQOR_D*>(parentWidget()); w != nullptr && w->Equations() != nullptr)
    width = std::max<std::size_t>(20, static_cast<std::size_t>(w->Equations()->Memo()->viewport()->width()) /
                                          static_cast<std::size_t>(ScreenCharWidth + 2));
  // Set before accept, because the caller reads the result once the dialog has closed with
  // Accepted.
  result_ = PlaceArrayBlock(text_, name, ArrayBlockLines(name, cells, StatementSeparator, width));
  accept();
}

void InsertModifyArray(TQOR_D& window) {
  // Cleared so that the test below sees only an error of this check, not one left from earlier.
  ErrorNumber = 0;
  TOwnerDrawMemo* memo = window.Equations()->Memo();
  // The dialog offers the arrays of the compiled equations: equations changed since the last compile are
  // checked first.
  if (!EquationsChecked) CheckEquationsIfChanged(commands::ProgramRunMode(), true, true);
  // Drops the memo's undo history, even when the check has failed and no dialog follows.
  memo->document()->clearUndoRedoStacks();
  if (ErrorNumber != 0) return;
  TInsertArrayDlg dialog(&window, memo->Text());
  // Cancel leaves the text and both flags as they were.
  if (RunModal(dialog) != QDialog::Accepted) return;
  memo->SetText(dialog.ResultText());
  // The problem now counts as changed and its equations as unchecked, so the next call of this
  // command checks them again before listing arrays.
  ProblemUnchanged = false;
  EquationsChecked = false;
}

void RegisterInsertArrayCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  const commands::TCommandRecord* existing = registry.Find("Edit.InsertModifyArray");
  // Starts from the record already registered, if there is one, so fields not set here keep their
  // values.
  commands::TCommandRecord r = existing != nullptr ? *existing : commands::TCommandRecord{};
  r.Id = "Edit.InsertModifyArray";
  r.Menu = "&Edit";
  r.Group = "Edit.Array";
  r.Text = "Insert/Modify Array";
  // off with no document window in front, over the calculator and in a distributable program
  r.Enabled = [w] { return w->ActiveChildTag() != 0 && ShownCalculatorMemo() == nullptr && !DistributableMode; };
  r.EnabledWhileMenuOpen = true;
  // The lambdas hold the plain pointer, so the window must live as long as the command can be
  // used.
  r.Trigger = [w] { InsertModifyArray(*w); };
  registry.Register(std::move(r));
}

}  // namespace qor::shell
