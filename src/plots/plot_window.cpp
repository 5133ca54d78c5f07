/*
 * Shows the plots of PlotList one at a time under a row of tabs and lets the user edit them with
 * the mouse, keys, tool bar and dialogs. An edit copies the current record, changes the record in
 * place and hands the copy to CommitEdit, which stores both states on the undo stack if they
 * differ. Undo commands name a plot by its place in PlotList, so steps that add, remove or reorder
 * plots clear the stack. While tabs are changed in code, syncing_ keeps TabChanged from acting on
 * a half-updated list. InstallPlotWindow must run first: PlotWindow creates its form in the area
 * given there.
 */
#include "plots/plot_window.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFormLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSvgRenderer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTabBar>
#include <QUndoCommand>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>

#include "commands/settings_changes.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "driver/models/plot3d_model.h"
#include "driver/models/plot_auto_data.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_painting.h"
#include "platform/services.h"
#include "platform/widgets/gform.h"
#include "window_kit/painter_canvas.h"
#include "plots/plot_pictures.h"
#include "plots/plot_printing.h"
#include "plots/plot_save.h"
#include "plots/plot_text_dialog.h"
#include "window_kit/modal_dialog.h"
#include "window_kit/tab_info_dialog.h"

namespace qor::plots {

namespace {

// Both are guarded pointers that turn null when their widget is destroyed, so PlotWindow can tell
// a form that is gone from a living one and make a new one. Code that uses g_area tests it first,
// as it is null until InstallPlotWindow has run.
QPointer<QMdiArea> g_area;
QPointer<TPlotForm> g_form;

// The mime type of plot items on the clipboard: the items themselves stay in this process (the
// clipboard holds their serial number, so that a later copy by another program is not taken for them).
const QString ItemsMime = QStringLiteral("application/x-qorvant-plot-items");
// The items of the last Copy. Copy fills either Text or Objects, not both: objects are taken when
// no text item is selected. Serial is counted up before it is written to the system clipboard, so
// the first copy carries 1, and a clipboard that holds another number is not answered from these
// lists.
struct TPlotClip {
  std::vector<TPlotTextItem> Text;
  std::vector<TObjectItem> Objects;
  int Serial = 0;
};
TPlotClip g_clip;

// TIntRect ends one past its last pixel, while a QRect built from two points includes both, hence
// the 1 taken off. {10, 10, 30, 20} becomes a QRect 20 wide and 10 high.
QRect ToQRect(const TIntRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// One edit of a plot: the record before and after it.
class TPlotEdit final : public QUndoCommand {
 public:
  // The command keeps two whole records rather than a description of the change, so one class
  // serves any kind of edit. The index is zero-based, unlike the plot numbers the form's methods
  // take.
  TPlotEdit(TPlotForm* form, int index, TPlotRecord before, TPlotRecord after, const QString& text)
      : QUndoCommand(text), form_(form), index_(index), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { Apply(before_); }
  // QUndoStack::push calls redo at once, but the record on show already holds the edit by then.
  // The first call therefore just clears the flag, and later calls write the record back.
  void redo() override {
    if (first_) {
      first_ = false;
      return;
    }
    Apply(after_);
  }

 private:
  // SelectPlot takes a number from 1, hence index_ + 1. It runs TabChanged even when the tab is
  // already current, which sets the tool bar, scroll bar and caption for the record just written;
  // the record must be in PlotList before that call.
  void Apply(const TPlotRecord& record) {
    if (index_ < 0 || index_ >= static_cast<int>(PlotList.size())) return;
    PlotList[static_cast<std::size_t>(index_)] = record;
    ProblemUnchanged = false;
    form_->SelectPlot(index_ + 1);
    form_->update();
  }
  TPlotForm* form_;
  int index_;
  TPlotRecord before_, after_;
  bool first_ = true;
};

// A square of 20 by 20 pixels centred on the frame's lower right corner. A quarter of it lies
// inside the frame, so a press must be tested against it before the frame itself, or a resize
// would start as a move.
TIntRect CornerHandle(const TIntRect& f) { return TIntRect{f.Right - 10, f.Bottom - 10, f.Right + 10, f.Bottom + 10}; }
// The left and top edges belong to the rectangle, the right and bottom edges do not. Two areas
// that share an edge therefore never both claim a point: with a frame ending at y 400, y 399 is in
// the frame and y 400 is in the axis strip below it.
bool Inside(const TIntRect& r, QPoint p) { return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom; }

// MessageParams is shared by the program's messages, so its entry is borrowed for this one and put
// back afterwards. Without that, a caller that had set the parameter for its own message would
// find this text in it.
void DefaultNotBuilt(const std::string& what) {
  const std::string saved = MessageParams[1];
  MessageParams[1] = what;
  ShowMessageBox(MessageTextOf(msg::NotBuiltYet), MsgInfo, false);
  MessageParams[1] = saved;
}

// Pictures of the whole plot follow the colour choice of the preferences.
bool CopyInColor() { return Preferences.Byte(commands::prefs::CopyInColor) != 0; }

QImage PlotImage(const TPlotRecord& plot) {
  QImage image(PlotPictureSize(plot), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the background has to be filled before the plot is
  // drawn on it.
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPlotPicture(painter, plot, CopyInColor());
  return image;
}

QByteArray PlotSvg(const TPlotRecord& plot) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(PlotPictureSize(plot));
  svg.setViewBox(QRect(QPoint(0, 0), PlotPictureSize(plot)));
  svg.setTitle(QString::fromStdString(plot.Caption));
  svg.setDescription(QStringLiteral("QOR"));
  QPainter painter;
  // An empty result means that painting could not start; SavePicture takes it as a failure to
  // write.
  if (!painter.begin(&svg)) return {};
  DrawPlotPicture(painter, plot, CopyInColor());
  // The generator finishes the document when painting ends, so the painter must be ended before
  // the bytes are returned.
  painter.end();
  return bytes;
}

}  // namespace

std::function<void(const std::string&)> TPlotForm::ReportNotBuilt = DefaultNotBuilt;
// This hook and the four below start empty and are set from outside. The code here tests them
// before the call and goes on without them or reports through ReportNotBuilt. ReportNotBuilt
// itself is called untested and so must always hold a function.
std::function<bool(int)> TPlotForm::Show3DView;
std::function<void()> TPlotForm::Close3DView;
std::function<void(TPlotForm&, int)> TPlotForm::ModifyAxisDialog;
std::function<void(TPlotForm&)> TPlotForm::ModifyPlotDialog;
std::function<void(TPlotForm&, int)> TPlotForm::ObjectDialog;

// The preference is forced into 0 to 7, the range of font entries that PlotFontFace knows, so a
// stored value outside it still gives a usable font.
std::int16_t PreferencesPlotFont() {
  return static_cast<std::int16_t>(std::clamp(commands::PlotFontOf(Preferences).FontIndex, 0, 7));
}

TPlotForm::TPlotForm(QMdiArea* area) {
  setObjectName(QStringLiteral("PlotForm"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  auto* tabs = new window_kit::TColorTabBar(this);
  // each tab is filled with its plot's background colour, the one the problem file keeps
  tabs->ColorOf = [](int index) {
    // The index is checked against PlotList because tabs and list can differ for a moment:
    // DisposeAll, for one, empties the list before it removes the tabs. A tab without a plot gets
    // the button colour.
    return static_cast<std::int32_t>(index >= 0 && index < static_cast<int>(PlotList.size())
                                         ? PlotList[static_cast<std::size_t>(index)].Settings.BackColor
                                         : SystemButtonFace);
  };
  tabs_ = tabs;
  tabs_->setObjectName(QStringLiteral("PlotTabControl"));
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->installEventFilter(this);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
  // a click on the tab already current changes no tab: it still brings a surface plot's view up
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0 && index == tabs_->currentIndex() && !syncing_) ShowCurrent3DView();
  });
  frame_ = area->addSubWindow(this);
  // Closing must not delete the subwindow, since the form lives in it and is used again. The event
  // filter installed next turns a close into a hide.
  frame_->setAttribute(Qt::WA_DeleteOnClose, false);
  frame_->installEventFilter(this);
  frame_->resize(560, 420);
  frame_->setWindowTitle(QStringLiteral("Plot Window"));
  frame_->hide();
  shell::FitInsideAreaWhenFirstShown(frame_);
  // Each undo step keeps two full plot records, so the limit bounds the memory they take.
  // QUndoStack accepts a limit just while it is empty, which is why it is set here.
  undo_.setUndoLimit(50);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setObjectName(QStringLiteral("PlotScrollBar"));
  scrollBar_->setSingleStep(10);
  scrollBar_->hide();
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) { SetScrollY(value); });
  BuildToolBar();
  returnBtn_ = new QPushButton(QStringLiteral("Return to Diagram"), this);
  returnBtn_->setObjectName(QStringLiteral("ReturntoDiagramBtn"));
  returnBtn_->setFocusPolicy(Qt::NoFocus);
  returnBtn_->hide();
  connect(returnBtn_, &QPushButton::clicked, this, [this] { ReturntoDiagramBtnClick(); });
}

void TPlotForm::SetReturnDiagram(QWidget* diagram) {
  returnDiagram_ = diagram;
  returnBtn_->setVisible(diagram != nullptr);
  PlaceReturnButton();
}

