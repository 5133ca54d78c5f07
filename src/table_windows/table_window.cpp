/*
 * Shows one kind of engine table in a grid, inside a window of the main area, and turns menu, key
 * and mouse actions into calls on that kind's form. The engine holds the cells and the form; the
 * window looks the form up by kind in each command, since it can be absent or replaced. Commands
 * commit an open cell editor first, then copy the grid's selection into the form, call the engine
 * and end in Repaint. Repaint brings tabs, fonts and headers up to date and gathers cell changes
 * into one update from the event loop. The grid counts rows and columns from 0, the engine from 1,
 * so indexes shift by one wherever they cross.
 */
#include "table_windows/table_window.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QKeySequence>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "driver/window_services.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "printing/print_dialog.h"
#include "table_windows/alter_dialogs.h"
#include "table_windows/table_dialogs.h"
#include "table_windows/table_item_model.h"
#include "table_windows/table_window_actions.h"
#include "tables/table_commands.h"
#include "tables/table_text.h"
#include "window_kit/display_painting.h"
#include "window_kit/modal_dialog.h"
#include "window_kit/tab_info_dialog.h"

namespace qor::table_windows {

namespace {

QString CaptionOf(std::int32_t kind) {
  switch (kind) {
    case TableParametric: return QStringLiteral("Parametric Table");
    case TableLookup: return QStringLiteral("Lookup Table");
    case TableArrays: return QStringLiteral("Arrays Table");
    default: return QStringLiteral("Integral Table");
  }
}

// Decides which windows get tabs, undo, cut, paste and the row and column edits. The commands test
// it themselves as well, so a disabled menu item is not the only guard.
bool Editable(std::int32_t kind) { return kind == TableParametric || kind == TableLookup; }

// The corner cell of the Parametric window: a lime triangle that solves the runs shown below it.
class TRunMarkerCell : public QWidget {
 public:
  // Mouse tracking delivers moves with no button held, which the tool tip in mouseMoveEvent
  // depends on.
  explicit TRunMarkerCell(TTableWindow* window, QWidget* parent) : QWidget(parent), window_(window) {
    setObjectName(QStringLiteral("RunMarker"));
    setMouseTracking(true);
    setAutoFillBackground(false);
  }

 protected:
  // The whole cell is filled first because the widget has no automatic background. The triangle
  // comes from the rectangle the mouse handlers test: in a cell 48 wide its corners are (20,10),
  // (20,24) and (27,17). The run range below it is read anew at each paint, so an update() is
  // enough to show a new one.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().mid().color());
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    const QRect r = TTableWindow::RunMarkerRect(width());
    const QPoint corners[3] = {QPoint(r.left(), r.top()), QPoint(r.left(), r.top() + 14),
                               QPoint(r.left() + 7, r.top() + 7)};
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(QColor(0, 255, 0));
    painter.setPen(Qt::black);
    painter.drawPolygon(corners, 3);
    const auto [first, last] = window_->ShownRuns();
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(QColor(0, 128, 0));
    painter.drawText(QRect(0, 25, width(), height() - 25), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("%1..%2").arg(first).arg(last));
  }
  // The runs are asked for at the moment of the click, so holding Shift solves the selected rows
  // and a plain click the table's own range. Clicks outside the triangle's rectangle do nothing.
  void mousePressEvent(QMouseEvent* event) override {
    if (!TTableWindow::RunMarkerRect(width()).contains(event->position().toPoint())) return;
    const auto [first, last] = window_->ShownRuns();
    SolveShownRuns(first, last);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    setToolTip(TTableWindow::RunMarkerRect(width()).contains(event->position().toPoint()) ? QStringLiteral("Solve Table")
                                                                                          : QString());
  }

 private:
  TTableWindow* window_;
};

}  // namespace

// Centres the marker in the corner cell for both painting and hit testing, so the two cannot drift
// apart. QRect includes both corner points: for a width of 48, x is 20 and the area covers 20 to
// 28 across and 10 to 25 down.
QRect TTableWindow::RunMarkerRect(int width) {
  const int x = (width - 8) / 2;
  return QRect(QPoint(x, 10), QPoint(x + 8, 25));
}

// Gives one-based runs, first and last included. The keyboard is queried directly because painting
// has no key event to read Shift from. Without Shift or without a selection the result is the
// table's stored range.
std::pair<std::int32_t, std::int32_t> TTableWindow::ShownRuns() const {
  const bool shift = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
  if (shift && grid_->selectionModel() != nullptr) {
    const QModelIndexList selected = grid_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
      int top = selected.front().row(), bottom = top;
      for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
      }
      // A selected row below the last run is pulled back to that run. With 4 runs and grid rows 2
      // to 5 selected, the result is 3 to 4. The lower limit of 1 keeps the range from becoming 0
      // when the table has no runs.
      const std::int32_t runs = std::max(TableRows[TableParametric], 1);
      return {std::min(top + 1, runs), std::min(bottom + 1, runs)};
    }
  }
  return {FirstRun, LastRun};
}

// Lays the marker over the grid's corner, inside the frame and exactly as large as the two headers
// leave it. It is a child of the grid that no layout manages, so each change of the headers or the
// grid's size has to call this again. A hidden header gives a size of 0, which hides the marker
// too.
void TTableWindow::PlaceRunMarker() {
  if (runMarker_ == nullptr) return;
  const QHeaderView* rows = grid_->verticalHeader();
  const QHeaderView* columns = grid_->horizontalHeader();
  runMarker_->setGeometry(grid_->frameWidth(), grid_->frameWidth(), rows->isHidden() ? 0 : rows->width(),
                          columns->isHidden() ? 0 : columns->height());
  runMarker_->raise();
  runMarker_->update();
}

