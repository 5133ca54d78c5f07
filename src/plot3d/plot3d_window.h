// The 3-D view of a surface plot: an MDI window with the viewer (the height field drawn as depth-sorted
// quads with its grid lines, grid planes and axes, and the plot's text items over it) and the control
// panel below (axes, perspective, colour, resolution, the axis scales, the surface grid lines, the
// focal length, the preset views and the grid planes with their value boxes). The mouse turns the
// camera, Up and Down zoom, Ctrl+Shift shows the coordinates where the x and y planes cross in the
// caption (Ctrl+Shift+click on the surface moves both planes there first), and a right click on a
// scale or grid-plane bar asks for its limits. The view is stored with the plot on every change.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

#include "plots/plot3d_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QSlider;

namespace qor::plot3d {

class TPlot3DForm;

// The viewer: draws the scene of the plot shown and takes the mouse.
class TSurfaceViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TSurfaceViewer(TPlot3DForm& form);
  // The scene of the last painting (for picking).
  const plots::TScene& LastScene() const { return scene_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TPlot3DForm& form_;
  plots::TScene scene_;
};

class TPlot3DForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPlot3DForm(QMdiArea* area);
  QMdiSubWindow* Frame() const { return frame_; }
  TSurfaceViewer* Viewer() const { return viewer_; }

  // Shows surface plot n (1-based) of PlotList with its stored view; false (and nothing shown) when it
  // is no surface plot.
  bool ShowPlot(int n);
  int PlotNumber() const { return plot_; }
  // The surface plot shown, or nullptr when it has gone.
  TPlotRecord* Current();
  const plots::TView3DState& State() const { return state_; }

  // The panel's handlers (run by the controls; public for the window's callers).
  void SetPresetView(plots::TPresetView view);
  void Zoom(bool in);
  // A value typed into a grid-plane box (0 x, 1 y, 2 z): a number moves the plane, else a beep and
  // the text selected.
  void GridValueEntered(int axis);
  // The limit pop-ups: scale limits of axis 0 (x) or 1 (y), grid limits of axis 0 to 2.
  void ScaleLimitsPopup(int axis);
  void GridLimitsPopup(int axis);
  // Ctrl+Shift: the coordinates where the x and y planes cross, in the caption.
  void ShowReadout();
  bool ReadoutShown() const { return readout_; }
  QString SavedCaption() const { return savedCaption_; }
  // Moves the x and y planes to a surface point (-1..1).
  void MovePlanesTo(double x, double y);
  // Turns the camera by a pointer step (pitch from the vertical step, turn from the horizontal one).
  void TurnCamera(int dx, int dy);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TSurfaceViewer;
  void BuildPanel();
  // Sets the controls from the state without running their handlers.
  void ShowState();
  // Stores the view with the plot and repaints; `edited` clears ProblemUnchanged.
  void Changed(bool edited);
  void UpdateValueBox(int axis);
  void EndReadout();

  QMdiSubWindow* frame_ = nullptr;
  TSurfaceViewer* viewer_ = nullptr;
  QWidget* panel_ = nullptr;
  int plot_ = 0;
  plots::TView3DState state_;
  bool showing_ = false;  // the controls are being set from the state
  // the viewer's mouse
  QPoint rotateLast_;
  bool rotateSkip_ = true;
  qint64 lastViewerClick_ = 0;
  bool readout_ = false;
  QString savedCaption_;
  // controls
  QCheckBox* showAxes_ = nullptr;
  QCheckBox* perspective_ = nullptr;
  QCheckBox* color_ = nullptr;
  QCheckBox* lighting_ = nullptr;
  QComboBox* lightingBox_ = nullptr;
  QSlider* colorBar_ = nullptr;
  QSlider* resolution_ = nullptr;
  std::array<QSlider*, 3> scale_{};
  QCheckBox* xGridLines_ = nullptr;
  QCheckBox* yGridLines_ = nullptr;
  QSlider* focalLength_ = nullptr;
  std::array<QCheckBox*, 3> gridCB_{};
  std::array<QSlider*, 3> gridPosition_{};
  std::array<QLineEdit*, 3> value_{};
  friend class TPlot3DFormTestAccess;
};

// The program's 3-D view window (made on first use in the MDI area given to InstallPlot3DWindow).
TPlot3DForm* Plot3DWindow();
void InstallPlot3DWindow(QMdiArea* area);

}  // namespace qor::plot3d
