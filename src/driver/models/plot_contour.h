// Colour bands of an X-Y-Z plot: a curve of kind 5 carries a regular grid of z values in its point
// arrays (cell counts, x and y ranges, the levels, then the node values). Every grid cell is split into
// two triangles and each triangle is filled piecewise with the colours of the value bands it crosses;
// a colour scale with labelled band limits can stand right of the frame. Qt-free; drawn on the plot
// drawing target by plot_painting.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/plot_records.h"
#include "driver/models/plot_axes.h"
#include "driver/models/canvas.h"

namespace qor::plots {

// The grid of a band curve, read from its point arrays (elements counted from 1 in the comments).
struct TContourGrid {
  std::int32_t Nx = 0, Ny = 0;     // cells along x and y (element 1 of XValues and of YValues)
  Extended X1 = 0, X2 = 0;         // elements 2 and 3 of XValues
  Extended Y1 = 0, Y2 = 0;         // elements 2 and 3 of YValues
  Extended ZLow = 0, ZHigh = 0;    // elements 4 and 5 of YValues
  Extended Step = 0;               // element 6 of YValues
  std::int32_t Levels = 0;         // N = |Round((ZHigh - ZLow) / Step)|, the number of level steps
  const std::vector<Extended>* Values = nullptr;  // XValues; node (i, j) at element 4 + (Nx + 1) * i + j

  Extended Node(std::int32_t i, std::int32_t j) const;
  Extended NodeX(std::int32_t i) const { return X1 + static_cast<Extended>(i) / Nx * (X2 - X1); }
  Extended NodeY(std::int32_t j) const { return Y1 + static_cast<Extended>(j) / Ny * (Y2 - Y1); }
  // The band of a value: 0 below ZLow, Levels + 1 above ZHigh, else k with the value in
  // (ZLow + (k - 1) * Step, ZLow + k * Step].
  std::int32_t BandOf(Extended z) const;
  // The lower and upper limit of band k (band 0 and band Levels + 1 are open at one end).
  Extended BandLow(std::int32_t k) const;
  Extended BandHigh(std::int32_t k) const;
};

// The most level steps a band curve may carry; more cannot be told apart in colour or drawn in a scale.
inline constexpr std::int32_t MaxContourLevels = 10000;

// Reads the grid of a band curve. Returns false with a reason when the arrays are too short for the cell
// counts they name, a count is below 1, a range or the levels are not finite, or the step gives no
// level count in 0..MaxContourLevels.
bool ReadContourGrid(const TPlotCurve& curve, TContourGrid& grid, std::string& reason);

// The colour of band k of a grid with `levels` steps: band 0 navy, band k >= 1 from blue (k = 1) to red
// (k = levels + 1); greys (band 0 black) when printing without colour.
TRgb BandColor(std::int32_t band, std::int32_t levels, bool grey);

// One filled piece of a triangle: its band and its outline in values (x, y).
struct TBandPiece {
  std::int32_t Band = 0;
  std::vector<std::pair<Extended, Extended>> Outline;
};
// The pieces of the triangle (x, y, z)[3] of a grid: the whole triangle when it lies at or below the
// lowest level or at or above the highest, else the parts between neighbouring levels. A vertex with a
// value that is not finite gives no pieces.
std::vector<TBandPiece> TrianglePieces(const TContourGrid& grid, const Extended (&x)[3], const Extended (&y)[3],
                                       const Extended (&z)[3]);

// Fills every cell of the grid on the target, clipped to the frame. Pen and brush take each band's
// colour, so neighbouring pieces show no seams.
void DrawContourBands(TCanvas& target, const TContourGrid& grid, const TAxisScale& xScale,
                      const TAxisScale& yScale, const TIntRect& frame, bool grey);
// Draws the colour scale right of the frame (unclipped): one box per band, band 0 at the top, and the
// band limits labelled in `labelFont` and `labelColor` (only the first, middle and last limit when the
// boxes had to shrink to fit the frame); grows `extent` past the last label.
void DrawContourScale(TCanvas& target, const TContourGrid& grid, const TIntRect& frame, Extended drawScale,
                      bool grey, const TPlotFont& labelFont, TRgb labelColor, TIntRect& extent);

}  // namespace qor::plots
