// The child diagram windows: a hot area is a rectangle of a diagram window that opens the child window
// of its level (hot area n opens level n), and a child window can hold hot areas of its own, so the
// diagram is a tree of windows. The child windows are made hidden when first needed, follow the
// hot-area list (captions; windows of hot areas that are gone are closed), and carry the Home and Up a
// Level buttons back to the main window and to the window they were opened from.
#pragma once

#include <cstdint>

#include "core/diagram_records.h"

namespace qor::diagram {

class TDiagramForm;

// The diagram window of a level: the main window (0) or the child window of hot area n, made hidden on
// first use (client 400 x 200, captioned with the hot area's name or "Input Parameters"); nullptr for a
// level beyond the hot areas or before the main window was installed.
TDiagramForm* DiagramFormOfLevel(std::int32_t level);

// The enabled hot area of the level under the point (the last one in list order), 1-based, or -1.
std::int32_t HotAreaAt(const TDiagram& diagram, std::int32_t level, TIntPoint point);

// Shows and raises the child window of hot area n opened from the window of level `from`: the hot
// area's owner level and the child's parent level become `from`. False when n is no hot area.
bool OpenHotArea(std::int32_t n, std::int32_t from);

// Home: shows and raises the main Diagram window and hides the child window.
void GoHome(TDiagramForm& child);
// Up a Level: shows and raises the window the child's hot area lies in (the main window when that is
// level 0) and hides the child window.
void GoUpALevel(TDiagramForm& child);

// The child windows follow the hot-area list: captions renewed, windows beyond the list closed.
void SyncChildWindows();

}  // namespace qor::diagram
