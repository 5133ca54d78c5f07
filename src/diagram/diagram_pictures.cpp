/*
 * Draws and checks pictures that are held as the raw bytes of their files. The kind is found from
 * the bytes at each use: SVG goes to the SVG renderer, a Windows metafile is played record by
 * record through a canvas that turns each record into QPainter calls, and the rest goes to Qt's
 * image readers. Reading a file runs the same decoders once as a test, then hands back the
 * unchanged bytes with a size. Drawing picks the kind again from those bytes and falls back to a
 * framed note. The paint hooks installed at the end lead the diagram's painting into this drawing,
 * or into the rich-text drawing.
 */
#include "diagram/diagram_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cstring>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "files/readers/metafile_reader.h"
#include "diagram/diagram_rich_text.h"
#include "platform/text_codec.h"

namespace qor::diagram {

namespace {

// Makes a deep copy, so the result does not depend on the life of the string.
QByteArray BytesOf(const std::string& stream) {
  return QByteArray(stream.data(), static_cast<qsizetype>(stream.size()));
}

// The tag is looked for in the first 512 bytes; the whole stream is searched only when that head
// holds an XML declaration. An XML file whose svg tag starts at byte 900, after a long comment, is
// thus still recognised.
bool IsSvg(const QByteArray& bytes) {
  const QByteArray head = bytes.left(512);
  return head.contains("<svg") || (head.contains("<?xml") && bytes.contains("<svg"));
}

// Right and Bottom lie one past the rectangle, while QRect's corner points belong to it, hence the
// minus 1: Left 10 and Right 30 give columns 10 to 29, a width of 20.
QRect RectOf(const TIntRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)).normalized(); }

void DrawNote(QPainter& painter, const QRect& rect, const QString& note) {
  painter.save();
  painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(rect.adjusted(3, 3, -3, -3), Qt::TextWordWrap, note);
  painter.restore();
}

// Plays the records of a Windows metafile on a painter.
class TPainterMetafileCanvas final : public TMetafileCanvas {
 public:
  explicit TPainterMetafileCanvas(QPainter& painter) : p_(painter) {}

