// Drawing a plot on the recording target: scales, curve lines in their kinds, symbols, error bars,
// text items with markup and legend samples; and the same plot as PNG and SVG pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "core/number_text.h"
#include "core/problem_model.h"
#include "driver/models/plot_auto_data.h"
#include "driver/models/plot_painting.h"
#include "driver/models/recording_canvas.h"
#include "plots/plot_pictures.h"
#include "window_kit/painter_canvas.h"

namespace qor::plots {
namespace {

using TCall = TRecordingCanvas::TCall;

// A plot of a Parametric table column pair: x from 0 to 4, y = x^2, frame 100..500 x 50..450, both
// axes linear with interval 1 (x) and 5 (y), a legend item for the curve.
TPlotRecord ColumnPairPlot() {
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{100, 50, 500, 450};
  plot.Settings.WindowWidth = 600;
  plot.Settings.WindowHeight = 550;
  TPlotCurve c;
  c.TableKind = 1;
  c.XName = "x";
  c.YName = "y";
  c.XMin = 0;
  c.XMax = 4;
  c.XInterval = 1;
  c.YMin = 0;
  c.YMax = 20;
  c.YInterval = 5;
  c.XStyle = c.YStyle = 3;
  for (int i = 0; i <= 4; ++i) {
    c.XValues.push_back(i);
    c.YValues.push_back(i * i);
  }
  c.PointCount = 5;
  c.LineCode = 1;
  c.Symbol = 2;
  c.SymbolSize = 7;
  c.Color = 2;
  plot.Curves.push_back(c);
  TPlotTextItem legend;
  legend.Text = "y vs x";
  legend.Bounds = TPackedRect{400, 80, 999, 999};
  legend.LegendCurve = 1;
  legend.Size = 10;
  plot.TextItems.push_back(legend);
  return plot;
}

bool HasLine(const std::vector<TCall>& calls, TPoint a, TPoint b) {
  return std::any_of(calls.begin(), calls.end(), [&](const TCall& c) {
    return c.Kind == "line" && ((c.Points[0] == a && c.Points[1] == b) || (c.Points[0] == b && c.Points[1] == a));
  });
}

TEST(PlotPainting, AColumnPairPlotDrawsAxesTicksCurveSymbolsAndLegend) {
  TPlotRecord plot = ColumnPairPlot();
  TRecordingCanvas t;
  const TIntRect extent = DisplayPlot(t, plot, TPlotDrawOptions{});
  // Tick labels of both axes.
  const std::vector<std::string> texts = t.Texts();
  for (const char* label : {"0", "1", "2", "3", "4", "5", "10", "15", "20", "y vs x"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  // Major ticks: x ticks every 100 pixels up from the bottom and down from the top (6 pixels); y ticks
  // every 100 pixels in from the left and the mirrored right edge.
  for (const std::int32_t x : {100, 200, 300, 400, 500}) {
    EXPECT_TRUE(HasLine(t.Calls, {x, 450}, {x, 444})) << x;
    EXPECT_TRUE(HasLine(t.Calls, {x, 50}, {x, 56})) << x;
  }
  for (const std::int32_t y : {450, 350, 250, 150, 50}) {
    EXPECT_TRUE(HasLine(t.Calls, {100, y}, {106, y})) << y;
    EXPECT_TRUE(HasLine(t.Calls, {500, y}, {494, y})) << y;
  }
  // The curve: one polyline through the mapped points, clipped to the frame, in red.
  const std::vector<TCall> lines = t.Of("polyline");
  const auto curve = std::find_if(lines.begin(), lines.end(), [](const TCall& c) { return c.Clipped; });
  ASSERT_NE(curve, lines.end());
  EXPECT_EQ(curve->Points, (std::vector<TPoint>{{100, 450}, {200, 430}, {300, 370}, {400, 270}, {500, 130}}));
  EXPECT_EQ(curve->Color, (TRgb{255, 0, 0}));
  // The frame: two polylines round the frame.
  EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const TCall& c) {
              return c.Points == std::vector<TPoint>{{100, 450}, {500, 450}, {500, 50}};
            }), lines.end());
  // Square symbols (size 7: half-size 3) at every point, plus the legend sample's.
  const std::vector<TCall> polygons = t.Of("polygon");
  ASSERT_EQ(polygons.size(), 6u);
  EXPECT_EQ(polygons[1].Points, (std::vector<TPoint>{{197, 427}, {203, 427}, {203, 433}, {197, 433}}));
  // The legend sample: a line from left - 25 to left - 4 (a gap of 3 and the pen's square end) at the
  // item's middle, the symbol at left - 12.
  const TPlotTextItem& item = plot.TextItems[0];
  EXPECT_EQ(item.Bounds.Right, 400 + 6 * 7 + 1);  // measured: six characters of 7 pixels
  const std::int32_t y = (item.Bounds.Top + item.Bounds.Bottom) / 2 - 1;
  EXPECT_TRUE(HasLine(t.Calls, {375, y}, {396, y}));
  EXPECT_EQ(polygons[5].Points[0], (TPoint{388 - 3, y - 3}));
  EXPECT_GE(extent.Right, item.Bounds.Right);
}

// The box a recorded text covers (the recording target's metrics).
TIntRect TextBox(const TCall& c) {
  const std::int32_t w = static_cast<std::int32_t>(c.Text.size()) * c.Font.Size * 7 / 10, h = c.Font.Size * 6 / 5;
  return TIntRect{c.Points[0].X, c.Points[0].Y, c.Points[0].X + w, c.Points[0].Y + h};
}

bool Overlap(const TIntRect& a, const TIntRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A plot of one curve over the given scales in the given frame, its tick labels in the given size.
TPlotRecord ScalePlot(TPackedRect frame, Extended xMin, Extended xMax, Extended xInterval, Extended yMin, Extended yMax,
                      Extended yInterval, std::int16_t labelSize) {
  TPlotRecord plot;
  plot.Settings.Frame = frame;
  plot.Settings.WindowWidth = static_cast<std::int16_t>(frame.Right + 80);
  plot.Settings.WindowHeight = static_cast<std::int16_t>(frame.Bottom + 100);
  plot.Settings.LabelSize = {labelSize, labelSize, labelSize, labelSize};
  TPlotCurve c;
  c.XMin = xMin;
  c.XMax = xMax;
  c.XInterval = xInterval;
  c.YMin = yMin;
  c.YMax = yMax;
  c.YInterval = yInterval;
  c.XStyle = c.YStyle = 3;
  c.XDigits = c.YDigits = 3;
  c.XValues = {xMin, xMax};
  c.YValues = {yMin, yMax};
  c.PointCount = 2;
  c.LineCode = 1;
  plot.Curves.push_back(c);
  return plot;
}

// Tick labels of a scale never overlap one another, never rise above the tab row or start left of the window, and
// the extent (the scroll range and the picture's size) holds every one: on crowded scales, on the
// scales the automatic scaling picks for short ranges in small frames, and on a frame close to the
// window's top left corner.
TEST(PlotPainting, TickLabelsNeitherOverlapNorLeaveTheWindow) {
  struct TCase {
    const char* Name;
    TPackedRect Frame;
    Extended XMin, XMax, XInterval, YMin, YMax, YInterval;
    std::int16_t LabelSize;
    bool Automatic;
  };
  const TCase cases[] = {
      {"0.3 to 0.4 in twenty intervals", {70, 60, 470, 320}, 0, 1, 0.05L, 0.3L, 0.4L, 0.005L, 14, false},
      {"frame at the corner", {4, 8, 300, 200}, 0, 4, 1, 0, 20, 5, 10, false},
      {"automatic 0.3 to 0.4, small frame", {70, 60, 230, 140}, 0.3L, 0.4L, 0, 0.3L, 0.4L, 0, 10, true},
      {"automatic 0.31 to 0.39", {70, 60, 270, 180}, 0.31L, 0.39L, 0, 0.31L, 0.39L, 0, 12, true},
      {"automatic 0.301 to 0.399", {70, 60, 270, 160}, 0.301L, 0.399L, 0, 0.301L, 0.399L, 0, 10, true},
      {"automatic 1234 to 1240", {70, 60, 200, 120}, 1234, 1240, 0, 1234, 1240, 0, 10, true},
  };
  constexpr std::int32_t TabRow = 30;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    Extended xMin = k.XMin, xMax = k.XMax, xInterval = k.XInterval, yMin = k.YMin, yMax = k.YMax, yInterval = k.YInterval;
    if (k.Automatic) {
      std::int16_t xCount = 0, yCount = 0;
      NiceScale(xMin, xMax, false, xCount);
      NiceScale(yMin, yMax, false, yCount);
      ASSERT_GT(xCount, 0);
      ASSERT_GT(yCount, 0);
      xInterval = (xMax - xMin) / xCount;
      yInterval = (yMax - yMin) / yCount;
    }
    TPlotRecord plot = ScalePlot(k.Frame, xMin, xMax, xInterval, yMin, yMax, yInterval, k.LabelSize);
    TRecordingCanvas t;
    TPlotDrawOptions options;
    options.TabRowBottom = TabRow;
    const TIntRect extent = DisplayPlot(t, plot, options);
    std::vector<TIntRect> boxes;
    for (const TCall& c : t.Of("text")) boxes.push_back(TextBox(c));
    ASSERT_GE(boxes.size(), 4u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_GE(boxes[i].Top, TabRow) << t.Of("text")[i].Text;
      EXPECT_GE(boxes[i].Left, 0) << t.Of("text")[i].Text;
      EXPECT_TRUE(boxes[i].Left >= extent.Left && boxes[i].Right <= extent.Right && boxes[i].Top >= extent.Top &&
                  boxes[i].Bottom <= extent.Bottom)
          << t.Of("text")[i].Text;
      // (labels below the frame are the x scale's, the others the y scale's)
      const auto xLabel = [&](const TIntRect& b) { return b.Top >= k.Frame.Bottom; };
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        if (xLabel(boxes[i]) == xLabel(boxes[j])) {
          EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << t.Of("text")[i].Text << " and " << t.Of("text")[j].Text;
        }
    }
    // the lowest y label is always drawn
    const std::vector<std::string> texts = t.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), TickLabel(TAxisScale{yMin, yMax, yInterval, false, false, 3, 3}, yMin)),
              texts.end());
  }
}

