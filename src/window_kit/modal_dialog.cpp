// Modal showing of the result windows' dialogs.
#include "window_kit/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QEvent>
#include <QVariant>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qor::results {
namespace {
std::function<int(QDialog&)>& Runner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}
}  // namespace

namespace {
void GiveFocus(const QPointer<QWidget>& window, const QPointer<QWidget>& focus) {
  if (window.isNull() || !window->isVisible()) return;
  // A window the dialog opened for what it did (one shown with a result) keeps the keyboard; so does a
  // modal dialog still open.
  const QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active != window && active->isVisible()) return;
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window && modal->isVisible()) return;
  window->activateWindow();
  if (!focus.isNull() && focus->isVisible() && focus->window() == window) focus->setFocus(Qt::OtherFocusReason);
}
}  // namespace

TFocusReturn::TFocusReturn() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

TFocusReturn::~TFocusReturn() { Return(); }

void TFocusReturn::Return() {
  GiveFocus(window_, focus_);
  QTimer::singleShot(0, [window = window_, focus = focus_] { GiveFocus(window, focus); });
}

int ShowModalDialog(QDialog& dialog) {
  TFocusReturn focus;
  if (Runner()) return Runner()(dialog);
  return dialog.exec();
}

void SetModalDialogRunner(std::function<int(QDialog&)> runner) { Runner() = std::move(runner); }

void FitCaption(QDialog& dialog) {
  // the title bar's font is the window manager's own: the application's title font, bold and a size
  // larger, stands in for it
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + 1);
  const int caption = QFontMetrics(font).horizontalAdvance(dialog.windowTitle());
  constexpr int iconAndButtons = 4 * 24 + 32;
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), caption + iconAndButtons));
}

int ColumnTextWidth(const QTableView& grid, int column) {
  const QAbstractItemModel* model = grid.model();
  const QAbstractItemDelegate* delegate = grid.itemDelegateForColumn(column);
  if (delegate == nullptr) delegate = grid.itemDelegate();
  if (model == nullptr || delegate == nullptr) return 0;
  QStyleOptionViewItem option;
  option.initFrom(&grid);
  option.font = grid.font();
  option.features = QStyleOptionViewItem::None;
  option.textElideMode = Qt::ElideNone;
  int widest = 0;
  const int rows = std::min(model->rowCount(), 5000);
  for (int r = 0; r < rows; ++r) {
    if (grid.isRowHidden(r)) continue;
    widest = std::max(widest, delegate->sizeHint(option, model->index(r, column)).width());
  }
  // the grid line beside the cell
  return widest + (grid.showGrid() ? 1 : 0);
}

void FitGridColumns(QTableView& grid) {
  grid.setWordWrap(false);
  QHeaderView* header = grid.horizontalHeader();
  const int columns = header->count();
  for (int c = 0; c < columns; ++c) {
    if (grid.isColumnHidden(c)) continue;
    const int needed = std::max(header->sectionSizeHint(c), ColumnTextWidth(grid, c));
    if (grid.columnWidth(c) < needed) grid.setColumnWidth(c, needed);
  }
}

namespace {

// Grows the dialog, once it has placed its grid, by what the grid needs to show all its columns.
void GrowToGrid(QDialog& dialog, QTableView& grid) {
  const QHeaderView* header = grid.horizontalHeader();
  int last = -1;
  for (int c = 0; c < header->count(); ++c)
    if (!grid.isColumnHidden(c)) last = c;
  int columns = 0;
  for (int c = 0; c <= last; ++c) {
    if (grid.isColumnHidden(c)) continue;
    // a stretched last column is as wide as the room left: it needs only its text
    const bool stretched = c == last && header->stretchLastSection();
    // (never narrower than a section's default size, which the header keeps it at)
    columns += stretched ? std::max({header->sectionSizeHint(c), ColumnTextWidth(grid, c), header->defaultSectionSize()})
                         : grid.columnWidth(c);
  }
  const int rows = grid.verticalHeader()->isHidden() ? 0 : grid.verticalHeader()->width();
  const int scrollBar = grid.verticalScrollBar()->isVisible()
                            ? grid.verticalScrollBar()->width()
                            : grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
  const int gridWidth = columns + rows + 2 * grid.frameWidth() + scrollBar + 2;
  // what the dialog holds beside the grid: its margins and any column of buttons
  int wanted = dialog.width() - grid.width() + gridWidth;
  if (const QScreen* screen = dialog.screen(); screen != nullptr)
    wanted = std::min(wanted, screen->availableGeometry().width() - 40);
  if (dialog.width() < wanted) dialog.resize(wanted, dialog.height());
}

// Waits for the dialog to be shown (its layout has then placed the grid) and grows it once.
class TGrowOnShow final : public QObject {
 public:
  TGrowOnShow(QDialog& dialog, QTableView& grid) : QObject(&dialog), dialog_(dialog), grid_(&grid) {
    dialog.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) {
      dialog_.removeEventFilter(this);
      // once the window system has taken the size the dialog was shown with
      QTimer::singleShot(0, this, [this] {
        if (grid_ != nullptr) GrowToGrid(dialog_, *grid_);
        dialog_.setProperty("qorGrowsToGrid", false);
        deleteLater();
      });
    }
    return false;
  }

 private:
  QDialog& dialog_;
  QPointer<QTableView> grid_;
};

}  // namespace

void FitDialogToGrid(QDialog& dialog, QTableView& grid) {
  if (dialog.isVisible()) {
    GrowToGrid(dialog, grid);
  } else if (!dialog.property("qorGrowsToGrid").toBool()) {
    dialog.setProperty("qorGrowsToGrid", true);
    new TGrowOnShow(dialog, grid);
  }
}

}  // namespace qor::results
