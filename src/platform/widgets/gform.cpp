#include "platform/widgets/gform.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qor::shell {

namespace {

// The frame of a document window: closing it hides the window.
class THidingSubWindow : public QMdiSubWindow {
 public:
  explicit THidingSubWindow(TGForm* form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    form_->Hide();
  }

 private:
  TGForm* form_;
};

}  // namespace

TGForm::TGForm(QMdiArea* area, int tag, const QString& caption) : area_(area), tag_(tag) {
  auto* frame = new THidingSubWindow(this);
  frame->setWidget(this);
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->setWindowTitle(caption);
  area->addSubWindow(frame);
  frame_ = frame;
  frame_->hide();
}

void TGForm::Show() {
  if (frame_->isMinimized()) {
    frame_->showNormal();
  } else if (!shown_ || !frame_->isVisible()) {
    frame_->show();
  }
  shown_ = true;
  const QSize client = area_->viewport()->size();
  QPoint at = frame_->pos();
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
