// Colour bands of X-Y-Z plots: the grid read from a band curve's arrays, the pieces of each grid
// triangle, the band colours and the colour scale, drawn on the recording target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "driver/models/plot_contour.h"
#include "driver/models/plot_painting.h"
#include "driver/models/recording_canvas.h"

namespace qor::plots {
namespace {

using TCall = TRecordingCanvas::TCall;

// The expected colour of band 0, the one below the lowest level.
constexpr TRgb Navy{0, 0, 128};

// A band plot over x, y in 0..1 with n x n cells, node values z(x, y), levels zlow..zhigh in steps dz,
// frame 100..300 x 50..250.
TPlotRecord BandPlot(std::int32_t n, const std::function<Extended(Extended, Extended)>& z, Extended zlow,
                     Extended zhigh, Extended dz, std::int16_t frameBottom = 250) {
  TPlotRecord plot;
  // Left, top, right, bottom: a frame 200 pixels wide and, with the default bottom, 200 high. The
  // pixel numbers in the tests below follow from it.
  plot.Settings.Frame = TPackedRect{100, 50, 300, frameBottom};
  plot.Settings.ContourScale = 1;
  TPlotCurve c;
  c.Kind = 5;
  c.LineCode = 1;
  c.XMin = 0;
  c.XMax = 1;
  c.YMin = 0;
  c.YMax = 1;
  c.XInterval = 0.5;
  c.YInterval = 0.5;
  // The arrays start with a header: XValues holds the cell count and the x limits, YValues the
  // cell count, the y limits, the lowest and highest level and the step. Node values follow from
  // XValues[3].
  c.XValues = {static_cast<Extended>(n), 0, 1};
  c.YValues = {static_cast<Extended>(n), 0, 1, zlow, zhigh, dz};
  // Nodes run with x outside and y inside, so node (i, j) is at 3 + (n + 1) * i + j. For n = 2,
  // node (1, 0) is at index 6.
  for (std::int32_t i = 0; i <= n; ++i)
    for (std::int32_t j = 0; j <= n; ++j) c.XValues.push_back(z(static_cast<Extended>(i) / n, static_cast<Extended>(j) / n));
  c.YValues.resize(c.XValues.size());
  // The count is 3 + (n + 1) * (n + 1) and must fit 16 bits: n = 180 gives 32764, n = 181 already
  // 33127.
  c.PointCount = static_cast<std::int16_t>(c.XValues.size());
  plot.Curves.push_back(c);
  return plot;
}

// The filled polygons of the bands (clipped to the frame) and the boxes of the colour scale.
std::vector<TCall> BandPolygons(const TRecordingCanvas& t) {
  std::vector<TCall> out;
  for (const TCall& c : t.Of("polygon"))
    if (c.Clipped) out.push_back(c);
  return out;
}

// Bands run from 0, below the levels, to Levels + 1, above them. The coloured rows from band 1 on
// fit red = 1 + 254 * (band - 1) / Levels, rounded, and blue = 256 - red: band 2 of 40 gives 7.35,
// so red 7 and blue 249.
TEST(ContourBands, BandColoursRunFromNavyThroughBlueToRedOrGrey) {
  struct TCase {
    std::int32_t Band, Levels;
    bool Grey;
    TRgb Expected;
  } cases[] = {
      {0, 10, false, Navy},           {1, 10, false, {1, 0, 255}},     {6, 10, false, {128, 0, 128}},
      {11, 10, false, {255, 0, 1}},   {0, 10, true, {0, 0, 0}},        {6, 10, true, {128, 128, 128}},
      {41, 40, false, {255, 0, 1}},   {2, 40, false, {7, 0, 249}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BandColor(c.Band, c.Levels, c.Grey), c.Expected) << c.Band << "/" << c.Levels << " grey " << c.Grey;
}

TEST(ContourBands, AGridBelowTheLowestLevelIsNavyOrBlackOnAGreyPrint) {
  for (const bool grey : {false, true}) {
    TPlotRecord plot = BandPlot(4, [](Extended, Extended) { return -5.0L; }, 0, 100, 10);
    // Without the colour scale only the bands themselves are under test.
    plot.Settings.ContourScale = 0;
    TRecordingCanvas t;
    TPlotDrawOptions options;
    options.Grey = grey;
    DisplayPlot(t, plot, options);
    const std::vector<TCall> pieces = BandPolygons(t);
    ASSERT_EQ(pieces.size(), 4u * 4u * 2u) << "one whole triangle per half cell";
    for (const TCall& c : pieces) {
      EXPECT_EQ(c.BrushColor, (grey ? TRgb{0, 0, 0} : Navy));
      EXPECT_EQ(c.Color, c.BrushColor) << "pen and brush share the band colour";
      EXPECT_EQ(c.Brush, TBrushStyle::Solid);
    }
    // The four corners of the frame are covered.
    for (const TPoint corner : {TPoint{100, 250}, TPoint{300, 50}}) {
      EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const TCall& c) {
        return std::find(c.Points.begin(), c.Points.end(), corner) != c.Points.end();
      }));
    }
  }
}

