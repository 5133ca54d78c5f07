/*
 * Lets the user point a plot line at table data, and asks for a string label skip count. The first
 * dialog works on its own copy of the line's source: the constructor fills the controls from it,
 * the change handlers refill the lists that depend on the kind or table, and OK writes the choices
 * back, so a caller reads the result only after acceptance. Rows are held as table rows counted
 * from 1 but shown shifted by firstIndex_, and every path between the two must apply that shift.
 * The column lists and columnIds_ are filled together and share their indexes.
 */
#include "plot_dialogs/auto_plot_data_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "platform/text_codec.h"
#include "tables/table_model.h"

namespace qor::plot_dialogs {

namespace {

const char* KindCaption(std::int32_t kind) {
  switch (kind) {
    case TableParametric: return "Parametric Table";
    case TableLookup: return "Lookup Table";
    case TableArrays: return "Arrays Table";
    default: return "Integral Table";
  }
}

// The columns of the table a kind and number name (Parametric and Lookup: table n of the list, the
// window's current one when n is not in it; Arrays and Integral: the window's table).
const TTableColumn* ColumnsOf(std::int32_t kind, std::int32_t n) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return nullptr;
  // Only Parametric and Lookup numbers are looked up, and only inside 1..TableCount; 0, which
  // stands for no tab chosen, falls through to the window's own first column. The pointer returned
  // is borrowed from the form's column chain, so it must not be kept or deleted.
  if ((kind == TableParametric || kind == TableLookup) && n >= 1 && n <= TableCount(kind)) return form->ColumnsOf(n);
  return form->FirstColumn;
}

// The number of rows of the table a kind and number name.
std::int32_t RowsOf(std::int32_t kind, std::int32_t n) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return 0;
  if ((kind == TableParametric || kind == TableLookup) && n >= 1 && n <= TableCount(kind)) {
    // The call fills both counts by reference; the column count is needed only to make the call.
    std::int32_t rows = 0, cols = 0;
    form->MultipleTableRowsCols(n, rows, cols);
    return rows;
  }
  // A negative stored count is taken as 0, so callers can compute a last row from it without a
  // further test.
  return std::max(TableRows[static_cast<std::size_t>(kind)], 0);
}

}  // namespace

