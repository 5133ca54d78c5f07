/*
 * Shows one surface plot in an MDI child window and lets the user turn, zoom and edit it. ShowPlot
 * restores state_ from the plot and ShowState puts it into the panel; a control's handler then
 * alters state_ and calls Changed, which stores it in the plot and repaints. The viewer draws the
 * scene from state_, and its mouse handlers drive the adding, dragging and turning kept in the
 * form. plot_ is a number in PlotList counted from 1, which Current turns into the record, or null
 * once no surface plot stands there.
 */
#include "plot3d/plot3d_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/widgets/gform.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_painting.h"
#include "plot_dialogs/plot_item_dialogs.h"
#include "window_kit/painter_canvas.h"
#include "plots/plot_text_dialog.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot3d {

namespace {

// Maps each byte to the character of the same code and stops at the first zero byte.
QString Q(const std::string& text) { return QString::fromLatin1(text.c_str()); }

std::string Automatic4(double v) { return FormatNumber(TNumberFormat{StyleAutomatic, 4}, static_cast<Extended>(v)); }

QColor ColourOf(const plots::TScenePrimitive& p) {
  // Clamped first, because a component outside 0 to 1 is no ordinary RGB colour to Qt.
  return QColor::fromRgbF(static_cast<float>(std::clamp(p.Red, 0.0, 1.0)), static_cast<float>(std::clamp(p.Green, 0.0, 1.0)),
                          static_cast<float>(std::clamp(p.Blue, 0.0, 1.0)));
}

QSlider* NewSlider(QWidget* parent, const QString& name, Qt::Orientation o, int lo, int hi, int value) {
  auto* s = new QSlider(o, parent);
  s->setObjectName(name);
  // The range has to come before the value: a new QSlider ends at 99, so a starting value of 500
  // would be cut to that.
  s->setRange(lo, hi);
  s->setValue(value);
  // With this policy a right press reaches the slider as a plain mouse event, which the form's
  // eventFilter turns into a limits dialog.
  s->setContextMenuPolicy(Qt::PreventContextMenu);
  return s;
}

QCheckBox* NewCheck(QWidget* parent, const QString& name, const QString& text, bool tristate = false) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  c->setTristate(tristate);
  return c;
}

// 0 is off, 2 is the middle state and any other number is on. StateOfCheck is the inverse for 0, 1
// and 2; another value, such as 5, would come back as 1.
Qt::CheckState CheckStateOf(std::int32_t state) {
  return state == 0 ? Qt::Unchecked : state == 2 ? Qt::PartiallyChecked : Qt::Checked;
}
std::int32_t StateOfCheck(Qt::CheckState s) { return s == Qt::Unchecked ? 0 : s == Qt::PartiallyChecked ? 2 : 1; }

// The least length of the panel's horizontal sliders.
constexpr int SliderLeastWidth = 100;

// The right and bottom edges are outside: a rectangle from 10 to 20 holds the x values 10 to 19.
bool Inside(const TIntRect& r, QPoint p) { return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom; }

QMdiArea* g_area = nullptr;
TPlot3DForm* g_form = nullptr;

}  // namespace

// ---- The viewer ------------------------------------------------------------------------------------

TSurfaceViewer::TSurfaceViewer(TPlot3DForm& form) : QWidget(&form), form_(form) {
  setObjectName(QStringLiteral("GLSceneViewer1"));
  setFocusPolicy(Qt::StrongFocus);
  // ViewerSizeOf takes a stored size below 120 x 90 as none at all, so the two limits have to stay
  // equal.
  setMinimumSize(120, 90);
}

// Painting also writes to the plot. FollowViewerSize may change the focal length and move the
// items, so it runs, and its result is stored, before the scene is built; otherwise the picture
// would be one resize behind. scene_ is kept afterwards because a Ctrl+Shift press picks the
// surface point from it.
void TSurfaceViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  TPlotRecord* plot = form_.Current();
  // The frame is hidden through a queued call, since hiding it here would change the window in the
  // middle of its own paint event. The call asks Current again when it runs.
  if (plot == nullptr) {
    // the plot shown has gone (disposed, or a new problem): the view closes
    scene_ = {};
    // (unless a plot read meanwhile is shown in it by then)
    QMetaObject::invokeMethod(
        &form_, [form = &form_] { if (form->Current() == nullptr) form->Frame()->hide(); }, Qt::QueuedConnection);
    return;
  }
  // the plot keeps the viewer's size: its pictures and printouts show the view as drawn here
  if (form_.FollowViewerSize()) plots::StoreViewState(form_.state_, *plot);
  // From now on resizeEvent treats a change of the viewer's size as a change of this plot.
  form_.shownPlot_ = form_.plot_;
  scene_ = plots::BuildScene(plot->Curves.front(), form_.state_, width(), height());
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The primitives are drawn in list order, a later one covering an earlier one; nothing here
  // sorts them by depth.
  for (const plots::TScenePrimitive& p : scene_.Primitives) {
    const QColor colour = ColourOf(p);
    if (p.Corners == 4) {
      QPointF corners[4];
      for (std::size_t c = 0; c < 4; ++c) corners[c] = QPointF(p.Points[c].X, p.Points[c].Y);
      // The outline has the colour of the fill, so neighbouring faces meet without a visible edge.
      painter.setPen(QPen(colour, 0));
      painter.setBrush(colour);
      painter.drawPolygon(corners, 4);
    } else {
      painter.setPen(QPen(colour, p.Thick ? 2 : 1));
      painter.drawLine(QPointF(p.Points[0].X, p.Points[0].Y), QPointF(p.Points[1].X, p.Points[1].Y));
    }
  }
  QFont letters(QStringLiteral("Arial"), 8, QFont::Bold);
  painter.setFont(letters);
  painter.setPen(Qt::black);
  for (const plots::TAxisLetter& l : scene_.Letters)
    painter.drawText(QRectF(l.At.X + 2, l.At.Y - 13, 12, 13), Qt::AlignCenter, QString(QChar(l.Letter)));
  // the plot's objects and text items over the picture
  TPainterCanvas target(painter, {.Aliased = true});
  plots::DrawObjectsAndTextItems(target, *plot, plots::TPlotDrawOptions{.OverPicture = true});
  if (form_.adding_) {
    // the new line, rectangle or ellipse while it is drawn
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The pointer may be above or to the left of the start, so the corners are put in order for
    // the rectangle and the ellipse. The line uses the two points as they are.
    const QRect r = QRect(form_.addStart_, form_.addEnd_).normalized();
    if (form_.addKind_ == 0) painter.drawLine(form_.addStart_, form_.addEnd_);
    else if (form_.addKind_ == 1) painter.drawRect(r);
    else painter.drawEllipse(r);
  }
}

