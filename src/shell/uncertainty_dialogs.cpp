/*
 * Lets the user choose a calculated variable and its measured variables, enter the measured
 * uncertainties and start the propagation. TUncert fills its two lists from the compiled problem
 * or, in table mode, from the Parametric table; its "Set uncertainties" button writes the choice
 * to UncertaintySettings and opens TMeasuredUncertainties on it. The grid keeps no values of its
 * own: typing changes the variable records of MainModule at once, and Cancel restores saved
 * copies. OK in TUncert checks the choice with the engine, then propagates, or in table mode
 * stores the run range and leaves the runs to the caller. Grid methods count rows from 1, Qt from
 * 0.
 */
#include "shell/uncertainty_dialogs.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/program_mode.h"
#include "driver/uncertainty_services.h"
#include "driver/window_services.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "platform/text_codec.h"
#include "shell/modal_runner.h"
#include "tables/table_model.h"

namespace qor::shell {

namespace {

// Each list item carries its variable's number under this role, so the code never has to search by
// the name shown.
constexpr int VariableRole = Qt::UserRole;
constexpr int GridColumns = 5;
constexpr int AbsoluteCol = 3;
constexpr int RelativeCol = 4;
constexpr int VisibleRows = 8;

QString Text(const std::string& text) { return platform::FromWindows1252(text); }
std::string Bytes(const QString& text) { return platform::ToWindows1252(text); }
// A negative number wraps to a huge index, which the "less than size" tests on the table status
// and the sorted variables then reject.
std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

// The stored count is forced into the range of the arrays before it drives a loop: with the limit
// of 30, a count of 35 gives 30 and -1 gives 0.
std::int32_t MeasuredCount() { return std::clamp(UncertaintySettings.MeasuredCount, 0, MeasuredVariableLimit); }

// Rows run from 1 to MeasuredCount, row 0 being the heading. Null for any other row and when no
// problem is compiled, so callers test the result.
TVariableInfo* MeasuredVariable(std::int32_t row) {
  if (MainModule == nullptr || row < 1 || row > MeasuredCount()) return nullptr;
  return MainModule->Variable(UncertaintySettings.MeasuredVars[At(row)]);
}

bool IsUncertaintyColumn(std::int32_t col) { return col == AbsoluteCol || col == RelativeCol; }

// The cell editor of the uncertainty grid: it starts from the grid's edit text and hands every change of
// its text to the grid at once (the entry goes straight into the variable).
class TUncertaintyCellDelegate final : public QStyledItemDelegate {
 public:
  // The dialog is the delegate's parent and deletes it, which is why a plain reference to the grid
  // is enough.
  explicit TUncertaintyCellDelegate(TMeasuredUncertainties& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    const int col = index.column();
    const int row = index.row() + 1;
    // textEdited reports what the user types but not setText, so filling the editor in
    // setEditorData does not store anything in the variable.
    QObject::connect(editor, &QLineEdit::textEdited, editor, [this, col, row](const QString& text) {
      const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
      // With Ctrl and Shift held while typing, the entry goes to this row and all rows below it.
      grid_.GridSetEditText(col, Bytes(text), row, (keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier));
    });
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // The text comes from the grid and not from the cell, since the two can differ: a relative
    // uncertainty is shown in an automatic format but edited in the variable's own.
    static_cast<QLineEdit*>(editor)->setText(Text(grid_.GridGetEditText(index.column(), index.row() + 1)));
  }
  // The entry is in the variables already; the grid redraws its cells from them.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { grid_.Repaint(); }