void TPlotForm::PlaceReturnButton() {
  // The bottom-right corner of the client area, left of the scroll bar when it is shown.
  returnBtn_->adjustSize();
  // isHidden is asked rather than isVisible, because isVisible is also false while the window
  // around the scroll bar is not shown; the room for the bar would then be missed.
  const int right = width() - (scrollBar_->isHidden() ? 0 : scrollBar_->width());
  returnBtn_->move(right - returnBtn_->width(), height() - returnBtn_->height());
  if (returnBtn_->isVisible()) returnBtn_->raise();
}

void TPlotForm::ReturntoDiagramBtnClick() {
  if (returnDiagram_.isNull()) return;
  QWidget* diagram = returnDiagram_.data();
  returnBtn_->hide();
  // The frame closes before the diagram is raised. Closing runs through eventFilter, which
  // activates the next subwindow of the area, and that window could end up in front if the diagram
  // had been raised first.
  frame_->close();
  if (auto* form = qobject_cast<shell::TGForm*>(diagram)) {
    form->Show();
    form->BringToFront();
  } else {
    diagram->show();
    diagram->raise();
  }
}

void TPlotForm::BuildToolBar() {
  toolBar_ = new QFrame(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  static_cast<QFrame*>(toolBar_)->setFrameShape(QFrame::StyledPanel);
  toolBar_->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(toolBar_);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  auto* close = new QToolButton(toolBar_);
  close->setObjectName(QStringLiteral("CloseToolBar"));
  close->setText(QStringLiteral("x"));
  close->setToolTip(QStringLiteral("Hide the tool bar"));
  close->setAutoRaise(true);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QToolButton::clicked, this, [this] { SetToolBarVisible(false); });
  struct TButton {
    const char* Name;
    const char* Label;
    const char* Hint;
    std::function<void()> Click;
  };
  const TButton buttons[] = {
      {"TextButton", "T", "Add text", [this] { AddText(); }},
      {"lineButton", "/", "Add line", [this] { AddObject(0); }},
      {"BoxButton", "[ ]", "Add rectangle ", [this] { AddObject(1); }},
      {"CircleButton", "( )", "Add ellipse", [this] { AddObject(2); }},
      {"AlignButton", "|=", "Align", [this] { AlignButtonClick(); }},
  };
  for (const TButton& b : buttons) {
    auto* button = new QToolButton(toolBar_);
    button->setObjectName(QString::fromLatin1(b.Name));
    button->setText(QString::fromLatin1(b.Label));
    button->setToolTip(QString::fromLatin1(b.Hint));
    // The text button opens its dialog at once, so it has no pressed state to keep. The others
    // stay down while a shape is being drawn or the alignment dialog is open. The string_view
    // makes this a comparison of characters; comparing the two pointers would not be.
    button->setCheckable(std::string_view(b.Name) != "TextButton");
    button->setFixedSize(32, 26);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, b.Click);
  }
  toolBar_->adjustSize();
  toolBar_->hide();
  // A press on the tool bar itself (not on a button) drags it.
  toolBar_->installEventFilter(this);
}

// Works out where the tool bar goes from the place kept with the plot. The changes below touch
// just the local left and top, so a bar moved aside for a small window or for scale labels returns
// to its kept place once there is room again.
void TPlotForm::PlaceToolBar() {
  const TPlotRecord* plot = Current();
  if (plot == nullptr || plot->Settings.ToolBarVisible == 0) {
    toolBar_->hide();
    return;
  }
  int top = std::max<int>(plot->Settings.ToolBarTop, tabs_->height());
  int left = std::max<int>(plot->Settings.ToolBarLeft, 0);
  // A tool bar placed right of the frame whose place would cover the labels of the scales there (a
  // right-hand scale reaches past the place a new plot gives it) is shown right of them; its kept place
  // does not change. One dragged onto the frame stays where it was put.
  // The axis titles count with the scales (the right-hand y scale's title stands right of its labels).
  QRect scales(QPoint(scalesExtent_.Left, scalesExtent_.Top - scrollY_),
               QPoint(scalesExtent_.Right, scalesExtent_.Bottom - scrollY_));
  // Title bounds are in plot coordinates and the tool bar is in client coordinates, so scrollY_ is
  // taken off here as it is for the scales above. Hidden titles and bounds with 999 as right or
  // bottom are left out.
  for (const TPlotTextItem& t : plot->TextItems)
    if (t.TitleOf != 0 && t.Visibility >= 0 && t.Bounds.Right != 999 && t.Bounds.Bottom != 999)
      scales = scales.united(QRect(QPoint(t.Bounds.Left, t.Bounds.Top - scrollY_), QPoint(t.Bounds.Right, t.Bounds.Bottom - scrollY_)));
  if (left > FrameOf(*plot).Right && QRect(left, top, toolBar_->width(), toolBar_->height()).intersects(scales))
    left = scales.right() + 8;
  // The bar is shown whole inside the window, left of the scroll bar. Where its place (or the place right
  // of the scales) is cut off, it goes into the frame's upper right corner, below any text item there
  // (a legend), so that no title, label or scale is covered; a window too small for that keeps it in its
  // own upper right corner.
  const int w = toolBar_->width(), h = toolBar_->height();
  const int clientRight = width() - (scrollBar_->isHidden() ? 0 : scrollBar_->width());
  const int clientTop = tabs_->height(), clientBottom = height();
  const auto inside = [&](int x, int y) { return x >= 0 && y >= clientTop && x + w <= clientRight && y + h <= clientBottom; };
  if (!inside(left, top)) {
    const TIntRect f = FrameOf(*plot);
    std::vector<QRect> texts;
    for (const TPlotTextItem& t : plot->TextItems)
      if (t.Visibility >= 0 && t.Bounds.Right != 999 && t.Bounds.Bottom != 999)
        texts.push_back(QRect(QPoint(t.Bounds.Left, t.Bounds.Top - scrollY_), QPoint(t.Bounds.Right, t.Bounds.Bottom - scrollY_)));
    const auto clear = [&](const QRect& r) {
      return std::none_of(texts.begin(), texts.end(), [&](const QRect& t) { return t.intersects(r); });
    };
    // The bar goes 4 pixels inside the frame's right edge or against the scroll bar, whichever is
    // further left. With a frame ending at 500, a bar 40 wide and a client edge at 480, x is
    // min(456, 440) = 440.
    const int x = std::min(f.Right - w - 4, clientRight - w);
    bool placed = false;
    // Tries places from the top of the frame downwards in steps of 4 pixels and takes the first
    // that touches no text item. The loop does not run when the frame is narrower than the bar,
    // and placed then stays false so that the window's corner is used.
    for (int y = std::max(f.Top + 4 - scrollY_, clientTop); x >= f.Left && y + h <= std::min(f.Bottom - 4 - scrollY_, clientBottom); y += 4)
      if (clear(QRect(x, y, w, h))) {
        left = x, top = y, placed = true;
        break;
      }
    if (!placed) {
      left = std::max(clientRight - w, 0);
      top = clientTop;
    }
  }
  toolBar_->move(left, top);
  toolBar_->show();
  toolBar_->raise();
}

void TPlotForm::SetToolBarVisible(bool visible) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  // The problem counts as changed just when the flag really changes, but the bar is placed again
  // in either case.
  if ((plot->Settings.ToolBarVisible != 0) != visible) {
    plot->Settings.ToolBarVisible = visible ? 1 : 0;
    ProblemUnchanged = false;
  }
  PlaceToolBar();
}

void TPlotForm::ToggleToolBar() {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  ProblemUnchanged = false;
  if (plot->Settings.ToolBarVisible != 0) {
    SetToolBarVisible(false);
  } else {
    TPlotSettings& s = plot->Settings;
    const int w = toolBar_->width(), h = toolBar_->height();
    // Unlike PlaceToolBar, this rewrites the kept place, so that a bar brought back is inside the
    // window. In a window 560 wide, a bar 40 wide kept at 540 would end at 580, so it is moved to
    // 520. It has to happen before SetToolBarVisible, which places the bar at once.
    s.ToolBarLeft = static_cast<std::int16_t>(std::max<int>(s.ToolBarLeft, 0));
    s.ToolBarTop = static_cast<std::int16_t>(std::max<int>(s.ToolBarTop, 0));
    if (s.ToolBarLeft + w >= width()) s.ToolBarLeft = static_cast<std::int16_t>(std::max(width() - w, 0));
    if (s.ToolBarTop + h >= height()) s.ToolBarTop = static_cast<std::int16_t>(std::max(height() - h, 0));
    SetToolBarVisible(true);
  }
  ShowWindow();
}

bool TPlotForm::X2ScaleExists() {
  const TPlotRecord* plot = Current();
  if (plot == nullptr) return false;
  // The count starts at 1, so the first curve is left out of the test: a plot with one curve or
  // none has no upper scale by this rule. Y2ScaleExists counts the same way for the right-hand
  // scale.
  for (std::size_t i = 1; i < plot->Curves.size(); ++i)
    if (plot->Curves[i].XAxis == 2) return true;
  return false;
}

bool TPlotForm::Y2ScaleExists() {
  const TPlotRecord* plot = Current();
  if (plot == nullptr) return false;
  for (std::size_t i = 1; i < plot->Curves.size(); ++i)
    if (plot->Curves[i].YAxis == 2) return true;
  return false;
}