// Hook called after the selection changes in a table window's grid. It is shared by all these
// windows and may stay empty, as the caller tests it first.
std::function<void()> SelectionChanged;

namespace {

// Draws the cells as the grid does and a thick line under the rows that have a border.
class TRowBorderDelegate : public QStyledItemDelegate {
 public:
  TRowBorderDelegate(std::int32_t kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const TTableForm* form = TableForm(kind_);
    if (form == nullptr || !RowHasBorder(*form, index.row() + 1)) return;
    painter->save();
    // The line takes the bottom two pixel rows of the cell, since bottom() is the last row inside
    // it: a cell from y 40 with height 20 has bottom 59, and the line fills 58 and 59. Painting
    // after the base class keeps the cell's background from covering it.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom() - 1, option.rect.width(), 2), Qt::black);
    painter->restore();
  }

 private:
  std::int32_t kind_;
};

}  // namespace

// The order of the steps matters: the model is set before the selection model is used, because
// setModel creates a new one, and the delegate is installed before its closeEditor signal is
// connected. Sync comes last, when the widgets it updates all exist.
TTableWindow::TTableWindow(QMdiArea* area, std::int32_t kind)
    : shell::TGForm(area, TableKindToTag(kind), CaptionOf(kind)), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (Editable(kind)) {
    auto* tabs = new window_kit::TColorTabBar(this);
    // each tab is filled with its table's tab colour
    tabs->ColorOf = [this](int index) {
      // The colour is looked up at the time of drawing, so a replaced form or a changed record
      // needs no new connection. Tab 0 stands for table 1, and a tab without a record is drawn in
      // the button colour.
      const TTableForm* form = TableForm(kind_);
      const TTableRecord* record = form != nullptr ? form->Record(index + 1) : nullptr;
      return record != nullptr ? record->TabColor : ButtonFaceColor;
    };
    tabs_ = tabs;
    tabs_->setObjectName(QStringLiteral("TabControl1"));
    tabs_->setExpanding(false);
    layout->addWidget(tabs_);
    connect(tabs_, &QTabBar::currentChanged, this, &TTableWindow::TabChanged);
    tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TabInformation(tabs_->tabAt(pos)); });
  }
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("Grid"));
  model_ = new TTableItemModel(kind, this);
  grid_->setModel(model_);
  grid_->setItemDelegate(new TRowBorderDelegate(kind, grid_));
  if (kind == TableParametric) {
    // the corner cell holds the Solve Table marker and the run range; the header leaves it room
    grid_->setCornerButtonEnabled(false);
    grid_->horizontalHeader()->setMinimumHeight(40);
    runMarker_ = new TRunMarkerCell(this, grid_);
    // The filter on the grid reports its resizes, after which the marker must be placed again, and
    // Shift going down or up, which changes the runs it shows.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    connect(grid_->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceRunMarker(); });
    connect(grid_->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceRunMarker(); });
  }
  grid_->horizontalHeader()->setDefaultSectionSize(90);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  layout->addWidget(grid_);
  // The grid's first font is kept before any change, so TakeScreenFont derives the preferred font
  // from the same start each time and not from its own last result.
  baseFont_ = grid_->font();
  TakeScreenFont();
  connect(model_, &TTableItemModel::EditRefused, this, [this](const QModelIndex& index) {
    // the text that is not a number goes back into the cell's editor
    QTimer::singleShot(0, grid_, [this, index] {
      grid_->setCurrentIndex(index);
      grid_->edit(index);
    });
  });

  // Enter commits the cell and moves down a row (not past the last run).
  connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            // Enter closes the editor with SubmitModelCache. Escape, Tab and loss of focus give
            // other hints and do not move the cell here. With 10 runs, row index 8 moves on to 9,
            // and 9 stays where it is.
            if (hint != QAbstractItemDelegate::SubmitModelCache) return;
            const QModelIndex at = grid_->currentIndex();
            if (at.isValid() && at.row() + 1 < TableRows[kind_]) grid_->setCurrentIndex(at.sibling(at.row() + 1, at.column()));
          });

  // a new selection changes what the Edit commands may do over the grid, and the runs the corner shows
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (runMarker_ != nullptr) runMarker_->update();
    if (SelectionChanged) SelectionChanged();
  });

  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, &TTableWindow::ShowCellMenu);
  grid_->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_->verticalHeader(), &QWidget::customContextMenuRequested, this, &TTableWindow::ShowRowMenu);
  grid_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_->horizontalHeader(), &QWidget::customContextMenuRequested, this, &TTableWindow::ShowColumnMenu);

  const auto key = [this](const QKeySequence& sequence, auto slot) {
    auto* action = new QAction(this);
    action->setShortcut(sequence);
    // The shortcut works while the focus is in this window or one of its children, so Delete
    // pressed in another window does not reach this table.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
  };
  // Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+Z are the main window's Edit items, which act on the active table
  // window: a second shortcut here would make each key ambiguous, and then neither would act.
  key(QKeySequence::Delete, [this] { DeleteCells(); });
  // The frame took the size of the still empty form when the form was put into it, and a resize of the
  // form does not reach the frame: the frame itself gets a size that shows the grid, within the area.
  QSize size(640, 400);
  const QSize room = area->viewport()->size();
  // An area smaller than 320 by 200 is not used as a limit, which keeps the frame from shrinking
  // to almost nothing. An area of 500 by 300 gives a frame of 500 by 300, while one of 300 by 600
  // leaves the full 640 by 400.
  if (room.width() >= 320 && room.height() >= 200) size = size.boundedTo(room);
  Frame()->resize(size);
  Sync();
}

