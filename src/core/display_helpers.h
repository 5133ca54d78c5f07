// Display helpers shared by the windows, printing and pictures, in their computing form: the display
// form of variable names (Greek letters, accents, subscripts), the colour, font and font-style codes of
// plot and diagram records, packed rectangles, arrow-head geometry and the screen-font choices. The
// drawing on a QPainter lives in the windows library (window_kit/display_painting.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qor {

// ---- Colours ------------------------------------------------------------------------------------
struct TRgb {
  std::uint8_t Red = 0, Green = 0, Blue = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};
// 1 blue, 2 red, 3 green, 4 purple, 5 maroon, 6 yellow, 7 lime, 8 olive, 9 aqua, 10 gray, 11 fuchsia,
// 12 navy, 13 teal, 14 silver, 15 orange, 16 white; any other value black.
TRgb RGBColorOfIndex(std::int32_t index);
// The gray of equal brightness: g = round(0.3 R + 0.6 G + 0.1 B) in all three.
TRgb GrayOfColor(TRgb color);

// ---- Fonts --------------------------------------------------------------------------------------
// 0 and 1 Arial, 2 Times New Roman, 3 Courier New, 4 and 8 Symbol, 5 Century SchoolBk, 6 Bookman Old
// Style, 7 MS Sans Serif (any other index Arial).
std::string FontNameOfIndex(std::int32_t index);
// Style codes: the sum of 1 bold, 2 italic, 4 underline; 8 the Symbol font in normal style.
std::int32_t PackFontStyle(bool bold, bool italic, bool underline);
void UnpackFontStyle(std::int32_t code, bool& bold, bool& italic, bool& underline);
// The font SetTextFont describes for a text of plots and diagrams.
struct TTextFontForm {
  std::int32_t Height = 0;      // -round(scale x size)
  std::int32_t Escapement = 0;  // tenths of a degree: 0, 900 (vertical) or angle x 10
  std::int32_t Weight = 400;    // 400 normal, 700 bold
  bool Italic = false;
  bool Underline = false;
  std::string Face;
};
TTextFontForm DescribeTextFont(std::int32_t fontIndex, double size, double scale, std::int32_t orientation,
                               double angle, std::int32_t styleCode);
// Font height in printer pixels (negative) of a size code: 8 points for 1, 10 for 3, 11 for 4, 12 for 5,
// 14 for 6, 9 for any other.
std::int32_t PrinterFontHeight(std::int32_t sizeCode, std::int32_t printerPixelsPerInch);
// The screen font of the preferences: face by index (0 MS Sans Serif, 1 Arial, 2 Times New Roman, 3
// Courier New, 4 MS LineDraw, 5 Century SchoolBook, 6 Bookman Old Style, 7 System) and points by size
// code (0 and 2 give 10, 1 gives 8, 3 gives 12, 4 gives 14, 5 gives 18, 6 gives 24).
std::string ScreenFontFace(std::int32_t index);
std::int32_t ScreenFontPointSize(std::int32_t sizeCode);

// ---- Packed rectangles --------------------------------------------------------------------------
struct TPackedRect {
  std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TPackedRect&, const TPackedRect&) = default;
};
struct TIntRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TIntRect&, const TIntRect&) = default;
};
TIntRect PackedRectToRect(const TPackedRect& r);
TPackedRect RectToPackedRect(const TIntRect& r);  // each coordinate cut to 16 bits
void OffsetPackedRect(TPackedRect& r, std::int32_t dx, std::int32_t dy);
void SetPackedRect(TPackedRect& r, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

// ---- Arrow heads --------------------------------------------------------------------------------
struct TIntPoint {
  std::int32_t X = 0, Y = 0;
  friend bool operator==(const TIntPoint&, const TIntPoint&) = default;
};
// The two corners and the notch of an arrow head at head, for a line from tail; size a, scale s.
void ArrowHeadPoints(TIntPoint tail, TIntPoint head, double size, double scale, TIntPoint& corner1,
                     TIntPoint& corner2, TIntPoint& notch);

// ---- Variable names -----------------------------------------------------------------------------
// The Symbol-font character that shows the infinity sign.
inline constexpr char SymbolInfinity = static_cast<char>(165);
// The name with drawing markup ("_@" subscript after DELTA, "\." dot, "\_" bar, "\^" hat, "*" and "|+"
// superscripts, "_" and the infinity character) while DisplaySubscripts is set; greek tells that the
// base is one Symbol-font letter. The name is cut to maxLength.
std::string FormatVariableName(const std::string& name, std::size_t maxLength, bool& greek);
// The Unicode code point of a Symbol-font letter (Greek letters, the infinity sign); 0 for none.
char32_t SymbolCharToUnicode(char symbolChar);
// The display form of a name as UTF-8 text: the Greek base as its Unicode letter, the dot, bar and hat
// as combining accents, subscripts as they are written (without the markup characters).
std::string DisplayNameUtf8(const std::string& name);
// Width in pixels of the name as drawn: characters counted as the name is drawn, times ScreenCharWidth.
std::int32_t NameDisplayWidth(const std::string& name);

// Screen metrics of font 1 (set by the windows library when it makes the screen fonts).
inline std::int32_t ScreenCharWidth = 7;
inline std::int32_t ScreenLineHeight = 16;

// ---- Line-style samples -------------------------------------------------------------------------
// Dash pattern of a line style: 1 and 3 solid, 2 and 5 dotted (5-pixel dashes every 8 pixels), 4 and 6
// dashed (12 every 16); width 1 for 1, 2, 4 and 2 for 3, 5, 6. Dash 0: solid.
struct TLineStyle {
  std::int32_t Width = 1;
  std::int32_t Dash = 0;
  std::int32_t Period = 0;
};
TLineStyle LineStyleOf(std::int32_t style);

// Splits a module instance's variable name "@unit\call.name": unit and call numbers (0 and 0 for a name
// without "\") and the plain name.
void ParseInstanceName(const std::string& name, std::int32_t& unit, std::int32_t& call, std::string& rest);

}  // namespace qor
