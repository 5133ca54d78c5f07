// A drawing target that records every call with fixed font metrics, for the text listings of the
// windows and for tests. The metrics follow the font's unit: in points a character is Size * 7 / 10
// pixels wide and a line Size * 6 / 5 pixels high (7 and 12 at 10 points); in pixels a character is
// (Size * 7 + 6) / 13 pixels wide (7 at the screen's base size 13) and a text Size + 3 pixels high; in
// a percentage of the base font a character is the base character width wide (the small width below
// 100 %) and a text the base line height high.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/models/canvas.h"

namespace qor {

class TRecordingCanvas : public TCanvas {
 public:
  struct TCall {
    // "line", "polyline", "polygon", "rect", "ellipse", "arc", "dot", "fill", "invert", "text", "bar",
    // "hat", "picture"
    std::string Kind;
    // line: both ends; rect, ellipse, arc, fill, invert, picture: two corners; text, bar, hat: the
    // anchor; dot: the centre
    std::vector<TPoint> Points;
    // The first point, and the second point (rect, line, fill, invert, arc), the text's right and bottom
    // edges (text), the accent's width (bar, hat) or the dot's radius (X2).
    std::int32_t X = 0, Y = 0, X2 = 0, Y2 = 0;
    std::string Text;  // text; the accented character; "left" or "right" of an arc by its start
    TCanvasFont Font;
    TPenStyle Pen = TPenStyle::Solid;
    std::int32_t PenWidth = 1;
    TRgb Color;  // pen colour, fill colour of "fill", text colour of "text", "bar" and "hat"
    TBrushStyle Brush = TBrushStyle::Hollow;
    TRgb BrushColor;
    std::int32_t Radius = 0;  // corner of "rect", the stream's length of "picture", the span of "arc"
    bool Clipped = false;     // drawn while a clip rectangle was set
  };

  // Starts with a font of 10 points.
  TRecordingCanvas() = default;
  // charWidth, smallCharWidth and lineHeight: the metrics of fonts given as a percentage of the base
  // font; starts with the base font itself.
  explicit TRecordingCanvas(std::int32_t charWidth, std::int32_t smallCharWidth = 5, std::int32_t lineHeight = 16)
      : charWidth_(charWidth), smallCharWidth_(smallCharWidth), lineHeight_(lineHeight) {
    font_.Unit = TFontUnit::BasePercent;
    font_.Size = 100;
  }

  void SetPen(TPenStyle style, std::int32_t width, TRgb color) override;
  void SetBrush(TBrushStyle style, TRgb color) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TIntRect& rect, std::int32_t radius) override;
  void Ellipse(const TIntRect& rect) override;
  void Arc(const TIntRect& rect, std::int32_t start, std::int32_t span) override;
  void Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override;
  void FillRect(const TIntRect& rect, TRgb color) override;
  void InvertRect(const TIntRect& rect) override;
  void SetFont(const TCanvasFont& font) override { font_ = font; }
  std::int32_t TextWidth(const std::string& text) override;
  std::int32_t TextHeight(const std::string& text) override;
  using TCanvas::Text;
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override;
  void Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override;
  void SetClip(const TIntRect* rect) override { clipped_ = rect != nullptr; }
  // Records "picture" with the rectangle's corners and the stream's length in Radius; never reads it.
  bool Picture(const TIntRect& rect, const std::string& stream) override;

  // The width of one character in the font set last.
  std::int32_t CharWidth() const;
  const TCanvasFont& Font() const { return font_; }

  std::vector<TCall> Calls;
  // The calls of one kind.
  std::vector<TCall> Of(const std::string& kind) const;
  // Every text call's text, in drawing order.
  std::vector<std::string> Texts() const;
  // The texts drawn, one line per band of lineHeight pixels (raised and lowered pieces join their line),
  // pieces joined in x order.
  std::vector<std::string> Lines(std::int32_t lineHeight = 1) const;
  // The first text call whose text is the given one (nullptr when none).
  const TCall* FindText(const std::string& text) const;

 private:
  TCall Shape(const char* kind, std::vector<TPoint> points) const;
  std::int32_t charWidth_ = 7, smallCharWidth_ = 5, lineHeight_ = 16;
  TPenStyle pen_ = TPenStyle::Solid;
  std::int32_t penWidth_ = 1;
  TRgb penColor_;
  TBrushStyle brush_ = TBrushStyle::Hollow;
  TRgb brushColor_;
  TCanvasFont font_;
  bool clipped_ = false;
};

}  // namespace qor
