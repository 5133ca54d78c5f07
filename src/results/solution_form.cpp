/*
 * Hosts the solution listing in a scrolling MDI child window and turns mouse, key and tab events
 * into selections and format changes. TSolutionView passes its events to TSolutionForm, which
 * gives layout_ the scroll position, tab and canvas, lets it draw, and takes scroll ranges and
 * button position back. Drawing also leaves rectangles in the variable and local records; clicks
 * are tested against these, so a painting must come before a click can hit. FormActivate rebuilds
 * the tabs from the current problem. The selection lives in the records themselves, for variables
 * as the sign of DisplayFormatCode.
 */
#include "results/solution_form.h"

#include <QHideEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/solution_records.h"
#include "driver/models/recording_canvas.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "results/format_dialog.h"
#include "window_kit/display_painting.h"
#include "window_kit/painter_canvas.h"

namespace qor::results {

namespace {

constexpr int PanelHeight = 27;
// Clicks this soon after the window was activated or a format dialog closed are ignored, so the
// click that did it does not also select something.
constexpr std::uint32_t ClickGuardMs = 100;

// Left and top are inside, right and bottom are not, so a rectangle cleared to TRect{} contains no
// point.
bool Contains(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

}  // namespace

// ---- The view ------------------------------------------------------------------------------------

TSolutionView::TSolutionView(TSolutionForm* form) : QAbstractScrollArea(form), form_(form) {
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
}

void TSolutionView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  form_->FormPaint(painter);
}

void TSolutionView::mousePressEvent(QMouseEvent* event) {
  form_->FormMouseDown(event->button(), static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

void TSolutionView::mouseDoubleClickEvent(QMouseEvent* event) {
  // FormDblClick expects content coordinates, as the drawn rectangles have them, so the scroll
  // position is added: a click at y 40 with the bar at 200 is tested at 240.
  form_->ClickX = static_cast<int>(event->position().x()) + horizontalScrollBar()->value();
  form_->ClickY = static_cast<int>(event->position().y()) + verticalScrollBar()->value();
  form_->FormDblClick();
}

void TSolutionView::keyPressEvent(QKeyEvent* event) { form_->FormKeyDown(event->key()); }

void TSolutionView::wheelEvent(QWheelEvent* event) {
  form_->FormMouseWheel(event->angleDelta().y());
  event->accept();
}

void TSolutionView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Resizing repaints at most once per 20 ms.
  if (platform::TickCountNow() - form_->LastPaintTick > 20) viewport()->update();
}

// A full repaint replaces the usual moving of pixels, because the tab panel and the Check Units
// button are widgets on the viewport and FormPaint has to place them for the new scroll position.
void TSolutionView::scrollContentsBy(int, int) { viewport()->update(); }

// ---- The window ----------------------------------------------------------------------------------

TSolutionForm& SolutionWindow(QMdiArea& area) {
  if (TSolutionForm* made = MadeSolutionWindow(area)) return *made;
  auto* form = new TSolutionForm(&area);
  form->Frame()->resize(420, 360);
  form->Frame()->move(300, 160);
  form->Frame()->lower();
  return *form;
}

TSolutionForm* MadeSolutionWindow(const QMdiArea& area) { return area.findChild<TSolutionForm*>(); }

TSolutionForm::TSolutionForm(QMdiArea* area) : TGForm(area, shell::TagSolution, QStringLiteral("Solution")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new TSolutionView(this);
  layout->addWidget(view_);
  // As a child of the viewport the panel lies over the drawing and does not belong to the scrolled
  // content; FormPaint moves the listing down by TopOffset to make room.
  panel_ = new QWidget(view_->viewport());
  panel_->setAutoFillBackground(true);
  panel_->setBackgroundRole(QPalette::Button);
  panel_->setFixedHeight(PanelHeight);
  tabs_ = new QTabBar(panel_);
  // Without focus on the tabs, the keys keep going to the view and so to FormKeyDown.
  tabs_->setFocusPolicy(Qt::NoFocus);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  panel_->hide();
  // Emptying and refilling the bar also emits currentChanged; rebuildingTabs_ keeps that from
  // being taken for a change by the user.
  connect(tabs_, &QTabBar::currentChanged, this, [this] {
    if (!rebuildingTabs_) TabControlChange();
  });
  button_ = new QPushButton(QStringLiteral("Check Units"), view_->viewport());
  QFont bold = button_->font();
  bold.setBold(true);
  button_->setFont(bold);
  button_->resize(TSolutionLayout::ButtonWidth, TSolutionLayout::ButtonHeight);
  button_->hide();
  connect(button_, &QPushButton::clicked, this, [this] { ChkUnitsButtonClick(); });
  QPalette pal = view_->viewport()->palette();
  pal.setColor(QPalette::Base, Qt::white);
  view_->viewport()->setPalette(pal);
  baseFont_ = font();
  screenFont_ = baseFont_;
  TakeScreenFont();
  // TakeScreenFont returns early if the preferred font equals the base font just assigned, so the
  // measures are set here in either case.
  ScreenCharWidth = TPainterCanvas::CharWidthOf(screenFont_);
  ScreenLineHeight = TPainterCanvas::LineHeightOf(screenFont_);
  layout_.ResultLineHeight = ScreenLineHeight + 2;
  view_->verticalScrollBar()->setSingleStep(layout_.ResultLineHeight);
  view_->horizontalScrollBar()->setSingleStep(ScreenCharWidth);
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w != nullptr && w == Frame()) FormActivate();
  });
}