TEST(PlotPainting, APlotWithoutCurvesDrawsOnlyItsBackground) {
  TPlotRecord plot = ColumnPairPlot();
  plot.Curves.clear();
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  ASSERT_EQ(t.Calls.size(), 1u);
  EXPECT_EQ(t.Calls[0].Kind, "fill");
}

// A surface plot's picture is the 3-D view's: drawn flat, it shows its legend of the axes' ranges on the
// window's background, with no empty frame, scales or grid lines under it.
TEST(PlotPainting, ASurfacePlotDrawsNoEmptyGridUnderItsLegend) {
  TPlotRecord plot = ColumnPairPlot();
  plot.Curves[0].Kind = 6;
  plot.Curves[0].XGrid = plot.Curves[0].YGrid = 1;
  plot.TextItems[0].LegendCurve = 0;
  plot.TextItems[0].Text = "x-axis: 0 < x < 4";
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  EXPECT_TRUE(t.Of("line").empty());
  EXPECT_TRUE(t.Of("rect").empty());
  ASSERT_EQ(t.Of("text").size(), 1u);
  EXPECT_EQ(t.Of("text")[0].Text, "x-axis: 0 < x < 4");
  // only the window's background is filled, not a white frame
  EXPECT_EQ(t.Of("fill").size(), 1u);
}

