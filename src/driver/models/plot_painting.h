// Drawing a whole plot on a plot drawing target: the window background and the frame, every curve with
// its scales (ticks, labels, grid and zero lines), its line (straight, separate segments or spline,
// in the line kinds), error bars and symbols, then the drawing objects and the text items with their
// markup and legend samples. The same code draws on the screen, into pictures and for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/plot_records.h"
#include "driver/models/plot_axes.h"
#include "driver/models/canvas.h"

namespace qor::plots {

// The options of one drawing pass.
struct TPlotDrawOptions {
  Extended DrawScale = 1;     // 1 on the screen
  bool CopyDrawing = false;   // drawing for a copy or a picture file: no selection marks, explicit clipping
  bool DisplaySubscripts = true;
  char ArgumentSeparator = ',';
  std::int32_t TabRowBottom = 0;  // text items never rise above it
  // Printing without colour (or copying without colour): curves, symbols, error bars, legend samples
  // and every text are drawn in black, drawing objects in grey and colour bands in greys.
  bool Grey = false;
  // Drawing on a printed page: the window's background is left out.
  bool Printing = false;
  // Drawing the objects over the 3-D view's picture: lines and arrows get a white edge, so that their
  // heads show on a surface of any shade (a grey surface took grey heads out of sight).
  bool OverPicture = false;
  // When set, receives the frame grown by the scales drawn round it (tick labels, the colour scale of
  // colour bands): what a window part laid over the plot must keep clear of.
  TIntRect* ScalesExtent = nullptr;
};

// The pen of a pen code: style and width (codes 1 to 6 the line kinds, 15 thin grid, 16 dotted grid).
struct TPlotPen {
  TPenStyle Style = TPenStyle::Solid;
  std::int32_t Width = 1;
  bool Plain = true;  // drawn with plain line drawing; else dashed by the dash routine with a solid pen
};
TPlotPen PlotPen(std::int32_t code, Extended drawScale);

// The outline points of a symbol kind (1 to 15; kinds above 21 are reduced by 21 first) centred at
// (x, y) with half-size r; a circle gives its bounding box's corners.
std::vector<TPoint> SymbolOutline(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t r);
std::int32_t ReducedSymbol(std::int32_t kind);

// The head of an arrow at `head` of the line from `tail`, by arrow type: 1 a triangle filled in the
// colour, 2 the triangle filled white (outlined with the pen), 3 a disc of radius size x scale about
// the tip, 4 the notched head filled in the colour; 0 and others nothing. The brush is left solid.
void DrawArrowHead(TCanvas& target, TPoint tail, TPoint head, Extended size, TRgb color, std::int32_t style,
                   Extended scale);

// Draws one plot. Returns the extent: the frame grown by every object and text item drawn.
TIntRect DisplayPlot(TCanvas& target, TPlotRecord& plot, const TPlotDrawOptions& options);
// Draws only the plot's drawing objects and then its text items (the 3-D view draws them over its
// picture). Returns their extent.
TIntRect DrawObjectsAndTextItems(TCanvas& target, TPlotRecord& plot, const TPlotDrawOptions& options);

// Draws one text item of the plot as the plot draws it (its variable's text, the opaque background, the
// text with its markup, the legend sample of its curve and the frame); the item's bounds take the
// measured size when right or bottom is 999.
void DrawPlotTextItem(TCanvas& target, TPlotRecord& plot, TPlotTextItem& item, const TPlotDrawOptions& options);
// The text of an item that shows a main-program variable, rebuilt from the variable's name, value (in
// its display format) and units when the item updates itself or has not been built yet ("~"). False
// (the text left alone) for a literal item or a variable that no longer exists.
bool RefreshVariableText(TPlotTextItem& item);

// Measures (draw = false) or draws a text item with its markup; the item's bounds take the measured
// size when right or bottom is 999, and its Style takes the bold, italic and underline toggles.
void LayoutText(TCanvas& target, TPlotTextItem& item, bool draw, const TPlotDrawOptions& options);

}  // namespace qor::plots
