// The drawing target of plots: lines, polygons, rectangles, ellipses and text in pixels with a pen, a
// brush and a font. The window paints through the QPainter form (plot_painter_target.h), which also
// draws PNG and SVG pictures; tests record the calls (plot_recording_target.h) with fixed metrics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display_helpers.h"

namespace qor::plots {

struct TPoint {
  std::int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

enum class TPenStyle { Solid, Dotted, Dashed };
// Brushes of filled shapes: the fill styles of drawing objects and bar symbols.
enum class TBrushStyle { Hollow, Solid, BDiagonal, FDiagonal, Cross, DiagCross, Vertical, Horizontal };

// A font of a text item or a tick label: face index (TFontIndex; 8 the Symbol font), size in points,
// style bits (1 bold, 2 italic, 4 underline) and the angle in degrees (positive turns the text up).
struct TPlotFont {
  std::int32_t Face = 0;
  std::int32_t Size = 10;
  std::int32_t Style = 0;
  std::int32_t Angle = 0;
  friend bool operator==(const TPlotFont&, const TPlotFont&) = default;
};
inline constexpr std::int32_t SymbolFace = 8;

class TPlotDrawTarget {
 public:
  virtual ~TPlotDrawTarget() = default;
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
  virtual void FillRect(const TIntRect& rect, TRgb color) = 0;
  virtual void SetFont(const TPlotFont& font) = 0;
  virtual std::int32_t TextWidth(const std::string& text) = 0;
  virtual std::int32_t TextHeight(const std::string& text) = 0;
  // Draws a Windows-1252 text with its top-left corner at (x, y) (turned about that corner by the
  // font's angle), transparent background.
  virtual void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) = 0;
  // Limits drawing to a rectangle; nullptr lifts the limit.
  virtual void SetClip(const TIntRect* rect) = 0;
  // A picture object's stream (PNG, JPEG, BMP, GIF or SVG bytes) stretched into a rectangle. A stream the
  // target cannot read is drawn as the rectangle crossed by its diagonals; false then.
  virtual bool Picture(const TIntRect& rect, const std::string& stream) = 0;
};

}  // namespace qor::plots