// The order of the tests decides what a press means: adding an object comes first, then a double
// click or right press, then picking a surface point, then the items on the picture. Only a press
// that none of them takes starts turning the camera.
void TSurfaceViewer::mousePressEvent(QMouseEvent* event) {
  setFocus();
  const QPoint p = event->position().toPoint();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  if (form_.addKind_ >= 0) {
    // drawing a new object: the first left press starts it, nothing else counts meanwhile
    if (event->button() == Qt::LeftButton) {
      form_.adding_ = true;
      form_.addStart_ = form_.addEnd_ = p;
    }
    return;
  }
  // QWidget's own double-click handler calls mousePressEvent, so the second press of a pair
  // arrives here too and is told by its time. With an interval of 400 ms, presses at 1000 and 1300
  // make a pair. The time is then set to 0, so a third press at 1500 starts afresh.
  if (event->button() == Qt::RightButton || now - form_.lastViewerClick_ < QApplication::doubleClickInterval()) {
    // a second press within the double-click time (wherever the pointer went) or a right press
    form_.lastViewerClick_ = 0;
    form_.DoubleClickAt(p);
    return;
  }
  // Noted before the picking and item tests, so that a second press on a text item or object is
  // also seen as a double click and opens its dialog.
  form_.lastViewerClick_ = now;
  if (event->button() == Qt::LeftButton && mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
    // picks the surface point: the x and y planes move there and its coordinates show
    if (auto at = plots::PickSurface(scene_, p.x(), p.y())) {
      // The planes have to move first: ShowReadout reads the grid positions from state_, which the
      // sliders' handlers bring up to date.
      form_.MovePlanesTo((*at)[0], (*at)[1]);
      form_.ShowReadout();
    } else {
      RateLimitedBeep();
    }
    return;
  }
  if (event->button() == Qt::LeftButton && form_.PressOnItems(p, (mods & Qt::ShiftModifier) != 0)) return;
  // The first move after the press is only noted. A press at x 100 with moves to 103 and 108 turns
  // the camera by the last 5 pixels, not by 8.
  form_.rotateSkip_ = true;
  form_.rotateLast_ = p;
  if (TPlotRecord* plot = form_.Current()) plot->View3DCamera = {p.x(), p.y()};
}

void TSurfaceViewer::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::RightButton || event->buttons() == Qt::NoButton) return;
  const QPoint p = event->position().toPoint();
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (form_.adding_) {
    std::int32_t x = p.x(), y = p.y();
    if (shift) {
      if (form_.addKind_ == 0) plots::ConstrainLineEnd(form_.addStart_.x(), form_.addStart_.y(), x, y);
      else plots::ConstrainSquare(form_.addStart_.x(), form_.addStart_.y(), x, y);
    }
    form_.addEnd_ = QPoint(x, y);
    update();
    return;
  }
  if (form_.drag_ != TPlot3DForm::TDrag::None) {
    TPlotRecord* plot = form_.Current();
    if (plot == nullptr) return;
    // Items move by the step since the last event, which is why lastMouse_ is brought up to date
    // after each one. A handle goes to the pointer's own position instead. The index is tested
    // because it was noted at the press and the list may be shorter by now.
    if (form_.drag_ == TPlot3DForm::TDrag::Items) {
      plots::DragSelection(*plot, p.x() - form_.lastMouse_.x(), p.y() - form_.lastMouse_.y());
    } else if (form_.handleObject_ >= 0 && form_.handleObject_ < static_cast<int>(plot->ObjectItems.size())) {
      plots::DragObjectHandle(plot->ObjectItems[static_cast<std::size_t>(form_.handleObject_)], form_.handle_, p.x(),
                              p.y(), shift);
    }
    form_.lastMouse_ = p;
    update();
    return;
  }
  if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0) return;
  if (!form_.rotateSkip_) form_.TurnCamera(form_.rotateLast_.x() - p.x(), form_.rotateLast_.y() - p.y());
  form_.rotateLast_ = p;
  form_.rotateSkip_ = false;
  if (TPlotRecord* plot = form_.Current()) plot->View3DCamera = {p.x(), p.y()};
}

void TSurfaceViewer::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  TPlotRecord* plot = form_.Current();
  if (form_.addKind_ >= 0) {
    // The release that belongs to no press in the viewer adds nothing, and the tool stays armed
    // for the next press.
    if (!form_.adding_ || plot == nullptr) return;
    const QPoint p = event->position().toPoint();
    std::int32_t x = p.x(), y = p.y();
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
      if (form_.addKind_ == 0) plots::ConstrainLineEnd(form_.addStart_.x(), form_.addStart_.y(), x, y);
      else plots::ConstrainSquare(form_.addStart_.x(), form_.addStart_.y(), x, y);
    }
    TObjectItem object = plots::NewObjectLike(*plot, static_cast<std::uint8_t>(form_.addKind_));
    // The corners are stored in the order they were drawn, so Right may be less than Left. A line
    // needs this to keep its direction; DoubleClickAt puts the edges in order for itself.
    object.Bounds = TPackedRect{static_cast<std::int16_t>(form_.addStart_.x()), static_cast<std::int16_t>(form_.addStart_.y()),
                                static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    plot->ObjectItems.push_back(object);
    // Read before EndAdding sets addKind_ back to -1. addBefore_ is left alone by EndAdding and
    // still holds the plot as AddObject found it.
    const int kind = form_.addKind_;
    form_.EndAdding();
    form_.CommitEdit(form_.addBefore_, kind == 0 ? QStringLiteral("New Line") : QStringLiteral("New Box"));
    return;
  }
  if (form_.drag_ == TPlot3DForm::TDrag::None) return;
  form_.drag_ = TPlot3DForm::TDrag::None;
  setCursor(Qt::ArrowCursor);
  if (plot == nullptr) return;
  // the selection itself is not an edit: compare and store without it
  TPlotRecord before = form_.before_;
  for (std::size_t i = 0; i < before.TextItems.size() && i < plot->TextItems.size(); ++i)
    before.TextItems[i].Selected = plot->TextItems[i].Selected;
  for (std::size_t i = 0; i < before.ObjectItems.size() && i < plot->ObjectItems.size(); ++i)
    before.ObjectItems[i].Selected = plot->ObjectItems[i].Selected;
  // With equal selections a press and release without a move compares equal in CommitEdit, so
  // merely selecting an item does not mark the problem as changed.
  form_.CommitEdit(before, QStringLiteral("Drag"));
  update();
}

// Changed calls FollowViewerSize a second time, but by then the plot's frame has the viewer's
// size, so the items are not moved twice for one resize.
void TSurfaceViewer::resizeEvent(QResizeEvent*) {
  // a resized view keeps the picture in proportion, and the items on it (once the plot was drawn here)
  if (form_.shownPlot_ != 0 && form_.shownPlot_ == form_.plot_ && form_.FollowViewerSize()) form_.Changed(true);
}

// ---- The window ------------------------------------------------------------------------------------

