/*
 * Carries out the canvas calls on a QPainter that belongs to the caller and must outlive the
 * canvas. The current pen and font are remembered here as well as set on the painter, because
 * drawing text or an accent borrows the painter's pen for the text colour and then has to put the
 * drawing pen back. Measuring and drawing share the same font and the same conversion of bytes to
 * Unicode, so a width applies to the text that is drawn. SetFont therefore has to come before the
 * TextWidth, TextHeight and Text calls meant to use that font.
 */
#include "window_kit/painter_canvas.h"

#include <QImage>
#include <QPolygon>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

#include "core/display_helpers.h"
#include "platform/text_codec.h"
#include "window_kit/display_painting.h"
#include "window_kit/symbol_font.h"

namespace qor {

namespace {

QColor ToQColor(TRgb c) { return QColor(c.Red, c.Green, c.Blue); }

// The rectangle of the pixels from the left-top corner up to, not including, the right-bottom one.
QRect Inside(const TIntRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

Qt::BrushStyle ToQBrush(TBrushStyle s) {
  switch (s) {
    case TBrushStyle::Solid: return Qt::SolidPattern;
    case TBrushStyle::BDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::FDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::Cross: return Qt::CrossPattern;
    case TBrushStyle::DiagCross: return Qt::DiagCrossPattern;
    case TBrushStyle::Vertical: return Qt::VerPattern;
    case TBrushStyle::Horizontal: return Qt::HorPattern;
    case TBrushStyle::Hollow: break;
  }
  return Qt::NoBrush;
}

// The plots' Symbol font: its letters as Greek letters (a alpha ... z zeta, upper case likewise) and its
// upper half as the font's signs.
char32_t PlotSymbol(unsigned char c) {
  // The font's signs are looked up first; 0 means there is none for this code, and the letters are
  // tried next.
  const char32_t high = SymbolHighCharToUnicode(c);
  if (high != 0) return high;
  static const char32_t lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                     0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                     0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  if (c >= 'a' && c <= 'z') return lower[c - 'a'];
  if (c >= 'A' && c <= 'Z') {
    const char32_t l = lower[c - 'A'];
    // Unicode puts the Greek capitals 0x20 below the small letters: D goes from 0x3B4 to 0x394.
    // The two variant signs 0x3D5 and 0x3D6 have no capital at that distance, so J and V give the
    // same sign as j and v.
    return l == 0x3D5 || l == 0x3D6 ? l : l - 0x20;
  }
  return c;
}

// The Greek letters of variable names and the signs the typeset equations draw in the Symbol font.
char32_t EquationSymbol(unsigned char c) {
  // These codes are settled before the shared table is asked, so they win over whatever it holds.
  // Codes 186 and 242 both give the integral sign.
  switch (c) {
    case 208: return 0x2220;  // angle
    case 242: return 0x222B;  // integral
    case 186: return 0x222B;
    case 182: return 0x2202;  // partial derivative
    case 177: return 0x00B1;
    case 183: return 0x00B7;
    default: break;
  }
  const char32_t greek = SymbolCharToUnicode(static_cast<char>(c));
  // A code the table doesn't know is drawn as the Unicode character of the same number, so digits
  // and punctuation come through unchanged.
  return greek != 0 ? greek : static_cast<char32_t>(c);
}

// The Greek letters, infinity, the angle and partial signs of the result windows.
char32_t ResultSymbol(unsigned char c) {
  // A shorter list than that of EquationSymbol: 183, 186 and 242 have no case of their own here
  // and go to the table.
  if (c == 208) return 0x2220;
  if (c == 182) return 0x2202;
  if (c == 177) return 0x00B1;
  const char32_t greek = SymbolCharToUnicode(static_cast<char>(c));
  return greek != 0 ? greek : static_cast<char32_t>(c);
}

// Separates the two ways of measuring: fonts in pixels use Qt's whole-pixel metrics, the others
// fractional metrics for the painter's device. TextWidth, TextHeight and Text must agree on this,
// or text would not fit the room measured for it.
bool WholePixels(const TCanvasFont& f) { return f.Unit == TFontUnit::Pixels; }

}  // namespace

// The setup is moved into its member before the base font is read from it. This relies on setup_
// being declared ahead of base_ in the class.
TPainterCanvas::TPainterCanvas(QPainter& painter, TCanvasSetup setup)
    : painter_(painter), setup_(std::move(setup)), base_(setup_.BaseFont ? *setup_.BaseFont : painter.font()),
      pen_(painter.pen()) {
  setup_.FontPixelsPerInch = std::max(setup_.FontPixelsPerInch, 1);
  if (setup_.Aliased) painter_.setRenderHint(QPainter::Antialiasing, false);
  // With a base font the painter is brought to a known state: that font, a black pen and a
  // transparent text background. Without one the painter's own pen is kept and the default canvas
  // font is set.
  if (setup_.BaseFont) {
    painter_.setFont(base_);
    pen_ = QPen(Qt::black);
    painter_.setPen(pen_);
    painter_.setBackgroundMode(Qt::TransparentMode);
    font_ = TCanvasFont{0, 100, 0, 0, TFontUnit::BasePercent, TGlyphs::Text};
    qfont_ = base_;
  } else {
    SetFont(TCanvasFont{});
  }
}

std::int32_t TPainterCanvas::CharWidthOf(const QFont& base) {
  // At least 1, so that a layout counting in character widths never works with zero.
  return std::max(1, static_cast<int>(std::lround(QFontMetricsF(base).averageCharWidth())));
}

std::int32_t TPainterCanvas::LineHeightOf(const QFont& base) {
  return std::max(1, static_cast<int>(std::lround(QFontMetricsF(base).height())));
}

QString TPainterCanvas::Shown(const std::string& text, TGlyphs glyphs) {
  if (glyphs == TGlyphs::Text) return platform::FromWindows1252(text);
  QString out;
  // Each byte becomes exactly one character, so the number of characters equals the number of
  // bytes. The unsigned cast keeps codes above 127 from turning negative.
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    const char32_t u = glyphs == TGlyphs::PlotSymbols       ? PlotSymbol(code)
                       : glyphs == TGlyphs::EquationSymbols ? EquationSymbol(code)
                                                            : ResultSymbol(code);
    out += QString::fromUcs4(&u, 1);
  }
  return out;
}

void TPainterCanvas::SetPen(TPenStyle style, std::int32_t width, TRgb color) {
  QPen pen(ToQColor(color));
  pen.setWidth(width);
  pen.setStyle(style == TPenStyle::Dotted ? Qt::DotLine : style == TPenStyle::Dashed ? Qt::DashLine : Qt::SolidLine);
  // Remembered so that Text and Accent can put it back after drawing in the text colour.
  pen_ = pen;
  painter_.setPen(pen_);
}

void TPainterCanvas::SetBrush(TBrushStyle style, TRgb color) { painter_.setBrush(QBrush(ToQColor(color), ToQBrush(style))); }

void TPainterCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  painter_.drawLine(x1, y1, x2, y2);
}

