// A drawing target that records every operation with fixed font metrics: each character is CharWidth
// pixels wide (SmallCharWidth in the small kinds). The window's text listing is built from it, and the
// layout can be checked position by position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/models/draw_target.h"

namespace qor::results {

class TRecordingTarget : public TDrawTarget {
 public:
  struct TOperation {
    std::string Kind;  // "text", "line", "fill", "invert", "dot", "bar", "hat"
    std::int32_t X = 0, Y = 0, X2 = 0, Y2 = 0;
    std::string Text;
    std::int32_t Font = FontNormal;
    TRgb Color;
  };
  explicit TRecordingTarget(std::int32_t charWidth = 7, std::int32_t smallCharWidth = 5)
      : charWidth_(charWidth), smallCharWidth_(smallCharWidth) {}

  void SelectFont(TFontKind kind) override { font_ = kind; }
  std::int32_t TextWidth(const std::string& text) override;
  void SetTextColor(TRgb color) override { color_ = color; }
  void SetBackColor(TRgb) override {}
  void DrawText(std::int32_t x, std::int32_t y, const std::string& text) override;
  void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void FillRect(const TRect& rect, TRgb color) override;
  void InvertRect(const TRect& rect) override;
  void DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override;
  void DrawBarAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override;
  void DrawHatAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override;

  std::vector<TOperation> Operations;
  // The texts drawn, one line per band of lineHeight pixels (raised and lowered pieces join their line),
  // pieces joined in x order.
  std::vector<std::string> Lines(std::int32_t lineHeight = 1) const;
  // The first text operation whose text is the given one (nullptr when none).
  const TOperation* FindText(const std::string& text) const;
  // Every text operation's text, in drawing order.
  std::vector<std::string> Texts() const;

 private:
  std::int32_t charWidth_, smallCharWidth_;
  TFontKind font_ = FontNormal;
  TRgb color_;
};

}  // namespace qor::results
