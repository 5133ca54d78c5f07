/*
 * Turns drawing calls in whole pixels into QPainter operations. SelectFont sets the current kind,
 * which picks the font, the metrics and the character decoding that measuring and text drawing
 * share, so it has to be called before text is measured or drawn in that kind. Metrics for a kind
 * are created at its first use and kept. The painter is held by reference and must outlive the
 * target.
 */
#include "window_kit/painter_target.h"

#include <cmath>

#include "platform/text_codec.h"
#include "window_kit/display_painting.h"

namespace qor::results {

namespace {

// The Unicode form of a Symbol-font character: Greek letters, infinity, the angle and partial signs.
char32_t SymbolGlyph(unsigned char c) {
  // These three codes are settled before the table is asked. For other codes a table result of 0
  // means no mapping, and the byte's own value becomes the code point: an unmapped 40 gives
  // U+0028.
  if (c == 208) return 0x2220;
  if (c == 182) return 0x2202;
  if (c == 177) return 0x00B1;
  const char32_t greek = SymbolCharToUnicode(static_cast<char>(c));
  return greek != 0 ? greek : static_cast<char32_t>(c);
}

bool IsSymbol(TFontKind kind) { return kind == FontSymbol || kind == FontSymbolSmall; }

}  // namespace

TPainterTarget::TPainterTarget(QPainter& painter, const QFont& base) : painter_(painter) {
  for (int k = 1; k <= 6; ++k) {
    QFont f = base;
    if (k == FontBold) f.setBold(true);
    if (k == FontItalic) f.setItalic(true);
    // A base font sized in pixels reports a point size of -1, which cannot be scaled, so 7.5 is
    // used then; a 12 point base gives 9.
    if (k == FontSmall || k == FontSymbolSmall) f.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.75 : 7.5);
    fonts_[static_cast<std::size_t>(k)] = f;
  }
  fonts_[0] = base;
  painter_.setFont(fonts_[FontNormal]);
  painter_.setPen(text_);
  painter_.setBackgroundMode(Qt::TransparentMode);
}

std::int32_t TPainterTarget::CharWidthOf(const QFont& base) {
  return std::max(1, static_cast<int>(std::lround(QFontMetricsF(base).averageCharWidth())));
}

std::int32_t TPainterTarget::LineHeightOf(const QFont& base) {
  return std::max(1, static_cast<int>(std::lround(QFontMetricsF(base).height())));
}

QString TPainterTarget::Displayed(const std::string& text) const {
  if (!IsSymbol(kind_)) return platform::FromWindows1252(text);
  QString out;
  for (const char c : text) {
    const char32_t u = SymbolGlyph(static_cast<unsigned char>(c));
    out += QString::fromUcs4(&u, 1);
  }
  return out;
}

void TPainterTarget::SelectFont(TFontKind kind) {
  // kind_ indexes fonts_ and metrics_, so a kind out of range is replaced before it is stored.
  if (kind < FontNormal || kind > FontSymbolSmall) kind = FontNormal;
  kind_ = kind;
  painter_.setFont(fonts_[static_cast<std::size_t>(kind)]);
}

std::int32_t TPainterTarget::TextWidth(const std::string& text) {
  auto& m = metrics_[static_cast<std::size_t>(kind_)];
  // Measured for the painter's own device, whose resolution may differ from the screen's. The 1e-6
  // below absorbs rounding noise: 10.0000001 gives 10, while 10.2 gives 11.
  if (!m) m.emplace(fonts_[static_cast<std::size_t>(kind_)], painter_.device());
  // Rounded up, so that pieces drawn one after another at whole pixels never overlap.
  return static_cast<std::int32_t>(std::ceil(m->horizontalAdvance(Displayed(text)) - 1e-6));
}

void TPainterTarget::SetTextColor(TRgb color) {
  text_ = QColor(color.Red, color.Green, color.Blue);
  painter_.setPen(text_);
}

// Text is drawn in transparent background mode, so no back colour is kept.
void TPainterTarget::SetBackColor(TRgb) {}

void TPainterTarget::DrawText(std::int32_t x, std::int32_t y, const std::string& text) {
  auto& m = metrics_[static_cast<std::size_t>(kind_)];
  if (!m) m.emplace(fonts_[static_cast<std::size_t>(kind_)], painter_.device());
  painter_.setPen(text_);
  // drawText takes the baseline but y is the top of the line, so the ascent is added.
  painter_.drawText(QPointF(x, y + m->ascent()), Displayed(text));
}

void TPainterTarget::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  painter_.setPen(Qt::black);
  painter_.drawLine(x1, y1, x2, y2);
  painter_.setPen(text_);
}

void TPainterTarget::FillRect(const TRect& r, TRgb color) {
  // Right and Bottom are exclusive, while QRect's two-point form includes both corners: Left 10
  // and Right 20 fill columns 10 to 19.
  painter_.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), QColor(color.Red, color.Green, color.Blue));
}

void TPainterTarget::InvertRect(const TRect& r) {
  const auto mode = painter_.compositionMode();
  // XOR with white turns a channel of 0 into 255 and back, so a second call on the same rectangle
  // restores it.
  painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), Qt::white);
  painter_.setCompositionMode(mode);
}

void TPainterTarget::DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  painter_.save();
  painter_.setPen(Qt::black);
  painter_.setBrush(Qt::black);
  painter_.drawEllipse(QPoint(cx, cy), radius, radius);
  painter_.restore();
}

void TPainterTarget::DrawBarAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) {
  qor::DrawBarAccent(painter_, c, x, scale, width, y);
}

void TPainterTarget::DrawHatAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) {
  auto& m = metrics_[static_cast<std::size_t>(kind_)];
  if (!m) m.emplace(fonts_[static_cast<std::size_t>(kind_)], painter_.device());
  qor::DrawHatAccent(painter_, c, x, scale, width, y, static_cast<int>(std::lround(m->height())));
}

}  // namespace qor::results