void TPainterCanvas::Polyline(const std::vector<TPoint>& points) {
  QPolygon p;
  p.reserve(static_cast<qsizetype>(points.size()));
  for (const TPoint& q : points) p << QPoint(q.X, q.Y);
  painter_.drawPolyline(p);
}

void TPainterCanvas::Polygon(const std::vector<TPoint>& points) {
  QPolygon p;
  for (const TPoint& q : points) p << QPoint(q.X, q.Y);
  painter_.drawPolygon(p);
}

void TPainterCanvas::Rectangle(const TIntRect& r, std::int32_t radius) {
  // The value is halved for Qt, which wants the radius of the corner's curve on each axis: 10
  // gives corners of radius 5. Zero or less draws square corners.
  if (radius > 0) painter_.drawRoundedRect(Inside(r), radius / 2.0, radius / 2.0);
  else painter_.drawRect(Inside(r));
}

void TPainterCanvas::Ellipse(const TIntRect& r) { painter_.drawEllipse(Inside(r)); }

void TPainterCanvas::Arc(const TIntRect& r, std::int32_t start, std::int32_t span) {
  // The angles go to Qt unchanged, so they are in sixteenths of a degree, counted anticlockwise
  // from three o'clock: a quarter circle has a span of 1440.
  painter_.drawArc(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), start, span);
}

