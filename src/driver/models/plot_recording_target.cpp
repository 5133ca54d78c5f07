/*
 * Turns drawing calls into a list of records, so that a drawing can be examined without a screen.
 * The Set calls change only the current pen, brush, font and clip state; a drawing call then asks
 * Shape for a record stamped with that state, fills in its geometry and appends it to Calls. State
 * must therefore be set before the shape it applies to, and a later change leaves earlier records
 * as they were. Of and Texts read the list back in drawing order.
 */
#include "driver/models/plot_recording_target.h"

namespace qor::plots {

TPlotRecordingTarget::TCall TPlotRecordingTarget::Shape(const char* kind) const {
  TCall c;
  c.Kind = kind;
  c.Pen = pen_;
  c.PenWidth = penWidth_;
  c.Color = penColor_;
  c.Brush = brush_;
  c.BrushColor = brushColor_;
  c.Font = font_;
  c.Clipped = clipped_;
  return c;
}

void TPlotRecordingTarget::SetPen(TPenStyle style, std::int32_t width, TRgb color) {
  pen_ = style;
  penWidth_ = width;
  penColor_ = color;
}

void TPlotRecordingTarget::SetBrush(TBrushStyle style, TRgb color) {
  brush_ = style;
  brushColor_ = color;
}

void TPlotRecordingTarget::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  TCall c = Shape("line");
  c.Points = {{x1, y1}, {x2, y2}};
  Calls.push_back(std::move(c));
}

void TPlotRecordingTarget::Polyline(const std::vector<TPoint>& points) {
  TCall c = Shape("polyline");
  c.Points = points;
  Calls.push_back(std::move(c));
}

void TPlotRecordingTarget::Polygon(const std::vector<TPoint>& points) {
  TCall c = Shape("polygon");
  c.Points = points;
  Calls.push_back(std::move(c));
}

void TPlotRecordingTarget::Rectangle(const TIntRect& r, std::int32_t radius) {
  TCall c = Shape("rect");
  c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
  c.Radius = radius;
  Calls.push_back(std::move(c));
}

void TPlotRecordingTarget::Ellipse(const TIntRect& r) {
  TCall c = Shape("ellipse");
  c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
  Calls.push_back(std::move(c));
}

bool TPlotRecordingTarget::Picture(const TIntRect& r, const std::string& stream) {
  TCall c = Shape("picture");
  c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
  c.Radius = static_cast<std::int32_t>(stream.size());
  Calls.push_back(std::move(c));
  return true;
}

void TPlotRecordingTarget::FillRect(const TIntRect& r, TRgb color) {
  TCall c = Shape("fill");
  c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
  // Replaces the pen colour that Shape has stored: a fill brings its own colour and leaves the
  // current pen alone.
  c.Color = color;
  Calls.push_back(std::move(c));
}

std::int32_t TPlotRecordingTarget::TextWidth(const std::string& text) {
  // The division comes last, so rounding falls on the whole text: 5 characters at size 9 give 315
  // / 10 = 31, not 5 times 6 = 30. Bytes are counted, not glyphs.
  return static_cast<std::int32_t>(text.size()) * font_.Size * 7 / 10;
}

std::int32_t TPlotRecordingTarget::TextHeight(const std::string& text) {
  return text.empty() ? 0 : font_.Size * 6 / 5;
}

void TPlotRecordingTarget::Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) {
  TCall c = Shape("text");
  c.Points = {{x, y}};
  c.Text = text;
  c.Color = color;
  Calls.push_back(std::move(c));
}

std::vector<TPlotRecordingTarget::TCall> TPlotRecordingTarget::Of(const std::string& kind) const {
  std::vector<TCall> out;
  for (const TCall& c : Calls)
    if (c.Kind == kind) out.push_back(c);
  return out;
}

std::vector<std::string> TPlotRecordingTarget::Texts() const {
  std::vector<std::string> out;
  for (const TCall& c : Calls)
    if (c.Kind == "text") out.push_back(c.Text);
  return out;
}

}  // namespace qor::plots
