#include "shell/window_places.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/problem_state.h"
#include "diagram/diagram_window.h"
#include "formatted/formatted_form.h"
#include "platform/widgets/gform.h"
#include "plots/plot_window.h"
#include "results/solution_form.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"

namespace qor::shell {

namespace {

// The stored rectangle is the window's place moved by the frame's border and caption (4 and 42 pixels),
// as windows stood in the files of older versions.
constexpr int BorderOffset = 4;
constexpr int CaptionOffset = 42;

struct TTableTag {
  std::int32_t Kind;
  int Tag;
};
constexpr TTableTag TableTags[] = {{1, TagParametric}, {2, TagLookup}, {3, TagArrays}, {4, TagIntegral}};

QMdiSubWindow* FrameOfTag(QMdiArea& area, int tag) {
  for (QMdiSubWindow* sub : area.subWindowList())
    if (TagOfSubWindow(sub) == tag) return sub;
  return nullptr;
}

void ShowOnTop(QMdiArea& area, QMdiSubWindow* sub) {
  if (auto* form = qobject_cast<TGForm*>(sub->widget())) {
    form->BringToFront();
    return;
  }
  sub->show();
  sub->raise();
  area.setActiveSubWindow(sub);
}

void HideWindow(QMdiSubWindow* sub) {
  if (auto* form = qobject_cast<TGForm*>(sub->widget())) form->Hide();
  else sub->hide();
}

// Keeps the windows a file placed wholly inside the area: each is fitted into the area now, and again
// from its stored place whenever the area changes size, until the window is moved or sized by other
// means (the area of a starting program grows to its final size after the file was read).
class TPlacesInsideArea : public QObject {
 public:
  explicit TPlacesInsideArea(QMdiArea& area) : QObject(&area), area_(area) {
    setObjectName(QStringLiteral("PlacesInsideArea"));
    area.viewport()->installEventFilter(this);
  }
  // The places of the windows in view: the file's own place for the windows it placed (showing a window
  // may already have fitted it into an area that has not yet its final size), else where they stand.
  void Take(const std::vector<std::pair<QPointer<QMdiSubWindow>, QRect>>& stored) {
    for (const TPlace& p : places_)
      if (QMdiSubWindow* frame = p.Frame.data()) frame->removeEventFilter(this);
    places_.clear();
    for (QMdiSubWindow* sub : area_.subWindowList()) {
      if (!sub->isVisible()) continue;
      const auto own = std::find_if(stored.begin(), stored.end(), [sub](const auto& s) { return s.first.data() == sub; });
      // a window that is maximised or minimised now is fitted from the file's place when it is restored
      if ((sub->isMaximized() || sub->isMinimized()) && own == stored.end()) continue;
      places_.push_back({sub, own != stored.end() ? own->second : sub->geometry(), {}});
      sub->installEventFilter(this);
    }
    Fit();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == area_.viewport() && event->type() == QEvent::Resize) Fit();
    // a window restored from maximised or minimised returns to its place once the area has set it
    if (watched != area_.viewport() && event->type() == QEvent::WindowStateChange)
      QTimer::singleShot(0, this, [this] { Fit(); });
    return false;
  }

 private:
  struct TPlace {
    QPointer<QMdiSubWindow> Frame;
    QRect Stored, Given;
  };
  void Fit() {
    for (TPlace& p : places_) {
      QMdiSubWindow* frame = p.Frame.data();
      if (frame == nullptr || frame->isMaximized() || frame->isMinimized()) continue;
      // a window moved or sized since it was placed keeps where it was put
      if (p.Given.isValid() && frame->geometry() != p.Given) {
        p.Frame = nullptr;
        continue;
      }
      if (frame->geometry() != p.Stored) frame->setGeometry(p.Stored);
      FitInsideArea(frame);
      p.Given = frame->geometry();
    }
  }
  QMdiArea& area_;
  std::vector<TPlace> places_;
};

void KeepPlacesInsideArea(QMdiArea& area, const std::vector<std::pair<QPointer<QMdiSubWindow>, QRect>>& stored) {
  auto* keeper = static_cast<TPlacesInsideArea*>(
      area.findChild<QObject*>(QStringLiteral("PlacesInsideArea"), Qt::FindDirectChildrenOnly));
  if (keeper == nullptr) keeper = new TPlacesInsideArea(area);
  keeper->Take(stored);
}

}  // namespace

int TagOfSubWindow(const QMdiSubWindow* sub) {
  if (sub == nullptr || sub->widget() == nullptr) return 0;
  if (const auto* form = qobject_cast<const TGForm*>(sub->widget())) return form->Tag();
  if (qobject_cast<const plots::TPlotForm*>(sub->widget()) != nullptr) return TagPlot;
  return 0;
}