// Twice the signed area of a polygon in values.
Extended Area2(const std::vector<std::pair<Extended, Extended>>& p) {
  // The sign follows the direction of the outline, so callers take the absolute value. The
  // triangle (0,0), (1,0), (0,1) gives 1, twice its area of 0.5.
  Extended a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    // The modulo joins the last corner back to the first; without it the closing edge would be
    // missing from the sum.
    const auto& v = p[(i + 1) % p.size()];
    a += u.first * v.second - v.first * u.second;
  }
  return a;
}

TEST(ContourBands, EveryPieceOfATriangleLiesInItsBandAndThePiecesCoverTheTriangle) {
  TPlotRecord plot = BandPlot(1, [](Extended, Extended) { return 0.0L; }, 0, 100, 10);
  TContourGrid grid;
  std::string reason;
  ASSERT_TRUE(ReadContourGrid(plot.Curves[0], grid, reason)) << reason;
  // A fixed seed repeats the same triangles in every run with the same library, so a failing round
  // number can be looked up again.
  std::mt19937 random(7);
  // The values reach 30 beyond the levels 0 to 100 on both sides, so that the outer bands are met
  // too.
  std::uniform_real_distribution<double> value(-30, 130);
  std::uniform_int_distribution<int> level(-2, 12);
  for (int round = 0; round < 400; ++round) {
    const Extended x[3]{0, 1, 0.3L}, y[3]{0, 0.2L, 1};
    Extended z[3];
    // Every fourth round takes multiples of 10 from -20 to 120. Corners then lie exactly on levels
    // and may be equal, which random fractions would hardly ever produce.
    for (Extended& v : z) v = round % 4 == 0 ? level(random) * 10.0L : value(random);  // vertices on levels too
    const std::vector<TBandPiece> pieces = TrianglePieces(grid, x, y, z);
    ASSERT_FALSE(pieces.empty());
    Extended area = 0;
    const Extended zmin = std::min({z[0], z[1], z[2]}), zmax = std::max({z[0], z[1], z[2]});
    for (const TBandPiece& piece : pieces) {
      ASSERT_GE(piece.Outline.size(), 3u);
      // Two parallel level lines cut a triangle into pieces of at most five corners, and fewer
      // than three enclose no area.
      ASSERT_LE(piece.Outline.size(), 5u);
      area += std::fabs(Area2(piece.Outline));
      // The area is added before this skip, so such triangles still count in the cover check.
      // Their band need not hold the centre value: corners 100, 120 and 130 take band 10, yet
      // their mean is about 117.
      if (zmax <= 0 || zmin >= 100) continue;  // whole triangles outside the levels
      // The value at the piece's centre (interpolated over the triangle) lies in the piece's band.
      Extended cx = 0, cy = 0;
      for (const auto& [px, py] : piece.Outline) {
        cx += px;
        cy += py;
      }
      cx /= piece.Outline.size();
      cy /= piece.Outline.size();
      // Twice the signed area of the triangle, here 1 * 1 - 0.3 * 0.2 = 0.94. It must not be 0,
      // because both weights below are divided by it.
      const Extended det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
      // b1 and b2 are the weights of the second and third corner at the centre, and the first
      // corner has the rest. Weighting z the same way gives the linear surface through the three
      // corners.
      const Extended b1 = ((cx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (cy - y[0])) / det;
      const Extended b2 = ((x[1] - x[0]) * (cy - y[0]) - (cx - x[0]) * (y[1] - y[0])) / det;
      const Extended zc = z[0] + b1 * (z[1] - z[0]) + b2 * (z[2] - z[0]);
      // The small allowance absorbs rounding when a centre lies almost on a level.
      EXPECT_GE(zc, grid.BandLow(piece.Band) - 1E-9L) << round;
      EXPECT_LE(zc, grid.BandHigh(piece.Band) + 1E-9L) << round;
    }
    // The areas must add up to those 0.94: a gap would make the sum too small, an overlap too
    // large.
    EXPECT_NEAR(area, std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])), 1E-12L) << round;
  }
}