TPlot3DForm::TPlot3DForm(QMdiArea* area) {
  setObjectName(QStringLiteral("Plot3DForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  viewer_ = new TSurfaceViewer(*this);
  // The keys pressed in the viewer come to the form's eventFilter, which passes them to its key
  // handlers.
  viewer_->installEventFilter(this);
  layout->addWidget(viewer_, 1);
  BuildPanel();
  layout->addWidget(panel_);
  frame_ = area->addSubWindow(this);
  // A frame made by addSubWindow is deleted when it is closed. Without this line the close button
  // would destroy the form along with it; now the frame is only hidden and ShowPlot can use it
  // again.
  frame_->setAttribute(Qt::WA_DeleteOnClose, false);
  frame_->setWindowTitle(QStringLiteral("Plot Window"));
  frame_->hide();
  shell::FitInsideAreaWhenFirstShown(frame_);
}

// The controls are made with their starting values first and the state handlers are connected at
// the end, so none of those values reaches a handler. The object names matter as well: they are
// how a widget is found by name.
void TPlot3DForm::BuildPanel() {
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Panel3D"));
  panel_->installEventFilter(this);
  // Two rows, so that every slider has room at the size the window opens (634 pixels and a little
  // more): the view's switches and the tools above, the scales and the grid planes below.
  auto* rows = new QVBoxLayout(panel_);
  rows->setContentsMargins(4, 2, 4, 2);
  rows->setSpacing(2);
  auto* row = new QHBoxLayout;
  auto* lower = new QHBoxLayout;
  rows->addLayout(row);
  rows->addLayout(lower);

  // the left half: axes, projection, colour, resolution, scales, views
  auto* left = new QGridLayout;
  showAxes_ = NewCheck(panel_, QStringLiteral("ShowAxesCB"), QStringLiteral("Axes"), true);
  perspective_ = NewCheck(panel_, QStringLiteral("PerspectiveCB"), QStringLiteral("Perspective"));
  color_ = NewCheck(panel_, QStringLiteral("ColorCB"), QStringLiteral("Color"), true);
  lighting_ = NewCheck(panel_, QStringLiteral("LightingCB"), QStringLiteral("Lighting"));
  // Hidden but still connected: ShowState fills it from state_ as it does the controls in view.
  lighting_->hide();
  lightingBox_ = new QComboBox(panel_);
  lightingBox_->setObjectName(QStringLiteral("LightingBox"));
  lightingBox_->addItems({QStringLiteral("none"), QStringLiteral("emission"), QStringLiteral("diffuse"),
                          QStringLiteral("ambient"), QStringLiteral("ambient and diffuse")});
  lightingBox_->setCurrentIndex(4);
  lightingBox_->hide();
  colorBar_ = NewSlider(panel_, QStringLiteral("ColorBar1"), Qt::Horizontal, 0, plots::ColorBarMax, 500);
  resolution_ = NewSlider(panel_, QStringLiteral("ResolutionTB"), Qt::Horizontal, 0, 100, 60);
  left->addWidget(showAxes_, 0, 0);
  left->addWidget(perspective_, 1, 0);
  left->addWidget(color_, 2, 0);
  left->addWidget(colorBar_, 2, 1);
  left->addWidget(new QLabel(QStringLiteral("Resolution"), panel_), 3, 0);
  left->addWidget(resolution_, 3, 1);
  auto* views = new QHBoxLayout;
  const std::array<std::pair<const char*, plots::TPresetView>, 3> presets{
      {{"Front", plots::TPresetView::Front}, {"Side", plots::TPresetView::Side}, {"Top", plots::TPresetView::Top}}};
  for (const auto& [text, view] : presets) {
    auto* b = new QPushButton(QString::fromLatin1(text), panel_);
    b->setObjectName(QString::fromLatin1(text) + QStringLiteral("Btn"));
    // Without focus of its own the button leaves the keyboard where it was, so the Up and Down
    // keys go on zooming after a click when the viewer had it. The tool buttons do the same.
    b->setFocusPolicy(Qt::NoFocus);
    // The view is copied into a capture of its own, because C++17 does not let a lambda capture a
    // structured binding by its bare name.
    connect(b, &QPushButton::clicked, this, [this, view = view] { SetPresetView(view); });
    views->addWidget(b);
  }
  left->addLayout(views, 0, 1, 2, 1);
  row->addLayout(left);

  auto* scaleBox = new QGroupBox(QStringLiteral("Scale"), panel_);
  auto* scaleGrid = new QGridLayout(scaleBox);
  const std::array<QString, 3> scaleNames{QStringLiteral("XScaleTB"), QStringLiteral("YScaleTB"),
                                          QStringLiteral("ZscaleTB")};
  for (int a = 0; a < 3; ++a) {
    scale_[a] = NewSlider(scaleBox, scaleNames[a], Qt::Horizontal, -10, 10, 0);
    scale_[a]->installEventFilter(this);
    // The letters follow each other in the character code, so axis 0, 1 and 2 give X, Y and Z.
    scaleGrid->addWidget(new QLabel(QString(QChar('X' + a)), scaleBox), a, 0);
    scaleGrid->addWidget(scale_[a], a, 1);
  }
  xGridLines_ = NewCheck(scaleBox, QStringLiteral("XGridLinesCB"), QStringLiteral("x lines"));
  yGridLines_ = NewCheck(scaleBox, QStringLiteral("YGridLinesCB"), QStringLiteral("y lines"));
  scaleGrid->addWidget(xGridLines_, 0, 2);
  scaleGrid->addWidget(yGridLines_, 1, 2);
  focalLength_ = NewSlider(scaleBox, QStringLiteral("FocalLengthTB"), Qt::Vertical, 10, 500, 100);
  scaleGrid->addWidget(focalLength_, 0, 3, 3, 1);
  scaleGrid->setColumnStretch(1, 1);
  lower->addWidget(scaleBox, 1);

  // the tools: new text items, lines, rectangles and ellipses, alignment, and the help of the view
  auto* tools = new QGroupBox(QStringLiteral("Tools"), panel_);
  tools->setObjectName(QStringLiteral("Tools"));
  auto* toolGrid = new QGridLayout(tools);
  auto tool = [&](const char* name, const char* text, const char* tip, int r, int c) {
    auto* b = new QToolButton(tools);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(tip));
    b->setFocusPolicy(Qt::NoFocus);
    toolGrid->addWidget(b, r, c);
    return b;
  };
  auto* textButton = tool("SpeedButton2", "T", "Add text", 0, 0);
  objectButtons_[0] = tool("Line3DBtn", "/", "Add line", 0, 1);
  objectButtons_[1] = tool("Box3DBtn", "[]", "Add rectangle ", 0, 2);
  objectButtons_[2] = tool("Circle3DBtn", "O", "Add ellipse", 1, 0);
  alignButton_ = tool("Align3DBtn", "|=", "Align", 1, 1);
  auto* helpButton = tool("HelpButton", "?", "Help", 1, 2);
  for (QToolButton* b : objectButtons_) b->setCheckable(true);
  alignButton_->setCheckable(true);
  connect(textButton, &QToolButton::clicked, this, [this] { AddText(); });
  for (int k = 0; k < 3; ++k)
    connect(objectButtons_[static_cast<std::size_t>(k)], &QToolButton::clicked, this, [this, k] { AddObject(k); });
  connect(alignButton_, &QToolButton::clicked, this, [this] { AlignButtonClick(); });
  connect(helpButton, &QToolButton::clicked, this, [this] { HelpButtonClick(); });
  row->addStretch(1);
  row->addWidget(tools);

  // the right half: the grid planes
  auto* gridBox = new QGroupBox(QStringLiteral("Grid Position"), panel_);
  auto* gridGrid = new QGridLayout(gridBox);
  for (int a = 0; a < 3; ++a) {
    const QString axis(QChar('X' + a));
    gridCB_[a] = NewCheck(gridBox, axis + QStringLiteral("GridCB"), axis);
    gridPosition_[a] = NewSlider(gridBox, axis + QStringLiteral("GridPosition"), Qt::Horizontal, -500, 500, 0);
    // Ten page steps cross the whole range from -500 to 500.
    gridPosition_[a]->setPageStep(100);
    gridPosition_[a]->installEventFilter(this);
    value_[a] = new QLineEdit(gridBox);
    value_[a]->setObjectName(axis + QStringLiteral("Value"));
    value_[a]->setMaximumWidth(80);
    gridGrid->addWidget(gridCB_[a], a, 0);
    gridGrid->addWidget(gridPosition_[a], a, 1);
    gridGrid->addWidget(value_[a], a, 2);
  }
  gridGrid->setColumnStretch(1, 1);
  lower->addWidget(gridBox, 1);
  // a slider is never squeezed below a usable length
  for (QSlider* slider : panel_->findChildren<QSlider*>())
    if (slider->orientation() == Qt::Horizontal) slider->setMinimumWidth(SliderLeastWidth);

  // the handlers
  connect(showAxes_, &QCheckBox::stateChanged, this, [this](int s) {
    // showing_ is set while ShowState fills the controls. Without this test, which the other state
    // handlers share, restoring a plot's view would count as an edit and mark the problem as
    // changed.
    if (showing_) return;
    state_.AxesState = StateOfCheck(static_cast<Qt::CheckState>(s));
    Changed(true);
  });
  connect(perspective_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    state_.Perspective = on;
    // The focal length is taken anew from the slider's position. What Zoom or a resize had made of
    // it is given up here, since neither of them moves the slider.
    state_.FocalLength = plots::FocalLengthOf(on, state_.FocalLengthBar);
    Changed(true);
  });
  connect(focalLength_, &QSlider::valueChanged, this, [this](int v) {
    if (showing_) return;
    state_.FocalLengthBar = v;
    state_.FocalLength = plots::FocalLengthOf(state_.Perspective, v);
    Changed(true);
  });
  for (int a = 0; a < 3; ++a)
    connect(scale_[a], &QSlider::valueChanged, this, [this, a](int v) {
      if (showing_) return;
      state_.ScaleBar[a] = v;
      state_.Scale[a] = plots::AxisScaleOf(v);
      Changed(true);
    });
  connect(resolution_, &QSlider::valueChanged, this, [this](int v) {
    if (showing_) return;
    state_.ResolutionBar = v;
    Changed(true);
  });
  connect(color_, &QCheckBox::stateChanged, this, [this](int s) {
    if (showing_) return;
    state_.ColorState = StateOfCheck(static_cast<Qt::CheckState>(s));
    Changed(true);
  });
  connect(colorBar_, &QSlider::valueChanged, this, [this](int v) {
    if (showing_) return;
    state_.ColorBar = v;
    Changed(true);
  });
  connect(lighting_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    state_.Lighting = on;
    Changed(true);
  });
  connect(lightingBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (showing_) return;
    state_.LightingMode = i;
    Changed(true);
  });
  connect(xGridLines_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    state_.SurfaceGridX = on;
    Changed(true);
  });
  connect(yGridLines_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    state_.SurfaceGridY = on;
    Changed(true);
  });
  for (int a = 0; a < 3; ++a) {
    connect(gridCB_[a], &QCheckBox::toggled, this, [this, a](bool on) {
      // Done before the showing_ test, because the slider and the box have to follow the check
      // mark also when ShowState sets it.
      gridPosition_[a]->setEnabled(on);
      value_[a]->setEnabled(on);
      if (showing_) return;
      state_.GridPlane[a] = on;
      Changed(true);
    });
    connect(gridPosition_[a], &QSlider::valueChanged, this, [this, a](int v) {
      if (showing_) return;
      state_.GridPosition[a] = v;
      // Has to follow the assignment above, since the box shows the value of the position in
      // state_.
      UpdateValueBox(a);
      Changed(true);
    });
    connect(value_[a], &QLineEdit::editingFinished, this, [this, a] { GridValueEntered(a); });
  }
}

