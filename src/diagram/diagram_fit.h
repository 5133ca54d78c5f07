// Fit to screen: a diagram window scaled so that everything it draws fills its client area (less 15
// pixels each way) from its top-left corner: the background picture, the items (fonts never below 6
// points, extents measured anew), the objects (arrow heads kept within 1 to 10), the hot areas and the
// buttons of the window. A distributable program whose embedded problem asks for it fits each diagram
// window when it first paints maximised.
#pragma once

#include <cstdint>

#include "core/diagram_records.h"

namespace qor::diagram {

// Scales the window of the level whose drawn extent is given into a client area of the given size.
// With picturesOnly (Ctrl held) only the background picture is scaled. False when the extent is empty
// in either direction (nothing changes).
bool FitToScreen(TDiagram& diagram, std::int32_t level, const TIntRect& extent, std::int32_t clientWidth,
                 std::int32_t clientHeight, bool picturesOnly = false);

// Whether the window of the level is still to be fitted for the embedded problem in use of a
// distributable program: true once for each window and problem (again after the problem in use
// changed), and only when that problem's option asks for it.
bool FitPending(std::int32_t level);
// The window was fitted (its fitted extent was not empty).
void FitDone(std::int32_t level);

}  // namespace qor::diagram