void TPlotForm::AddText() {
  TPlotRecord* plot = Current();
  if (plot == nullptr || Printing) return;
  // A line, box or ellipse that was waiting to be drawn is given up first, otherwise the next
  // press in the plot after the dialog would still start it.
  EndAdding();
  if (SelectedTextCount(*plot) > 0 || SelectedObjectCount(*plot) > 0) {
    UnselectAll(*plot);
    repaint();
  }
  referenceItem_ = -1;
  // The copy is taken after the selection is cleared and before the new item exists. It serves
  // both ways out: as the undo state when the dialog is accepted and as the state to put back when
  // it is not.
  const TPlotRecord before = *plot;
  // A plot with three or more text items gives the new one the look of its last item; else it is in
  // size 10 in the plot font of the preferences.
  std::int16_t size = 10, color = 0, font = PreferencesPlotFont(), style = 0;
  if (plot->TextItems.size() >= 3) {
    const TPlotTextItem& last = plot->TextItems.back();
    size = last.Size, color = last.Color, font = last.Font, style = last.Style;
  }
  // A negative visibility keeps the item out of sight until the dialog commits it. The item was
  // added at the end of the list, hence the index size() - 1 given to the dialog.
  NewText(*plot, "New Text", 0, 0, font, size, style, color, 0).Visibility = -1;
  TPlotTextDlg dialog(*plot, static_cast<int>(plot->TextItems.size()) - 1, this, true);
  const int result = results::ShowModalDialog(dialog);
  if (result == QDialog::Accepted) {
    CommitEdit(before, QStringLiteral("New Text"));
  } else {
    // Cancel removed the items of this run; nothing else of the plot changed either
    *plot = before;
  }
  update();
}

// This just arms the drawing of a shape: 0 a line, 1 a rectangle, 2 an ellipse. The press sets its
// start, moves set its end, and the release adds the object and commits it against addBefore_, the
// copy taken here.
void TPlotForm::AddObject(int kind) {
  TPlotRecord* plot = Current();
  if (plot == nullptr || Printing || kind < 0 || kind > 2) return;
  if (SelectedTextCount(*plot) > 0 || SelectedObjectCount(*plot) > 0) {
    UnselectAll(*plot);
    repaint();
  }
  referenceItem_ = -1;
  addBefore_ = *plot;
  addKind_ = kind;
  adding_ = false;
  static const char* names[] = {"lineButton", "BoxButton", "CircleButton"};
  // The button is checked in code as well as by a click, so that it also shows pressed when this
  // is called from elsewhere or when a click on the pressed button has just released it.
  if (auto* button = toolBar_->findChild<QToolButton*>(QString::fromLatin1(names[kind]))) button->setChecked(true);
  setCursor(Qt::CrossCursor);
  // The click left the focus wherever it was; with the focus here, keyPressEvent gets the Esc that
  // gives up the new object.
  setFocus();
}

// Ends the drawing of a shape, whether it was finished or given up. addKind_ of -1 is what the
// mouse and key handlers test for normal editing. The plot itself is not touched, so a finished
// object must already be in it.
void TPlotForm::EndAdding() {
  addKind_ = -1;
  adding_ = false;
  for (const char* name : {"lineButton", "BoxButton", "CircleButton"})
    if (auto* button = toolBar_->findChild<QToolButton*>(QString::fromLatin1(name))) button->setChecked(false);
  setCursor(Qt::ArrowCursor);
  update();
}

// Returns false on Cancel and then leaves horizontal and vertical as the caller set them. Each of
// the two boxes has its own button group, so one choice is made per direction.
bool AskAlignment(QWidget* parent, int selected, int& horizontal, int& vertical) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("AllignDlg"));
  dialog.setWindowTitle(QStringLiteral("Alignment"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  QButtonGroup groups[2];
  const char* titles[2] = {"Horizontal", "Vertical"};
  const char* captions[2][5] = {{"No change", "Left sides", "Right sides", "Centers", "Space Equally"},
                                {"No change", "Tops", "Bottoms", "Centers", "Space Equally"}};
  for (int g = 0; g < 2; ++g) {
    auto* box = new QGroupBox(QString::fromLatin1(titles[g]), &dialog);
    auto* column = new QVBoxLayout(box);
    for (int k = 0; k < 5; ++k) {
      auto* radio = new QRadioButton(QString::fromLatin1(captions[g][k]), box);
      radio->setObjectName(QStringLiteral("Align%1%2").arg(g == 0 ? QLatin1Char('H') : QLatin1Char('V')).arg(k));
      radio->setChecked(k == 0);
      // Equal spacing needs an item between two outer ones, so it can be chosen from three
      // selected items on.
      radio->setEnabled(k != AlignSpaceEqually || selected > 2);
      // The button's position becomes its id, which checkedId returns to the caller as the
      // alignment code. The order of the captions must therefore match the values of AlignNoChange
      // to AlignSpaceEqually.
      groups[g].addButton(radio, k);
      column->addWidget(radio);
    }
    row->addWidget(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return false;
  horizontal = groups[0].checkedId();
  vertical = groups[1].checkedId();
  return true;
}

void TPlotForm::AlignButtonClick() {
  auto* button = toolBar_->findChild<QToolButton*>(QStringLiteral("AlignButton"));
  TPlotRecord* plot = Current();
  // The reference is the item the others are aligned to, set by the first click that hits an item.
  // Without one there is nothing to align with, and the button, which the click has just pressed,
  // is released again.
  if (plot == nullptr || referenceItem_ < 0 || referenceKind_ == 0) {
    if (button != nullptr) button->setChecked(false);
    return;
  }
  if (button != nullptr) button->setChecked(true);
  const int selected = SelectedTextCount(*plot) + SelectedObjectCount(*plot);
  int horizontal = AlignNoChange, vertical = AlignNoChange;
  if (AskAlignment(this, selected, horizontal, vertical)) {
    const TPlotRecord before = *plot;
    DoAlign(*plot, referenceKind_, referenceItem_, horizontal, vertical);
    // Selection flags are part of the record and would count as a difference in CommitEdit.
    // Clearing them on both sides means that an alignment which moves nothing leaves no undo step.
    TPlotRecord selectedBefore = before;
    UnselectAll(*plot);
    UnselectAll(selectedBefore);
    CommitEdit(selectedBefore, QStringLiteral("Align"));
  }
  if (button != nullptr) button->setChecked(false);
  UnselectAll(*plot);
  referenceItem_ = -1;
  update();
}

// One filter serves the subwindow, the tool bar and the tab row, told apart by the watched object.
// Returning true keeps the event from the object; anything not handled here goes on to it.
bool TPlotForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame_ && event->type() == QEvent::Close) {
    // closing only hides the window
    event->ignore();
    frame_->hide();
    if (g_area) g_area->activateNextSubWindow();
    return true;
  }
  if (watched == toolBar_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                              event->type() == QEvent::MouseButtonRelease))
    if (ToolBarMouse(event)) return true;
  if (watched == tabs_ && event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (m->button() == Qt::RightButton) {
      const int index = tabs_->tabAt(m->position().toPoint());
      if (index >= 0) ShowTabInfo(index + 1);
      // A right press is used up even beside the tabs, so it does not reach the tab bar.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TPlotForm::event(QEvent* event) {
  // the tab bar asks for a new layout when its tabs change: the page and the tool bar go below the row
  if (event->type() == QEvent::LayoutRequest && LayOutTabRow()) {
    // LayOutTabRow returns true just when the row's place really changed. Further layout requests
    // for the same size therefore stop at the test above and do not lead to more layouts.
    UpdateScrollBar();
    if (!draggingToolBar_ && toolBar_ != nullptr && !toolBar_->isHidden()) PlaceToolBar();
    update();
  }
  // the window's own keys come before the menu shortcuts while it has the focus
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste) ||
        key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->key() == Qt::Key_Delete ||
        mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
      // Accepting a ShortcutOverride tells Qt to deliver the key as a normal key press instead of
      // running a menu shortcut. keyPressEvent then does the copy, cut, paste, undo or redo;
      // without this the menu's action would run instead.
      event->accept();
      return true;
    }
  }
  // Tables may have changed while another window was active, so a 2-D plot is checked again when
  // this one comes back. A curve of kind 6 marks a surface plot, which is left to its 3-D view.
  if (event->type() == QEvent::WindowActivate)
    if (TPlotRecord* plot = Current(); plot != nullptr && (plot->Curves.empty() || plot->Curves.front().Kind != 6))
      if (CheckHotWire(*plot)) update();
  return QWidget::event(event);
}

void TPlotForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutTabRow();
  UpdateScrollBar();
  PlaceReturnButton();
  if (!draggingToolBar_ && !toolBar_->isHidden()) PlaceToolBar();
}

bool TPlotForm::LayOutTabRow() {
  // The tab row spans the window's top at the height its tabs need: a row emptied when the plots were
  // replaced has no height, and it takes its height again as soon as tabs are added, whether or not the
  // window changes size (a maximised window does not).
  const QRect row(0, 0, width(), tabs_->count() > 0 ? tabs_->sizeHint().height() : 0);
  // The false result for an unchanged row is what the callers use to skip work. The geometry is
  // compared before it is set, so a repeated call costs nothing.
  if (tabs_->geometry() == row) return false;
  tabs_->setGeometry(row);
  return true;
}

int TPlotForm::ScrollRange() {
  const TPlotRecord* plot = Current();
  if (plot == nullptr) return 0;
  // the frame and every text item and object, with a margin below
  std::int32_t bottom = FrameOf(*plot).Bottom;
  for (const TPlotTextItem& t : plot->TextItems)
    bottom = std::max<std::int32_t>(bottom, t.Bounds.Bottom != 999 ? t.Bounds.Bottom : t.Bounds.Top);
  for (const TObjectItem& o : plot->ObjectItems)
    bottom = std::max<std::int32_t>({bottom, o.Bounds.Top, o.Bounds.Bottom});
  // The distance the page can scroll, with 25 pixels left free below the lowest item. With a
  // lowest edge of 600 in a window 420 high it is 600 + 25 - 420 = 205; with 380 the sum is
  // negative and the result is 0.
  return std::max(0, bottom + 25 - height());
}