// Gives the size of the viewer that the plot was last drawn in, or an invalid QSize where it keeps
// none. A frame of 0, 0, 634, 384 gives 634 x 384; one that starts at 10, 20 gives no size,
// whatever its extent.
QSize ViewerSizeOf(const TPlotRecord& plot) {
  // The viewer stands at the top left of its window: a frame placed elsewhere is the frame of the plot
  // as a 2-D plot (never shown in this view), and a size below the viewer's least one none it had.
  const TPackedRect& f = plot.Settings.Frame;
  const int width = f.Right - f.Left, height = f.Bottom - f.Top;
  if (f.Left != 0 || f.Top != 0 || width < 120 || height < 90) return {};
  return {width, height};
}

// The pointer leads into PlotList, so it holds only as long as the list stays as it is. After a
// modal dialog, whose event loop can run other work, the methods here ask again instead of using
// the old pointer.
TPlotRecord* TPlot3DForm::Current() {
  if (plot_ < 1 || plot_ > static_cast<int>(PlotList.size())) return nullptr;
  TPlotRecord& plot = PlotList[static_cast<std::size_t>(plot_ - 1)];
  return plots::IsSurfacePlot(plot) ? &plot : nullptr;
}

// Drops all that is tied to the plot before the frame is hidden. With plot_ at 0 Current gives
// null, so a late event finds nothing to change.
void TPlot3DForm::Release() {
  EndReadout();
  if (addKind_ >= 0) EndAdding();
  drag_ = TDrag::None;
  referenceItem_ = -1;
  plot_ = 0;
  shownPlot_ = 0;
  resizeBase_ = {};
  // Restored before it is hidden, so that ShowPlot, which sizes a hidden frame with resize, starts
  // from a normal one.
  if (frame_->isMaximized()) frame_->showNormal();
  frame_->hide();
}