void TSolutionForm::SetCaption(const QString& caption) { Frame()->setWindowTitle(caption); }

void TSolutionForm::Invalidate() { view_->viewport()->update(); }

bool TSolutionForm::TakeScreenFont() {
  const QFont preferred = PreferredScreenFont(baseFont_);
  if (preferred == screenFont_) return false;
  // the results are drawn in it; the tab bar and the Check Units button keep the window's own font
  screenFont_ = preferred;
  ScreenCharWidth = TPainterCanvas::CharWidthOf(preferred);
  ScreenLineHeight = TPainterCanvas::LineHeightOf(preferred);
  layout_.ResultLineHeight = ScreenLineHeight + 2;
  return true;
}

void TSolutionForm::ResetDisplay() {
  TakeScreenFont();
  view_->verticalScrollBar()->setSingleStep(layout_.ResultLineHeight);
  view_->horizontalScrollBar()->setSingleStep(ScreenCharWidth);
  view_->verticalScrollBar()->setValue(0);
  view_->horizontalScrollBar()->setValue(0);
  Invalidate();
}

// The number tells what a tab shows: 0 the main program or no tab at all, -k routine k, and a
// positive number the index in ModuleList, apart from UncertaintyTabObject. isVisibleTo asks about
// the panel within the viewport, so the answer holds while the window itself is hidden.
std::int32_t TSolutionForm::SelectedTabObject() const {
  const int i = tabs_->currentIndex();
  if (!panel_->isVisibleTo(view_->viewport()) || i < 0 || i >= static_cast<int>(layout_.Tabs.size())) return 0;
  return layout_.Tabs[static_cast<std::size_t>(i)].Object;
}

void TSolutionForm::RebuildTabs() {
  rebuildingTabs_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const TSolutionTab& tab : layout_.Tabs) tabs_->addTab(platform::FromWindows1252(tab.Caption));
  rebuildingTabs_ = false;
}

