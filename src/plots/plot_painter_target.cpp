/*
 * Turns the plot drawing's calls into QPainter operations, with coordinates passed on as the
 * painter's own units. Pens and brushes go straight to the painter, but the font is also kept
 * here, because measuring, character mapping and rotation need it after SetFont has returned. Both
 * TextWidth and Text send their strings through Shown, so the width measured is that of the
 * characters drawn. The painter is held by reference and must outlive the target. The two writers
 * at the end run the whole plot drawing on such a target, over an image or an SVG generator.
 */
#include "plots/plot_painter_target.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <cmath>

#include "core/display_helpers.h"
#include "driver/models/plot_painting.h"
#include "platform/text_codec.h"
#include "window_kit/symbol_font.h"

namespace qor::plots {

namespace {

QColor ToQColor(TRgb c) { return QColor(c.Red, c.Green, c.Blue); }

// Hollow leaves the switch and gets NoBrush, as would a value outside the enumeration.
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

// The Symbol font's letters as Greek letters (a alpha ... z zeta, upper case likewise).
char32_t SymbolLetter(unsigned char c) {
  static const char32_t lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                     0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                     0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  if (c >= 'a' && c <= 'z') return lower[c - 'a'];
  if (c >= 'A' && c <= 'Z') {
    const char32_t l = lower[c - 'A'];
    // Greek capitals lie 0x20 below their small letters, so 'A' gives 0x3B1 - 0x20 = 0x391.
    return l == 0x3D5 || l == 0x3D6 ? l : l - 0x20;
  }
  return c;
}

}  // namespace

// The resolution is kept at 1 or more, so a device that reports 0 still gives usable font sizes.
TPlotPainterTarget::TPlotPainterTarget(QPainter& painter, int fontPixelsPerInch)
    : painter_(painter), fontPixelsPerInch_(std::max(fontPixelsPerInch, 1)) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  // Sets font_, qfont_ and the painter's font together, so text can be measured before the
  // caller's first SetFont.
  SetFont(TPlotFont{});
}

void TPlotPainterTarget::SetPen(TPenStyle style, std::int32_t width, TRgb color) {
  QPen pen(ToQColor(color));
  pen.setWidth(width);
  // Any style other than Dotted and Dashed is drawn solid.
  pen.setStyle(style == TPenStyle::Dotted ? Qt::DotLine : style == TPenStyle::Dashed ? Qt::DashLine : Qt::SolidLine);
  painter_.setPen(pen);
}

void TPlotPainterTarget::SetBrush(TBrushStyle style, TRgb color) { painter_.setBrush(QBrush(ToQColor(color), ToQBrush(style))); }

void TPlotPainterTarget::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  painter_.drawLine(x1, y1, x2, y2);
}

void TPlotPainterTarget::Polyline(const std::vector<TPoint>& points) {
  QPolygon p;
  p.reserve(static_cast<qsizetype>(points.size()));
  for (const TPoint& q : points) p << QPoint(q.X, q.Y);
  painter_.drawPolyline(p);
}

// Unlike Polyline, this joins the last point to the first and fills the inside with the current
// brush.
void TPlotPainterTarget::Polygon(const std::vector<TPoint>& points) {
  QPolygon p;
  for (const TPoint& q : points) p << QPoint(q.X, q.Y);
  painter_.drawPolygon(p);
}

void TPlotPainterTarget::Rectangle(const TIntRect& r, std::int32_t radius) {
  // Right and Bottom lie just outside the rectangle, while a QRect made from two points includes
  // both. Left 10 and Right 20 therefore give the columns 10 to 19, a width of 10.
  const QRect rect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
  // The radius passed in is the full width of the corner's ellipse and Qt wants half of it; 2.0
  // keeps the half pixel of an odd value.
  if (radius > 0) painter_.drawRoundedRect(rect, radius / 2.0, radius / 2.0);
  else painter_.drawRect(rect);
}

void TPlotPainterTarget::Ellipse(const TIntRect& r) {
  painter_.drawEllipse(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
}

// Tries the stream as SVG first and then as any image format Qt can recognise. If neither loads, a
// grey crossed box marks the place and the result is false, so false still means that something
// was drawn.
bool TPlotPainterTarget::Picture(const TIntRect& r, const std::string& stream) {
  const QRect box(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
  // The byte array only points into the stream and copies nothing; it must not be kept beyond this
  // call.
  const QByteArray bytes = QByteArray::fromRawData(stream.data(), static_cast<qsizetype>(stream.size()));
  QSvgRenderer svg;
  if (bytes.contains("<svg") && svg.load(bytes)) {
    svg.render(&painter_, QRectF(box.normalized()));
    return true;
  }
  QImage image;
  if (!bytes.isEmpty() && image.loadFromData(bytes)) {
    painter_.drawImage(box.normalized(), image);
    return true;
  }
  // Save and restore keep the pen and brush the caller has set from being replaced by those of the
  // crossed box.
  painter_.save();
  painter_.setBrush(Qt::NoBrush);
  painter_.setPen(QPen(Qt::gray, 1));
  painter_.drawRect(box.normalized());
  painter_.drawLine(box.topLeft(), box.bottomRight());
  painter_.drawLine(box.topRight(), box.bottomLeft());
  painter_.restore();
  return false;
}

void TPlotPainterTarget::FillRect(const TIntRect& r, TRgb color) {
  painter_.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), ToQColor(color));
}

