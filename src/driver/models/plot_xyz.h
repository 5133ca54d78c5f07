// X-Y-Z plots from a value grid: contour lines per level with their level labels, the grid written into
// the point arrays of a band curve or a 3-D surface curve, and the scale the X-Y-Z set-up suggests for a
// table column. Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/plot_records.h"
#include "driver/models/plot_gridding.h"

namespace qor::plots {

// The points where one level crosses the triangles of the grid, two per segment, in x and y of the
// curve's axis ranges. Every cell (i, j) is split along its diagonal from (i, j) to (i + 1, j + 1); a
// triangle with a node at the Infinity sentinel is skipped; at most 2 (n + 1)^2 points are kept.
void ContourLines(TPlotCurve& curve, const TValueGrid& grid, Extended level);

// The crossing of a level on the edge between (xa, ya, za) and (xb, yb, zb), clamped to the edge.
std::pair<Extended, Extended> InterpolateEdge(Extended xa, Extended ya, Extended za, Extended xb, Extended yb,
                                              Extended zb, Extended level);

// Where level labels go: the plot bounds in pixels and the x-axis label font.
struct TLabelPlace {
  std::int32_t Left = 0, Right = 0, Bottom = 0, Top = 0;
  std::int16_t FontSize = 10;
  std::int16_t Font = 0;
};

// The label of a level's curve: its value in the automatic style with 3 digits, at point k div 2 of the
// curve's k points (counted from 1), opaque, one point smaller than the axis labels.
TPlotTextItem ContourLabel(const TPlotCurve& curve, Extended level, const TLabelPlace& place);

// The contour curves of a grid: one copy of `first` per level with at least 3 points, numbered from 1
// over the kept levels, and, when `labels`, one label per kept level. Levels run from zLow by repeated
// addition of zStep while they do not exceed zHigh.
struct TContourCurves {
  std::vector<TPlotCurve> Curves;
  std::vector<TPlotTextItem> Labels;
};
TContourCurves BuildContourCurves(const TPlotCurve& first, const TValueGrid& grid, Extended zLow, Extended zHigh,
                                  Extended zStep, bool labels, const TLabelPlace& place);

// The number of contour levels L = |Round((zHigh - zLow) / zStep + 1)| and the most a plot kind takes
// (250 for colour bands, 25 else); a 3-D plot has no limit.
std::int64_t ContourLevelCount(Extended zLow, Extended zHigh, Extended zStep);
std::int64_t ContourLevelLimit(bool bands);
// The smallest acceptable step for the limit, (zHigh - zLow) / (limit - 1).
Extended SmallestContourStep(Extended zLow, Extended zHigh, bool bands);

// The node index e(i, j) (counted from 1) of a grid of n cells in the arrays of a band curve (base 4) or
// a 3-D surface curve (base 21).
inline std::int32_t GridElement(std::int32_t base, std::int32_t n, std::int32_t i, std::int32_t j) {
  return base + (n + 1) * i + j;
}

// Writes the band layout into the curve (kind 5): cell counts, the ranges from the curve's axis fields,
// the levels, the node values.
void StoreBandGrid(TPlotCurve& curve, const TValueGrid& grid, Extended zLow, Extended zHigh, Extended zStep);

// Writes the 3-D surface layout into the curve (kind 6): ranges, z range and step, the initial camera
// position (3, 4, 8), height-field scale 1, sampling -1..1, the colour range, then per node its height
// scaled to the z range and its colour value (from `colours` when given and the colour quantity is not
// z, else the height).
void StoreSurfaceGrid(TPlotCurve& curve, const TValueGrid& grid, const TValueGrid* colours, Extended zLow,
                      Extended zHigh, Extended zStep, Extended colourMin, Extended colourMax);

// The scale suggested for a table column.
struct TScaleSuggestion {
  bool HasData = false;
  Extended Min = 0, Max = 0;
  std::int32_t Intervals = 5;
  TNumberFormat Format{StyleFixed, 3};
  std::int32_t Digits = 3;
};

// Rounds the data range of `cells` (NoValue cells skipped) outward to a tidy scale. `logScale` only for
// the x and y axes. `allColumns` marks the scan of a whole table (automatic format); else
// `columnFormat` is the column's display format (an automatic one is chosen for the largest value).
TScaleSuggestion ScaleMinMax(const std::vector<Extended>& cells, bool logScale, bool allColumns,
                             TNumberFormat columnFormat);
// NiceIntervalCount: the interval count from 9 down to 3 that divides the range in tick steps g, else 5.
std::int32_t NiceIntervalCount(Extended min, Extended max, Extended g);

// The texts of the Minimum, Maximum and Interval boxes for a suggestion ("No data" and two empty texts
// without data).
struct TScaleTexts {
  std::string Min, Max, Interval;
};
TScaleTexts ScaleTexts(const TScaleSuggestion& s);

}  // namespace qor::plots