void TPainterCanvas::Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  // The dot is always black; saving the painter keeps the pen and brush chosen with SetPen and
  // SetBrush for the next shape.
  painter_.save();
  painter_.setPen(Qt::black);
  painter_.setBrush(Qt::black);
  painter_.drawEllipse(QPoint(cx, cy), radius, radius);
  painter_.restore();
}

void TPainterCanvas::FillRect(const TIntRect& r, TRgb color) { painter_.fillRect(Inside(r), ToQColor(color)); }

void TPainterCanvas::InvertRect(const TIntRect& r) {
  const QPainter::CompositionMode mode = painter_.compositionMode();
  // XOR with white flips every colour bit, so red (255, 0, 0) turns to (0, 255, 255), and a second
  // call over the same rectangle restores the picture. The former mode must come back, or later
  // drawing would be combined by XOR too.
  painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_.fillRect(Inside(r), Qt::white);
  painter_.setCompositionMode(mode);
}

void TPainterCanvas::SetFont(const TCanvasFont& font) {
  font_ = font;
  // The cached metrics belong to the previous font; kept, they would give wrong widths and
  // baselines.
  metrics_.reset();
  switch (font.Unit) {
    case TFontUnit::Points:
      // Symbol texts are drawn as Unicode letters, so an ordinary serif face stands in for the
      // Symbol face.
      qfont_ = QFont(QString::fromStdString(font.Face == SymbolFace ? std::string("Serif") : ScreenFontFace(font.Face)));
      // A point is 1/72 inch: 12 points give 16 pixels at 96 per inch and 100 pixels at 600.
      qfont_.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * setup_.FontPixelsPerInch / 72.0))));
      break;
    case TFontUnit::Pixels:
      // The limited height is stored back in font_, so the remembered description matches the font
      // in use: a request for 40 becomes 28.
      font_.Size = std::clamp(font.Size, 6, 28);
      qfont_ = QFont(QString::fromStdString(ScreenFontFace(font.Face)));
      qfont_.setStyleHint(QFont::SansSerif);
      qfont_.setPixelSize(font_.Size);
      break;
    case TFontUnit::BasePercent:
      qfont_ = base_;
      // At 100 percent the base font is taken exactly as it is. Otherwise its point size is
      // scaled, 9 points at 80 percent giving 7.2. A base font sized in pixels reports no point
      // size, and 10 points are assumed instead.
      if (font.Size != 100)
        qfont_.setPointSizeF(base_.pointSizeF() > 0 ? base_.pointSizeF() * font.Size / 100.0 : 10.0 * font.Size / 100.0);
      break;
  }
  // Only the styles asked for are set, so that a base font keeps its own weight and slant otherwise.
  if (font.Unit != TFontUnit::BasePercent || (font.Style & 1) != 0) qfont_.setBold((font.Style & 1) != 0);
  if (font.Unit != TFontUnit::BasePercent || (font.Style & 2) != 0) qfont_.setItalic((font.Style & 2) != 0);
  if (font.Unit != TFontUnit::BasePercent || (font.Style & 4) != 0) qfont_.setUnderline((font.Style & 4) != 0);
  painter_.setFont(qfont_);
}

const QFontMetricsF& TPainterCanvas::Metrics() {
  // Built on first use after SetFont and for the painter's device, so that the resolution of a
  // printer or picture counts.
  if (!metrics_) metrics_.emplace(qfont_, painter_.device());
  return *metrics_;
}

