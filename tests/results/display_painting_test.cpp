// The drawing parts of the display helpers, painted on an image: arrow heads by style, accents and
// line-style samples.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "driver/engine.h"
#include "window_kit/display_painting.h"

namespace qor {
namespace {

class DisplayPaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    image_ = QImage(120, 60, QImage::Format_RGB32);
    image_.fill(Qt::white);
  }
  QRgb At(int x, int y) const { return image_.pixel(x, y); }
  QImage image_;
};

TEST_F(DisplayPaintingTest, ArrowHeadsByStyle) {
  struct Case {
    int style;
    QRgb inside;  // the colour inside the head (a point between the corners and the tip)
  };
  const Case cases[] = {{1, qRgb(255, 0, 0)}, {2, qRgb(255, 255, 255)}, {4, qRgb(255, 0, 0)},
                        {3, qRgb(255, 0, 0)}, {0, qRgb(255, 255, 255)}, {9, qRgb(255, 255, 255)}};
  for (const Case& c : cases) {
    image_.fill(Qt::white);
    {
      QPainter p(&image_);
      p.setPen(Qt::black);
      DrawArrowHead(p, QPoint(10, 30), QPoint(100, 30), 4, ColorOfIndex(2), c.style, 1);
    }
    EXPECT_EQ(At(c.style == 3 ? 98 : 94, 30), c.inside) << "style " << c.style;
    // Nothing is drawn far behind the head.
    EXPECT_EQ(At(60, 30), qRgb(255, 255, 255)) << "style " << c.style;
  }
  // The outline of the white head is drawn in the pen colour.
  image_.fill(Qt::white);
  {
    QPainter p(&image_);
    p.setPen(Qt::black);
    DrawArrowHead(p, QPoint(10, 30), QPoint(100, 30), 4, ColorOfIndex(2), 2, 1);
  }
  EXPECT_EQ(At(88, 26), qRgb(0, 0, 0));
}

TEST_F(DisplayPaintingTest, AccentsAndLineSamples) {
  {
    QPainter p(&image_);
    p.setPen(Qt::black);
    DrawBarAccent(p, 'A', 10, 2, 3, 5);   // narrower than 10 pixels: widened
    DrawBarAccent(p, 'a', 40, 2, 12, 5);  // a lower-case letter: 2 pixels lower
    p.setPen(QPen(Qt::blue, 7));
    DrawHatAccent(p, 'A', 70, 1, 12, 20, 10);
    EXPECT_EQ(p.pen().width(), 7);  // the pen is restored
  }
  EXPECT_EQ(At(7, 5), qRgb(0, 0, 0));  // 3 pixels each side: 10 pixels long
  EXPECT_EQ(At(16, 5), qRgb(0, 0, 0));
  EXPECT_EQ(At(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(At(45, 5), qRgb(255, 255, 255));
  EXPECT_EQ(At(45, 7), qRgb(0, 0, 0));
  EXPECT_EQ(At(73, 20), qRgb(0, 0, 255));  // the hat starts at x + (12 - 6) / 2

  image_.fill(qRgb(200, 200, 200));
  {
    QPainter p(&image_);
    DrawLineStyleSample(p, 5, QRect(0, 0, 100, 20), false, 17);  // thick dotted, selected and focused
  }
  EXPECT_EQ(At(0, 0), qRgb(0, 0, 0));            // the frame
  EXPECT_EQ(At(50, 3), qRgb(255, 255, 255));     // the white fill
  EXPECT_EQ(At(2, 10), qRgb(255, 255, 255));     // 5 pixels inside the left edge
  EXPECT_EQ(At(6, 10), qRgb(0, 0, 0));           // the first dash
  EXPECT_EQ(At(11, 10), qRgb(255, 255, 255));    // the gap after 5 pixels
  EXPECT_EQ(At(14, 10), qRgb(0, 0, 0));          // the next dash 8 pixels on
}

}  // namespace
}  // namespace qor
