/*
 * Shows one level of the diagram in a window and lets the user edit its inputs, scroll it and
 * start a calculation. The items live in the shared diagram model; one line editor serves the
 * typed inputs, and each drop-down input has a combo box of its own. LoadShow opens an input and
 * UnloadHide stores it, and a stored change clears SolutionCurrent. FormActivate leads to
 * SyncControls, which rebuilds the controls, and then to Refresh, which measures and places them.
 * Painting shifts the canvas by the scroll position, while child controls are moved themselves.
 */
#include "diagram/diagram_window.h"

#include "diagram/diagram_glyphs.h"

#include "core/diagram_outputs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "commands/command_registry.h"
#include "core/diagram_outputs.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/settings.h"
#include "diagram/diagram_pictures.h"
#include "driver/models/diagram_painting.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "window_kit/painter_canvas.h"

namespace qor::diagram {

namespace {

// QPointer turns null when its object is destroyed, so a closed and deleted form is noticed and
// DiagramWindow can make another.
QPointer<QMdiArea> g_area;
QPointer<TDiagramForm> g_form;
std::function<void(const std::string&)> g_run;

// The refusal of an input is shown at most once a second.
constexpr qint64 InputMessageInterval = 1000;

}  // namespace

// One set of hooks is shared by the forms of all levels; each hook is tested before it is called,
// so an unset one is skipped.
TDiagramForm::TExtensions& TDiagramForm::Extensions() {
  static TExtensions extensions;
  return extensions;
}

TDiagramForm::TDiagramForm(QMdiArea* area, std::function<void(const std::string&)> runCommand, std::int32_t level,
                           const QString& caption)
    : TGForm(area, 7, caption), run_(std::move(runCommand)), level_(level) {
  setObjectName(level == 0 ? QStringLiteral("DiagramForm") : QStringLiteral("HotAreaForm%1").arg(level));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setMinimumSize(400, 200);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("theEdit"));
  edit_->setFrame(false);
  edit_->hide();
  connect(edit_, &QLineEdit::returnPressed, this, [this] { UnloadHide(); });
  // The editor widens while the user types and does not shrink again. textEdited is not sent for
  // setText, so the width chosen by PlaceEditor stands until the first keystroke.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int wanted = edit_->fontMetrics().horizontalAdvance(text + QStringLiteral("G")) + 10;
    if (wanted > edit_->width()) edit_->resize(wanted, edit_->height());
  });
  vbar_ = new QScrollBar(Qt::Vertical, this);
  vbar_->setObjectName(QStringLiteral("DiagramScrollBar"));
  vbar_->setSingleStep(10);
  vbar_->hide();
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int value) { SetScrollY(value); });
  calc_ = new QPushButton(QStringLiteral("Calculate"), this);
  calc_->setObjectName(QStringLiteral("CalcButton"));
  calc_->hide();
  connect(calc_, &QPushButton::clicked, this, [this] { Calculate(); });
  // Outputs show the values of the last calculation: repaint when a solve changed them.
  auto* timer = new QTimer(this);
  // The solved state is a global without a change signal, so it is polled five times a second.
  // Code here that already repaints after a change sets lastSolutionCurrent_ itself to spare a
  // second repaint.
  connect(timer, &QTimer::timeout, this, [this] {
    if (Shown() && SolutionCurrent != lastSolutionCurrent_) {
      lastSolutionCurrent_ = SolutionCurrent;
      update();
    }
  });
  timer->start(200);
}

void TDiagramForm::showEvent(QShowEvent* event) {
  TGForm::showEvent(event);
  FormActivate();
}

