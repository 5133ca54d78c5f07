// The base of every document window: an MDI child that is hidden rather than destroyed when the user
// closes it, and that comes back where it was.
#pragma once

#include <QWidget>

class QMdiArea;
class QMdiSubWindow;

namespace qor::shell {

// Window tags (entries of the window table).
enum TWindowTag {
  TagEquations = 1, TagSolution = 2, TagResiduals = 3, TagParametric = 4, TagFormatted = 5, TagLookup = 6,
  TagDiagram = 7, TagArrays = 8, TagPlot = 9, TagIntegral = 10, TagDebug = 11
};

// Moves the frame, and shrinks it where it is larger than the area, so that it lies wholly inside the
// area's visible part; a maximised or minimised frame, and an area too small to hold a window, are left
// as they are.
void FitInsideArea(QMdiSubWindow* frame);
// The frame is fitted inside its area the first time it is shown (a new window never opens partly
// outside the main window), unless it carries the property below (a problem file placed it).
void FitInsideAreaWhenFirstShown(QMdiSubWindow* frame);
inline constexpr const char* PlacedByFileProperty = "qorPlacedByFile";
// A window smaller than this (a size stored by an older file, or a frame Qt left at its smallest) is
// not usable: it comes up at its usable size instead.
inline constexpr int UsableWidth = 240;
inline constexpr int UsableHeight = 160;
// Gives a frame in view that is narrower or lower than the usable size a usable size (three fifths of
// the area's width and half its height, or its own size hint when larger, inside the area); a
// maximised or minimised frame, and an area too small to hold a window, are left as they are.
void EnsureUsableSize(QMdiSubWindow* frame);

class TGForm : public QWidget {
  Q_OBJECT
 public:
  TGForm(QMdiArea* area, int tag, const QString& caption);
  int Tag() const { return tag_; }
  bool Shown() const { return shown_; }
  QMdiSubWindow* Frame() const { return frame_; }
  // Shows the window (restored when it was minimised or shaded) at a usable size, keeps at least 72
  // pixels of its height and 96 of its width inside the frame, and repaints it.
  void Show();
  // Hides the window; the object stays.
  void Hide();
  // Shows it and brings it to the top.
  void BringToFront();
  qint64 LastClickTime = 0;

 private:
  QMdiArea* area_;
  QMdiSubWindow* frame_;
  int tag_;
  bool shown_ = false;
};

}  // namespace qor::shell