 private:
  TMeasuredUncertainties& grid_;
};

}  // namespace

// ---- Uncertainties of Measured Variables ----------------------------------------------------------

TMeasuredUncertainties::TMeasuredUncertainties(QWidget* parent, bool tableMode)
    : QDialog(parent), TableMode(tableMode) {
  setWindowTitle(QStringLiteral("Uncertainties of Measured Variables"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("Enter a numerical value or variable name"));
  layout->addWidget(Label1, 0, Qt::AlignRight);
  Grid = new QTableWidget(this);
  Grid->setColumnCount(GridColumns);
  Grid->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Value"), QStringLiteral("Units"),
                                   QStringLiteral("Absolute\nUncertainty"), QStringLiteral("Relative\nUncertainty")});
  QFont bold = Grid->horizontalHeader()->font();
  bold.setBold(true);
  Grid->horizontalHeader()->setFont(bold);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setDefaultSectionSize(100);
  Grid->verticalHeader()->setDefaultSectionSize(20);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  Grid->setItemDelegate(new TUncertaintyCellDelegate(*this));
  layout->addWidget(Grid);
  auto* buttons = new QHBoxLayout;
  OK = new QPushButton(QStringLiteral("OK"));
  Cancel = new QPushButton(QStringLiteral("Cancel"));
  buttons->addWidget(OK);
  buttons->addStretch();
  buttons->addWidget(Cancel);
  layout->addLayout(buttons);
  connect(OK, &QPushButton::clicked, this, &TMeasuredUncertainties::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &TMeasuredUncertainties::CancelClick);
  // Qt counts the first data row as 0, the grid's methods as 1.
  connect(Grid, &QTableWidget::cellPressed, this, [this](int row, int col) { GridMouseDown(col, row + 1); });
  // Moves made by SelectCell are ignored here. Otherwise going back to a refused cell would start
  // the check again from inside the check.
  connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
    if (!moving_) GridSelectCell(col, row + 1);
  });
  FormActivate();
}