void TPlotForm::SetScrollY(int y) {
  const int clamped = std::clamp(y, 0, ScrollRange());
  // The early return for an unchanged position avoids a needless repaint, for example when the
  // wheel is turned at either end of the page.
  if (clamped == scrollY_) return;
  scrollY_ = clamped;
  UpdateScrollBar();
  update();
}

void TPlotForm::UpdateScrollBar() {
  const int range = ScrollRange();
  // An edit or a larger window can shorten the page, so the position is brought back into range
  // before it is shown in the bar.
  scrollY_ = std::clamp(scrollY_, 0, range);
  // Setting the range or value would otherwise emit valueChanged, which calls SetScrollY and comes
  // back here while the bar is half set.
  const QSignalBlocker block(scrollBar_);
  scrollBar_->setRange(0, range);
  scrollBar_->setPageStep(std::max(height() - tabs_->height(), 1));
  scrollBar_->setValue(scrollY_);
  const int w = scrollBar_->sizeHint().width();
  scrollBar_->setGeometry(width() - w, tabs_->height(), w, std::max(height() - tabs_->height(), 0));
  // The old state has to be read before setVisible, as the last step compares the two: the tool
  // bar is placed again just when the scroll bar came or went.
  const bool shown = !scrollBar_->isHidden();
  scrollBar_->setVisible(range > 0);
  if (range > 0) scrollBar_->raise();
  // the tool bar keeps clear of a scroll bar that comes or goes
  if (shown != (range > 0) && toolBar_ != nullptr && !toolBar_->isHidden() && !draggingToolBar_) PlaceToolBar();
}

void TPlotForm::wheelEvent(QWheelEvent* event) {
  // The scroll position goes up by the wheel's delta: 120 pixels a notch.
  SetScrollY(scrollY_ - event->angleDelta().y());
  event->accept();
}

// Turns a mouse position into plot coordinates, the ones the frame, text bounds and object bounds
// use. With the page scrolled by 205, a click at y 100 of the window is y 305 of the plot.
QPoint TPlotForm::PlotPoint(const QMouseEvent* event) const { return event->position().toPoint() + QPoint(0, scrollY_); }

bool TPlotForm::ToolBarMouse(QEvent* event) {
  auto* m = static_cast<QMouseEvent*>(event);
  // The position is taken from the screen and mapped to this window, because the tool bar moves
  // under the pointer during the drag. A position relative to the bar would shift with it and the
  // movement would be measured wrongly.
  const QPoint here = mapFromGlobal(m->globalPosition().toPoint());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (m->button() != Qt::LeftButton) return false;
      draggingToolBar_ = true;
      toolBarMouse_ = here;
      toolBar_->setCursor(Qt::SizeAllCursor);
      return true;
    case QEvent::MouseMove: {
      if (!draggingToolBar_) return false;
      // the tool bar follows the pointer; it never leaves the window's left or top edge
      const QPoint to(std::max(toolBar_->x() + here.x() - toolBarMouse_.x(), 0),
                      std::max(toolBar_->y() + here.y() - toolBarMouse_.y(), 0));
      toolBar_->move(to);
      toolBarMouse_ = here;
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!draggingToolBar_ || m->button() != Qt::LeftButton) return false;
      draggingToolBar_ = false;
      toolBar_->unsetCursor();
      if (TPlotRecord* plot = Current()) {
        // the place is kept with the plot
        plot->Settings.ToolBarLeft = static_cast<std::int16_t>(toolBar_->x());
        plot->Settings.ToolBarTop = static_cast<std::int16_t>(toolBar_->y());
        ProblemUnchanged = false;
      }
      // Placing the bar again after the drop moves it below the tab row if it was let go over it,
      // and back inside the window if it was cut off. The settings keep the place where it was
      // dropped.
      PlaceToolBar();
      return true;
    }
    default:
      return false;
  }
}

void TPlotForm::SyncTabs(bool show) {
  // Adding and removing tabs makes QTabBar emit currentChanged. The flag makes TabChanged ignore
  // these signals until tabs and PlotList agree again; it must be cleared before the current tab
  // is set below.
  syncing_ = true;
  const int keep = tabs_->currentIndex();
  while (tabs_->count() > static_cast<int>(PlotList.size())) tabs_->removeTab(tabs_->count() - 1);
  for (std::size_t i = 0; i < PlotList.size(); ++i) {
    // a tab takes "&" for the mark of a shortcut letter: "&&" writes it
    const QString caption = QString::fromLatin1(PlotList[i].Caption.c_str()).replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (static_cast<int>(i) < tabs_->count()) {
      tabs_->setTabText(static_cast<int>(i), caption);
    } else {
      tabs_->addTab(caption);
    }
  }
  syncing_ = false;
  LayOutTabRow();
  if (PlotList.empty()) {
    frame_->hide();
    UpdateCaption();
    return;
  }
  // The tab that was current stays so if it still exists, else the first is taken. TabChanged is
  // then called directly, because setCurrentIndex emits nothing when the index stays the same
  // although the plot behind it may be another.
  tabs_->setCurrentIndex(keep >= 0 && keep < tabs_->count() ? keep : 0);
  TabChanged(tabs_->currentIndex());
  if (show) ShowWindow();
}

void TPlotForm::ShowWindow() {
  // Read before the window is shown, since both the size taken from the plot and the fitting into
  // the area apply just to a window that was hidden. A window already on screen keeps the size the
  // user gave it.
  const bool hidden = frame_->isHidden();
  if (hidden && !frame_->isMaximized())
    if (const TPlotRecord* plot = Current())
      frame_->resize(std::max<int>(plot->Settings.WindowWidth, 300), std::max<int>(plot->Settings.WindowHeight, 200));
  if (frame_->isMinimized() || frame_->isShaded()) frame_->showNormal();
  else frame_->show();
  // the plot's own size never takes the window out of the main window, and never leaves it unusable
  if (hidden) shell::FitInsideArea(frame_);
  shell::EnsureUsableSize(frame_);
  frame_->raise();
  if (g_area) g_area->setActiveSubWindow(frame_);
  setFocus();
}

bool TPlotForm::ShowCurrent3DView() {
  const TPlotRecord* plot = Current();
  if (plot == nullptr || !IsSurfacePlot(*plot) || !Show3DView || frame_->isHidden()) return false;
  return Show3DView(PlotNumber());
}

// Plot numbers count from 1 and 0 means no plot. The tab index is checked against PlotList as
// well, because the two can differ while plots are being added or removed.
int TPlotForm::PlotNumber() const {
  const int index = tabs_->currentIndex();
  return index >= 0 && index < static_cast<int>(PlotList.size()) ? index + 1 : 0;
}

// The pointer leads into the PlotList vector. It must not be kept across a step that adds, removes
// or moves plots; ask again after such a step, as DoubleClickAt does after a dialog.
TPlotRecord* TPlotForm::Current() {
  const int n = PlotNumber();
  return n > 0 ? &PlotList[static_cast<std::size_t>(n - 1)] : nullptr;
}

void TPlotForm::SelectPlot(int n) {
  if (n < 1 || n > tabs_->count()) return;
  if (tabs_->currentIndex() != n - 1) {
    tabs_->setCurrentIndex(n - 1);
  } else {
    // QTabBar sends no signal when the tab is already current, so the refresh is called directly.
    // Undo and redo depend on this, as they mostly change the plot on show.
    TabChanged(n - 1);
  }
}

void TPlotForm::TabChanged(int index) {
  if (syncing_) return;
  // The drag and the reference item hold positions and indexes of the plot shown before and mean
  // nothing in the new one. A shape waiting to be drawn is given up below for the same reason:
  // addBefore_ is a copy of the former plot.
  drag_ = TDrag::None;
  referenceItem_ = -1;
  if (index >= 0 && index < static_cast<int>(PlotList.size())) CurrentPlotNumber = index + 1;
  if (addKind_ >= 0) EndAdding();
  // a 2-D plot shown follows its tables and rescales its automatic axes
  if (TPlotRecord* plot = Current(); plot != nullptr && (plot->Curves.empty() || plot->Curves.front().Kind != 6))
    CheckHotWire(*plot);
  else if (plot != nullptr && Show3DView && isVisible())
    Show3DView(PlotNumber());
  // These steps come after the check of the tables above, which may change the plot and with it
  // the places they are worked out from.
  PlaceToolBar();
  UpdateScrollBar();
  UpdateCaption();
  update();
}

void TPlotForm::UpdateCaption() {
  const TPlotRecord* plot = PlotNumber() > 0 ? &PlotList[static_cast<std::size_t>(PlotNumber() - 1)] : nullptr;
  savedCaption_ = plot != nullptr ? QString::fromLatin1(plot->Caption.c_str()) : QStringLiteral("Plot Window");
  // While the coordinates are shown in the title, just savedCaption_ is updated; EndReadout puts
  // it in the title when the keys are released.
  if (!readout_) frame_->setWindowTitle(savedCaption_);
}

void TPlotForm::DisposePlot(int n) {
  if (!plots::DisposePlot(PlotList, n)) return;
  ProblemUnchanged = false;
  RemovePlotTab(n);
}

