/*
 * Turns the mouse, key and paint events of a diagram window into edits of the shared diagram model
 * while the tool panel is shown; the panel not being hidden is itself the edit mode. An event
 * filter on the form and its buttons takes the events before the widgets do. A press picks one
 * gesture and sets its flag, moves update it, and the release applies it through the routines for
 * the window's level. Commands that change elements then bring the form's controls in line with
 * the model, mark the problem as changed and repaint. Clipboard commands carry copied elements in
 * two private formats, and the last part redirects main menu commands to the diagram window in
 * front.
 */
#include "diagram/diagram_editor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "commands/command_registry.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "diagram/diagram_button_editing.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_children.h"
#include "diagram/diagram_clipboard.h"
#include "diagram/diagram_edit_panel.h"
#include "diagram/diagram_item_dialogs.h"
#include "diagram/diagram_pictures.h"
#include "diagram/diagram_rich_edit.h"
#include "diagram/diagram_rich_text.h"
#include "diagram/diagram_window.h"
#include "driver/models/diagram_painting.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "plot_dialogs/plot_item_dialogs.h"
#include "window_kit/painter_canvas.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::diagram {

// SelectionData writes these two formats and Paste and CanPaste look for the same names, so a
// renamed format makes copies from a program with the old name unreadable here. A copy carries one
// or both, depending on whether objects, items or both were selected.
const char* const DiagramObjectsMime = "application/x-qorvant-diagram-objects";
const char* const DiagramItemsMime = "application/x-qorvant-diagram-items";

// Cancel gives no value, while OK on an empty field gives an empty string; FinishHotArea adds no
// area in either case. The name is converted to Windows-1252 because that is how the model's names
// are held, as the tool tip in MouseMove converts them back.
std::function<std::optional<std::string>(QWidget*)> TDiagramEditor::AskHotAreaName = [](QWidget* parent) -> std::optional<std::string> {
  bool ok = false;
  const QString name = QInputDialog::getText(parent, QString::fromStdString(MessageTextOf(msg::EnterNameHotArea)),
                                             QStringLiteral("Name: "), QLineEdit::Normal, QString(), &ok);
  if (!ok) return std::nullopt;
  return platform::ToWindows1252(name);
};

// QMenu::exec returns once the menu has closed, so a chosen action has already run when the caller
// continues. It is a replaceable function, like AskHotAreaName, so a caller can supply another way
// of showing the menu.
std::function<void(QMenu&, QPoint)> TDiagramEditor::ShowPopup = [](QMenu& menu, QPoint global) { menu.exec(global); };

namespace {

// A drag moves nothing until this long after the press.
constexpr qint64 DragDelay = 250;

// The cast to a signed type lets tick differences be compared with DragDelay and the nudge
// interval without mixing signed and unsigned values.
qint64 Now() { return static_cast<qint64>(platform::TickCountNow()); }

TIntPoint PointOf(const QPoint& p) { return TIntPoint{p.x(), p.y()}; }

// Where a mouse event happened, in diagram coordinates (the window's scroll position added).
QPoint DiagramPointOf(const TDiagramForm& form, const QPoint& client) {
  const TIntPoint p = form.DiagramPoint(client);
  return QPoint(p.X, p.Y);
}

bool CtrlHeld(Qt::KeyboardModifiers m) { return (m & Qt::ControlModifier) != 0; }
bool ShiftHeld(Qt::KeyboardModifiers m) { return (m & Qt::ShiftModifier) != 0; }

// Puts the smaller coordinate first on each axis, for example Left 30 and Right 10 become 10 and
// 30. Drawn objects keep their start and end in the order of the drag, so their bounds can be
// reversed until they pass through here.
TIntRect Normalised(TIntRect r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

// The diagram window in front of the frame: the main Diagram window or the child window of a hot area.
// Before the main Diagram window is made no diagram window exists (the child windows are made from it), and
// asking which one is in front does not make it: the menus' rules ask at every idle pass from the start on.
TDiagramForm* DiagramInFront() {
  TDiagramForm* main = DiagramWindowIfMade();
  if (main == nullptr || main->Frame() == nullptr) return nullptr;
  QMdiArea* area = main->Frame()->mdiArea();
  if (area == nullptr || area->activeSubWindow() == nullptr) return nullptr;
  // The active window of the frame may be of another kind, and the cast then gives null. Callers
  // take null as "no diagram in front" and fall back to the command's earlier handler or do
  // nothing.
  auto* form = qobject_cast<TDiagramForm*>(area->activeSubWindow()->widget());
  return form != nullptr && form->Shown() ? form : nullptr;
}

}  // namespace

// The form is the parent and so owns the editor. The form must not be null, since its level is
// read at once; Of checks that before it makes an editor.
TDiagramEditor::TDiagramEditor(TDiagramForm* form) : QObject(form), form_(form) {
  // Of finds an existing editor by this name. Without it, each call of Of would make a second
  // editor with its own panel and event filter on the same form.
  setObjectName(QStringLiteral("DiagramEditor"));
  // The editor of a child window acts on the elements of its level.
  state_.Level = form->WindowLevel();
  panel_ = new TDiagramEditPanel(form);
  const TPackedRect place = DiagramModel().Main.ToolBar;
  panel_->move(place.Left, place.Top);
  // Hidden means run mode, so a new editor changes nothing on the form until HideorShowToolBar
  // shows the panel.
  panel_->hide();
  // The names are tested one after another without a return, and each one is also passed to
  // ButtonCommand, which does nothing for a name it does not list. A new command therefore needs a
  // name unused in both lists, or it runs twice.
  panel_->OnCommand = [this](const std::string& name) {
    if (name == "CloseToolBar") HideorShowToolBar();
    if (name == "TextButton") TextButtonClick();
    if (name == "lineButton") AddLine();
    if (name == "BoxButton") AddBox(1);
    if (name == "CircleButton") AddBox(2);
    if (name == "AlignButton") AlignButtonClick();
    if (name == "GroupBtn") GroupBtnClick();
    if (name == "UnGroupBtn") UnGroupBtnClick();
    ButtonCommand(name);
  };
  // The selected formatted-text box is edited in place in this control.
  richEdit_ = new TmyRichEdit(form, state_.Level);
  // Properties works from pressPoint_, so the point is stored first. rightPress_ is set so that an
  // object dialog opened from here does not make the form swallow the next mouse press.
  richEdit_->OnProperties = [this](QPoint at) {
    pressPoint_ = at;
    rightPress_ = true;
    Properties();
  };
  richEdit_->OnCut = [this] { CuttoClip(); };
  richEdit_->OnCopy = [this] { CopytoClip(); };
  richEdit_->ShowMenu = [](QMenu& menu, QPoint global) { ShowPopup(menu, global); };
  form->installEventFilter(this);
  // The window's buttons (and those it makes later) are dragged and set up here in edit mode.
  for (QPushButton* button : form->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) button->installEventFilter(this);
}

void TDiagramEditor::ButtonCommand(const std::string& name) {
  if (DistributableMode) return;
  bool dialog = false;
  if (name == "MakeCalcButton") MakeCalcButtonClick(*form_);
  if (name == "MakeSaveButton") MakeSaveButtonClick(*form_);
  if (name == "MakeLoadButton") MakeLoadButtonClick(*form_);
  if (name == "AddHelpBtn") AddHelpBtnClick(*form_);
  if (name == "MakePrintButton") MakePrintButtonClick(*form_);
  if (name == "PlotButton") dialog = PlotButtonClick(*form_);
  if (name == "QORLink") dialog = QORLinkClick(*form_);
  // The flag is set by the plot and link branches alone. When one of them reports true, the
  // selection is dropped and the panel refreshed; the other branches leave both as they are.
  if (dialog) {
    UnselectAll(DiagramModel(), state_);
    UpdateToolbarButtons();
    form_->update();
  }
}

// Returning true keeps an event from the button, so it neither presses nor runs its action.
// eventFilter calls this just for buttons with a role while the panel is shown; in run mode the
// buttons get their events as usual.
bool TDiagramEditor::ButtonEvent(QPushButton* button, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::RightButton) {
        if (DistributableMode) return true;
        UnselectAll(DiagramModel(), state_);
        UpdateToolbarButtons();
        // The Calculate button's settings lie in the window state of the level and have their own
        // dialog here; the other buttons share ButtonProperties.
        if (button == form_->CalculateButton())
          CalcButtonProperties();
        else
          ButtonProperties(*form_, button);
        return true;
      }
      // The left button (any button for Home and Up a Level) drags.
      const TButtonRole role = RoleOfButton(*form_, button);
      if (e->button() == Qt::LeftButton || role == TButtonRole::Home || role == TButtonRole::UpLevel) {
        dragButton_ = button;
        dragLast_ = e->globalPosition().toPoint();
        dragMoved_ = false;
      }
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (dragButton_ == button) {
        // Screen coordinates are needed because the button moves under the mouse, and a position
        // relative to it would change with each step. If the mouse goes from x 200 to 207, the
        // step is 7 and a button at 40 moves to 47; dragLast_ then becomes 207.
        const QPoint now = e->globalPosition().toPoint();
        const QPoint step = now - dragLast_;
        if (!step.isNull()) {
          button->move(button->pos() + step);
          dragLast_ = now;
          dragMoved_ = true;
          form_->update();
        }
      }
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (dragButton_ == button) {
        dragButton_ = nullptr;
        // The model is written at the end of a drag and not for a plain click, so clicking a
        // button leaves its stored place alone.
        if (dragMoved_) StoreButtonPlace(*form_, button);
        form_->update();
        // The buttons that lead to another window of the diagram (back to the main window, up a
        // level) lead there in edit mode too when they were clicked, not dragged.
        const TButtonRole role = RoleOfButton(*form_, button);
        const auto* e = static_cast<QMouseEvent*>(event);
        // click() emits the clicked signal directly instead of sending mouse events, so this
        // filter does not stop it. The release must still lie on the button, as for a normal
        // click.
        if (!dragMoved_ && e->button() == Qt::LeftButton && button->rect().contains(e->position().toPoint()) &&
            (role == TButtonRole::Home || role == TButtonRole::UpLevel))
          button->click();
      }
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
      // Space or Enter on a focused button would run its action.
      return true;
    // Painting, enter, leave, focus and similar events must reach the button, or it would no
    // longer be drawn or updated.
    default:
      return false;
  }
}