// Rebuilds the combo boxes from the model. dropDowns_ and dropDownItems_ run in parallel, the
// second holding each box's index in TextItems, so this must run again whenever items are removed
// or reordered.
void TDiagramForm::SyncControls() {
  for (QComboBox* box : dropDowns_) delete box;
  dropDowns_.clear();
  dropDownItems_.clear();
  TDiagram& d = DiagramModel();
  for (std::size_t k = 0; k < d.TextItems.size(); ++k) {
    TDiagramItem& item = d.TextItems[k];
    if (item.Kind != DiagramInput || !item.HasDropDown || item.Level != level_) continue;
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("DropDown%1").arg(k));
    for (const std::string& entry : item.DropDown.Entries) {
      // The statements after "//" are not shown.
      const std::size_t cut = entry.find("//");
      // Without "//" the search gives npos and substr keeps the whole entry.
      box->addItem(platform::FromWindows1252(entry.substr(0, cut)));
    }
    // Set before the signal is connected; otherwise building the box would count as a user's
    // choice and clear the solution.
    box->setCurrentIndex(item.DropDown.Chosen);
    const auto index = static_cast<std::int32_t>(k);
    connect(box, &QComboBox::currentIndexChanged, this, [this, index](int chosen) {
      TDiagramItem& i = DiagramModel().TextItems[static_cast<std::size_t>(index)];
      // Qt reports -1 when a box has no current entry; the item then keeps its last choice.
      if (chosen < 0 || chosen >= static_cast<int>(i.DropDown.Entries.size())) return;
      i.DropDown.Chosen = static_cast<std::int16_t>(chosen);
      // The whole entry is stored, including the statements after "//" that the box leaves out.
      i.Text = i.DropDown.Entries[static_cast<std::size_t>(chosen)];
      i.Value = static_cast<Extended>(StoreStringValue(i.Text));
      ProblemUnchanged = false;
      SolutionCurrent = false;
      update();
    });
    dropDowns_.push_back(box);
    dropDownItems_.push_back(index);
    box->show();
  }
  if (const TDiagramWindowState* win = DiagramWindowOfLevel(d, level_)) {
    const TFixedButton& c = win->Calculate;
    calc_->setText(platform::FromWindows1252(c.Caption));
    // "Show bitmap": the button's picture beside its caption (alone when the caption is empty)
    calc_->setIcon(c.NoPicture ? QIcon() : ButtonGlyph(TButtonGlyph::Calculate));
    const TIntRect r = PackedRectToRect(c.Bounds);
    // A button stored smaller than 60 by 25 pixels is enlarged to that size.
    calc_->setGeometry(QRect(ClientPoint(r.Left, r.Top), QSize(std::max(60, r.Right - r.Left), std::max(25, r.Bottom - r.Top))));
    calc_->setVisible(!c.Hidden);
  }
  // Any edit in progress is dropped without being stored, so text that matters must go through
  // UnloadHide first.
  editItem_ = -1;
  edit_->hide();
  if (Extensions().SyncControls) Extensions().SyncControls(*this);
  Refresh();
}

void TDiagramForm::Refresh() {
  // Measure the items so that the controls sit at their value parts.
  const TIntRect extent = MeasureWindowContent(DiagramModel(), level_, [this](TPainterCanvas& target) {
    // This runs after the measuring pass, on the same canvas. When the name is shown, the box
    // moves right by the width of "name= " so that it covers only the value.
    for (std::size_t k = 0; k < dropDowns_.size(); ++k) {
      const TDiagramItem& i = DiagramModel().TextItems[static_cast<std::size_t>(dropDownItems_[k])];
      target.SetFont(ItemFont(i));
      const int nameWidth = MainModule != nullptr && MainModule->Variable(i.VarIndex) != nullptr && i.ShowName != 0
                                ? target.TextWidth(MainModule->Variable(i.VarIndex)->Name + "= ")
                                : 0;
      dropDowns_[k]->adjustSize();
      dropDowns_[k]->move(ClientPoint(i.Bounds.Left + nameWidth, i.Bounds.Top - 3));
    }
  });
  extent_ = extent;
  setMinimumSize(std::max(400, extent.Right + 20), 200);
  // The frame grows to show the whole content (never shrinks what the user made larger), as far as the
  // work area lets it; the rest is scrolled to.
  // A maximised window keeps filling the area (a resize would take it out of that state and leave the
  // form larger than its frame, out of reach of the scroll bar).
  if (Frame() != nullptr && !Frame()->isMaximized() && !Frame()->isMinimized()) {
    // The added 12 by 32 pixels are room for the frame around the form.
    QSize wanted = Frame()->sizeHint().expandedTo(QSize(minimumWidth(), extent.Bottom + 20) + QSize(12, 32));
    const QMdiArea* area = Frame()->mdiArea();
    // The height is limited to what lies below the frame's top: in an area 700 high with the frame
    // at 50, to 650. The floor of 232 is the form's minimum height of 200 plus the 32 for the
    // frame.
    if (area != nullptr && area->viewport()->height() > 0)
      wanted.setHeight(std::min(wanted.height(), std::max(area->viewport()->height() - std::max(Frame()->y(), 0), 232)));
    Frame()->resize(Frame()->size().expandedTo(wanted));
  }
  UpdateScrollBar();
  update();
}

