// The program's SVG pictures draw as the SVG icon plugin draws them, from one reading of the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "shell_test_support.h"
#include "window_kit/svg_picture.h"

namespace qor::window_kit {
namespace {

TEST(SvgPicture, DrawsEverySizeAndModeAsTheSvgIconPluginDoes) {
  shell::EnsureApplication();
  struct TCase {
    const char* path;
    QSize size;
    QIcon::Mode mode;
  };
  // square pictures in square and oblong sizes, in each mode the style draws its own form of; the
  // program's icon holds text
  const TCase cases[] = {
      {":/icons/solve.svg", {16, 16}, QIcon::Normal},   {":/icons/solve.svg", {24, 24}, QIcon::Disabled},
      {":/icons/solve.svg", {48, 32}, QIcon::Normal},   {":/icons/unit_si.svg", {24, 24}, QIcon::Active},
      {":/icons/unit_eng.svg", {32, 20}, QIcon::Disabled}, {":/qorvant.svg", {64, 64}, QIcon::Normal},
      {":/qorvant.svg", {16, 16}, QIcon::Selected},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) +
                 " mode " + std::to_string(static_cast<int>(c.mode)));
    const QIcon ours = SvgPicture(QString::fromLatin1(c.path));
    const QIcon plugin(QString::fromLatin1(c.path));
    ASSERT_FALSE(ours.isNull());
    ASSERT_FALSE(plugin.isNull());
    EXPECT_EQ(ours.actualSize(c.size, c.mode), plugin.actualSize(c.size, c.mode));
    const QImage drawn = ours.pixmap(c.size, c.mode).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = plugin.pixmap(c.size, c.mode).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(drawn.size(), expected.size());
    EXPECT_TRUE(drawn == expected);
    // drawn again (from the cache or the one reading), the picture is the same
    EXPECT_TRUE(ours.pixmap(c.size, c.mode).toImage().convertToFormat(QImage::Format_ARGB32) == drawn);
  }
}

// Every tool-bar picture has the picture the build drew at the tool bar's size, and it holds the pixels the
// SVG file draws at that size (the start shows the drawn one without reading the file); so has the
// program's icon at the window system's sizes.
TEST(SvgPicture, TheBuildsPicturesAtTheToolBarSizeAreTheSvgFilesDrawn) {
  shell::EnsureApplication();
  const QStringList pictures = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
  ASSERT_FALSE(pictures.isEmpty());
  const QSize size(DrawnPictureSize, DrawnPictureSize);
  for (const QString& name : pictures) {
    SCOPED_TRACE(name.toStdString());
    const QString path = QStringLiteral(":/icons/") + name;
    const QString drawnName = path.left(path.size() - 4) + QStringLiteral(".%1x%1.argb").arg(DrawnPictureSize);
    ASSERT_TRUE(QFile::exists(drawnName));
    QSvgRenderer renderer(path);
    ASSERT_TRUE(renderer.isValid());
    QSize actual = renderer.defaultSize();
    actual.scale(size, Qt::KeepAspectRatio);
    QImage expected(actual, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0x00000000);
    {
      QPainter painter(&expected);
      renderer.render(&painter);
    }
    const QIcon icon = SvgPicture(path);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(size), actual);
    const QImage drawn = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(drawn == expected);
  }
  // the program's icon at the sizes the window system asks for (the test above compares them with the
  // SVG icon plugin's drawing)
  for (const int side : {16, 32, 64, 128})
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/qorvant.%1x%1.argb").arg(side))) << side;
}

TEST(SvgPicture, AMissingFileOrOneOfNoPictureGivesANullIcon) {
  shell::EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile text(dir.filePath("text.svg"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no picture here\n");
  text.close();
  for (const QString& path : {QStringLiteral(":/icons/no_such_picture.svg"), dir.filePath("missing.svg"),
                              dir.filePath("text.svg")}) {
    SCOPED_TRACE(path.toStdString());
    const QIcon icon = SvgPicture(path);
    EXPECT_TRUE(icon.isNull());
    EXPECT_TRUE(icon.pixmap(QSize(24, 24)).isNull());
    EXPECT_TRUE(icon.pixmap(QSize(24, 24), QIcon::Disabled).isNull());
    EXPECT_TRUE(icon.actualSize(QSize(24, 24)).isEmpty());
  }
}

}  // namespace
}  // namespace qor::window_kit
