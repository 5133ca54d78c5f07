// The drawing target of the result windows' layout: a small set of text, line and fill operations in
// pixels, with the six font kinds of the result windows. The window paints through the QPainter form
// (painter_target.h); the same layout code prints and draws pictures through it, and tests record the
// calls with fixed font metrics.
#pragma once

#include <cstdint>
#include <string>

#include "core/display_helpers.h"
#include "core/problem_model.h"

namespace qor::results {

// Font kinds of the result windows (the six entries of the font table).
enum TFontKind : std::int32_t {
  FontNormal = 1,
  FontBold = 2,
  FontItalic = 3,
  FontSmall = 4,        // subscripts and exponents
  FontSymbol = 5,       // Greek letters and the symbol signs (angle 208, partial derivative 182)
  FontSymbolSmall = 6,
};

class TDrawTarget {
 public:
  virtual ~TDrawTarget() = default;
  virtual void SelectFont(TFontKind kind) = 0;
  // Width in pixels of a Windows-1252 text in the font selected last.
  virtual std::int32_t TextWidth(const std::string& text) = 0;
  virtual void SetTextColor(TRgb color) = 0;
  virtual void SetBackColor(TRgb color) = 0;
  // Draws the text with its top-left corner at (x, y), transparent background.
  virtual void DrawText(std::int32_t x, std::int32_t y, const std::string& text) = 0;
  virtual void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void FillRect(const TRect& rect, TRgb color) = 0;
  virtual void InvertRect(const TRect& rect) = 0;
  // A filled black circle.
  virtual void DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) = 0;
  // The bar and hat accents over the character c at x (the accent helpers of the display code).
  virtual void DrawBarAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) = 0;
  virtual void DrawHatAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) = 0;
};

}  // namespace qor::results