// The plot must already be gone from PlotList when this is called, as in DisposePlot. The undo
// stack is cleared because its commands find their plot by index, and the plots after the removed
// one have moved down by one.
void TPlotForm::RemovePlotTab(int n) {
  if (n < 1 || n > tabs_->count()) return;
  undo_.clear();
  syncing_ = true;
  tabs_->removeTab(n - 1);
  syncing_ = false;
  if (tabs_->count() == 0) {
    frame_->close();
    UpdateCaption();
    return;
  }
  tabs_->setCurrentIndex(0);
  // Needed when the first tab is already current, as setCurrentIndex then emits nothing and the
  // window would keep showing the state of the removed plot.
  TabChanged(0);
}

void TPlotForm::DisposeAll() {
  SetReturnDiagram(nullptr);
  if (Close3DView) Close3DView();
  undo_.clear();
  PlotList.clear();
  syncing_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  syncing_ = false;
  LayOutTabRow();
  // the plots that come next are shown from the top of their page
  scrollY_ = 0;
  UpdateScrollBar();
  frame_->hide();
  UpdateCaption();
}

void TPlotForm::DuplicatePlot(int n) {
  if (n < 1 || n > static_cast<int>(PlotList.size())) return;
  PlotList.push_back(plots::DuplicatePlot(PlotList[static_cast<std::size_t>(n - 1)]));
  undo_.clear();
  ProblemUnchanged = false;
  syncing_ = true;
  // A tab takes a single & as the mark of a shortcut letter, so it is doubled here as in SyncTabs:
  // "A&B" is passed as "A&&B" and shown as "A&B".
  tabs_->addTab(QString::fromLatin1(PlotList.back().Caption.c_str()).replace(QLatin1Char('&'), QStringLiteral("&&")));
  syncing_ = false;
  SelectPlot(tabs_->count());
}

void TPlotForm::ShowTabInfo(int n) {
  if (n < 1 || n > static_cast<int>(PlotList.size())) return;
  // The reference stays good just until PlotList changes. The branches below therefore use it no
  // further once the plot has been moved, and Duplicate and Delete pass the number n instead.
  TPlotRecord& plot = PlotList[static_cast<std::size_t>(n - 1)];
  window_kit::TTabInfoDlg dialog(this, true);
  dialog.setWindowTitle(QStringLiteral("Information for Plot %1").arg(n));
  QLineEdit* title = dialog.TitleEdit();
  title->setText(QString::fromLatin1(plot.Caption.c_str()));
  title->setMaxLength(80);
  dialog.Description()->setPlainText(QString::fromLatin1(plot.Settings.Description.c_str()));
  QSpinBox* position = dialog.Position();
  position->setMaximum(static_cast<int>(PlotList.size()));
  position->setValue(n);
  position->setEnabled(PlotList.size() > 1);
  dialog.PrintDescription()->setChecked(plot.Settings.PrintDescription != 0);
  dialog.SetTabColor(static_cast<std::int32_t>(plot.Settings.BackColor));
  // Save writes the plot as a picture file; the dialog then closes with nothing else changed.
  std::string plotFileName = plot.Caption;
  dialog.SetSaveAction([&dialog, &plot, &plotFileName] { SavePlotAs(&dialog, plot, plotFileName); });
  const int result = results::ShowModalDialog(dialog);
  if (result == 1) {
    // The length limit is applied again to the Latin-1 bytes, 80 for the caption and 255 for the
    // description, whose line breaks become blanks.
    plot.Caption = title->text().toLatin1().toStdString().substr(0, 80);
    plot.Settings.Description =
        dialog.Description()->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')).toLatin1().toStdString().substr(0, 255);
    plot.Settings.PrintDescription = dialog.PrintDescription()->isChecked() ? 1 : 0;
    plot.Settings.BackColor = static_cast<std::uint32_t>(dialog.TabColor());
    const int to = position->value();
    ProblemUnchanged = false;
    if (to != n) {
      TPlotRecord moved = std::move(plot);
      PlotList.erase(PlotList.begin() + (n - 1));
      // The target is a position in the list after the removal, which is also how moveTab counts.
      // With plots A B C D, moving 1 to 3 leaves B C D and inserts A at index 2, giving B C A D.
      // The undo stack is cleared since its indexes no longer fit.
      PlotList.insert(PlotList.begin() + (to - 1), std::move(moved));
      undo_.clear();
      syncing_ = true;
      tabs_->moveTab(n - 1, to - 1);
      syncing_ = false;
    }
    SyncTabs();
    SelectPlot(to);
  } else if (result == 4) {
    DuplicatePlot(n);
  } else if (result == 6) {
    DisposePlot(n);
  }
}

// The one way for an edit to reach the undo stack. The plot that before was copied from must still
// be the current one. An equal record is no edit: nothing is pushed and the problem does not count
// as changed. The whole record is compared, so callers that do not want selection changes stored
// level them out first.
void TPlotForm::CommitEdit(const TPlotRecord& before, const QString& text) {
  TPlotRecord* plot = Current();
  if (plot == nullptr || *plot == before) return;
  ProblemUnchanged = false;
  undo_.push(new TPlotEdit(this, PlotNumber() - 1, before, *plot, text));
}

void TPlotForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TPlotRecord* plot = Current();
  // A surface plot is drawn by its 3-D view, with its text items and objects over the picture (they
  // stand at the viewer's places): its page here stays empty.
  if (plot == nullptr || IsSurfacePlot(*plot)) {
    painter.fillRect(rect(), plot != nullptr && plot->Settings.WhiteWindow != 0 ? QBrush(Qt::white) : palette().window());
    return;
  }
  // Plot coordinates are client coordinates plus the scroll position; a scrolled plot stays below the
  // tab row.
  if (scrollY_ > 0) painter.setClipRect(0, tabs_->height(), width(), height() - tabs_->height());
  painter.translate(0, -scrollY_);
  {
    TPainterCanvas target(painter, {.Aliased = true});
    TPlotDrawOptions options;
    options.TabRowBottom = tabs_->height();
    TIntRect scales{};
    options.ScalesExtent = &scales;
    DisplayPlot(target, *plot, options);
    // The extent is known just after drawing, and the tool bar depends on it. The comparison keeps
    // this from repeating: the repaint that follows a moved bar gives the same extent and queues
    // nothing more.
    if (!(scales == scalesExtent_)) {
      scalesExtent_ = scales;
      // the tool bar is placed again once this painting is done
      if (!draggingToolBar_) QMetaObject::invokeMethod(this, [this] { PlaceToolBar(); }, Qt::QueuedConnection);
    }
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  // the selection marks
  QPen dotted(Qt::red, 1, Qt::DotLine);
  for (const auto& t : plot->TextItems) {
    if (!t.Selected) continue;
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToQRect(TextItemArea(t)));
  }
  for (const auto& o : plot->ObjectItems) {
    if (!o.Selected) continue;
    painter.setPen(Qt::NoPen);
    // The colour is stored with red in its lowest byte, then green, then blue, so 0x0000FF is pure
    // red.
    painter.setBrush(QColor(static_cast<int>(o.LineColor & 0xFF), static_cast<int>((o.LineColor >> 8) & 0xFF),
                            static_cast<int>((o.LineColor >> 16) & 0xFF)));
    const auto square = [&](int x, int y) { painter.drawRect(QRect(x - 3, y - 3, 6, 6)); };
    const TPackedRect& b = o.Bounds;
    if (o.Kind == 0) {
      square(b.Left, b.Top);
      square(b.Right, b.Bottom);
    } else {
      // Rectangles, ellipses and pictures show eight marks, on the corners and the middles of the
      // sides; a line shows two, on its ends. The marks are 6 pixels wide and centred on their
      // points.
      const int mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
      for (auto [x, y] : {std::pair{b.Left, b.Top}, {mx, b.Top}, {b.Right, b.Top}, {b.Right, my}, {b.Right, b.Bottom},
                          {mx, b.Bottom}, {b.Left, b.Bottom}, {b.Left, my}})
        square(x, y);
    }
  }
  if (addKind_ >= 0 && adding_) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const QRect box = QRect(addStart_, addEnd_).normalized();
    if (addKind_ == 0) painter.drawLine(addStart_, addEnd_);
    else if (addKind_ == 1) painter.drawRect(box);
    else painter.drawEllipse(box);
  }
  if (drag_ == TDrag::Move || drag_ == TDrag::Resize) {
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rubber_);
  }
  if (readout_) {
    const TIntRect f = FrameOf(*plot);
    const QPoint c = pointer_;
    // The cross stays on the frame when the pointer leaves it, by limiting both coordinates to the
    // frame's edges.
    const int x = std::clamp(c.x(), f.Left, f.Right), y = std::clamp(c.y(), f.Top, f.Bottom);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(f.Left, y, f.Right, y);
    painter.drawLine(x, f.Bottom, x, f.Top);
  }
}

