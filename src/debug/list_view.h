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
#include <QScrollBar>
#include <QWheelEvent>

namespace qor::debug {

// Scrolls a list view by a navigation key: a page less one line for Page Up and Page Down, a scroll-bar step
// for the arrows, both bars to their start for Home and the end for End. Other keys do nothing.
inline void ScrollByKey(QAbstractScrollArea& view, int lineHeight, int key) {
  QScrollBar* v = view.verticalScrollBar();
  QScrollBar* h = view.horizontalScrollBar();
  const int client = view.viewport()->height();
  switch (key) {
    case Qt::Key_PageUp: v->setValue(v->value() + lineHeight - client); break;
    case Qt::Key_PageDown: v->setValue(client + v->value() - lineHeight); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_Home: v->setValue(0); h->setValue(0); break;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    default: break;
  }
}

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