void TMeasuredUncertainties::FormActivate() {
  HelpContext = TableMode ? 204 : 203;
  Grid->horizontalHeader()->setMinimumHeight(20 + 14);
  EntryPending = false;
  const std::int32_t count = MeasuredCount();
  Grid->setRowCount(count);
  for (std::int32_t r = 0; r < count; ++r)
    for (int c = 0; c < GridColumns; ++c) {
      auto* item = new QTableWidgetItem;
      // Columns 0 and 1, name and value, are read-only; the units and both uncertainty columns can
      // be edited.
      if (c < 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      Grid->setItem(static_cast<int>(r), c, item);
    }
  // Sized for all rows up to 8; beyond that the grid scrolls and the window is wider for the scroll bar.
  const int shown = std::min<int>(count, VisibleRows);
  const int scrollBar = count >= VisibleRows ? 24 : 0;
  Grid->setVerticalScrollBarPolicy(count > VisibleRows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Three variables give 502 by 98 pixels: 5 * 100 + 2 wide, and 34 for the heading, 3 * 20 for
  // the rows and 4 for the frame. Ten variables give 526 by 198, with eight rows in view and 24
  // pixels for the scroll bar.
  Grid->setFixedSize(GridColumns * 100 + 2 + scrollBar, 20 + 14 + shown * 20 + 4);
  if (logicalDpiX() > 100) {
    Label1->setText(QStringLiteral("Enter a value or variable name"));
    QFont smaller = Label1->font();
    // A font set in pixels reports a point size of -1, so the reduced size is held at 1 or more.
    smaller.setPointSizeF(std::max(1.0, smaller.pointSizeF() - 2));
    Label1->setFont(smaller);
  }
  for (std::int32_t r = 1; r <= count; ++r) {
    const TVariableInfo* v = MeasuredVariable(r);
    // These copies are what reject puts back. They are stored by row, so the list of measured
    // variables must not change while the dialog is open.
    savedUncertainties_[At(r)] = v != nullptr ? v->Uncertainty : NoValue;
    savedRelativeFlags_[At(r)] = v != nullptr ? v->RelativeUncertainty : 0;
  }
  Repaint();
  const TVariableInfo* first = MeasuredVariable(1);
  // Starts in the column that the first variable uses, so typing can begin without a click.
  if (first != nullptr) SelectCell(first->RelativeUncertainty != 0 ? RelativeCol : AbsoluteCol, 1);
}

// The text is worked out from the variables at each call. Of the two uncertainty columns, the one
// that does not match the variable's RelativeUncertainty flag stays blank.
std::string TMeasuredUncertainties::CellText(std::int32_t col, std::int32_t row) const {
  static const char* const headers[GridColumns] = {"Variable", "Value", "Units", "Absolute", "Relative"};
  if (row == 0) return col >= 0 && col < GridColumns ? headers[col] : std::string();
  const TVariableInfo* v = MeasuredVariable(row);
  if (v == nullptr) return {};
  switch (col) {
    case 0: return v->Name;
    case 1: return DisplayNumber(v->Format, v->Value);
    case 2: return v->Units;
    case AbsoluteCol:
    case RelativeCol: {
      // Comes before the other cases so that a refused entry remains visible for correction
      // instead of being replaced by the stored value.
      if (EntryPending && row == PendingRow && col == PendingCol) return PendingText;
      const bool relative = v->RelativeUncertainty != 0;
      if (relative != (col == RelativeCol)) return {};
      if (v->Uncertainty == NoValue) return "unspecified";
      const std::int32_t w = UncertaintySettings.UncertaintyVars[At(row)];
      // A number of 1 or more in UncertaintyVars means that the uncertainty is given by another
      // variable; its name is shown, not its value.
      if (w >= 1) {
        const TVariableInfo* source = MainModule->Variable(w);
        return source != nullptr ? source->Name : std::string();
      }
      return FormatNumber(col == RelativeCol ? TNumberFormat{StyleAutomatic, 3} : v->Format, v->Uncertainty);
    }
    default: return {};
  }
}

// Unlike CellText, this gives the same text for both uncertainty columns, whichever is in use, so
// an editor opened in the blank column starts from the present value.
std::string TMeasuredUncertainties::GridGetEditText(std::int32_t col, std::int32_t row) const {
  if (col < 2 || row < 1) return {};
  if (EntryPending && row == PendingRow && col == PendingCol) return PendingText;
  const TVariableInfo* v = MeasuredVariable(row);
  if (v == nullptr) return {};
  if (col == 2) return v->Units;
  const std::int32_t w = UncertaintySettings.UncertaintyVars[At(row)];
  if (w >= 1) {
    const TVariableInfo* source = MainModule->Variable(w);
    return source != nullptr ? source->Name : std::string();
  }
  if (v->Uncertainty == NoValue) return "unspecified";
  return FormatNumber(v->Format, v->Uncertainty);
}

void TMeasuredUncertainties::GridSetEditText(std::int32_t col, const std::string& text, std::int32_t row, bool allBelow) {
  // With five measured variables, an entry in row 2 with allBelow covers rows 2 to 5; without it
  // the loop runs once.
  const std::int32_t last = allBelow ? MeasuredCount() : row;
  for (std::int32_t r = row; r <= last; ++r) {
    TVariableInfo* v = MeasuredVariable(r);
    if (v == nullptr) continue;
    if (col == 2) {
      // Units are cut to 30 characters, and the flag is cleared because typed units are no longer
      // automatic ones.
      v->Units = text.substr(0, 30);
      v->UnitsAutomatic = 0;
    } else if (IsUncertaintyColumn(col)) {
      std::string compact = text;
      RemoveBlanks(compact);
      // The pending cell is what CheckEntry examines later. After a fill downwards it is the last
      // row written.
      PendingRow = r;
      PendingCol = col;
      PendingText = compact;
      StoreMeasuredUncertaintyEntry(r, text);
    }
  }
  // All rows are redrawn, since one keystroke can have changed several variables.
  Repaint();
}

// Reports through EntryPending: false when the entry was taken or there was none, true when it was
// refused. GridSelectCell and OKClick both read it straight after the call.
void TMeasuredUncertainties::CheckEntry() {
  EntryPending = false;
  std::string text = PendingText;
  TrimShortStr(text, 255);
  PendingText = text;
  if (text.empty()) return;
  // The engine's check shows the refusal (594, 597, 598, or a text that is no number) and keeps the error.
  if (!CheckMeasuredUncertaintyEntry(text, PendingRow, TableMode, commands::ProgramRunMode())) {
    EntryPending = true;
    // Puts the user back in the refused cell; SelectCell sets moving_, so this does not lead into
    // GridSelectCell again.
    SelectCell(PendingCol, PendingRow);
  }
}

// Called when the current cell changes; returns whether the old entry was accepted. The check
// waits until the cell is left because a half-typed number or name would be refused.
bool TMeasuredUncertainties::GridSelectCell(std::int32_t col, std::int32_t row) {
  // Staying in the cell being edited is not leaving it. After an accepted entry both numbers are
  // 0, which matches no data cell, as rows start at 1.
  if (PendingRow == row && PendingCol == col) return true;
  CheckEntry();
  if (!EntryPending) {
    // The entry was taken; the next cell starts a new one.
    PendingRow = PendingCol = 0;
    PendingText.clear();
  }
  return !EntryPending;
}

void TMeasuredUncertainties::SelectCell(std::int32_t col, std::int32_t row) {
  // Qt sends the change signal from within setCurrentCell, so the flag needs to be up for the
  // length of this one call.
  moving_ = true;
  Grid->setCurrentCell(static_cast<int>(row - 1), static_cast<int>(col));
  moving_ = false;
}

// A click in the unused uncertainty column switches the variable between absolute and relative:
// with the flag at 0, column 4 makes it relative and column 3 changes nothing. While a refused
// entry stands, clicks switch nothing.
void TMeasuredUncertainties::GridMouseDown(std::int32_t col, std::int32_t row) {
  TVariableInfo* v = MeasuredVariable(row);
  if (v == nullptr || EntryPending) return;
  const bool relative = v->RelativeUncertainty != 0;
  if (col == AbsoluteCol && relative) {
    SetMeasuredUncertaintyRelative(row, false);
  } else if (col == RelativeCol && !relative) {
    SetMeasuredUncertaintyRelative(row, true);
  } else {
    return;
  }
  Repaint();
}

void TMeasuredUncertainties::OKClick() {
  // The last entry may still be unchecked, because pressing OK does not move the grid's current
  // cell.
  CheckEntry();
  if (EntryPending) {
    Repaint();
    return;
  }
  ProblemUnchanged = false;
  bool unspecified = false;
  // The loop does not stop at the first gap: with rows 2 and 4 unspecified, both ask for a beep
  // and the selection ends on row 4. The dialog closes once no row is unspecified.
  for (std::int32_t r = 1; r <= MeasuredCount(); ++r) {
    const TVariableInfo* v = MeasuredVariable(r);
    if (v == nullptr || v->Uncertainty != NoValue) continue;
    RateLimitedBeep();
    SelectCell(v->RelativeUncertainty != 0 ? RelativeCol : AbsoluteCol, r);
    unspecified = true;
  }
  if (!unspecified) accept();
}

void TMeasuredUncertainties::CancelClick() { reject(); }

// Overrides the dialog's own reject, so Esc and the window's close button restore the
// uncertainties and their flags just as Cancel does. The edits went directly into the variables,
// so closing alone would keep them.
void TMeasuredUncertainties::reject() {
  for (std::int32_t r = 1; r <= MeasuredCount(); ++r)
    if (TVariableInfo* v = MeasuredVariable(r)) {
      v->Uncertainty = savedUncertainties_[At(r)];
      v->RelativeUncertainty = savedRelativeFlags_[At(r)];
    }
  EntryPending = false;
  QDialog::reject();
}

void TMeasuredUncertainties::Repaint() {
  const QSignalBlocker block(Grid);
  // Bounded by the grid's own row count as well, in case the measured count no longer agrees with
  // the rows made in FormActivate.
  for (std::int32_t r = 1; r <= MeasuredCount() && r <= Grid->rowCount(); ++r)
    for (int c = 0; c < GridColumns; ++c)
      if (QTableWidgetItem* item = Grid->item(static_cast<int>(r - 1), c)) item->setText(Text(CellText(c, r)));
}

// ---- Determine Propagation of Uncertainty -----------------------------------------------------------

TUncert::TUncert(QWidget* parent, bool tableMode) : QDialog(parent), TableMode(tableMode) {
  setWindowTitle(QStringLiteral("Determine Propagation of Uncertainty"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Calculated variable")), 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("Measured variables")), 0, 2);
  ListBox1 = new QListWidget;
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setDragEnabled(true);
  ListBox1->setDragDropMode(QAbstractItemView::DragOnly);
  ListBox2 = new QListWidget;
  // Each click switches one variable on or off, so several can be chosen without holding a key.
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  ListBox2->setAcceptDrops(true);
  ListBox2->viewport()->setAcceptDrops(true);
  // Qt delivers drag and drop events of a scrolling view to its viewport, so a filter on the list
  // itself would miss them.
  ListBox2->viewport()->installEventFilter(this);
  IncludeBtn = new QPushButton(QStringLiteral("->"));
  IncludeBtn->setToolTip(QStringLiteral("Include variable in table"));
  IncludeBtn->setEnabled(false);
  layout->addWidget(ListBox1, 1, 0);
  layout->addWidget(IncludeBtn, 1, 1, Qt::AlignVCenter);
  layout->addWidget(ListBox2, 1, 2);
  MoveLabel1 = new QLabel(QStringLiteral("Red variables may be moved"));
  MoveLabel2 = new QLabel(QStringLiteral("to the Measured variables list."));
  for (QLabel* label : {MoveLabel1, MoveLabel2}) {
    label->setStyleSheet(QStringLiteral("color: red"));
    label->setVisible(false);
  }
  layout->addWidget(MoveLabel1, 2, 0);
  layout->addWidget(MoveLabel2, 3, 0);
  SetUncertB = new QPushButton(QStringLiteral("Set uncertainties"));
  layout->addWidget(SetUncertB, 2, 2);

  auto* table = new QHBoxLayout;
  TableIDBox = new QComboBox;
  FirstL = new QLabel(QStringLiteral("First run"));
  LastL = new QLabel(QStringLiteral("Last run"));
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  for (QSpinBox* spin : {SpinFirst, SpinLast}) spin->setRange(1, 99999);
  table->addWidget(TableIDBox);
  table->addWidget(FirstL);
  table->addWidget(SpinFirst);
  table->addWidget(LastL);
  table->addWidget(SpinLast);
  layout->addLayout(table, 4, 0, 1, 3);

  auto* buttons = new QHBoxLayout;
  OK = new QPushButton(QStringLiteral("OK"));
  OK->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Cancel"));
  buttons->addWidget(OK);
  buttons->addStretch();
  buttons->addWidget(Cancel);
  layout->addLayout(buttons, 5, 0, 1, 3);

  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TUncert::ListBox1Click);
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TUncert::ListBox2Click);
  connect(IncludeBtn, &QPushButton::clicked, this, &TUncert::IncludeBtnClick);
  connect(SetUncertB, &QPushButton::clicked, this, &TUncert::SetUncertBClick);
  connect(OK, &QPushButton::clicked, this, &TUncert::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // activated fires for a choice by the user and not for setCurrentIndex, so filling the box in
  // FormActivate does not run the handler.
  connect(TableIDBox, &QComboBox::activated, this, &TUncert::TableIDBoxChange);
  FormActivate();
}

// A negative UncertaintyScratch marks a variable that may be moved to the measured list. The marks
// are cleared here so that they go however the dialog ends.
TUncert::~TUncert() {
  if (MainModule != nullptr)
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      if (TVariableInfo* v = MainModule->Variable(k)) v->UncertaintyScratch = 0;
}

// Returns 0 for a missing item; variable numbers start at 1, so 0 stands for none.
std::int32_t TUncert::ItemVariable(const QListWidgetItem* item) { return item != nullptr ? item->data(VariableRole).toInt() : 0; }

void TUncert::FormActivate() {
  // Both start disabled; FillMeasuredList ends in ListBox2Click, which enables them when an
  // earlier choice is selected again.
  SetUncertB->setEnabled(false);
  OK->setEnabled(false);
  const bool table = TableMode;
  TableIDBox->setVisible(table);
  for (QWidget* w : std::initializer_list<QWidget*>{FirstL, LastL, SpinFirst, SpinLast}) w->setVisible(table);
  if (table) {
    HelpContext = 204;
    const TTableForm* form = TableForm(TableParametric);
    TableIDBox->clear();
    if (form != nullptr) {
      for (const std::string& tab : form->Tabs) TableIDBox->addItem(Text(tab));
      TableIDBox->setCurrentIndex(form->TabIndex);
      // With a single table there is nothing to choose, so the box merely shows its name.
      TableIDBox->setEnabled(form->Tabs.size() > 1);
    }
    SpinFirst->setValue(FirstRun);
    SpinLast->setValue(LastRun);
  } else {
    HelpContext = 203;
  }
  FillCalculatedList();
  FillMeasuredList();
}

void TUncert::FillCalculatedList() {
  // Signals are held back while the list is rebuilt, and ListBox1Click is called once at the end
  // to set the button.
  const QSignalBlocker block(ListBox1);
  ListBox1->clear();
  QListWidgetItem* selected = nullptr;
  const auto add = [this, &selected](std::int32_t k) {
    const TVariableInfo* v = MainModule->Variable(k);
    if (v == nullptr) return;
    auto* item = new QListWidgetItem(Text(v->Name), ListBox1);
    item->setData(VariableRole, static_cast<int>(k));
    if (!TableMode && v->UncertaintyScratch < 0) item->setForeground(Qt::red);
    // UncertaintyVar is 0 for the calculated variable of the earlier choice and 1 or more for a
    // measured one. Without such a variable the first row is selected further down.
    if (v->UncertaintyVar == 0) selected = item;
  };
  if (MainModule == nullptr) return;
  if (TableMode) {
    IncludeBtn->setVisible(false);
    MoveLabel1->setVisible(false);
    MoveLabel2->setVisible(false);
    const TTableForm* form = TableForm(TableParametric);
    // The column's status in the first run decides for the whole column: nonzero puts it in the
    // measured list, zero or no entry puts it here. FillMeasuredList uses the opposite test, so a
    // column goes to one list and not both.
    for (const TTableColumn* c = form != nullptr ? form->FirstColumn : nullptr; c != nullptr; c = c->Next.get())
      if (!(At(FirstRun) < c->Status.size() && c->Status[At(FirstRun)] != 0)) add(c->VarNo);
  } else {
    // Must run before items are added, because add reads the UncertaintyScratch marks to colour
    // the movable variables red.
    SolveOneUnknownPass(*MainModule, true, true, commands::ProgramRunMode());
    const TModuleRecord& m = *MainModule;
    for (std::int32_t i = 1; i <= m.SortedCount && At(i) < m.SortedVariables.size(); ++i) {
      const TVariableInfo* v = m.Variable(m.SortedVariables[At(i)]);
      // Variables with UnknownNo -1 are left out here and listed as measured by FillMeasuredList;
      // the two tests have to stay opposites.
      if (v != nullptr && v->UnknownNo != -1) add(m.SortedVariables[At(i)]);
    }
  }
  if (selected == nullptr && ListBox1->count() > 0) selected = ListBox1->item(0);
  if (selected != nullptr) {
    selected->setSelected(true);
    ListBox1->setCurrentItem(selected);
  }
  UpdateMoveLabels();
  ListBox1Click();
}

void TUncert::FillMeasuredList() {
  {
    const QSignalBlocker block(ListBox2);
    ListBox2->clear();
    const auto add = [this](std::int32_t k) {
      const TVariableInfo* v = MainModule->Variable(k);
      if (v == nullptr) return;
      auto* item = new QListWidgetItem(Text(v->Name), ListBox2);
      item->setData(VariableRole, static_cast<int>(k));
      // Selects the measured variables of the earlier choice again, so reopening the dialog does
      // not lose them.
      item->setSelected(v->UncertaintyVar >= 1 && v->UncertaintyVar <= MeasuredVariableLimit);
    };
    if (MainModule != nullptr) {
      if (TableMode) {
        const TTableForm* form = TableForm(TableParametric);
        for (const TTableColumn* c = form != nullptr ? form->FirstColumn : nullptr; c != nullptr; c = c->Next.get())
          if (At(FirstRun) < c->Status.size() && c->Status[At(FirstRun)] != 0) add(c->VarNo);
      } else {
        const TModuleRecord& m = *MainModule;
        for (std::int32_t i = 1; i <= m.SortedCount && At(i) < m.SortedVariables.size(); ++i) {
          const TVariableInfo* v = m.Variable(m.SortedVariables[At(i)]);
          if (v != nullptr && v->UnknownNo == -1) add(m.SortedVariables[At(i)]);
        }
      }
    }
  }
  ListBox2Click();
}

void TUncert::UpdateMoveLabels() {
  bool red = false;
  // Movability is read back from the colour that FillCalculatedList gave the item, so a change of
  // that colour has to be made here too.
  for (int row = 0; row < ListBox1->count() && !red; ++row) red = ListBox1->item(row)->foreground().color() == Qt::red;
  MoveLabel1->setVisible(red && !TableMode);
  MoveLabel2->setVisible(red && !TableMode);
}

void TUncert::ListBox1Click() {
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  const TVariableInfo* v = chosen.isEmpty() || MainModule == nullptr ? nullptr : MainModule->Variable(ItemVariable(chosen.front()));
  IncludeBtn->setEnabled(v != nullptr && v->UncertaintyScratch < 0);
}

// A propagation needs at least one measured variable, so both buttons depend on the selection and
// not on the list having items.
void TUncert::ListBox2Click() {
  const bool any = !ListBox2->selectedItems().isEmpty();
  SetUncertB->setEnabled(any);
  OK->setEnabled(any);
}

bool TUncert::ListBox2DragOver() const {
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  // With a single variable in the calculated list dragging is refused, since it would leave
  // nothing to calculate.
  if (chosen.isEmpty() || ListBox1->count() < 2 || MainModule == nullptr) return false;
  const TVariableInfo* v = MainModule->Variable(ItemVariable(chosen.front()));
  return v != nullptr && v->UncertaintyScratch < 0;
}

void TUncert::MoveToMeasured(QListWidgetItem* item) {
  if (item == nullptr) return;
  // The copy is made first because the original, which supplies the name and number, is deleted
  // below.
  auto* moved = new QListWidgetItem(item->text(), ListBox2);
  moved->setData(VariableRole, item->data(VariableRole));
  moved->setSelected(true);
  SetUncertB->setEnabled(true);
  OK->setEnabled(true);
  {
    const QSignalBlocker block(ListBox1);
    // takeItem hands the item over to the caller, so it has to be deleted here; item must not be
    // used after this line.
    delete ListBox1->takeItem(ListBox1->row(item));
    if (ListBox1->count() > 0) {
      ListBox1->clearSelection();
      ListBox1->item(0)->setSelected(true);
      ListBox1->setCurrentRow(0);
    }
  }
  UpdateMoveLabels();
}

void TUncert::ListBox2DragDrop() {
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  if (!chosen.isEmpty()) MoveToMeasured(chosen.front());
}

void TUncert::IncludeBtnClick() {
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  if (chosen.isEmpty() || !IncludeBtn->isEnabled()) return;
  MoveToMeasured(chosen.front());
  // The move picked a new first row with signals held back, so the state of the button is worked
  // out again by hand.
  ListBox1Click();
}

bool TUncert::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox2->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // Enter and move events derive from QDropEvent, so one cast serves both. Returning true
      // below keeps the list's own handling, which would judge the drag by its own rules, from
      // running.
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->source() == ListBox1 && ListBox2DragOver()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->source() == ListBox1 && ListBox2DragOver()) ListBox2DragDrop();
      // The item has already been moved. If the drag ended as a move action, the source list would
      // remove its selected row itself, and that is now the next variable.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TUncert::TableIDBoxChange(int index) {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || index <= 0) {
    SpinFirst->setEnabled(false);
    SpinLast->setEnabled(false);
    return;
  }
  form->TabIndex = index;
  SpinFirst->setEnabled(true);
  SpinLast->setEnabled(true);
  SpinFirst->setValue(FirstRun);
  SpinLast->setValue(LastRun);
}