void TSolutionForm::FormActivate() {
  ClearUnitsCheck();
  if (Printing) return;
  layout_.ColumnCount = 0;
  ActiveChildWindow = shell::TagSolution;
  LastClickTime = platform::TickCountNow();
  layout_.CopyingPicture = false;
  // Values of a solve that found no solution are never captioned as a solution.
  if (!SolutionCurrent) {
    SetCaption(platform::FromWindows1252(MessageTextOf(msg::LastIterationValues)));
  } else {
    SetCaption(ComplexMode() ? QStringLiteral("Solution (Complex Mode)") : QStringLiteral("Solution"));
  }
  // Until the next painting no old rectangle may answer a click, since the values or the tabs may
  // have changed.
  for (auto& unit : ModuleList)
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k)
      if (TVariableInfo* v = unit->Variable(k)) v->DrawnRect = TRect{};
  int saved = -1;
  if (OpenProblemSolution.UncertaintyResult) {
    layout_.Tabs = {{"Uncertainty Results", UncertaintyTabObject}, {"Solution", 0}};
    layout_.TabsVisible = true;
    saved = 0;
  } else if (ShowRoutineValuesOn()) {
    // The tab position is read before the list is rebuilt, so activation returns to the same
    // position; if the new list is too short for it, the choice falls back to the first tab below.
    saved = tabs_->currentIndex();
    layout_.Tabs = {{"Main", 0}};
    layout_.TabsVisible = true;
    for (std::int32_t k = 1; k <= RoutineCount && layout_.Tabs.size() < MaxSolutionTabs; ++k) {
      TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get();
      if (r == nullptr || r->FromLibrary != 0 || !r->FirstLocal || r->Called == 0) continue;
      layout_.Tabs.push_back({r->Name, -k});
      for (TLocalVariable* l = r->FirstLocal.get(); l != nullptr; l = l->Next.get()) {
        SetLocalSelected(*l, false);
        l->DrawnRect = TRect{};
      }
    }
    // Starts at 1 because entry 0 is the main program, already there as Main. Routines were added
    // first, so under the limit MaxSolutionTabs the modules get only the places they left.
    for (std::size_t i = 1; i < ModuleList.size() && layout_.Tabs.size() < MaxSolutionTabs; ++i) {
      const TModuleRecord& unit = *ModuleList[i];
      if (!UnitShown(unit)) continue;
      layout_.Tabs.push_back({unit.Name, static_cast<std::int32_t>(i)});
    }
    if (saved < 0 || saved >= static_cast<int>(layout_.Tabs.size())) saved = 0;
  } else {
    layout_.Tabs.clear();
    layout_.TabsVisible = false;
  }
  RebuildTabs();
  if (saved >= 0) {
    rebuildingTabs_ = true;
    tabs_->setCurrentIndex(saved);
    rebuildingTabs_ = false;
  }
  layout_.TabIndex = std::max(0, tabs_->currentIndex());
  // An empty range forces the scroll position to 0; the next painting sets the true ranges from
  // what the layout drew.
  view_->verticalScrollBar()->setRange(0, 0);
  view_->horizontalScrollBar()->setRange(0, 0);
  Invalidate();
}

void TSolutionForm::ClearDrawnRects() {
  for (auto& unit : ModuleList) {
    if (!unit) continue;
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k)
      if (TVariableInfo* v = unit->Variable(k)) v->DrawnRect = TRect{};
  }
  for (std::int32_t k = 1; k <= RoutineCount && static_cast<std::size_t>(k) < RoutineTable.size(); ++k)
    if (TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get())
      for (TLocalVariable* l = r->FirstLocal.get(); l != nullptr; l = l->Next.get()) l->DrawnRect = TRect{};
}

bool TSolutionForm::ComplexMode() { return MainModule != nullptr && MainModule->ComplexMode != 0; }

void TSolutionForm::FormPaint(QPainter& painter) {
  if (Printing) return;
  const QSize client = view_->viewport()->size();
  painter.fillRect(QRect(QPoint(0, 0), client), Qt::white);
  // The preferences may have changed without a word to this window (a problem read resets them).
  if (TakeScreenFont()) {
    view_->verticalScrollBar()->setSingleStep(layout_.ResultLineHeight);
    view_->horizontalScrollBar()->setSingleStep(ScreenCharWidth);
  }
  TPainterCanvas target(painter, {.BaseFont = screenFont_});
  // The canvas lives only for this call, so the pointer has to be set back to null once the
  // drawing is done.
  layout_.Target = &target;
  layout_.PreviewCommand = 0;
  layout_.PrintLine = -1;
  const bool panelShown = ShowRoutineValuesOn() || OpenProblemSolution.UncertaintyResult;
  layout_.TabsVisible = panelShown && !layout_.Tabs.empty();
  panel_->setVisible(layout_.TabsVisible);
  // With tabs the listing starts at 27 + 5 = 32 pixels, below the panel; without them at 5.
  layout_.TopOffset = layout_.TabsVisible ? PanelHeight + 5 : 5;
  layout_.ScrollX = view_->horizontalScrollBar()->value();
  layout_.ScrollY = view_->verticalScrollBar()->value();
  layout_.ClientHeight = client.height();
  layout_.TabIndex = std::max(0, tabs_->currentIndex());
  // The rectangles of the clicks are those of this painting: what another tab drew before holds none.
  ClearDrawnRects();
  if (layout_.TabsVisible) {
    panel_->setGeometry(0, 0, client.width(), PanelHeight);
    tabs_->setGeometry(0, 2, client.width(), PanelHeight - 2);
  }
  // With the painter shifted, the layout works in content coordinates, and the rectangles it
  // leaves fit ClickX and ClickY. The button is moved in viewport coordinates, from which
  // PlaceButton has already taken the scroll position.
  painter.translate(-layout_.ScrollX, -layout_.ScrollY);
  layout_.DisplaySolution(client.width() / std::max(1, ScreenCharWidth));
  painter.resetTransform();
  layout_.Target = nullptr;
  button_->setVisible(layout_.ButtonVisible);
  if (layout_.ButtonVisible) button_->move(layout_.ButtonLeft, layout_.ButtonTop);
  view_->verticalScrollBar()->setPageStep(client.height());
  // The ranges are set after drawing, when the layout knows its extent: content 900 high in a
  // viewport of 360 scrolls from 0 to 540, and content that fits gives 0.
  view_->verticalScrollBar()->setRange(0, std::max(0, layout_.RangeY - client.height()));
  view_->horizontalScrollBar()->setPageStep(client.width());
  view_->horizontalScrollBar()->setRange(0, std::max(0, layout_.RangeX - client.width()));
  if (layout_.RepaintRequested) Invalidate();
  LastPaintTick = platform::TickCountNow();
}

