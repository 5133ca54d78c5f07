// The scrolling list view of the Debug and Residuals windows: it paints through its form and hands the
// mouse, keys and wheel on to it. A form that has `JumptoEqns` gets double clicks, one that has
// `CopytoClip` gets the Copy key.
#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

namespace qor::debug {

template <class Form>
class TListView final : public QAbstractScrollArea {
 public:
  explicit TListView(Form* form) : QAbstractScrollArea(form), form_(form) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(viewport());
    form_->FormPaint(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    form_->FormMouseDown(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if constexpr (requires(Form& f) { f.JumptoEqns(); })
      form_->JumptoEqns();
    else
      QAbstractScrollArea::mouseDoubleClickEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if constexpr (requires(Form& f) { f.CopytoClip(); }) {
      if (event->matches(QKeySequence::Copy)) {
        form_->CopytoClip();
        return;
      }
    }
    form_->FormKeyDown(event->key());
  }
  void wheelEvent(QWheelEvent* event) override {
    form_->FormMouseWheel(event->angleDelta().y());
    event->accept();
  }
  void scrollContentsBy(int, int) override { viewport()->update(); }

 private:
  Form* form_;
};

}  // namespace qor::debug
