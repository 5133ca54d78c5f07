/*
 * Keeps one child diagram window for each hot area that has been opened, and moves between them. A
 * level is a hot area's number from 1, stored at index level - 1, and level 0 is the main window.
 * DiagramFormOfLevel creates a child on first request; OpenHotArea records the level it was opened
 * from, which GoUpALevel later follows back. SyncChildWindows brings the open children in line
 * after the list of hot areas has changed.
 */
#include "diagram/diagram_children.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <map>

#include "core/message_ids.h"
#include "core/messages.h"
#include "diagram/diagram_window.h"
#include "platform/text_codec.h"

namespace qor::diagram {

namespace {

// A QPointer turns null when Qt destroys its form, so an entry may outlive its window but cannot
// dangle.
std::map<std::int32_t, QPointer<TDiagramForm>>& Children() {
  static std::map<std::int32_t, QPointer<TDiagramForm>> children;
  return children;
}

QString CaptionOf(std::int32_t level) {
  const TDiagram& d = DiagramModel();
  // The level must already lie between 1 and the number of hot areas.
  const std::string& name = d.HotAreas[static_cast<std::size_t>(level - 1)].Name;
  return name.empty() ? platform::FromWindows1252(MessageTextOf(msg::InputParameters)) : platform::FromWindows1252(name);
}

}  // namespace

TDiagramForm* DiagramFormOfLevel(std::int32_t level) {
  TDiagramForm* main = DiagramWindow();
  if (level == 0 || main == nullptr) return main;
  if (level < 0 || level > static_cast<std::int32_t>(DiagramModel().HotAreas.size())) return nullptr;
  // Indexing the map adds an empty entry for a new level; if no form can be made, SyncChildWindows
  // drops it later.
  QPointer<TDiagramForm>& child = Children()[level];
  if (child.isNull()) {
    QMdiArea* area = main->Frame() != nullptr ? main->Frame()->mdiArea() : nullptr;
    if (area == nullptr) return nullptr;
    child = new TDiagramForm(area, main->RunCommand(), level, CaptionOf(level));
    const THotAreaInfo& hot = DiagramModel().HotAreas[static_cast<std::size_t>(level - 1)];
    if (child->Frame() != nullptr && hot.ChildWidth > 0 && hot.ChildHeight > 0) {
      child->Frame()->move(hot.ChildLeft, hot.ChildTop);
      // A stored size of 300 by 500 opens as 400 by 500.
      child->Frame()->resize(std::max<int>(hot.ChildWidth, 400), std::max<int>(hot.ChildHeight, 200));
    }
    child->SyncControls();
  }
  return child.data();
}

std::int32_t HotAreaAt(const TDiagram& d, std::int32_t level, TIntPoint p) {
  // Counts down, so where areas overlap the one later in the list wins.
  for (std::int32_t n = static_cast<std::int32_t>(d.HotAreas.size()); n >= 1; --n) {
    const THotAreaInfo& h = d.HotAreas[static_cast<std::size_t>(n - 1)];
    if (h.OwnerLevel != level || !h.Enabled) continue;
    const TIntRect& a = h.Area;
    // The corners may be stored in either order and the edges belong to the area: Left 50 and
    // Right 10 cover 10 to 50.
    if (p.X >= std::min(a.Left, a.Right) && p.X <= std::max(a.Left, a.Right) && p.Y >= std::min(a.Top, a.Bottom) &&
        p.Y <= std::max(a.Top, a.Bottom))
      return n;
  }
  return -1;
}

bool OpenHotArea(std::int32_t n, std::int32_t from) {
  TDiagram& d = DiagramModel();
  if (n < 1 || n > static_cast<std::int32_t>(d.HotAreas.size())) return false;
  TDiagramForm* child = DiagramFormOfLevel(n);
  if (child == nullptr) return false;
  // The origin is stored in the model and in the form before the child is activated.
  d.HotAreas[static_cast<std::size_t>(n - 1)].OwnerLevel = from;
  child->ParentLevel = from;
  child->Show();
  child->BringToFront();
  child->FormActivate();
  return true;
}

void GoHome(TDiagramForm& child) {
  if (TDiagramForm* main = DiagramWindow()) {
    main->Show();
    main->BringToFront();
    main->FormActivate();
  }
  if (child.WindowLevel() != 0) child.Hide();
}

void GoUpALevel(TDiagramForm& child) {
  const TDiagram& d = DiagramModel();
  const std::int32_t level = child.WindowLevel();
  std::int32_t owner = 0;
  if (level >= 1 && level <= static_cast<std::int32_t>(d.HotAreas.size()))
    owner = d.HotAreas[static_cast<std::size_t>(level - 1)].OwnerLevel;
  TDiagramForm* up = DiagramFormOfLevel(owner);
  if (up == nullptr) up = DiagramWindow();
  // The child itself is excluded, as it would be raised here and hidden just below.
  if (up != nullptr && up != &child) {
    up->Show();
    up->BringToFront();
    up->FormActivate();
  }
  if (level != 0) child.Hide();
}

void SyncChildWindows() {
  const auto count = static_cast<std::int32_t>(DiagramModel().HotAreas.size());
  for (auto it = Children().begin(); it != Children().end();) {
    if (it->second.isNull()) {
      it = Children().erase(it);
      continue;
    }
    TDiagramForm* child = it->second.data();
    // With two hot areas left, the window of level 3 is removed. Its deletion waits for the event
    // loop, so the entry is erased right away.
    if (it->first > count) {
      child->Hide();
      if (child->Frame() != nullptr)
        child->Frame()->deleteLater();
      else
        child->deleteLater();
      it = Children().erase(it);
      continue;
    }
    if (child->Frame() != nullptr) child->Frame()->setWindowTitle(CaptionOf(it->first));
    child->SyncControls();
    ++it;
  }
}

}  // namespace qor::diagram
