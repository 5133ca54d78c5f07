/*
 * Turns drawing calls into Windows metafile records in memory, which Bytes() wraps in headers as a
 * complete placeable metafile. Setters only note the wanted pen, brush or font; drawing methods
 * then call the Select methods, which write records when the noted object isn't in force. Objects
 * are known by slot numbers that a reader assigns in its turn while playing the records, so the
 * bookkeeping here must follow the same order. Text is measured by a second canvas painting on a
 * tiny image, because a list of records can't measure anything.
 */
#include "window_kit/wmf_canvas.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

#include "core/display_helpers.h"
#include "window_kit/painter_canvas.h"

namespace qor {

namespace {

// Record functions of the Windows metafile.
constexpr std::uint16_t SetBkMode = 0x0102, SetTextAlign = 0x012E, MetaSetTextColor = 0x0209, SetWindowOrg = 0x020B,
                        SetWindowExt = 0x020C, SaveDc = 0x001E, RestoreDc = 0x0127, SelectObject = 0x012D,
                        DeleteObject = 0x01F0, CreatePen = 0x02FA, CreateBrush = 0x02FC, CreateFont = 0x02FB,
                        MoveTo = 0x0214, LineTo = 0x0213, PolygonFn = 0x0324, RectangleFn = 0x041B, RoundRectFn = 0x061C,
                        EllipseFn = 0x0418, ExtTextOut = 0x0A32, IntersectClip = 0x0416, StretchDib = 0x0F43;

// Clamps instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536. Negative
// values keep their two's complement form, so -1 is 0xFFFF.
std::uint16_t Word(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768, 32767))); }

// Writes the low byte first whatever the host's byte order: 0x0102 goes out as 02 01.
void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Bytes packed two to a word, low byte first, padded with a zero byte.
void Pack(std::vector<std::uint16_t>& w, const std::string& bytes) {
  // "ABC" becomes 0x4241, 0x0043. The casts to unsigned keep bytes above 127 from spreading their
  // sign into the high half.
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto lo = static_cast<std::uint8_t>(bytes[i]);
    const auto hi = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : std::uint8_t{0};
    w.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
}

}  // namespace

// The size is held to 1 to 32767 so that it fits a signed word. The painter must have begun on its
// image before the measuring canvas is built on it.
TWmfCanvas::TWmfCanvas(std::int32_t width, std::int32_t height)
    : width_(std::clamp(width, 1, 32767)), height_(std::clamp(height, 1, 32767)), measureImage_(4, 4, QImage::Format_RGB32) {
  measurePainter_.begin(&measureImage_);
  measure_ = std::make_unique<TPainterCanvas>(measurePainter_, TCanvasSetup{.Aliased = true});
  // Metafile parameters are stored in reverse of the drawing call's order, so y comes before x and
  // height before width; the later records do the same.
  Record(SetWindowOrg, {0, 0});
  Record(SetWindowExt, {Word(height_), Word(width_)});
  Record(SetBkMode, {1});  // transparent
  Record(SetTextAlign, {0});  // the reference point is the text's top left corner
}

TWmfCanvas::~TWmfCanvas() {
  // The measuring canvas uses the painter, so it goes first; the painter then ends while its image
  // still exists.
  measure_.reset();
  measurePainter_.end();
}

// The size counts words and includes three for itself and the function: a LineTo with two
// parameters has size 5. It takes two words because a bitmap record can pass 65535. The largest
// size is kept for the file header.
void TWmfCanvas::Record(std::uint16_t function, const TWords& params) {
  const auto size = static_cast<std::uint32_t>(3 + params.size());
  records_.push_back(static_cast<std::uint16_t>(size & 0xFFFF));
  records_.push_back(static_cast<std::uint16_t>(size >> 16));
  records_.push_back(function);
  records_.insert(records_.end(), params.begin(), params.end());
  maxRecord_ = std::max(maxRecord_, size);
}

