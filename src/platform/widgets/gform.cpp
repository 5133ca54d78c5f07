/*
 * Keeps document windows inside their MDI area and at a workable size. TGForm's constructor wraps
 * the form in a frame whose close event only hides it, then hides the frame and leaves a filter on
 * it that fits it at the first show. Show may be called at any time: it restores or shows the
 * frame, enlarges one that is too small and pulls back one that lies too far right or down.
 * BringToFront runs Show first, then activates the frame.
 */
#include "platform/widgets/gform.h"

#include <algorithm>

#include <QCloseEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

namespace qor::shell {

namespace {

// The frame of a document window: closing it hides the window.
class THidingSubWindow : public QMdiSubWindow {
 public:
  explicit THidingSubWindow(TGForm* form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps Qt from closing the frame, and going through Hide also clears
    // shown_.
    event->ignore();
    form_->Hide();
  }

 private:
  TGForm* form_;
};

// Fits its frame inside the area at the frame's first show, then goes.
class TFirstShowFit : public QObject {
 public:
  explicit TFirstShowFit(QMdiSubWindow* frame) : QObject(frame) { frame->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      // the area has placed the frame by now; a frame a problem file placed is kept inside the area
      // by the reading of the file
      auto* frame = static_cast<QMdiSubWindow*>(watched);
      frame->removeEventFilter(this);
      if (!frame->property(PlacedByFileProperty).toBool()) FitInsideArea(frame);
      // Deleted later because the object is still inside its own event handler here.
      deleteLater();
    }
    return false;
  }
};

}  // namespace

void FitInsideArea(QMdiSubWindow* frame) {
  if (frame == nullptr || frame->isMaximized() || frame->isMinimized()) return;
  QMdiArea* area = frame->mdiArea();
  if (area == nullptr) return;
  const QSize room = area->viewport()->size();
  if (room.width() < 200 || room.height() < 150) return;
  const QSize size = frame->size().boundedTo(room);
  // The size is already bounded by the room, so the upper limit is never negative, as std::clamp
  // needs. A frame 400 wide at x 700 in a room of 1000 goes to 600.
  const int x = std::clamp(frame->x(), 0, room.width() - size.width());
  const int y = std::clamp(frame->y(), 0, room.height() - size.height());
  const QRect fitted(QPoint(x, y), size);
  if (fitted != frame->geometry()) frame->setGeometry(fitted);
}

void EnsureUsableSize(QMdiSubWindow* frame) {
  if (frame == nullptr || frame->isMaximized() || frame->isMinimized() || frame->isShaded()) return;
  QMdiArea* area = frame->mdiArea();
  if (area == nullptr) return;
  const QSize room = area->viewport()->size();
  if (room.width() < 200 || room.height() < 150) return;
  const QSize usable = QSize(UsableWidth, UsableHeight).boundedTo(room);
  if (frame->width() >= usable.width() && frame->height() >= usable.height()) return;
  // In a room of 1000 x 600 the frame gets at least 600 x 300, or its size hint where that is
  // larger, but never more than the room.
  const QSize size =
      frame->size().expandedTo(frame->sizeHint()).expandedTo(QSize(room.width() * 3 / 5, room.height() / 2)).boundedTo(room);
  frame->resize(size);
  FitInsideArea(frame);
}

void FitInsideAreaWhenFirstShown(QMdiSubWindow* frame) {
  if (frame != nullptr) new TFirstShowFit(frame);
}

TGForm::TGForm(QMdiArea* area, int tag, const QString& caption) : area_(area), tag_(tag) {
  auto* frame = new THidingSubWindow(this);
  frame->setWidget(this);
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->setWindowTitle(caption);
  area->addSubWindow(frame);
  frame_ = frame;
  frame_->hide();
  FitInsideAreaWhenFirstShown(frame_);
}

void TGForm::Show() {
  if (frame_->isMinimized() || frame_->isShaded()) {
    frame_->showNormal();
  } else if (!shown_ || !frame_->isVisible()) {
    frame_->show();
  }
  shown_ = true;
  EnsureUsableSize(frame_);
  const QSize client = area_->viewport()->size();
  QPoint at = frame_->pos();
  // In an area 600 high a frame at y 580 comes up to 528, which leaves 72 pixels of it in view.
  if (at.y() > client.height() - 72) at.setY(std::max(0, client.height() - 72));
  if (at.x() > client.width() - 96) at.setX(std::max(0, client.width() - 96));
  if (at != frame_->pos()) frame_->move(at);
  update();
}

void TGForm::Hide() {
  frame_->hide();
  shown_ = false;
}

void TGForm::BringToFront() {
  Show();
  area_->setActiveSubWindow(frame_);
  frame_->raise();
}

}  // namespace qor::shell