void TPlotForm::mousePressEvent(QMouseEvent* event) {
  TPlotRecord* plot = Current();
  if (plot == nullptr || Printing) return;
  // the items of a surface plot are edited in its 3-D view: a click on the empty page brings it up
  if (IsSurfacePlot(*plot)) {
    if (addKind_ >= 0) EndAdding();
    ShowCurrent3DView();
    return;
  }
  const QPoint p = PlotPoint(event);
  pointer_ = p;
  downPoint_ = p;
  if (event->button() == Qt::RightButton && addKind_ < 0) {
    DoubleClickAt(p, true);
    return;
  }
  if (addKind_ >= 0) {
    // drawing a new object: the first left press starts it, nothing else counts meanwhile
    if (event->button() == Qt::LeftButton) {
      adding_ = true;
      addStart_ = addEnd_ = p;
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (skipNextMouseDown_) {
    skipNextMouseDown_ = false;
    return;
  }
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  // mouseReleaseEvent compares the plot with this copy, so it has to be taken before the hit tests
  // and before a drag changes anything.
  before_ = *plot;
  lastMouse_ = p;
  drag_ = TDrag::None;
  const TIntRect f = FrameOf(*plot);
  const int hitText = InTextRect(*plot, p.x(), p.y(), shift);
  if (Inside(CornerHandle(f), p)) {
    UnselectAll(*plot);
    drag_ = TDrag::Resize;
    rubber_ = ToQRect(f);
  } else if (hitText >= 0) {
    // The first item hit becomes the reference for alignment and stays it while more items are
    // added to the selection. Kind 1 is a text item, kind 2 an object.
    if (referenceItem_ < 0) referenceItem_ = hitText, referenceKind_ = 1;
    if (SelectedTextCount(*plot) > 0) drag_ = TDrag::Text;
  } else {
    const TObjectHit hit = OnObject(*plot, p.x(), p.y(), shift);
    if (hit.Beep) QApplication::beep();
    if (hit.Index < 0) {
      UnselectAll(*plot);
      // A press that hits no item drops the selection and the reference. Inside the frame it also
      // starts a move, which at first just shifts the dashed outline.
      referenceItem_ = -1;
      if (Inside(f, p)) {
        drag_ = TDrag::Move;
        rubber_ = ToQRect(f);
        setCursor(Qt::SizeAllCursor);
      }
    } else {
      if (referenceItem_ < 0) referenceItem_ = hit.Index, referenceKind_ = 2;
      const TObjectItem& o = plot->ObjectItems[static_cast<std::size_t>(hit.Index)];
      const bool handle = hit.Handle != HitLineBody && hit.Handle != HitRectangleBody && hit.Handle != HitEllipseBody &&
                          hit.Handle != HitPictureBody;
      handleObject_ = hit.Index;
      handle_ = hit.Handle;
      // A press on a handle reshapes the object, one on its body moves the selected objects. A
      // locked object that is the single one selected starts no drag.
      if (o.Selected && !(o.Locked && SelectedObjectCount(*plot) == 1)) drag_ = handle ? TDrag::Handle : TDrag::Objects;
    }
  }
  update();
}

void TPlotForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = PlotPoint(event);
  pointer_ = p;
  if (readout_) {
    ShowReadout(p);
    return;
  }
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (addKind_ >= 0) {
    // Until the button has been pressed there is no start point, so moves are ignored. With Shift
    // a line's end or a box's corner is constrained, and mouseReleaseEvent does the same so that
    // the object matches the preview.
    if (adding_) {
      std::int32_t x = p.x(), y = p.y();
      if (shift) {
        if (addKind_ == 0) ConstrainLineEnd(addStart_.x(), addStart_.y(), x, y);
        else ConstrainSquare(addStart_.x(), addStart_.y(), x, y);
      }
      addEnd_ = QPoint(x, y);
      update();
    }
    return;
  }
  const int dx = p.x() - lastMouse_.x(), dy = p.y() - lastMouse_.y();
  // Moving and resizing the frame change just the outline until the button is released, whereas
  // text items, objects and handles are changed in the plot itself at each step. The steps are
  // measured from lastMouse_, so it has to be set to p after each one.
  switch (drag_) {
    case TDrag::None:
      setCursor(Inside(CornerHandle(FrameOf(*plot)), p) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
      return;
    case TDrag::Move: {
      int mx = dx, my = dy;
      // The outline stays at least 50 pixels from the left and 15 below the tab row. With its left
      // edge at 60 and a step of -25, the step is cut to -10 and the edge stops at 50.
      if (rubber_.left() + mx < 50) mx = 50 - rubber_.left();
      if (rubber_.top() + my < tabs_->height() + 15) my = tabs_->height() + 15 - rubber_.top();
      rubber_.translate(mx, my);
      break;
    }
    case TDrag::Resize: {
      int py = p.y();
      if (shift && rubber_.width() > 1)
        py = static_cast<int>(std::lround(static_cast<double>(rubber_.height()) / rubber_.width() * (p.x() - rubber_.left()) + rubber_.top()));
      // The outline keeps at least 20 pixels each way. QRect includes its right edge, hence the 1
      // taken off: with the left at 100 and the pointer at 90, the right becomes 119 and the width
      // 20.
      rubber_.setRight(std::max(p.x(), rubber_.left() + 20) - 1);
      rubber_.setBottom(std::max(py, rubber_.top() + 20) - 1);
      break;
    }
    case TDrag::Text:
    case TDrag::Objects:
      DragSelection(*plot, dx, dy);
      break;
    case TDrag::Handle:
      if (handleObject_ >= 0 && handleObject_ < static_cast<int>(plot->ObjectItems.size()))
        DragObjectHandle(plot->ObjectItems[static_cast<std::size_t>(handleObject_)], handle_, p.x(), p.y(), shift);
      break;
  }
  lastMouse_ = p;
  ProblemUnchanged = false;
  update();
}

void TPlotForm::mouseReleaseEvent(QMouseEvent* event) {
  TPlotRecord* plot = Current();
  if (plot == nullptr || event->button() != Qt::LeftButton) return;
  if (addKind_ >= 0) {
    // A release without a press before it in this mode draws nothing, and the mode goes on.
    if (!adding_) return;
    std::int32_t x = PlotPoint(event).x(), y = PlotPoint(event).y();
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
      if (addKind_ == 0) ConstrainLineEnd(addStart_.x(), addStart_.y(), x, y);
      else ConstrainSquare(addStart_.x(), addStart_.y(), x, y);
    }
    TObjectItem object = NewObjectLike(*plot, static_cast<std::uint8_t>(addKind_));
    object.Bounds = TPackedRect{static_cast<std::int16_t>(addStart_.x()), static_cast<std::int16_t>(addStart_.y()),
                                static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    plot->ObjectItems.push_back(object);
    // EndAdding sets addKind_ to -1, so the kind is kept for the name of the undo step.
    const int kind = addKind_;
    EndAdding();
    CommitEdit(addBefore_, kind == 0 ? QStringLiteral("New Line") : QStringLiteral("New Box"));
    return;
  }
  const TDrag drag = drag_;
  drag_ = TDrag::None;
  setCursor(Qt::ArrowCursor);
  if (drag == TDrag::Move) {
    const TIntRect f = FrameOf(*plot);
    const int dx = rubber_.left() - f.Left, dy = rubber_.top() - f.Top;
    // A press and release on the same spot, or a pixel apart up or down, counts as a click and
    // leaves the frame where it is.
    if (!(dx == 0 && std::abs(dy) <= 1)) MovePlot(*plot, dx, dy);
  } else if (drag == TDrag::Resize) {
    const QPoint p = PlotPoint(event);
    const TIntRect f = FrameOf(*plot);
    ResizeFrame(*plot, std::max(p.x(), f.Left + 20), std::max(p.y(), f.Top + 20),
                (event->modifiers() & Qt::ControlModifier) != 0);
  }
  const QString text = drag == TDrag::Move ? QStringLiteral("Move Plot")
                       : drag == TDrag::Resize ? QStringLiteral("Resize Plot")
                                               : QStringLiteral("Drag");
  if (drag != TDrag::None) {
    // the selection itself is not an edit: compare and store without it
    TPlotRecord before = before_;
    // The selection flags of the present plot are copied into the old state. A click that did
    // nothing but select then gives two equal records, and CommitEdit stores no step for it.
    for (std::size_t i = 0; i < before.TextItems.size() && i < plot->TextItems.size(); ++i)
      before.TextItems[i].Selected = plot->TextItems[i].Selected;
    for (std::size_t i = 0; i < before.ObjectItems.size() && i < plot->ObjectItems.size(); ++i)
      before.ObjectItems[i].Selected = plot->ObjectItems[i].Selected;
    CommitEdit(before, text);
  }
  UpdateScrollBar();
  update();
}

void TPlotForm::mouseDoubleClickEvent(QMouseEvent* event) {
  if (TPlotRecord* plot = Current(); plot != nullptr && IsSurfacePlot(*plot)) {
    ShowCurrent3DView();
    return;
  }
  if (event->button() == Qt::LeftButton) DoubleClickAt(PlotPoint(event), false);
}

// Opens the dialog for what lies under the point, tried in the order text item, object, axis
// strip, frame; the first match ends the search. A right click comes here too, with right set.
void TPlotForm::DoubleClickAt(QPoint p, bool right) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  skipNextMouseDown_ = !right;
  drag_ = TDrag::None;
  // With both text items and objects selected no dialog fits, as each handles one sort of item.
  if (SelectedTextCount(*plot) > 0 && SelectedObjectCount(*plot) > 0) return;
  for (std::size_t i = 0; i < plot->TextItems.size(); ++i) {
    if (Inside(TextItemArea(plot->TextItems[i]), p)) {
      if (!plot->TextItems[i].Selected) {
        UnselectAll(*plot);
        plot->TextItems[i].Selected = 1;
      }
      update();
      const TPlotRecord before = *plot;
      TPlotTextDlg dialog(*plot, static_cast<int>(i), this);
      const int result = results::ShowModalDialog(dialog);
      // A deletion is an edit like an accepted change and can be undone. Any other result commits
      // nothing.
      if (result == QDialog::Accepted || result == TPlotTextDlg::Deleted) CommitEdit(before, QStringLiteral("Format Text"));
      UnselectAll(*plot);
      if (right) skipNextMouseDown_ = false;
      update();
      return;
    }
  }
  for (auto& o : plot->ObjectItems) {
    TIntRect r = PackedRectToRect(o.Bounds);
    // A line can be drawn in any direction, so its bounds may run backwards; the test with a
    // margin of 3 pixels needs them in order.
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    if (p.x() >= r.Left - 3 && p.x() <= r.Right + 3 && p.y() >= r.Top - 3 && p.y() <= r.Bottom + 3 && o.Kind <= 3) {
      const int kind = o.Kind;
      // an object of another kind than the selected ones starts a new selection
      for (const auto& s : plot->ObjectItems)
        if (s.Selected != 0 && (s.Kind == 0) != (kind == 0)) {
          UnselectAll(*plot);
          break;
        }
      o.Selected = 1;
      update();
      if (ObjectDialog) ObjectDialog(*this, kind);
      else ReportNotBuilt(kind == 0 ? "The Plot Line Characteristics dialog" : "The Plot Object Characteristics dialog");
      // The plot is asked for again because the dialog ran in between and the pointer from before
      // it may no longer be good.
      if (Current() != nullptr) UnselectAll(*Current());
      if (right) skipNextMouseDown_ = false;
      update();
      return;
    }
  }
  const TIntRect f = FrameOf(*plot);
  const bool surface = !plot->Curves.empty() && plot->Curves.front().Kind == 6;
  // Axis numbers as the dialog takes them: 0 upper x, 1 lower x, 2 left y, 3 right y. The strips
  // outside the frame are 25 pixels high for x and 40 wide for y. With a frame from (100, 80) to
  // (500, 400), a click at (300, 410) gives 1 and one at (70, 200) gives 2.
  int axis = -1;
  if (!surface && Inside(TIntRect{f.Left, f.Bottom, f.Right, f.Bottom + 25}, p)) axis = 1;
  else if (Inside(TIntRect{f.Left - 40, f.Top, f.Left, f.Bottom}, p)) axis = 2;
  else if (X2ScaleExists() && Inside(TIntRect{f.Left, f.Top - 25, f.Right, f.Top}, p)) axis = 0;
  else if (Y2ScaleExists() && Inside(TIntRect{f.Right, f.Top, f.Right + 40, f.Bottom}, p)) axis = 3;
  if (axis >= 0) {
    UnselectAll(*plot);
    if (ModifyAxisDialog) ModifyAxisDialog(*this, axis);
    else ReportNotBuilt("The Modify Axis dialog");
  } else if (!surface && Inside(f, p)) {
    UnselectAll(*plot);
    if (ModifyPlotDialog) ModifyPlotDialog(*this);
    else ReportNotBuilt("The Modify Plot dialog");
  }
  if (right) skipNextMouseDown_ = false;
}

void TPlotForm::keyPressEvent(QKeyEvent* event) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return QWidget::keyPressEvent(event);
  const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = event->key();
  if (mods == (Qt::ShiftModifier | Qt::ControlModifier) && !Printing && key != Qt::Key_Delete &&
      !(key >= Qt::Key_Left && key <= Qt::Key_Down) && (plot->Curves.empty() || plot->Curves.front().Kind != 6) &&
      QApplication::mouseButtons() == Qt::NoButton) {
    // Holding a key sends repeated presses, so the mode and the blank cursor are set on the first
    // one; later ones just show the position again.
    if (!readout_) {
      readout_ = true;
      setCursor(Qt::BlankCursor);
    }
    ShowReadout(pointer_);
    return;
  }
  if (addKind_ >= 0) {
    // Esc gives up the new object; other keys wait until it is drawn
    if (key == Qt::Key_Escape) EndAdding();
    return;
  }
  if (key == Qt::Key_Delete && (SelectedTextCount(*plot) > 0 || SelectedObjectCount(*plot) > 0)) {
    // Delete cuts: the selected text items go to the clipboard (the objects stay), or, with no text
    // item selected, the selected objects.
    if (SelectedTextCount(*plot) > 0)
      for (auto& o : plot->ObjectItems) o.Selected = 0;
    Cut();
    return;
  }
  const bool arrow = key >= Qt::Key_Left && key <= Qt::Key_Down;
  if (arrow && mods == Qt::NoModifier && (SelectedTextCount(*plot) > 0 || SelectedObjectCount(*plot) > 0)) {
    // selected text items move by a pixel; objects only when no text item is selected
    const TPlotRecord before = *plot;
    // The flags of the objects are set aside so that DragSelection moves the text items alone, and
    // put back afterwards. With no text item selected the list stays empty, the flags are
    // untouched and the objects move.
    std::vector<std::uint8_t> objects;
    if (SelectedTextCount(*plot) > 0)
      for (auto& o : plot->ObjectItems) objects.push_back(std::exchange(o.Selected, std::uint8_t{0}));
    DragSelection(*plot, key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0,
                  key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0);
    for (std::size_t i = 0; i < objects.size(); ++i) plot->ObjectItems[i].Selected = objects[i];
    CommitEdit(before, QStringLiteral("Move"));
    update();
    return;
  }
  if (arrow && mods == Qt::ControlModifier && SelectedTextCount(*plot) == 0 && SelectedObjectCount(*plot) == 0) {
    // Ctrl+Up/Down moves the upper x scale's labels, Ctrl+Left/Right the right y scale's
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    if (upDown ? X2ScaleExists() : Y2ScaleExists()) {
      const TPlotRecord before = *plot;
      // LabelOffset is indexed by axis number: 0 is the upper x scale, 3 the right y scale. Up and
      // Left take one off, Down and Right add one.
      plot->Settings.LabelOffset[upDown ? 0 : 3] += (key == Qt::Key_Up || key == Qt::Key_Left) ? -1 : 1;
      CommitEdit(before, QStringLiteral("Move Labels"));
      update();
    }
    return;
  }
  if (event->matches(QKeySequence::Undo)) return undo_.undo();
  if (event->matches(QKeySequence::Redo)) return undo_.redo();
  if (event->matches(QKeySequence::Copy)) return Copy();
  if (event->matches(QKeySequence::Cut)) return Cut();
  if (event->matches(QKeySequence::Paste)) return Paste(event->modifiers());
  QWidget::keyPressEvent(event);
}