// Creates an object, selects it and only then deletes its predecessor, because an object still
// selected must not be deleted. With the pen in slot 0 and the brush in 1, a new pen takes 2 and
// frees 0, which the next new object reuses. A negative slot means there is nothing to delete.
void TWmfCanvas::Create(std::uint16_t function, const TWords& params, std::int32_t& slot) {
  Record(function, params);
  // the new object takes the lowest free slot
  std::size_t k = 0;
  while (k < slots_.size() && slots_[k]) ++k;
  // slots_ grows but never shrinks, so its size is the highest number of objects alive at once,
  // which the header needs.
  if (k == slots_.size()) slots_.push_back(false);
  slots_[k] = true;
  Record(SelectObject, {static_cast<std::uint16_t>(k)});
  if (slot >= 0) {
    Record(DeleteObject, {static_cast<std::uint16_t>(slot)});
    slots_[static_cast<std::size_t>(slot)] = false;
  }
  slot = static_cast<std::int32_t>(k);
}

// Two words, red in the low byte: red 255, green 128, blue 0 gives 0x80FF, 0x0000.
void TWmfCanvas::Colour(TWords& w, TRgb c) {
  w.push_back(static_cast<std::uint16_t>(c.Red | (c.Green << 8)));
  w.push_back(c.Blue);
}

// Unlike the record parameters, the points of a list keep x before y. The caller must keep the
// count within one word.
void TWmfCanvas::Points(TWords& w, const std::vector<TPoint>& points) {
  w.push_back(static_cast<std::uint16_t>(points.size()));
  for (const TPoint& p : points) {
    w.push_back(Word(p.X));
    w.push_back(Word(p.Y));
  }
}

void TWmfCanvas::SelectPen() {
  if (penSelected_) return;
  // Style 1 is dashed, 2 dotted and 0 solid. The width is stored as a point whose second half is
  // unused, hence the zero.
  TWords w{static_cast<std::uint16_t>(penStyle_ == TPenStyle::Dashed ? 1 : penStyle_ == TPenStyle::Dotted ? 2 : 0),
           Word(std::max(penWidth_, 1)), 0};
  Colour(w, penColor_);
  Create(CreatePen, w, penSlot_);
  penSelected_ = true;
}

// Style 5 is the pen that draws nothing. It takes over the pen's slot, and clearing penSelected_
// makes the next outline create the noted pen again.
void TWmfCanvas::SelectNullPen() {
  TWords w{5, 0, 0, 0, 0};
  Create(CreatePen, w, penSlot_);
  penSelected_ = false;
}

void TWmfCanvas::SelectBrush() {
  if (brushSelected_) return;
  // Style 0 is solid, 1 hollow and 2 hatched; the hatch number has a meaning for style 2 only.
  std::uint16_t style = 0, hatch = 0;
  switch (brushStyle_) {
    case TBrushStyle::Hollow: style = 1; break;
    case TBrushStyle::Solid: style = 0; break;
    case TBrushStyle::Horizontal: style = 2, hatch = 0; break;
    case TBrushStyle::Vertical: style = 2, hatch = 1; break;
    case TBrushStyle::FDiagonal: style = 2, hatch = 2; break;
    case TBrushStyle::BDiagonal: style = 2, hatch = 3; break;
    case TBrushStyle::Cross: style = 2, hatch = 4; break;
    case TBrushStyle::DiagCross: style = 2, hatch = 5; break;
  }
  TWords w{style};
  Colour(w, brushColor_);
  w.push_back(hatch);
  Create(CreateBrush, w, brushSlot_);
  brushSelected_ = true;
}

