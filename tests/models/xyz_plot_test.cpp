// X-Y-Z plots from a value grid: contour lines and level labels, the level count check, the grid
// layouts of band and surface curves, and the scale suggested for a column.

#include <gtest/gtest.h>

#include <cmath>

#include "core/display_helpers.h"
#include "core/extended.h"
#include "driver/models/plot_contour.h"
#include "driver/models/plot_painting.h"
#include "driver/models/recording_canvas.h"
#include "driver/models/plot_xyz.h"

namespace qor::plots {
namespace {

TValueGrid GridOf(std::int32_t n, Extended x0, Extended x1, Extended y0, Extended y1,
                  const std::function<Extended(Extended, Extended)>& f) {
  TValueGrid g;
  g.Cells = n;
  g.Values.assign(n + 1, std::vector<Extended>(n + 1));
  for (std::int32_t i = 0; i <= n; ++i)
    for (std::int32_t j = 0; j <= n; ++j) g.Values[i][j] = f(x0 + i * (x1 - x0) / n, y0 + j * (y1 - y0) / n);
  return g;
}

TPlotCurve LineCurve(Extended x0, Extended x1, Extended y0, Extended y1) {
  TPlotCurve c;
  c.Kind = 4;
  c.XMin = x0;
  c.XMax = x1;
  c.YMin = y0;
  c.YMax = y1;
  return c;
}

TEST(XyzContours, LinesOfXSquaredPlusYSquaredAreCirclesWithinTheGridResolution) {
  const std::int32_t n = 86;  // lines at Resolution 30
  const TValueGrid grid = GridOf(n, -1, 1, -1, 1, [](Extended x, Extended y) { return x * x + y * y; });
  const Extended h = 2.0L / n;
  for (const Extended level : {0.04L, 0.25L, 0.5L, 0.81L}) {
    TPlotCurve c = LineCurve(-1, 1, -1, 1);
    ContourLines(c, grid, level);
    ASSERT_GE(c.PointCount, 3) << level;
    ASSERT_EQ(c.XValues.size(), static_cast<std::size_t>(c.PointCount));
    ASSERT_EQ(c.XValues.size() % 2, 0u);
    const Extended r = std::sqrt(level);
    Extended lo = 10, hi = 0;
    std::int32_t quadrants[4] = {};
    for (std::size_t k = 0; k < c.XValues.size(); ++k) {
      const Extended rr = std::hypot(c.XValues[k], c.YValues[k]);
      lo = std::min(lo, rr);
      hi = std::max(hi, rr);
      ++quadrants[(c.XValues[k] >= 0 ? 0 : 1) + (c.YValues[k] >= 0 ? 0 : 2)];
    }
    // the chords of the triangles lie inside the circle by at most the grid's sagitta, never outside
    EXPECT_LE(hi, r + 1E-12L) << level;
    EXPECT_GE(lo, r - h * h / r) << level;
    for (const std::int32_t q : quadrants) EXPECT_GT(q, 0) << level;
    // the segments join: the curve is about as long as the circle
    Extended length = 0;
    for (std::size_t k = 0; k < c.XValues.size(); k += 2)
      length += std::hypot(c.XValues[k + 1] - c.XValues[k], c.YValues[k + 1] - c.YValues[k]);
    EXPECT_NEAR(length, 2 * 3.14159265358979L * r, 0.01L * 2 * 3.14159265358979L * r) << level;
  }
}

TEST(XyzContours, TrianglesFollowTheDiagonalAndFlatOrInfiniteNodesAsThePartsSay) {
  // one cell, nodes z(0,0)=0, z(1,0)=1, z(1,1)=2, z(0,1)=1: level 0.5 crosses the edge 1-3 of both
  // triangles and then the edge 1-2 (level below z2)
  TValueGrid g;
  g.Cells = 1;
  g.Values = {{0, 1}, {1, 2}};
  TPlotCurve c = LineCurve(0, 1, 0, 1);
  ContourLines(c, g, 0.5L);
  ASSERT_EQ(c.PointCount, 4);
  const Extended expectX[] = {0.25L, 0.5L, 0.25L, 0}, expectY[] = {0.25L, 0, 0.25L, 0.5L};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(c.XValues[k], expectX[k], 1E-15L) << k;
    EXPECT_NEAR(c.YValues[k], expectY[k], 1E-15L) << k;
  }
  // a single segment in one triangle: fewer than 3 points, no curve and no label
  g.Values = {{0, 0}, {1, 0}};  // only node (1, 0), of the first triangle, is above the level
  ContourLines(c, g, 0.5L);
  EXPECT_EQ(c.PointCount, 2);
  const TContourCurves one = BuildContourCurves(LineCurve(0, 1, 0, 1), g, 0.5L, 0.5L, 1, true, {});
  EXPECT_TRUE(one.Curves.empty());
  EXPECT_TRUE(one.Labels.empty());
  // a flat region at the level: each triangle gives a segment from its first to its second vertex;
  // an Infinity node removes its triangles
  g.Values = {{3, 3}, {3, 3}};
  ContourLines(c, g, 3);
  ASSERT_EQ(c.PointCount, 4);
  EXPECT_EQ(std::make_pair(c.XValues[0], c.YValues[0]), std::make_pair(0.0L, 0.0L));
  EXPECT_EQ(std::make_pair(c.XValues[1], c.YValues[1]), std::make_pair(1.0L, 0.0L));
  EXPECT_EQ(std::make_pair(c.XValues[3], c.YValues[3]), std::make_pair(0.0L, 1.0L));
  g.Values = {{3, 3}, {3, Infinity}};
  ContourLines(c, g, 3);
  EXPECT_EQ(c.PointCount, 0);
  // the edge crossing: clamped, and on a flat edge the start or the end
  EXPECT_EQ(InterpolateEdge(0, 0, 1, 10, 0, 2, 5).first, 10);
  EXPECT_EQ(InterpolateEdge(0, 0, 1, 10, 0, 1, 1).first, 0);
  EXPECT_EQ(InterpolateEdge(0, 0, 1, 10, 0, 1, 2).first, 10);
}

TEST(XyzContours, LevelsAreSteppedByAdditionNumberedOverKeptLevelsAndLabelled) {
  const TValueGrid grid = GridOf(20, 0, 1, 0, 1, [](Extended x, Extended) { return x; });
  TPlotCurve first = LineCurve(0, 1, 0, 1);
  first.Color = 7;
  // levels 0, 0.1, ..., and the eleventh sum of 0.1 just above 1 is not drawn; the level 0 line on the
  // edge x = 0 is kept (every triangle touching it gives a point pair)
  const TLabelPlace place{100, 300, 250, 50, 10, 2};
  const TContourCurves out = BuildContourCurves(first, grid, 0, 1, 0.1L, true, place);
  Extended sum = 0;
  for (int k = 0; k < 10; ++k) sum += 0.1L;
  const std::size_t expected = sum <= 1 ? 11 : 10;
  ASSERT_EQ(out.Curves.size(), expected);
  ASSERT_EQ(out.Labels.size(), expected);
  for (std::size_t k = 0; k < out.Curves.size(); ++k) {
    EXPECT_EQ(out.Curves[k].CurveNumber, static_cast<std::int16_t>(k + 1));
    EXPECT_EQ(out.Curves[k].Color, 7);
  }
  // a level between 0.05 apart with no crossing (above the data) leaves no gap in the numbering
  const TContourCurves gap = BuildContourCurves(first, grid, 0.5L, 3, 1, false, place);
  ASSERT_EQ(gap.Curves.size(), 1u);
  EXPECT_TRUE(gap.Labels.empty());
  // the label of 0.5: text, anchor at point k div 2, pixel place, font one point smaller
  const TPlotCurve& c = out.Curves[5];
  const TPlotTextItem label = ContourLabel(c, 0.5L, place);
  EXPECT_EQ(out.Labels[5].Text, "0.5");
  EXPECT_EQ(label.Text, "0.5");
  const std::size_t anchor = c.XValues.size() / 2 - 1;
  EXPECT_EQ(label.Bounds.Left, static_cast<std::int16_t>(std::nearbyint(c.XValues[anchor] * 200) + 100));
  EXPECT_EQ(label.Bounds.Top, static_cast<std::int16_t>(std::nearbyint(c.YValues[anchor] * -200) + 250 - 5 - 1));
  EXPECT_EQ(label.Bounds.Right, 999);
  EXPECT_EQ(label.Size, 9);
  EXPECT_EQ(label.Font, 2);
  EXPECT_EQ(label.Opaque, 1);
  EXPECT_EQ(label.Style, 0);
  // The lines stand 20 pixels apart, closer than a label is wide: labels that would cover one another
  // move along their lines (up or down), and stay inside the bounds where their line leaves room (not
  // the line of 0 on the left edge, nor that of 0.9 closer to the right edge than its label is wide).
  for (std::size_t i = 0; i < out.Labels.size(); ++i) {
    const TPackedRect& a = out.Labels[i].Bounds;
    const int aw = static_cast<int>(out.Labels[i].Text.size()) * 7, h = 12;
    if (i >= 1 && i <= 8) {
      EXPECT_TRUE(a.Left > place.Left && a.Left + aw < place.Right && a.Top > place.Top && a.Top + h < place.Bottom)
          << out.Labels[i].Text;
    }
    for (std::size_t j = i + 1; j < out.Labels.size(); ++j) {
      const TPackedRect& b = out.Labels[j].Bounds;
      const int bw = static_cast<int>(out.Labels[j].Text.size()) * 7;
      EXPECT_FALSE(a.Left < b.Left + bw && b.Left < a.Left + aw && a.Top < b.Top + h && b.Top < a.Top + h)
          << out.Labels[i].Text << " and " << out.Labels[j].Text;
    }
  }
}

// A level whose line only cuts off a corner of the plot, too short for its label anywhere along it: the
// label stays inside the frame next to the line rather than covering the frame's corner.
TEST(XyzContours, ALabelNeverCrossesTheFrameEvenOnALineInACorner) {
  const TValueGrid grid = GridOf(20, 0, 1, 0, 1, [](Extended x, Extended y) { return x + y; });
  const TLabelPlace place{100, 300, 250, 50, 10, 2};
  TContourCurves out = BuildContourCurves(LineCurve(0, 1, 0, 1), grid, 0.2L, 1.8L, 0.1L, true, place);
  const TContourCurves last = BuildContourCurves(LineCurve(0, 1, 0, 1), grid, 1.9L, 1.95L, 1, true, place);
  ASSERT_EQ(last.Labels.size(), 1u);
  out.Labels.push_back(last.Labels.front());
  bool corner = false;
  for (const TPlotTextItem& label : out.Labels) {
    const TPackedRect& b = label.Bounds;
    const int w = static_cast<int>(std::ceil(0.8 * label.Size * static_cast<double>(label.Text.size()))) + 4;
    const int h = static_cast<int>(std::ceil(1.6 * label.Size));
    corner = corner || label.Text == "1.9";
    EXPECT_TRUE(b.Left - 2 > place.Left && b.Left + w < place.Right && b.Top - 1 > place.Top && b.Top + h < place.Bottom)
        << label.Text << " at " << b.Left << ", " << b.Top;
  }
  EXPECT_TRUE(corner);
}

TEST(XyzContours, LevelCountsAgainstTheLimitsOfLinesAndBands) {
  // 0 to 100 in steps of 4: 26 levels, refused for lines with 100/24 as the smallest step
  EXPECT_EQ(ContourLevelCount(0, 100, 4), 26);
  EXPECT_GT(ContourLevelCount(0, 100, 4), ContourLevelLimit(false));
  EXPECT_LE(ContourLevelCount(0, 100, 4), ContourLevelLimit(true));
  EXPECT_NEAR(SmallestContourStep(0, 100, false), 100.0L / 24, 1E-15L);
  EXPECT_EQ(FormatNumber(TNumberFormat{StyleAutomatic, 4}, SmallestContourStep(0, 100, false)), "4.167");
  EXPECT_EQ(ContourLevelCount(0, 100, -4), 24);
  EXPECT_EQ(ContourLevelCount(0, 1E300L, 1E-300L), INT64_MAX);
}

// The tool bar of a colour-band plot with its scale stands right of the scale's labels, not over them.
TEST(XyzLayouts, TheToolBarOfABandPlotClearsItsColourScale) {
  const TValueGrid grid = GridOf(50, 0, 1, 0, 1, [](Extended x, Extended y) { return 1000 * x + y; });
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{60, 50, 400, 350};
  plot.Settings.ToolBarLeft = static_cast<std::int16_t>(plot.Settings.Frame.Right + 20);  // the new plot's place
  plot.Settings.ContourScale = 1;
  TPlotCurve band = LineCurve(0, 1, 0, 1);
  StoreBandGrid(band, grid, 0, 1001, 77);
  plot.Curves = {band};
  KeepToolBarClearOfScale(plot);
  TContourGrid read;
  std::string reason;
  ASSERT_TRUE(ReadContourGrid(plot.Curves.front(), read, reason)) << reason;
  TRecordingCanvas target;
  TIntRect extent{};
  const TPackedRect& f = plot.Settings.Frame;
  DrawContourScale(target, read, TIntRect{f.Left, f.Top, f.Right, f.Bottom}, 1, false, TPlotFont{}, TRgb{0, 0, 0},
                   extent);
  std::int32_t labelsRight = 0;
  for (const auto& call : target.Of("text"))
    labelsRight = std::max(labelsRight, call.Points[0].X + target.TextWidth(call.Text));
  EXPECT_GT(labelsRight, f.Right + 40);
  EXPECT_GT(plot.Settings.ToolBarLeft, labelsRight);
  // without the scale the tool bar keeps its place
  plot.Settings.ContourScale = 0;
  plot.Settings.ToolBarLeft = static_cast<std::int16_t>(f.Right + 20);
  KeepToolBarClearOfScale(plot);
  EXPECT_EQ(plot.Settings.ToolBarLeft, f.Right + 20);
}

TEST(XyzLayouts, BandAndSurfaceCurvesCarryTheGridAtTheNumberedElements) {
  const TValueGrid grid = GridOf(50, 0, 1, 0, 1, [](Extended x, Extended y) { return 10 * x + y; });
  TPlotCurve band = LineCurve(2, 3, 4, 5);
  StoreBandGrid(band, grid, 1, 9, 0.5L);
  EXPECT_EQ(band.Kind, 5);
  EXPECT_EQ(band.PointCount, 2604);
  EXPECT_EQ(GridElement(4, 50, 2, 5), 111);
  EXPECT_EQ(band.XValues[111 - 1], grid.Values[2][5]);
  // the band drawing reads it back
  TContourGrid read;
  std::string reason;
  ASSERT_TRUE(ReadContourGrid(band, read, reason)) << reason;
  EXPECT_EQ(read.Nx, 50);
  EXPECT_EQ(read.X1, 2);
  EXPECT_EQ(read.Y2, 5);
  EXPECT_EQ(read.Step, 0.5L);
  EXPECT_EQ(read.Node(2, 5), grid.Values[2][5]);

  const TValueGrid big = GridOf(100, 0, 1, 0, 1, [](Extended x, Extended y) { return 10 * x + y; });
  TValueGrid colours = GridOf(100, 0, 1, 0, 1, [](Extended x, Extended) { return x; });
  for (const bool withColours : {true, false}) {
    TPlotCurve surface = LineCurve(-1, 2, 0, 4);
    StoreSurfaceGrid(surface, big, withColours ? &colours : nullptr, 0, 11, 1, 100, 200);
    EXPECT_EQ(surface.Kind, 6);
    EXPECT_EQ(surface.PointCount, 10221);
    const auto& xv = surface.XValues;
    const auto& yv = surface.YValues;
    EXPECT_EQ(xv[0], 100);
    EXPECT_EQ(xv[1], -1);
    EXPECT_EQ(yv[2], 4);
    EXPECT_EQ(xv[3], 0);
    EXPECT_EQ(yv[3], 11);
    EXPECT_EQ(yv[4], 1);
    EXPECT_EQ(xv[5], 3);
    EXPECT_EQ(xv[6], 4);
    EXPECT_EQ(xv[7], 8);
    EXPECT_EQ(yv[7], 1);
    EXPECT_EQ(xv[8], -1);
    EXPECT_EQ(yv[9], 1);
    EXPECT_EQ(xv[10], 100);
    EXPECT_EQ(yv[10], 200);
    const std::size_t e = GridElement(21, 100, 100, 100) - 1;
    EXPECT_NEAR(xv[e], 1.0L, 1E-18L);
    EXPECT_EQ(yv[e], withColours ? 1 : xv[e]);
    if (!withColours) {
      EXPECT_TRUE(std::equal(xv.begin() + 20, xv.end(), yv.begin() + 20));
    }
  }
}

TEST(XyzScale, SuggestedRangesIntervalsAndDigitsFollowTheRules) {
  const TNumberFormat automatic{StyleAutomatic, 4};
  struct TCase {
    const char* Name;
    std::vector<Extended> Cells;
    bool Log;
    Extended Min, Max;
    std::int32_t Intervals, Digits;
  } cases[] = {
      {"0.37..4.2 linear", {0.37L, 2, NoValue, 4.2L}, false, 0, 4.5L, 9, 1},
      // the decimal logarithm of 1000 is exactly 3 here, so the tick step is 1000 and the range of
      // 0..2000 is trimmed down to 0..1200 in 6 intervals
      {"3..1003 linear", {3, 1003}, false, 0, 1200, 6, 0},
      {"2..50 log", {2, 50}, true, 1, 100, 5, 0},
      {"0.5..200 log", {0.5L, 200}, true, 0.1L, 1000, 5, 0},
      {"one value", {7, 7, NoValue}, false, 7, 7, 5, 4},
  };
  for (const TCase& c : cases) {
    const TScaleSuggestion s = ScaleMinMax(c.Cells, c.Log, false, automatic);
    EXPECT_TRUE(s.HasData) << c.Name;
    EXPECT_NEAR(s.Min, c.Min, 1E-12L * std::max<Extended>(1, std::fabs(c.Min))) << c.Name;
    EXPECT_NEAR(s.Max, c.Max, 1E-12L * std::max<Extended>(1, std::fabs(c.Max))) << c.Name;
    EXPECT_EQ(s.Intervals, c.Intervals) << c.Name;
    EXPECT_EQ(s.Digits, c.Digits) << c.Name;
  }
  const TScaleTexts a = ScaleTexts(ScaleMinMax({0.37L, 4.2L}, false, false, TNumberFormat{StyleFixed, 1}));
  EXPECT_EQ(a.Min, "0.0");
  EXPECT_EQ(a.Max, "4.5");
  EXPECT_EQ(a.Interval, "0.5");
  const TScaleTexts b = ScaleTexts(ScaleMinMax({3, 1003}, false, false, TNumberFormat{StyleFixed, 0}));
  EXPECT_EQ(b.Min + " " + b.Max + " " + b.Interval, "0 1200 200");
  const TScaleSuggestion single = ScaleMinMax({7, 7}, false, false, TNumberFormat{StyleFixed, 0});
  const TScaleTexts one = ScaleTexts(single);
  EXPECT_EQ(one.Min, one.Max);
  EXPECT_EQ(one.Interval, FormatNumber(single.Format, 0));
  // no data: "No data" and empty boxes
  const TScaleSuggestion none = ScaleMinMax({NoValue, NoValue}, false, false, automatic);
  EXPECT_FALSE(none.HasData);
  const TScaleTexts t = ScaleTexts(none);
  EXPECT_EQ(t.Min, "No data");
  EXPECT_EQ(t.Max, "");
  EXPECT_EQ(t.Interval, "");
  // all columns of a table: automatic format
  EXPECT_EQ(ScaleMinMax({1, 2}, false, true, TNumberFormat{StyleFixed, 2}).Format.Style, StyleAutomatic);
}

TEST(XyzTitles, TwoDPlotsGetAxisTitlesAndThreeDPlotsTheirLegendTexts) {
  const auto plotOf = [](std::uint8_t kind, std::int16_t left) {
    TPlotRecord plot;
    plot.Settings.Frame = TPackedRect{left, 50, 500, 350};
    TPlotCurve c = LineCurve(0, 1, -2.5L, 1250);
    c.Kind = kind;
    c.YStyle = 1;  // fixed, 2 digits: "1250.00" is the widest label
    c.YDigits = 2;
    plot.Curves = {c};
    return plot;
  };
  TXyzTitleTexts t;
  t.XName = "x";
  t.YName = "y";
  t.ZName = "z";
  t.ColorName = "c";
  t.XUnits = "m";
  t.XMinText = "0";
  t.XMaxText = "1";
  t.YMinText = "-2.5";
  t.YMaxText = "1250";
  t.ZMinText = "0";
  t.ZMaxText = "2";
  t.ColorMin = 0.125L;
  t.ColorMax = 8;

  // lines and bands: the x title centred below the frame, the y title vertical left of the labels
  for (const std::uint8_t kind : {std::uint8_t{4}, std::uint8_t{5}}) {
    TPlotRecord plot = plotOf(kind, 150);
    AddXyzTitles(plot, t);
    ASSERT_EQ(plot.TextItems.size(), 2u) << int(kind);
    const TPlotTextItem& x = plot.TextItems[0];
    const TPlotTextItem& y = plot.TextItems[1];
    EXPECT_EQ(x.Text, "x  [m]");
    EXPECT_EQ(x.Orientation, 0);
    EXPECT_EQ(x.Style, 1);
    EXPECT_EQ(x.Opaque, 0);
    EXPECT_EQ(x.Bounds.Top, 350 + ScreenLineHeight * 6 / 5);
    EXPECT_EQ(x.Bounds.Left, (150 + 500 + 1) / 2 - NameDisplayWidth("x  [m]") / 2);
    EXPECT_EQ(x.Bounds.Right, 999);
    EXPECT_EQ(y.Text, "y");
    EXPECT_EQ(y.Orientation, 1);
    EXPECT_EQ(NumberLabelWidth(plot.Curves[0], 1250), 7 * ScreenCharWidth + 20);
    EXPECT_EQ(y.Bounds.Left, 150 - (7 * ScreenCharWidth + 20) - 5);
    EXPECT_EQ(y.Bounds.Top, (50 + 350) / 2 - NameDisplayWidth("y") / 2);
  }
  // the y title never starts left of pixel 5; 2-D table data are titled by column and row
  {
    TPlotRecord plot = plotOf(4, 20);
    TXyzTitleTexts table = t;
    table.TableData = true;
    AddXyzTitles(plot, table);
    ASSERT_EQ(plot.TextItems.size(), 2u);
    EXPECT_EQ(plot.TextItems[0].Text, "Column");
    EXPECT_EQ(plot.TextItems[1].Text, "Row");
    EXPECT_EQ(plot.TextItems[1].Bounds.Left, 5);
  }
  // a 3-D plot names the range of each axis, and of the colour variable when it is not z
  {
    TPlotRecord plot = plotOf(6, 150);
    TXyzTitleTexts colour = t;
    colour.ColourDiffers = true;
    AddXyzTitles(plot, colour);
    ASSERT_EQ(plot.TextItems.size(), 4u);
    const char* texts[] = {"x-axis: 0 < x < 1  [m]", "y-axis: -2.5 < y < 1250", "z-axis: 0 < z < 2",
                           "color: 0.125 < c < 8"};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(plot.TextItems[i].Text, texts[i]);
      EXPECT_EQ(plot.TextItems[i].Bounds.Left, 10);
      EXPECT_EQ(plot.TextItems[i].Bounds.Top, LegendTop() + LegendLineStep(10) * static_cast<int>(i));
      EXPECT_EQ(plot.TextItems[i].Style, 1);
      EXPECT_EQ(plot.TextItems[i].Orientation, 0);
    }
  }
  // drawn in the Plot window (text items kept below its tab row) the lines stay apart, one below the other
  {
    TPlotRecord plot = plotOf(6, 150);
    AddXyzTitles(plot, t);
    ASSERT_EQ(plot.TextItems.size(), 3u);
    TRecordingCanvas target;
    TPlotDrawOptions o;
    o.TabRowBottom = 28;
    for (TPlotTextItem& item : plot.TextItems) LayoutText(target, item, false, o);
    for (std::size_t i = 1; i < 3; ++i)
      EXPECT_GE(plot.TextItems[i].Bounds.Top, plot.TextItems[i - 1].Bounds.Bottom) << plot.TextItems[i].Text;
  }
  // no legend: the box unchecked, or 2-D table data; a surface coloured by z has three texts
  struct TCase {
    bool Legend, TableData, ColourDiffers;
    std::size_t Texts;
  } cases[] = {{false, false, true, 0}, {true, true, false, 0}, {true, false, false, 3}};
  for (const TCase& c : cases) {
    TPlotRecord plot = plotOf(6, 150);
    TXyzTitleTexts u = t;
    u.Legend = c.Legend;
    u.TableData = c.TableData;
    u.ColourDiffers = c.ColourDiffers;
    AddXyzTitles(plot, u);
    EXPECT_EQ(plot.TextItems.size(), c.Texts) << c.Legend << c.TableData << c.ColourDiffers;
  }
}

}  // namespace
}  // namespace qor::plots
