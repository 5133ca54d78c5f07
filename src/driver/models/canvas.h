// The drawing target every picture of the windows is drawn on: plots, property diagrams, the Diagram
// window, typeset equations and the result windows' listings. Coordinates are whole pixels; a font is
// named by face, size, style and angle together with the way its size is given and the character set
// its text is read in, so that each drawing keeps its own choice of fonts. The windows draw on the
// QPainter form (window_kit/painter_canvas.h); models and tests record the calls with fixed font
// metrics (recording_canvas.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display_helpers.h"

namespace qor {

struct TPoint {
  std::int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

enum class TPenStyle { Solid, Dotted, Dashed };
// Brushes of filled shapes: the fill styles of drawing objects and bar symbols.
enum class TBrushStyle { Hollow, Solid, BDiagonal, FDiagonal, Cross, DiagCross, Vertical, Horizontal };

// How a font's size is given.
enum class TFontUnit : std::uint8_t {
  // Points, turned into pixels at the target's font resolution (plots, the Diagram window).
  Points,
  // A height in pixels, drawn at 6 to 28 pixels in the face with a sans-serif fallback, measured in
  // whole pixels (typeset equations).
  Pixels,
  // A percentage of the target's base font, the face and size the window was given (result windows).
  BasePercent,
};

// The character set a text is read in: Windows-1252, or one of the readings of the Symbol font's
// letters and signs (the plots' full Symbol font, the typeset equations' Greek letters and operator
// signs, the result windows' Greek letters and signs).
enum class TGlyphs : std::uint8_t { Text, PlotSymbols, EquationSymbols, ResultSymbols };

// The face index of the Symbol font in the face table (ScreenFontFace); its text is read as PlotSymbols.
inline constexpr std::int32_t SymbolFace = 8;

// A font: face index (the face table of ScreenFontFace; unused for BasePercent), size in its unit, style
// bits (1 bold, 2 italic, 4 underline) and the angle in degrees (positive turns the text up).
struct TCanvasFont {
  std::int32_t Face = 0;
  std::int32_t Size = 10;
  std::int32_t Style = 0;
  std::int32_t Angle = 0;
  TFontUnit Unit = TFontUnit::Points;
  TGlyphs Glyphs = TGlyphs::Text;
  friend bool operator==(const TCanvasFont&, const TCanvasFont&) = default;
  // The character set the text is read in (the Symbol face always reads the Symbol font).
  TGlyphs GlyphsRead() const { return Face == SymbolFace && Unit == TFontUnit::Points ? TGlyphs::PlotSymbols : Glyphs; }
};

// The accents drawn over a character of a variable name.
enum class TAccent : std::uint8_t { Bar, Hat };

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // The pen of lines and outlines and the brush of filled shapes.
  virtual void SetPen(TPenStyle style, std::int32_t width, TRgb color) = 0;
  virtual void SetBrush(TBrushStyle style, TRgb color) = 0;
  virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void Polyline(const std::vector<TPoint>& points) = 0;
  // A closed polygon filled with the brush and outlined with the pen.
  virtual void Polygon(const std::vector<TPoint>& points) = 0;
  // A rectangle (rounded by a radius-by-radius corner ellipse when radius > 0) and an ellipse in a
  // rectangle, filled with the brush and outlined with the pen.
  virtual void Rectangle(const TIntRect& rect, std::int32_t radius) = 0;
  virtual void Ellipse(const TIntRect& rect) = 0;
  // An arc of the ellipse in the rectangle with the pen: start and span in sixteenths of a degree,
  // counter-clockwise from three o'clock.
  virtual void Arc(const TIntRect& rect, std::int32_t start, std::int32_t span) = 0;
  // A filled black circle about (cx, cy).
  virtual void Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) = 0;
  virtual void FillRect(const TIntRect& rect, TRgb color) = 0;
  // Inverts the pixels of the rectangle (the selection).
  virtual void InvertRect(const TIntRect& rect) = 0;

  virtual void SetFont(const TCanvasFont& font) = 0;
  // Width and height in pixels of a text in the font set last.
  virtual std::int32_t TextWidth(const std::string& text) = 0;
  virtual std::int32_t TextHeight(const std::string& text) = 0;
  // Draws a text with its top-left corner at (x, y) (turned about that corner by the font's angle),
  // transparent background, in the colour given; the pen is left as it was.
  virtual void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) = 0;
  // The bar or hat accent over the character c at x, in the text colour (scale: the font's size to the
  // screen's; width: the character's width; y: the top of the text).
  virtual void Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) = 0;

  // Limits drawing to a rectangle; nullptr lifts the limit.
  virtual void SetClip(const TIntRect* rect) = 0;
  // A picture object's stream (PNG, JPEG, BMP, GIF or SVG bytes) stretched into a rectangle. A stream the
  // target cannot read is drawn as the rectangle crossed by its diagonals; false then.
  virtual bool Picture(const TIntRect& rect, const std::string& stream) = 0;

  // The colour of texts drawn without one, and of accents.
  void SetTextColor(TRgb color) { textColor_ = color; }
  TRgb TextColor() const { return textColor_; }
  void Text(std::int32_t x, std::int32_t y, const std::string& text) { Text(x, y, text, textColor_); }

 private:
  TRgb textColor_;
};

}  // namespace qor

namespace qor::plots {
// The font of a plot's text item or tick label.
using TPlotFont = TCanvasFont;
}  // namespace qor::plots