void TWmfCanvas::SelectFont() {
  if (fontSelected_) return;
  // the height of the characters in pixels, as the window's text is measured
  measure_->SetFont(font_);
  // Points are converted at 96 to the inch, so 12 points give 16 pixels. Pixel sizes are held to 6
  // to 28, and otherwise four fifths of the measured line height is used: 20 gives 16.
  const std::int32_t height =
      font_.Unit == TFontUnit::Points ? std::max(1, static_cast<std::int32_t>(std::lround(font_.Size * 96 / 72.0)))
      : font_.Unit == TFontUnit::Pixels ? std::clamp(font_.Size, 6, 28)
                                         : std::max(1, measure_->TextHeight("Ag") * 4 / 5);
  const bool symbol = font_.GlyphsRead() != TGlyphs::Text;
  // A negative height asks for the height of the characters and not of the line cell; width 0
  // leaves the proportions to the font. The angle goes in twice, in tenths of a degree, to turn
  // both the line and its characters.
  TWords w{Word(-height), 0, Word(font_.Angle * 10), Word(font_.Angle * 10),
           static_cast<std::uint16_t>((font_.Style & 1) != 0 ? 700 : 400)};
  // italic, underline; strike-out, character set (2 the symbol set); precisions; quality, pitch
  w.push_back(static_cast<std::uint16_t>(((font_.Style & 2) != 0 ? 1 : 0) | (((font_.Style & 4) != 0 ? 1 : 0) << 8)));
  w.push_back(static_cast<std::uint16_t>((symbol ? 2 : 0) << 8));
  w.push_back(0);
  w.push_back(0);
  std::string face = symbol ? std::string("Symbol") : ScreenFontFace(font_.Unit == TFontUnit::BasePercent ? 0 : font_.Face);
  // A face name has room for 32 bytes including the closing zero, so 31 remain.
  face.resize(std::min<std::size_t>(face.size(), 31));
  face.push_back('\0');
  Pack(w, face);
  Create(CreateFont, w, fontSlot_);
  fontSelected_ = true;
}

// Writes no record, so several changes without drawing between them cost nothing. The early return
// also needs penSelected_: an equal pen that isn't in force must stay marked for creation.
void TWmfCanvas::SetPen(TPenStyle style, std::int32_t width, TRgb color) {
  if (penSelected_ && style == penStyle_ && width == penWidth_ && color == penColor_) return;
  penStyle_ = style;
  penWidth_ = width;
  penColor_ = color;
  penSelected_ = false;
}

void TWmfCanvas::SetBrush(TBrushStyle style, TRgb color) {
  if (brushSelected_ && style == brushStyle_ && color == brushColor_) return;
  brushStyle_ = style;
  brushColor_ = color;
  brushSelected_ = false;
}

void TWmfCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) { Polyline({{x1, y1}, {x2, y2}}); }

void TWmfCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  SelectPen();
  // a move to the first point and a line to each next one: the records every metafile reader draws
  Record(MoveTo, {Word(points.front().Y), Word(points.front().X)});
  for (std::size_t k = 1; k < points.size(); ++k) Record(LineTo, {Word(points[k].Y), Word(points[k].X)});
}

void TWmfCanvas::Polygon(const std::vector<TPoint>& points) {
  // The upper limit keeps the point count far within its 16-bit word; a larger polygon is left out
  // whole.
  if (points.size() < 2 || points.size() > 8000) return;
  SelectPen();
  SelectBrush();
  TWords w;
  Points(w, points);
  Record(PolygonFn, w);
}

void TWmfCanvas::Rectangle(const TIntRect& r, std::int32_t radius) {
  SelectPen();
  SelectBrush();
  if (radius > 0)
    Record(RoundRectFn, {Word(radius), Word(radius), Word(r.Bottom), Word(r.Right), Word(r.Top), Word(r.Left)});
  else
    Record(RectangleFn, {Word(r.Bottom), Word(r.Right), Word(r.Top), Word(r.Left)});
}

void TWmfCanvas::Ellipse(const TIntRect& r) {
  SelectPen();
  SelectBrush();
  Record(EllipseFn, {Word(r.Bottom), Word(r.Right), Word(r.Top), Word(r.Left)});
}

// Angles are in sixteenths of a degree, counter-clockwise because y is subtracted. There is about
// one piece for every 5 degrees: a span of 1440 (90 degrees) gives 1440 / 16 / 5 + 1 = 19 pieces
// and 20 points.
void TWmfCanvas::Arc(const TIntRect& r, std::int32_t start, std::int32_t span) {
  // the arc as a line of short pieces
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double rx = (r.Right - r.Left) / 2.0, ry = (r.Bottom - r.Top) / 2.0;
  const int steps = std::max(2, std::abs(span) / 16 / 5 + 1);
  std::vector<TPoint> points;
  for (int k = 0; k <= steps; ++k) {
    const double a = (start + static_cast<double>(span) * k / steps) / 16.0 * 3.14159265358979 / 180;
    points.push_back({static_cast<std::int32_t>(std::lround(cx + rx * std::cos(a))),
                      static_cast<std::int32_t>(std::lround(cy - ry * std::sin(a)))});
  }
  Polyline(points);
}

