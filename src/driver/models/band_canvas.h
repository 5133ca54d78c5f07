// A drawing target in front of another one that passes on only what reaches a band of rows, so that a
// long page cut into sheets gives each sheet its own lines and nothing of its neighbours (a clip alone
// hides what lies outside, but a PDF still holds it). It also keeps the rows every drawing took, from
// which the places where the page may be cut without cutting through a line are found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/models/canvas.h"

namespace qor {

// The rows top..bottom (bottom exclusive) that a drawing took.
struct TRowSpan {
  std::int32_t Top = 0, Bottom = 0;
  friend bool operator==(const TRowSpan&, const TRowSpan&) = default;
};

class TBandCanvas : public TCanvas {
 public:
  explicit TBandCanvas(TCanvas& inner) : inner_(inner) {}

  // Only drawings that reach rows top..bottom - 1 are passed on; without a band everything is.
  void SetBand(std::int32_t top, std::int32_t bottom) {
    banded_ = true;
    band_ = {top, bottom};
  }
  void ClearBand() { banded_ = false; }
  // The rows of every drawing asked for (passed on or not), in drawing order.
  const std::vector<TRowSpan>& Spans() const { return spans_; }

  void SetPen(TPenStyle style, std::int32_t width, TRgb color) override { inner_.SetPen(style, width, color); }
  void SetBrush(TBrushStyle style, TRgb color) override { inner_.SetBrush(style, color); }
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TIntRect& rect, std::int32_t radius) override;
  void Ellipse(const TIntRect& rect) override;
  void Arc(const TIntRect& rect, std::int32_t start, std::int32_t span) override;
  void Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override;
  void FillRect(const TIntRect& rect, TRgb color) override;
  void InvertRect(const TIntRect& rect) override;
  void SetFont(const TCanvasFont& font) override { inner_.SetFont(font); }
  std::int32_t TextWidth(const std::string& text) override { return inner_.TextWidth(text); }
  std::int32_t TextHeight(const std::string& text) override { return inner_.TextHeight(text); }
  using TCanvas::Text;
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override;
  void Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override;
  void SetClip(const TIntRect* rect) override { inner_.SetClip(rect); }
  bool Picture(const TIntRect& rect, const std::string& stream) override;

 private:
  // Notes the rows and tells whether the drawing reaches the band.
  bool Reaches(std::int32_t top, std::int32_t bottom);
  bool ReachesRect(const TIntRect& rect);
  bool ReachesPoints(const std::vector<TPoint>& points);
  TCanvas& inner_;
  bool banded_ = false;
  TRowSpan band_;
  std::vector<TRowSpan> spans_;
};

// Where a page of the given height is cut for a sheet that starts at row top and has room down to row
// fits: the lowest row at or above fits that no drawing crosses (the drawings' rows as kept by a
// TBandCanvas), so a line of text or an equation is never cut in two; when a drawing taller than the
// room crosses every such row, at fits. Never beyond the height, never at or above top.
std::int32_t PageCut(std::int32_t top, std::int32_t fits, std::int32_t height, std::vector<TRowSpan> spans);

}  // namespace qor