void TPlotForm::keyReleaseEvent(QKeyEvent* event) {
  // Releasing any key ends the readout. Releases made by key repeat are ignored, otherwise it
  // would flicker on and off while the keys are held.
  if (readout_ && !event->isAutoRepeat()) {
    EndReadout();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TPlotForm::ShowReadout(QPoint p) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  frame_->setWindowTitle(QString::fromLatin1(CursorReadoutText(*plot, p.x(), p.y()).c_str()));
  update();
}

void TPlotForm::EndReadout() {
  readout_ = false;
  setCursor(Qt::ArrowCursor);
  frame_->setWindowTitle(savedCaption_);
  update();
}

// Adds a text item without a dialog and leaves it selected, ready to be moved. Its look follows
// the same rule as in AddText: that of the last item from three items on, else size 10 in the
// preferred font.
void TPlotForm::AddTextItem(const std::string& text) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  const TPlotRecord before = *plot;
  UnselectAll(*plot);
  std::int16_t size = 10, color = 0, font = PreferencesPlotFont(), style = 0;
  if (plot->TextItems.size() > 2) {
    const TPlotTextItem& last = plot->TextItems.back();
    size = last.Size, color = last.Color, font = last.Font, style = last.Style;
  }
  NewText(*plot, text, 0, 0, font, size, style, color, 0).Selected = 1;
  CommitEdit(before, QStringLiteral("New Text"));
  update();
}

// With nothing selected the whole plot goes to the clipboard as a picture. Otherwise the items
// stay in g_clip and the clipboard gets their serial number, with the texts one per line for
// programs that take plain text.
void TPlotForm::Copy() {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  if (SelectedTextCount(*plot) == 0 && SelectedObjectCount(*plot) == 0) {
    CopyWholePlot();
    return;
  }
  g_clip.Text.clear();
  g_clip.Objects.clear();
  QString plain;
  for (const auto& t : plot->TextItems)
    if (t.Selected) {
      g_clip.Text.push_back(t);
      plain += QString::fromLatin1(t.Text.c_str()) + QLatin1Char('\n');
    }
  if (g_clip.Text.empty())
    for (auto o : plot->ObjectItems)
      if (o.Selected) {
        // The loop works on a copy of the object, so the one in the plot stays locked while the
        // pasted one can be moved.
        o.Locked = 0;
        g_clip.Objects.push_back(o);
      }
  auto* data = new QMimeData;
  data->setData(ItemsMime, QByteArray::number(++g_clip.Serial));
  if (!plain.isEmpty()) data->setText(plain);
  QApplication::clipboard()->setMimeData(data);
}

bool TPlotForm::HasSelectedItems() const {
  const TPlotRecord* plot = const_cast<TPlotForm*>(this)->Current();
  return plot != nullptr && (SelectedTextCount(*plot) > 0 || SelectedObjectCount(*plot) > 0);
}

bool TPlotForm::CanPaste() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data == nullptr) return false;
  // The serial tells whether the clipboard still holds the last copy made here. If it does, the
  // kept items decide; if not, just a picture can be pasted.
  if (data->hasFormat(ItemsMime) && data->data(ItemsMime).toInt() == g_clip.Serial)
    return !g_clip.Text.empty() || !g_clip.Objects.empty();
  return data->hasImage() || data->hasFormat(QStringLiteral("image/svg+xml"));
}

