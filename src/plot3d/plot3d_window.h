// The 3-D view of a surface plot: an MDI window with the viewer (the height field drawn as depth-sorted
// quads with its grid lines, grid planes and axes, and the plot's text items over it) and the control
// panel below (axes, perspective, colour, resolution, the axis scales, the surface grid lines, the
// focal length, the preset views and the grid planes with their value boxes). The mouse turns the
// camera, Up and Down zoom, Ctrl+Shift shows the coordinates where the x and y planes cross in the
// caption (Ctrl+Shift+click on the surface moves both planes there first), and a right click on a
// scale or grid-plane bar asks for its limits. The plot's text items and objects are edited over the
// picture as on a 2-D plot: a click selects and drags them, a double (or right) click opens their
// dialogs, and the panel's "Tools" group adds text, lines, rectangles and ellipses and aligns the
// selection. The view is stored with the plot on every change.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "driver/models/plot3d_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QSlider;
class QToolButton;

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
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TPlot3DForm& form_;
  plots::TScene scene_;
};

// The size of the viewer a surface plot keeps (the view it was last drawn in, saved with the problem),
// or an invalid size when it keeps none.
QSize ViewerSizeOf(const TPlotRecord& plot);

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
  // The plots are gone (a new problem, or one read from a file): the view closes and forgets the plot
  // it showed, so that the next plot opens at the size it keeps.
  void Release();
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

  // Editing the plot's text items and objects over the picture (viewer points are plot coordinates).
  // A double (or right) click: the text item under the point opens the Format Text Item dialog, else
  // the object under it its line or box dialog; nothing else happens on a surface plot.
  void DoubleClickAt(QPoint p);
  // The panel's tools: a new text item through the Format Text Item dialog; a new line (0), rectangle
  // (1) or ellipse (2) drawn with the next drag in the viewer; the Alignment dialog for the selection
  // (nothing unless an item was clicked first); the help of the view.
  void AddText();
  void AddObject(int kind);
  bool Adding() const { return addKind_ >= 0; }
  void AlignButtonClick();
  void HelpButtonClick();
  // The help context of the view and the page of the program's help that shows it.
  static constexpr int HelpContext = 385;
  static const char* const HelpPage;
  // Opens a page of the program's help (set where the window is installed); unset, the help button
  // says that the help cannot be shown.
  static std::function<void(const QString& page)> ShowHelp;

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
  void EndAdding();
  // An edit of the plot's items is done: kept for the Plot window's Undo when it shows the same plot.
  void CommitEdit(const TPlotRecord& before, const QString& text);
  // The viewer's mouse on the items: true when the press was taken by a text item or an object.
  bool PressOnItems(QPoint p, bool shift);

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
  // editing the items
  enum class TDrag { None, Items, Handle };
  TDrag drag_ = TDrag::None;
  QPoint lastMouse_;
  int handleObject_ = -1;
  std::uint8_t handle_ = 0;
  int referenceItem_ = -1, referenceKind_ = 0;
  TPlotRecord before_;
  int addKind_ = -1;  // the object being added (0 line, 1 rectangle, 2 ellipse), -1 none
  bool adding_ = false;
  QPoint addStart_, addEnd_;
  TPlotRecord addBefore_;
  // Follows the viewer's size when it differs from the size the plot keeps: scales the focal length and
  // moves the text items and objects with the picture; then the plot keeps the viewer's place. True when
  // the view was resized.
  bool FollowViewerSize();
  // The plot drawn since the view was opened on it (0: none yet; the first painting takes the viewer's
  // size as it comes, later resizes are the user's).
  int shownPlot_ = 0;
  // Resizing the viewer: the items' places and the frame they were placed on when a resize began, and
  // their places and the frame after the last one.
  struct TResizeBase {
    int Plot = 0;
    plots::TItemPlaces Places, Placed;
    plots::TViewFrame Frame, After;
  } resizeBase_;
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
  std::array<QToolButton*, 3> objectButtons_{};  // line, rectangle, ellipse
  QToolButton* alignButton_ = nullptr;
  friend class TPlot3DFormTestAccess;
};

// The program's 3-D view window (made on first use in the MDI area given to InstallPlot3DWindow).
TPlot3DForm* Plot3DWindow();
// The window when it has been made, else nullptr (nothing is made).
TPlot3DForm* Plot3DWindowIfMade();
void InstallPlot3DWindow(QMdiArea* area);

}  // namespace qor::plot3d