TEST(PlotPainting, LineKindsAndCurveKinds) {
  struct TCase {
    const char* Name;
    std::int16_t LineCode;
    std::uint8_t Kind;
    std::size_t Polylines, MinLines, MaxLines;
    TPenStyle Style;
    std::int32_t Width;
  };
  const TCase cases[] = {
      {"thin solid: one polyline", 1, 0, 1, 0, 0, TPenStyle::Solid, 1},
      {"thick solid", 3, 0, 1, 0, 0, TPenStyle::Solid, 2},
      {"dashed: dashes drawn with a solid pen", 4, 0, 0, 10, 400, TPenStyle::Solid, 1},
      {"thick dotted", 5, 0, 0, 10, 400, TPenStyle::Solid, 2},
      {"no line", 0, 0, 0, 0, 0, TPenStyle::Solid, 1},
      {"separate segments: 1-2 and 3-4", 1, 4, 0, 2, 2, TPenStyle::Solid, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotRecord plot = ColumnPairPlot();
    plot.TextItems.clear();
    plot.Curves[0].Symbol = 0;
    plot.Curves[0].LineCode = c.LineCode;
    plot.Curves[0].Kind = c.Kind;
    TRecordingCanvas t;
    DisplayPlot(t, plot, TPlotDrawOptions{});
    std::vector<TCall> clipped;
    for (const TCall& k : t.Calls)
      if (k.Clipped) clipped.push_back(k);
    const auto polylines = std::count_if(clipped.begin(), clipped.end(), [](const TCall& k) { return k.Kind == "polyline"; });
    const auto lines = static_cast<std::size_t>(std::count_if(clipped.begin(), clipped.end(), [](const TCall& k) { return k.Kind == "line"; }));
    EXPECT_EQ(static_cast<std::size_t>(polylines), c.Polylines);
    EXPECT_GE(lines, c.MinLines);
    EXPECT_LE(lines, c.MaxLines);
    for (const TCall& k : clipped) {
      EXPECT_EQ(k.Pen, c.Style);
      EXPECT_EQ(k.PenWidth, c.Width);
    }
  }
  // Separate segments join points 1-2 and 3-4.
  TPlotRecord plot = ColumnPairPlot();
  plot.Curves[0].Kind = 4;
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  EXPECT_TRUE(HasLine(t.Calls, {100, 450}, {200, 430}));
  EXPECT_TRUE(HasLine(t.Calls, {300, 370}, {400, 270}));
}

TEST(PlotPainting, ADashedLineKeepsOneDashPatternOverShortSegments) {
  // Eight segments of 4 pixels: the 12-pixel dash runs over three of them before its gap.
  TPlotRecord plot = ColumnPairPlot();
  plot.TextItems.clear();
  TPlotCurve& c = plot.Curves[0];
  c.Symbol = 0;
  c.LineCode = 4;
  c.XValues.clear();
  c.YValues.clear();
  for (int i = 0; i <= 8; ++i) {
    c.XValues.push_back(i * 0.04L);  // 4 pixels apart
    c.YValues.push_back(10);
  }
  c.PointCount = 9;
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  std::vector<std::int32_t> drawn;
  for (const TCall& k : t.Calls)
    if (k.Clipped && k.Kind == "line")
      for (std::int32_t x = std::min(k.Points[0].X, k.Points[1].X); x < std::max(k.Points[0].X, k.Points[1].X); ++x) drawn.push_back(x);
  // Dash 100..112, gap 112..116, dash 116..128, gap to 132.
  for (const std::int32_t x : {100, 104, 108, 111, 116, 120, 124, 127}) EXPECT_NE(std::find(drawn.begin(), drawn.end(), x), drawn.end()) << x;
  for (const std::int32_t x : {112, 113, 114, 115, 128, 129, 130, 131}) EXPECT_EQ(std::find(drawn.begin(), drawn.end(), x), drawn.end()) << x;
}

TEST(PlotPainting, SymbolsAndErrorBars) {
  EXPECT_EQ(SymbolOutline(23, 50, 60, 3), SymbolOutline(2, 50, 60, 3));
  EXPECT_EQ(SymbolOutline(3, 50, 60, 3), (std::vector<TPoint>{{50, 57}, {47, 63}, {53, 63}}));
  EXPECT_EQ(SymbolOutline(14, 50, 60, 3), SymbolOutline(7, 50, 60, 3));
  TPlotRecord plot = ColumnPairPlot();
  plot.TextItems.clear();
  TPlotCurve& c = plot.Curves[0];
  c.Symbol = 0;
  c.LineCode = 0;
  c.YErrorBars = 1;
  c.YErrors = {1, 1, 1, 1, 1};
  c.XErrorBars = 1;
  c.XErrors = {0.5L, 0.5L, 0.5L, 0.5L, 0.5L};
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  // Point 2 at (200, 430): y from 1-1 to 1+1 is 450 to 410, caps 198..202; x from 0.5 to 1.5 is 150 to
  // 250 with caps 2 pixels up and down.
  EXPECT_TRUE(HasLine(t.Calls, {200, 410}, {200, 450}));
  EXPECT_TRUE(HasLine(t.Calls, {198, 410}, {202, 410}));
  EXPECT_TRUE(HasLine(t.Calls, {198, 450}, {202, 450}));
  EXPECT_TRUE(HasLine(t.Calls, {250, 430}, {150, 430}));
  EXPECT_TRUE(HasLine(t.Calls, {250, 428}, {250, 432}));
  // Error bars belong to Parametric curves only.
  c.TableKind = 2;
  TRecordingCanvas other;
  DisplayPlot(other, plot, TPlotDrawOptions{});
  EXPECT_FALSE(HasLine(other.Calls, {200, 410}, {200, 450}));
}

TEST(PlotPainting, NonFiniteValuesAreSkippedAndFarPointsClamp) {
  TPlotRecord plot = ColumnPairPlot();
  plot.TextItems.clear();
  TPlotCurve& c = plot.Curves[0];
  c.Symbol = 0;
  c.YValues[2] = std::numeric_limits<Extended>::quiet_NaN();
  c.YValues[3] = 1E300L;
  TRecordingCanvas t;
  DisplayPlot(t, plot, TPlotDrawOptions{});
  const std::vector<TCall> lines = t.Of("polyline");
  const auto curve = std::find_if(lines.begin(), lines.end(), [](const TCall& k) { return k.Clipped; });
  ASSERT_NE(curve, lines.end());
  EXPECT_EQ(curve->Points, (std::vector<TPoint>{{100, 450}, {200, 430}, {400, -PixelClamp}, {500, 130}}));
}

TEST(PlotPainting, PointsOnOnePixelAreDrawnOnceAndASinglePixelCurveStillShows) {
  struct TCase {
    const char* Name;
    std::int16_t LineCode;
    Extended XStep;  // value step between points (0.01 is one pixel)
    std::size_t MaxPoints;
  } cases[] = {{"dense solid", 1, 0.0001L, 101}, {"dense dashed", 4, 0.0001L, 101}, {"one pixel", 1, 0, 2}};
  for (const TCase& k : cases) {
    TPlotRecord plot = ColumnPairPlot();
    plot.TextItems.clear();
    TPlotCurve& c = plot.Curves[0];
    c.Symbol = 0;
    c.LineCode = k.LineCode;
    c.XValues.clear();
    c.YValues.clear();
    for (int i = 0; i < 10000; ++i) {
      c.XValues.push_back(1 + i * k.XStep);
      c.YValues.push_back(10);
    }
    c.PointCount = 10000;
    TRecordingCanvas t;
    DisplayPlot(t, plot, TPlotDrawOptions{});
    std::vector<TPoint> drawn;
    std::size_t calls = 0;
    for (const TCall& call : t.Calls) {
      if (!call.Clipped || (call.Kind != "line" && call.Kind != "polyline")) continue;
      ++calls;
      drawn.insert(drawn.end(), call.Points.begin(), call.Points.end());
    }
    ASSERT_FALSE(drawn.empty()) << k.Name;
    // Solid: one polyline; dashed: at most a piece per pixel step and one more per dash.
    EXPECT_LE(calls, k.LineCode == 1 ? 1u : 110u) << k.Name;
    if (k.LineCode == 1) {
      EXPECT_LE(drawn.size(), k.MaxPoints) << k.Name;
      EXPECT_GE(drawn.size(), 2u) << k.Name;
      EXPECT_EQ(drawn.front(), (TPoint{200, 250})) << k.Name;
      EXPECT_EQ(drawn.back().X, k.XStep == 0 ? 200 : 300) << k.Name;
    }
  }
}

// ---- Text items -------------------------------------------------------------------------------

struct TTextRun {
  std::string Text;
  std::int32_t X, Y, Size, Face, Style;
};

std::vector<TTextRun> Runs(const std::string& text, std::int16_t size = 10, bool subscripts = true,
                           TPlotTextItem* out = nullptr) {
  TPlotTextItem item;
  item.Text = text;
  item.Size = size;
  item.Bounds = TPackedRect{10, 20, 999, 999};
  TRecordingCanvas t;
  TPlotDrawOptions o;
  o.DisplaySubscripts = subscripts;
  LayoutText(t, item, true, o);
  std::vector<TTextRun> runs;
  for (const TCall& c : t.Of("text")) runs.push_back({c.Text, c.Points[0].X, c.Points[0].Y, c.Font.Size, c.Font.Face, c.Font.Style});
  if (out != nullptr) *out = item;
  return runs;
}

TEST(PlotText, SubscriptsEndAtABlankAndSeparateArguments) {
  const std::vector<TTextRun> r = Runs("T_1 = 5");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Text, "T");
  EXPECT_EQ(r[1].Text, "1");
  EXPECT_EQ(r[1].Size, 8);
  EXPECT_EQ(r[1].X, 10 + 7);
  EXPECT_GT(r[1].Y, r[0].Y);
  EXPECT_EQ(r[2].Text, " = 5");
  EXPECT_EQ(r[2].Size, 10);
  EXPECT_EQ(r[2].Y, r[0].Y);
  const std::vector<TTextRun> x12 = Runs("X_1_2");
  ASSERT_EQ(x12.size(), 2u);
  EXPECT_EQ(x12[1].Text, "1,2");
}