// Returns the form's editor and makes it on first use, so callers need not know whether one
// exists. A null form gives null. The result belongs to the form and must not be deleted by the
// caller.
TDiagramEditor* TDiagramEditor::Of(TDiagramForm* form) {
  if (form == nullptr) return nullptr;
  if (auto* existing = form->findChild<TDiagramEditor*>(QStringLiteral("DiagramEditor"), Qt::FindDirectChildrenOnly))
    return existing;
  return new TDiagramEditor(form);
}

// isHidden tells whether the panel itself was hidden. isVisible would also turn false when the
// form around it is not on the screen, and the mode would seem to change with the window.
bool TDiagramEditor::EditMode() const { return !panel_->isHidden(); }

// Toggles only when the wanted mode differs from the present one. In distributable mode a request
// to switch on has no effect, because HideorShowToolBar returns before showing the panel.
void TDiagramEditor::SetEditMode(bool on) {
  if (on == !panel_->isHidden()) return;
  HideorShowToolBar();
}

// The panel is shown or hidden first because the steps after it, such as EnableDropDowns and the
// stored visibility, read the new mode from the panel. Distributable mode can leave edit mode here
// but not enter it.
void TDiagramEditor::HideorShowToolBar() {
  TDiagram& d = DiagramModel();
  if (panel_->isHidden()) {
    if (DistributableMode) return;
    panel_->show();
    panel_->raise();
    panel_->PullInside();
  } else {
    panel_->hide();
    // With index -1 the control is taken off its box, so no in-place editing remains once run mode
    // returns.
    richEdit_->OpenOn(-1);
  }
  // The window of this editor's level (the main window or a hot area's child window) keeps its mode and
  // the panel's place.
  TDiagramWindowState* win = DiagramWindowOfLevel(d, state_.Level);
  if (win == nullptr) win = &d.Main;
  // The place is stored when the panel goes away, so a position the user gave it is kept with the
  // window state.
  if (panel_->isHidden()) {
    win->ToolBar.Left = static_cast<std::int16_t>(panel_->x());
    win->ToolBar.Top = static_cast<std::int16_t>(panel_->y());
  }
  win->ToolBarVisible = !panel_->isHidden();
  // A drawing tool that was chosen but not yet used must not outlive the mode, or the first press
  // after the next switch would draw an object.
  drawKind_ = -1;
  drawing_ = false;
  EnableDropDowns();
  UnselectAll(d, state_);
  UpdateToolbarButtons();
  ProblemUnchanged = false;
  form_->update();
}

// Drop-down lists and the input field work in run mode only; in edit mode their area belongs to
// selecting and dragging. Commands that call SyncControls mostly run this straight after it,
// because lists made anew there would otherwise accept input while editing.
void TDiagramEditor::EnableDropDowns() {
  const bool run = panel_->isHidden();
  for (QComboBox* box : form_->DropDowns())
    if (box->isEnabled() != run) box->setEnabled(run);
  if (!run) {
    form_->UnloadHide();
    form_->Editor()->hide();
  }
  form_->Editor()->setEnabled(run);
}

void TDiagramEditor::UpdateToolbarButtons() { panel_->SetStates(ToolButtonStates(DiagramModel(), state_.Level)); }

// Common end of the commands that change the model. It does not call SyncControls, so a command
// that moves, adds or removes items with controls on the form has to do that before.
void TDiagramEditor::Changed() {
  ProblemUnchanged = false;
  UpdateToolbarButtons();
  form_->update();
}

// Counts the window's own level, so elements selected on another level do not enable Cut or Delete
// here.
bool TDiagramEditor::HasSelection() const {
  const TDiagram& d = DiagramModel();
  return SelectedItemCount(d, state_.Level) + SelectedObjectCount(d, state_.Level) > 0;
}

void TDiagramEditor::CalcButtonProperties() {
  // The list of parametric table titles stays empty when there is no such table window or list;
  // the dialog is opened all the same.
  std::vector<std::string> tables;
  if (TableForm(TableParametric) != nullptr && TableLists[TableParametric] != nullptr)
    for (const auto& t : *TableLists[TableParametric]) tables.push_back(t->Title);
  TDiagramWindowState* w = DiagramWindowOfLevel(DiagramModel(), state_.Level);
  if (w == nullptr) return;
  // The dialog edits the window state itself, so the old caption is kept here to tell afterwards
  // whether it changed.
  const std::string caption = w->Calculate.Caption;
  TCalcButtonDlg dialog(*w, tables, form_);
  if (results::ShowModalDialog(dialog) == QDialog::Accepted) {
    // An empty caption shows the picture; the button grows for a longer caption and never shrinks.
    if (w->Calculate.Caption.empty()) w->Calculate.NoPicture = false;
    QPushButton* button = form_->CalculateButton();
    const int wanted = SizeButtonCaption(w->Calculate.Caption, !w->Calculate.NoPicture);
    if (w->Calculate.Caption != caption || wanted > button->width()) {
      const QRect g = button->geometry();
      // The button's geometry is relative to the visible client area while Bounds are diagram
      // coordinates, so the scroll position must be added. With a width of 80, a wanted width of
      // 60 keeps 80 and a wanted width of 120 gives 120; the height stays.
      const TIntPoint at = form_->DiagramPoint(g.topLeft());
      w->Calculate.Bounds = RectToPackedRect(TIntRect{at.X, at.Y, at.X + std::max(wanted, g.width()), at.Y + g.height()});
      // grown over an item or another button: it goes to a free place
      if (!w->Calculate.Hidden) KeepButtonFree(state_.Level, w->Calculate, std::max(wanted, g.width()), g.height());
    }
  }
  form_->SyncControls();
  EnableDropDowns();
  form_->update();
}

