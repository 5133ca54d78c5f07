/*
 * Reads a regular grid of z values from a curve's point arrays and paints it as coloured value
 * bands with a colour scale. ReadContourGrid checks the header and fills a TContourGrid, from
 * which the drawing functions work. DrawContourBands halves each cell into two triangles,
 * TrianglePieces cuts these at the band limits through ClipAtLevel, and BandColor supplies the
 * fill. The grid holds a pointer to the curve's XValues, so the curve must stay alive and
 * unchanged while the grid is in use.
 */
#include "driver/models/plot_contour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"

namespace qor::plots {

namespace {

using TVertex = std::pair<Extended, Extended>;

// A point of a triangle with its value.
struct TValuePoint {
  Extended X = 0, Y = 0, Z = 0;
};

// The part of a convex polygon where z >= level (keepAbove) or z <= level; a cut point lies on the edge
// where the value, interpolated linearly, equals the level (the fraction kept within 0..1).
std::vector<TValuePoint> ClipAtLevel(const std::vector<TValuePoint>& poly, Extended level, bool keepAbove) {
  std::vector<TValuePoint> out;
  const std::size_t n = poly.size();
  // Both tests include the level itself, so a vertex exactly on it goes to the pieces on both
  // sides and they meet without a gap.
  auto inside = [&](const TValuePoint& p) { return keepAbove ? p.Z >= level : p.Z <= level; };
  for (std::size_t i = 0; i < n; ++i) {
    const TValuePoint& a = poly[i];
    const TValuePoint& b = poly[(i + 1) % n];
    const bool ina = inside(a), inb = inside(b);
    if (ina) out.push_back(a);
    if (ina != inb) {
      // With a.Z = 10, b.Z = 20 and level 15, t is 0.5. The test for equal values keeps the
      // division from meeting a zero.
      Extended t = b.Z == a.Z ? (level <= a.Z ? 0 : 1) : (level - a.Z) / (b.Z - a.Z);
      t = std::clamp<Extended>(t, 0, 1);
      // The cut point gets the level itself as Z, not an interpolated value, so rounding cannot
      // move it off the limit before the piece is clipped a second time.
      out.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y), level});
    }
  }
  return out;
}

}  // namespace

Extended TContourGrid::Node(std::int32_t i, std::int32_t j) const {
  // Node (0, 0) sits at index 3, behind the cell count and the x range. With Nx = 2, node (1, 2)
  // is read from index 3 + 3 * 1 + 2 = 8.
  return (*Values)[static_cast<std::size_t>(3 + (Nx + 1) * i + j)];
}

std::int32_t TContourGrid::BandOf(Extended z) const {
  if (z <= ZLow) return 0;
  if (z > ZHigh) return Levels + 1;
  // Rounding up puts a value on a limit into the lower band: with ZLow = 0 and Step = 10, z = 10
  // gives band 1 and z = 10.1 band 2. The clamp matters when Step does not divide the range: for 0
  // to 10 in steps of 3, Levels is 3, and 9.5 would otherwise give band 4.
  const Extended k = std::ceil((z - ZLow) / Step);
  return static_cast<std::int32_t>(std::clamp<Extended>(k, 1, Levels));
}

Extended TContourGrid::BandLow(std::int32_t k) const {
  if (k <= 0) return -std::numeric_limits<Extended>::infinity();
  if (k > Levels) return ZHigh;
  return ZLow + (k - 1) * Step;
}

Extended TContourGrid::BandHigh(std::int32_t k) const {
  if (k <= 0) return ZLow;
  if (k > Levels) return std::numeric_limits<Extended>::infinity();
  // The top band ends at ZHigh even when Levels * Step misses it, so the bands cover the range
  // without a hole.
  return k == Levels ? ZHigh : ZLow + k * Step;
}