// Draws the whole listing into a canvas that keeps text instead of pixels, with as many columns as
// the window is wide now, and reads it back line by line.
QString TSolutionForm::Listing() {
  TRecordingCanvas target(ScreenCharWidth, ScreenCharWidth);
  layout_.DrawWhole(target, std::max(1, view_->viewport()->width() / std::max(1, ScreenCharWidth)), false);
  QStringList lines;
  for (const std::string& line : target.Lines(layout_.ResultLineHeight)) lines << platform::FromWindows1252(line);
  return lines.join(QLatin1Char('\n'));
}

void TSolutionForm::hideEvent(QHideEvent* event) {
  // The selection is stored in the problem's records and would outlast the hidden window, so it is
  // cleared here.
  Unselect();
  TGForm::hideEvent(event);
}

// ---- Selection -----------------------------------------------------------------------------------

void TSolutionForm::Unselect() {
  for (std::int32_t k = 1; k <= RoutineCount; ++k) {
    TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get();
    if (r == nullptr || r->FromLibrary != 0 || r->Called == 0) continue;
    for (TLocalVariable* l = r->FirstLocal.get(); l != nullptr; l = l->Next.get()) SetLocalSelected(*l, false);
  }
  // The sign of DisplayFormatCode is the selection, so taking the absolute value removes it and
  // keeps the format: -5 becomes 5, and 0, a variable not shown, stays 0.
  for (auto& unit : ModuleList)
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k)
      if (TVariableInfo* v = unit->Variable(k)) v->DisplayFormatCode = static_cast<std::int16_t>(std::abs(v->DisplayFormatCode));
  layout_.SelectedVar = 0;
  layout_.SelectedModule = 0;
  Invalidate();
}