// Three kinds of events arrive: new children of the form, events of its child widgets, and the
// form's own events. The first kind is handled in either mode, so that buttons made during run
// mode are already watched when editing starts. The others are taken over in edit mode and passed
// on otherwise.
bool TDiagramEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && event->type() == QEvent::ChildAdded) {
    // A button made while the window lives: the filter also sees widgets that are not buttons (yet),
    // which it passes on.
    auto* child = static_cast<QChildEvent*>(event)->child();
    if (child != nullptr && child->isWidgetType() && child != panel_) child->installEventFilter(this);
    return QObject::eventFilter(watched, event);
  }
  if (watched != form_) {
    // In edit mode the buttons do not act: the left button drags them, the right one opens their
    // properties.
    auto* button = qobject_cast<QPushButton*>(watched);
    // The cast is made when an event arrives rather than when the child was added, as the child is
    // then fully built and its real type is known.
    if (button == nullptr || RoleOfButton(*form_, button) == TButtonRole::None || panel_->isHidden())
      return QObject::eventFilter(watched, event);
    return ButtonEvent(button, event) || QObject::eventFilter(watched, event);
  }
  if (watched != form_ || panel_->isHidden()) return QObject::eventFilter(watched, event);
  // While printing, the form handles its own events, so no edit can change the model in the middle
  // of it.
  if (Printing) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      // The middle button and the others act like the left one. A double click arrives after an
      // ordinary press and release, so the selection has already been made by MousePress when
      // DoubleClick runs.
      if (e->button() == Qt::RightButton)
        RightPress(e);
      else
        MousePress(e);
      // A press or release can select or unselect a formatted-text box, so the in-place control is
      // brought in line at once instead of waiting for the next paint.
      richEdit_->Follow();
      return true;
    }
    case QEvent::MouseMove:
      MouseMove(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      MouseRelease(static_cast<QMouseEvent*>(event));
      richEdit_->Follow();
      return true;
    case QEvent::MouseButtonDblClick:
      DoubleClick(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::KeyPress:
      KeyPress(static_cast<QKeyEvent*>(event));
      return true;
    case QEvent::KeyRelease:
      KeyRelease(static_cast<QKeyEvent*>(event));
      return true;
    // Paint draws the whole window, and returning true keeps the form's run mode drawing from
    // running over it.
    case QEvent::Paint:
      Paint();
      return true;
    default:
      return QObject::eventFilter(watched, event);
  }
}

void TDiagramEditor::Paint() {
  // The control of the selected formatted-text box follows the model once this paint is done.
  QTimer::singleShot(0, richEdit_, [this] {
    // The mode is tested again because the panel may be hidden between this paint and the delayed
    // call; the control would otherwise reappear in run mode.
    if (!panel_->isHidden()) richEdit_->Follow();
  });
  // Lists made again by the window since (it rebuilds them with the model) stay disabled while editing.
  for (QComboBox* box : form_->DropDowns())
    if (box->isEnabled()) box->setEnabled(false);
  QPainter painter(form_);
  // From here on everything is drawn in diagram coordinates. With a scroll position of 100, a
  // point at y 130 appears at 30, which matches the points the mouse handlers store.
  painter.translate(0, -form_->ScrollY());
  TPainterCanvas target(painter, {.Aliased = true});
  TDiagramPaintOptions o;
  o.Level = state_.Level;
  o.EditMode = true;
  o.SolutionCurrent = SolutionCurrent;
  o.Distributable = DistributableMode;
  // Names and text markup are drawn as in run mode.
  o.FormattedNames = Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0;
  // Pictures and formatted-text boxes are drawn while editing too (a box shows its template).
  InstallContentPainters(o, painter, false);
  // The diagram comes first and the dotted outlines after it, so that a band or a new shape stays
  // visible over the elements.
  PaintDiagram(target, DiagramModel(), o);
  QPen dotted(Qt::black, 1, Qt::DotLine);
  painter.setBrush(Qt::NoBrush);
  if (hotAreasShown_ || hotAreaDraw_) {
    // Right and Bottom of an area lie just outside it, while QRect takes its second corner as
    // inside. An area from 10 to 50 therefore gives the corners 10 and 49 and a width of 40.
    painter.setPen(QPen(Qt::blue, 1, Qt::DotLine));
    for (const THotAreaInfo& h : DiagramModel().HotAreas)
      if (h.OwnerLevel == state_.Level) painter.drawRect(QRect(QPoint(h.Area.Left, h.Area.Top), QPoint(h.Area.Right - 1, h.Area.Bottom - 1)));
  }
  painter.setPen(dotted);
  // rubber_ serves the rubber band, a new hot area and the dragged picture alike; a press starts
  // at most one of them. It is put in order for drawing because a drag up or to the left leaves
  // its corners reversed.
  if (band_ || hotAreaDraw_ || pictureDrag_) painter.drawRect(rubber_.normalized());
  if (drawing_) {
    if (drawKind_ == 0)
      painter.drawLine(drawStart_, drawEnd_);
    else if (drawKind_ == 1)
      painter.drawRect(QRect(drawStart_, drawEnd_).normalized());
    else
      painter.drawEllipse(QRect(drawStart_, drawEnd_).normalized());
  }
}

// Decides what a press starts, in a fixed order: a chosen drawing tool, an item, a new hot area
// with Ctrl and Shift, an enabled hot area, an object, the background picture, and last the rubber
// band. Changing the order changes which of several overlapping things answers the mouse.
void TDiagramEditor::MousePress(QMouseEvent* e) {
  // A nonzero result drops the press. The drag flags are cleared with it, so that the moves that
  // follow do not drag the earlier selection.
  if (form_->UnloadHide() != 0) {
    itemDrag_ = objectDrag_ = pictureDrag_ = false;
    return;
  }
  // Set after a dialog opened from the mouse; it swallows a single press and then resets itself.
  if (ignoreNextPress_) {
    ignoreNextPress_ = false;
    return;
  }
  form_->setFocus();
  TDiagram& d = DiagramModel();
  const QPoint p = DiagramPointOf(*form_, e->position().toPoint());
  const bool ctrl = CtrlHeld(e->modifiers()), shift = ShiftHeld(e->modifiers());
  // pressPoint_ stays where the press was, while lastPoint_ follows the moves. MouseRelease
  // compares the two to learn whether anything was dragged.
  pressPoint_ = lastPoint_ = p;
  pressTime_ = Now();
  // All gesture flags go down before one is raised below, because MouseMove and MouseRelease test
  // them in turn and a flag left over would win over the new gesture.
  rightPress_ = itemDrag_ = objectDrag_ = pictureDrag_ = hotAreaDraw_ = band_ = false;
  if (drawKind_ >= 0) {
    drawing_ = true;
    drawStart_ = drawEnd_ = p;
    return;
  }
  const std::int32_t k = ItemAt(d, state_.Level, PointOf(p));
  if (k >= 0) {
    PressOnItem(d, state_, k, ctrl, shift);
    itemDrag_ = true;
    form_->setCursor(Qt::SizeAllCursor);
  } else if (ctrl && shift) {
    hotAreaDraw_ = true;
    rubber_ = QRect(p, p);
  } else if (const std::int32_t area = HotAreaAt(d, state_.Level, PointOf(p), false); area >= 1) {
    // Over an enabled hot area its child window opens, while editing as in run mode.
    OpenHotArea(area, state_.Level);
  } else {
    // OnObject first drops the old selection where the press calls for it and reports the part
    // hit; PressOnObject then builds on that result. The two calls cannot change places.
    const TObjectHit hit = OnObject(d, state_, PointOf(p), shift);
    if (hit.Beep) RateLimitedBeep();
    if (hit.Index >= 0) {
      objectDrag_ = PressOnObject(d, state_, hit, ctrl);
      // After a Ctrl press that unselects the last selected object there is nothing to drag, so no
      // drag starts and the cursor stays as it is.
      if (objectDrag_) {
        // Indexed by THitPart: entries 4 to 11 are the eight handles, clockwise from top left. A
        // press on the top right handle has part 6 and gets the SizeBDiagCursor. The order of the
        // table must follow the enum.
        static const Qt::CursorShape shapes[] = {Qt::ClosedHandCursor, Qt::SizeAllCursor,   Qt::SizeAllCursor,
                                                 Qt::ClosedHandCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor,  Qt::SizeHorCursor,   Qt::SizeFDiagCursor,
                                                 Qt::SizeVerCursor,    Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                 Qt::ClosedHandCursor, Qt::ClosedHandCursor, Qt::ClosedHandCursor};
        form_->setCursor(shapes[std::min<int>(hit.Part, 14)]);
      }
    } else {
      UnselectAll(d, state_);
      state_.FocusItem = -1;
      const TDiagramWindowState* w = DiagramWindowOfLevel(d, state_.Level);
      const TDiagramPicture* pic = w != nullptr && w->Picture.Present ? &w->Picture : nullptr;
      // The extents can be negative, hence the absolute value. An XExtent of -5000 gives a width
      // of 200 pixels.
      const QRect picture = pic != nullptr ? QRect(pic->OriginX, pic->OriginY, std::abs(pic->XExtent) / 25, std::abs(pic->YExtent) / 25)
                                           : QRect();
      // Holding Shift starts a rubber band over the picture. Without this exception, elements
      // could not be banded from a point on a picture that fills the window. The drag moves just
      // the outline until the release.
      if (pic != nullptr && !shift && picture.contains(p)) {
        pictureDrag_ = true;
        rubber_ = picture;
      } else {
        band_ = true;
        rubber_ = QRect(p, p);
      }
    }
  }
  UpdateToolbarButtons();
  form_->update();
}