void TUncert::SetUncertBClick() {
  // The old choice is wiped before the new one is numbered, so a variable no longer selected does
  // not keep its measured number.
  ClearMeasuredChoice();
  std::int32_t selected = 0;
  for (int row = 0; row < ListBox2->count(); ++row) {
    if (!ListBox2->item(row)->isSelected()) continue;
    // With the limit of 30, the 31st selected variable ends up here. The 30 already entered are
    // cleared again, so no partial choice remains.
    if (++selected > MeasuredVariableLimit) {
      // The grid has rows for 30 measured variables.
      MessageText = MeasuredVariableLimitText();
      ShowMessageBox(MessageText, MsgInfo, true);
      ClearMeasuredChoice();
      return;
    }
    const std::int32_t k = ItemVariable(ListBox2->item(row));
    // The links go both ways: entry n of MeasuredVars holds the variable's number, and that
    // variable's UncertaintyVar holds n. The third selected variable gets 3 in both directions.
    UncertaintySettings.MeasuredVars[At(selected)] = k;
    UncertaintySettings.MeasuredCount = selected;
    if (TVariableInfo* v = MainModule->Variable(k)) v->UncertaintyVar = static_cast<std::int16_t>(selected);
  }
  // Built after the choice is stored, because its constructor sizes the grid and saves the old
  // values from it. The result is not needed, as Cancel restores the uncertainties by itself.
  TMeasuredUncertainties grid(this, TableMode);
  RunModal(grid);
  // A refused entry was shown in the grid; it does not stand against the propagation.
  if (ErrorNumber > 0) ErrorNumber = 0;
}