bool ReadContourGrid(const TPlotCurve& curve, TContourGrid& grid, std::string& reason) {
  const std::vector<Extended>& xs = curve.XValues;
  const std::vector<Extended>& ys = curve.YValues;
  if (xs.size() < 4 || ys.size() < 6) {
    reason = "the grid header is incomplete";
    return false;
  }
  // Just the header values are tested here. Node values may be non-finite, and TrianglePieces
  // leaves out the triangles that touch them.
  for (const Extended v : {xs[0], ys[0], xs[1], xs[2], ys[1], ys[2], ys[3], ys[4], ys[5]})
    if (!std::isfinite(v)) {
      reason = "the grid header holds a value that is not a number";
      return false;
    }
  // The limits are checked before rounding, so the counts fit a 32-bit integer and NodeX and NodeY
  // never divide by zero.
  if (xs[0] < 1 || ys[0] < 1 || xs[0] > 100000 || ys[0] > 100000) {
    reason = "the cell counts are out of range";
    return false;
  }
  TContourGrid g;
  g.Nx = static_cast<std::int32_t>(std::lround(xs[0]));
  g.Ny = static_cast<std::int32_t>(std::lround(ys[0]));
  g.X1 = xs[1];
  g.X2 = xs[2];
  g.Y1 = ys[1];
  g.Y2 = ys[2];
  g.ZLow = ys[3];
  g.ZHigh = ys[4];
  g.Step = std::fabs(ys[5]);
  g.Values = &xs;
  // The last node (Nx, Ny) is element 4 + (Nx + 1) * Nx + Ny.
  const std::size_t needed = static_cast<std::size_t>(4 + (g.Nx + 1) * static_cast<std::int64_t>(g.Nx) + g.Ny);
  if (xs.size() < needed) {
    reason = "the grid holds fewer values than its cell counts need";
    return false;
  }
  if (g.Step == 0 || g.ZHigh <= g.ZLow) {
    reason = "the levels are not rising";
    return false;
  }
  const Extended steps = std::nearbyint((g.ZHigh - g.ZLow) / g.Step);
  // The negated test also turns down a NaN, and a tiny step that makes the quotient huge fails the
  // upper limit before the cast to an integer.
  if (!(steps >= 1 && steps <= MaxContourLevels)) {
    reason = "the level step gives no usable number of levels";
    return false;
  }
  g.Levels = static_cast<std::int32_t>(steps);
  // The caller's grid is written only after the last check, so a failed read leaves it as it was.
  grid = g;
  return true;
}

TRgb BandColor(std::int32_t band, std::int32_t levels, bool grey) {
  if (band <= 0) return grey ? TRgb{0, 0, 0} : TRgb{0, 0, 128};
  // Spreads bands 1 to levels + 1 over 1 to 255. With 10 levels, band 1 gives 1 and so the colour
  // (1, 0, 255), while band 11 gives 10 * 254 / 10 + 1 = 255 and so (255, 0, 1).
  const std::int32_t b = (band - 1) * 254 / std::max(levels, 1) + 1;
  const auto v = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
  if (grey) return TRgb{v, v, v};
  return TRgb{v, 0, static_cast<std::uint8_t>(std::clamp(256 - b, 0, 255))};
}

std::vector<TBandPiece> TrianglePieces(const TContourGrid& grid, const Extended (&x)[3], const Extended (&y)[3],
                                       const Extended (&z)[3]) {
  std::vector<TBandPiece> pieces;
  for (const Extended v : z)
    if (!std::isfinite(v)) return pieces;
  const Extended za = std::min({z[0], z[1], z[2]}), zc = std::max({z[0], z[1], z[2]});
  auto whole = [&](std::int32_t band) {
    TBandPiece p;
    p.Band = band;
    for (int i = 0; i < 3; ++i) p.Outline.push_back({x[i], y[i]});
    pieces.push_back(std::move(p));
  };
  if (zc <= grid.ZLow) {
    whole(0);
    return pieces;
  }
  if (za >= grid.ZHigh) {
    // A flat triangle lying exactly at ZHigh still belongs to the top band, because upper limits
    // are inclusive.
    whole(za == grid.ZHigh ? grid.Levels : grid.Levels + 1);
    return pieces;
  }
  const std::vector<TValuePoint> triangle{{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}};
  // The first band may touch the triangle in one point only: with limits 0, 10, 20 and vertex
  // values 10, 25, 25, band 1 keeps just the first vertex, and the size test below drops it.
  for (std::int32_t k = grid.BandOf(za); k <= grid.BandOf(zc); ++k) {
    std::vector<TValuePoint> piece = triangle;
    const Extended low = grid.BandLow(k), high = grid.BandHigh(k);
    if (std::isfinite(low)) piece = ClipAtLevel(piece, low, true);
    if (std::isfinite(high)) piece = ClipAtLevel(piece, high, false);
    TBandPiece p;
    p.Band = k;
    // A cut that falls on a vertex yields the same point twice. Repeats are removed here and at
    // the closing end, so the size test counts real corners.
    for (const TValuePoint& v : piece)
      if (p.Outline.empty() || p.Outline.back() != TVertex{v.X, v.Y}) p.Outline.push_back({v.X, v.Y});
    while (p.Outline.size() > 1 && p.Outline.front() == p.Outline.back()) p.Outline.pop_back();
    if (p.Outline.size() >= 3) pieces.push_back(std::move(p));
  }
  return pieces;
}