TTableWindow::~TTableWindow() {
  // The form's link is cleared only if it still points to this window, so another window that has
  // taken the form over keeps it, and the form is not left pointing to a destroyed one.
  if (TTableForm* form = TableForm(kind_); form != nullptr && form->View == this) form->View = nullptr;
}

// Attaches the window to the form its kind has now. A form made after the window does not point to
// it yet, so it is linked here and the caption is set back. Repeated calls do no harm: the link
// stays and only the repaint is asked for again.
void TTableWindow::Sync() {
  TTableForm* form = TableForm(kind_);
  if (form != nullptr && form->View != this) {
    form->View = this;
    ResetCaption();
  }
  Repaint();
}

void TTableWindow::ResetCaption() { Frame()->setWindowTitle(CaptionOf(kind_)); }

void TTableWindow::RebuildTabs() {
  if (tabs_ == nullptr) return;
  const TTableForm* form = TableForm(kind_);
  // Adding, removing and choosing tabs makes the tab bar emit currentChanged. While this flag is
  // set TabChanged ignores the signal, which would otherwise be taken for the user switching
  // tables. It has to be cleared on the way out, or later clicks on tabs would have no effect.
  settingTabs_ = true;
  // Tabs are reused and not rebuilt from nothing. Going from 5 to 3 drops the last two and
  // rewrites the other captions; without a form all of them go.
  const int want = form == nullptr ? 0 : static_cast<int>(form->Tabs.size());
  while (tabs_->count() > want) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 0; i < want; ++i) {
    // a tab takes "&" for the mark of a shortcut letter: "&&" writes it
    const QString caption = platform::FromWindows1252(form->Tabs[static_cast<std::size_t>(i)]).replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (i < tabs_->count()) {
      tabs_->setTabText(i, caption);
    } else {
      tabs_->addTab(caption);
    }
  }
  if (form != nullptr && form->TabIndex >= 0 && form->TabIndex < want) tabs_->setCurrentIndex(form->TabIndex);
  settingTabs_ = false;
}

// Returns true only when the font really changed, which tells Repaint that the headers need a new
// fit. An unchanged font leaves early, so the default section sizes are not reset at each repaint.
bool TTableWindow::TakeScreenFont() {
  const QFont preferred = PreferredTableFont(baseFont_);
  if (preferred == grid_->font()) return false;
  grid_->setFont(preferred);
  // rows as high as the font needs, never lower than the grid's own
  grid_->verticalHeader()->setDefaultSectionSize(std::max(20, QFontMetrics(preferred).height() + 6));
  grid_->horizontalHeader()->setDefaultSectionSize(std::max(90, QFontMetrics(preferred).averageCharWidth() * 13));
  return true;
}

// May be called as often as a command likes. A new font or a new shape refreshes the model at
// once, as the views must not work with an old number of rows or columns. Changes to cell contents
// alone take the delayed path below.
void TTableWindow::Repaint() {
  if (runMarker_ != nullptr) runMarker_->update();
  if (TakeScreenFont()) {
    model_->Refresh();
    QTimer::singleShot(0, this, [this] { FitHeaders(); });
  }
  RebuildTabs();
  if (model_->ShapeChanged()) {
    model_->Refresh();
    grid_->viewport()->update();
    QTimer::singleShot(0, this, [this] { FitHeaders(); });
    return;
  }
  // Cells change many times in a row (a table run clears and fills every run): the views hear of it once,
  // when the program is back in its event loop. The model reads the engine's cells, so nothing shown
  // is ever older than that.
  if (repaintPending_) return;
  repaintPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // The flag is cleared before the signals go out, so a Repaint asked for while they are handled
    // schedules a new update and is not lost.
    repaintPending_ = false;
    // An empty table has no last cell: the row and column numbers below would become -1 and give
    // invalid indexes.
    if (model_->rowCount() > 0 && model_->columnCount() > 0) {
      Q_EMIT model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
      Q_EMIT model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    }
    FitHeaders();
    grid_->viewport()->update();
  });
}

// Has the grid lay itself out again only when a visible header's size differs from what its
// contents need. The wanted size is held to the header's own limits first: the Parametric header
// asking for 24 still counts as 40, its minimum, and without this each call would see a difference
// and start a new layout.
void TTableWindow::FitHeaders() {
  const QHeaderView* columns = grid_->horizontalHeader();
  const QHeaderView* rows = grid_->verticalHeader();
  const int height = std::clamp(columns->sizeHint().height(), columns->minimumHeight(), columns->maximumHeight());
  const int width = std::clamp(rows->sizeHint().width(), rows->minimumWidth(), rows->maximumWidth());
  if ((!columns->isHidden() && columns->height() != height) || (!rows->isHidden() && rows->width() != width))
    grid_->doItemsLayout();
}

void TTableWindow::showEvent(QShowEvent* event) {
  shell::TGForm::showEvent(event);
  // The header sizes settle once the window is laid out, so fitting them and placing the marker
  // wait for the event loop. FitHeaders goes first because the marker takes its size from the
  // headers.
  QTimer::singleShot(0, this, [this] {
    FitHeaders();
    PlaceRunMarker();
  });
}

// Only watches: the event always goes on to the base class, so the grid still gets its keys and
// resizes. Placing the marker is delayed until the grid has handled its own resize.
bool TTableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (runMarker_ != nullptr) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == grid_) QTimer::singleShot(0, this, [this] { PlaceRunMarker(); });
    // Shift shows the selected runs in the corner, its release the table's run range again
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift)
      runMarker_->update();
  }
  return shell::TGForm::eventFilter(watched, event);
}