void TDiagramEditor::RightPress(QMouseEvent* e) {
  TDiagram& d = DiagramModel();
  const QPoint p = DiagramPointOf(*form_, e->position().toPoint());
  const bool ctrl = CtrlHeld(e->modifiers()), shift = ShiftHeld(e->modifiers());
  pressPoint_ = p;
  rightPress_ = true;
  itemDrag_ = objectDrag_ = false;
  const std::int32_t k = ItemAt(d, state_.Level, PointOf(p));
  TObjectHit hit;
  if (k >= 0) {
    // The state is read before PressOnItem changes it and passed on as if Shift were held. A right
    // press on one of several selected items thus keeps them all selected, and the menu acts on
    // all of them.
    const bool wasSelected = d.TextItems[static_cast<std::size_t>(k)].Selected != 0;
    PressOnItem(d, state_, k, ctrl, shift || wasSelected);
  } else {
    hit = OnObject(d, state_, PointOf(p), shift);
    // Ctrl is not passed on, so a right press does not toggle the object off just before its menu
    // opens.
    if (hit.Index >= 0) PressOnObject(d, state_, hit, false);
  }
  UpdateToolbarButtons();
  form_->update();
  const std::int32_t selected = SelectedItemCount(d, state_.Level) + SelectedObjectCount(d, state_.Level);
  // The previous menu is kept until the next right press and deleted here; deleting a null pointer
  // on the first one does nothing.
  delete lastPopup_;
  lastPopup_ = new QMenu(form_);
  QMenu& menu = *lastPopup_;
  // The count is taken after the press has changed the selection. One element under the mouse gets
  // the menu with the stacking commands; several selected elements, or a press on empty ground,
  // get the menu with Group.
  if (selected <= 1 && (k >= 0 || hit.Index >= 0)) {
    menu.setObjectName(QStringLiteral("aPopUp1"));
    menu.addAction(QStringLiteral("Properties"), this, [this] { Properties(); });
    menu.addAction(QStringLiteral("Cut"), this, [this] { CuttoClip(); });
    menu.addAction(QStringLiteral("Copy"), this, [this] { CopytoClip(); });
    menu.addAction(QStringLiteral("Move Forward"), this, [this] { Stack(MoveForward); });
    menu.addAction(QStringLiteral("Move to Front"), this, [this] { Stack(MoveToFront); });
    menu.addAction(QStringLiteral("Move Backward"), this, [this] { Stack(MoveBackward); });
    menu.addAction(QStringLiteral("Move to Back"), this, [this] { Stack(MoveToBack); });
    QAction* ungroup = menu.addAction(QStringLiteral("Ungroup"), this, [this] { UnGroupBtnClick(); });
    ungroup->setEnabled(k < 0 && hit.Index >= 0 && d.ObjectItems[static_cast<std::size_t>(hit.Index)].IsGroup);
  } else {
    menu.setObjectName(QStringLiteral("aPopup2"));
    menu.addAction(QStringLiteral("Properties"), this, [this] { Properties(); });
    menu.addAction(QStringLiteral("Cut"), this, [this] { CuttoClip(); });
    menu.addAction(QStringLiteral("Copy"), this, [this] { CopytoClip(); });
    QAction* group = menu.addAction(QStringLiteral("Group"), this, [this] { GroupBtnClick(); });
    // Inputs and outputs cannot be put into a group from this menu.
    group->setEnabled(!InputOutputSelected(d, state_.Level));
  }
  ShowPopup(menu, e->globalPosition().toPoint());
}

// Continues the gesture the press began; with none under way it sets the cursor and the tool tip
// for what lies under the mouse.
void TDiagramEditor::MouseMove(QMouseEvent* e) {
  TDiagram& d = DiagramModel();
  const QPoint p = DiagramPointOf(*form_, e->position().toPoint());
  const bool buttons = e->buttons() != Qt::NoButton;
  if (drawing_ && buttons) {
    drawEnd_ = p;
    if (ShiftHeld(e->modifiers())) {
      const TIntPoint end = drawKind_ == 0 ? SnapLineEnd(PointOf(drawStart_), PointOf(p)) : SnapBoxEnd(PointOf(drawStart_), PointOf(p));
      drawEnd_ = QPoint(end.X, end.Y);
    }
    form_->update();
    return;
  }
  if (hotAreaDraw_ || band_) {
    // This may put the corner above or left of the start. The rectangle is left reversed so that
    // the start stays fixed, and it is put in order when drawn or used.
    rubber_.setBottomRight(p);
    form_->update();
    return;
  }
  if ((objectDrag_ || itemDrag_) && buttons) {
    // With a press at tick 1000, moves up to tick 1250 are ignored. lastPoint_ is not advanced
    // meanwhile, so the first step after the delay covers the whole way from the press, and a
    // short click with a slight shake counts as not moved in MouseRelease.
    if (Now() - pressTime_ <= DragDelay) return;
    DragSelection(d, state_, PointOf(lastPoint_), PointOf(p), ShiftHeld(e->modifiers()));
    lastPoint_ = p;
    ProblemUnchanged = false;
    form_->update();
    return;
  }
  if (pictureDrag_ && buttons) {
    rubber_.translate(p - lastPoint_);
    lastPoint_ = p;
    // The closed hand tells that with Ctrl the picture moves alone; the other cursor means that
    // the whole content of the window will move with it.
    form_->setCursor(CtrlHeld(e->modifiers()) ? Qt::ClosedHandCursor : Qt::DragMoveCursor);
    form_->update();
    return;
  }
  // Hints: the variable of an input or output, the name of a hot area.
  const std::int32_t area = HotAreaAt(d, state_.Level, PointOf(p), false);
  if (area > 0) {
    form_->setCursor(Qt::PointingHandCursor);
    // Hot area numbers start at 1, so area 1 is element 0 of the list.
    form_->setToolTip(platform::FromWindows1252(d.HotAreas[static_cast<std::size_t>(area - 1)].Name));
    return;
  }
  form_->setCursor(Qt::ArrowCursor);
  const std::int32_t k = ItemAt(d, state_.Level, PointOf(p));
  QString hint;
  // Plain text has no variable and gets an empty hint, which also clears the tool tip left by a
  // hot area. An input or output whose variable cannot be found shows question marks.
  if (k >= 0 && d.TextItems[static_cast<std::size_t>(k)].Kind != DiagramText) {
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(d.TextItems[static_cast<std::size_t>(k)].VarIndex) : nullptr;
    hint = v != nullptr ? platform::FromWindows1252(v->Name) : QStringLiteral("????");
  }
  form_->setToolTip(hint);
}

