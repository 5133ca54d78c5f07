// The plot section of problem files: plots saved and reopened field by field, the forms of older
// versions read from synthetic sections, and files cut inside the section.

#include "files/plot_section.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files_fixture.h"

namespace qor {
namespace {

// Builds a curve whose fields hold distinct values, so that a field lost or swapped in a save
// shows up in a comparison. The value lists get exactly PointCount entries: n = 3 gives x = 0,
// 1.25, 2.5 and y = -3.1, -2.1, 0.9.
TPlotCurve Curve(std::int16_t number, std::int16_t n, std::int16_t tableKind) {
  TPlotCurve c;
  c.PointCount = n;
  c.CurveNumber = number;
  c.TableKind = tableKind;
  c.FirstRow = 1;
  c.LastRow = n;
  c.XColumn = 1;
  c.YColumn = 2;
  c.XName = "T";
  c.YName = "P_sat";
  c.XMin = 0;
  c.XMax = 10;
  c.YMin = -5;
  c.YMax = 25;
  // Intervals and counts agree with the limits: (10 - 0) / 5 = 2 and (25 + 5) / 6 = 5. The older
  // form stores only the counts, so its test works the interval out again.
  c.XInterval = 2;
  c.YInterval = 5;
  c.XIntervalCount = 5;
  c.YIntervalCount = 6;
  c.CurveMark = -999;
  c.LineCode = 4;
  c.Symbol = 9;
  c.SymbolSize = 7;
  c.Color = 2;
  c.SplineFit = 1;
  c.XGrid = 1;
  // Reserved bytes are set too, because a save has to carry them through unchanged.
  c.Reserved189[3] = 7;
  c.Reserved236[5] = -3;
  c.Reserved330[0] = 2;
  c.Reserved330[1] = 'q';
  c.Reserved361[162] = 0xAB;
  c.ZName = "z";
  c.ColorName = "colour";
  for (std::int16_t i = 0; i < n; ++i) {
    c.XValues.push_back(i * 1.25L);
    c.YValues.push_back(i * i - 3.1L);
  }
  return c;
}

// Bounds run left, top, right, bottom, so this item is 200 wide and 20 high; an item of no width
// would not be stored. TitleOf gets a value other than 0 because the older form is expected to
// lose it.
TPlotTextItem TextItem(const std::string& text, std::int16_t legend = 0) {
  TPlotTextItem t;
  t.Text = text;
  t.Bounds = TPackedRect{100, 50, 300, 70};
  t.Saved = t.Bounds;
  t.LegendCurve = legend;
  t.Style = 3;
  t.Orientation = 2;
  t.Angle = 30;
  t.Framed = 1;
  t.TitleOf = 2;
  t.Reserved136[2] = 77;
  return t;
}

TObjectItem Object(std::uint8_t kind) {
  TObjectItem o;
  o.Kind = kind;
  o.Bounds = TPackedRect{10, 20, 110, 90};
  // Red is the low byte of a colour: 0x0000FF is red and 0x00FF00 green.
  o.LineColor = 0x0000FF;
  o.FillColor = 0x00FF00;
  o.ArrowType = 1;
  o.ArrowSize = 5;
  o.FillStyle = 4;
  o.Reserved21[31] = 9;
  // The explicit length of 13 keeps the zero byte and what follows it (5 + 1 + 7); without it the
  // string would end after "<svg>". This shows that a picture is stored by length, not up to a
  // zero.
  if (kind == 3) o.Picture = std::string("<svg>\0picture", 13);
  return o;
}

// Three plots: curves with error bars (y only, and both) on two y axes, text items of every length
// class, objects of every kind that plots draw, and settings with non-default values.
std::vector<TPlotRecord> ThreePlots() {
  std::vector<TPlotRecord> plots(3);
  TPlotRecord& a = plots[0];
  a.Caption = "Saturation";
  a.Curves.push_back(Curve(1, 5, 1));
  a.Curves[0].YErrors = {0.1L, 0.2L, 0.3L, 0.4L, 0.5L};
  // The error values and the flag that shows their bars are separate fields, and both are set.
  a.Curves[0].YErrorBars = 1;
  a.Curves.push_back(Curve(2, 3, 1));
  a.Curves[1].YAxis = 2;
  a.Curves[1].XErrors = {1, 2, 3};
  a.Curves[1].YErrors = {4, 5, 6};
  a.Curves[1].XErrorBars = a.Curves[1].YErrorBars = 1;
  // A stored item holds 80 characters, so the 100 here need a second piece of 20. The 160 of the
  // third plot fill two pieces exactly, the edge case of the split.
  a.TextItems = {TextItem("x_1^2 Greek &a"), TextItem("legend", 1), TextItem(std::string(100, 'm'))};
  a.ObjectItems = {Object(0), Object(1), Object(2), Object(3)};
  a.Settings.Frame = TPackedRect{60, 40, 460, 300};
  a.Settings.Description = "a description";
  a.Settings.LabelOffset = {1, 2, 3, 4};
  a.Settings.View3DPositions[11] = 12;
  a.Settings.BackColor = 0xFFFFFF;
  a.Settings.AutoScale = {0, 1, 1, 0};
  TPlotRecord& b = plots[1];
  b.Caption = "Lookup";
  b.Curves.push_back(Curve(1, 4, 2));
  // A logarithmic axis needs limits above zero, so the 0 that Curve gives is replaced.
  b.Curves[0].XLog = 1;
  b.Curves[0].XMin = 1E-3L;
  b.Curves[0].XMax = 1E5L;
  TPlotRecord& c = plots[2];
  c.Caption = "Plain";
  c.Curves.push_back(Curve(1, 2, 0));
  c.Curves[0].Kind = 4;
  c.TextItems = {TextItem(std::string(160, 'p'))};
  return plots;
}

TEST_F(FilesTest, ThreePlotsSaveAndReopenFieldByField) {
  SetText("x = 1");
  PlotList = ThreePlots();
  PlotCount = 3;
  // The copy is taken before the save and PlotList is emptied after it, so the comparison is
  // between the original plots and what the file gave back.
  const std::vector<TPlotRecord> expected = PlotList;
  ASSERT_TRUE(SaveProblemFile(Path("plots.qor"), false, false, false));
  PlotList.clear();
  ASSERT_TRUE(OpenProblemFile(false, Path("plots.qor"))) << ErrorNumber;
  ASSERT_EQ(PlotList.size(), 3u);
  EXPECT_EQ(PlotCount, 3);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(PlotList[k].Settings, expected[k].Settings) << k;
    EXPECT_EQ(PlotList[k].Caption, expected[k].Caption);
    EXPECT_EQ(PlotList[k].ObjectItems, expected[k].ObjectItems) << k;
    EXPECT_EQ(PlotList[k].TextItems, expected[k].TextItems) << k;
    ASSERT_EQ(PlotList[k].Curves.size(), expected[k].Curves.size());
    for (std::size_t i = 0; i < expected[k].Curves.size(); ++i)
      EXPECT_EQ(PlotList[k].Curves[i], expected[k].Curves[i]) << k << " " << i;
  }
}

TEST_F(FilesTest, PlotTextBeyondTwoHundredFortyCharactersAndEmptyItemsAreNotStored) {
  PlotList = ThreePlots();
  PlotList.resize(1);
  // The running alphabet makes a lost, repeated or misplaced piece visible. Of the 250 characters,
  // three pieces of 80 are kept and the last 10 dropped.
  std::string long250;
  for (int i = 0; i < 250; ++i) long250 += static_cast<char>('a' + i % 26);
  TPlotTextItem zeroWidth = TextItem("unsaved");
  zeroWidth.Bounds.Right = zeroWidth.Bounds.Left;
  // The unstored items stand between two stored ones: "after" coming back as the second item shows
  // that skipping goes on to the next item and that the count written matches the items.
  PlotList[0].TextItems = {TextItem(long250), TextItem(""), zeroWidth, TextItem("after")};
  ASSERT_TRUE(SaveProblemFile(Path("long.qor"), false, false, false));
  ASSERT_TRUE(OpenProblemFile(false, Path("long.qor")));
  ASSERT_EQ(PlotList.size(), 1u);
  ASSERT_EQ(PlotList[0].TextItems.size(), 2u);
  EXPECT_EQ(PlotList[0].TextItems[0].Text, long250.substr(0, 240));
  EXPECT_EQ(PlotList[0].TextItems[1].Text, "after");
}

TEST_F(FilesTest, APlotWithACurveWithoutPointsIsSavedEmptyAndTheNextPlotsMoveUp) {
  PlotList = ThreePlots();
  // Only the count is zeroed; the values stay in their lists. One such curve is enough to drop the
  // whole plot, though its other curve has five points.
  PlotList[0].Curves[1].PointCount = 0;
  const TPlotRecord second = PlotList[1];
  ASSERT_TRUE(SaveProblemFile(Path("gap.qor"), false, false, false));
  ASSERT_TRUE(OpenProblemFile(false, Path("gap.qor")));
  // Three plots went in and two come back, the former second one now at index 0.
  ASSERT_EQ(PlotList.size(), 2u);
  EXPECT_EQ(PlotList[0].Caption, second.Caption);
  EXPECT_EQ(PlotList[0].Curves, second.Curves);
}

TEST_F(FilesTest, RightAxisCurvesShareTheFirstOnesScale) {
  TPlotRecord plot;
  plot.Curves = {Curve(1, 2, 1), Curve(2, 2, 1), Curve(3, 2, 1)};
  // Curves 1 and 2 are on the right axis. Curve 1 comes first there, so its limits, digits and
  // style are the ones curve 2 has to take over: its own YMax of 99 becomes 8.
  plot.Curves[1].YAxis = plot.Curves[2].YAxis = 2;
  plot.Curves[1].YMin = 3;
  plot.Curves[1].YMax = 8;
  plot.Curves[1].YDigits = 5;
  plot.Curves[1].YStyle = 1;
  plot.Curves[2].YMax = 99;
  plot.Curves[2].XAxis = 7;  // out of range: becomes 1 and takes the lower scale
  // Once the x axis is put back to 1, this limit gives way to the 10 of the first curve.
  plot.Curves[2].XMax = 55;
  ShareAxisScales(plot);
  EXPECT_EQ(plot.Curves[2].YMin, 3);
  EXPECT_EQ(plot.Curves[2].YMax, 8);
  EXPECT_EQ(plot.Curves[2].YDigits, 5);
  EXPECT_EQ(plot.Curves[2].YStyle, 1);
  EXPECT_EQ(plot.Curves[2].XAxis, 1);
  EXPECT_EQ(plot.Curves[2].XMax, 10);
  EXPECT_EQ(plot.Curves[0].YMax, 25);  // the left axis keeps its own
}

TEST_F(FilesTest, PlotsSavedInTheOlderFormReadBackWithTheShortRecords) {
  SetText("x = 1");
  PlotList = ThreePlots();
  // The 122-byte item has no continuation flag: texts of one piece only.
  for (TPlotRecord& p : PlotList)
    for (TPlotTextItem& t : p.TextItems) t.Text.resize(std::min<std::size_t>(t.Text.size(), 80));
  // Copied after the texts are shortened, since the file can give back no more than that.
  const std::vector<TPlotRecord> saved = PlotList;
  // The first flag chooses the older form, whose header reads X5.182.
  ASSERT_TRUE(SaveProblemFile(Path("old.qor"), true, false, false));
  PlotList.clear();
  ASSERT_TRUE(OpenProblemFile(false, Path("old.qor"))) << ErrorNumber;
  ASSERT_EQ(PlotList.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const TPlotRecord& p = PlotList[k];
    const TPlotRecord& e = saved[k];
    EXPECT_EQ(p.Caption, e.Caption);
    ASSERT_EQ(p.Curves.size(), e.Curves.size());
    for (std::size_t i = 0; i < p.Curves.size(); ++i) {
      EXPECT_EQ(p.Curves[i].XValues, e.Curves[i].XValues);
      EXPECT_EQ(p.Curves[i].YValues, e.Curves[i].YValues);
      EXPECT_EQ(p.Curves[i].XErrors, e.Curves[i].XErrors);
      EXPECT_EQ(p.Curves[i].YErrors, e.Curves[i].YErrors);
      EXPECT_EQ(p.Curves[i].XName, e.Curves[i].XName);
      // The 180-byte record has no interval fields: they come from the interval counts.
      EXPECT_EQ(p.Curves[i].XInterval, (e.Curves[i].XMax - e.Curves[i].XMin) / e.Curves[i].XIntervalCount);
      // Curve had set "z"; the short record ends before this name.
      EXPECT_EQ(p.Curves[i].ZName, "");
    }
    ASSERT_EQ(p.TextItems.size(), e.TextItems.size());
    for (std::size_t i = 0; i < p.TextItems.size(); ++i) {
      EXPECT_EQ(p.TextItems[i].Text, e.TextItems[i].Text);
      EXPECT_EQ(p.TextItems[i].Bounds, e.TextItems[i].Bounds);
      EXPECT_EQ(p.TextItems[i].TitleOf, 0);  // beyond the 122-byte item
      EXPECT_EQ(p.TextItems[i].ShowName, 1);
    }
    ASSERT_EQ(p.ObjectItems.size(), e.ObjectItems.size());
    for (std::size_t i = 0; i < p.ObjectItems.size(); ++i) {
      EXPECT_EQ(p.ObjectItems[i].Bounds, e.ObjectItems[i].Bounds);
      EXPECT_EQ(p.ObjectItems[i].FillStyle, e.ObjectItems[i].FillStyle);
      EXPECT_EQ(p.ObjectItems[i].Picture, e.ObjectItems[i].Picture);
    }
    EXPECT_EQ(p.Settings.Frame, e.Settings.Frame);
    EXPECT_EQ(p.Settings.WindowHeight, 300);
  }
}

// Before 5.507 every plot had a window of its own, whose size the window-position section holds (the plot
// settings of that form hold none): each plot reopens at its own size, written and read back, where it
// opened at 400 x 300.
TEST_F(FilesTest, PlotsOfTheOlderFormKeepTheirWindowSizes) {
  SetText("x = 1");
  PlotList = ThreePlots();
  PlotCount = static_cast<std::int32_t>(PlotList.size());
  // Three different sizes, none of them 400 x 300, so neither a default nor one size shared by the
  // plots could pass.
  const std::int16_t sizes[3][2] = {{640, 480}, {520, 330}, {700, 260}};
  for (std::size_t k = 0; k < 3; ++k) {
    for (TPlotTextItem& t : PlotList[k].TextItems) t.Text.resize(std::min<std::size_t>(t.Text.size(), 80));
    PlotList[k].Settings.WindowWidth = sizes[k][0];
    PlotList[k].Settings.WindowHeight = sizes[k][1];
  }
  TWindowPlacement& plotWindow = WindowPlacements[9];
  plotWindow = TWindowPlacement{};
  plotWindow.Exists = true;
  plotWindow.Left = 30;
  plotWindow.Top = 40;
  // The placement holds edges, not a size: 30 + 640 = 670 gives the width of the first plot.
  plotWindow.Right = 30 + 640;
  plotWindow.Bottom = 40 + 480;
  ASSERT_TRUE(SaveProblemFile(Path("sized.qor"), true, false, false));
  PlotList.clear();
  ASSERT_TRUE(OpenProblemFile(false, Path("sized.qor"))) << ErrorNumber;
  ASSERT_EQ(PlotList.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(PlotList[k].Settings.WindowWidth, sizes[k][0]) << k;
    EXPECT_EQ(PlotList[k].Settings.WindowHeight, sizes[k][1]) << k;
  }
  // the Plot window stands where it stood, at the first plot's size
  EXPECT_EQ(WindowPlacements[9].Left, 30);
  EXPECT_EQ(WindowPlacements[9].Right, 30 + 640);
}

// Every length of a file cut inside the plot section fails the open with message 368.
TEST_F(FilesTest, AFileCutInsideThePlotSectionGivesMessage368) {
  SetText("x = 1");
  // This file without plots is the measure for finding the plot section in the other one, so it is
  // saved before PlotList is filled and with the same text.
  ASSERT_TRUE(SaveProblemFile(Path("none.qor"), false, false, false));
  PlotList = ThreePlots();
  // Every cut length is opened in turn, so the first plot is kept small. The count and the three
  // value lists have to shrink together, as a curve's lists match its PointCount.
  PlotList[0].Curves.resize(1);
  PlotList[0].Curves[0].PointCount = 2;
  PlotList[0].Curves[0].XValues.resize(2);
  PlotList[0].Curves[0].YValues.resize(2);
  PlotList[0].Curves[0].YErrors.resize(2);
  ASSERT_TRUE(SaveProblemFile(Path("cut.qor"), false, false, false));
  const std::string none = ReadAll(Path("none.qor"));
  const std::string full = ReadAll(Path("cut.qor"));
  // The two files agree up to the plot count, 0 in one and 3 in the other, so the first byte that
  // differs is the start of the section.
  std::size_t start = 0;
  while (start < none.size() && none[start] == full[start]) ++start;
  // Without plots the section is just its two-byte count. The full section is longer by the
  // difference in file size, so it ends at start + difference + 2.
  const std::size_t end = start + (full.size() - none.size()) + 2;
  ASSERT_LT(start, end);
  // The first length stops before the plot count and the last is one byte short of the section's
  // end.
  for (std::size_t length = start; length < end; ++length) {
    headless_->boxes.clear();
    ErrorNumber = 0;
    EXPECT_FALSE(OpenProblemBytes("cut.qor", reinterpret_cast<const std::uint8_t*>(full.data()), length, false))
        << length;
    EXPECT_EQ(ErrorNumber, 368) << length;
  }
  ErrorNumber = 0;
  // The uncut bytes open, so the failures above come from the cut alone.
  EXPECT_TRUE(OpenProblemBytes("cut.qor", reinterpret_cast<const std::uint8_t*>(full.data()), full.size(), false));
  EXPECT_EQ(PlotList.size(), 3u);
}

// ---- Older forms, from synthetic sections ------------------------------------------------------

// Writes one plot of an older form: a curve record of `curveBytes` (no size word), its values as
// extended values or as 6-byte reals with a skipped word, text items, objects and settings.
struct TOldPlot {
  // The plain version number; ReaderOf adds the small margin that the gates are compared with.
  double Version;
  bool Typed = true;
};

std::string OldPlotSection(const TOldPlot& f, std::int16_t pointCount = 3) {
  // Only typed files from 3.9 on start with a plot count; the others go straight to the curve
  // count of a single plot.
  const bool counted = f.Typed && f.Version >= 3.9;
  const bool sized = f.Version >= 5.5;
  const std::size_t curveBytes = sized ? PlotCurveBytes : PlotCurveShortBytes;
  TByteWriter w;
  if (counted) w.I16(1);
  w.I16(1);
  TPlotCurve c = Curve(1, pointCount, 1);
  c.XIntervalCount = 5;
  c.XInterval = 0;
  // A count of 0 cannot divide the y range of 30. Forms whose intervals are worked out from the
  // counts are expected to give 1 here, while x gives 10 / 5 = 2.
  c.YIntervalCount = 0;
  c.YErrors = {1, 2, 3};  // the reference is set; files before 4.64 drop it
  c.SymbolSize = 11;
  c.XAxis = 2;
  // Starts as zeros, so what is not filled in below reads as 0. The older forms write only the
  // first part of this same image.
  std::uint8_t image[PlotCurveBytes] = {};
  // The record image through a round trip of the current writer is not available here: fill it field
  // by field as the layout gives.
  PutI16(image, 0, c.PointCount);
  PutExt(image, 16, c.XMin);
  PutExt(image, 26, c.YMin);
  PutExt(image, 36, c.XMax);
  PutExt(image, 46, c.YMax);
  PutI16(image, 60, 1);
  PutI16(image, 62, 2);
  PutI16(image, 64, c.XIntervalCount);
  PutI16(image, 66, c.YIntervalCount);
  PutShortString(image, 68, "T", 30);
  PutShortString(image, 99, "P", 30);
  image[140] = 1;
  PutI32(image, 145, 1);  // y error values present
  PutI16(image, 149, 1);
  PutI16(image, 151, 1);
  PutI16(image, 153, 1);
  // Symbol size 11 and step 4 come back from 5.3 on; the cases up to 4.7 expect 6 and 1 instead,
  // whatever the record holds.
  PutI16(image, 165, c.SymbolSize);
  PutI16(image, 167, 4);
  PutI16(image, 169, 1);
  // Offset 208 is beyond the 180-byte record, so only the long record carries this x axis. The 5.8
  // case has the long record and is still expected to give axis 1.
  PutI16(image, 208, 2);
  if (sized) w.I32(static_cast<std::int32_t>(curveBytes));
  w.Raw(image, curveBytes);
  // The version alone does not decide: an untyped 3.95 file has 6-byte reals where a typed one has
  // extended values.
  const bool extended = f.Typed && f.Version >= 3.91;
  auto values = [&](Extended base) {
    for (int i = 0; i < pointCount; ++i) {
      if (extended) {
        w.Ext(base + i);
      } else {
        std::uint8_t b[6];
        WriteReal48(base + i, b);
        w.Raw(b, 6);
      }
    }
    // The skipped words follow all the reals of a list as one block of 4 bytes per point; they are
    // not mixed in with the reals.
    if (!extended) w.Zeros(4 * static_cast<std::size_t>(pointCount));
  };
  values(1);
  values(10);
  // From 4.64 the error values follow as a second curve record with its own two lists, marked by
  // -1 at offset 153. The x errors are all zero and are expected to come back as an empty list;
  // the y errors are 0.5, 1 and 1.5.
  if (f.Version >= 4.64) {
    PutI16(image, 153, -1);
    w.Raw(image, curveBytes);
    for (int i = 0; i < pointCount; ++i) w.Ext(0);
    for (int i = 0; i < pointCount; ++i) w.Ext(0.5L * (i + 1));
  }
  // Text items: a legend item, a continued piece (honoured from 6.527), and the tab caption.
  const std::size_t itemBytes = sized ? PlotTextItemBytes : PlotTextItemShortBytes;
  auto item = [&](const std::string& text, std::int16_t marker, bool continued, TPackedRect bounds) {
    std::uint8_t t[PlotTextItemBytes] = {};
    PutShortString(t, 0, text, 80);
    PutI16(t, 81, bounds.Left);
    PutI16(t, 83, bounds.Top);
    PutI16(t, 85, bounds.Right);
    PutI16(t, 87, bounds.Bottom);
    PutI32(t, 89, 1234);  // run-time state
    PutI16(t, 101, marker);
    PutI16(t, 105, 9);
    t[120] = 1;
    // Offset 122 is the first byte past the 122-byte item, so the flag reaches the file only in
    // the long form.
    t[122] = continued ? 1 : 0;
    t[127] = 0;
    PutI16(t, 130, 5);
    w.Raw(t, itemBytes);
  };
  if (f.Version >= 3.0) {
    w.I16(3);
    item("first", 0, false, TPackedRect{10, 20, 90, 40});
    // In the 6.6 case this piece is joined to the item before it, giving "first+more"; the 6.1
    // case has the flag in its bytes too but keeps "first" alone.
    item("+more", 0, true, TPackedRect{10, 20, 90, 40});
    // The marker makes this text the plot's Caption.
    item("Old caption", TabCaptionMarker, false, TPackedRect{});
  }
  if (f.Version >= 4.015) {
    const std::size_t objectBytes = sized ? PlotObjectBytes : PlotObjectShortBytes;
    w.I16(1);
    std::uint8_t o[PlotObjectBytes] = {};
    o[0] = 0;  // a line of zero length
    PutI16(o, 1, 1);
    PutI16(o, 3, 2);  // old line colour index: red
    PutI16(o, 5, 30);
    PutI16(o, 7, 40);
    PutI16(o, 9, 30);
    PutI16(o, 11, 40);
    PutI16(o, 59, 0);
    PutI16(o, 63, 3);  // old fill colour index: green
    w.Raw(o, objectBytes);
  }
  // Three record sizes: one from 5.5 on, one for the older files with a plot count and the
  // shortest for files without it. Only the first has a size word before it.
  const std::size_t settingsBytes = sized ? PlotSettingsBytes : (counted ? PlotSettingsShortBytes : PlotSettingsOldestBytes);
  if (sized) w.I32(static_cast<std::int32_t>(settingsBytes));
  std::uint8_t s[PlotSettingsBytes] = {};
  PutI16(s, 0, 50);
  PutI16(s, 2, 30);
  PutI16(s, 4, 450);
  PutI16(s, 6, 330);
  PutI16(s, 12, 4);
  s[14] = 1;
  PutI16(s, 18, 8);
  PutI16(s, 20, 6);
  // The window height lies beyond the short records, so 5.8 and later give 555 and the older cases
  // the default of 300.
  PutI16(s, 357, 555);
  w.Raw(s, settingsBytes);
  return w.Bytes();
}

// The reader is given a pointer into the string, so callers keep the section in a local variable
// while they read.
TProblemFileReader ReaderOf(const std::string& bytes, const TOldPlot& f) {
  TProblemFileReader r;
  r.In = TByteReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  r.FileName = "old.qor";
  // The margin keeps a version that equals a gate on the upper side of it, as decimal fractions
  // such as 4.64 have no exact binary form.
  r.FileVersion = f.Version + 0.0001;
  r.Typed = f.Typed;
  return r;
}

TEST_F(FilesTest, OlderPlotSectionsReadWithTheirConversions) {
  struct TCase {
    TOldPlot File;
    std::int16_t SymbolSize, SymbolStep, XAxis;
    Extended XInterval, YInterval;
    bool YErrors;
    std::string FirstText;
    std::string Caption;
    std::uint8_t ShowName;
    std::int16_t Variable, PropertySubstance, WindowHeight, WhiteWindow;
    bool HasObject;
    std::uint32_t LineColor;
    std::int16_t ArrowSize;
  };
  // Neighbouring rows stand on either side of a gate, so a wrong gate shows up as a few fields.
  // Between 4.7 and 4.5 only the y errors change (gate 4.64), between 5.8 and 5.3 only the window
  // height.
  const TCase cases[] = {
      // version  size step xaxis xint yint  yerr text           caption        show var subst height white obj  colour    arrow
      {{6.6}, 11, 4, 2, 0, 0, true, "first+more", "Old caption", 0, 5, 4, 555, 8, true, 0, 3},
      {{6.1}, 11, 4, 2, 0, 0, true, "first", "Old caption", 0, 5, 4, 555, 8, true, 0, 3},
      {{5.8}, 11, 4, 1, 2, 1, true, "first", "Old caption", 1, 0, 4, 555, 6, true, 0, 3},
      {{5.3}, 11, 4, 1, 2, 1, true, "first", "Old caption", 1, 0, 4, 300, 6, true, 0, 3},
      {{4.7}, 6, 1, 1, 2, 1, true, "first", "Old caption", 1, 0, 4, 300, 6, true, 0x0000FF, 3},
      {{4.5}, 6, 1, 1, 2, 1, false, "first", "Old caption", 1, 0, 4, 300, 6, true, 0x0000FF, 3},
      {{3.95}, 6, 1, 1, 2, 1, false, "first", "Old caption", 1, 0, -1, 300, 6, false, 0, 0},
      {{3.5}, 6, 1, 1, 2, 1, false, "first", "Old caption", 1, 0, -1, 300, 6, false, 0, 0},
      {{3.95, false}, 6, 1, 1, 2, 1, false, "first", "Old caption", 1, 0, -1, 300, 6, false, 0, 0},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(std::to_string(t.File.Version) + (t.File.Typed ? "" : " untyped"));
    const std::string bytes = OldPlotSection(t.File);
    TProblemFileReader r = ReaderOf(bytes, t.File);
    ASSERT_TRUE(ReadPlotSection(r));
    // Reading has to use up the section exactly; a wrong record size for one version would leave
    // bytes over or run out of them.
    EXPECT_TRUE(r.In.AtEnd()) << r.In.Position() << " of " << bytes.size();
    ASSERT_EQ(PlotList.size(), 1u);
    const TPlotRecord& p = PlotList[0];
    ASSERT_EQ(p.Curves.size(), 1u);
    const TPlotCurve& c = p.Curves[0];
    EXPECT_EQ(c.XValues, (std::vector<Extended>{1, 2, 3}));
    EXPECT_EQ(c.YValues, (std::vector<Extended>{10, 11, 12}));
    EXPECT_EQ(c.SymbolSize, t.SymbolSize);
    EXPECT_EQ(c.SymbolStep, t.SymbolStep);
    EXPECT_EQ(c.XAxis, t.XAxis);
    EXPECT_EQ(c.XInterval, t.XInterval);
    EXPECT_EQ(c.YInterval, t.YInterval);
    EXPECT_EQ(!c.YErrors.empty(), t.YErrors);
    if (t.YErrors) {
      EXPECT_EQ(c.YErrors, (std::vector<Extended>{0.5L, 1, 1.5L}));
    }
    EXPECT_TRUE(c.XErrors.empty());
    EXPECT_EQ(p.Caption, t.Caption);
    ASSERT_FALSE(p.TextItems.empty());
    const TPlotTextItem& item = p.TextItems[0];
    EXPECT_EQ(item.Text, t.FirstText);
    EXPECT_EQ(item.ShowName, t.ShowName);
    EXPECT_EQ(item.Variable, t.Variable);
    EXPECT_EQ(item.Selected, 0);
    // Typed files keep the stored size and place. For untyped ones the size 9 becomes 12 and the
    // bounds are converted, with 999 as right and bottom edge.
    if (t.File.Typed) {
      EXPECT_EQ(item.Size, 9);
      EXPECT_EQ(item.Bounds, (TPackedRect{10, 20, 90, 40}));
    } else {
      EXPECT_EQ(item.Size, 12);
      EXPECT_EQ(item.Bounds, (TPackedRect{240, 280, 999, 999}));
    }
    EXPECT_EQ(p.Settings.PropertySubstance, t.PropertySubstance);
    EXPECT_EQ(p.Settings.WindowHeight, t.WindowHeight);
    EXPECT_EQ(p.Settings.WhiteWindow, t.WhiteWindow);
    // The settings image holds 0 here, and only the 6.6 case keeps it; the earlier ones get the
    // system colour.
    EXPECT_EQ(p.Settings.BackColor, t.File.Version < 6.516 ? SystemButtonFace : 0u);
    EXPECT_EQ(p.Settings.Frame, (TPackedRect{50, 30, 450, 330}));
    ASSERT_EQ(p.ObjectItems.size(), t.HasObject ? 1u : 0u);
    if (t.HasObject) {
      const TObjectItem& o = p.ObjectItems[0];
      EXPECT_EQ(o.Bounds, (TPackedRect{30, 40, 40, 40}));  // a zero-length line gets 10 pixels
      // The cases 4.7 and 4.5 turn the old index 2 into red; the later ones give 0.
      EXPECT_EQ(o.LineColor, t.LineColor);
      EXPECT_EQ(o.ArrowSize, t.ArrowSize);
    }
  }
}

TEST_F(FilesTest, AnOldPlotCurveWithoutPointsIsReportedAndDropped) {
  const TOldPlot f{6.6};
  // With no points the curve record is still written whole but no values follow it, so the reader
  // has to step over the rest of the plot to reach the next one.
  std::string bytes = OldPlotSection(f, 0);
  // Two plots: the first without points, then a whole one.
  bytes.erase(0, 2);
  // Each section starts with its own two-byte plot count. Both are cut off so that the two plots
  // can stand behind a single count of 2.
  const std::string good = OldPlotSection(f).substr(2);
  TByteWriter w;
  w.I16(2);
  std::string section = w.Bytes() + bytes + good;
  TProblemFileReader r = ReaderOf(section, f);
  headless_->boxes.clear();
  ASSERT_TRUE(ReadPlotSection(r));
  ASSERT_EQ(PlotList.size(), 1u);
  EXPECT_EQ(PlotList[0].Curves[0].PointCount, 3);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  // Plots are numbered from 1 in the message, and the two spaces after "error" are part of the
  // text compared.
  EXPECT_EQ(headless_->boxes[0].text, "Unexpected error  occurred while reading plot 1 in old.qor.");
  // The dropped plot is only reported: the read succeeds and no error number stays behind.
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(FilesTest, SixByteRealsRoundTrip) {
  for (const Extended v : {1.0L, -999.0L, -999.9L, 0.015625L, 3.0E+30L, -2.5E-30L, 0.0L}) {
    std::uint8_t b[6];
    WriteReal48(v, b);
    const Extended back = ReadReal48(b);
    // The tolerance is relative, since a 6-byte real keeps about 12 digits. For 0 it is itself 0,
    // so zero has to come back exactly.
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(v), std::fabs(static_cast<double>(v)) * 1E-11) << static_cast<double>(v);
    // A value once rounded to six bytes has to give the same bytes again; a second rounding may
    // not move it.
    std::uint8_t again[6];
    WriteReal48(back, again);
    EXPECT_EQ(std::memcmp(b, again, 6), 0);
  }
  // The first byte is the exponent with a bias of 129, and the leading 1 of the mantissa is not
  // stored: 129 gives 2^0 = 1. Below, 130 gives 2^1, and the top bit of the last byte is the sign,
  // hence -2.
  const std::uint8_t one[6] = {129, 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadReal48(one), 1.0L);
  const std::uint8_t minusTwo[6] = {130, 0, 0, 0, 0, 0x80};
  EXPECT_EQ(ReadReal48(minusTwo), -2.0L);
}

}  // namespace
}  // namespace qor