// Returns false and leaves the view as it is when n is outside the list or not a surface plot.
// Otherwise an unfinished readout, drawing or drag ends first, as its saved positions and items
// belong to the plot shown until now.
bool TPlot3DForm::ShowPlot(int n) {
  if (n < 1 || n > static_cast<int>(PlotList.size()) || !plots::IsSurfacePlot(PlotList[static_cast<std::size_t>(n - 1)]))
    return false;
  EndReadout();
  if (addKind_ >= 0) EndAdding();
  drag_ = TDrag::None;
  referenceItem_ = -1;
  // Opening the frame below resizes the viewer before the plot has been drawn in it. While
  // shownPlot_ is 0 resizeEvent passes over this, and so opening a plot is not taken for an edit.
  if (n != plot_ || !frame_->isVisible()) shownPlot_ = 0;
  plot_ = n;
  const TPlotRecord& plot = PlotList[static_cast<std::size_t>(n - 1)];
  state_ = plots::RestoreViewState(plot);
  // Changed writes rotateLast_ back into the plot, so it has to start from this plot's own values
  // and not from those of the plot shown before.
  rotateLast_ = QPoint(plot.View3DCamera[0], plot.View3DCamera[1]);
  // Needs both plot_ and state_ to be set, because the value boxes are worked out from the plot
  // that Current gives.
  ShowState();
  // EndReadout puts this caption back after the coordinates were shown in its place.
  savedCaption_ = Q("Plot " + std::to_string(n) + ": " + plot.Caption);
  frame_->setWindowTitle(savedCaption_);
  if (!frame_->isVisible()) {
    // The viewer opens at the size the plot keeps (its pictures and printouts have that size); a plot
    // that keeps none opens at 634 x 384 above the panel. A view larger than the area comes back
    // maximised, as it was drawn.
    const QSize kept = ViewerSizeOf(plot);
    const QSize viewer = kept.isValid() ? kept : QSize(634, 384);
    // The frame's size less its contents is the border and title bar. If these take 8 x 30 and the
    // panel wants a height of 150, a viewer of 634 x 384 needs a frame of 642 x 564.
    frame_->resize(frame_->size() - frame_->contentsRect().size() + QSize(viewer.width(), viewer.height() + panel_->sizeHint().height()));
    QMdiArea* area = frame_->mdiArea();
    const bool larger = area != nullptr && (frame_->width() > area->viewport()->width() ||
                                            frame_->height() > area->viewport()->height());
    if (larger) {
      frame_->showMaximized();
    } else {
      frame_->show();
      shell::FitInsideArea(frame_);
      // the frame grows to its panel's least size when the layout is done: fitted again then
      QTimer::singleShot(0, frame_, [frame = frame_] { shell::FitInsideArea(frame); });
    }
  }
  frame_->raise();
  if (QMdiArea* area = frame_->mdiArea()) area->setActiveSubWindow(frame_);
  viewer_->setFocus();
  viewer_->update();
  return true;
}

void TPlot3DForm::ShowState() {
  showing_ = true;
  showAxes_->setCheckState(CheckStateOf(state_.AxesState));
  perspective_->setChecked(state_.Perspective);
  color_->setCheckState(CheckStateOf(state_.ColorState));
  colorBar_->setValue(state_.ColorBar);
  resolution_->setValue(state_.ResolutionBar);
  for (int a = 0; a < 3; ++a) scale_[a]->setValue(state_.ScaleBar[a]);
  xGridLines_->setChecked(state_.SurfaceGridX);
  yGridLines_->setChecked(state_.SurfaceGridY);
  focalLength_->setValue(state_.FocalLengthBar);
  lighting_->setChecked(state_.Lighting);
  lightingBox_->setCurrentIndex(state_.LightingMode);
  for (int a = 0; a < 3; ++a) {
    gridCB_[a]->setChecked(state_.GridPlane[a]);
    // Set here too, because the check box sends no signal when it already has the wanted state.
    gridPosition_[a]->setEnabled(state_.GridPlane[a]);
    value_[a]->setEnabled(state_.GridPlane[a]);
    gridPosition_[a]->setValue(state_.GridPosition[a]);
    // The slider's handler would do this, but it returns early while showing_ is set.
    UpdateValueBox(a);
  }
  showing_ = false;
}

// Stores the view in the plot in either case. edited tells whether the problem counts as changed:
// the camera, the zoom and the limits dialogs pass false, the panel's switches and sliders true.
void TPlot3DForm::Changed(bool edited) {
  if (edited) ProblemUnchanged = false;
  if (TPlotRecord* plot = Current()) {
    // Stored before FollowViewerSize runs and once more after it when it has altered the focal
    // length in state_.
    plots::StoreViewState(state_, *plot);
    plot->View3DCamera = {rotateLast_.x(), rotateLast_.y()};
    // the frame of a surface plot is the viewer's place (printing takes its size)
    if (FollowViewerSize()) plots::StoreViewState(state_, *plot);
  }
  viewer_->update();
}

// Returns true when the focal length and the items were adapted, and the caller then has to store
// state_ again. Writing only the frame gives false, as happens for a plot that keeps no viewer
// size yet.
bool TPlot3DForm::FollowViewerSize() {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return false;
  const QSize now = viewer_->size();
  const QSize kept = ViewerSizeOf(*plot);
  bool moved = false;
  if (kept.isValid() && kept != now && now.width() > 0 && now.height() > 0) {
    // The picture is drawn about the viewer's centre at a size that follows the focal length: the
    // focal length grows with the viewer's diagonal, and the text items and objects go where the
    // picture took the points under them (an arrow keeps pointing at its point of the surface). While
    // nothing else moves them every resize places them from where they stood before the first one, so
    // a series of resizes adds no rounding.
    const plots::TViewFrame from{kept.width(), kept.height(), state_.FocalLength};
    // The old focal length is already held in the frame taken above, so it may be overwritten
    // here. The new frame below needs the new value, which fixes the order of these steps.
    state_.FocalLength = plots::ResizedFocalLength(state_.FocalLength, kept.width(), kept.height(), now.width(),
                                                   now.height(), state_.Perspective);
    const plots::TItemPlaces places = plots::ItemPlacesOf(*plot);
    // a zoom, a switch of projection or an item moved since the last resize starts from the view as it
    // is now (the picture was redrawn under items that stayed where they were)
    if (resizeBase_.Plot != plot_ || !(resizeBase_.Placed == places) || !(resizeBase_.After == from))
      resizeBase_ = {plot_, places, places, from, from};
    const plots::TViewFrame to{now.width(), now.height(), state_.FocalLength};
    plots::PlaceItemsOnResizedView(*plot, resizeBase_.Places, resizeBase_.Frame, to);
    // Placed and After advance with every resize and serve to notice that something else changed
    // the view, while Places and Frame stay those of the first one. Going from 600 wide to 700 and
    // on to 800, the second step works from 600 to 800 and not from 700.
    resizeBase_.Placed = plots::ItemPlacesOf(*plot);
    resizeBase_.After = to;
    moved = true;
  }
  const QRect v = viewer_->geometry();
  // Left plus width is stored, so that Right less Left gives the width back in ViewerSizeOf;
  // QRect::right() would be one less, 633 for a viewer 634 wide. The fields hold 16 bits, and
  // without the limit a sum of 40000 would turn negative.
  plot->Settings.Frame = TPackedRect{static_cast<std::int16_t>(v.left()), static_cast<std::int16_t>(v.top()),
                                     static_cast<std::int16_t>(std::min(v.left() + v.width(), 32767)),
                                     static_cast<std::int16_t>(std::min(v.top() + v.height(), 32767))};
  return moved;
}