// A vertical item (the y axis's title) keeps its subscript: eta_th reads "eta" and a smaller "th" set
// right of it (below, as the text is read), not "etath".
TEST(PlotText, AVerticalTitleKeepsItsSubscript) {
  TPlotTextItem item;
  item.Text = "eta_th";
  item.Size = 10;
  item.Orientation = 1;
  item.Bounds = TPackedRect{10, 100, 999, 999};
  TRecordingCanvas t;
  TPlotDrawOptions o;
  o.DisplaySubscripts = true;
  LayoutText(t, item, true, o);
  const auto calls = t.Of("text");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Text, "eta");
  EXPECT_EQ(calls[1].Text, "th");
  EXPECT_EQ(calls[0].Font.Angle, 90);
  EXPECT_EQ(calls[1].Font.Angle, 90);
  EXPECT_LT(calls[1].Font.Size, calls[0].Font.Size);
  // it runs up from the bottom: the subscript lies above the name, shifted right
  EXPECT_LT(calls[1].Points[0].Y, calls[0].Points[0].Y);
  EXPECT_GT(calls[1].Points[0].X, calls[0].Points[0].X);
  EXPECT_EQ(calls[0].Points[0].X, 10);
  EXPECT_LT(item.Bounds.Top, item.Bounds.Bottom);
  // without subscripts shown it is one run with the text as it stands
  TRecordingCanvas plain;
  o.DisplaySubscripts = false;
  item.Bounds = TPackedRect{10, 100, 999, 999};
  LayoutText(plain, item, true, o);
  ASSERT_EQ(plain.Of("text").size(), 1u);
  EXPECT_EQ(plain.Of("text")[0].Text, "eta_th");
}