// To be called before the table is read or changed. Moving the focus to the grid makes the open
// editor give up its text, and false means the entry was refused and the command must stop.
// Without a form the result is true, so callers test the form for themselves.
bool TTableWindow::CommitEdit() {
  // an open cell editor hands its text to the model, which commits it through RegisterEdit
  if (QWidget* editor = grid_->indexWidget(grid_->currentIndex()); editor != nullptr) grid_->setFocus();
  const TTableForm* form = TableForm(kind_);
  return form == nullptr || !form->BadEntry;
}

// The form gets the new index before TabControl1Change runs, and the old one back if that refuses.
// The tab bar has already moved by then; Repaint sets it to the form's index again.
void TTableWindow::TabChanged(int index) {
  if (settingTabs_) return;
  TTableForm* form = TableForm(kind_);
  if (form == nullptr) return;
  const std::int32_t previous = form->TabIndex;
  form->TabIndex = index;
  if (!form->TabControl1Change()) {
    form->TabIndex = previous;
  }
  Repaint();
}

namespace {

// The smallest block of cells (left, top, right, bottom; zero-based) that holds every selected cell; the
// selection is not empty.
std::array<int, 4> BoundsOf(const QModelIndexList& selected) {
  int left = selected.front().column(), right = left, top = selected.front().row(), bottom = top;
  for (const QModelIndex& i : selected) {
    left = std::min(left, i.column());
    right = std::max(right, i.column());
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
  }
  return {left, top, right, bottom};
}

}  // namespace

// Copies the grid's selection into the form, where the engine's commands look for it, as left,
// top, right, bottom counted from 1. The block covers gaps too: cells at row 1, column 0 and row
// 4, column 3 give {1, 2, 4, 5}. Returns false and leaves the form's old block alone when nothing
// is selected.
bool TTableWindow::StoreSelection() {
  TTableForm* form = TableForm(kind_);
  const QModelIndexList selected = grid_->selectionModel() != nullptr ? grid_->selectionModel()->selectedIndexes()
                                                                      : QModelIndexList{};
  if (form == nullptr || selected.isEmpty()) return false;
  const auto [left, top, right, bottom] = BoundsOf(selected);
  form->Selection = {left + 1, top + 1, right + 1, bottom + 1};
  return true;
}

// The entry is committed before the selection is stored and copied, so the clipboard gets the text
// just typed. A refused entry leaves the clipboard as it was.
void TTableWindow::CopyCells(bool withHeaders) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !CommitEdit() || !StoreSelection()) return;
  const std::string text = CopytoClip(*form, withHeaders);
  if (platform::CurrentServices().setClipboardText) platform::CurrentServices().setClipboardText(text);
}

void TTableWindow::CutCells() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !CommitEdit() || !StoreSelection()) return;
  // The qualifier is needed: inside the class the plain name means this method, not the engine's
  // function.
  const std::string text = qor::CutCells(*form);
  if (platform::CurrentServices().setClipboardText) platform::CurrentServices().setClipboardText(text);
  Repaint();
}

// Needs no selection: the current cell alone gives the place, passed as row, then column, both
// counted from 1. Grid row 2, column 0 becomes 3, 1. An empty clipboard leaves the table
// untouched.
void TTableWindow::PasteCells() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !CommitEdit()) return;
  const QModelIndex at = grid_->currentIndex();
  if (!at.isValid() || !platform::CurrentServices().clipboardText) return;
  const std::string text = platform::CurrentServices().clipboardText();
  if (text.empty()) return;
  PasteText(*form, text, at.row() + 1, at.column() + 1);
  Repaint();
}

void TTableWindow::DeleteCells() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !CommitEdit() || !StoreSelection()) return;
  const auto& s = form->Selection;
  if (s[0] == s[2] && s[1] == s[3]) {
    // one cell: the Delete key empties it as an entry
    if (!Editable(kind_) || s[1] > TableRows[kind_]) return;
    form->EditRow = s[1];
    form->EditCol = s[0];
    form->EditText.clear();
    form->EditIsString = false;
    RegisterEdit(*form);
  } else {
    // The undo copy is taken before the first cell is written, so that one Undo brings back the
    // whole block.
    if (Editable(kind_)) MakeUndo(*form);
    for (std::int32_t row = s[1]; row <= s[3]; ++row)
      for (std::int32_t col = s[0]; col <= s[2]; ++col) form->SetmyCell(form->CurrentTable, 1, NoValue, row, col, 1);
  }
  Repaint();
}

void TTableWindow::InsertRows(bool above) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !CommitEdit() || !StoreSelection()) return;
  const auto& s = form->Selection;
  const std::int32_t runs = TableRows[kind_];
  // A selection reaching below the last run is cut back to it. With 10 runs and rows 9 to 11
  // selected, top is 9, bottom 10 and 2 rows are inserted. Row 11 alone becomes row 10 and a count
  // of 1. The count never falls below 1, even in a table without runs.
  const std::int32_t top = std::min(s[1], runs), bottom = std::min(s[3], runs);
  const std::int32_t count = std::max(1, bottom - top + 1);
  if (above) {
    InsertRowsAbove(*form, top, count);
  } else {
    InsertRowsBelow(*form, bottom, count);
  }
  Repaint();
}

void TTableWindow::DeleteRows() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !CommitEdit() || !StoreSelection()) return;
  // The stored block is widened to all columns, so that selecting one cell of a row is enough to
  // delete the row.
  form->Selection[0] = 1;
  form->Selection[2] = CountColumns(form->FirstColumn);
  DeleteSelectedRows(*form, UnitOfLastCalculation());
  Repaint();
}