std::int32_t TPainterCanvas::TextWidth(const std::string& text) {
  const QString shown = Shown(text, font_.GlyphsRead());
  if (WholePixels(font_)) return QFontMetrics(qfont_).horizontalAdvance(shown);
  if (text.empty()) return 0;
  // Rounded up, so that pieces drawn one after another at whole pixels never overlap.
  return static_cast<std::int32_t>(std::ceil(Metrics().horizontalAdvance(shown) - 1e-6));
}

std::int32_t TPainterCanvas::TextHeight(const std::string& text) {
  // The height depends on the font alone. An empty text still has the full height in a pixel font,
  // but 0 in the other units.
  if (WholePixels(font_)) return QFontMetrics(qfont_).height();
  if (text.empty()) return 0;
  return static_cast<std::int32_t>(std::ceil(Metrics().height()));
}

void TPainterCanvas::Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) {
  const QString shown = Shown(text, font_.GlyphsRead());
  // Set again on each call, since other code may have changed the painter's font since SetFont.
  painter_.setFont(qfont_);
  if (font_.Unit == TFontUnit::Points) {
    // Turned about the text's corner; the painter's pen and transform are left as they were, whoever set
    // them (the windows draw their own marks and pictures between the drawing's calls).
    painter_.save();
    painter_.setPen(ToQColor(color));
    painter_.translate(x, y);
    // Qt turns clockwise for positive angles, so the sign is reversed to make Angle anticlockwise.
    // The move to x, y comes first, which makes that corner the pivot.
    if (font_.Angle != 0) painter_.rotate(-font_.Angle);
    painter_.drawText(QPointF(0, Metrics().ascent()), shown);
    painter_.restore();
    return;
  }
  painter_.setPen(ToQColor(color));
  // Qt places text by its baseline, while x, y is the top-left corner; adding the ascent leads
  // from one to the other.
  if (WholePixels(font_)) painter_.drawText(x, y + QFontMetrics(qfont_).ascent(), shown);
  else painter_.drawText(QPointF(x, y + Metrics().ascent()), shown);
  painter_.setPen(pen_);
}

void TPainterCanvas::Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) {
  // The accent helpers start from the painter's current pen and change only its width, so the
  // colour has to be set before they are called.
  painter_.setPen(ToQColor(TextColor()));
  if (accent == TAccent::Bar) DrawBarAccent(painter_, c, x, scale, width, y);
  else DrawHatAccent(painter_, c, x, scale, width, y, static_cast<int>(std::lround(Metrics().height())));
  painter_.setPen(pen_);
}

void TPainterCanvas::SetClip(const TIntRect* r) {
  if (r == nullptr) painter_.setClipping(false);
  else painter_.setClipRect(QRect(QPoint(r->Left, r->Top), QPoint(r->Right, r->Bottom)));
}

bool TPainterCanvas::Picture(const TIntRect& r, const std::string& stream) {
  const QRect box = Inside(r);
  // Wraps the bytes of stream without copying them, so stream must stay unchanged while the array
  // is in use; it is used only within this call.
  const QByteArray bytes = QByteArray::fromRawData(stream.data(), static_cast<qsizetype>(stream.size()));
  QSvgRenderer svg;
  // SVG is tried only when the tag occurs in the data; if it doesn't load, the data still gets a
  // chance as an image below.
  if (bytes.contains("<svg") && svg.load(bytes)) {
    svg.render(&painter_, QRectF(box.normalized()));
    return true;
  }
  QImage image;
  if (!bytes.isEmpty() && image.loadFromData(bytes)) {
    painter_.drawImage(box.normalized(), image);
    return true;
  }
  // Data that can't be read as either leaves a grey crossed box in its place, and false tells the
  // caller so.
  painter_.save();
  painter_.setBrush(Qt::NoBrush);
  painter_.setPen(QPen(Qt::gray, 1));
  painter_.drawRect(box.normalized());
  painter_.drawLine(box.topLeft(), box.bottomRight());
  painter_.drawLine(box.topRight(), box.bottomLeft());
  painter_.restore();
  return false;
}

}  // namespace qor
