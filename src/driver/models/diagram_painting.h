// The drawing of one diagram window on a drawing target: its drawing objects, its text, input and
// output items with their names, values and units, the frames of inputs and selected elements, and the
// extent of everything drawn (the scroll range). Output values are read from the variables at every
// drawing. Qt-free: the window paints through the QPainter target, tests record the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/diagram_records.h"
#include "driver/models/canvas.h"

namespace qor::diagram {

struct TDiagramPaintOptions {
  std::int32_t Level = 0;         // the window's level
  bool EditMode = false;          // the tool panel is shown: selection handles are drawn
  bool SolutionCurrent = false;   // the variables hold a solution of the current equations
  bool Distributable = false;     // a distributable program shows no help lines
  bool MeasureOnly = false;       // measure the items' extents and draw nothing
  bool Printing = false;          // no selection frames or handles
  TIntPoint Scroll{};             // scroll positions, subtracted from every coordinate
  // Names drawn in the variable-name notation (the Display subscripts preference): subscripts after
  // "_", array indexes as subscripts, superscripts in units after "^"; off, every text is drawn plain.
  bool FormattedNames = false;
  // Draws the content of a picture or rich-text box, or a window's background picture, into its
  // rectangle (window coordinates). Unset: the rectangle is framed with a note that its content is not
  // drawn on this target.
  std::function<void(const TDiagramObject&, const TIntRect&)> DrawContent;
  std::function<void(const TDiagramPicture&, const TIntRect&)> DrawBackground;
};

// Paints the window of the given level and returns the extent of what it drew (diagram coordinates).
// Items get their measured Bounds, NameWidth and UnitsWidth. An empty main window shows the three lines
// of help text instead.
TIntRect PaintDiagram(TCanvas& target, TDiagram& diagram, const TDiagramPaintOptions& options);

// The text an output item shows: "????" when its variable does not exist or is not used by a current
// solution; otherwise its value in its display format, with units and name as the item asks. Stale is
// set when the value is not a current solution (drawn grey).
std::string OutputText(const TDiagramItem& item, bool solutionCurrent, bool& stale);

// The font of an item.
TCanvasFont ItemFont(const TDiagramItem& item);

// The part of an input item that is typed in: its rectangle in diagram coordinates (left after the
// name part, as wide as the value text), as drawn last.
TIntRect InputValueRect(TCanvas& target, const TDiagramItem& item);

// The input item of the level under the point (diagram coordinates), or -1.
std::int32_t InputItemAt(const TDiagram& diagram, std::int32_t level, TIntPoint point);

}  // namespace qor::diagram