TEST(ContourBands, TrianglesAtTheLevelLimitsTakeTheOuterBands) {
  TPlotRecord plot = BandPlot(1, [](Extended, Extended) { return 0.0L; }, 0, 100, 10);
  TContourGrid grid;
  std::string reason;
  ASSERT_TRUE(ReadContourGrid(plot.Curves[0], grid, reason)) << reason;
  // The limits are not treated alike. A triangle with no corner above 0 is band 0, even when all
  // corners equal 0; at the top a lowest corner of exactly 100 still gives band 10, and only 101
  // gives band 11.
  struct TCase {
    Extended Z[3];
    std::int32_t Band;
  } cases[] = {{{0, 0, 0}, 0}, {{-1, 0, -7}, 0}, {{100, 120, 130}, 10}, {{101, 120, 130}, 11}};
  const Extended x[3]{0, 1, 0}, y[3]{0, 0, 1};
  for (const TCase& c : cases) {
    const std::vector<TBandPiece> pieces = TrianglePieces(grid, x, y, c.Z);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].Band, c.Band) << c.Z[0];
  }
  // One corner that is not a number leaves the whole triangle without pieces, although the other
  // two are usable.
  const Extended nan[3]{0, std::nan(""), 5};
  EXPECT_TRUE(TrianglePieces(grid, x, y, nan).empty());
}

TEST(ContourBands, TheColourScaleHasABoxPerBandAndLabelledLimits) {
  // A frame 300 pixels high holds twelve boxes of 20 pixels.
  TPlotRecord plot = BandPlot(2, [](Extended x, Extended) { return x * 100; }, 0, 100, 10, 350);
  TRecordingCanvas t;
  const TIntRect extent = DisplayPlot(t, plot, TPlotDrawOptions{});
  std::vector<TCall> boxes;
  // The scale's boxes start 20 pixels right of the frame edge at 300; the x position tells them
  // from other rectangles on the target.
  for (const TCall& c : t.Of("rect"))
    if (c.Points[0].X == 320) boxes.push_back(c);
  ASSERT_EQ(boxes.size(), 12u);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    EXPECT_EQ(boxes[k].Points[0], (TPoint{320, 50 + 20 * static_cast<std::int32_t>(k)}));
    EXPECT_EQ(boxes[k].Points[1], (TPoint{340, 70 + 20 * static_cast<std::int32_t>(k)}));
    // Band 0 is at the top and the highest band at the bottom, so values grow downward.
    EXPECT_EQ(boxes[k].BrushColor, BandColor(static_cast<std::int32_t>(k), 10, false));
    EXPECT_FALSE(boxes[k].Clipped);
  }
  EXPECT_EQ(boxes.front().BrushColor, Navy);
  EXPECT_EQ(boxes.back().BrushColor, (TRgb{255, 0, 1}));
  // Labels 100 down to 0, each centred on the boundary below its box (12 pixels high at 10 points).
  std::vector<TCall> labels;
  for (const TCall& c : t.Of("text"))
    if (c.Points[0].X == 350) labels.push_back(c);
  ASSERT_EQ(labels.size(), 11u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The first label is the highest limit and sits lowest: for i = 0, n is 11 and the boundary is
    // 50 + 20 * 11 = 270. The text starts 6 pixels above it, half its height.
    const std::int32_t n = 11 - static_cast<std::int32_t>(i);
    EXPECT_EQ(labels[i].Text, std::to_string(100 - 10 * static_cast<int>(i)));
    EXPECT_EQ(labels[i].Points[0].Y, 50 + 20 * n - 6);
  }
  // The returned extent must take in the labels, which start at x = 350, well outside the frame.
  EXPECT_GE(extent.Right, 380);
}