void TDiagramEditor::FinishDrawing(QPoint end, bool shift) {
  TDiagram& d = DiagramModel();
  // The Shift key counts as it is at the release, and the snapping is the same as in MouseMove, so
  // the object lands where its dotted preview was.
  if (shift) {
    const TIntPoint snapped = drawKind_ == 0 ? SnapLineEnd(PointOf(drawStart_), PointOf(end)) : SnapBoxEnd(PointOf(drawStart_), PointOf(end));
    end = QPoint(snapped.X, snapped.Y);
  }
  TDiagramObject o = drawKind_ == 0 ? NewLineObject(d, state_.Level) : NewBoxObject(d, state_.Level, static_cast<std::uint8_t>(drawKind_));
  // The points go in as drawn and are not put in order. The new object is added at the end of the
  // list, where the hit test looks first.
  SetPackedRect(o.Object.Bounds, drawStart_.x(), drawStart_.y(), end.x(), end.y());
  d.ObjectItems.push_back(std::move(o));
  panel_->SetPressed(drawKind_ == 0 ? "lineButton" : (drawKind_ == 1 ? "BoxButton" : "CircleButton"), false);
  // A tool draws one object and is then given back; the next press selects again.
  drawKind_ = -1;
  drawing_ = false;
  form_->unsetCursor();
  Changed();
}

// Works from pressPoint_ and lastPoint_, so the caller must store the release point in lastPoint_
// first. Nothing is added to the model until the size, the overlaps and the name have all been
// accepted.
void TDiagramEditor::FinishHotArea() {
  TDiagram& d = DiagramModel();
  hotAreaDraw_ = false;
  TIntRect area;
  const bool big = NormalisedHotArea(TIntRect{pressPoint_.x(), pressPoint_.y(), lastPoint_.x(), lastPoint_.y()}, area);
  rubber_ = QRect();
  form_->update();
  // Areas under 50 square pixels are dropped without a message: 7 by 7 gives 49 and is dropped, 10
  // by 5 gives 50 and goes on.
  if (!big) return;
  for (const std::string& name : OverlappingHotAreas(d, state_.Level, area)) {
    // The parameter must be set before MessageTextOf is called for the same message. Each
    // overlapped area is asked about separately, and any answer but Yes ends the whole command.
    MessageParams[1] = name;
    if (ShowMessageBox(MessageTextOf(msg::AreaDefinedOverlapsArea), MsgWarnYesNo, false) != MrYes) return;
  }
  const std::optional<std::string> typed = AskHotAreaName(form_);
  if (!typed.has_value()) return;
  // Leading spaces are cut off and a name of spaces alone adds nothing. For two spaces followed by
  // "Pump", first is 2 and the name becomes "Pump"; trailing spaces stay.
  const std::size_t first = typed->find_first_not_of(' ');
  if (first == std::string::npos) return;
  AddHotArea(d, state_.Level, typed->substr(first), area);
  Changed();
}

void TDiagramEditor::MouseRelease(QMouseEvent* e) {
  TDiagram& d = DiagramModel();
  const QPoint p = DiagramPointOf(*form_, e->position().toPoint());
  form_->unsetCursor();
  if (drawing_) {
    FinishDrawing(p, ShiftHeld(e->modifiers()));
    return;
  }
  if (hotAreaDraw_) {
    lastPoint_ = p;
    FinishHotArea();
    return;
  }
  if (band_) {
    band_ = false;
    rubber_.setBottomRight(p);
    // The corners may come in any order, as SelectInside puts them in order itself. The elements
    // must lie wholly inside the band.
    SelectInside(d, state_, TIntRect{pressPoint_.x(), pressPoint_.y(), p.x(), p.y()});
    rubber_ = QRect();
    UpdateToolbarButtons();
    form_->update();
    return;
  }
  if (pictureDrag_) {
    pictureDrag_ = false;
    rubber_ = QRect();
    // The whole shift is applied once, at the release. From a press at (100, 80) to a release at
    // (130, 70) it is 30 and -10. A click without movement changes nothing and does not mark the
    // problem as changed.
    if (p != pressPoint_) {
      const QPoint by = p - pressPoint_;
      ShiftWindowContent(d, state_.Level, by.x(), by.y(), CtrlHeld(e->modifiers()));
      form_->SyncControls();
      ProblemUnchanged = false;
    }
    form_->update();
    return;
  }
  if (itemDrag_ || objectDrag_) {
    const bool moved = lastPoint_ != pressPoint_;
    itemDrag_ = objectDrag_ = false;
    // The lists of inputs follow their items.
    if (moved) form_->SyncControls();
    EnableDropDowns();
    form_->update();
  }
}

void TDiagramEditor::DoubleClick(QMouseEvent* e) {
  pressPoint_ = DiagramPointOf(*form_, e->position().toPoint());
  // The second press of a double click must not go on as a drag when the dialog closes and the
  // mouse moves again.
  itemDrag_ = objectDrag_ = false;
  const bool ctrl = CtrlHeld(e->modifiers()), shift = ShiftHeld(e->modifiers());
  TDiagram& d = DiagramModel();
  if (ctrl && shift) {
    // Disabled hot areas count here, since this dialog is the way to one that no longer reacts to
    // a plain press. With no area under the point, the double click goes on to Properties.
    const std::int32_t area = HotAreaAt(d, state_.Level, PointOf(pressPoint_), true);
    if (area > 0) {
      TModifyHotAreaDlg dialog(d, area, form_);
      if (results::ShowModalDialog(dialog) == QDialog::Accepted) ProblemUnchanged = false;
      ignoreNextPress_ = true;
      form_->SyncControls();
      form_->update();
      return;
    }
  }
  Properties();
}

// Opens the dialog for what lies at pressPoint_: an item first, then an object, then the first of
// the selected items wherever it lies. With none of these it offers to fit the diagram to the
// window. pressPoint_ must be set by the caller.
void TDiagramEditor::Properties() {
  TDiagram& d = DiagramModel();
  const TIntPoint p = PointOf(pressPoint_);
  // The first item of the level under the point (list order).
  for (std::size_t k = 0; k < d.TextItems.size(); ++k) {
    const TDiagramItem& i = d.TextItems[k];
    if (i.Level != state_.Level || i.Hidden != 0) continue;
    if (p.X >= i.Bounds.Left && p.X <= i.Bounds.Right && p.Y >= i.Bounds.Top && p.Y <= i.Bounds.Bottom) {
      state_.FocusItem = static_cast<std::int32_t>(k);
      OpenItemDialog(static_cast<std::int32_t>(k));
      ignoreNextPress_ = true;
      return;
    }
  }
  if (OpenObjectDialog()) {
    // After a double click the next press is swallowed, but after a menu command it is not, so the
    // first click following the right-button menu still works.
    if (!rightPress_) ignoreNextPress_ = true;
    return;
  }
  if (SelectedItemCount(d, state_.Level) > 0) {
    SetFirstSelectedText(d, state_);
    OpenItemDialog(state_.SelectedItem);
    return;
  }
  if (ShowMessageBox(MessageTextOf(msg::ResizeDiagramFitScreen), MsgWarnOKCancel, false) == MrOK) {
    // Ctrl is read after the message box has closed, so it has to be held while OK is chosen. It
    // then limits the fitting to the picture.
    if (FitToScreen(d, state_.Level, form_->width(), form_->height(), !QApplication::keyboardModifiers().testFlag(Qt::ControlModifier))) {
      ProblemUnchanged = false;
      form_->SyncControls();
    }
  }
  form_->update();
}