void TWmfCanvas::Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  const TBrushStyle style = brushStyle_;
  const TRgb colour = brushColor_;
  SetBrush(TBrushStyle::Solid, TRgb{0, 0, 0});
  SelectNullPen();
  SelectBrush();
  // The box ends one past the radius: a dot of radius 2 at 10 spans 8 to 13.
  Record(EllipseFn, {Word(cy + radius + 1), Word(cx + radius + 1), Word(cy - radius), Word(cx - radius)});
  // Puts back the noted brush; a record follows only if a later shape needs it. The noted pen was
  // never changed, so it needs no restoring.
  SetBrush(style, colour);
}

void TWmfCanvas::FillRect(const TIntRect& r, TRgb color) {
  const TBrushStyle style = brushStyle_;
  const TRgb colour = brushColor_;
  SetBrush(TBrushStyle::Solid, color);
  SelectNullPen();
  SelectBrush();
  // a rectangle without outline covers its right and bottom edges but one
  Record(RectangleFn, {Word(r.Bottom + 1), Word(r.Right + 1), Word(r.Top), Word(r.Left)});
  SetBrush(style, colour);
}

void TWmfCanvas::InvertRect(const TIntRect&) {
  // a selection mark: pictures carry none
}

void TWmfCanvas::SetFont(const TCanvasFont& font) {
  if (fontSelected_ && font == font_) return;
  font_ = font;
  fontSelected_ = false;
  // Measuring can't wait for the first drawn text as the record does, because callers may ask for
  // widths before they draw.
  measure_->SetFont(font);
}

std::int32_t TWmfCanvas::TextWidth(const std::string& text) { return measure_->TextWidth(text); }
std::int32_t TWmfCanvas::TextHeight(const std::string& text) { return measure_->TextHeight(text); }

void TWmfCanvas::Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) {
  if (text.empty()) return;
  SelectFont();
  TWords c;
  Colour(c, color);
  Record(MetaSetTextColor, c);
  // The parameters are y, x, byte count and options; options 0 means that no rectangle follows.
  // The count and the packed text are cut at the same 8000 bytes so that they agree.
  TWords w{Word(y), Word(x), static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 8000)), 0};
  Pack(w, text.substr(0, 8000));
  Record(ExtTextOut, w);
}

// Draws a bar or a hat over a character with the pen, whose noted settings are restored at the
// end. Lower-case letters get the mark one scaled unit further down than capitals.
void TWmfCanvas::Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) {
  const TPenStyle style = penStyle_;
  const std::int32_t penWidth = penWidth_;
  const TRgb colour = penColor_;
  const std::int32_t s = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(scale)));
  const bool upper = c >= 'A' && c <= 'Z';
  SetPen(TPenStyle::Solid, std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(scale / 2))), TextColor());
  if (accent == TAccent::Bar) {
    const std::int32_t yy = upper ? y : y + s;
    Polyline({{x, yy}, {x + std::max(width, static_cast<std::int32_t>(std::lround(5 * scale))), yy}});
  } else {
    // Centres a hat about six units wide: width 10 at scale 1 gives f = (10 - 6) / 2 = 2, so it
    // runs from x + 2 to x + 9 with its peak at x + 5. A narrower character makes f negative and
    // the hat overhangs on the left.
    const std::int32_t f = ((width / s) - 6) * s / 2, yy = upper ? y : y + s;
    Polyline({{x + f, yy}, {x + f + 3 * s, yy - std::max(1, TextHeight("A") / 5)}, {x + f + 6 * s + 1, yy + 1}});
  }
  SetPen(style, penWidth, colour);
}

void TWmfCanvas::SetClip(const TIntRect* rect) {
  if (clipped_) {
    // 0xFFFF is -1, the most recently saved state. Restoring is needed before a new clip, since
    // intersecting can only shrink the region; it also keeps saved states at one level.
    Record(RestoreDc, {0xFFFF});
    clipped_ = false;
    // the objects selected after the state was saved went with it: they are selected again when used
    penSelected_ = brushSelected_ = fontSelected_ = false;
  }
  if (rect == nullptr) return;
  Record(SaveDc, {});
  Record(IntersectClip, {Word(rect->Bottom), Word(rect->Right), Word(rect->Top), Word(rect->Left)});
  clipped_ = true;
}

