#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QPainter>

#include <fstream>
#include <initializer_list>
#include <string>

#include "../shell/shell_test_support.h"
#include "core/diagram_records.h"
#include "core/error_state.h"
#include "core/message_ids.h"
#include "diagram/diagram_pictures.h"
#include "driver/models/diagram_painting.h"
#include "driver/models/recording_canvas.h"

namespace qor::diagram {
namespace {

// A Windows metafile as the background pictures of older files keep it (no placeable header): a window
// of 100 x 50 with a red rectangle on its left half and a blue ellipse on its right half.
std::string TwoShapes(bool withEnd = true) {
  std::string b;
  const auto u16 = [&b](int v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto rec = [&](int function, std::initializer_list<int> words) {
    const int size = 3 + static_cast<int>(words.size());
    u16(size);
    u16(0);
    u16(function);
    for (const int w : words) u16(w);
  };
  u16(1), u16(9), u16(0x0300), u16(0), u16(0), u16(2), u16(0), u16(0), u16(0);
  rec(0x0103, {8});
  rec(0x020C, {50, 100});
  rec(0x02FA, {5, 0, 0, 0, 0});          // no outline
  rec(0x012D, {0});
  rec(0x02FC, {0, 0x00FF, 0x0000, 0});   // solid red
  rec(0x012D, {1});
  rec(0x041B, {50, 50, 0, 0});
  rec(0x01F0, {1});
  rec(0x02FC, {0, 0x0000, 0x00FF, 0});   // solid blue
  rec(0x012D, {1});
  rec(0x0418, {50, 100, 0, 50});
  if (withEnd) rec(0, {});
  return b;
}

class DiagramMetafiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
};

QImage Drawn(const std::string& stream, const QRect& rect) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPictureStream(painter, stream, rect);
  painter.end();
  return image;
}

TEST_F(DiagramMetafiles, AWindowsMetafileIsPlayedIntoItsRectangle) {
  const QImage image = Drawn(TwoShapes(), QRect(0, 0, 200, 100));
  EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(150, 50), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(102, 2), qRgb(255, 255, 255));  // the ellipse's corner
  // A picture cut before its end record is drawn as far as it goes and says so.
  const QImage cut = Drawn(TwoShapes(false), QRect(0, 0, 200, 100));
  EXPECT_EQ(cut.pixel(50, 90), qRgb(255, 0, 0));
  int grey = 0;
  for (int y = 0; y < cut.height(); ++y)
    for (int x = 0; x < cut.width(); ++x)
      if (cut.pixel(x, y) == qRgb(128, 128, 128)) ++grey;
  EXPECT_GT(grey, 100);  // the note's frame
}

TEST_F(DiagramMetafiles, TheBackgroundPictureOfAnOlderFileIsDrawnBehindTheDiagram) {
  TDiagram d;
  d.Main.Picture.Present = true;
  d.Main.Picture.MappingMode = 8;
  d.Main.Picture.XExtent = 2500;  // 100 x 50 pixels, in 0.01 mm
  d.Main.Picture.YExtent = 1250;
  d.Main.Picture.Bits = TwoShapes();
  TDiagramItem text;
  text.Text = "label";
  d.TextItems.push_back(text);
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TRecordingCanvas target;
    TDiagramPaintOptions o;
    InstallContentPainters(o, painter, true);
    PaintDiagram(target, d, o);
  }
  EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(75, 25), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(150, 80), qRgb(255, 255, 255));
}

TEST_F(DiagramMetafiles, AMetafileCanBeInsertedAsAPicture) {
  QTemporaryDir dir;
  struct TCase {
    const char* name;
    std::string bytes;
    std::int32_t id;
  };
  // The placeable header gives the size: 1440 x 720 units at 1440 an inch is 96 x 48 pixels.
  std::string placeable("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\xA0\x05\xD0\x02\xA0\x05\0\0\0\0\0\0", 22);
  const TCase cases[] = {
      {"shapes.wmf", placeable + TwoShapes(), 0},
      {"cut.wmf", placeable + TwoShapes(false), msg::UnexpectedErrorOccurredWhile},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.filePath(QString::fromLatin1(c.name)).toStdString();
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::string stream = "kept";
    std::int32_t width = 0, height = 0;
    EXPECT_EQ(ReadPictureFile(path, stream, width, height), c.id) << c.name;
    if (c.id == 0) {
      EXPECT_EQ(stream, c.bytes);
      EXPECT_EQ(width, 96);
      EXPECT_EQ(height, 48);
    } else {
      EXPECT_EQ(stream, "kept");
      EXPECT_EQ(MessageParams[2], path);
    }
  }
}

}  // namespace
}  // namespace qor::diagram