// Returns true when an object was found at pressPoint_, even if its dialog was cancelled, and
// false so that Properties can try something else.
bool TDiagramEditor::OpenObjectDialog() {
  TDiagram& d = DiagramModel();
  const TIntPoint p = PointOf(pressPoint_);
  std::int32_t found = -1;
  const TObjectHit hit = HitTestObject(d, state_.Level, p);
  for (std::size_t k = 0; k < d.ObjectItems.size() && found < 0; ++k) {
    const TDiagramObject& o = d.ObjectItems[k];
    if (o.Object.Level != state_.Level) continue;
    TIntRect r = Normalised(PackedRectToRect(o.Object.Bounds));
    // A horizontal line has a box without height that would be nearly impossible to hit. With Top
    // and Bottom both at 50 it is widened to 49 and 51 for this test; the stored bounds stay.
    if (r.Top == r.Bottom) {
      r.Top -= 1;
      r.Bottom += 1;
    }
    const bool inside = p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
    // A selected object answers anywhere in its box, an unselected one only if the hit test chose
    // it. The first match in the list is taken.
    if (inside && (o.Object.Selected != 0 || hit.Index == static_cast<std::int32_t>(k))) found = static_cast<std::int32_t>(k);
  }
  if (found < 0) return false;
  if (d.ObjectItems[static_cast<std::size_t>(found)].Object.Kind == 5) {
    EditRichTextBox(found, pressPoint_);
    return true;
  }
  if (SelectedObjectCount(d, state_.Level) == 0) state_.HitObjectIndex = found;
  // Must come before the loop below, which hands over the selected objects; the object found is
  // then among them even if it was not selected before.
  d.ObjectItems[static_cast<std::size_t>(found)].Object.Selected = 1;
  form_->update();
  // The plot window's line and object dialogs edit the selected objects of a plot: they get a plot that
  // holds this window's selected objects, and what they change goes back.
  std::vector<std::size_t> where;
  // Entry n of the plot's list belongs to the object at where[n]; this pairing is what brings the
  // results back to the right objects.
  TPlotRecord plot;
  for (std::size_t k = 0; k < d.ObjectItems.size(); ++k)
    if (d.ObjectItems[k].Object.Level == state_.Level && d.ObjectItems[k].Object.Selected != 0) {
      where.push_back(k);
      plot.ObjectItems.push_back(d.ObjectItems[k].Object);
    }
  const bool line = d.ObjectItems[static_cast<std::size_t>(found)].Object.Kind == 0;
  int result = QDialog::Rejected;
  if (line) {
    plot_dialogs::TPlotLineDlg dialog(plot, form_);
    if (dialog.HasObject()) result = results::ShowModalDialog(dialog);
  } else {
    plot_dialogs::TPlotBoxDlg dialog(plot, form_);
    if (dialog.HasObject()) result = results::ShowModalDialog(dialog);
  }
  if (result == plot_dialogs::TPlotLineDlg::Deleted) {
    // Runs from the back so that the indices still to come stay valid: with 2 and 5 to remove,
    // taking 5 first leaves 2 where it was. Objects no longer in the plot's list are the ones
    // removed.
    for (auto it = where.rbegin(); it != where.rend(); ++it) {
      const bool kept = std::any_of(plot.ObjectItems.begin(), plot.ObjectItems.end(), [&](const TObjectItem& o) {
        return o.Bounds == d.ObjectItems[*it].Object.Bounds && o.Kind == d.ObjectItems[*it].Object.Kind;
      });
      if (!kept) d.ObjectItems.erase(d.ObjectItems.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    ProblemUnchanged = false;
  } else if (result == QDialog::Accepted && plot.ObjectItems.size() == where.size()) {
    for (std::size_t n = 0; n < where.size(); ++n) {
      TObjectItem changed = plot.ObjectItems[n];
      // Level and picture are taken from this window's object and not from the dialog's copy, so
      // the object stays in this window with its own picture.
      changed.Level = static_cast<std::int16_t>(state_.Level);
      changed.Picture = d.ObjectItems[where[n]].Object.Picture;
      d.ObjectItems[where[n]].Object = std::move(changed);
    }
    ProblemUnchanged = false;
  }
  UnselectAll(d, state_);
  UpdateToolbarButtons();
  form_->update();
  return true;
}

void TDiagramEditor::EditRichTextBox(std::int32_t index, QPoint at) {
  TDiagram& d = DiagramModel();
  // The box must be the selected object before Follow is called, because the control opens on the
  // selected box. Other selections are dropped first so that none competes with it.
  UnselectAll(d, state_);
  d.ObjectItems[static_cast<std::size_t>(index)].Object.Selected = 1;
  state_.SelectedObject = index;
  UpdateToolbarButtons();
  richEdit_->Follow();
  // If the control did not open on this box, the focus stays where it is and the box is merely
  // selected.
  if (richEdit_->Box() != index || richEdit_->isHidden()) return;
  richEdit_->setFocus(Qt::MouseFocusReason);
  const QPoint inside = richEdit_->viewport()->mapFrom(form_, at);
  if (richEdit_->viewport()->rect().contains(inside)) richEdit_->setTextCursor(richEdit_->cursorForPosition(inside));
  form_->update();
}

void TDiagramEditor::RichTextToClip(std::int32_t index, bool cut) {
  TDiagram& d = DiagramModel();
  // Marked text in the open control is what Cut and Copy mean to the user, so it goes first and
  // the box stays. With no text marked, the whole box is copied, and removed on a cut.
  if (richEdit_->Box() == index && richEdit_->textCursor().hasSelection()) {
    if (cut && !richEdit_->isReadOnly())
      richEdit_->cut();
    else
      richEdit_->copy();
    return;
  }
  QApplication::clipboard()->setMimeData(RichTextMimeData(d.ObjectItems[static_cast<std::size_t>(index)].RichText));
  if (!cut) return;
  // The control refers to its box by list index. It must let go before the erase, after which that
  // index means another object or none.
  if (richEdit_->Box() == index) richEdit_->OpenOn(-1);
  d.ObjectItems.erase(d.ObjectItems.begin() + index);
  UnselectAll(d, state_);
  form_->SyncControls();
  EnableDropDowns();
  Changed();
}

// An index of -1 is what the Text button passes, for an item that does not exist yet. A nonzero
// result of UnloadHide means that no dialog opens. The controls are renewed after the dialog
// whether it was accepted or not.
void TDiagramEditor::OpenItemDialog(std::int32_t k) {
  TDiagram& d = DiagramModel();
  if (form_->UnloadHide() != 0) return;
  TDiagTextDlg dialog(d, state_, k, form_);
  results::ShowModalDialog(dialog);
  form_->SyncControls();
  EnableDropDowns();
  UpdateToolbarButtons();
  form_->update();
}

void TDiagramEditor::PasteTextAsRichText(const QString& text, const QString& html) {
  TDiagram& d = DiagramModel();
  // The box open in its control takes the clipboard at its caret, formats and all.
  richEdit_->Follow();
  if (richEdit_->Box() >= 0 && !richEdit_->isHidden() && !richEdit_->isReadOnly()) {
    richEdit_->setFocus();
    // The control reads the clipboard itself; the two arguments are used just for the cases below.
    richEdit_->paste();
    return;
  }
  // A selected box of this level takes the text at its end; otherwise a new box is made for it.
  TDiagramObject* target = nullptr;
  // There is no break, so with several selected boxes the last one in the list takes the text.
  for (TDiagramObject& o : d.ObjectItems)
    if (o.Object.Kind == 5 && o.Object.Level == state_.Level && o.Object.Selected != 0) target = &o;
  QTextDocument document;
  if (target != nullptr) {
    // The box's text is loaded, extended at the end and written back as a whole. Non-empty HTML is
    // preferred to plain text because it keeps the formats.
    LoadRichDocument(document, target->RichText, false);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    if (html.isEmpty())
      cursor.insertText(text);
    else
      cursor.insertHtml(html);
    target->RichText = RichSourceOf(document);
    Changed();
    return;
  }
  if (html.isEmpty())
    document.setPlainText(text);
  else
    document.setHtml(html);
  TDiagramObject box;
  box.Object.Kind = 5;
  box.Object.Level = static_cast<std::int16_t>(state_.Level);
  box.Object.Scale = 1.0f;
  box.Object.FillWindow = 1;
  box.RichText = RichSourceOf(document);
  const QRect r = NewRichBoxBounds(box.RichText, QPoint(5, 20), form_->width());
  // Built from left plus width because QRect::right() is one less: a left of 5 and a width of 200
  // must give 205, while right() would give 204.
  box.Object.Bounds = RectToPackedRect(TIntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  UnselectAll(d, state_);
  d.ObjectItems.push_back(std::move(box));
  Changed();
}

void TDiagramEditor::TextButtonClick() {
  panel_->SetPressed("TextButton", true);
  OpenItemDialog(-1);
  panel_->SetPressed("TextButton", false);
}

void TDiagramEditor::KeyPress(QKeyEvent* e) {
  TDiagram& d = DiagramModel();
  const bool ctrl = CtrlHeld(e->modifiers()), shift = ShiftHeld(e->modifiers());
  if (ctrl && shift && !hotAreasShown_) {
    hotAreasShown_ = true;
    form_->update();
  }
  int dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Escape:
      // The gesture ends without a result, but drawKind_ is kept, so a chosen drawing tool stays
      // ready for another try.
      if (band_ || hotAreaDraw_ || drawing_) {
        band_ = hotAreaDraw_ = drawing_ = false;
        rubber_ = QRect();
        form_->update();
      }
      return;
    case Qt::Key_Delete:
      if (HasSelection()) DeletefromMenu();
      return;
    default:
      return;
  }
  if (ctrl && shift) {
    const qint64 now = Now();
    // The hot area is looked up under the mouse at the start of a run and then kept while keys
    // follow within 99 ticks; otherwise an area nudged away from the mouse would be lost midway.
    // After a key at 5000, one at 5099 keeps the area and one at 5100 looks again. The range test
    // guards against an index left from a longer list.
    if (now - nudgeTime_ > 99 || nudgeHotArea_ < 1 || nudgeHotArea_ > static_cast<std::int32_t>(d.HotAreas.size()))
      nudgeHotArea_ = HotAreaAt(d, state_.Level, PointOf(DiagramPointOf(*form_, form_->mapFromGlobal(QCursor::pos()))), true);
    nudgeTime_ = now;
    if (nudgeHotArea_ > 0) {
      TIntRect& a = d.HotAreas[static_cast<std::size_t>(nudgeHotArea_ - 1)].Area;
      a = TIntRect{a.Left + dx, a.Top + dy, a.Right + dx, a.Bottom + dy};
      ProblemUnchanged = false;
      form_->update();
    }
    return;
  }
  if (!HasSelection()) return;
  NudgeSelection(d, state_.Level, dx, dy, false);
  ProblemUnchanged = false;
  form_->SyncControls();
  EnableDropDowns();
  form_->update();
}

void TDiagramEditor::KeyRelease(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift) && hotAreasShown_) {
    hotAreasShown_ = false;
    form_->update();
  }
  // Letting go of any key ends the run, so the next nudge looks up the hot area anew.
  nudgeHotArea_ = -1;
  nudgeTime_ = 0;
}