  void Polyline(const std::vector<TMetaPoint>& points, const TMetaPen& pen) override {
    // Fewer than two points make no line.
    if (pen.Style == TMetaPenStyle::Null || points.size() < 2) return;
    p_.setPen(PenOf(pen));
    p_.setBrush(Qt::NoBrush);
    p_.drawPolyline(PolygonOf(points));
  }
  void Polygons(const std::vector<std::vector<TMetaPoint>>& polygons, const TMetaPen& pen, const TMetaBrush& brush,
                bool winding) override {
    // The polygons share one path so that the fill rule works across them: with odd-even filling,
    // a ring inside another leaves a hole. Drawn one by one, the inner ring would be filled.
    QPainterPath path;
    path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& points : polygons)
      if (!points.empty()) path.addPolygon(PolygonOf(points)), path.closeSubpath();
    Tools(pen, brush);
    p_.drawPath(path);
  }
  void Rectangle(const TMetaRect& r, double rx, double ry, const TMetaPen& pen, const TMetaBrush& brush) override {
    Tools(pen, brush);
    if (rx > 0 && ry > 0)
      p_.drawRoundedRect(RectOf(r), rx, ry);
    else
      p_.drawRect(RectOf(r));
  }
  void Ellipse(const TMetaRect& r, const TMetaPen& pen, const TMetaBrush& brush) override {
    Tools(pen, brush);
    p_.drawEllipse(RectOf(r));
  }
  void Text(const TMetaText& t) override {
    // Written as a negation so that a height that is not a number is refused too.
    if (t.Text.empty() || !(t.Font.Height > 0)) return;
    QFont font(t.Font.Face.empty() ? QStringLiteral("Arial") : platform::FromWindows1252(t.Font.Face));
    font.setPixelSize(std::max(1, static_cast<int>(t.Font.Height + 0.5)));
    // The integer division rounds the weight down to a full hundred, so 650 becomes 600, and the
    // clamp keeps it within 100 to 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(t.Font.Weight / 100 * 100, 100, 900)));
    font.setItalic(t.Font.Italic);
    font.setUnderline(t.Font.Underline);
    font.setStrikeOut(t.Font.StrikeOut);
    const QString text = QString::fromUtf16(t.Text.data(), static_cast<qsizetype>(t.Text.size()));
    const QFontMetricsF metrics(font, p_.device());
    const double width = metrics.horizontalAdvance(text);
    double x = 0, y = 0;  // the text's top-left corner relative to the reference point
    // In the Windows alignment flags centre (6) contains the bit of right (2), and baseline (24)
    // that of bottom (8). So the combined values are compared in full and tested first; otherwise
    // centred text would be taken as right-aligned.
    if ((t.Align & MetaAlignCenter) == MetaAlignCenter)
      x = -width / 2;
    else if ((t.Align & MetaAlignRight) != 0)
      x = -width;
    if ((t.Align & MetaAlignBaseline) == MetaAlignBaseline)
      y = -metrics.ascent();
    else if ((t.Align & MetaAlignBottom) != 0)
      y = -metrics.height();
    p_.save();
    // Moving the origin to the reference point before turning makes the text and its background
    // box rotate about that point. The angle is negated because QPainter turns clockwise for
    // positive angles.
    p_.translate(t.Origin.X, t.Origin.Y);
    p_.rotate(-t.Font.Angle);
    const QRectF box(x, y, width, metrics.height());
    if (t.Opaque) p_.fillRect(box, ColorOf(t.BackColor));
    p_.setFont(font);
    p_.setPen(ColorOf(t.Color));
    // drawText takes the baseline, not the top, so the ascent is added back; with baseline
    // alignment y is minus the ascent and the text stands on the reference point itself.
    p_.drawText(QPointF(x, y + metrics.ascent()), text);
    p_.restore();
  }
  // Expects width * height pixels, row after row from the top, four bytes each. The index is
  // computed in size_t so that a large image does not overflow 32 bits.
  void Image(const TMetaRect& r, std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels) override {
    QImage image(width, height, QImage::Format_RGB32);
    for (std::int32_t y = 0; y < height; ++y)
      std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                  static_cast<std::size_t>(width) * 4);
    p_.drawImage(RectOf(r), image);
  }

 private:
  // Red is in the high byte: 0xFF8000 gives 255, 128, 0.
  static QColor ColorOf(std::uint32_t rgb) { return QColor(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)); }
  // Within the class this hides the integer RectOf above; coordinates are real numbers here, so
  // nothing is taken off the right and bottom.
  static QRectF RectOf(const TMetaRect& r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }
  static QPolygonF PolygonOf(const std::vector<TMetaPoint>& points) {
    QPolygonF polygon;
    for (const TMetaPoint& p : points) polygon << QPointF(p.X, p.Y);
    return polygon;
  }
  // Styles without a case of their own keep the solid line the QPen is built with.
  static QPen PenOf(const TMetaPen& pen) {
    if (pen.Style == TMetaPenStyle::Null) return QPen(Qt::NoPen);
    QPen q(ColorOf(pen.Color), pen.Width);
    switch (pen.Style) {
      case TMetaPenStyle::Dash: q.setStyle(Qt::DashLine); break;
      case TMetaPenStyle::Dot: q.setStyle(Qt::DotLine); break;
      case TMetaPenStyle::DashDot: q.setStyle(Qt::DashDotLine); break;
      case TMetaPenStyle::DashDotDot: q.setStyle(Qt::DashDotDotLine); break;
      default: break;
    }
    return q;
  }
  void Tools(const TMetaPen& pen, const TMetaBrush& brush) {
    p_.setPen(PenOf(pen));
    switch (brush.Style) {
      case TMetaBrushStyle::Null: p_.setBrush(Qt::NoBrush); break;
      case TMetaBrushStyle::Solid: p_.setBrush(ColorOf(brush.Color)); break;
      case TMetaBrushStyle::Hatched: {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch number indexes the table in the order of the Windows hatch styles; the clamp
        // keeps it inside the six entries, so 7 is drawn as 5, the diagonal cross.
        p_.setBrush(QBrush(ColorOf(brush.Color), hatches[std::clamp(brush.Hatch, 0, 5)]));
        break;
      }
    }
  }

  // Held by reference: the painter must outlive the canvas.
  QPainter& p_;
};

}  // namespace

bool DrawMetafileStream(QPainter& painter, const std::string& stream, const QRectF& rect, std::string* problem) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Intersecting keeps a clip the caller has already set; the restore below removes this one
  // together with the render hint.
  painter.setClipRect(rect, Qt::IntersectClip);
  TPainterMetafileCanvas canvas(painter);
  const TMetafilePlay play = PlayMetafile(stream, TMetaRect{rect.left(), rect.top(), rect.right(), rect.bottom()}, canvas);
  painter.restore();
  if (problem != nullptr) *problem = play.Problem;
  return play.Complete;
}