bool TWmfCanvas::Picture(const TIntRect& r, const std::string& stream) {
  QImage image = QImage::fromData(QByteArray(stream.data(), static_cast<qsizetype>(stream.size())));
  // The product is taken in 64 bits so that huge dimensions can't overflow. 2000 by 2000 still
  // passes; larger or unreadable pictures become a crossed box.
  if (image.isNull() || static_cast<std::int64_t>(image.width()) * image.height() > 4'000'000) {
    SetBrush(TBrushStyle::Hollow, TRgb{255, 255, 255});
    Rectangle(r, 0);
    Line(r.Left, r.Top, r.Right, r.Bottom);
    Line(r.Left, r.Bottom, r.Right, r.Top);
    return false;
  }
  image = image.convertToFormat(QImage::Format_RGB888);
  // a device-independent bitmap of 24 bits a pixel, the bottom row first, rows padded to 4 bytes
  const int w = image.width(), h = image.height(), stride = (w * 3 + 3) / 4 * 4;
  std::string dib;
  // The 40-byte bitmap header: a positive height marks the rows as bottom-up, with one plane and
  // 24 bits a pixel. The six zeros include the compression field, where zero means uncompressed.
  Put32(dib, 40);
  Put32(dib, static_cast<std::uint32_t>(w));
  Put32(dib, static_cast<std::uint32_t>(h));
  Put16(dib, 1);
  Put16(dib, 24);
  for (int k = 0; k < 6; ++k) Put32(dib, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uchar* line = image.constScanLine(y);
    std::string row(static_cast<std::size_t>(stride), '\0');
    for (int x = 0; x < w; ++x) {
      // The image holds red, green, blue, while the bitmap wants blue first, so the outer two
      // bytes change places.
      row[static_cast<std::size_t>(3 * x)] = static_cast<char>(line[3 * x + 2]);
      row[static_cast<std::size_t>(3 * x + 1)] = static_cast<char>(line[3 * x + 1]);
      row[static_cast<std::size_t>(3 * x + 2)] = static_cast<char>(line[3 * x]);
    }
    dib += row;
  }
  // raster operation SRCCOPY; DIB_RGB_COLORS; the source and destination rectangles
  TWords words{0x0020, 0x00CC, 0, Word(h), Word(w), 0, 0, Word(r.Bottom - r.Top), Word(r.Right - r.Left), Word(r.Top),
               Word(r.Left)};
  Pack(words, dib);
  Record(StretchDib, words);
  return true;
}

// Works on a copy of the records, so the canvas can be drawn on further and asked again.
std::string TWmfCanvas::Bytes() const {
  std::string out;
  // the placeable header: its key, the picture's box at 96 units to the inch and a checksum
  std::vector<std::uint16_t> head{0xCDD7, 0x9AC6, 0, 0, 0, Word(width_), Word(height_), 96, 0, 0};
  // The checksum is the exclusive or of the ten header words before it.
  std::uint16_t sum = 0;
  for (const std::uint16_t w : head) sum ^= w;
  for (const std::uint16_t w : head) Put16(out, w);
  Put16(out, sum);
  // the metafile header; the records (the saved clip state closed) and the end record
  std::vector<std::uint16_t> records = records_;
  // These closing records bypass Record(), so their sizes, 4 and 3 words, are written out by hand.
  if (clipped_) records.insert(records.end(), {4, 0, RestoreDc, 0xFFFF});
  records.insert(records.end(), {3, 0, 0});
  // Counted in words from the 9-word metafile header on, without the placeable header: an empty
  // canvas has 5 + 5 + 4 + 4 words of setup and 3 of end record, so 30.
  const auto total = static_cast<std::uint32_t>(9 + records.size());
  Put16(out, 1);
  Put16(out, 9);
  Put16(out, 0x0300);
  Put32(out, total);
  Put16(out, static_cast<std::uint16_t>(std::max<std::size_t>(slots_.size(), 1)));
  Put32(out, std::max<std::uint32_t>(maxRecord_, 4));
  Put16(out, 0);
  for (const std::uint16_t w : records) Put16(out, w);
  return out;
}

}  // namespace qor
