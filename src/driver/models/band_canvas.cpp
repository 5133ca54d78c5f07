/*
 * Stands between the drawing code and another canvas. The drawing methods turn their shape into a
 * range of rows and ask Reaches, which notes the range before it decides, so the spans come out
 * the same with or without a band. PageCut then works from such spans alone.
 */
#include "driver/models/band_canvas.h"

#include <algorithm>

namespace qor {

// Both ranges exclude their bottom row. With a band of 100..200, a drawing of rows 90..100 is held
// back and one of 90..101 passes.
bool TBandCanvas::Reaches(std::int32_t top, std::int32_t bottom) {
  if (bottom < top) std::swap(top, bottom);
  // a drawing of no height (a horizontal line) still takes its row
  bottom = std::max(bottom, top + 1);
  spans_.push_back({top, bottom});
  return !banded_ || (top < band_.Bottom && bottom > band_.Top);
}

bool TBandCanvas::ReachesRect(const TIntRect& rect) { return Reaches(rect.Top, rect.Bottom); }

// The lowest point's own row belongs to the drawing, hence the + 1: points from Y 5 to 9 take
// 5..10. No points take no rows and draw nothing.
bool TBandCanvas::ReachesPoints(const std::vector<TPoint>& points) {
  if (points.empty()) return false;
  std::int32_t top = points.front().Y, bottom = points.front().Y;
  for (const TPoint& p : points) {
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  return Reaches(top, bottom + 1);
}

void TBandCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (Reaches(std::min(y1, y2), std::max(y1, y2) + 1)) inner_.Line(x1, y1, x2, y2);
}

void TBandCanvas::Polyline(const std::vector<TPoint>& points) {
  if (ReachesPoints(points)) inner_.Polyline(points);
}

void TBandCanvas::Polygon(const std::vector<TPoint>& points) {
  if (ReachesPoints(points)) inner_.Polygon(points);
}

void TBandCanvas::Rectangle(const TIntRect& rect, std::int32_t radius) {
  if (ReachesRect(rect)) inner_.Rectangle(rect, radius);
}

void TBandCanvas::Ellipse(const TIntRect& rect) {
  if (ReachesRect(rect)) inner_.Ellipse(rect);
}

// The whole rectangle counts, even when the arc sweeps only part of it.
void TBandCanvas::Arc(const TIntRect& rect, std::int32_t start, std::int32_t span) {
  if (ReachesRect(rect)) inner_.Arc(rect, start, span);
}

void TBandCanvas::Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  if (Reaches(cy - radius, cy + radius + 1)) inner_.Dot(cx, cy, radius);
}

void TBandCanvas::FillRect(const TIntRect& rect, TRgb color) {
  if (ReachesRect(rect)) inner_.FillRect(rect, color);
}

void TBandCanvas::InvertRect(const TIntRect& rect) {
  if (ReachesRect(rect)) inner_.InvertRect(rect);
}

void TBandCanvas::Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) {
  // Empty text is measured as "X", so it still takes the rows of a text line.
  if (Reaches(y, y + inner_.TextHeight(text.empty() ? std::string("X") : text))) inner_.Text(x, y, text, color);
}

void TBandCanvas::Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) {
  if (!Reaches(y, y + 1)) return;
  // The inner canvas has a text colour of its own, so this canvas's colour is handed over before
  // the accent is drawn.
  inner_.SetTextColor(TextColor());
  inner_.Accent(accent, c, x, scale, width, y);
}

bool TBandCanvas::Picture(const TIntRect& rect, const std::string& stream) {
  // A picture outside the band reports success, so that the caller does not take it for one that
  // failed to draw.
  return !ReachesRect(rect) || inner_.Picture(rect, stream);
}

std::int32_t PageCut(std::int32_t top, std::int32_t fits, std::int32_t height, std::vector<TRowSpan> spans) {
  if (fits >= height) return height;
  // Without room the cut still moves one row down, so a caller going from sheet to sheet gets
  // ahead.
  if (fits <= top) return std::min(top + 1, height);
  // the rows taken, joined where drawings overlap: a cut may fall anywhere outside the joined runs
  std::sort(spans.begin(), spans.end(), [](const TRowSpan& a, const TRowSpan& b) { return a.Top < b.Top; });
  std::int32_t cut = fits;
  std::int32_t runTop = 0, runBottom = 0;
  bool open = false;
  for (const TRowSpan& s : spans) {
    // Sorted by top, this span and those after it start at or below fits and cannot cross it.
    if (s.Top >= fits) break;
    // Spans that only touch are not joined, so a cut may fall between them.
    if (open && s.Top < runBottom) {
      runBottom = std::max(runBottom, s.Bottom);
      continue;
    }
    // the run before ends here: does it cross the row at fits?
    if (open && runTop < fits && runBottom > fits) break;
    runTop = s.Top;
    runBottom = s.Bottom;
    open = true;
  }
  // With top 0, fits 100 and drawings at 80..95 and 90..110, the joined run 80..110 crosses row
  // 100 and the cut moves up to 80. A run starting at or above top would leave an empty sheet, so
  // it is cut at fits.
  if (open && runTop < fits && runBottom > fits) cut = runTop > top ? runTop : fits;
  return cut;
}

}  // namespace qor