TEST(PlotText, SuperscriptsSubscriptsAndTheirSizes) {
  const std::vector<TTextRun> r = Runs("\\uOver\\ and \\dunder\\ text", 15);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].Text, "Over");
  EXPECT_EQ(r[0].Size, 11);  // superscripts below 15 points lose 2, from 15 on three quarters
  EXPECT_LT(r[0].Y, 20);
  EXPECT_EQ(r[1].Text, " and ");
  EXPECT_EQ(r[1].Y, 20);
  EXPECT_EQ(r[2].Text, "under");
  EXPECT_EQ(r[2].Size, 13);  // subscripts lose 2 below 16 points
  EXPECT_GT(r[2].Y, 20);
  EXPECT_EQ(r[3].Text, " text");
  const std::vector<TTextRun> big = Runs("a\\ub\\ c\\dd", 16);
  ASSERT_EQ(big.size(), 4u);
  EXPECT_EQ(big[1].Size, 12);
  EXPECT_EQ(big[3].Size, 12);
}

TEST(PlotText, GreekBoldLinesAndLiteralText) {
  const std::vector<TTextRun> greek = Runs("\\sa\\nb");
  ASSERT_EQ(greek.size(), 2u);
  EXPECT_EQ(greek[0].Face, SymbolFace);
  EXPECT_EQ(greek[1].Face, 0);
  TPlotTextItem item;
  const std::vector<TTextRun> bold = Runs("\\bbold\\b plain", 10, true, &item);
  ASSERT_EQ(bold.size(), 2u);
  EXPECT_EQ(bold[0].Style & 1, 1);
  EXPECT_EQ(bold[1].Style & 1, 0);
  EXPECT_EQ(item.Style & 1, 0);  // two toggles leave the item without bold
  const std::vector<TTextRun> lines = Runs("A\\mB", 10, true, &item);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].X, 10);
  EXPECT_EQ(lines[1].Y, 20 + 12);
  EXPECT_EQ(item.Bounds.Bottom, 20 + 12 + 1 + 12);  // two lines high
  const std::vector<TTextRun> literal = Runs("T_1", 10, false);
  ASSERT_EQ(literal.size(), 1u);
  EXPECT_EQ(literal[0].Text, "T_1");
}

