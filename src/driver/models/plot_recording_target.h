// A plot drawing target that records every call with fixed font metrics: a character is Size * 7 / 10
// pixels wide and a line Size * 6 / 5 pixels high (7 and 12 at 10 points).
#pragma once

#include <string>
#include <vector>

#include "driver/models/plot_draw_target.h"

namespace qor::plots {

class TPlotRecordingTarget : public TPlotDrawTarget {
 public:
  struct TCall {
    std::string Kind;  // "line", "polyline", "polygon", "rect", "ellipse", "fill", "text", "picture"
    std::vector<TPoint> Points;  // line: both ends; rect, ellipse, fill: two corners; text: its anchor
    std::string Text;
    TPlotFont Font;
    TPenStyle Pen = TPenStyle::Solid;
    std::int32_t PenWidth = 1;
    TRgb Color;  // pen colour, fill colour of "fill", text colour of "text"
    TBrushStyle Brush = TBrushStyle::Hollow;
    TRgb BrushColor;
    std::int32_t Radius = 0;
    bool Clipped = false;  // drawn while a clip rectangle was set
  };

  void SetPen(TPenStyle style, std::int32_t width, TRgb color) override;
  void SetBrush(TBrushStyle style, TRgb color) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TIntRect& rect, std::int32_t radius) override;
  void Ellipse(const TIntRect& rect) override;
  void FillRect(const TIntRect& rect, TRgb color) override;
  void SetFont(const TPlotFont& font) override { font_ = font; }
  std::int32_t TextWidth(const std::string& text) override;
  std::int32_t TextHeight(const std::string& text) override;
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override;
  void SetClip(const TIntRect* rect) override { clipped_ = rect != nullptr; }
  // Records "picture" with the rectangle's corners and the stream's length in Radius; never reads it.
  bool Picture(const TIntRect& rect, const std::string& stream) override;

  std::vector<TCall> Calls;
  // The calls of one kind.
  std::vector<TCall> Of(const std::string& kind) const;
  // The texts drawn, in order.
  std::vector<std::string> Texts() const;

 private:
  TCall Shape(const char* kind) const;
  TPenStyle pen_ = TPenStyle::Solid;
  std::int32_t penWidth_ = 1;
  TRgb penColor_;
  TBrushStyle brush_ = TBrushStyle::Hollow;
  TRgb brushColor_;
  TPlotFont font_;
  bool clipped_ = false;
};

}  // namespace qor::plots
