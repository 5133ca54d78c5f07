// Editing a plot without a window: hit tests at their tolerances, handle drags with Shift, resizing the
// frame (positions, fonts, arrows, symbols), new text items, releasing plots and the coordinate readout.
#include <gtest/gtest.h>

#include <cmath>

#include "driver/models/plot_editing.h"

namespace qor::plots {
namespace {

TObjectItem Object(std::uint8_t kind, std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
  TObjectItem o;
  o.Kind = kind;
  o.Bounds = TPackedRect{l, t, r, b};
  return o;
}

TPlotTextItem TextAt(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
  TPlotTextItem item;
  item.Bounds = TPackedRect{l, t, r, b};
  return item;
}

TEST(PlotHitTest, ObjectsAtTheirTolerances) {
  struct TCase {
    const char* Name;
    TObjectItem O;
    std::int32_t X, Y;
    int Index;
    std::uint8_t Handle;
    bool Beep;
  };
  const TCase cases[] = {
      {"nearly vertical line: 3 pixels right of the start hits", Object(0, 100, 100, 102, 200), 103, 150, 0, HitLineBody, false},
      {"nearly vertical line: 4 pixels right beeps and misses", Object(0, 100, 100, 102, 200), 104, 150, -1, 0, true},
      {"sloped line: 6 pixels above hits", Object(0, 100, 100, 200, 200), 150, 144, 0, HitLineBody, false},
      {"sloped line: 7 pixels above misses", Object(0, 100, 100, 200, 200), 150, 143, -1, 0, false},
      {"flat line: grown 3 pixels up", Object(0, 100, 100, 200, 100), 150, 97, 0, HitLineBody, false},
      {"line end point", Object(0, 100, 100, 200, 200), 201, 199, 0, HitLineEnd, false},
      {"rectangle body", Object(1, 100, 100, 200, 150), 150, 120, 0, HitRectangleBody, false},
      {"rectangle: outside the rounded corner", Object(1, 100, 100, 200, 150), 104, 101, -1, 0, false},
      {"rectangle: bottom-right handle", Object(1, 100, 100, 200, 150), 198, 152, 0, HitBottomRight, false},
      {"rectangle stored upside down: top-middle handle", Object(1, 200, 150, 100, 100), 150, 100, 0, HitTopMiddle, false},
      {"ellipse body", Object(2, 100, 100, 200, 150), 150, 125, 0, HitEllipseBody, false},
      {"ellipse: inside the box, outside the ellipse", Object(2, 100, 100, 200, 150), 106, 106, -1, 0, false},
      {"group marker never hit", Object(4, 100, 100, 200, 150), 150, 125, -1, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotRecord plot;
    TObjectItem o = c.O;
    o.ArrowSize = 10;
    plot.ObjectItems.push_back(o);
    const TObjectHit hit = OnObject(plot, c.X, c.Y, false);
    EXPECT_EQ(hit.Index, c.Index);
    if (c.Index >= 0) {
      EXPECT_EQ(hit.Handle, c.Handle);
      EXPECT_EQ(plot.ObjectItems[0].Selected, 1);
    }
    EXPECT_EQ(hit.Beep, c.Beep);
  }
}

TEST(PlotHitTest, SelectionRules) {
  // a handle hit with Shift still leaves only that object selected
  TPlotRecord plot;
  plot.ObjectItems = {Object(1, 100, 100, 200, 150), Object(1, 300, 100, 400, 150)};
  plot.ObjectItems[1].Selected = 1;
  plot.TextItems = {TextAt(10, 10, 50, 30)};
  plot.TextItems[0].Selected = 1;
  EXPECT_EQ(OnObject(plot, 100, 100, true).Handle, HitTopLeft);
  EXPECT_EQ(plot.ObjectItems[0].Selected, 1);
  EXPECT_EQ(plot.ObjectItems[1].Selected, 0);
  EXPECT_EQ(plot.TextItems[0].Selected, 0);
  // topmost object first
  plot.ObjectItems = {Object(1, 100, 100, 200, 150), Object(1, 150, 120, 250, 170)};
  EXPECT_EQ(OnObject(plot, 170, 130, false).Index, 1);
  // body hits with Shift add to the selection
  UnselectAll(plot);
  OnObject(plot, 120, 110, false);
  OnObject(plot, 240, 160, true);
  EXPECT_EQ(SelectedObjectCount(plot), 2);

  // overlapping text items: a plain click selects only the upper one, Shift toggles both
  TPlotRecord texts;
  texts.TextItems = {TextAt(100, 100, 200, 120), TextAt(150, 110, 250, 130)};
  EXPECT_EQ(InTextRect(texts, 160, 115, false), 1);
  EXPECT_EQ(texts.TextItems[0].Selected, 0);
  EXPECT_EQ(texts.TextItems[1].Selected, 1);
  EXPECT_EQ(InTextRect(texts, 160, 115, true), 1);
  EXPECT_EQ(texts.TextItems[0].Selected, 1);
  EXPECT_EQ(texts.TextItems[1].Selected, 0);
  // right and bottom edges are outside
  EXPECT_EQ(InTextRect(texts, 250, 115, false), -1);
  // a vertical item (bottom above top) is turned round and moved down by its size
  TPlotRecord vertical;
  vertical.TextItems = {TextAt(100, 200, 115, 120)};
  vertical.TextItems[0].Size = 12;
  EXPECT_EQ(InTextRect(vertical, 105, 125, false), -1);
  EXPECT_EQ(InTextRect(vertical, 105, 210, false), 0);
}

TEST(PlotDrag, HandlesWithShift) {
  struct TCase {
    const char* Name;
    std::uint8_t Handle;
    std::int32_t Px, Py;
    TPackedRect Expected;
  };
  const TCase lineCases[] = {
      {"end, mostly horizontal: snaps horizontal", HitLineEnd, 200, 120, {100, 100, 200, 100}},
      {"end, mostly vertical: snaps vertical", HitLineEnd, 110, 200, {100, 100, 100, 200}},
      {"end, in between: 45 degrees", HitLineEnd, 180, 150, {100, 100, 180, 180}},
      {"end, up and right: 45 degrees up", HitLineEnd, 180, 50, {100, 100, 180, 20}},
      {"start, mostly horizontal", HitLineStart, 0, 90, {0, 100, 100, 100}},
  };
  for (const TCase& c : lineCases) {
    SCOPED_TRACE(c.Name);
    TObjectItem o = Object(0, 100, 100, 100, 100);
    DragObjectHandle(o, c.Handle, c.Px, c.Py, true);
    EXPECT_EQ(o.Bounds, c.Expected);
  }
  // the top-middle handle of a 100 x 50 rectangle up by 50 pixels with Shift: 200 x 100 from its left
  TObjectItem r = Object(1, 100, 100, 200, 150);
  DragObjectHandle(r, HitTopMiddle, 150, 50, true);
  EXPECT_EQ(r.Bounds, (TPackedRect{100, 50, 300, 150}));
  EXPECT_EQ(r.Saved, (TPackedRect{100, 100, 200, 150}));
  // without Shift only the grabbed edge moves
  TObjectItem plain = Object(1, 100, 100, 200, 150);
  DragObjectHandle(plain, HitBottomRight, 260, 190, false);
  EXPECT_EQ(plain.Bounds, (TPackedRect{100, 100, 260, 190}));
}

TPlotRecord FramedPlot() {
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{100, 50, 300, 150};
  TPlotCurve c;
  c.XMax = 10;
  c.YMax = 100;
  c.SymbolSize = 12;
  plot.Curves.push_back(c);
  TPlotTextItem t = TextAt(200, 100, 260, 115);
  t.Size = 10;
  plot.TextItems.push_back(t);
  TObjectItem arrow = Object(0, 150, 60, 250, 140);
  arrow.ArrowSize = 8;
  plot.ObjectItems.push_back(arrow);
  return plot;
}

TEST(PlotDrag, ResizingTheFrame) {
  // doubling width and height: fonts x 2, arrows capped at 10, symbols capped at 18; items keep their
  // place relative to the frame's left and top
  TPlotRecord plot = FramedPlot();
  ResizeFrame(plot, 500, 250, false);
  EXPECT_EQ(plot.Settings.Frame, (TPackedRect{100, 50, 500, 250}));
  EXPECT_EQ(plot.TextItems[0].Size, 20);
  EXPECT_EQ(plot.Settings.LabelSize[1], 20);
  EXPECT_EQ(plot.TextItems[0].Bounds.Left, 300);
  EXPECT_EQ(plot.TextItems[0].Bounds.Top, 150);
  EXPECT_EQ(plot.TextItems[0].Bounds.Right, 999);
  EXPECT_EQ(plot.ObjectItems[0].ArrowSize, 10);
  EXPECT_EQ(plot.ObjectItems[0].Bounds, (TPackedRect{200, 70, 400, 230}));
  EXPECT_EQ(plot.Curves[0].SymbolSize, 18);

  // with Ctrl held fonts keep their sizes, items still move
  TPlotRecord keep = FramedPlot();
  ResizeFrame(keep, 500, 250, true);
  EXPECT_EQ(keep.TextItems[0].Size, 10);
  EXPECT_EQ(keep.Settings.LabelSize[1], 10);
  EXPECT_EQ(keep.TextItems[0].Bounds.Left, 300);

  // a text item pushed left of 0 moves the whole plot right
  TPlotRecord left = FramedPlot();
  left.TextItems[0].Bounds.Left = 0;  // 100 left of the frame
  ResizeFrame(left, 500, 150, true);  // width x 2: the item goes to -100
  EXPECT_EQ(left.TextItems[0].Bounds.Left, 0);
  EXPECT_EQ(left.Settings.Frame.Left, 200);
  EXPECT_EQ(left.Settings.Frame.Right, 600);
}

TEST(PlotDrag, SelectionStaysOnThePage) {
  TPlotRecord plot = FramedPlot();
  plot.TextItems[0].Selected = 1;
  plot.ObjectItems[0].Selected = 1;
  DragSelection(plot, -170, 5);
  EXPECT_EQ(plot.TextItems[0].Bounds, (TPackedRect{30, 105, 90, 120}));
  EXPECT_EQ(plot.ObjectItems[0].Bounds, (TPackedRect{0, 65, 100, 145}));  // clamped, width kept
  MovePlot(plot, 10, -5);
  EXPECT_EQ(plot.Settings.Frame, (TPackedRect{110, 45, 310, 145}));
  EXPECT_EQ(plot.TextItems[0].Bounds.Left, 40);
}

TEST(PlotItems, NewTextPlacesAndListsRelease) {
  TPlotRecord empty;
  const TPlotTextItem& a = NewText(empty, "a", 0, 0, 0, 10, 0, 0, 0);
  EXPECT_EQ(a.Bounds, (TPackedRect{25, 50, 999, 999}));
  TPlotRecord plot = FramedPlot();
  const TPlotTextItem& b = NewText(plot, "b", 0, 1, 2, 14, 1, 3, 1);
  EXPECT_EQ(b.Bounds, (TPackedRect{175, 65, 999, 999}));
  EXPECT_EQ(b.Size, 14);
  EXPECT_EQ(b.LegendCurve, 1);
  EXPECT_EQ(b.Opaque, 1);

  std::vector<TPlotRecord> plots(5);
  for (int k = 0; k < 5; ++k) plots[static_cast<std::size_t>(k)].Caption = "Plot " + std::to_string(k + 1);
  EXPECT_FALSE(DisposePlot(plots, 0));
  EXPECT_FALSE(DisposePlot(plots, 6));
  EXPECT_TRUE(DisposePlot(plots, 3));
  ASSERT_EQ(plots.size(), 4u);
  EXPECT_EQ(plots[2].Caption, "Plot 4");
  const TPlotRecord copy = DuplicatePlot(plot);
  EXPECT_EQ(copy.Caption, "Copy of ");
  EXPECT_EQ(copy.TextItems.size(), plot.TextItems.size());
}

TEST(PlotReadout, FormatsAndValues) {
  struct TCase {
    Extended Value;
    std::uint8_t Style;
    std::int16_t Digits;
  };
  const TCase formats[] = {
      {10, StyleFixed, 3},        {100, StyleFixed, 2},      {0.5L, StyleFixed, 5}, {0.001L, StyleExponential, 4},
      {123456, StyleFixed, 0},    {1234567, StyleExponential, 4}, {1E-5L, StyleExponential, 4},
  };
  for (const TCase& c : formats) {
    SCOPED_TRACE(static_cast<double>(c.Value));
    const TNumberFormat f = ChooseReadoutFormat(5, c.Value);
    EXPECT_EQ(f.Style, c.Style);
    EXPECT_EQ(f.Digits, c.Digits);
  }
  // 0..10 by 0..100 on a 400 x 300 frame
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{100, 50, 500, 350};
  TPlotCurve c;
  c.XMax = 10;
  c.YMax = 100;
  plot.Curves.push_back(c);
  const TIntRect frame = FrameOf(plot);
  const TReadoutSlot sx = SetupReadoutAxis(c, 1, frame), sy = SetupReadoutAxis(c, 2, frame);
  EXPECT_DOUBLE_EQ(static_cast<double>(sx.PerPixel), 0.025);
  EXPECT_NEAR(static_cast<double>(sy.PerPixel), -1.0 / 3, 1E-12);
  EXPECT_EQ(CursorReadoutText(plot, 300, 200), "X=5.000   Y=50.00");
  EXPECT_EQ(CursorReadoutText(plot, 0, 0), "X=0.000   Y=100.00");  // clamped to the frame
  // a second y axis with the same scale adds nothing; a different one adds Y2
  TPlotCurve same = c;
  same.YAxis = 2;
  plot.Curves.push_back(same);
  EXPECT_EQ(CursorReadoutText(plot, 300, 200), "X=5.000   Y=50.00");
  plot.Curves[1].YMax = 1000;
  EXPECT_EQ(CursorReadoutText(plot, 300, 200), "X=5.000   Y1=50.00   Y2=500.0");

  // a logarithmic x axis from 1 to 1000 over 300 pixels reads 10^(X x 0.01)
  TPlotRecord log;
  log.Settings.Frame = TPackedRect{100, 50, 400, 250};
  TPlotCurve l;
  l.XLog = 1;
  l.XMin = 1;
  l.XMax = 1000;
  l.YMax = 1;
  log.Curves.push_back(l);
  const TReadoutSlot lx = SetupReadoutAxis(l, 1, FrameOf(log));
  EXPECT_FALSE(lx.Linear);
  EXPECT_NEAR(static_cast<double>(ReadoutValue(lx, 150)), std::pow(10.0, 1.5), 1E-9);
  EXPECT_EQ(lx.Format.Style, StyleAutomatic);
  EXPECT_EQ(CursorReadoutText(log, 300, 250).substr(0, 5), "X=100");
}

// A contour grid of z = 2x + 3y over x 0..4 (4 cells) and y 10..18 (4 cells): every plane through three
// nodes is the surface itself, so the readout gives 2x + 3y wherever it reads.
TPlotCurve PlaneGrid() {
  TPlotCurve c;
  c.Kind = 5;
  c.XMin = 0;
  c.XMax = 4;
  c.YMin = 10;
  c.YMax = 18;
  const int n = 4;
  c.XValues.assign(static_cast<std::size_t>((n + 1) * (n + 1) + 3), 0);
  c.YValues.assign(c.XValues.size(), 0);
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[1] = 0;
  c.XValues[2] = 4;
  c.YValues[1] = 10;
  c.YValues[2] = 18;
  c.YValues[3] = 0;
  c.YValues[4] = 100;
  c.YValues[5] = 10;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) c.XValues[static_cast<std::size_t>(3 + (n + 1) * i + j)] = 2 * i + 3 * (10 + 2 * j);
  return c;
}

TEST(PlotReadout, ContourPlotsAddTheInterpolatedZ) {
  const TPlotCurve c = PlaneGrid();
  struct TPoint {
    Extended X, Y;
  } points[] = {{1.3L, 12.7L}, {0.2L, 10.1L}, {3.9L, 17.9L}, {4, 18}, {0, 10}, {2, 14}, {2.6L, 11.2L}};
  for (const TPoint& p : points) {
    SCOPED_TRACE(static_cast<double>(p.X));
    EXPECT_NEAR(static_cast<double>(ContourValueAt(c, p.X, p.Y)), static_cast<double>(2 * p.X + 3 * p.Y), 1E-12);
  }
  // off the grid, or a grid too short for its cell count: no value
  EXPECT_EQ(ContourValueAt(c, -1, 12), NoValue);
  EXPECT_EQ(ContourValueAt(c, 2, 25), NoValue);
  TPlotCurve cut = c;
  cut.XValues.resize(10);
  EXPECT_EQ(ContourValueAt(cut, 2, 14), NoValue);

  // a 400 x 320 frame over the grid: the middle reads x 2, y 14, z 46
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{100, 50, 500, 370};
  plot.Curves.push_back(c);
  EXPECT_EQ(CursorReadoutText(plot, 300, 210), "X=2.0000   Y=14.000   Z=46");
  // axes wider than the grid: outside it the caption is blank
  plot.Curves[0].XMin = -4;
  EXPECT_EQ(CursorReadoutText(plot, 110, 210), "");
}

TEST(PlotAlign, EdgesCentresAndLockedObjects) {
  // Reference: the text item at 100..160 x 50..70; a text item and a rectangle drawn from its
  // bottom-right corner are aligned on it; a locked ellipse stays.
  struct TCase {
    const char* Name;
    int Horizontal, Vertical;
    TPackedRect Text, Box;
  } cases[] = {
      {"left sides", AlignLow, AlignNoChange, {100, 200, 140, 220}, {100, 300, 150, 340}},
      {"right sides", AlignHigh, AlignNoChange, {120, 200, 160, 220}, {110, 300, 160, 340}},
      {"centres", AlignCentre, AlignNoChange, {110, 200, 150, 220}, {105, 300, 155, 340}},
      {"tops", AlignNoChange, AlignLow, {10, 50, 50, 70}, {20, 50, 70, 90}},
      {"bottoms", AlignNoChange, AlignHigh, {10, 50, 50, 70}, {20, 30, 70, 70}},
      {"vertical centres", AlignNoChange, AlignCentre, {10, 50, 50, 70}, {20, 40, 70, 80}},
      {"left and top", AlignLow, AlignLow, {100, 50, 140, 70}, {100, 50, 150, 90}},
  };
  for (const TCase& c : cases) {
    TPlotRecord plot;
    plot.TextItems = {TextAt(100, 50, 160, 70), TextAt(10, 200, 50, 220)};
    plot.ObjectItems = {Object(1, 70, 340, 20, 300), Object(2, 500, 500, 540, 540)};
    for (auto& t : plot.TextItems) t.Selected = 1;
    for (auto& o : plot.ObjectItems) o.Selected = 1;
    plot.ObjectItems[1].Locked = 1;
    ASSERT_TRUE(DoAlign(plot, 1, 0, c.Horizontal, c.Vertical)) << c.Name;
    EXPECT_EQ(plot.TextItems[0].Bounds, (TPackedRect{100, 50, 160, 70})) << c.Name;
    EXPECT_EQ(plot.TextItems[1].Bounds, c.Text) << c.Name;
    EXPECT_EQ(plot.ObjectItems[0].Bounds, c.Box) << c.Name << ": a rectangle comes out with its corners in order";
    EXPECT_EQ(plot.ObjectItems[1].Bounds, (TPackedRect{500, 500, 540, 540})) << c.Name;
  }
}

TEST(PlotAlign, SpaceEquallyAndLinesKeepTheirEnds) {
  // Lefts 10, 70, 30 and rights 40, 90, 50: from 10 to 70 in steps of 30, in the order of the lefts.
  TPlotRecord plot;
  plot.TextItems = {TextAt(10, 0, 40, 10), TextAt(70, 20, 90, 30)};
  plot.ObjectItems = {Object(0, 50, 40, 30, 45)};  // a line drawn right to left
  for (auto& t : plot.TextItems) t.Selected = 1;
  plot.ObjectItems[0].Selected = 1;
  plot.ObjectItems[0].Locked = 1;  // spacing moves locked objects too
  ASSERT_TRUE(DoAlign(plot, 1, 0, AlignSpaceEqually, AlignNoChange));
  EXPECT_EQ(plot.TextItems[0].Bounds.Left, 10);
  EXPECT_EQ(plot.TextItems[1].Bounds.Left, 70);
  EXPECT_EQ(plot.ObjectItems[0].Bounds, (TPackedRect{60, 40, 40, 45})) << "moved to 40, its ends in their order";
  // Fewer than three items are not spaced; a missing reference moves nothing.
  TPlotRecord two;
  two.TextItems = {TextAt(10, 0, 40, 10), TextAt(90, 0, 99, 10)};
  for (auto& t : two.TextItems) t.Selected = 1;
  const TPlotRecord before = two;
  EXPECT_TRUE(DoAlign(two, 1, 0, AlignSpaceEqually, AlignSpaceEqually));
  EXPECT_EQ(two, before);
  EXPECT_FALSE(DoAlign(two, 2, 0, AlignLow, AlignLow));
  EXPECT_FALSE(DoAlign(two, 1, 5, AlignLow, AlignLow));
  EXPECT_EQ(two, before);
}

TEST(PlotNewObjects, TemplatesAndShiftConstraints) {
  TPlotRecord plot;
  // Without a line: the defaults.
  const TObjectItem line = NewObjectLike(plot, 0);
  EXPECT_EQ(line.Kind, 0);
  EXPECT_EQ(line.LineType, 1);
  EXPECT_EQ(line.LineColor, 0u);
  EXPECT_EQ(line.ArrowSize, 3);
  EXPECT_EQ(line.SingleHead, 1);
  EXPECT_EQ(line.Scale, 1.0f);
  EXPECT_EQ(NewObjectLike(plot, 1).ArrowSize, 0);
  EXPECT_EQ(NewObjectLike(plot, 2).Kind, 2);
  // A new line after a thick red arrow line is drawn like it; a rectangle ignores lines.
  TObjectItem arrow = Object(0, 1, 2, 3, 4);
  arrow.LineType = 2;
  arrow.LineColor = 0x0000FF;
  arrow.ArrowType = 1;
  arrow.ArrowSize = 7;
  arrow.Selected = 1;
  TObjectItem older = arrow;
  older.LineColor = 0x00FF00;
  plot.ObjectItems = {older, Object(1, 0, 0, 5, 5), arrow};
  const TObjectItem next = NewObjectLike(plot, 0);
  EXPECT_EQ(next.LineColor, 0x0000FFu);
  EXPECT_EQ(next.LineType, 2);
  EXPECT_EQ(next.ArrowType, 1);
  EXPECT_EQ(next.ArrowSize, 7);
  EXPECT_EQ(next.Selected, 0);
  EXPECT_EQ(NewObjectLike(plot, 1).Bounds, (TPackedRect{0, 0, 5, 5}));

  struct TCase {
    std::int32_t X, Y, LineX, LineY, SquareX, SquareY;
  } cases[] = {
      {180, 130, 180, 100, 130, 130},   // mostly sideways: horizontal
      {150, 140, 150, 150, 140, 140},   // diagonal: 45 degrees
      {110, 190, 100, 190, 110, 110},   // mostly down: vertical
      {60, 140, 60, 140, 140, 140},     // up-left and down: 45 degrees the other way
  };
  for (const TCase& c : cases) {
    std::int32_t x = c.X, y = c.Y;
    ConstrainLineEnd(100, 100, x, y);
    EXPECT_EQ(x, c.LineX) << c.X << "," << c.Y;
    EXPECT_EQ(y, c.LineY) << c.X << "," << c.Y;
    x = c.X, y = c.Y;
    ConstrainSquare(100, 100, x, y);
    EXPECT_EQ(x, c.SquareX) << c.X << "," << c.Y;
    EXPECT_EQ(y, c.SquareY) << c.X << "," << c.Y;
  }
}

}  // namespace
}  // namespace qor::plots