void TPlot3DForm::UpdateValueBox(int axis) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  const plots::TAxisRange range = plots::AxisRangeOf(plot->Curves.front(), axis);
  value_[axis]->setText(Q(Automatic4(plots::GridValue(range, state_.GridPosition[axis]))));
  // Clears the mark of a typed text, so that GridValueEntered does not take the number written
  // here for input.
  value_[axis]->setModified(false);
}

void TPlot3DForm::GridValueEntered(int axis) {
  QLineEdit* box = value_[axis];
  TPlotRecord* plot = Current();
  // editingFinished also comes when the box merely loses the focus. Only a text that the user has
  // typed goes on from here.
  if (plot == nullptr || !box->isModified()) return;
  ProblemUnchanged = false;
  Extended w = 0;
  // A text that is no number stays in the box, still marked as modified, and is selected so that
  // typing replaces it.
  if (!StrToRealOK(box->text().toStdString(), w)) {
    RateLimitedBeep();
    box->setFocus();
    box->selectAll();
    return;
  }
  box->setModified(false);
  const plots::TAxisRange range = plots::AxisRangeOf(plot->Curves.front(), axis);
  // A logarithmic axis has no place for zero or a negative value. Written as a negation, the test
  // also stops a NaN.
  if (range.Log && !(w > 0)) {
    RateLimitedBeep();
    box->setFocus();
    box->selectAll();
    return;
  }
  const int position = plots::GridPositionOf(range, static_cast<double>(w));
  // A slider set to the value it already has sends no signal, and the typed text would stay
  // although the plane stands at the slider's step. The box is then rewritten directly; otherwise
  // the slider's handler updates state_, the box and the picture.
  if (position == gridPosition_[axis]->value()) UpdateValueBox(axis);
  else gridPosition_[axis]->setValue(position);
}

void TPlot3DForm::SetPresetView(plots::TPresetView view) {
  state_.Camera = plots::PresetCamera(view);
  Changed(false);
}

void TPlot3DForm::Zoom(bool in) {
  state_.FocalLength = plots::ZoomedFocalLength(state_.FocalLength, in, state_.Perspective);
  // kept with the plot (its pictures and printouts show the view as zoomed), not an edit
  Changed(false);
}

// The differences are the old pointer position less the new one: a drag from 100, 100 to 110, 95
// gives dx -10 and dy 5. MoveAroundTarget takes the vertical one first.
void TPlot3DForm::TurnCamera(int dx, int dy) {
  state_.Camera = plots::MoveAroundTarget(state_.Camera, dy, dx);
  Changed(false);
}

// Goes through the sliders, so that their handlers update state_, the value boxes and the picture
// together. The positions move even when a plane is switched off.
void TPlot3DForm::MovePlanesTo(double x, double y) {
  gridPosition_[0]->setValue(plots::GridPositionOfSurface(x));
  gridPosition_[1]->setValue(plots::GridPositionOfSurface(y));
}

const char* const TPlot3DForm::HelpPage = "plot_3d_view.html";
std::function<void(const QString&)> TPlot3DForm::ShowHelp;

// before is a copy of the plot from before the edit, and an equal plot means that nothing was
// done. The Plot window receives the edit only while it has the same plot number; in any other
// case the problem is just marked as changed.
void TPlot3DForm::CommitEdit(const TPlotRecord& before, const QString& text) {
  TPlotRecord* plot = Current();
  if (plot == nullptr || *plot == before) return;
  ProblemUnchanged = false;
  plots::TPlotForm* plotWindow = plots::PlotWindow();
  if (plotWindow != nullptr && plotWindow->PlotNumber() == plot_) plotWindow->CommitEdit(before, text);
}

// Returns true when a text item or an object took the press and false when the camera may turn.
// Text items are tested first, so a text lying over an object gets the press.
bool TPlot3DForm::PressOnItems(QPoint p, bool shift) {
  TPlotRecord* plot = Current();
  if (plot == nullptr || Printing) return false;
  drag_ = TDrag::None;
  // Copied before the hit tests, so that before_ is the plot as it stood when the button went
  // down.
  const TPlotRecord before = *plot;
  const int hitText = plots::InTextRect(*plot, p.x(), p.y(), shift);
  if (hitText >= 0) {
    // The first item hit stays the reference for Align while more are selected; a press on the
    // bare picture clears it. The kind is 1 for a text item and 2 for an object, and it tells
    // which list the index belongs to.
    if (referenceItem_ < 0) referenceItem_ = hitText, referenceKind_ = 1;
    if (plots::SelectedTextCount(*plot) > 0) drag_ = TDrag::Items;
  } else {
    const plots::TObjectHit hit = plots::OnObject(*plot, p.x(), p.y(), shift);
    if (hit.Beep) RateLimitedBeep();
    if (hit.Index < 0) {
      // a press on the picture only: the selection goes and the camera turns
      if (plots::SelectedTextCount(*plot) > 0 || plots::SelectedObjectCount(*plot) > 0) {
        plots::UnselectAll(*plot);
        viewer_->update();
      }
      referenceItem_ = -1;
      return false;
    }
    if (referenceItem_ < 0) referenceItem_ = hit.Index, referenceKind_ = 2;
    const TObjectItem& o = plot->ObjectItems[static_cast<std::size_t>(hit.Index)];
    // A hit on the body drags the whole selection, and any other hit code is a handle that
    // reshapes this one object.
    const bool handle = hit.Handle != plots::HitLineBody && hit.Handle != plots::HitRectangleBody &&
                        hit.Handle != plots::HitEllipseBody && hit.Handle != plots::HitPictureBody;
    handleObject_ = hit.Index;
    handle_ = hit.Handle;
    // A locked object that is the only selected one starts no drag.
    if (o.Selected && !(o.Locked && plots::SelectedObjectCount(*plot) == 1)) drag_ = handle ? TDrag::Handle : TDrag::Items;
  }
  before_ = before;
  lastMouse_ = p;
  viewer_->update();
  return true;
}