// ---- Object commands ----

void TDiagramEditor::AddLine() {
  if (Printing) return;
  UnselectAll(DiagramModel(), state_);
  drawKind_ = 0;
  panel_->SetPressed("lineButton", true);
  form_->setCursor(Qt::CrossCursor);
  form_->update();
}

// The kind is 1 for a rectangle and 2 for an ellipse. The same number selects the preview in Paint
// and the object made in FinishDrawing.
void TDiagramEditor::AddBox(std::uint8_t kind) {
  if (Printing) return;
  UnselectAll(DiagramModel(), state_);
  drawKind_ = kind;
  panel_->SetPressed(kind == 1 ? "BoxButton" : "CircleButton", true);
  form_->setCursor(Qt::CrossCursor);
  form_->update();
}

void TDiagramEditor::AlignButtonClick() {
  TDiagram& d = DiagramModel();
  const std::int32_t selected = SelectedItemCount(d, state_.Level) + SelectedObjectCount(d, state_.Level);
  if (selected <= 1) return;
  TAllignDlg dialog(selected, form_);
  if (results::ShowModalDialog(dialog) == QDialog::Accepted) {
    AlignSelection(d, state_, AlignHorizontalMode, AlignVerticalMode);
    ProblemUnchanged = false;
  }
  // The selection is dropped after the dialog whether it was accepted or cancelled.
  UnselectAll(d, state_);
  form_->SyncControls();
  EnableDropDowns();
  Changed();
}

void TDiagramEditor::GroupBtnClick() {
  // The model routine reports whether it did anything. A command without effect thus does not mark
  // the problem as changed; ungrouping and stacking follow the same pattern.
  if (GroupSelection(DiagramModel(), state_)) {
    form_->SyncControls();
    EnableDropDowns();
    Changed();
  }
}

void TDiagramEditor::UnGroupBtnClick() {
  if (UngroupSelection(DiagramModel(), state_) > 0) {
    form_->SyncControls();
    EnableDropDowns();
    Changed();
  }
}

void TDiagramEditor::Stack(TStackMove move) {
  if (MoveInStack(DiagramModel(), state_, move)) {
    form_->SyncControls();
    EnableDropDowns();
    Changed();
  }
}

void TDiagramEditor::doSelectAll() {
  // A selected formatted-text box: all of its text instead.
  richEdit_->Follow();
  if (richEdit_->Box() >= 0 && !richEdit_->isHidden()) {
    richEdit_->setFocus();
    richEdit_->selectAll();
    return;
  }
  SelectAll(DiagramModel(), state_.Level);
  UpdateToolbarButtons();
  form_->update();
}

// ---- Clipboard ----