void TTableWindow::DeleteColumns() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !CommitEdit() || !StoreSelection()) return;
  // The stored block is widened to the full height, including the row below the runs when it is
  // shown: 10 runs and a SumRowShown of 1 give 11. This is the only difference from
  // ClearSelectedCells, which passes the selection to Clear as it stands.
  form->Selection[1] = 1;
  form->Selection[3] = TableRows[kind_] + form->SumRowShown;
  Clear(*form, UnitOfLastCalculation());
  Repaint();
}

void TTableWindow::InsertLookupColumn(bool left) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || kind_ != TableLookup || !CommitEdit()) return;
  if (!StoreSelection()) return;
  MakeUndo(*form);
  // The position is the number of columns in front of the new one. With columns 3 to 4 selected,
  // inserting to the left gives 2 and to the right gives 4. If the column is not made, the undo
  // copy taken just before puts the table back.
  const std::int32_t position = left ? form->Selection[0] - 1 : form->Selection[2];
  if (InsertLookupColumns(*form, position, 1, UnitOfLastCalculation()) != 1) Undo(*form);
  Sync();
  Repaint();
}

void TTableWindow::UndoLast() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !CommitEdit()) return;
  Undo(*form);
  Repaint();
}

void TTableWindow::ClearSelectedCells() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !CommitEdit() || !StoreSelection()) return;
  Clear(*form, UnitOfLastCalculation());
  Repaint();
}

void TTableWindow::SelectAllCells() {
  CommitEdit();
  grid_->selectAll();
}

// A saved state with 0 rows still counts, since an empty table can be restored as well; only a
// negative UndoRows or missing columns mean there is nothing to undo.
bool TTableWindow::CanUndo() const {
  const TTableForm* form = TableForm(kind_);
  return form != nullptr && Editable(kind_) && form->UndoColumns != nullptr && form->UndoRows >= 0;
}

// Works out the Edit items from the grid and the form without changing either; in particular it
// does not store the selection. The caller passes in the clipboard and Shift states. Without a
// form the texts are set and the flags keep their defaults.
TTableWindow::TEditState TTableWindow::EditState(bool clipboardText, bool shiftHeld) const {
  TEditState state;
  state.CutText = MessageTextOf(msg::CUtTable);
  state.CopyText = MessageTextOf(msg::CopyTable);
  state.PasteText = MessageTextOf(msg::PasteTable);
  state.DeleteText = "&Delete";
  const TTableForm* form = TableForm(kind_);
  if (form == nullptr) return state;
  const QModelIndexList selected = grid_->selectionModel() != nullptr ? grid_->selectionModel()->selectedIndexes()
                                                                      : QModelIndexList{};
  const bool editable = Editable(kind_);
  if (!selected.isEmpty()) {
    state.Copy = true;
    state.Cut = editable;
    if (shiftHeld) state.CopyText = MessageTextOf(msg::CopyTableHeaders);
  }
  if (!editable) return state;
  state.Undo = CanUndo();
  state.Paste = clipboardText && !DistributableMode;
  if (selected.isEmpty()) return state;
  const auto [left, top, right, bottom] = BoundsOf(selected);
  const int lastColumn = model_->columnCount() - 1, lastRow = model_->rowCount() - 1;
  // whole rows, else whole columns: Delete removes them
  if (left == 0 && right >= lastColumn) {
    state.Delete = true;
    state.DeleteText = bottom > top ? "&Delete Rows" : "&Delete Row";
  } else if (top == 0 && bottom >= lastRow) {
    state.Delete = true;
    state.DeleteText = right > left ? "&Delete Columns" : "&Delete Column";
  }
  return state;
}

void TTableWindow::ShowCellMenu(const QPoint& pos) {
  QMenu menu(this);
  const bool editable = Editable(kind_);
  menu.addAction(QStringLiteral("Cut"), QKeySequence::Cut, this, [this] { CutCells(); })->setEnabled(editable);
  menu.addAction(QStringLiteral("Copy"), QKeySequence::Copy, this, [this] { CopyCells(false); });
  menu.addAction(QStringLiteral("Paste"), QKeySequence::Paste, this, [this] { PasteCells(); })->setEnabled(editable);
  menu.addSeparator();
  std::int32_t col = 0;
  // Besides answering, this call stores the selection in the form and sets col. The menu action
  // keeps a copy of col; when the answer is false the item is disabled and the value is not used.
  const bool alterable = AlterableSelection(col);
  menu.addAction(QStringLiteral("Alter Values"), this, [this, col] { AlterValues(col); })->setEnabled(alterable);
  menu.addAction(QStringLiteral("Print Selection"), this, [this] { PrintSelection(); });
  menu.exec(grid_->viewport()->mapToGlobal(pos));
}

void TTableWindow::PrintSelection(const std::function<bool(QPrinter&)>& chooser) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !CommitEdit()) return;
  // Zeros replace a block that an earlier command may have left in the form, so that an old
  // selection is not taken for the present one.
  if (!StoreSelection()) form->Selection = {};
  printing::PrintTableSelectionCommand(this, kind_, chooser);
}

