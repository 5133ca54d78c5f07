#include "core/diagram_records.h"

#include <algorithm>

namespace qor {

namespace {
TDiagram g_diagram;
}  // namespace

TDiagram& DiagramModel() { return g_diagram; }

void ClearDiagram() { g_diagram = TDiagram{}; }

TDiagramWindowState* DiagramWindowOfLevel(TDiagram& d, std::int32_t level) {
  if (level == 0) return &d.Main;
  if (level < 0 || level > static_cast<std::int32_t>(d.HotAreas.size())) return nullptr;
  return &d.HotAreas[static_cast<std::size_t>(level - 1)].Child;
}

std::int32_t DiagramInputCount(const TDiagram& d) {
  return static_cast<std::int32_t>(
      std::count_if(d.TextItems.begin(), d.TextItems.end(), [](const TDiagramItem& i) { return i.Kind == DiagramInput; }));
}

bool DiagramHasInput(const TDiagram& d) { return DiagramInputCount(d) > 0; }

bool DiagramHasInputOrOutput(const TDiagram& d) {
  return std::any_of(d.TextItems.begin(), d.TextItems.end(),
                     [](const TDiagramItem& i) { return i.Kind == DiagramInput || i.Kind == DiagramOutput; });
}

bool DeleteHotArea(TDiagram& d, std::int32_t n) {
  if (n < 1 || n > static_cast<std::int32_t>(d.HotAreas.size())) return false;
  auto lower = [n](std::int16_t& level) {
    if (level > n) --level;
  };
  std::erase_if(d.TextItems, [n](const TDiagramItem& i) { return i.Level == n; });
  std::erase_if(d.ObjectItems, [n](const TDiagramObject& o) { return o.Object.Level == n; });
  std::erase_if(d.Buttons, [n](const TDiagramButtonRecord& b) { return b.Level == n; });
  d.HotAreas.erase(d.HotAreas.begin() + (n - 1));
  for (TDiagramItem& i : d.TextItems) lower(i.Level);
  for (TDiagramObject& o : d.ObjectItems) lower(o.Object.Level);
  for (TDiagramButtonRecord& b : d.Buttons) lower(b.Level);
  for (THotAreaInfo& h : d.HotAreas)
    if (h.OwnerLevel > n) --h.OwnerLevel;
  return true;
}

}  // namespace qor