// The markup the Format Text Item dialog writes for a bold item with a subscript: the closing backslash
// before the last "\b" ends the subscript and the bold code still counts; nothing of the markup is drawn.
TEST(PlotText, AClosingBackslashBeforeACodeOnlyCloses) {
  TPlotTextItem item;
  const std::vector<TTextRun> sat = Runs("\\bT_sat\\\\b", 10, true, &item);
  ASSERT_EQ(sat.size(), 2u);
  EXPECT_EQ(sat[0].Text, "T");
  EXPECT_EQ(sat[1].Text, "sat");
  EXPECT_EQ(sat[0].Style & 1, 1);
  EXPECT_EQ(sat[1].Style & 1, 1);
  EXPECT_LT(sat[1].Size, sat[0].Size);
  EXPECT_EQ(item.Style & 1, 0);  // on and off again
  const std::vector<TTextRun> carnot = Runs("\\bCarnot: eta_th = 1 - T_c/T_h\\\\b", 10, true, &item);
  std::string drawn;
  for (const TTextRun& r : carnot) {
    drawn += r.Text;
    EXPECT_EQ(r.Style & 1, 1) << r.Text;
  }
  EXPECT_EQ(drawn, "Carnot: etath = 1 - Tc/T,h");
  EXPECT_EQ(item.Style & 1, 0);
  // a closing backslash after a blank (no subscript left to end) also only closes before a code
  const std::vector<TTextRun> blank = Runs("\\bT_c = 5\\\\b", 10, true, &item);
  ASSERT_FALSE(blank.empty());
  EXPECT_EQ(blank.back().Text, " = 5");
  // a backslash before anything but a code is still drawn
  const std::vector<TTextRun> path = Runs("C:\\\\x", 10, true, &item);
  std::string shown;
  for (const TTextRun& r : path) shown += r.Text;
  EXPECT_EQ(shown, "C:\\x");
}