void RecordWindowPlaces(QMdiArea& area) {
  // the Solution window keeps its place in the file whether or not it has been asked for yet
  results::SolutionWindow(area);
  for (TWindowPlacement& p : WindowPlacements) p = TWindowPlacement{};
  // The stacking value is the 1-based position from the top among all child windows.
  QList<QMdiSubWindow*> stack = area.subWindowList(QMdiArea::StackingOrder);
  std::reverse(stack.begin(), stack.end());
  for (qsizetype i = 0; i < stack.size(); ++i) {
    QMdiSubWindow* sub = stack[i];
    const int tag = TagOfSubWindow(sub);
    if (tag < 1 || tag > TagDebug) continue;
    TWindowPlacement& p = WindowPlacements[static_cast<std::size_t>(tag)];
    const auto* form = qobject_cast<const TGForm*>(sub->widget());
    const bool shown = sub->isVisible() && (form == nullptr || form->Shown());
    // A maximised window keeps its place as the place it returns to. (Only a window in view is asked:
    // making a hidden one normal and maximised again would bring it up.)
    QRect g = sub->geometry();
    if (sub->isMaximized() && sub->isVisible()) {
      area.setUpdatesEnabled(false);
      sub->showNormal();
      g = sub->geometry();
      sub->showMaximized();
      area.setUpdatesEnabled(true);
    } else if (sub->isMinimized() && sub->isVisible()) {
      // A minimised window keeps the place it is restored to, not that of its title bar at the foot of
      // the area (too small a place, which a reading would pass over). The active window stays active.
      // While another window is maximised, the area would maximise the window being restored (and
      // restore the maximised one): neither may change here.
      QMdiSubWindow* active = area.currentSubWindow();
      const bool activeMaximized = active != nullptr && active != sub && active->isMaximized();
      const bool dontMaximize = area.testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
      area.setUpdatesEnabled(false);
      area.setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
      sub->showNormal();
      g = sub->geometry();
      sub->showMinimized();
      if (active != nullptr && active != sub) area.setActiveSubWindow(active);
      if (activeMaximized && !active->isMaximized()) active->showMaximized();
      area.setOption(QMdiArea::DontMaximizeSubWindowOnActivation, dontMaximize);
      area.setUpdatesEnabled(true);
    }
    p.Exists = true;
    p.Shown = shown;
    p.Maximized = sub->isMaximized();
    p.Left = static_cast<std::int16_t>(std::clamp(g.x() + BorderOffset, -32000, 32000));
    p.Top = static_cast<std::int16_t>(std::clamp(g.y() + CaptionOffset, -32000, 32000));
    p.Right = static_cast<std::int16_t>(std::clamp(g.x() + BorderOffset + g.width(), -32000, 32000));
    p.Bottom = static_cast<std::int16_t>(std::clamp(g.y() + CaptionOffset + g.height(), -32000, 32000));
    p.ZOrder = shown ? static_cast<std::int32_t>(i + 1) : 0;
  }
  QMdiSubWindow* active = area.activeSubWindow() != nullptr ? area.activeSubWindow() : area.currentSubWindow();
  const int tag = TagOfSubWindow(active);
  ActiveChildWindow = tag >= 1 && active->isVisible() ? tag : 1;
}

