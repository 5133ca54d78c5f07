// Draws the tool bar's SVG pictures at the tool bar's size at build time, so that the program's start
// shows them without reading and drawing each SVG file. Each picture becomes a file of its pixels:
// "QORP", the width and height (16 bits each, little-endian), then the rows of premultiplied 32-bit ARGB
// pixels as the machine holds them. The drawing is the one window_kit/svg_picture does at run time.
//
//     qor-render-pictures OUTPUT_FOLDER SIZE[,SIZE...] PICTURE.svg...
//
// writes OUTPUT_FOLDER/NAME.SIZExSIZE.argb for each PICTURE and SIZE (NAME: its file name without .svg).
#include <cstdio>

#include <QList>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Draws one picture at one size into the folder; false (with a message) when it cannot.
bool WritePicture(const QString& folder, const QString& path, int side) {
  const QSize size(side, side);
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "qor-render-pictures: %s is no SVG picture\n", qPrintable(path));
    return false;
  }
  QSize actual = renderer.defaultSize();
  if (!actual.isNull()) actual.scale(size, Qt::KeepAspectRatio);
  if (actual.isEmpty()) {
    std::fprintf(stderr, "qor-render-pictures: %s has no size\n", qPrintable(path));
    return false;
  }
  QImage image(actual, QImage::Format_ARGB32_Premultiplied);
  image.fill(0x00000000);
  {
    QPainter painter(&image);
    renderer.render(&painter);
  }
  QByteArray bytes("QORP");
  for (const int n : {actual.width(), actual.height()}) {
    bytes.append(static_cast<char>(n & 0xFF));
    bytes.append(static_cast<char>((n >> 8) & 0xFF));
  }
  for (int y = 0; y < image.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), static_cast<qsizetype>(actual.width()) * 4);
  const QString name = QFileInfo(path).completeBaseName() + QStringLiteral(".%1x%1.argb").arg(side);
  QFile out(QDir(folder).filePath(name));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
    std::fprintf(stderr, "qor-render-pictures: cannot write %s\n", qPrintable(out.fileName()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qor-render-pictures OUTPUT_FOLDER SIZE[,SIZE...] PICTURE.svg...\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QList<int> sides;
  for (const QString& text : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','))) {
    bool ok = false;
    const int side = text.toInt(&ok);
    if (!ok || side <= 0 || side > 256) {
      std::fprintf(stderr, "qor-render-pictures: size %s is not 1 to 256\n", qPrintable(text));
      return 2;
    }
    sides.append(side);
  }
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "qor-render-pictures: cannot make %s\n", argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    for (const int side : sides) {
      if (!WritePicture(folder, QString::fromLocal8Bit(argv[i]), side)) return 1;
    }
  }
  return 0;
}