void TTableWindow::ShowRowMenu(const QPoint& pos) {
  const int row = grid_->verticalHeader()->logicalIndexAt(pos);
  if (row < 0) return;
  // A right click inside a block of selected rows keeps the block, so the menu acts on all of it;
  // a click on another row selects that row alone.
  if (!grid_->selectionModel()->isRowSelected(row, {})) grid_->selectRow(row);
  StoreSelection();
  const TTableForm* form = TableForm(kind_);
  // Rows 3 to 5 give k = 3, and the items read "Insert 3 rows above" and "Insert 3 rows below".
  const std::int32_t k = form == nullptr ? 1 : form->Selection[3] - form->Selection[1] + 1;
  const QString rows = k > 1 ? QStringLiteral("rows") : QStringLiteral("row");
  QMenu menu(this);
  const bool editable = Editable(kind_);
  if (form != nullptr) {
    // a border under the selection (and above it, for a block of rows), and the rows' background colour
    const std::int32_t top = form->Selection[1], bottom = form->Selection[3];
    menu.addAction(RowHasBorder(*form, bottom) ? QStringLiteral("Remove Border") : QStringLiteral("Add Border"), this,
                   [this, top, bottom] {
                     // The form is looked up again when the item is chosen and not held from the
                     // time the menu was built. The rows, however, are those of the moment the
                     // menu opened.
                     if (TTableForm* f = TableForm(kind_)) {
                       ToggleRowBorders(*f, top, bottom);
                       f->MultipleTableRefresh();
                     }
                     Repaint();
                   });
    QMenu* colors = menu.addMenu(QStringLiteral("Background Color"));
    // The value -1 takes the colour away and 0 to 7 choose one. The object names start at 0, so -1
    // is Background0 and 7 is Background8.
    for (std::int16_t color = -1; color <= 7; ++color) {
      QAction* item = nullptr;
      const auto set = [this, top, bottom, color] {
        if (TTableForm* f = TableForm(kind_)) {
          SetRowBackground(*f, top, bottom, color);
          f->MultipleTableRefresh();
        }
        Repaint();
      };
      if (color < 0) {
        item = colors->addAction(QStringLiteral("None"), this, set);
      } else {
        QPixmap swatch(32, 14);
        swatch.fill(TableBackgroundColor(color));
        item = colors->addAction(QIcon(swatch), QString(), this, set);
      }
      item->setObjectName(QStringLiteral("Background%1").arg(color + 1));
    }
    menu.addSeparator();
  }
  menu.addAction(QStringLiteral("Insert %1 %2 above").arg(k).arg(rows), this, [this] { InsertRows(true); })
      ->setEnabled(editable);
  menu.addAction(QStringLiteral("Insert %1 %2 below").arg(k).arg(rows), this, [this] { InsertRows(false); })
      ->setEnabled(editable);
  menu.addAction(QStringLiteral("Delete Row(s)"), this, [this] { DeleteRows(); })->setEnabled(editable);
  menu.exec(grid_->verticalHeader()->mapToGlobal(pos));
}

void TTableWindow::ShowColumnMenu(const QPoint& pos) {
  const int col = grid_->horizontalHeader()->logicalIndexAt(pos);
  if (col < 0) return;
  if (!Editable(kind_)) {
    // Arrays and Integral: the column is selected and its Format dialog opens
    grid_->selectColumn(col);
    FormatColumn(col + 1);
    return;
  }
  if (!grid_->selectionModel()->isColumnSelected(col, {})) grid_->selectColumn(col);
  QMenu menu(this);
  TTableForm* form = TableForm(kind_);
  // Altering values works on one numeric column, so the item is off for several selected columns
  // and for a string column. The other items stay available for a block.
  const bool single = grid_->selectionModel()->selectedColumns().size() == 1;
  menu.addAction(QStringLiteral("Alter Values"), this, [this, col] { AlterValues(col + 1); })
      ->setEnabled(single && form != nullptr && !form->StrVarType(col + 1));
  menu.addAction(QStringLiteral("Properties"), this, [this, col] { FormatColumn(col + 1); });
  menu.addAction(QStringLiteral("Sort"), this, [this, col] { SortColumn(col + 1); });
  menu.addSeparator();
  if (kind_ == TableLookup) {
    menu.addAction(QStringLiteral("Insert Column to the Left"), this, [this] { InsertLookupColumn(true); });
    menu.addAction(QStringLiteral("Insert Column to the Right"), this, [this] { InsertLookupColumn(false); });
  } else if (kind_ == TableParametric) {
    // columns of the Parametric table are variables: the Insert/Delete Variables dialog adds them at the
    // place chosen
    StoreSelection();
    // The insert position counts the columns in front of it. With columns 2 to 3 selected, left
    // passes 1 and right passes 3.
    const std::int32_t left = form != nullptr ? form->Selection[0] : col + 1;
    const std::int32_t right = form != nullptr ? form->Selection[2] : col + 1;
    menu.addAction(QStringLiteral("Insert Column to the Left"), this, [left] { InsertParametricColumns(left - 1); });
    menu.addAction(QStringLiteral("Insert Column to the Right"), this, [right] { InsertParametricColumns(right); });
  }
  menu.addAction(QStringLiteral("Delete column"), this, [this] { DeleteColumns(); });
  menu.exec(grid_->horizontalHeader()->mapToGlobal(pos));
}