void TUncert::OKClick() {
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  if (chosen.isEmpty() || MainModule == nullptr) {
    RateLimitedBeep();
    return;
  }
  // Cleared so that an error found after the propagation belongs to this attempt.
  ErrorNumber = 0;
  const std::int32_t calculated = ItemVariable(chosen.front());
  std::vector<std::int32_t> measured;
  for (int row = 0; row < ListBox2->count(); ++row)
    if (ListBox2->item(row)->isSelected()) measured.push_back(ItemVariable(ListBox2->item(row)));
  bool redChosen = false;
  int answer = 0;
  // On refusal the answer decides: Yes opens the grid and then returns to this dialog, where OK
  // has to be pressed again; No closes it; with any other answer it stays open.
  if (!ChooseUncertaintyChoice(calculated, measured, redChosen, &answer, commands::ProgramRunMode())) {
    ErrorNumber = 0;
    if (answer == MrYes) {
      SetUncertBClick();
    } else if (answer == MrNo) {
      // Nothing is propagated on an unspecified uncertainty: No ends the command.
      reject();
    }
    return;
  }
  {
    const QSignalBlocker block(ListBox1);
    ListBox1->clearSelection();
    if (ListBox1->count() > 0) ListBox1->item(0)->setSelected(true);
  }
  if (TableMode) {
    FirstRun = std::max(1, SpinFirst->value());
    // The last run is kept between the first run and the end of the table. With 10 rows, 3 to 50
    // becomes 3 to 10, and 5 to 2 becomes 5 to 5.
    LastRun = std::min(std::max(SpinLast->value(), FirstRun), std::max(FirstRun, TableRows[TableParametric]));
    accept();
    return;
  }
  // An error is reported at the equation where the calculation stopped, or with zero positions
  // when there is none. SetValueUsedUncertainty is left out of this report.
  if (!PropagateChosenUncertainty(redChosen, commands::ProgramRunMode()) && ErrorNumber > 0 && ErrorNumber != msg::SetValueUsedUncertainty) {
    const TModuleRecord* stopped = UnitOfLastCalculation();
    const TEquationRecord* e = stopped != nullptr ? stopped->ProblemEquation : nullptr;
    if (e != nullptr) {
      ReportEquationError(ErrorNumber, e->TextStart, e->TextEnd, e->Line);
    } else {
      ReportEquationError(ErrorNumber, 0, 0, 0);
    }
  }
  // Closes as accepted even after an error; RunUncertaintyDialog looks at ErrorNumber and
  // SolutionCurrent to tell whether the propagation worked.
  accept();
}