// Items that show a main-program variable: the name, "=", the value in its display format and the units
// in brackets; built when first drawn ("~") and rebuilt at every drawing when the item updates itself.
TEST(PlotText, AVariableItemShowsTheVariablesValueNameAndUnits) {
  TModuleRecord module;
  module.VariableCount = 2;
  module.Variables.resize(3);
  module.Variables[1] = std::make_unique<TVariableInfo>();
  module.Variables[1]->Name = "a";
  module.Variables[1]->Value = 2.5L;
  module.Variables[1]->Units = "m";
  module.Variables[2] = std::make_unique<TVariableInfo>();
  module.Variables[2]->Name = "b";
  TModuleRecord* const before = MainModule;
  MainModule = &module;
  struct TRestore {
    TModuleRecord* Module;
    ~TRestore() { MainModule = Module; }
  } restore{before};

  const auto drawn = [](TPlotRecord& plot) {
    TRecordingCanvas t;
    DisplayPlot(t, plot, TPlotDrawOptions{});
    std::vector<std::string> texts;
    for (const TCall& c : t.Of("text")) texts.push_back(c.Text);
    return texts;
  };
  const auto has = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  TPlotRecord plot = ColumnPairPlot();
  TPlotTextItem item;
  item.Text = "~";
  item.Variable = 1;
  item.Bounds = TPackedRect{200, 100, 999, 999};
  plot.TextItems.push_back(item);
  std::vector<std::string> texts = drawn(plot);
  EXPECT_TRUE(has(texts, "a=2.5 [m]"));
  EXPECT_FALSE(has(texts, "~"));
  // built once: a later value shows only in an item that updates itself
  module.Variables[1]->Value = 3.75L;
  EXPECT_TRUE(has(drawn(plot), "a=2.5 [m]"));
  plot.TextItems.back().LiveValue = 1;
  EXPECT_TRUE(has(drawn(plot), "a=3.75 [m]"));
  // without name or units; a variable without units gets a blank between its brackets; one never
  // solved shows no placeholder number
  plot.TextItems.back().ShowName = 0;
  plot.TextItems.back().ShowUnits = 0;
  EXPECT_TRUE(has(drawn(plot), "3.75"));
  plot.TextItems.back().Variable = 2;
  plot.TextItems.back().ShowName = 1;
  plot.TextItems.back().ShowUnits = 1;
  EXPECT_TRUE(has(drawn(plot), std::string("b=") + NotSetText + " [ ]"));
  // the printed page and the 3-D view draw the items on their own: the same text
  TRecordingCanvas overlay;
  plot.TextItems.back().Variable = 1;
  DrawObjectsAndTextItems(overlay, plot, TPlotDrawOptions{});
  ASSERT_FALSE(overlay.Of("text").empty());
  EXPECT_EQ(overlay.Of("text").back().Text, "a=3.75 [m]");
  // a variable that no longer exists leaves the text as it was
  plot.TextItems.back().Variable = 7;
  EXPECT_TRUE(has(drawn(plot), "a=3.75 [m]"));
}