void TPlot3DForm::DoubleClickAt(QPoint p) {
  TPlotRecord* plot = Current();
  drag_ = TDrag::None;
  if (plot == nullptr || Printing) return;
  // With text items and objects selected together neither kind of dialog would fit the selection.
  if (plots::SelectedTextCount(*plot) > 0 && plots::SelectedObjectCount(*plot) > 0) return;
  for (std::size_t i = 0; i < plot->TextItems.size(); ++i) {
    if (!Inside(plots::TextItemArea(plot->TextItems[i]), p)) continue;
    // An item that is already selected keeps the rest of the selection with it; an unselected one
    // replaces the selection.
    if (!plot->TextItems[i].Selected) {
      plots::UnselectAll(*plot);
      plot->TextItems[i].Selected = 1;
    }
    viewer_->update();
    const TPlotRecord before = *plot;
    plots::TPlotTextDlg dialog(*plot, static_cast<int>(i), this);
    const int result = results::ShowModalDialog(dialog);
    if (result == QDialog::Accepted || result == plots::TPlotTextDlg::Deleted)
      CommitEdit(before, QStringLiteral("Format Text"));
    if (TPlotRecord* still = Current()) plots::UnselectAll(*still);
    referenceItem_ = -1;
    viewer_->update();
    return;
  }
  // The method returns once the dialog has closed. The dialog can delete objects, so the loop must
  // not go on over a list that may have changed.
  for (auto& o : plot->ObjectItems) {
    TIntRect r = PackedRectToRect(o.Bounds);
    // The bounds may be stored in the reverse order. An object from 50 to 20 is put in order as 20
    // to 50 and, with 3 pixels added on each side, is hit from 17 to 53. For a line too the whole
    // rectangle counts.
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    if (!(p.x() >= r.Left - 3 && p.x() <= r.Right + 3 && p.y() >= r.Top - 3 && p.y() <= r.Bottom + 3 && o.Kind <= 3))
      continue;
    // Copied because it is needed after the dialog, which may have deleted the object that o
    // refers to.
    const int kind = o.Kind;
    // an object of another kind than the selected ones starts a new selection
    for (const auto& other : plot->ObjectItems)
      if (other.Selected != 0 && (other.Kind == 0) != (kind == 0)) {
        plots::UnselectAll(*plot);
        break;
      }
    o.Selected = 1;
    viewer_->update();
    const TPlotRecord before = *plot;
    int result = QDialog::Rejected;
    if (kind == 0) {
      plot_dialogs::TPlotLineDlg dialog(*plot, this);
      if (dialog.HasObject()) result = results::ShowModalDialog(dialog);
    } else {
      plot_dialogs::TPlotBoxDlg dialog(*plot, this);
      if (dialog.HasObject()) result = results::ShowModalDialog(dialog);
    }
    if (result == QDialog::Accepted || result == plot_dialogs::TPlotLineDlg::Deleted)
      CommitEdit(before, kind == 0 ? QStringLiteral("Line") : QStringLiteral("Object"));
    if (TPlotRecord* still = Current()) plots::UnselectAll(*still);
    referenceItem_ = -1;
    viewer_->update();
    return;
  }
  // the surface itself has no dialog: a double click on the picture only clears the selection
  if (plots::SelectedTextCount(*plot) > 0 || plots::SelectedObjectCount(*plot) > 0) {
    plots::UnselectAll(*plot);
    viewer_->update();
  }
  referenceItem_ = -1;
}

void TPlot3DForm::AddText() {
  TPlotRecord* plot = Current();
  if (plot == nullptr || Printing) return;
  if (addKind_ >= 0) EndAdding();
  plots::UnselectAll(*plot);
  referenceItem_ = -1;
  // Taken after the selection is cleared and before the new item is put in. It is both what
  // CommitEdit compares with and what Cancel puts back.
  const TPlotRecord before = *plot;
  // a plot with three or more text items gives the new one the look of its last item; else size 10 in
  // the plot font of the preferences
  std::int16_t size = 10, color = 0, font = plots::PreferencesPlotFont(), style = 0;
  if (plot->TextItems.size() >= 3) {
    const TPlotTextItem& last = plot->TextItems.back();
    size = last.Size, color = last.Color, font = last.Font, style = last.Style;
  }
  plots::NewText(*plot, "New Text", 0, 0, font, size, style, color, 0).Visibility = -1;
  plots::TPlotTextDlg dialog(*plot, static_cast<int>(plot->TextItems.size()) - 1, this, true);
  if (results::ShowModalDialog(dialog) == QDialog::Accepted) {
    CommitEdit(before, QStringLiteral("New Text"));
  } else if (TPlotRecord* still = Current()) {
    // Cancel takes the new item back; nothing else of the plot changed
    *still = before;
  }
  viewer_->update();
}

// Adds nothing yet but arms the viewer: its next left press sets the start, moves stretch the
// outline, and the release stores the object and calls EndAdding. The kinds are 0 for a line, 1
// for a rectangle and 2 for an ellipse; addKind_ is -1 when none is armed.
void TPlot3DForm::AddObject(int kind) {
  TPlotRecord* plot = Current();
  if (kind < 0 || kind > 2) return;
  if (plot == nullptr || Printing) {
    // The click has already checked the button, so it is released again when there is nothing to
    // draw on.
    objectButtons_[static_cast<std::size_t>(kind)]->setChecked(false);
    return;
  }
  plots::UnselectAll(*plot);
  referenceItem_ = -1;
  addBefore_ = *plot;
  addKind_ = kind;
  adding_ = false;
  // Only one tool shows as pressed. The buttons are connected through clicked, which setChecked
  // does not send, so this does not call AddObject again.
  for (int k = 0; k < 3; ++k) objectButtons_[static_cast<std::size_t>(k)]->setChecked(k == kind);
  viewer_->setCursor(Qt::CrossCursor);
  viewer_->setFocus();
  viewer_->update();
}

// Serves both a finished object and a drawing broken off by AddText, ShowPlot or Release.
void TPlot3DForm::EndAdding() {
  addKind_ = -1;
  adding_ = false;
  for (QToolButton* b : objectButtons_) b->setChecked(false);
  viewer_->setCursor(Qt::ArrowCursor);
  viewer_->update();
}

void TPlot3DForm::AlignButtonClick() {
  TPlotRecord* plot = Current();
  // Alignment needs the reference item that PressOnItems notes; without one the button just comes
  // up again.
  if (plot == nullptr || referenceItem_ < 0 || referenceKind_ == 0) {
    alignButton_->setChecked(false);
    return;
  }
  alignButton_->setChecked(true);
  int horizontal = plots::AlignNoChange, vertical = plots::AlignNoChange;
  if (plots::AskAlignment(this, plots::SelectedTextCount(*plot) + plots::SelectedObjectCount(*plot), horizontal,
                          vertical)) {
    if (TPlotRecord* still = Current()) {
      // The copy is made after the dialog has closed and before the items move. DoAlign has to run
      // while the selection still stands; clearing it in both records afterwards leaves only the
      // moved items as a difference for CommitEdit.
      TPlotRecord before = *still;
      plots::DoAlign(*still, referenceKind_, referenceItem_, horizontal, vertical);
      plots::UnselectAll(*still);
      plots::UnselectAll(before);
      CommitEdit(before, QStringLiteral("Align"));
    }
  }
  alignButton_->setChecked(false);
  if (TPlotRecord* still = Current()) plots::UnselectAll(*still);
  referenceItem_ = -1;
  viewer_->update();
}

void TPlot3DForm::HelpButtonClick() {
  if (ShowHelp) ShowHelp(QString::fromLatin1(HelpPage));
  else plots::TPlotForm::ReportNotBuilt("The help window for the 3-D view (help context 385)");
}