// Shows and stores the data of one tab, the index counted from 0; -1, which tabAt gives beside the
// tabs, is ignored. The dialog's other two results duplicate or delete the table, and then the
// texts typed in the dialog are dropped.
void TTableWindow::TabInformation(int index) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || tabs_ == nullptr || index < 0 || index >= tabs_->count()) return;
  if (tabs_->currentIndex() != index) {
    // This runs TabChanged before it returns, so the form's index shows at once whether the switch
    // was accepted.
    tabs_->setCurrentIndex(index);  // the tab under the mouse becomes current
    if (form->TabIndex != index) return;  // the cell being typed could not be committed
  }
  form->MultipleTableRefresh();
  TTableRecord* record = form->Record(form->CurrentTable);
  if (record == nullptr) return;
  const std::int32_t count = TableCount(kind_);
  TTabInfoDlg dialog(this);
  dialog.setWindowTitle(QStringLiteral("Information for %1Table %2")
                            .arg(kind_ == TableParametric ? QStringLiteral("Parametric ") : QStringLiteral("Lookup "))
                            .arg(index + 1));
  dialog.TitleEdit()->setText(platform::FromWindows1252(record->Title));
  dialog.Description()->setPlainText(platform::FromWindows1252(record->Description));
  dialog.Position()->setMaximum(std::max(1, count));
  dialog.Position()->setValue(index + 1);
  dialog.Position()->setEnabled(count > 1);
  dialog.PrintDescription()->setChecked(record->PrintDescription != 0);
  dialog.SetTabColor(record->TabColor);
  const int result = results::ShowModalDialog(dialog);
  switch (result) {
    case TTabInfoDlg::ResultOk: {
      ProblemUnchanged = false;
      // The text is converted before it is cut, so the limit counts the bytes that are stored. The
      // title is then written to the record, the form and the tab list, which each hold a copy and
      // must agree.
      const std::string title = platform::ToWindows1252(dialog.TitleEdit()->text()).substr(0, TableTitleLength);
      record->Title = title;
      form->TableTitle = title;
      if (form->TabIndex >= 0 && form->TabIndex < static_cast<std::int32_t>(form->Tabs.size()))
        form->Tabs[static_cast<std::size_t>(form->TabIndex)] = title;
      record->Description = platform::ToWindows1252(dialog.Description()->toPlainText()).substr(0, TableTitleLength);
      record->PrintDescription = dialog.PrintDescription()->isChecked() ? 1 : 0;
      record->TabColor = dialog.TabColor();
      const std::int32_t to = dialog.Position()->value();
      // Title, colour and description are stored before the move, while the record still belongs
      // to the table at index + 1. The equations are compiled again after it, so that they see the
      // new order.
      if (to != index + 1 && to >= 1 && to <= count) {
        MoveTable(*form, index + 1, to, UnitOfLastCalculation());
        RecompileTableEquations(UnitOfLastCalculation(), false);
      }
      form->MultipleTableRefresh();
      break;
    }
    case TTabInfoDlg::ResultDuplicate:
      DuplicateTable(*form);
      break;
    case TTabInfoDlg::ResultDelete:
      DeleteShownTable(kind_);
      break;
    default:
      break;
  }
  // Deleting can leave the kind without a form, and the pointers taken above may then be stale, so
  // the form is asked for again. Without one the window hides and its grid and tabs are emptied.
  if (TableForm(kind_) == nullptr) {
    Hide();
    model_->Refresh();
    RebuildTabs();
    return;
  }
  Repaint();
}

void TTableWindow::SortColumn(std::int32_t col) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !CommitEdit()) return;
  const TTableColumn* column = FindColumn(form->FirstColumn, col);
  if (column == nullptr) return;
  std::string name, units;
  form->HeaderInfo(*column, name, TableHeaderLength, units, TableHeaderLength);
  // The cut at 35 characters covers "Sort " as well, so at most 30 characters of the column's name
  // remain in front of the table title.
  const std::string caption = ("Sort " + name).substr(0, 35) + " in " + form->TableTitle;
  TSortForm dialog(platform::FromWindows1252(caption), TableRows[kind_], this);
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return;
  SortTableRows(*form, col, dialog.Top()->value(), dialog.Bottom()->value(), dialog.Descending()->isChecked(),
                dialog.AllColumns()->isChecked());
  Repaint();
}

// True for a selection within one numeric column of an editable table. The selection is stored in
// the form even when the answer turns out false, and col is then its left column. The column is
// looked up before its type is asked for.
bool TTableWindow::AlterableSelection(std::int32_t& col) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || !StoreSelection()) return false;
  const auto [left, top, right, bottom] = form->Selection;
  col = left;
  return left == right && top >= 1 && FindColumn(form->FirstColumn, col) != nullptr && !form->StrVarType(col);
}

void TTableWindow::AlterValues(std::int32_t col) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || !Editable(kind_) || FindColumn(form->FirstColumn, col) == nullptr) return;
  if (form->StrVarType(col) || !CommitEdit()) return;
  // The undo copy is taken before the dialog opens, because the dialog works on the table itself.
  // A cancelled dialog therefore also leaves a new undo state behind.
  MakeUndo(*form);
  if (!StoreSelection()) form->Selection = {col, 1, col, 1};
  const TTableColumn* column = FindColumn(form->FirstColumn, col);
  std::string name, units;
  form->HeaderInfo(*column, name, TableHeaderLength, units, TableHeaderLength);
  TTableChgDlg dialog(kind_, col, platform::FromWindows1252(units), form->Selection, this);
  // The highlight goes only after the dialog has received the block, which it takes from the form
  // and not from the grid.
  grid_->clearSelection();
  results::ShowModalDialog(dialog);
  Repaint();
}

