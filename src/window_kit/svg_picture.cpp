#include "window_kit/svg_picture.h"

#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace qor::window_kit {

namespace {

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
    QImage image(actual, QImage::Format_ARGB32_Premultiplied);
    image.fill(0x00000000);
    {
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
  bool isNull() override { return !Renderer().isValid(); }

 private:
  QSvgRenderer& Renderer() {
    if (!renderer_) renderer_ = std::make_shared<QSvgRenderer>(path_);
    return *renderer_;
  }

  QString path_;
  std::shared_ptr<QSvgRenderer> renderer_;
};

}  // namespace

QIcon SvgPicture(const QString& path) { return QIcon(new TSvgPictureEngine(path)); }

}  // namespace qor::window_kit