QImage PictureImage(const std::string& stream) {
  const QByteArray bytes = BytesOf(stream);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // The size is asked for before decoding, so an oversized image is refused without memory being
  // taken for its pixels. The 64-bit product matters: 100,000 x 100,000 would overflow 32 bits.
  // Exactly 40,000,000 pixels still pass.
  if (!size.isValid() || static_cast<std::int64_t>(size.width()) * size.height() > MaxPicturePixels) return {};
  return reader.read();
}

// Tests the bytes with the decoder of their kind. The stream is assigned only after the tests have
// passed, so a refusal leaves the caller's stream as it was.
std::int32_t ReadPictureFile(const std::string& path, std::string& stream, std::int32_t& width, std::int32_t& height) {
  QFile file(platform::FromWindows1252(path));
  if (!file.exists()) {
    MessageParams[1] = path;
    return msg::FileNotFound;
  }
  const auto refuse = [&path]() {
    MessageParams[1] = "(no picture of a readable kind: PNG, JPEG, BMP, GIF, SVG or Windows metafile up to 64 MB and 40 million pixels)";
    MessageParams[2] = path;
    return msg::UnexpectedErrorOccurredWhile;
  };
  // Checked before the file is opened, so a file over the limit is not read into memory.
  if (file.size() > MaxPictureFileBytes) return refuse();
  if (!file.open(QIODevice::ReadOnly)) {
    MessageParams[1] = path;
    return msg::FileNotFound;
  }
  const QByteArray bytes = file.readAll();
  std::string data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (MetafileKindOf(data) != TMetafileKind::None) {
    // A Windows metafile is taken when it gives its size and its records read to the end.
    QImage scratch(1, 1, QImage::Format_RGB32);
    // Playing onto a single pixel serves only to learn whether the records read to their end. The
    // painter is declared after its image and so is destroyed first, also on the early return.
    QPainter painter(&scratch);
    if (!MetafileSize(data, width, height) || !DrawMetafileStream(painter, data, QRectF(0, 0, 1, 1), nullptr))
      return refuse();
  } else if (IsSvg(bytes)) {
    QSvgRenderer svg(bytes);
    if (!svg.isValid()) return refuse();
    width = svg.defaultSize().width();
    height = svg.defaultSize().height();
  } else {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid()) return refuse();
    if (static_cast<std::int64_t>(size.width()) * size.height() > MaxPicturePixels)
      return refuse();
    // A readable header does not prove the rest, so the image is decoded once in full and dropped;
    // what is kept is the file's bytes.
    if (reader.read().isNull()) return refuse();
    width = size.width();
    height = size.height();
  }
  stream = std::move(data);
  return 0;
}

// Tries SVG, then metafile, then the image readers. An SVG that does not load falls through to the
// later kinds and, if they fail too, ends at the note.
void DrawPictureStream(QPainter& painter, const std::string& stream, const QRect& rect) {
  const QByteArray bytes = BytesOf(stream);
  if (IsSvg(bytes)) {
    QSvgRenderer svg(bytes);
    if (svg.isValid()) {
      svg.render(&painter, rect);
      return;
    }
  }
  if (MetafileKindOf(stream) != TMetafileKind::None) {
    std::string problem;
    // The note goes on top of whatever the metafile drew before it stopped.
    if (!DrawMetafileStream(painter, stream, QRectF(rect), &problem))
      DrawNote(painter, rect, QStringLiteral("Windows metafile drawn in part: ") + QString::fromStdString(problem));
    return;
  }
  const QImage image = PictureImage(stream);
  if (!image.isNull()) {
    painter.drawImage(rect, image);
    return;
  }
  DrawNote(painter, rect,
           stream.empty() ? QStringLiteral("Empty picture")
                          : QStringLiteral("Picture not drawn: its bytes are no picture of a kind this program "
                                           "reads (PNG, JPEG, BMP, GIF, SVG, Windows metafile)"));
}

void InstallContentPainters(TDiagramPaintOptions& o, QPainter& painter, bool runMode, double scale) {
  QPainter* p = &painter;
  // The hooks keep a pointer to the painter, which must live as long as the options are painted
  // with; run mode and scale are copied now, so later changes to them have no effect.
  o.DrawContent = [p, runMode, scale](const TDiagramObject& object, const TIntRect& r) {
    // Kind 5 is the rich-text box; every other kind that reaches this hook is drawn from its
    // picture bytes.
    if (object.Object.Kind == 5)
      DrawRichTextBox(*p, object.RichText, RectOf(r), runMode, scale);
    else
      DrawPictureStream(*p, object.Object.Picture, RectOf(r));
  };
  o.DrawBackground = [p](const TDiagramPicture& picture, const TIntRect& r) {
    DrawPictureStream(*p, picture.Bits, RectOf(r));
  };
}

}  // namespace qor::diagram
