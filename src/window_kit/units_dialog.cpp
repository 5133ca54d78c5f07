// The units dialog for routine variables.
#include "window_kit/units_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "core/problem_state.h"
#include "core/services.h"
#include "platform/text_codec.h"
#include "window_kit/modal_dialog.h"

namespace qor::results {
namespace {

constexpr int RowHeight = 24;

// The size is in pixels because the dialog's geometry is fixed in pixels too.
QFont DialogFont(bool bold) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  font.setBold(bold);
  return font;
}

// A fixed cell is enabled but can't be selected or edited. The grid takes ownership of the item
// through setItem.
QTableWidgetItem* Cell(const std::string& text, bool editable) {
  auto* item = new QTableWidgetItem(platform::FromWindows1252(text));
  item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (editable) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

// The local's name shows as itself, an array element by the entry's text.
std::string RowName(const TUnitsEntry& entry) {
  // A positive MainIndex wins over Local, here and when units are read and stored. A missing
  // module or variable gives an empty name.
  if (entry.MainIndex > 0) {
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(entry.MainIndex) : nullptr;
    return v != nullptr ? v->Name : std::string();
  }
  if (entry.Local == nullptr) return {};
  return entry.Local->Name.find('[') != std::string::npos ? entry.Text : entry.Local->Name;
}

}  // namespace

TFuncProcUnits::TFuncProcUnits(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Enter units for the following variables"));
  setFixedSize(459, 151);
  setFont(DialogFont(false));
  Grid = new QTableWidget(this);
  Grid->setGeometry(8, 8, 357, 129);
  Grid->setFont(DialogFont(true));
  Grid->setColumnCount(2);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setDefaultSectionSize(160);
  Grid->verticalHeader()->setDefaultSectionSize(RowHeight);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setGeometry(376, 16, 75, 25);
  OKBtn->setFont(DialogFont(true));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(376, 52, 75, 25);
  CancelBtn->setFont(DialogFont(true));
  connect(OKBtn, &QPushButton::clicked, this, &TFuncProcUnits::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// entries_ stays sorted by upper-case text, which the binary search depends on. With "a" and "C"
// present, "B" goes in at index 1 and "c" is refused. The local is kept as a bare pointer, so it
// must outlive the dialog. Add entries before the grid is filled, since grid rows are matched to
// entries by position.
bool TFuncProcUnits::AddEntry(const std::string& text, std::int32_t mainIndex, TLocalVariable* local) {
  const std::string key = UpperCase1252(text);
  auto place = std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const TUnitsEntry& e, const std::string& k) { return UpperCase1252(e.Text) < k; });
  if (place != entries_.end() && UpperCase1252(place->Text) == key) return false;
  entries_.insert(place, TUnitsEntry{text, mainIndex, local});
  return true;
}

void TFuncProcUnits::showEvent(QShowEvent* event) {
  // ShowUnitsDialog has already filled the grid by now; a second fill would overwrite typed units
  // and shrink a short grid again.
  if (!activated_) FormActivate();
  QDialog::showEvent(event);
}

void TFuncProcUnits::FormActivate() {
  activated_ = true;
  // The real headers are hidden, so row 0 carries the titles and grid row r belongs to entries_[r
  // - 1].
  const int rows = static_cast<int>(entries_.size()) + 1;
  Grid->setRowCount(rows);
  Grid->setColumnWidth(0, 128);
  Grid->setColumnWidth(1, 206);
  if (entries_.empty()) {
    setResult(QDialog::Rejected);
    return;
  }
  Grid->setItem(0, 0, Cell("VARIABLE", false));
  Grid->setItem(0, 1, Cell("UNITS", false));
  for (int r = 1; r < rows; ++r) {
    const TUnitsEntry& entry = entries_[static_cast<std::size_t>(r - 1)];
    std::string units;
    if (entry.MainIndex > 0) {
      if (const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(entry.MainIndex) : nullptr)
        units = v->Units;
    } else if (entry.Local != nullptr) {
      units = entry.Local->Units;
    }
    Grid->setItem(r, 0, Cell(RowName(entry), false));
    Grid->setItem(r, 1, Cell(units, true));
  }
  if (rows < 5) {
    // A short grid loses its scroll bar and the empty space below: with two entries, rows is 3 and
    // the height drops from 129 to 129 - (2 * 24 + 1) = 80.
    Grid->resize(Grid->width() - 18, Grid->height() - ((5 - rows) * RowHeight + 1));
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  // Row 1 exists here because an empty list has returned above.
  Grid->setCurrentCell(1, 1);
}

void TFuncProcUnits::OKBtnClick() {
  for (int r = 1; r <= static_cast<int>(entries_.size()) && r < Grid->rowCount(); ++r) {
    const TUnitsEntry& entry = entries_[static_cast<std::size_t>(r - 1)];
    const QTableWidgetItem* item = Grid->item(r, 1);
    // Windows-1252 has one byte per character, so cutting at MaxNameLength can't split one. A cell
    // without an item counts as empty units.
    const std::string text =
        platform::ToWindows1252(item != nullptr ? item->text() : QString()).substr(0, MaxNameLength);
    if (entry.MainIndex > 0) {
      TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(entry.MainIndex) : nullptr;
      if (v == nullptr) continue;
      if (v->Units != text) ProblemUnchanged = false;
      v->Units = text;
      continue;
    }
    TLocalVariable* local = entry.Local;
    // An unchanged local is skipped whole, so its flags and the other elements of its array stay
    // as they were.
    if (local == nullptr || local->Units == text) continue;
    local->Units = text;
    local->UnitsUnset = 0;
    local->KeptFlag = 1;
    ProblemUnchanged = false;
    const std::size_t open = local->Name.find('[');
    if (open == std::string::npos) continue;
    // Routine numbers start at 1; the default 0 ends here, after the local itself has been stored.
    // The bounds must be tested before the table is indexed.
    if (RoutineNo < 1 || RoutineNo > RoutineCount || RoutineNo > MaxRoutines) continue;
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(RoutineNo)].get();
    if (routine == nullptr || routine->FirstLocal == nullptr) continue;
    // Every element of the local array shares the units.
    const std::string prefix = UpperCase1252(local->Name.substr(0, open + 1));
    for (TLocalVariable* other = routine->FirstLocal->Next.get(); other != nullptr; other = other->Next.get()) {
      if (other == local || UpperCase1252(other->Name).rfind(prefix, 0) != 0) continue;
      other->Units = text;
      other->UnitsUnset = 0;
      other->KeptFlag = 1;
    }
  }
  accept();
}

int ShowUnitsDialog(TFuncProcUnits& dialog) {
  // Filling comes before the modal call so that an empty dialog never appears on screen.
  dialog.FormActivate();
  if (dialog.Empty()) return QDialog::Rejected;
  return ShowModalDialog(dialog);
}

}  // namespace qor::results