// A legend sample ends a clear gap before its text, the square end of its pen included, on the screen
// and in pictures drawn at a larger scale, thin and thick.
TEST(PlotText, TheLegendSampleKeepsClearOfItsText) {
  for (const std::int16_t lineCode : {std::int16_t{1}, std::int16_t{3}, std::int16_t{4}})
    for (const Extended scale : {1.0L, 3.0L}) {
      SCOPED_TRACE(std::to_string(lineCode) + " at " + std::to_string(static_cast<double>(scale)));
      TPlotRecord plot = ColumnPairPlot();
      plot.Curves[0].LineCode = lineCode;
      TRecordingCanvas t;
      TPlotDrawOptions o;
      o.DrawScale = scale;
      for (int pass = 0; pass < 2; ++pass) {  // the first drawing measures the item, the second keeps it
        t = TRecordingCanvas();
        DisplayPlot(t, plot, o);
      }
      const TPlotTextItem& item = plot.TextItems.front();
      std::int32_t textX = 100000;
      for (const TCall& c : t.Of("text"))
        if (c.Text == item.Text) textX = std::min(textX, c.Points[0].X);
      ASSERT_EQ(textX, item.Bounds.Left);
      const std::int32_t y = (item.Bounds.Top + item.Bounds.Bottom) / 2 - 1;
      std::int32_t inkEnd = -100000;
      for (const TCall& c : t.Of("line"))
        if (c.Points[0].Y == y && c.Points[1].Y == y && c.Points[0].X < textX && c.Points[0].X >= textX - 30 * scale)
          inkEnd = std::max(inkEnd, std::max(c.Points[0].X, c.Points[1].X) + (c.PenWidth + 1) / 2);
      ASSERT_GT(inkEnd, -100000) << "no sample line";
      EXPECT_LE(inkEnd, textX - 2 * scale);
    }
}

// ---- Pictures ---------------------------------------------------------------------------------

TEST(PlotPictures, TheColumnPairPlotRendersToPngAndSvg) {
  if (QGuiApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "plot_pictures_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // the program also drives widgets
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qor_plot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TPlotRecord plot = ColumnPairPlot();
  const std::string png = (dir / "plot.png").string(), svg = (dir / "plot.svg").string();
  ASSERT_TRUE(WritePlotPng(plot, png));
  ASSERT_TRUE(WritePlotSvg(plot, svg));
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 600);
  // The red curve passes through the middle of the frame at (300, 370).
  bool red = false;
  for (int y = 366; y <= 374; ++y)
    for (int x = 296; x <= 304; ++x) {
      const QColor c = image.pixelColor(x, y);
      red = red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
    }
  EXPECT_TRUE(red);
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("y vs x"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qor::plots
