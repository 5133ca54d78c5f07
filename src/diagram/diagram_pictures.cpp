#include "diagram/diagram_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "diagram/diagram_rich_text.h"
#include "platform/text_codec.h"

namespace qor::diagram {

namespace {

QByteArray BytesOf(const std::string& stream) {
  return QByteArray(stream.data(), static_cast<qsizetype>(stream.size()));
}

bool IsSvg(const QByteArray& bytes) {
  const QByteArray head = bytes.left(512);
  return head.contains("<svg") || (head.contains("<?xml") && bytes.contains("<svg"));
}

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

}  // namespace

QImage PictureImage(const std::string& stream) {
  const QByteArray bytes = BytesOf(stream);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || static_cast<std::int64_t>(size.width()) * size.height() > MaxPicturePixels) return {};
  return reader.read();
}

std::int32_t ReadPictureFile(const std::string& path, std::string& stream, std::int32_t& width, std::int32_t& height) {
  QFile file(platform::FromWindows1252(path));
  if (!file.exists()) {
    MessageParams[1] = path;
    return msg::FileNotFound;
  }
  const auto refuse = [&path]() {
    MessageParams[1] = "(no picture of a readable kind: PNG, JPEG, BMP, GIF or SVG up to 64 MB and 40 million pixels)";
    MessageParams[2] = path;
    return msg::UnexpectedErrorOccurredWhile;
  };
  if (file.size() > MaxPictureFileBytes) return refuse();
  if (!file.open(QIODevice::ReadOnly)) {
    MessageParams[1] = path;
    return msg::FileNotFound;
  }
  const QByteArray bytes = file.readAll();
  std::string data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (IsSvg(bytes)) {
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
    if (reader.read().isNull()) return refuse();
    width = size.width();
    height = size.height();
  }
  stream = std::move(data);
  return 0;
}

void DrawPictureStream(QPainter& painter, const std::string& stream, const QRect& rect) {
  const QByteArray bytes = BytesOf(stream);
  if (IsSvg(bytes)) {
    QSvgRenderer svg(bytes);
    if (svg.isValid()) {
      svg.render(&painter, rect);
      return;
    }
  }
  const QImage image = PictureImage(stream);
  if (!image.isNull()) {
    painter.drawImage(rect, image);
    return;
  }
  DrawNote(painter, rect,
           stream.empty() ? QStringLiteral("Empty picture")
                          : QStringLiteral("Picture not drawn: Windows metafiles and other vector formats of older "
                                           "files are not read; insert the picture again as an image file"));
}

void InstallContentPainters(TDiagramPaintOptions& o, QPainter& painter, bool runMode, double scale) {
  QPainter* p = &painter;
  o.DrawContent = [p, runMode, scale](const TDiagramObject& object, const TIntRect& r) {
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