void TDiagramForm::FormActivate() {
  TDiagram& d = DiagramModel();
  // Inputs whose variable is gone are dropped; the others show their own value in the variable's display
  // format, which is what the next calculation takes. The variable's value is not taken: a calculation
  // that ran without the inputs, or a table run, leaves another value there than the one the user gave.
  const std::int32_t count = MainModule != nullptr ? MainModule->VariableCount : 0;
  // Variable numbers start at 1. Without a main program the count is 0, so all inputs of this
  // level go.
  std::erase_if(d.TextItems, [count, this](const TDiagramItem& i) {
    return i.Kind == DiagramInput && i.Level == level_ && (i.VarIndex < 1 || i.VarIndex > count);
  });
  for (TDiagramItem& i : d.TextItems)
    if (i.Kind == DiagramInput && !i.HasDropDown && MainModule != nullptr && MainModule->Variable(i.VarIndex) != nullptr &&
        i.Value != NoValue)
      i.Text = InputTextOfVariable(i);
  // Must follow the removal above, which shifts the item indices the combo boxes hold.
  SyncControls();
}

void TDiagramForm::paintEvent(QPaintEvent*) {
  if (Extensions().BeforePaint) Extensions().BeforePaint(*this);
  QPainter painter(this);
  // Items keep their diagram coordinates; scrolling only shifts the origin.
  painter.translate(0, -scrollY_);
  TPainterCanvas target(painter, {.Aliased = true});
  TDiagramPaintOptions o;
  o.SolutionCurrent = SolutionCurrent;
  o.Distributable = DistributableMode;
  o.Level = level_;
  o.EditMode = EditMode();
  o.FormattedNames = Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0;
  InstallContentPainters(o, painter, !o.EditMode);
  PaintDiagram(target, DiagramModel(), o);
}

// The one-pixel image is there only to give the canvas something to measure fonts on. The editor
// reaches 3 pixels beyond the value on each side and is at least 40 wide: a value 20 wide needs 26
// and gets 40.
void TDiagramForm::PlaceEditor(const TDiagramItem& item) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter painter(&scratch);
  TPainterCanvas target(painter, {.Aliased = true});
  const TIntRect r = InputValueRect(target, item);
  edit_->setGeometry(QRect(ClientPoint(r.Left - 3, r.Top - 3), QSize(std::max(40, r.Right - r.Left + 6), r.Bottom - r.Top + 6)));
}

// Content ending at 900 in a form 500 high can scroll by 900 + 20 - 500 = 420 pixels; content that
// fits gives 0.
int TDiagramForm::ScrollRange() const { return std::max(0, extent_.Bottom + 20 - height()); }

void TDiagramForm::SetScrollY(int y) {
  const int clamped = std::clamp(y, 0, ScrollRange());
  const int step = clamped - scrollY_;
  if (step != 0) {
    scrollY_ = clamped;
    // The controls on the diagram move with it; the tool panel and the scroll bar stay.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child != vbar_ && child->objectName() != QStringLiteral("ToolBar")) child->move(child->pos() - QPoint(0, step));
    update();
  }
  UpdateScrollBar();
}

void TDiagramForm::UpdateScrollBar() {
  const int range = ScrollRange();
  // A form that grew may leave the position past the new range. SetScrollY calls back here with
  // the position equal to the range, so the detour happens once.
  if (scrollY_ > range) {
    SetScrollY(range);
    return;
  }
  // Changing the range or value would otherwise send valueChanged and enter SetScrollY in the
  // middle of the update.
  const QSignalBlocker block(vbar_);
  vbar_->setRange(0, range);
  vbar_->setPageStep(std::max(height(), 1));
  vbar_->setValue(scrollY_);
  const int w = vbar_->sizeHint().width();
  vbar_->setGeometry(width() - w, 0, w, height());
  vbar_->setVisible(range > 0);
  if (range > 0) vbar_->raise();
}