void DrawContourBands(TCanvas& target, const TContourGrid& grid, const TAxisScale& xScale,
                      const TAxisScale& yScale, const TIntRect& frame, bool grey) {
  target.SetClip(&frame);
  // No band is -1, so the first piece always sets pen and brush. Later pieces set them only when
  // the band changes.
  std::int32_t lastBand = -1;
  std::vector<TPoint> polygon;
  auto fill = [&](const TBandPiece& piece) {
    if (piece.Band != lastBand) {
      const TRgb color = BandColor(piece.Band, grid.Levels, grey);
      target.SetPen(TPenStyle::Solid, 1, color);
      target.SetBrush(TBrushStyle::Solid, color);
      lastBand = piece.Band;
    }
    polygon.clear();
    // The y axis starts at the frame's bottom with a negative length, since pixel rows grow
    // downward.
    for (const TVertex& v : piece.Outline)
      polygon.push_back({ValueToPixel(xScale, frame.Left, frame.Right - frame.Left, v.first),
                         ValueToPixel(yScale, frame.Bottom, frame.Top - frame.Bottom, v.second)});
    target.Polygon(polygon);
  };
  for (std::int32_t i = 0; i < grid.Nx; ++i) {
    const Extended xa = grid.NodeX(i), xb = grid.NodeX(i + 1);
    for (std::int32_t j = 0; j < grid.Ny; ++j) {
      const Extended ya = grid.NodeY(j), yb = grid.NodeY(j + 1);
      const Extended z00 = grid.Node(i, j), z11 = grid.Node(i + 1, j + 1);
      // The cell split along its diagonal from node (i, j) to node (i + 1, j + 1).
      const Extended lowerX[3]{xa, xb, xb}, lowerY[3]{ya, yb, ya}, lowerZ[3]{z00, z11, grid.Node(i + 1, j)};
      const Extended upperX[3]{xa, xb, xa}, upperY[3]{ya, yb, yb}, upperZ[3]{z00, z11, grid.Node(i, j + 1)};
      for (const TBandPiece& p : TrianglePieces(grid, lowerX, lowerY, lowerZ)) fill(p);
      for (const TBandPiece& p : TrianglePieces(grid, upperX, upperY, upperZ)) fill(p);
    }
  }
  target.SetClip(nullptr);
}

void DrawContourScale(TCanvas& target, const TContourGrid& grid, const TIntRect& frame, Extended drawScale,
                      bool grey, const TPlotFont& labelFont, TRgb labelColor, TIntRect& extent) {
  const std::int32_t n = grid.Levels;
  const std::int32_t frameHeight = frame.Bottom - frame.Top;
  std::int32_t h = 20;
  bool compressed = false;
  // There are n + 2 boxes, counting the two open bands. With n = 30, drawScale 1 and a frame 400
  // high, 32 * 19 = 608 does not fit, so h becomes 380 / 32, rounded to 12.
  if (static_cast<std::int64_t>(n + 2) * RoundHalfEven(20 * 0.95L * drawScale) > frameHeight) {
    h = RoundHalfEven(frameHeight * 0.95L / (n + 2) / drawScale);
    compressed = true;
  }
  const std::int32_t box = RoundHalfEven(h * drawScale);
  const std::int32_t x0 = frame.Right + RoundHalfEven(20 * drawScale);
  const std::int32_t x1 = x0 + RoundHalfEven(20 * drawScale);
  target.SetClip(nullptr);
  for (std::int32_t k = 0; k <= n + 1; ++k) {
    const TRgb color = BandColor(k, n, grey);
    target.SetPen(TPenStyle::Solid, 1, color);
    target.SetBrush(TBrushStyle::Solid, color);
    target.Rectangle(TIntRect{x0, frame.Top + k * box, x1, frame.Top + (k + 1) * box}, 0);
  }
  target.SetFont(labelFont);
  const std::int32_t labelX = x1 + RoundHalfEven(10 * drawScale);
  TIntRect last{labelX, frame.Top, labelX, frame.Top};
  // Label k stands at the top edge of box k, the limit between bands k - 1 and k. It reads ZHigh
  // for k = n + 1 and goes down by one Step per box.
  for (std::int32_t k = n + 1; k >= 1; --k) {
    // With n = 10 a shrunken scale keeps the labels for k = 11, 6 and 1.
    if (compressed && k != 1 && k != n + 1 && k != n / 2 + 1) continue;
    const std::string text = FormatNumber(TNumberFormat{StyleAutomatic, 4}, grid.ZHigh - (n + 1 - k) * grid.Step);
    const std::int32_t y = frame.Top + k * box;
    target.Text(labelX, y - target.TextHeight(text) / 2, text, labelColor);
    last = TIntRect{labelX, y, labelX, y};
  }
  extent.Right = std::max(extent.Right, last.Left + 30);
  extent.Bottom = std::max(extent.Bottom, last.Top + 10);
}

}  // namespace qor::plots
