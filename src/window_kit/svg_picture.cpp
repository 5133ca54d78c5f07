#include "window_kit/svg_picture.h"

#include <cstring>
#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace qor::window_kit {

namespace {

// The picture the build drew of a resource's SVG file at one size (":/icons/solve.svg" at 24 x 24:
// ":/icons/solve.24x24.argb": "QORP", width and height as 16-bit little-endian numbers, then the rows of
// premultiplied ARGB pixels); a null image when there is none or the file is not whole.
QImage DrawnPicture(const QString& path, const QSize& size) {
  if (!path.startsWith(QStringLiteral(":/")) || !path.endsWith(QStringLiteral(".svg")) || size.width() != size.height())
    return QImage();
  const QString name =
      path.left(path.size() - 4) + QStringLiteral(".%1x%2.argb").arg(size.width()).arg(size.height());
  const QResource resource(name);
  if (!resource.isValid()) return QImage();
  const QByteArray bytes = resource.uncompressedData();
  constexpr qsizetype Header = 8;
  if (bytes.size() < Header || !bytes.startsWith("QORP")) return QImage();
  const auto number = [&bytes](qsizetype at) {
    return static_cast<int>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<int>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  const int width = number(4);
  const int height = number(6);
  if (width <= 0 || height <= 0 || width > size.width() || height > size.height() ||
      bytes.size() != Header + static_cast<qsizetype>(width) * height * 4)
    return QImage();
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return QImage();
  const qsizetype row = static_cast<qsizetype>(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), bytes.constData() + Header + y * row, static_cast<std::size_t>(row));
  return image;
}

// The file is read (and its picture parsed) at the first need; the renderer is shared by the copies
// the icon makes of itself.
class TSvgPictureEngine : public QIconEngine {
 public:
  explicit TSvgPictureEngine(QString path) : path_(std::move(path)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    QSize size = rect.size();
    if (painter->device() != nullptr) size *= painter->device()->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(size, mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    (void)mode;
    (void)state;
    if (const QImage& drawn = Drawn(size); !drawn.isNull()) return drawn.size();
    if (!Renderer().isValid()) return QSize();
    QSize actual = Renderer().defaultSize();
    if (!actual.isNull()) actual.scale(size, Qt::KeepAspectRatio);
    return actual.isEmpty() ? QSize() : actual;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QString key = QStringLiteral("qor_svg_picture:%1:%2x%3:%4:%5")
                            .arg(path_)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(static_cast<int>(mode))
                            .arg(static_cast<int>(state));
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    const QSize actual = actualSize(size, mode, state);
    if (actual.isEmpty()) return QPixmap();
    QImage image = Drawn(size);
    if (image.isNull()) {
      image = QImage(actual, QImage::Format_ARGB32_Premultiplied);
      image.fill(0x00000000);
      QPainter painter(&image);
      Renderer().render(&painter);
    }
    picture = QPixmap::fromImage(image);
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
      QStyleOption option(0);
      option.palette = QGuiApplication::palette();
      const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, picture, &option);
      if (!generated.isNull()) picture = generated;
    }
    if (!picture.isNull()) QPixmapCache::insert(key, picture);
    return picture;
  }

  QString key() const override { return QStringLiteral("qor_svg_picture"); }
  QIconEngine* clone() const override { return new TSvgPictureEngine(*this); }
  // A picture the build drew is a whole SVG picture: the file need not be read to know it.
  bool isNull() override { return Drawn(QSize(DrawnPictureSize, DrawnPictureSize)).isNull() && !Renderer().isValid(); }

 private:
  // The build's picture at this size (a null image when there is none), read once.
  const QImage& Drawn(const QSize& size) {
    if (!drawn_ || drawn_->size != size) drawn_ = std::make_shared<TDrawn>(TDrawn{size, DrawnPicture(path_, size)});
    return drawn_->image;
  }
  struct TDrawn {
    QSize size;
    QImage image;
  };

  QSvgRenderer& Renderer() {
    if (!renderer_) renderer_ = std::make_shared<QSvgRenderer>(path_);
    return *renderer_;
  }

  QString path_;
  std::shared_ptr<QSvgRenderer> renderer_;
  std::shared_ptr<TDrawn> drawn_;
};

}  // namespace

QIcon SvgPicture(const QString& path) { return QIcon(new TSvgPictureEngine(path)); }

}  // namespace qor::window_kit