void ArrangeWindowsAfterRead(QMdiArea& area) {
  // the Solution window takes the place the file keeps for it
  results::SolutionWindow(area);
  // The active window the file names: windows made or shown while the file was read (a plot window,
  // the Compiling window) may have been active since, and the idle pass follows them.
  const int activeTag = FileActiveChildWindow;
  const bool maximize = activeTag >= 1 && activeTag <= TagDebug &&
                        WindowPlacements[static_cast<std::size_t>(activeTag)].Maximized;
  // Table windows that are to show are made for the tables read.
  for (const TTableTag& t : TableTags)
    if (WindowPlacements[static_cast<std::size_t>(t.Tag)].ZOrder > 0) table_windows::TableWindow(t.Kind, true);
  // So is the Diagram window, which is otherwise made when first asked for: a file that shows it brings
  // it back where it stood.
  if (WindowPlacements[static_cast<std::size_t>(TagDiagram)].ZOrder > 0) diagram::DiagramWindow();
  // And the Formatted Equations window (its page is laid out anew when it next paints).
  if (WindowPlacements[static_cast<std::size_t>(TagFormatted)].ZOrder > 0)
    if (formatted::TFormattedForm* form = formatted::TFormattedForm::Of(&area)) form->FormActivate();
  std::vector<std::pair<QPointer<QMdiSubWindow>, QRect>> placed;
  for (QMdiSubWindow* sub : area.subWindowList()) {
    const int tag = TagOfSubWindow(sub);
    if (tag < 1 || tag > TagDebug) continue;
    if (sub->isMaximized() || sub->isMinimized()) sub->showNormal();
    if (tag != TagDebug) {
      const TWindowPlacement& p = WindowPlacements[static_cast<std::size_t>(tag)];
      const int width = p.Right - p.Left, height = p.Bottom - p.Top;
      if (width > 50 && height > 50) {
        const QRect place(std::max(0, p.Left - BorderOffset), std::max(0, p.Top - CaptionOffset), width, height);
        sub->setGeometry(place);
        sub->setProperty(PlacedByFileProperty, true);
        placed.emplace_back(sub, place);
      }
    }
    HideWindow(sub);
  }
  std::int32_t stacking[TagDebug + 1] = {};
  for (int tag = 1; tag <= TagDebug; ++tag) stacking[tag] = WindowPlacements[static_cast<std::size_t>(tag)].ZOrder;
  bool tooBig = false, anyShown = false;
  std::vector<QMdiSubWindow*> shownFrames;
  // The window shown last is the one on top; the area names no active window while the main window is
  // not the active window (a file dialog has just closed, or the program is starting).
  QMdiSubWindow* top = nullptr;
  // Too big is larger than the screen: the area itself may not have its final size yet (the program
  // is starting and the window manager has not yet maximised the main window). A window larger than
  // the area only is fitted into it below.
  const QScreen* screen = area.screen();
  const QSize room = screen != nullptr ? screen->size() : area.viewport()->size();
  for (int pick = 0; pick < 10; ++pick) {
    int best = 0;
    for (int tag = 1; tag <= TagDebug; ++tag)
      if (stacking[tag] > 0 && (best == 0 || stacking[tag] > stacking[best])) best = tag;
    if (best == 0) break;
    stacking[best] = 0;
    QMdiSubWindow* sub = FrameOfTag(area, best);
    if (sub == nullptr) continue;
    ShowOnTop(area, sub);
    top = sub;
    anyShown = true;
    shownFrames.push_back(sub);
  }
  // The window active at the save is the active one again, on top of the others (a window left
  // minimised there may stand above it in the stacking).
  if (activeTag >= 1 && activeTag <= TagDebug && top != nullptr && TagOfSubWindow(top) != activeTag &&
      WindowPlacements[static_cast<std::size_t>(activeTag)].ZOrder > 0)
    if (QMdiSubWindow* active = FrameOfTag(area, activeTag); active != nullptr && active->isVisible()) {
      ShowOnTop(area, active);
      top = active;
    }
  if (!anyShown)
    if (QMdiSubWindow* equations = FrameOfTag(area, TagEquations)) {
      ShowOnTop(area, equations);
      top = equations;
    }
  const int topTag = TagOfSubWindow(top);
  ActiveChildWindow = topTag >= 1 ? topTag : 1;
  // The window that comes back maximised fills the area whatever the size it returns to.
  const bool maximizeTop = maximize && top != nullptr && top->isVisible();
  for (QMdiSubWindow* sub : shownFrames)
    if (!(maximizeTop && sub == top) && (sub->height() > room.height() || sub->widget()->width() > room.width()))
      tooBig = true;
  if (tooBig) {
    // the cascade's places are the ones kept inside the area
    area.cascadeSubWindows();
    placed.clear();
  }
  if (maximizeTop) top->showMaximized();
  KeepPlacesInsideArea(area, placed);
  // The area makes a window active when the main window next becomes active (at start, or when a file
  // dialog closes): the window the file put on top is that window.
  if (top != nullptr) {
    QPointer<QMdiSubWindow> onTop(top);
    QTimer::singleShot(0, &area, [&area, onTop] {
      if (onTop.isNull() || !onTop->isVisible()) return;
      onTop->raise();
      area.setActiveSubWindow(onTop.data());
      // the Plot window on top with a surface plot current has its 3-D view over it
      if (auto* plots = qobject_cast<plots::TPlotForm*>(onTop->widget())) plots->ShowCurrent3DView();
    });
  }
  for (int tag = 1; tag <= TagDebug; ++tag) {
    QMdiSubWindow* sub = FrameOfTag(area, tag);
    TWindowPlacement& p = WindowPlacements[static_cast<std::size_t>(tag)];
    p.Maximized = sub != nullptr && sub->isMaximized();
  }
}

void CascadeWindows(QMdiArea& area) {
  area.cascadeSubWindows();
  const QSize room = area.viewport()->size();
  if (room.width() < 200 || room.height() < 150) return;
  const QSize usable(room.width() * 3 / 5, room.height() / 2);
  for (QMdiSubWindow* sub : area.subWindowList()) {
    if (!sub->isVisible() || sub->isMinimized() || sub->isMaximized()) continue;
    const QSize fits(room.width() - sub->x(), room.height() - sub->y());
    const QSize size = sub->size().expandedTo(usable).boundedTo(fits).expandedTo(QSize(UsableWidth, UsableHeight));
    if (size != sub->size()) sub->resize(size);
    FitInsideArea(sub);
  }
}

}  // namespace qor::shell