void TPlot3DForm::ScaleLimitsPopup(int axis) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  const TPlotCurve& curve = plot->Curves.front();
  // A copy, so it can still be used after the dialog, when plot and curve may no longer lead to
  // the same record.
  const plots::TAxisRange range = plots::AxisRangeOf(curve, axis);
  const std::size_t a = static_cast<std::size_t>(axis);
  // state_ keeps the limits as sampling numbers. They are turned into axis values for the dialog
  // and back into sampling numbers when it is accepted.
  const auto limits = plots::LimitsOfSampling(range, state_.SampleMin[a], state_.SampleMax[a]);
  plot_dialogs::TScaleMinMax dialog(Q(plots::ScaleLimitsCaption(axis == 0 ? curve.XName : curve.YName, axis)),
                                    limits[0], limits[1], this);
  // The dialog's boxes are found by these object names, so a change of name there has to be made
  // here too.
  dialog.findChild<QLineEdit*>(QStringLiteral("MinEdit"))->setText(Q(Automatic4(limits[0])));
  dialog.findChild<QLineEdit*>(QStringLiteral("MaxEdit"))->setText(Q(Automatic4(limits[1])));
  if (results::ShowModalDialog(dialog) == QDialog::Accepted) {
    const auto sampling = plots::SamplingOfLimits(range, static_cast<double>(dialog.MinValue()),
                                                  static_cast<double>(dialog.MaxValue()));
    state_.SampleMin[a] = sampling[0];
    state_.SampleMax[a] = sampling[1];
  }
  Changed(false);
}

void TPlot3DForm::GridLimitsPopup(int axis) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  const TPlotCurve& curve = plot->Curves.front();
  const plots::TAxisRange range = plots::AxisRangeOf(curve, axis);
  const std::size_t a = static_cast<std::size_t>(axis);
  const auto limits = plots::LimitsOfSampling(range, state_.GridMin[a], state_.GridMax[a]);
  const std::string caption = axis == 2 ? "Grid limits for " + curve.ZName + " (Z-axis)"
                                        : plots::GridLimitsCaption(axis == 0 ? curve.XName : curve.YName, axis);
  plot_dialogs::TScaleMinMax dialog(Q(caption), limits[0], limits[1], this);
  dialog.findChild<QLineEdit*>(QStringLiteral("MinEdit"))->setText(Q(Automatic4(limits[0])));
  dialog.findChild<QLineEdit*>(QStringLiteral("MaxEdit"))->setText(Q(Automatic4(limits[1])));
  if (results::ShowModalDialog(dialog) == QDialog::Accepted) {
    const auto grid = plots::SamplingOfLimits(range, static_cast<double>(dialog.MinValue()),
                                              static_cast<double>(dialog.MaxValue()));
    state_.GridMin[a] = grid[0];
    state_.GridMax[a] = grid[1];
    UpdateValueBox(axis);
  }
  Changed(false);
}

void TPlot3DForm::ShowReadout() {
  TPlotRecord* plot = Current();
  // The coordinates are those where the x and y planes cross, so both planes have to be switched
  // on.
  if (plot == nullptr || !state_.GridPlane[0] || !state_.GridPlane[1]) return;
  // The keys are released wherever the keyboard is: a value box of the panel keeps its key releases to
  // itself, so the release is watched for the whole program while the readout shows.
  if (!readout_ && qApp != nullptr) qApp->installEventFilter(this);
  // Set even when there is no text to show; EndReadout restores the caption and takes the filter
  // off in either case.
  readout_ = true;
  if (auto text = plots::Coordinates3D(plot->Curves.front(), state_.GridPosition[0], state_.GridPosition[1]))
    frame_->setWindowTitle(Q(*text));
}

// May be called when no readout shows, as ShowPlot and Release do: then it only sets the caption
// again.
void TPlot3DForm::EndReadout() {
  if (readout_ && qApp != nullptr) qApp->removeEventFilter(this);
  readout_ = false;
  frame_->setWindowTitle(savedCaption_);
}

void TPlot3DForm::keyPressEvent(QKeyEvent* event) {
  // The mask leaves out the keypad modifier, so the arrow keys of the numeric pad zoom as well.
  const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_Up && mods == Qt::NoModifier) return Zoom(true);
  if (event->key() == Qt::Key_Down && mods == Qt::NoModifier) return Zoom(false);
  // Only the modifiers are tested, so no further key is needed while Ctrl and Shift are held.
  if (mods == (Qt::ShiftModifier | Qt::ControlModifier)) return ShowReadout();
  // Ctrl+C: the picture of the plot, its surface as the view shows it
  if (event->key() == Qt::Key_C && mods == Qt::ControlModifier) {
    if (const TPlotRecord* plot = Current()) plots::CopyPlotPicture(*plot);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TPlot3DForm::keyReleaseEvent(QKeyEvent* event) {
  if ((readout_ && event->key() == Qt::Key_Shift) || event->key() == Qt::Key_Control) return EndReadout();
  QWidget::keyReleaseEvent(event);
}

bool TPlot3DForm::eventFilter(QObject* watched, QEvent* event) {
  // While the readout shows, this filter sees the events of the whole program besides those of the
  // form's own widgets. The viewer's keys are left to the next block, which consumes them, so they
  // are not handled once for the program and again for the viewer.
  if (readout_ && watched != viewer_) {
    // Ctrl released, or Shift, anywhere (the focus in a value box, another window): the caption is the
    // window's own again; the key goes on to where it was going
    if (event->type() == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Control || key == Qt::Key_Shift) EndReadout();
    } else if (event->type() == QEvent::ApplicationDeactivate) {
      EndReadout();
    }
  }
  if (watched == viewer_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // the viewer's keys are the window's
    if (event->type() == QEvent::KeyPress) keyPressEvent(static_cast<QKeyEvent*>(event));
    else keyReleaseEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // Only the x and y scale sliders open a dialog; a right press on the z one goes on to the
    // slider.
    for (int a = 0; a < 2; ++a)
      if (watched == scale_[a]) {
        ScaleLimitsPopup(a);
        return true;
      }
    for (int a = 0; a < 3; ++a)
      if (watched == gridPosition_[a]) {
        GridLimitsPopup(a);
        return true;
      }
  }
  // A click on the panel itself moves no focus. Giving it to the viewer makes the line edit send
  // editingFinished, which runs GridValueEntered.
  if (watched == panel_ && event->type() == QEvent::MouseButtonPress) {
    // a click on the panel commits an edited value box
    if (QWidget* focus = QApplication::focusWidget())
      for (QLineEdit* box : value_)
        if (focus == box) viewer_->setFocus();
  }
  return QWidget::eventFilter(watched, event);
}

// Makes the form on the first call and returns the same one afterwards. The result is null as long
// as InstallPlot3DWindow has given no area, so callers have to test it.
TPlot3DForm* Plot3DWindow() {
  if (g_form == nullptr && g_area != nullptr) {
    g_form = new TPlot3DForm(g_area);
    // The form can go together with the area that holds its frame. Clearing the pointer keeps
    // later calls from using a destroyed form.
    QObject::connect(g_form, &QObject::destroyed, [] { g_form = nullptr; });
  }
  return g_form;
}

// For callers that only want to close the view and should not make a window for that.
TPlot3DForm* Plot3DWindowIfMade() { return g_form; }

void InstallPlot3DWindow(QMdiArea* area) {
  if (g_area != area && g_form != nullptr) g_form = nullptr;
  g_area = area;
}

}  // namespace qor::plot3d
