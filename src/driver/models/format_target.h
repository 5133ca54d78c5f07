// The drawing target of the typeset equations: text in fonts chosen by pixel size and style, strokes,
// elliptic arcs and the selection inversion. The window draws through the QPainter form
// (format_painter.h); tests record the operations with fixed font metrics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display_helpers.h"

namespace qor::formatted {

// Styles of the typeset text: 0 plain, 1 bold, 2 italic, 4 underlined, 5 the Symbol font (Greek letters
// and the integral, summation and product signs).
inline constexpr std::int32_t StylePlain = 0, StyleBold = 1, StyleItalic = 2, StyleUnderline = 4,
                              StyleSymbol = 5;
// Font sizes are pixel heights at 96 pixels per inch, clamped to this range when a font is selected.
inline constexpr std::int32_t SmallestFontSize = 6, LargestFontSize = 28;

class TFormatTarget {
 public:
  virtual ~TFormatTarget() = default;
  virtual void SelectFont(std::int32_t size, std::int32_t style) = 0;
  // Width and height in pixels of a Windows-1252 text in the font selected last.
  virtual std::int32_t TextWidth(const std::string& text) = 0;
  virtual std::int32_t TextHeight(const std::string& text) = 0;
  virtual void SetTextColor(TRgb color) = 0;
  // Draws the text with its top-left corner at (x, y), transparent background.
  virtual void DrawText(std::int32_t x, std::int32_t y, const std::string& text) = 0;
  virtual void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  // Half an ellipse in the rectangle: the left half when left is true, else the right half.
  virtual void DrawHalfEllipse(const TIntRect& rect, bool left) = 0;
  virtual void InvertRect(const TIntRect& rect) = 0;
  virtual void DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) = 0;
};

// Records every operation. A character of a font of size s is (s x 7 + 6) div 13 pixels wide (7 at the
// screen's base size 13) and every text is s + 3 pixels high.
class TFormatRecording : public TFormatTarget {
 public:
  struct TOperation {
    std::string Kind;  // "text", "line", "arc", "invert", "dot"
    std::int32_t X = 0, Y = 0, X2 = 0, Y2 = 0;
    std::string Text;
    std::int32_t Size = 0, Style = 0;
  };
  static std::int32_t CharWidth(std::int32_t size) { return (size * 7 + 6) / 13; }

  void SelectFont(std::int32_t size, std::int32_t style) override {
    size_ = size;
    style_ = style;
  }
  std::int32_t TextWidth(const std::string& text) override {
    return static_cast<std::int32_t>(text.size()) * CharWidth(size_);
  }
  std::int32_t TextHeight(const std::string&) override { return size_ + 3; }
  void SetTextColor(TRgb) override {}
  void DrawText(std::int32_t x, std::int32_t y, const std::string& text) override {
    Operations.push_back({"text", x, y, x + TextWidth(text), y + size_ + 3, text, size_, style_});
  }
  void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    Operations.push_back({"line", x1, y1, x2, y2, {}, 0, 0});
  }
  void DrawHalfEllipse(const TIntRect& r, bool left) override {
    Operations.push_back({"arc", r.Left, r.Top, r.Right, r.Bottom, left ? "left" : "right", 0, 0});
  }
  void InvertRect(const TIntRect& r) override {
    Operations.push_back({"invert", r.Left, r.Top, r.Right, r.Bottom, {}, 0, 0});
  }
  void DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override {
    Operations.push_back({"dot", cx, cy, cx, cy + radius, {}, 0, 0});
  }
  // The texts drawn, in drawing order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TOperation& op : Operations)
      if (op.Kind == "text") out.push_back(op.Text);
    return out;
  }

  std::vector<TOperation> Operations;

 private:
  std::int32_t size_ = 13, style_ = 0;
};

}  // namespace qor::formatted