// Points become pixels at 72 points an inch: 10 points at 96 pixels an inch are 13.33, rounded to
// 13. The size is at least 1 because Qt does not accept a pixel size of 0. The Symbol face uses a
// serif font, since Shown has already turned its codes into Unicode. The angle is not part of the
// QFont; Text applies it.
void TPlotPainterTarget::SetFont(const TPlotFont& font) {
  font_ = font;
  qfont_ = QFont(QString::fromStdString(font.Face == SymbolFace ? std::string("Serif") : ScreenFontFace(font.Face)));
  qfont_.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * fontPixelsPerInch_ / 72.0))));
  qfont_.setBold((font.Style & 1) != 0);
  qfont_.setItalic((font.Style & 2) != 0);
  qfont_.setUnderline((font.Style & 4) != 0);
  painter_.setFont(qfont_);
}

QString TPlotPainterTarget::Shown(const std::string& text) const {
  if (font_.Face != SymbolFace) return platform::FromWindows1252(text);
  QString out;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // A result of 0 means the table has no entry for the code, which then goes through the letter
    // mapping; codes that are not letters stay as they are.
    const char32_t high = SymbolHighCharToUnicode(code);
    const char32_t u = high != 0 ? high : SymbolLetter(code);
    out += QString::fromUcs4(&u, 1);
  }
  return out;
}

std::int32_t TPlotPainterTarget::TextWidth(const std::string& text) {
  if (text.empty()) return 0;
  // Rounded up, so a box of this width does not cut off a fraction of a pixel. The width is that
  // of the unrotated text.
  return static_cast<std::int32_t>(std::ceil(QFontMetricsF(qfont_, painter_.device()).horizontalAdvance(Shown(text))));
}

std::int32_t TPlotPainterTarget::TextHeight(const std::string& text) {
  if (text.empty()) return 0;
  // The height is that of the font's line, the same for every text that is not empty.
  return static_cast<std::int32_t>(std::ceil(QFontMetricsF(qfont_, painter_.device()).height()));
}

// The point (x, y) is the top left corner of the text, but drawText takes the baseline, so the
// ascent is added. This happens after the rotation, so the text turns about its corner. QPainter
// turns clockwise for positive angles, hence the minus sign: a positive Angle turns the text
// counter-clockwise.
void TPlotPainterTarget::Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) {
  painter_.save();
  painter_.setPen(ToQColor(color));
  painter_.translate(x, y);
  if (font_.Angle != 0) painter_.rotate(-font_.Angle);
  painter_.drawText(QPointF(0, QFontMetricsF(qfont_, painter_.device()).ascent()), Shown(text));
  painter_.restore();
}

// A new rectangle replaces the clip set before, and null switches clipping off; no earlier clip is
// brought back. Right and Bottom count as inside here, unlike in FillRect.
void TPlotPainterTarget::SetClip(const TIntRect* r) {
  if (r == nullptr) painter_.setClipping(false);
  else painter_.setClipRect(QRect(QPoint(r->Left, r->Top), QPoint(r->Right, r->Bottom)));
}

namespace {

QSize PictureSize(const TPlotRecord& plot) {
  const TPlotSettings& s = plot.Settings;
  // With a window 640 wide and a frame ending at 600 the picture is 680 wide, as the larger value
  // wins.
  return QSize(std::max<int>(s.WindowWidth, s.Frame.Right + 80), std::max<int>(s.WindowHeight, s.Frame.Bottom + 100));
}

}  // namespace

bool WritePlotPng(TPlotRecord& plot, const std::string& path) {
  QImage image(PictureSize(plot), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the background has to be filled before drawing.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    TPlotPainterTarget target(painter);
    TPlotDrawOptions options;
    options.CopyDrawing = true;
    DisplayPlot(target, plot, options);
  }
  return image.save(QString::fromStdString(path), "PNG");
}

bool WritePlotSvg(TPlotRecord& plot, const std::string& path) {
  QSvgGenerator svg;
  svg.setFileName(QString::fromStdString(path));
  svg.setSize(PictureSize(plot));
  // A view box equal to the size makes one drawing unit one pixel of the picture.
  svg.setViewBox(QRect(QPoint(0, 0), PictureSize(plot)));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  TPlotPainterTarget target(painter);
  TPlotDrawOptions options;
  options.CopyDrawing = true;
  DisplayPlot(target, plot, options);
  return painter.end();
}

}  // namespace qor::plots
