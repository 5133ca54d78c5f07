// The plot records: one plot of the Plot window with its settings block, its curves with their point
// values and error values, its text items and its drawing objects. The problem file stores byte images
// of them (files/plot_section.cpp reads and writes them field by field); the plot model in plots/
// lays them out and draws them. Fields marked reserved have no meaning here and are kept as read so
// that a record read from a file writes back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/display_helpers.h"
#include "core/extended.h"

namespace qor {

// Stored sizes of the records (current form, and the shorter forms of older files).
inline constexpr std::size_t PlotCurveBytes = 524, PlotCurveShortBytes = 180, PlotCurveOldestBytes = 509;
inline constexpr std::size_t PlotTextItemBytes = 152, PlotTextItemShortBytes = 122;
inline constexpr std::size_t PlotObjectBytes = 115, PlotObjectShortBytes = 67;
inline constexpr std::size_t PlotSettingsBytes = 421, PlotSettingsShortBytes = 79, PlotSettingsOldestBytes = 77;
// The marker of the stored text item that carries the plot's tab caption.
inline constexpr std::int16_t TabCaptionMarker = -99;
// The characters of a text item that a file keeps (three pieces of 80).
inline constexpr std::size_t TextPieceLength = 80, StoredTextLength = 240;
// The button-face system colour (top bit set: a system colour).
inline constexpr std::uint32_t SystemButtonFace = 0x8000000Fu;

// One curve (plot line).
struct TPlotCurve {
  std::int16_t PointCount = 0;
  std::uint8_t Kind = 0;  // 0 ordinary, 4 separate segments, 5 contour bands, 6 3-D surface
  std::uint8_t SplineFit = 0;
  std::uint8_t XLog = 0, YLog = 0;
  std::uint8_t XGrid = 0, YGrid = 0;
  Extended XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::int16_t FirstRow = 0, LastRow = 0;
  std::int16_t XColumn = 0, YColumn = 0;
  std::int16_t XIntervalCount = 0, YIntervalCount = 0;
  std::string XName, YName;  // string[30]
  Extended CurveMark = -999;  // stored as a 6-byte real
  std::uint8_t SplineAllowed = 0;
  std::uint8_t XLogEveryDigit = 0, YLogEveryDigit = 0;
  std::uint8_t XErrorBars = 0, YErrorBars = 0;
  std::int16_t TableKind = 0;
  std::int16_t YAxis = 1;
  std::int16_t CurveNumber = 1;
  std::int16_t XDigits = 3, YDigits = 3;
  std::uint8_t XStyle = 3, YStyle = 3;  // TNumberStyle: 0 exponential, 1 fixed, 2 hidden, 3 automatic
  std::int16_t XMinorTicks = 0, YMinorTicks = 0;
  std::int16_t SymbolSize = 6, SymbolStep = 1;
  std::int16_t LineCode = 1;
  std::int16_t Symbol = 0;
  std::int16_t Color = 0;
  std::uint8_t AutoUpdate = 0;
  std::int16_t XZeroLine = 0, YZeroLine = 0;
  std::int32_t TableNumber = 0;
  std::uint8_t AllRows = 0;
  std::array<std::uint8_t, 15> Reserved189{};
  std::int16_t XAxis = 1;
  std::int16_t ZChoice = 0;
  Extended XInterval = 0, YInterval = 0;
  std::int16_t Reserved232 = -1, Reserved234 = -1;
  std::array<std::int32_t, 8> Reserved236{};
  std::string ZName, ColorName;  // string[30]
  std::array<std::uint8_t, 31> Reserved330{};
  std::array<std::uint8_t, 163> Reserved361{};
  // The point values (PointCount each) and the error half-widths (empty when the curve has none).
  std::vector<Extended> XValues, YValues, XErrors, YErrors;
  friend bool operator==(const TPlotCurve&, const TPlotCurve&) = default;
};

// One text item. Text is the whole text; a file keeps it in pieces of 80 characters.
struct TPlotTextItem {
  std::string Text;  // string[255]
  TPackedRect Bounds{};
  TPackedRect Saved{};  // corners kept while the item is mapped for printing
  std::int16_t LegendCurve = 0;
  std::int16_t Color = 1;
  std::int16_t Size = 12;
  std::int16_t Font = 0;
  float Visibility = 0;
  std::int16_t Style = 0;  // TFontStyleCode: 1 bold, 2 italic, 4 underline
  std::uint8_t Opaque = 0, Framed = 0;
  std::uint8_t Orientation = 0;  // 0 horizontal, 1 vertical, 2 at Angle
  std::int16_t Angle = 0;
  std::uint8_t Selected = 0;
  std::uint8_t Reserved121 = 0;
  std::array<std::uint8_t, 4> Reserved123{};
  std::uint8_t ShowName = 1, ShowUnits = 1, LiveValue = 0;
  std::int16_t Variable = 0;
  std::int16_t TitleOf = 0;  // axis title: 1 x, 2 y, 3 y2, 4 x2
  std::int16_t Reserved134 = 0;
  std::array<std::int32_t, 4> Reserved136{};
  friend bool operator==(const TPlotTextItem&, const TPlotTextItem&) = default;
};

// One drawing object (lines and arrows, rectangles, ellipses, pictures).
struct TObjectItem {
  std::uint8_t Kind = 0;  // 0 line or arrow, 1 rectangle, 2 ellipse, 3 picture, 4 group marker, 5 rich-text box
  std::int16_t LineType = 1;  // 1 normal, 2 thick, 3 dotted
  std::int16_t OldLineColor = 0;
  TPackedRect Bounds{};  // a line: start (left, top), end (right, bottom)
  std::uint32_t LineColor = 0, FillColor = 0xFFFFFF;
  std::array<std::uint8_t, 32> Reserved21{};
  std::uint8_t ArrowType = 0, Selected = 0, Locked = 0, SingleHead = 1;
  std::int16_t Level = 0;
  std::int16_t ArrowSize = 3;
  std::int16_t Reserved61 = 0;
  std::int16_t OldFillColor = 0;
  std::uint8_t FillStyle = 0;
  std::uint8_t Reserved66 = 0;
  TPackedRect Saved{};
  std::array<std::uint8_t, 2> Reserved75{};
  std::uint8_t Transparent = 0, FillWindow = 0;
  std::array<std::uint8_t, 16> Reserved79{};  // bytes 79 to 94
  float Scale = 1.0f;                          // reserved single at 95
  std::int32_t Reserved103 = 0;
  std::string Picture;  // the picture stream of a picture object
  friend bool operator==(const TObjectItem&, const TObjectItem&) = default;
};

// The settings block of a plot.
struct TPlotSettings {
  TPackedRect Frame{};
  std::int16_t LayoutPixelsPerInchX = 96, LayoutPixelsPerInchY = 96;
  std::int16_t PropertySubstance = -1;
  std::array<std::uint8_t, 4> AutoScale{};
  std::int16_t WhiteWindow = 0;
  // Label groups by axis index: 0 upper x, 1 lower x, 2 left y, 3 right y.
  std::array<std::int16_t, 4> LabelColor{1, 1, 1, 1}, LabelStyle{}, LabelFont{}, LabelSize{10, 10, 10, 10};
  std::int16_t AxisColor = 1;
  std::uint8_t ThickBorder = 0;
  std::int16_t Reserved55 = 1;
  std::int16_t MajorTickSize = 6, MinorTickSize = 3;
  std::int16_t GridStyle = 1, GridColor = 1;
  std::int16_t ToolBarLeft = 0, ToolBarTop = 0;
  std::uint8_t PropertyUnitFlags = 0, Reserved70 = 1, PrintDescription = 0, Reserved72 = 0;
  std::uint8_t ContourScale = 1, ToolBarVisible = 1;
  std::array<std::uint8_t, 2> Reserved79{};
  std::string Description;  // string[255]
  std::int32_t Reserved337 = 0;
  std::array<std::uint8_t, 8> View3DFlags{};
  std::array<std::uint8_t, 8> Reserved349{};
  std::int16_t WindowHeight = 300, WindowWidth = 400;
  std::array<std::int16_t, 4> LabelOffset{};
  std::array<std::int32_t, 12> View3DPositions{};
  std::uint32_t BackColor = SystemButtonFace;
  friend bool operator==(const TPlotSettings&, const TPlotSettings&) = default;
};

// One plot (one tab of the Plot window).
struct TPlotRecord {
  TPlotSettings Settings;
  std::vector<TPlotCurve> Curves;
  std::vector<TPlotTextItem> TextItems;
  std::vector<TObjectItem> ObjectItems;
  std::string Caption;  // string[80]: the tab caption
  std::uint8_t PrintMark = 0;  // chosen for printing (kept for the run, not stored)
  // The 3-D view's pointer position of its last turn step (x, y) while the plot is a 3-D surface; 0, 0
  // for every other plot and for a new or duplicated one. Kept in memory only, never in the file.
  std::array<std::int32_t, 2> View3DCamera{0, 0};
  friend bool operator==(const TPlotRecord&, const TPlotRecord&) = default;
};

// The frame of a new plot: left, top (below the tab row), width and height in pixels.
inline constexpr std::int16_t NewPlotLeft = 70, NewPlotTop = 30, NewPlotWidth = 400, NewPlotHeight = 260;

// Makes a new plot with the defaults (frame below the tab row, tool bar right of the frame, window
// size round the frame), appends it to PlotList with the caption "Plot " + its number, and returns it.
TPlotRecord& CreatePlotRecord();
// Numbers the curves of a plot 1, 2, ... in list order.
void RenumberCurves(TPlotRecord& plot);

}  // namespace qor
