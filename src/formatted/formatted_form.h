// The Formatted Equations window: an MDI child that paints the typeset page of formatted_page.h on a
// scrolled view. A left click selects or deselects an equation, a header or an End line, a left drag
// moves it on the page, a right click selects the equation's text in the Equations window; Copy puts the
// selected items on the clipboard as a picture (SVG and PNG) and as their text.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <string>

#include "driver/models/formatted_page.h"
#include "platform/widgets/gform.h"
#include "window_kit/print_job.h"

namespace qor::formatted {

class TFormattedForm;

class TFormattedView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TFormattedView(TFormattedForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TFormattedForm* form_;
};

// The picture and text that Copy puts on the clipboard.
struct TFormattedCopy {
  QByteArray Svg;
  QImage Png;
  std::string Text;
  std::int32_t Width = 0, Height = 0;
};

class TFormattedForm : public shell::TGForm {
  Q_OBJECT
 public:
  explicit TFormattedForm(QMdiArea* area);

  // The window of the MDI area, made at its first use.
  static TFormattedForm* Of(QMdiArea* area);
  // Shows the Equations window (set by the main window).
  static inline std::function<void()> ShowEquationsWindow;

  TFormattedPage& Page() { return page_; }
  TFormattedView* View() const { return view_; }

  // After a compile: the page is laid out anew at the next paint.
  void FormActivate();
  // Paints the visible part of the page; false when an equation could not be laid out (the error is
  // reported at the equation and the window is hidden).
  bool FormPaint(QPainter& painter);
  // Mouse commands in view coordinates.
  void FormMouseDown(Qt::MouseButton button, int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void FormKeyDown(int key);
  void SelectAll();
  void UnselectAll();
  bool IsSelected() const;
  // The picture and text of the selected items (their selection is cleared).
  TFormattedCopy CopyPicture();
  // Copy: the picture and the text on the clipboard.
  void CopytoClip();
  // Prints the whole page into the open print job on the job's painter: the page is scaled from screen
  // to printer pixels and cut into page-high pieces between equations (a piece taller than a page is cut
  // where the page ends). False when an equation could not be laid out (nothing is printed; the error is
  // reported at the equation).
  bool Print(results::TPrintJob& job, QPainter& painter);
  // The whole page drawn into an image (what the window shows at any scroll position).
  QImage RenderPage();

  std::int32_t LastPageBottom = 0;

 private:
  void Setup(TCanvas& target);
  void ReportLayoutError();
  const TFormatSelRec* HitTest(int pageX, int pageY) const;
  TIntPoint ItemOffset(const TFormatSelRec& rec) const;

  TFormattedPage page_;
  TFormattedView* view_;
  bool dragging_ = false;
  TFormatSelRec dragged_;
  int dragStartX_ = 0, dragStartY_ = 0;
};

}  // namespace qor::formatted
