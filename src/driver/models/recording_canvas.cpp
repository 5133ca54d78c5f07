/*
 * Records drawing calls as a list of plain records instead of painting them, so that a drawing can
 * be examined afterwards. The pen and brush setters only change the current state; each drawing
 * method has Shape stamp that state on a new record, adjusts the fields its kind uses differently,
 * and appends it to Calls. Text sizes come from integer arithmetic on the font size, without
 * asking a font system. The lookups at the end read Calls back by kind, by text or as reassembled
 * lines.
 */
#include "driver/models/recording_canvas.h"

#include <algorithm>
#include <utility>

namespace qor {

// The first two points are copied to X, Y, X2 and Y2. With a single point X2 and Y2 keep their
// initial values, which leaves them free for callers such as Dot and Accent. Color starts as the
// pen colour, so a method given its own colour must overwrite it afterwards.
TRecordingCanvas::TCall TRecordingCanvas::Shape(const char* kind, std::vector<TPoint> points) const {
  TCall c;
  c.Kind = kind;
  c.Points = std::move(points);
  if (!c.Points.empty()) {
    c.X = c.Points[0].X;
    c.Y = c.Points[0].Y;
  }
  if (c.Points.size() > 1) {
    c.X2 = c.Points[1].X;
    c.Y2 = c.Points[1].Y;
  }
  c.Pen = pen_;
  c.PenWidth = penWidth_;
  c.Color = penColor_;
  c.Brush = brush_;
  c.BrushColor = brushColor_;
  c.Font = font_;
  c.Clipped = clipped_;
  return c;
}

void TRecordingCanvas::SetPen(TPenStyle style, std::int32_t width, TRgb color) {
  pen_ = style;
  penWidth_ = width;
  penColor_ = color;
}

void TRecordingCanvas::SetBrush(TBrushStyle style, TRgb color) {
  brush_ = style;
  brushColor_ = color;
}

void TRecordingCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Calls.push_back(Shape("line", {{x1, y1}, {x2, y2}}));
}

void TRecordingCanvas::Polyline(const std::vector<TPoint>& points) { Calls.push_back(Shape("polyline", points)); }

void TRecordingCanvas::Polygon(const std::vector<TPoint>& points) { Calls.push_back(Shape("polygon", points)); }

void TRecordingCanvas::Rectangle(const TIntRect& r, std::int32_t radius) {
  TCall c = Shape("rect", {{r.Left, r.Top}, {r.Right, r.Bottom}});
  c.Radius = radius;
  Calls.push_back(std::move(c));
}

void TRecordingCanvas::Ellipse(const TIntRect& r) { Calls.push_back(Shape("ellipse", {{r.Left, r.Top}, {r.Right, r.Bottom}})); }

void TRecordingCanvas::Arc(const TIntRect& r, std::int32_t start, std::int32_t span) {
  TCall c = Shape("arc", {{r.Left, r.Top}, {r.Right, r.Bottom}});
  // Half ellipses are named by the side they stand on: a start at twelve o'clock draws the left half.
  c.Text = start == 90 * 16 ? "left" : start == -90 * 16 ? "right" : std::to_string(start);
  // Radius carries the span here, in sixteenths of a degree like the start: a half ellipse has a
  // size of 180 * 16 = 2880.
  c.Radius = span;
  Calls.push_back(std::move(c));
}

void TRecordingCanvas::Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  TCall c = Shape("dot", {{cx, cy}});
  // X2 is the radius itself, not a coordinate.
  c.X2 = radius;
  Calls.push_back(std::move(c));
}

void TRecordingCanvas::FillRect(const TIntRect& r, TRgb color) {
  TCall c = Shape("fill", {{r.Left, r.Top}, {r.Right, r.Bottom}});
  c.Color = color;
  Calls.push_back(std::move(c));
}

void TRecordingCanvas::InvertRect(const TIntRect& r) { Calls.push_back(Shape("invert", {{r.Left, r.Top}, {r.Right, r.Bottom}})); }