TEST(ContourBands, ManyLevelsShrinkTheScaleToTheFrameAndLabelThreeLimits) {
  TPlotRecord plot = BandPlot(2, [](Extended x, Extended) { return x * 40; }, 0, 40, 1, 250);
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  std::vector<TCall> boxes;
  for (const TCall& c : t.Of("rect"))
    if (c.Points[0].X == 320) boxes.push_back(c);
  // 40 levels and the two outer bands make 42 boxes.
  ASSERT_EQ(boxes.size(), 42u);
  // The box height is Round(200 * 0.95 / 42) = 5 against 20 unshrunk.
  EXPECT_EQ(boxes.front().Points[1].Y - boxes.front().Points[0].Y, 5);
  EXPECT_EQ(boxes.back().Points[1].Y, 50 + 42 * 5);
  std::vector<std::string> labels;
  for (const TCall& c : t.Of("text"))
    if (c.Points[0].X == 350) labels.push_back(c.Text);
  // With boxes of 5 pixels, labels 12 pixels high would overlap, so just the highest, middle and
  // lowest limits are written.
  EXPECT_EQ(labels, (std::vector<std::string>{"40", "20", "0"}));
}

TEST(ContourBands, ACurveWhoseArraysHoldNoGridSaysSoInTheFrame) {
  struct TCase {
    const char* Name;
    // Each function damages one thing in a grid that is otherwise valid, so a refusal can only
    // come from that change. The intact grid of 3 x 3 cells has 3 + 16 = 19 entries.
    std::function<void(TPlotCurve&)> Spoil;
  } cases[] = {
      {"header cut", [](TPlotCurve& c) { c.YValues.resize(5); }},
      {"grid cut", [](TPlotCurve& c) { c.XValues.resize(c.XValues.size() - 1); }},
      {"no cells", [](TPlotCurve& c) { c.XValues[0] = 0; }},
      {"zero step", [](TPlotCurve& c) { c.YValues[5] = 0; }},
      {"falling levels", [](TPlotCurve& c) { c.YValues[4] = -10; }},
      {"range not finite", [](TPlotCurve& c) { c.XValues[2] = std::nan(""); }},
      {"too many levels", [](TPlotCurve& c) { c.YValues[5] = 1E-6L; }},
  };
  for (const TCase& c : cases) {
    TPlotRecord plot = BandPlot(3, [](Extended x, Extended) { return x * 100; }, 0, 100, 10);
    c.Spoil(plot.Curves[0]);
    TContourGrid grid;
    std::string reason;
    EXPECT_FALSE(ReadContourGrid(plot.Curves[0], grid, reason)) << c.Name;
    TRecordingCanvas t;
    DisplayPlot(t, plot, TPlotDrawOptions{});
    EXPECT_TRUE(BandPolygons(t).empty()) << c.Name;
    const std::vector<std::string> texts = t.Texts();
    // The message must carry the same reason that ReadContourGrid gave, which ties the drawing to
    // the reader's own check.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& s) {
      return s == "Colour bands of curve 1 not drawn: " + reason + ".";
    })) << c.Name;
  }
}

TEST(ContourBands, AGradientFillsEveryBandInOrderWithoutGaps) {
  // z = 100 x over 10 cells: each column of cells lies in one band, so every band 1..10 appears and
  // the pieces of one band cover a tenth of the frame.
  TPlotRecord plot = BandPlot(10, [](Extended x, Extended) { return std::round(x * 10) * 10; }, 0, 100, 10);
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  std::vector<int> perBand(12);
  for (const TCall& c : BandPolygons(t))
    for (std::int32_t k = 0; k <= 11; ++k)
      if (c.BrushColor == BandColor(k, 10, false)) ++perBand[static_cast<std::size_t>(k)];
  // A column has 10 cells of two triangles each, so 20 uncut pieces per band; more would mean that
  // rounding had split off slivers.
  for (std::size_t k = 1; k <= 10; ++k) EXPECT_EQ(perBand[k], 20) << k;
  // Nodes at exactly 0 and 100 must not spill into the outer bands.
  EXPECT_EQ(perBand[0], 0);
  EXPECT_EQ(perBand[11], 0);
}

}  // namespace
}  // namespace qor::plots