// Formats one column or, when the selection spans several, all of them. Style, digits, colour and
// width apply to the whole block; title, units and position belong to a single column. The work
// follows the dialog: delete, or format, then header, then move.
void TTableWindow::FormatColumn(std::int32_t col) {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr || FindColumn(form->FirstColumn, col) == nullptr || !CommitEdit()) return;
  if (!StoreSelection()) form->Selection = {col, 1, col, std::max(1, TableRows[kind_])};
  // A copy, so the columns treated after the dialog are those its title named, even if the form's
  // selection changes in the meantime.
  const std::array<std::int32_t, 4> selection = form->Selection;
  const bool several = selection[0] < selection[2];
  if (Editable(kind_)) MakeUndo(*form);
  TTableColumn* column = FindColumn(form->FirstColumn, col);
  std::string name, units;
  form->HeaderInfo(*column, name, TableHeaderLength, units, TableHeaderLength);
  // The dialog shows units without brackets: "[kJ/kg]" becomes "kJ/kg" and "[]" an empty text. The
  // brackets are put back when the header is built below.
  if (units.size() >= 2 && units.front() == '[' && units.back() == ']') units = units.substr(1, units.size() - 2);
  const std::int32_t columns = CountColumns(form->FirstColumn);
  TFormatTableDlg dialog(kind_, col, columns, several, this);
  if (several)
    dialog.setWindowTitle(QStringLiteral("Format Columns %1 to %2").arg(selection[0]).arg(selection[2]));
  dialog.Title()->setText(platform::FromWindows1252(name));
  dialog.Units()->setText(platform::FromWindows1252(units));
  dialog.Style()->setCurrentIndex(TFormatTableDlg::EntryOfStyle(column->Style));
  dialog.Digits()->setValue(std::clamp<int>(column->Digits, 0, 9));
  dialog.Color()->setCurrentIndex(column->Color >= 0 && column->Color <= 7 ? column->Color : 0);
  const int oldWidth = grid_->columnWidth(col - 1);
  dialog.Width()->setValue(oldWidth);
  int result = QDialog::Rejected;
  // Only a single Lookup column is checked for length. A title of 22 characters with units of 8
  // makes 30 and brings up the question: Yes opens the dialog again with the entries still in it,
  // any other answer accepts them. The limit has to be in MessageParams before the message text is
  // fetched.
  for (;;) {
    result = results::ShowModalDialog(dialog);
    if (result != QDialog::Accepted || kind_ != TableLookup || several) break;
    const QString total = dialog.Title()->text().trimmed() + dialog.Units()->text();
    if (total.size() < 30) break;
    MessageParams[1] = "30";
    if (ShowMessageBox(MessageTextOf(msg::CombinedLengthColumnName), MsgWarnYesNo, false) != MrYes) break;
  }
  if (result == TFormatTableDlg::ResultDelete) {
    qor::DeleteColumn(*form, col, UnitOfLastCalculation());
  } else if (result == QDialog::Accepted) {
    const std::uint8_t style = TFormatTableDlg::StyleOfEntry(dialog.Style()->currentIndex());
    const auto digits = static_cast<std::int16_t>(dialog.Digits()->value());
    const std::int32_t color = dialog.Color()->currentIndex();
    const int width = dialog.Width()->value();
    // Columns of the Parametric and Integral tables stand for variables, so the format goes to the
    // variable as well. Units are written only for a single column, and UnitsAutomatic is cleared
    // along with them. Other kinds, or a variable that is not found, are passed over.
    const auto formatVariable = [this](const TTableColumn& c, bool withUnits, const std::string& u) {
      if ((kind_ != TableParametric && kind_ != TableIntegral) || MainModule == nullptr) return;
      if (TVariableInfo* v = MainModule->Variable(c.VarNo)) {
        v->Format = TNumberFormat{c.Style, c.Digits};
        if (withUnits) {
          v->Units = u.substr(0, TableHeaderLength);
          v->UnitsAutomatic = 0;
        }
      }
    };
    const std::int32_t from = several ? selection[0] : col, to = several ? selection[2] : col;
    for (std::int32_t c = from; c <= to; ++c) {
      TTableColumn* target = FindColumn(form->FirstColumn, c);
      if (target == nullptr) continue;
      target->Style = style;
      target->Digits = digits;
      target->Color = color;
      target->IsString = style == StyleString ? 1 : 0;
      // The width shown in the dialog is that of the clicked column. Only a changed value is
      // applied; otherwise formatting a block would force that width on all its columns.
      if (width != oldWidth) {
        target->Width = width;
        grid_->setColumnWidth(c - 1, width);
      }
      formatVariable(*target, false, {});
    }
    if (!several) {
      const std::string newUnits = platform::ToWindows1252(dialog.Units()->text());
      formatVariable(*column, true, newUnits);
      if (kind_ == TableLookup || kind_ == TableArrays) {
        const std::string newName =
            kind_ == TableLookup ? platform::ToWindows1252(dialog.Title()->text().trimmed()) : column->Name();
        // The header holds the name, a carriage return and the units in brackets: "h" with "kJ/kg"
        // gives "h\r[kJ/kg]". Without units a Lookup header is the name alone, while an Arrays
        // header keeps the carriage return. The total is cut to TableHeaderLength, so a long name
        // can cost part of the units.
        std::string header = newName;
        if (!newUnits.empty()) header += "\r[" + newUnits + "]";
        else if (kind_ == TableArrays) header += "\r";
        column->Header = header.substr(0, TableHeaderLength);
        if (kind_ == TableLookup) RecompileTableEquations(UnitOfLastCalculation(), false);
      }
      const std::int32_t position = dialog.Position()->value();
      // The move comes last, because the steps above address the column by its old number. A
      // position outside 1 to the number of columns, or the present one, moves nothing.
      if (position != col && position >= 1 && position <= columns) MoveColumn(*form, col, position, UnitOfLastCalculation());
    }
  }
  ProblemUnchanged = false;
  // The form is asked for again, since deleting a column may have left the earlier pointer without
  // a form behind it.
  if (TTableForm* still = TableForm(kind_); still != nullptr) still->MultipleTableRefresh();
  Repaint();
}

}  // namespace qor::table_windows