void TPlotForm::Cut() {
  TPlotRecord* plot = Current();
  if (plot == nullptr || (SelectedTextCount(*plot) == 0 && SelectedObjectCount(*plot) == 0)) return;
  Copy();
  DeleteSelection();
}

// For callers without a key event, such as a menu: the keys held at this moment decide whether a
// picture is pasted in full size.
void TPlotForm::Paste() { Paste(QGuiApplication::queryKeyboardModifiers()); }

void TPlotForm::Paste(Qt::KeyboardModifiers held) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  const bool ownItems = data != nullptr && data->hasFormat(ItemsMime) && data->data(ItemsMime).toInt() == g_clip.Serial;
  if (!ownItems) {
    // a picture of another program becomes a picture object; anything else pastes nothing
    UnselectAll(*plot);
    if (data != nullptr && (data->hasImage() || data->hasFormat(QStringLiteral("image/svg+xml"))))
      PastePicture(*plot, *data, (held & Qt::ControlModifier) != 0);
    update();
    return;
  }
  const TPlotRecord before = *plot;
  UnselectAll(*plot);
  for (auto& t : g_clip.Text) {
    // The kept item itself is shifted, not just the pasted one, so repeated pastes step down and
    // to the right: the first lands 10 pixels from the original, the second 20.
    OffsetPackedRect(t.Bounds, 10, 10);
    plot->TextItems.push_back(t);
    plot->TextItems.back().Selected = 1;
  }
  for (auto& o : g_clip.Objects) {
    OffsetPackedRect(o.Bounds, 10, 10);
    plot->ObjectItems.push_back(o);
    plot->ObjectItems.back().Selected = 1;
  }
  CommitEdit(before, QStringLiteral("Paste"));
  update();
}

void TPlotForm::PastePicture(TPlotRecord& plot, const QMimeData& data, bool fullSize) {
  TObjectItem o;
  o.Kind = 3;
  o.Level = static_cast<std::int16_t>(PlotNumber());
  o.Selected = 1;
  o.Locked = 0;
  o.Scale = 1.0f;
  o.LineType = 0;
  o.FillColor = 0;
  o.SingleHead = 0;
  o.ArrowSize = 0;
  QSize size;
  // A drawing is preferred to pixels when the clipboard offers both. Picture then holds the SVG
  // text as it came; an image is stored as PNG bytes. Data that cannot be read ends the paste with
  // no object added.
  if (data.hasFormat(QStringLiteral("image/svg+xml"))) {
    const QByteArray svg = data.data(QStringLiteral("image/svg+xml"));
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return;
    size = renderer.defaultSize();
    o.Picture.assign(svg.constData(), static_cast<std::size_t>(svg.size()));
  } else {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull()) return;
    size = image.size();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return;
    o.Picture.assign(png.constData(), static_cast<std::size_t>(png.size()));
  }
  if (size.width() < 1 || size.height() < 1) return;
  // a picture larger than the window is fitted to it, keeping its proportions, unless Ctrl is held
  const double r = std::max(static_cast<double>(size.width()) / std::max(width(), 1),
                            static_cast<double>(size.height()) / std::max(height(), 1));
  int w = size.width(), h = size.height();
  // The larger of the two ratios decides, so the picture fits both ways. One of 1120 by 420 in a
  // window of 560 by 420 gives r = 2 and becomes 560 by 210.
  if (r > 1 && !fullSize) {
    w = static_cast<int>(std::lround(w / r));
    h = static_cast<int>(std::lround(h / r));
  }
  // Bounds are kept in 16 bits, which end at 32767. With a limit of 32000 and the offset of 20 the
  // largest edge is 32020 and still fits.
  w = std::min(w, 32000);
  h = std::min(h, 32000);
  o.Bounds = TPackedRect{20, 20, static_cast<std::int16_t>(w + 20), static_cast<std::int16_t>(h + 20)};
  const TPlotRecord before = plot;
  plot.ObjectItems.push_back(std::move(o));
  CommitEdit(before, QStringLiteral("Paste"));
  ProblemUnchanged = false;
  QApplication::clipboard()->clear();
}

void TPlotForm::DeleteSelection() {
  TPlotRecord* plot = Current();
  if (plot == nullptr) return;
  const TPlotRecord before = *plot;
  std::erase_if(plot->TextItems, [](const TPlotTextItem& t) { return t.Selected != 0; });
  std::erase_if(plot->ObjectItems, [](const TObjectItem& o) { return o.Selected != 0; });
  // The reference is an index into one of the two lists, which have just become shorter, so it may
  // point to another item or past the end.
  referenceItem_ = -1;
  CommitEdit(before, QStringLiteral("Delete"));
  update();
}

bool TPlotForm::CopyWholePlot() {
  TPlotRecord* plot = Current();
  if (plot == nullptr || !CopyPlotPicture(*plot)) return false;
  // The macro line is recorded after the copy has worked, so a failed copy leaves no step in the
  // macro.
  if (RecordingMacro) RecordMacroLine("Copy PlotWindow " + std::to_string(PlotNumber()));
  return true;
}

// Puts the plot on the clipboard both as pixels and as a drawing, so that the receiving program
// can take either. Returns false when the image cannot be encoded or the platform service for it
// is not set.
bool CopyPlotPicture(const TPlotRecord& plot) {
  const QImage image = PlotImage(plot);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  const QByteArray svg = PlotSvg(plot);
  platform::Services::ClipboardPicture picture{std::string(png.constData(), static_cast<std::size_t>(png.size())),
                                              image.width(), image.height()};
  platform::Services& services = platform::CurrentServices();
  return services.setClipboardPicture &&
         services.setClipboardPicture(picture, std::string(svg.constData(), static_cast<std::size_t>(svg.size())));
}

// The file's extension chooses the format, in upper or lower case. On failure the reason is
// written to problem if the caller passed one, and false is returned.
bool TPlotForm::SavePicture(const std::string& path, std::string* problem) {
  TPlotRecord* plot = Current();
  if (plot == nullptr) {
    if (problem) *problem = "there is no plot";
    return false;
  }
  std::string ext = std::filesystem::path(path).extension().string();
  // The characters go through unsigned char because tolower is undefined for negative values,
  // which letters outside ASCII can have in a plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const QString name = QString::fromLocal8Bit(path.c_str());
  bool ok = false;
  if (ext == ".svg") {
    QFile file(name);
    const QByteArray svg = PlotSvg(*plot);
    // Comparing the number of bytes written with the size catches a write that was cut short.
    ok = !svg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size();
  } else if (ext == ".wmf") {
    QFile file(name);
    const std::string wmf = PlotMetafile(*plot, CopyInColor());
    ok = file.open(QIODevice::WriteOnly) &&
         file.write(wmf.data(), static_cast<qint64>(wmf.size())) == static_cast<qint64>(wmf.size());
  } else if (ext == ".png" || ext == ".bmp" || ext == ".jpg" || ext == ".jpeg") {
    const char* format = ext == ".png" ? "PNG" : ext == ".bmp" ? "BMP" : "JPEG";
    ok = PlotImage(*plot).save(name, format, ext == ".png" || ext == ".bmp" ? -1 : 90);
  } else {
    if (problem) *problem = "pictures are written as .png, .svg, .wmf, .jpg or .bmp files, not " + ext;
    return false;
  }
  if (!ok && problem) *problem = "the file cannot be written";
  return ok;
}

void PrintPlotOnPage(results::TPrintJob& job, QPainter& painter, int n) {
  if (n < 1 || n > static_cast<int>(PlotList.size())) return;
  // A job with no resolution set would give 0; at least 1 keeps the scales usable. Dashes are
  // scaled against 96 pixels per inch, so a printer with 600 draws them 6.25 times as long in its
  // own pixels.
  const int ppi = std::max(job.PrinterPixelsPerInch, 1);
  TPainterCanvas target(painter, {.FontPixelsPerInch = ppi, .DashScale = ppi / 96.0, .Aliased = true});
  std::string problem;
  if (!PrintPlot(job, target, PlotList[static_cast<std::size_t>(n - 1)], &problem)) TPlotForm::ReportNotBuilt(problem);
}

// Creates the form on first use and returns the same one after that. Before InstallPlotWindow, or
// once the area is gone, there is no form to make and the result is null, which callers must test
// as ShowPlotWindow does.
TPlotForm* PlotWindow() {
  if (g_form.isNull() && !g_area.isNull()) g_form = new TPlotForm(g_area.data());
  return g_form.data();
}

void InstallPlotWindow(QMdiArea* area) {
  g_area = area;
  // New plots are laid out below the window's tab row (their titles above the frame then show whole).
  QTabBar row;
  // The form does not exist yet, so the row's height is measured on a temporary tab bar with the
  // same setting and one sample tab. An empty bar would not give the height of a row with tabs.
  row.setDrawBase(false);
  row.addTab(QStringLiteral("Plot 1"));
  PlotTabRowHeight = row.sizeHint().height();
}

void RedrawPlotWindow() {
  // Does nothing for a window that does not exist or is hidden, and does not create one, unlike
  // PlotWindow.
  if (g_form.isNull() || g_form->Frame() == nullptr || !g_form->Frame()->isVisible()) return;
  g_form->update();
}

void ShowPlotWindow() {
  TPlotForm* form = PlotWindow();
  if (form == nullptr) return;
  // SyncTabs hides the frame when there are no plots, so ShowWindow comes after it and brings the
  // window up even when it is empty.
  form->SyncTabs();
  form->ShowWindow();
}

}  // namespace qor::plots