std::int32_t TRecordingCanvas::CharWidth() const {
  switch (font_.Unit) {
    case TFontUnit::Points: return font_.Size * 7 / 10;
    // Adding 6 rounds to the nearest pixel: size 11 gives 83 / 13 = 6, where plain division of 77
    // would give 5.
    case TFontUnit::Pixels: return (font_.Size * 7 + 6) / 13;
    case TFontUnit::BasePercent: return font_.Size < 100 ? smallCharWidth_ : charWidth_;
  }
  return charWidth_;
}

std::int32_t TRecordingCanvas::TextWidth(const std::string& text) {
  // Multiplying by the length before dividing truncates only once: ten characters at size 9 give
  // 63, while ten times CharWidth would give 60. The length counts bytes, not displayed
  // characters.
  if (font_.Unit == TFontUnit::Points) return static_cast<std::int32_t>(text.size()) * font_.Size * 7 / 10;
  return static_cast<std::int32_t>(text.size()) * CharWidth();
}

std::int32_t TRecordingCanvas::TextHeight(const std::string& text) {
  switch (font_.Unit) {
    case TFontUnit::Points: return text.empty() ? 0 : font_.Size * 6 / 5;
    case TFontUnit::Pixels: return font_.Size + 3;
    case TFontUnit::BasePercent: return lineHeight_;
  }
  return lineHeight_;
}

void TRecordingCanvas::Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) {
  TCall c = Shape("text", {{x, y}});
  c.X2 = x + TextWidth(text);
  c.Y2 = y + TextHeight(text);
  c.Text = text;
  c.Color = color;
  Calls.push_back(std::move(c));
}

void TRecordingCanvas::Accent(TAccent accent, char ch, std::int32_t x, double, std::int32_t width, std::int32_t y) {
  TCall c = Shape(accent == TAccent::Bar ? "bar" : "hat", {{x, y}});
  c.X2 = width;
  c.Text = std::string(1, ch);
  c.Color = TextColor();
  Calls.push_back(std::move(c));
}

bool TRecordingCanvas::Picture(const TIntRect& r, const std::string& stream) {
  TCall c = Shape("picture", {{r.Left, r.Top}, {r.Right, r.Bottom}});
  // Only the byte count of the stream is kept, not its contents.
  c.Radius = static_cast<std::int32_t>(stream.size());
  Calls.push_back(std::move(c));
  return true;
}

std::vector<TRecordingCanvas::TCall> TRecordingCanvas::Of(const std::string& kind) const {
  std::vector<TCall> out;
  for (const TCall& c : Calls)
    if (c.Kind == kind) out.push_back(c);
  return out;
}

std::vector<std::string> TRecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const TCall& c : Calls)
    if (c.Kind == "text") out.push_back(c.Text);
  return out;
}

std::vector<std::string> TRecordingCanvas::Lines(std::int32_t lineHeight) const {
  std::vector<const TCall*> texts;
  for (const TCall& c : Calls)
    if (c.Kind == "text") texts.push_back(&c);
  std::stable_sort(texts.begin(), texts.end(), [](const TCall* a, const TCall* b) { return a->Y < b->Y; });
  // Bands of one line each: raised and lowered pieces belong to the line they stand on.
  std::vector<std::vector<const TCall*>> bands;
  std::int32_t bandY = 0;
  for (const TCall* c : texts) {
    // A band stays anchored at its topmost piece, so small steps cannot chain separate lines
    // together. With lineHeight 16 and a first piece at 100, Y 108 still joins and 109 opens a new
    // band.
    if (bands.empty() || c->Y > bandY + lineHeight / 2) {
      bands.emplace_back();
      bandY = c->Y;
    }
    bands.back().push_back(c);
  }
  std::vector<std::string> lines;
  for (auto& band : bands) {
    std::stable_sort(band.begin(), band.end(), [](const TCall* a, const TCall* b) { return a->X < b->X; });
    std::string line;
    // Pieces are joined without added spaces, whatever gap lay between them.
    for (const TCall* c : band) line += c->Text;
    lines.push_back(line);
  }
  return lines;
}

// Matches the whole text and gives the earliest record, or nullptr. The pointer refers into Calls,
// so don't keep it across changes to that list.
const TRecordingCanvas::TCall* TRecordingCanvas::FindText(const std::string& text) const {
  for (const TCall& c : Calls)
    if (c.Kind == "text" && c.Text == text) return &c;
  return nullptr;
}

}  // namespace qor