void TSolutionForm::SelectAll() {
  Unselect();
  layout_.SelectAllPending = true;
  // One pass at once selects every item it draws (also when the window is covered), then the screen.
  QImage pass(view_->viewport()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  {
    QPainter painter(&pass);
    FormPaint(painter);
  }
  // Must be off before the next painting, which would otherwise select everything again after the
  // user had cleared the selection.
  layout_.SelectAllPending = false;
  Invalidate();
}

bool TSolutionForm::HitTestVariables(TModuleRecord& unit) {
  const bool arrays = UseArraysWindowOn() && !OpenProblemSolution.UncertaintyResult;
  for (std::int32_t s = 1; s <= unit.SortedCount; ++s) {
    const std::int32_t k = unit.SortedVariables[static_cast<std::size_t>(s)];
    TVariableInfo* v = unit.Variable(k);
    if (v == nullptr || v->DisplayFormatCode == 0) continue;
    // With the arrays window in use, array elements are passed over here; after an uncertainty
    // propagation they can be hit like the rest.
    if (arrays && v->ArrayRow != NoArrayRow) continue;
    if (!Contains(v->DrawnRect, ClickX, ClickY)) continue;
    // Flipping the sign toggles the selection, 5 to -5 and back. SelectedVar remembers the
    // variable selected last; unselecting a different one leaves it as it is.
    v->DisplayFormatCode = static_cast<std::int16_t>(-v->DisplayFormatCode);
    if (v->DisplayFormatCode < 0) {
      layout_.SelectedVar = k;
      layout_.SelectedModule = unit.ModuleIndex;
    } else if (layout_.SelectedVar == k) {
      layout_.SelectedVar = 0;
      layout_.SelectedModule = 0;
    }
    Invalidate();
    return true;
  }
  return false;
}

bool TSolutionForm::HitTestLocals(std::int32_t routine) {
  TRoutineRecord* r = routine >= 1 && routine <= RoutineCount ? RoutineTable[static_cast<std::size_t>(routine)].get() : nullptr;
  if (r == nullptr) return false;
  for (TLocalVariable* l = r->FirstLocal.get(); l != nullptr; l = l->Next.get()) {
    if (!Contains(l->DrawnRect, ClickX, ClickY)) continue;
    SelectedLocal = l;
    SetLocalSelected(*l, !LocalSelected(*l));
    Invalidate();
    return true;
  }
  return false;
}

void TSolutionForm::FormMouseDown(Qt::MouseButton button, int x, int y) {
  if (ActiveChildWindow != shell::TagSolution) return;
  if (platform::TickCountNow() - static_cast<std::uint32_t>(LastClickTime) < ClickGuardMs) return;
  ClickX = x + view_->horizontalScrollBar()->value();
  ClickY = y + view_->verticalScrollBar()->value();
  if (button == Qt::RightButton) {
    // A right click goes straight to the format dialog, with the position just stored and without
    // toggling the selection first.
    FormDblClick();
    return;
  }
  // Only what the tab on screen shows can be hit: the variables of other tabs keep the rectangles of
  // their last painting.
  const std::int32_t object = SelectedTabObject();
  bool hit = false;
  if (object < 0) {
    hit = HitTestLocals(-object);
  } else if (TModuleRecord* unit = ShownUnit(); unit != nullptr) {
    hit = HitTestVariables(*unit);
  }
  // A click that hits nothing clears the selection on all tabs, not only on the one shown.
  if (!hit) Unselect();
}

TModuleRecord* TSolutionForm::ShownUnit() const {
  const std::int32_t object = SelectedTabObject();
  if (object > 0 && object != UncertaintyTabObject && object < static_cast<std::int32_t>(ModuleList.size())) {
    TModuleRecord* unit = ModuleList[static_cast<std::size_t>(object)].get();
    // a subprogram has variables of its own; a module's instances are variables of the main program
    if (unit != nullptr && unit->IsSubprogram != 0) return unit;
  }
  return MainModule;
}

void TSolutionForm::OpenFormatDialog(TModuleRecord* unit, std::int32_t varIndex, std::int32_t routineNo,
                                     TLocalVariable* local) {
  results::OpenFormatDialog(this, UndoList, unit, varIndex, routineNo, local);
}

void TSolutionForm::FormDblClick() {
  const std::int32_t object = SelectedTabObject();
  if (ShowRoutineValuesOn() && object < 0) {
    SelectedLocal = nullptr;
    TRoutineRecord* r = -object <= RoutineCount ? RoutineTable[static_cast<std::size_t>(-object)].get() : nullptr;
    for (TLocalVariable* l = r != nullptr ? r->FirstLocal.get() : nullptr; l != nullptr; l = l->Next.get())
      if (Contains(l->DrawnRect, ClickX, ClickY)) {
        SelectedLocal = l;
        break;
      }
    if (SelectedLocal == nullptr) return;
    SetLocalSelected(*SelectedLocal, true);
    Invalidate();
    OpenFormatDialog(nullptr, 0, -object, SelectedLocal);
  } else {
    auto tryUnit = [&](TModuleRecord& unit) {
      for (std::int32_t s = 1; s <= unit.SortedCount; ++s) {
        const std::int32_t k = unit.SortedVariables[static_cast<std::size_t>(s)];
        TVariableInfo* v = unit.Variable(k);
        if (v == nullptr || v->DisplayFormatCode == 0 || !Contains(v->DrawnRect, ClickX, ClickY)) continue;
        // The first press of a double click may already have toggled the variable, so the sign is
        // forced negative instead of flipped.
        v->DisplayFormatCode = static_cast<std::int16_t>(-std::abs(v->DisplayFormatCode));
        // repaint draws at once, so the selection is visible before the dialog opens; update would
        // wait for the event loop.
        view_->viewport()->repaint();
        OpenFormatDialog(&unit, k, 0, nullptr);
        return true;
      }
      return false;
    };
    // the variable under the mouse in the unit the tab shows (never one hidden on another tab)
    TModuleRecord* shown = ShownUnit();
    const bool hit = shown != nullptr && tryUnit(*shown);
    // With nothing under the mouse the dialog opens for the variable selected last, if one is
    // remembered. This serves a right click, which does not clear the selection first.
    if (!hit && layout_.SelectedVar > 0 && layout_.SelectedModule >= 0 &&
        layout_.SelectedModule < static_cast<std::int32_t>(ModuleList.size())) {
      TModuleRecord* selected = ModuleList[static_cast<std::size_t>(layout_.SelectedModule)].get();
      if (selected != nullptr) OpenFormatDialog(selected, layout_.SelectedVar, 0, nullptr);
    }
  }
  Unselect();
  // Restarts the guard time, so the click that closes the dialog does not go on to select
  // something here.
  LastClickTime = platform::TickCountNow();
}

void TSolutionForm::FormKeyDown(int key) {
  QScrollBar* v = view_->verticalScrollBar();
  QScrollBar* h = view_->horizontalScrollBar();
  const int client = view_->viewport()->height();
  const int line = layout_.ResultLineHeight;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (SelectedTabObject() < 0) return;
      TModuleRecord* unit = ShownUnit();
      if (unit == nullptr) return;
      std::int32_t chosen = 0;
      if (const TVariableInfo* s = unit->Variable(layout_.SelectedVar); s != nullptr && s->DisplayFormatCode < 0)
        chosen = layout_.SelectedVar;
      // Used when the variable selected last is no longer selected: the first selected one in
      // sorted order is taken, and the loop stops as soon as chosen is set.
      for (std::int32_t s = 1; s <= unit->SortedCount && chosen == 0; ++s) {
        const std::int32_t k = unit->SortedVariables[static_cast<std::size_t>(s)];
        if (const TVariableInfo* x = unit->Variable(k); x != nullptr && x->DisplayFormatCode < 0) chosen = k;
      }
      if (chosen == 0) return;
      OpenFormatDialog(unit, chosen, 0, nullptr);
      Unselect();
      return;
    }
    // A page is the viewport less one line, so one line stays in view: a height of 360 with lines
    // of 18 moves by 342. The scroll bar limits each value to its range, so the keys need no
    // checks of their own.
    case Qt::Key_PageUp: v->setValue(v->value() + line - client); break;
    case Qt::Key_PageDown: v->setValue(client + v->value() - line); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_Home:
      v->setValue(0);
      h->setValue(0);
      break;
    case Qt::Key_Left: h->setValue(h->value() - ScreenCharWidth); break;
    case Qt::Key_Right: h->setValue(h->value() + ScreenCharWidth); break;
    case Qt::Key_Up: v->setValue(v->value() - line); break;
    case Qt::Key_Down: v->setValue(v->value() + line); break;
    default: break;
  }
}

void TSolutionForm::FormMouseWheel(int delta) {
  QScrollBar* v = view_->verticalScrollBar();
  // Qt reports 120 for one notch of a usual wheel, so a notch scrolls 120 pixels; a positive
  // delta, away from the user, moves up.
  v->setValue(v->value() - delta);
}

void TSolutionForm::TabControlChange() {
  // The button belongs to the tab just left, so it goes at once; the next painting decides whether
  // the new tab shows it.
  button_->hide();
  layout_.ButtonVisible = false;
  layout_.TabIndex = std::max(0, tabs_->currentIndex());
  Invalidate();
}

void TSolutionForm::ChkUnitsButtonClick() {
  // The command is set from outside and may be empty; a message box then appears in its place.
  if (CheckUnitsCommand) {
    CheckUnitsCommand();
  } else {
    ShowMessageBox(MessageTextOf(msg::UnitCheckListingDebug), MsgError, true);
  }
  ClearUnitsCheck();
}

void TSolutionForm::doUndo() {
  // Works on the same list that OpenFormatDialog hands to the dialog; the repaint follows because
  // a changed format can move the items.
  ExchangeFormatUndo(UndoList);
  Invalidate();
}

}  // namespace qor::results