bool RunUncertaintyDialog(QWidget* parent) {
  if (commands::ProgramMode().Silent) {
    // Nobody is there to choose: the choice stored with the problem is propagated as it stands.
    if (MainModule == nullptr) return false;
    // The dialog's list filling normally runs this pass; without a dialog it has to be done here
    // before the choice is checked.
    SolveOneUnknownPass(*MainModule, true, true, commands::ProgramRunMode());
    std::vector<std::int32_t> measured;
    for (std::int32_t i = 1; i <= MeasuredCount(); ++i) measured.push_back(UncertaintySettings.MeasuredVars[At(i)]);
    bool redChosen = false;
    // The steps stop at the first failure, so nothing is propagated when the pass left an error or
    // the stored choice was refused. The null answer pointer means no reply is collected.
    const bool done = ErrorNumber <= 0 &&
                      ChooseUncertaintyChoice(UncertaintySettings.CalculatedVar, measured, redChosen, nullptr, commands::ProgramRunMode()) &&
                      PropagateChosenUncertainty(redChosen, commands::ProgramRunMode());
    // No TUncert exists on this path, so its destructor's clearing of the marks is repeated here,
    // whether or not the propagation succeeded.
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      if (TVariableInfo* v = MainModule->Variable(k)) v->UncertaintyScratch = 0;
    return done && SolutionCurrent;
  }
  TUncert dialog(parent, false);
  // Acceptance alone does not prove success, because OKClick also accepts after a failed
  // propagation.
  return RunModal(dialog) == QDialog::Accepted && ErrorNumber <= 0 && SolutionCurrent;
}

}  // namespace qor::shell