namespace qor::plots {

// What the X-Y-Z Plot Setup dialog keeps from one use to the next while the program runs: the Resolution
// position, "2-D table data", the kind of plot (colour bands, 3-D) and the legend box.
inline std::int32_t ContourResolution = 30;
inline bool ContourFromTable = false;
inline bool ContourBands = false;
inline bool Contour3D = false;
inline bool ContourLabels = true;

// ---- Gathering the points of an X-Y-Z plot from table cells ----

// The cell of a table column in a table row (NoValue when empty).
using TCellReader = std::function<Extended(std::int32_t row)>;

// A gathering that failed: the message id and its first parameter (0 when it succeeded).
struct TGatherOutcome {
  std::int32_t Message = 0;
  std::string Param;
};

// 3-column data: rows firstRow..lastRow (table rows) of the x, y, z and, when given, colour columns. An
// empty cell fails with "Missing data in row %%1", the row as the table shows it (row - rowOffset).
TGatherOutcome CollectColumnData(const std::vector<TCellReader>& columns, std::int32_t firstRow,
                                 std::int32_t lastRow, std::int32_t rowOffset, TScatteredData& data);

// 2-D table data: the cells of the columns firstColumn..lastColumn (1-based positions in `columns`) and
// rows firstRow..lastRow, column by column and rows inside; x runs over the curve's x range by column
// position, y over its y range by row, both by their logarithms on a log axis. Fewer than 20 cells fail
// with "not enough data"; an empty cell with "Missing data in row %%1".
TGatherOutcome CollectTableGridData(const std::vector<TCellReader>& columns, std::int32_t firstColumn,
                                    std::int32_t lastColumn, std::int32_t firstRow, std::int32_t lastRow,
                                    std::int32_t rowOffset, const TPlotCurve& curve, TScatteredData& data);

// A 3-D plot on a log axis is drawn over the decimal logarithms: the range fields of the curve and the
// point coordinates of that axis are replaced by their logarithms.
void TakeDecimalLogs(TPlotCurve& curve, TScatteredData& data);

// ---- Axis titles and legend texts ----

// What the titles of an X-Y-Z plot are made of.
struct TXyzTitleTexts {
  std::string XName, YName, ZName, ColorName;      // the chosen names
  std::string XUnits, YUnits, ZUnits, ColorUnits;  // the variables' units (Parametric tables); empty: none
  std::string XMinText, XMaxText, YMinText, YMaxText, ZMinText, ZMaxText;  // the range boxes as typed
  Extended ColorMin = 0, ColorMax = 0;  // the suggested range of the colour variable
  bool ColourDiffers = false;           // the colour variable is not the z variable
  bool TableData = false;               // 2-D table data: the titles are "Column" and "Row"
  bool Legend = true;                   // 3-D plots: the legend box is checked
};

// A colour-band plot that shows its colour scale right of the frame has its tool bar placed right of the
// scale's labels, not over them.
void KeepToolBarClearOfScale(TPlotRecord& plot);

// Where the legend texts of a 3-D plot begin (below the Plot window's tab row) and the distance of one
// line from the next for a font of that point size.
std::int32_t LegendTop();
std::int32_t LegendLineStep(std::int32_t pointSize);

// The width of a value written in the y format of a curve (YStyle 1 fixed, 3 automatic, else
// exponential; YDigits digits), in pixels, plus 20.
std::int32_t NumberLabelWidth(const TPlotCurve& curve, Extended value);

// Puts on the plot the axis titles of a 2-D X-Y-Z plot (first curve of kind 4 or 5): the x title below
// the frame and the vertical y title left of the y labels, bold, in the axis labels' fonts and sizes;
// or, for a 3-D plot (kind 6) with the legend box checked, the legend texts at the top left that name
// the range of each axis ("x-axis: 0 < x < 1" ...) and of the colour variable when it is not z.
void AddXyzTitles(TPlotRecord& plot, const TXyzTitleTexts& texts);

// ---- Building the plot from the gathered points ----

// Grid cells by plot kind and the Resolution position (20..41): 3-D 100, bands 39..50, lines 74..100.
std::int32_t XyzGridCells(std::int32_t kind, std::int32_t resolution);

struct TXyzBuildRequest {
  std::int32_t Resolution = 30;   // the Resolution bar
  std::int32_t Smoothing = 0;     // the Smoothing bar, 0..5
  Extended ZLow = 0, ZHigh = 1, ZStep = 0.1L;
  Extended ZMin = 0, ZMax = 1;    // the suggested z range (the colour range of a surface without colours)
  Extended ColorMin = 0, ColorMax = 0;  // the suggested colour range of a 3-D plot
  bool ColourIsZ = true;          // a 3-D plot coloured by its own z
  bool Labels = true;             // "Label contours" / "Include legend"
  TLabelPlace Place;
};

struct TXyzBuildOutcome {
  TGridStatus Status = TGridStatus::Done;
  std::int32_t Message = 0;       // a failure's message id
  bool Empty = false;             // lines: no level gave a curve
};

// Thins the gathered points, grids them and replaces the plot's curves (the first is the template of
// kind 4, 5 or 6 with its axis fields set) by the contour curves and their labels, the band grid (with
// the colour scale shown when Labels) or the 3-D surface grid.
TXyzBuildOutcome BuildXyzPlot(TPlotRecord& plot, TScatteredData data, const TXyzBuildRequest& request,
                              const TGridProgress& progress = {});

}  // namespace qor::plots
