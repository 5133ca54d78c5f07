/*
 * Draws and measures equation text and signs through Qt. SelectFont sets the size and style that
 * the measuring and drawing calls share, so it has to come before the text it applies to.
 * Measuring and drawing both take their font from one cache and their characters from Displayed,
 * which keeps widths in step with what is painted.
 */
#include "formatted/format_painter.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "platform/text_codec.h"

namespace qor::formatted {

namespace {

// The cases here take precedence over the general Symbol table; a code that neither knows is
// passed on as its own number.
char32_t SymbolGlyph(unsigned char c) {
  switch (c) {
    case 208: return 0x2220;  // angle
    case 242: return 0x222B;  // integral
    case 186: return 0x222B;
    case 182: return 0x2202;
    case 177: return 0x00B1;
    case 183: return 0x00B7;
    default: break;
  }
  const char32_t greek = SymbolCharToUnicode(static_cast<char>(c));
  return greek != 0 ? greek : static_cast<char32_t>(c);
}

}  // namespace

QString TFormatPainter::Displayed(const std::string& text, std::int32_t style) {
  if (style != StyleSymbol) return platform::FromWindows1252(text);
  QString out;
  for (const char c : text) {
    const char32_t u = SymbolGlyph(static_cast<unsigned char>(c));
    out += QString::fromUcs4(&u, 1);
  }
  return out;
}

// Each size and style pair is built once. Map entries do not move when others are added, so the
// returned reference stays valid.
const QFont& TFormatPainter::Font(std::int32_t size, std::int32_t style) {
  const auto key = std::make_pair(size, style);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, size));
    f.setBold(style == StyleBold);
    f.setItalic(style == StyleItalic);
    f.setUnderline(style == StyleUnderline);
    it = fonts_.emplace(key, f).first;
  }
  return it->second;
}

void TFormatPainter::SelectFont(std::int32_t size, std::int32_t style) {
  size_ = std::clamp(size, SmallestFontSize, LargestFontSize);
  style_ = style;
  painter_.setFont(Font(size_, style_));
}

std::int32_t TFormatPainter::TextWidth(const std::string& text) {
  const QFontMetrics m(Font(size_, style_));
  return m.horizontalAdvance(Displayed(text, style_));
}

std::int32_t TFormatPainter::TextHeight(const std::string&) {
  const QFontMetrics m(Font(size_, style_));
  return m.height();
}

void TFormatPainter::SetTextColor(TRgb color) { text_ = QColor(color.Red, color.Green, color.Blue); }

// y is the top of the text, but QPainter wants the baseline, hence the ascent: y 100 with an
// ascent of 12 draws at 112.
void TFormatPainter::DrawText(std::int32_t x, std::int32_t y, const std::string& text) {
  const QFont& f = Font(size_, style_);
  painter_.setFont(f);
  painter_.setPen(text_);
  const QFontMetrics m(f);
  painter_.drawText(x, y + m.ascent(), Displayed(text, style_));
}

void TFormatPainter::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  painter_.setPen(QPen(Qt::black, 1));
  painter_.drawLine(x1, y1, x2, y2);
}

// Both halves sweep 180 degrees counter-clockwise: the left one from twelve o'clock through nine,
// the right one from six o'clock through three.
void TFormatPainter::DrawHalfEllipse(const TIntRect& r, bool left) {
  painter_.setPen(QPen(Qt::black, 1));
  painter_.setBrush(Qt::NoBrush);
  // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
  painter_.drawArc(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), left ? 90 * 16 : -90 * 16,
                   180 * 16);
}

// XOR with white flips each colour bit, so a second call over the same rectangle restores it. The
// former mode is put back, or later drawing would be XORed too.
void TFormatPainter::InvertRect(const TIntRect& r) {
  const QPainter::CompositionMode mode = painter_.compositionMode();
  painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Qt::white);
  painter_.setCompositionMode(mode);
}

void TFormatPainter::DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  painter_.setPen(Qt::black);
  painter_.setBrush(Qt::black);
  painter_.drawEllipse(QPoint(cx, cy), radius, radius);
  // Clears the fill so that shapes drawn afterwards are not filled black.
  painter_.setBrush(Qt::NoBrush);
}

}  // namespace qor::formatted