QImage TDiagramEditor::WindowPicture(bool withItems) const {
  // All changes below are made to a copy, so removing the items and the selection marks does not
  // touch the diagram.
  TDiagram copy = DiagramModel();
  const std::int32_t level = state_.Level;
  for (TDiagramObject& o : copy.ObjectItems) o.Object.Selected = 0;
  if (!withItems) std::erase_if(copy.TextItems, [level](const TDiagramItem& i) { return i.Level == level; });
  for (TDiagramItem& i : copy.TextItems) i.Selected = 0;
  const TIntRect extent = MeasureWindowContent(copy, level);
  // The image starts at the diagram's origin and gets a margin of 20 pixels at the right and
  // bottom, so an extent ending at 300 gives 320. An image needs at least one pixel each way to be
  // valid, even for an empty window.
  QImage image(std::max(1, extent.Right + 20), std::max(1, extent.Bottom + 20), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas target(painter, {.Aliased = true});
  TDiagramPaintOptions o;
  o.Level = level;
  o.Printing = true;
  o.SolutionCurrent = SolutionCurrent;
  o.Distributable = true;
  PaintDiagram(target, copy, o);
  return image;
}

// Puts the selection into one data object in several forms: an image that other programs can
// paste, and the private formats that Paste reads back. The caller must pass the result on to the
// clipboard, which takes ownership of it.
QMimeData* TDiagramEditor::SelectionData(const TDiagramClip& clip) const {
  auto* data = new QMimeData;
  // The picture of the selection: the copied elements drawn from the corner of their extent.
  TDiagram picture;
  picture.TextItems = clip.Items;
  picture.ObjectItems = clip.Objects;
  for (TDiagramItem& i : picture.TextItems) {
    // The elements may come from any level; they are put on level 0, the one measured and painted
    // here. clip itself stays as it is, because its levels are encoded below.
    i.Selected = 0;
    i.Level = 0;
  }
  for (TDiagramObject& o : picture.ObjectItems) {
    o.Object.Selected = 0;
    o.Object.Level = 0;
  }
  const TIntRect extent = MeasureWindowContent(picture, 0);
  // The end coordinates count as part of the picture: an extent from 40 to 140 gives 101 pixels.
  // The scroll value below moves the corner of the extent to the image's origin.
  QImage image(std::max(1, extent.Right - extent.Left + 1), std::max(1, extent.Bottom - extent.Top + 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The block ends the painter before the image is handed on.
    QPainter painter(&image);
    TPainterCanvas target(painter, {.Aliased = true});
    TDiagramPaintOptions o;
    o.Printing = true;
    o.Distributable = true;
    o.SolutionCurrent = SolutionCurrent;
    o.Scroll = TIntPoint{extent.Left, extent.Top};
    PaintDiagram(target, picture, o);
  }
  data->setImageData(image);
  if (!clip.Objects.empty()) {
    const std::string bytes = EncodeObjects(clip.Objects);
    data->setData(QString::fromLatin1(DiagramObjectsMime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  if (!clip.Items.empty()) {
    const std::string bytes = EncodeItems(clip.Items, clip.DropDownWidths);
    data->setData(QString::fromLatin1(DiagramItemsMime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  return data;
}

// Without a selection the whole window is copied as a picture; holding Ctrl leaves its text items
// out. With one, the elements are copied and then unselected, except that a formatted-text box in
// the selection goes through RichTextToClip.
void TDiagramEditor::CopytoClip() {
  TDiagram& d = DiagramModel();
  if (!HasSelection()) {
    auto* data = new QMimeData;
    data->setImageData(WindowPicture(!QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)));
    QApplication::clipboard()->setMimeData(data);
    form_->update();
    return;
  }
  TDiagramClip clip = CopySelection(d, state_.Level);
  if (clip.RichTextMet) {
    RichTextToClip(clip.RichTextIndex, false);
    return;
  }
  QApplication::clipboard()->setMimeData(SelectionData(clip));
  UnselectAll(d, state_);
  UpdateToolbarButtons();
  form_->update();
}

void TDiagramEditor::CuttoClip() {
  TDiagram& d = DiagramModel();
  if (!HasSelection()) return;
  // The clip holds its own copy of the elements, and it has to be taken before DeleteSelection
  // removes them from the model.
  const TDiagramClip clip = CopySelection(d, state_.Level);
  if (clip.RichTextMet) {
    RichTextToClip(clip.RichTextIndex, true);
    return;
  }
  QApplication::clipboard()->setMimeData(SelectionData(clip));
  DeleteSelection(d, state_);
  form_->SyncControls();
  EnableDropDowns();
  Changed();
}

void TDiagramEditor::DeletefromMenu() {
  TDiagram& d = DiagramModel();
  if (!HasSelection()) return;
  DeleteSelection(d, state_);
  form_->SyncControls();
  EnableDropDowns();
  Changed();
}

// Asks for the formats and does not decode anything, which keeps it cheap for the repeated menu
// checks. Paste can therefore still reject data for which this returned true.
bool TDiagramEditor::CanPaste() const {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data == nullptr) return false;
  return data->hasFormat(QString::fromLatin1(DiagramObjectsMime)) || data->hasFormat(QString::fromLatin1(DiagramItemsMime)) ||
         data->hasImage() || data->hasText();
}

void TDiagramEditor::Paste() {
  TDiagram& d = DiagramModel();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data == nullptr) return;
  const QString objectsMime = QString::fromLatin1(DiagramObjectsMime), itemsMime = QString::fromLatin1(DiagramItemsMime);
  // The private formats come before text and images because a copy made here also carries an
  // image; testing that first would paste a flat picture instead of the elements.
  if (data->hasFormat(objectsMime) || data->hasFormat(itemsMime)) {
    TDiagramClip clip;
    // Both formats are decoded into clip before the model is touched, so a failure in the second
    // one leaves no half-pasted objects behind.
    bool ok = true;
    if (data->hasFormat(objectsMime)) {
      const QByteArray bytes = data->data(objectsMime);
      ok = DecodeObjects(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), clip.Objects);
    }
    if (ok && data->hasFormat(itemsMime)) {
      const QByteArray bytes = data->data(itemsMime);
      ok = DecodeItems(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), clip.Items, clip.DropDownWidths);
    }
    if (!ok) {
      // What the clipboard holds is not a whole copy: nothing is pasted.
      ShowMessageBox("The clipboard does not hold a whole copy of diagram elements; nothing was pasted.", MsgError, true);
      return;
    }
    UnselectAll(d, state_);
    PasteClip(d, state_.Level, std::move(clip));
    form_->SyncControls();
    EnableDropDowns();
    Changed();
    return;
  }
  const bool text = data->hasText(), image = data->hasImage();
  const QString html = data->hasHtml() ? data->html() : QString();
  // Text goes into a selected formatted-text box of the window before anything else is asked.
  const bool boxSelected = std::any_of(d.ObjectItems.begin(), d.ObjectItems.end(), [this](const TDiagramObject& o) {
    return o.Object.Kind == 5 && o.Object.Level == state_.Level && o.Object.Selected != 0;
  });
  if (text && boxSelected) {
    PasteTextAsRichText(data->text(), html);
    return;
  }
  if (!text && !image) return;
  if (text) {
    // With text alone the answer is Yes without a question. With both forms the user chooses: Yes
    // pastes the text, No goes on to the picture below and Cancel ends the command.
    int answer = MrYes;
    if (image)
      answer = ShowMessageBox("The clipboard contains information in both text and picture formats.  Do you wish to paste the text?",
                              MsgInfoYesNoCancel, false);
    if (answer == MrCancel) return;
    if (answer == MrYes) {
      PasteTextAsRichText(data->text(), html);
      return;
    }
  }
  // Reached when there is an image and either no text or the answer No. Image data that does not
  // convert gives a null image, and then nothing is pasted.
  const QImage picture = qvariant_cast<QImage>(data->imageData());
  if (picture.isNull()) return;
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  UnselectAll(d, state_);
  d.ObjectItems.push_back(NewPictureObject(state_.Level, std::string(png.constData(), static_cast<std::size_t>(png.size())),
                                           picture.width(), picture.height(), form_->width(), form_->height(),
                                           QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)));
  Changed();
}

// ---- Commands of the main menu ----

void RegisterDiagramEditCommands(commands::TCommandRegistry& registry) {
  // Puts the editor in front of a command that is already registered: the action runs for a
  // diagram window in front, else the earlier handler does. The command has to be registered
  // before, as an unknown id is skipped.
  const auto wrap = [&registry](const char* id, std::function<void(TDiagramEditor&)> action,
                                std::function<bool(TDiagramEditor&)> enabled) {
    const commands::TCommandRecord* found = registry.Find(id);
    if (found == nullptr) return;
    // A copy is changed and registered again under the same id, and the earlier handlers are
    // copied out of it before they are replaced; the new ones call them.
    commands::TCommandRecord r = *found;
    const std::function<void()> before = r.Trigger;
    const std::function<bool()> beforeEnabled = r.Enabled;
    r.Trigger = [before, action] {
      // The window in front is looked up at each use, because it changes after registration. Once
      // one is found the earlier handler is not run, even if the action itself does nothing.
      if (TDiagramForm* form = DiagramInFront()) {
        action(*TDiagramEditor::Of(form));
        return;
      }
      if (before) before();
    };
    r.Enabled = [beforeEnabled, enabled] {
      if (TDiagramForm* form = DiagramInFront()) return enabled(*TDiagramEditor::Of(form));
      // A command that had no rule of its own counts as enabled when no diagram window is in
      // front.
      return beforeEnabled ? beforeEnabled() : true;
    };
    registry.Register(std::move(r));
  };
  const auto editing = [](TDiagramEditor& e) { return e.EditMode() && !DistributableMode; };
  const auto selection = [editing](TDiagramEditor& e) { return editing(e) && e.HasSelection(); };
  wrap("Edit.Cut", [](TDiagramEditor& e) { e.CuttoClip(); }, selection);
  // Copy needs neither edit mode nor a selection, because CopytoClip copies the whole window as a
  // picture when nothing is selected.
  wrap("Edit.Copy", [](TDiagramEditor& e) { e.CopytoClip(); }, [](TDiagramEditor&) { return !DistributableMode; });
  wrap("Edit.Paste", [](TDiagramEditor& e) { e.Paste(); }, [editing](TDiagramEditor& e) { return editing(e) && e.CanPaste(); });
  wrap("Edit.Delete", [](TDiagramEditor& e) { e.DeletefromMenu(); }, selection);
  wrap("Edit.SelectAll", [](TDiagramEditor& e) { e.doSelectAll(); }, editing);
  wrap("Options.DiagramToolBar", [](TDiagramEditor& e) { e.HideorShowToolBar(); },
       [](TDiagramEditor&) { return !DistributableMode; });
  {
    // an item no menu shows: its key alone shows the tool bar of the Diagram window in front when it is
    // hidden and hides it when it is shown
    commands::TCommandRecord r;
    r.Id = "Windows.ShowHideToolbars";
    r.Text = "ShowHideToolbars";
    r.Shortcut = "Ctrl+Shift+D";
    r.Trigger = [] {
      if (TDiagramForm* form = DiagramInFront(); form != nullptr && !DistributableMode)
        TDiagramEditor::Of(form)->HideorShowToolBar();
    };
    registry.Register(std::move(r));
  }
  // The record is fetched again after wrap has registered its version, so the new Trigger and
  // Enabled are kept and just the check mark is added.
  if (const commands::TCommandRecord* found = registry.Find("Options.DiagramToolBar")) {
    commands::TCommandRecord r = *found;
    r.Checked = [] {
      TDiagramForm* form = DiagramInFront();
      return form != nullptr && TDiagramEditor::Of(form)->EditMode();
    };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::diagram