void TDiagramForm::wheelEvent(QWheelEvent* event) {
  // The scroll position moves by minus the wheel's delta (120 pixels a notch); the wheel counts as
  // handled.
  SetScrollY(scrollY_ - event->angleDelta().y());
  event->accept();
}

void TDiagramForm::resizeEvent(QResizeEvent* event) {
  TGForm::resizeEvent(event);
  UpdateScrollBar();
}

// The canvas exists only during this call, so the callback must not keep it. An empty callback is
// allowed when only the extent is wanted.
TIntRect MeasureWindowContent(TDiagram& d, std::int32_t level, const std::function<void(TPainterCanvas&)>& then) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter painter(&scratch);
  TPainterCanvas target(painter, {.Aliased = true});
  TDiagramPaintOptions o;
  o.MeasureOnly = true;
  o.Level = level;
  o.SolutionCurrent = SolutionCurrent;
  const TIntRect extent = PaintDiagram(target, d, o);
  if (then) then(target);
  return extent;
}

void TDiagramForm::LoadShow(std::int32_t k) {
  TDiagram& d = DiagramModel();
  if (k < 0 || k >= static_cast<std::int32_t>(d.TextItems.size())) return;
  TDiagramItem& item = d.TextItems[static_cast<std::size_t>(k)];
  if (item.Kind != DiagramInput) return;
  // Recorded for drop-downs too, so that Tab knows where to go on from.
  editItem_ = k;
  if (item.HasDropDown) {
    const auto it = std::find(dropDownItems_.begin(), dropDownItems_.end(), k);
    if (it != dropDownItems_.end()) dropDowns_[static_cast<std::size_t>(it - dropDownItems_.begin())]->setFocus();
    return;
  }
  PlaceEditor(item);
  edit_->setText(platform::FromWindows1252(item.Text));
  // Shown before it is given the focus, because a hidden widget cannot take it.
  edit_->show();
  edit_->selectAll();
  edit_->setFocus();
}

// Stores the typed value and closes the editor. A result of 0 means that nothing was open or the
// value was accepted; otherwise it is the message number of the refusal, the editor stays open,
// and callers must stop what they were about to do.
std::int32_t TDiagramForm::UnloadHide() {
  TDiagram& d = DiagramModel();
  if (editItem_ < 0 || editItem_ >= static_cast<std::int32_t>(d.TextItems.size())) return 0;
  lastEditItem_ = editItem_;
  TDiagramItem& item = d.TextItems[static_cast<std::size_t>(editItem_)];
  // A drop-down's choice was already stored by its own handler.
  if (item.HasDropDown || !edit_->isVisible()) {
    editItem_ = -1;
    return 0;
  }
  const std::int32_t id = ReadBackInput(item, platform::ToWindows1252(edit_->text()));
  const qint64 now = static_cast<qint64>(platform::TickCountNow());
  if (id != 0) {
    // A refusal at 5000 ms shows the box; another at 5400 only returns the number, and one at 6100
    // shows it again. The time is noted before the box opens, so calls arriving meanwhile are held
    // to the same limit.
    if (now - lastInputMessage_ > InputMessageInterval) {
      lastInputMessage_ = now;
      ShowMessageBox(MessageTextOf(id), MsgError, true);
      edit_->show();
      edit_->selectAll();
      edit_->setFocus();
      inputErrorPending_ = true;
    }
    return id;
  }
  lastInputMessage_ = now;
  inputErrorPending_ = false;
  editItem_ = -1;
  edit_->hide();
  setFocus();
  ProblemUnchanged = false;
  SolutionCurrent = false;
  // Matches the cleared state, so the timer next reacts when a solve sets it again.
  lastSolutionCurrent_ = false;
  // The new text may be wider, so the items are measured again; the combo boxes need no
  // rebuilding.
  Refresh();
  return 0;
}