// Setup order matters: the kind is settled first, then firstIndex_ and the table list that depend
// on it, then the rows, then the columns. The change handlers are connected last, so none of them
// runs on half-filled controls.
THotWirePropDlg::THotWirePropDlg(const plots::TCurveSource& source, int curveCount, QWidget* parent)
    : QDialog(parent), source_(source), curveCount_(curveCount) {
  setObjectName(QStringLiteral("HotWirePropDlg"));
  setWindowTitle(QStringLiteral("Modify Automatic Plot Data"));
  auto* top = new QGridLayout(this);
  auto* xGroup = new QGroupBox(QStringLiteral("X-Axis"), this);
  auto* yGroup = new QGroupBox(QStringLiteral("Y-Axis"), this);
  auto* tGroup = new QGroupBox(QStringLiteral("Table"), this);
  xList_ = new QListWidget(xGroup);
  xList_->setObjectName(QStringLiteral("ListBoxX"));
  yList_ = new QListWidget(yGroup);
  yList_->setObjectName(QStringLiteral("ListBoxY"));
  (new QVBoxLayout(xGroup))->addWidget(xList_);
  (new QVBoxLayout(yGroup))->addWidget(yList_);
  auto* t = new QVBoxLayout(tGroup);
  kinds_ = new QComboBox(tGroup);
  kinds_->setObjectName(QStringLiteral("WhichTableBox"));
  tables_ = new QComboBox(tGroup);
  tables_->setObjectName(QStringLiteral("TableIDBox"));
  t->addWidget(kinds_);
  t->addWidget(tables_);
  allRows_ = new QCheckBox(QStringLiteral("All rows in table"), this);
  allRows_->setObjectName(QStringLiteral("AllRowsCB"));
  first_ = new QSpinBox(this);
  first_->setObjectName(QStringLiteral("SpinFirst"));
  last_ = new QSpinBox(this);
  last_->setObjectName(QStringLiteral("SpinLast"));
  // The range is set before any value, since a spin box starts with 0 to 99 and would cut a row
  // such as 250 down to 99.
  first_->setRange(-99999, 99999);
  last_->setRange(-99999, 99999);
  top->addWidget(xGroup, 0, 0, 4, 1);
  top->addWidget(yGroup, 0, 1, 4, 1);
  top->addWidget(tGroup, 0, 2);
  top->addWidget(allRows_, 1, 2);
  top->addWidget(new QLabel(QStringLiteral("First Row"), this), 2, 2);
  top->addWidget(first_, 2, 3);
  top->addWidget(new QLabel(QStringLiteral("Last Row"), this), 3, 2);
  top->addWidget(last_, 3, 3);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  top->addWidget(buttons, 4, 0, 1, 4);
  connect(buttons, &QDialogButtonBox::accepted, this, &THotWirePropDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // the kinds whose window exists, in kind order
  for (std::int32_t kind = 1; kind <= 4; ++kind)
    if (TableForm(kind) != nullptr) kinds_->addItem(QString::fromLatin1(KindCaption(kind)), kind);
  // The combo holds only kinds with a window, so its index is not the kind number; the kind is
  // stored as item data and searched for.
  int item = kinds_->findData(static_cast<int>(source_.TableKind));
  if (item < 0 && kinds_->count() > 0) {
    item = 0;
    // When the line's kind has no window, the first listed kind replaces it in source_ too,
    // because the next steps read source_.TableKind. With no kind listed at all, item stays -1 and
    // Kind() answers from source_.
    source_.TableKind = static_cast<std::int16_t>(kinds_->itemData(0).toInt());
  }
  kinds_->setCurrentIndex(item);
  // With several lines edited together the kind is locked, while the table list and the rows stay
  // open.
  kinds_->setEnabled(curveCount_ <= 1);
  firstIndex_ = source_.TableKind == TableArrays ? ArraysFirstIndex : 1;
  FillTables();
  // Table numbers start at 1 and combo indexes at 0. A number outside the list leaves the entry
  // that FillTables left current.
  if (source_.TableNumber >= 1 && source_.TableNumber <= tables_->count()) tables_->setCurrentIndex(source_.TableNumber - 1);
  // Table row to shown row: with firstIndex_ 1 row 3 shows as 3, and with a first index of 0 it
  // would show as 2. OKBtnClick does the reverse, 2 - 0 + 1 = 3.
  first_->setValue(source_.FirstRow + firstIndex_ - 1);
  last_->setValue(source_.LastRow + firstIndex_ - 1);
  allRows_->setChecked(source_.AllRows != 0);
  // Needed here because the box reacts to clicked, which setChecked does not emit. It comes after
  // the row values so that a checked box replaces them with the full range.
  AllRowsClick();
  FillColumnLists();
  // the line's columns
  for (std::size_t i = 0; i < columnIds_.size(); ++i) {
    // FillColumnLists has already chosen the first row, so a column that is no longer in the table
    // leaves that choice standing.
    if (columnIds_[i] == source_.XColumn) xList_->setCurrentRow(static_cast<int>(i));
    if (columnIds_[i] == source_.YColumn) yList_->setCurrentRow(static_cast<int>(i));
  }
  // lines edited together keep their own columns; their table and rows can change
  for (QGroupBox* g : {xGroup, yGroup}) g->setEnabled(curveCount_ <= 1);

  connect(kinds_, &QComboBox::currentIndexChanged, this, [this] {
    source_.TableKind = static_cast<std::int16_t>(Kind());
    // Must be updated before AllRowsClick below, which computes the shown range from it.
    firstIndex_ = Kind() == TableArrays ? ArraysFirstIndex : 1;
    FillTables();
    FillColumnLists();
    AllRowsClick();
  });
  connect(tables_, &QComboBox::currentIndexChanged, this, [this] {
    // Refilling resets both lists to their first row, so the positions are saved and put back.
    // They are kept by place, not by column id: position 5 stays 5 in the new table, or becomes
    // the first row when the table is too short.
    const int x = xList_->currentRow(), y = yList_->currentRow();
    FillColumnLists();
    if (x >= 0 && x < xList_->count()) xList_->setCurrentRow(x);
    if (y >= 0 && y < yList_->count()) yList_->setCurrentRow(y);
    AllRowsClick();
  });
  connect(allRows_, &QCheckBox::clicked, this, [this] { AllRowsClick(); });
}

std::int32_t THotWirePropDlg::Kind() const {
  // An empty combo has no current data, so the stored kind answers instead.
  return kinds_->currentIndex() >= 0 ? kinds_->currentData().toInt() : source_.TableKind;
}

void THotWirePropDlg::FillTables() {
  // Clearing and adding entries changes the current index; without the blocker the table handler
  // would refill the columns in the middle of this. Callers therefore call FillColumnLists
  // themselves afterwards.
  const QSignalBlocker block(tables_);
  tables_->clear();
  TTableForm* form = TableForm(Kind());
  const bool shown = form != nullptr && (Kind() == TableParametric || Kind() == TableLookup);
  if (shown)
    for (const std::string& tab : form->Tabs) tables_->addItem(platform::FromWindows1252(tab));
  tables_->setVisible(shown);
}

void THotWirePropDlg::FillColumnLists() {
  xList_->clear();
  yList_->clear();
  columnIds_.clear();
  // Arrays and Integral have an empty table list, which gives 0 and makes ColumnsOf use the
  // window's own columns.
  const std::int32_t n = tables_->isVisibleTo(this) || tables_->count() > 0 ? tables_->currentIndex() + 1 : 0;
  for (const TTableColumn* c = ColumnsOf(Kind(), n); c != nullptr; c = c->Next.get()) {
    const QString name = platform::FromWindows1252(c->Name());
    xList_->addItem(name);
    yList_->addItem(name);
    // One id is pushed for each row added to the lists, so row i of either list is columnIds_[i].
    // Skipping a column in one of the three would make OK store the wrong id.
    columnIds_.push_back(c->VarNo);
  }
  if (xList_->count() > 0) {
    xList_->setCurrentRow(0);
    yList_->setCurrentRow(0);
  }
}

// Writes the whole range into the spin boxes when the box is checked: 10 rows give 1 to 10 with a
// first index of 1, and 0 to 9 with 0. An empty table gives a last row below the first. Unchecking
// keeps the numbers and only unlocks them.
void THotWirePropDlg::AllRowsClick() {
  const bool all = allRows_->isChecked();
  if (all) {
    const std::int32_t rows = RowsOf(Kind(), tables_->currentIndex() + 1);
    first_->setValue(firstIndex_);
    last_->setValue(rows + firstIndex_ - 1);
  }
  first_->setEnabled(!all);
  last_->setEnabled(!all);
}

// Collects the choices into source_ and closes only when each check passes. An early return leaves
// the dialog open with source_ partly written, which does no harm to the next OK because
// everything is collected again.
void THotWirePropDlg::OKBtnClick() {
  const std::int32_t kind = Kind();
  source_.TableKind = static_cast<std::int16_t>(kind);
  source_.FirstRow = static_cast<std::int16_t>(first_->value() - firstIndex_ + 1);
  source_.LastRow = static_cast<std::int16_t>(last_->value() - firstIndex_ + 1);
  source_.AllRows = allRows_->isChecked() ? 1 : 0;
  // Parametric and Lookup store the chosen entry counted from 1, Integral the window's current tab
  // counted from 1 and not below 0, and Arrays 0.
  if (kind == TableParametric || kind == TableLookup) source_.TableNumber = tables_->currentIndex() + 1;
  else if (kind == TableIntegral) source_.TableNumber = std::max<std::int32_t>(TableForm(kind)->TabIndex + 1, 0);
  else source_.TableNumber = 0;
  const auto nameOf = [](const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    std::string name = item != nullptr ? platform::ToWindows1252(item->text()) : std::string();
    // Names are cut to 30 bytes; Windows-1252 uses one byte for each character, so the cut cannot
    // split one.
    if (name.size() > 30) name.resize(30);
    return name;
  };
  // With several lines XColumn and YColumn stay as they were passed in, and the search for empty
  // cells is not made.
  if (curveCount_ >= 2) {
    source_.XName = nameOf(xList_);
    source_.YName = nameOf(yList_);
    accept();
    return;
  }
  const std::int32_t n = source_.TableNumber;
  for (int axis = 0; axis < 2; ++axis) {
    const QListWidget* list = axis == 0 ? xList_ : yList_;
    const int row = list->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= columnIds_.size()) {
      // no column to choose: the table has none
      ShowMessageBox(axis == 0 ? std::string("Missing data") : "Missing data for " + nameOf(list), MsgError, true);
      return;
    }
    const std::int32_t id = columnIds_[static_cast<std::size_t>(row)];
    (axis == 0 ? source_.XColumn : source_.YColumn) = static_cast<std::int16_t>(id);
    // Integral tables are not searched for empty cells.
    if (kind != TableIntegral) {
      const TTableColumn* column = nullptr;
      for (const TTableColumn* c = ColumnsOf(kind, n); c != nullptr; c = c->Next.get())
        if (c->VarNo == id) column = c;
      if (column != nullptr) {
        // The rows are searched only up to the first empty cell, and the break after a Yes means
        // at most one question for each axis. A first row above the last asks nothing.
        for (std::int32_t r = source_.FirstRow; r <= source_.LastRow; ++r) {
          if (column->Cell(r) != NoValue) continue;
          const std::string what = kind == TableParametric ? column->Name() : column->Header;
          // MessageParams is shared by all messages, so its contents are saved, replaced while the
          // text is built, and restored before the box is shown.
          const std::array<std::string, 5> saved = MessageParams;
          MessageParams = {};
          // The row is given in the numbering of the spin boxes: table row 4 is named as 3 when
          // the first index is 0.
          MessageParams[1] = std::to_string(r + firstIndex_ - 1) + " for " + what + ".  Continue?";
          std::string text;
          GetMessageText(0, msg::MissingDataRow, text);
          MessageParams = saved;
          if (ShowMessageBox(text, MsgWarnYesNo, true) != MrYes) return;
          break;
        }
      }
    }
    (axis == 0 ? source_.XName : source_.YName) = nameOf(list);
  }
  accept();
}

// The count passed in is both the number named in the text and the starting value. The user may
// still enter less, down to 0. Until OK, SkipCount() returns the count passed in.
TSkipStrLabelDlg::TSkipStrLabelDlg(int skipCount, QWidget* parent) : QDialog(parent), skipCount_(skipCount) {
  setObjectName(QStringLiteral("SkipStrLabelDlg"));
  setWindowTitle(QStringLiteral("String Label Setup"));
  auto* top = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("String labels will collide unless you skip at least XX between each one")
                               .replace(QStringLiteral("XX"), QString::number(skipCount)),
                           this);
  label->setObjectName(QStringLiteral("Label1"));
  top->addWidget(label);
  top->addWidget(new QLabel(QStringLiteral("that is displayed.  Enter the number of labels to be skipped."), this));
  skip_ = new QSpinBox(this);
  skip_->setObjectName(QStringLiteral("SkipEdit"));
  // Set before the value, because the default upper limit of 99 would cut a larger count.
  skip_->setRange(0, 10000);
  skip_->setValue(skipCount);
  top->addWidget(skip_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TSkipStrLabelDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TSkipStrLabelDlg::OKBtnClick() {
  skipCount_ = skip_->value();
  accept();
}

}  // namespace qor::plot_dialogs