void TDiagramForm::RespondToTabKey() {
  TDiagram& d = DiagramModel();
  // Kept before UnloadHide, which resets editItem_ to -1.
  const std::int32_t current = editItem_;
  if (current >= 0 && UnloadHide() != 0) return;
  const auto n = static_cast<std::int32_t>(d.TextItems.size());
  for (std::int32_t step = 1; step <= n; ++step) {
    // Starts after the current item and wraps round: with 5 items and item 3 current, it tries 4,
    // 0, 1, 2, 3. With none current it starts at 0.
    const std::int32_t k = ((current < 0 ? -1 : current) + step) % n;
    const TDiagramItem& i = d.TextItems[static_cast<std::size_t>(k)];
    if (i.Kind == DiagramInput && i.Level == level_ && i.Hidden == 0) {
      // An index not above the current one means the search has wrapped. With none current this
      // cannot hold, so a Tab from the button goes to the first input.
      if (k <= current && calc_->isVisible()) {
        // After the last input the focus goes to the button.
        calc_->setFocus();
        return;
      }
      LoadShow(k);
      return;
    }
  }
  if (calc_->isVisible()) calc_->setFocus();
}

// Only forward Tab follows the inputs; it is reported as handled even when there is nowhere to go.
// Backward Tab keeps Qt's order.
bool TDiagramForm::focusNextPrevChild(bool next) {
  if (!next) return TGForm::focusNextPrevChild(next);
  RespondToTabKey();
  return true;
}

void TDiagramForm::mousePressEvent(QMouseEvent* event) {
  // A refused value keeps its editor, and the press does nothing else. An accepted one measures
  // the items anew before the hit test below.
  if (UnloadHide() != 0) return;
  const TIntPoint p = DiagramPoint(event->position().toPoint());
  const std::int32_t k = InputItemAt(DiagramModel(), level_, p);
  if (k >= 0 && !EditMode())
    LoadShow(k);
  else if (Extensions().Press)
    Extensions().Press(*this, p);
}

// The mode is not stored on its own: a level is in edit mode while its tool bar is visible, and a
// level without window state is in run mode.
bool TDiagramForm::EditMode() const {
  const TDiagramWindowState* win = DiagramWindowOfLevel(DiagramModel(), level_);
  return win != nullptr && win->ToolBarVisible;
}

// The typed value is read first so that the calculation uses it. An installed Calculate hook
// replaces the command, and both ways end by reactivating the form.
void TDiagramForm::Calculate() {
  if (UnloadHide() != 0) return;
  if (Extensions().Calculate) {
    Extensions().Calculate(*this);
    lastSolutionCurrent_ = SolutionCurrent;
    FormActivate();
    BringToFront();
    return;
  }
  static const char* const commands[] = {"Calculate.Solve", "Calculate.SolveTable", "Calculate.MinMax",
                                         "Calculate.MinMaxTable"};
  const std::int16_t c = DiagramModel().Main.CalcCommand;
  // A command number outside 0 to 3 falls back to Solve.
  const char* id = commands[c >= 0 && c <= 3 ? c : 0];
  // Set only around the command, so that code run by it can tell that the diagram's button started
  // it.
  DiagramCalcButton = true;
  if (run_) run_(id);
  DiagramCalcButton = false;
  lastSolutionCurrent_ = SolutionCurrent;
  FormActivate();
  BringToFront();
}

// Makes the form on first use. The result is null until InstallDiagramWindow has given an area,
// and again once that area is destroyed without a form left.
TDiagramForm* DiagramWindow() {
  if (g_form.isNull() && !g_area.isNull()) g_form = new TDiagramForm(g_area.data(), g_run);
  return g_form.data();
}

// Unlike DiagramWindow this creates nothing, so callers must expect null.
TDiagramForm* DiagramWindowIfMade() { return g_form.data(); }

void InstallDiagramWindow(QMdiArea* area, std::function<void(const std::string&)> runCommand) {
  g_area = area;
  g_run = std::move(runCommand);
  // A command started while a value is being typed into an input box acts on that value.
  commands::TypedInputReadBack() = [] {
    // The area is looked up at each call, not captured, so a destroyed one simply lets the command
    // run.
    if (g_area.isNull()) return true;
    // Covers the forms of all levels in the area. The first refused value stops the command and
    // leaves the remaining forms unread.
    for (TDiagramForm* form : g_area->findChildren<TDiagramForm*>())
      if (form->UnloadHide() != 0) return false;
    return true;
  };
}

}  // namespace qor::diagram
