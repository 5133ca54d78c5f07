// A diagram window on paper and as a JPEG picture: the printed block carries the window's texts and
// buttons and moves the job's line below it; the picture is three times the screen extent (plus its
// margins), grayscale unless asked for colour, and a picture too large to make is refused with the
// resource message and no file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QStyle>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "../printing/pdf_reading.h"
#include "../shell/shell_test_support.h"
#include "core/diagram_records.h"
#include "core/message_ids.h"
#include "diagram/diagram_printing.h"
#include "platform/headless.h"
#include "printing/printer_device.h"
#include "window_kit/print_job.h"

namespace qor::diagram {
namespace {

TDiagramObject Box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::int16_t level = 0) {
  TDiagramObject o;
  o.Object.Kind = 1;
  o.Object.Bounds = TPackedRect{left, top, right, bottom};
  o.Object.LineColor = 0x0000FF;  // red
  o.Object.Level = level;
  return o;
}

TDiagramItem TextAt(const std::string& text, std::int16_t left, std::int16_t top, std::int16_t level = 0) {
  TDiagramItem i;
  i.Kind = DiagramText;
  i.Text = text;
  i.Bounds = TPackedRect{left, top, UnmeasuredEdge, UnmeasuredEdge};
  i.Level = level;
  return i;
}

class DiagramPrintingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    ASSERT_TRUE(dir_.isValid());
  }

  // Counts the pixels of the image near pure red (the boxes' outline).
  static int RedPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
      }
    return n;
  }

  platform::HeadlessState* headless_ = nullptr;
  QTemporaryDir dir_;
};

TEST_F(DiagramPrintingTest, JpegIsThreeTimesTheExtentWithItsMarginsAndNothingIsCutOff) {
  struct Case {
    const char* name;
    TDiagramObject box;
    QSize size;
  };
  // The same 100 x 50 box at the origin and far from it: the picture follows the extent, not its place.
  const Case cases[] = {{"at the origin", Box(0, 0, 100, 50), QSize(450, 225)},
                        {"away from the origin", Box(200, 300, 300, 350), QSize(450, 225)},
                        {"wide", Box(10, 10, 410, 30), QSize(1350, 135)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDiagram d;
    d.ObjectItems.push_back(c.box);
    const QImage image = DiagramImage(d, 0, false);
    ASSERT_EQ(image.size(), c.size);
    // The box's right edge lies inside the picture, at three times its distance from the left edge.
    const int w = (c.box.Object.Bounds.Right - c.box.Object.Bounds.Left) * JpegScale;
    EXPECT_GT(RedPixels(image, QRect(w - 3, 0, 7, image.height())), 0);
    EXPECT_EQ(RedPixels(image, QRect(w + 6, 0, image.width() - w - 6, image.height())), 0);
  }
}

TEST_F(DiagramPrintingTest, JpegFileIsWrittenInGreyOrColourAsAsked) {
  TDiagram d;
  d.ObjectItems.push_back(Box(0, 0, 100, 50));
  d.TextItems.push_back(TextAt("Boiler", 20, 20));
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "grey");
    const QString file = dir_.filePath(colour ? QStringLiteral("c.jpg") : QStringLiteral("g.jpg"));
    ASSERT_EQ(MakeJpg(d, 0, file.toStdString(), 90, colour, false), 0);
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(450, 225));
    EXPECT_EQ(back.isGrayscale(), !colour);
  }
}

TEST_F(DiagramPrintingTest, JpegThatCannotBeMadeOrWrittenIsReportedAndLeavesNoFile) {
  TDiagram huge;
  huge.ObjectItems.push_back(Box(0, 0, 30000, 30000));
  const QString file = dir_.filePath(QStringLiteral("huge.jpg"));
  headless_->boxes.clear();
  EXPECT_EQ(MakeJpg(huge, 0, file.toStdString(), 90, true, false), msg::NotEnoughResourceMemory);
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_NE(headless_->boxes[0].text.find("not enough resource memory"), std::string::npos);
  EXPECT_FALSE(QFile::exists(file));

  TDiagram small;
  small.ObjectItems.push_back(Box(0, 0, 100, 50));
  std::string error;
  EXPECT_EQ(MakeJpg(small, 0, dir_.filePath(QStringLiteral("no/such/folder/x.jpg")).toStdString(), 90, true, false,
                    &error),
            -1);
  EXPECT_FALSE(error.empty());
}

TEST_F(DiagramPrintingTest, OnlyTheWindowsOwnLevelIsDrawn) {
  TDiagram d;
  d.HotAreas.resize(1);
  d.ObjectItems.push_back(Box(0, 0, 100, 50, 0));
  d.ObjectItems.push_back(Box(0, 0, 400, 300, 1));
  EXPECT_EQ(DiagramImage(d, 0, false).size(), QSize(450, 225));
  EXPECT_EQ(DiagramImage(d, 1, false).size(), QSize(1350, 975));
}

// The buttons of a window, as the printout and the picture draw them: the picture each shows on the
// screen (the Calculate and Help buttons' own, a print button's, a link button's numbered one) at its
// screen size 5 pixels right of and below the corner, and the caption centred between the picture's right
// end (the left edge without one) and the right edge, its top a quarter of the height below the top.
TDiagram ButtonsDiagram() {
  TDiagram d;
  d.Main.Calculate.Hidden = false;
  d.Main.Calculate.Caption = "Solve";
  d.Main.Calculate.Bounds = TPackedRect{10, 10, 130, 35};
  d.Main.Help.Hidden = false;
  d.Main.Help.NoPicture = true;  // "Show bitmap" off: no picture
  d.Main.Help.Caption = "Help";
  d.Main.Help.Bounds = TPackedRect{150, 10, 250, 35};
  TDiagramButtonRecord print;
  print.Type = PrintButton;
  print.Caption = "Print";
  print.Picture = 1;
  print.Bounds = TPackedRect{10, 60, 130, 85};
  d.Buttons.push_back(print);
  TDiagramButtonRecord link;
  link.Type = LinkButton;
  link.LinkKind = 1;
  link.Caption = "Open";
  link.Picture = 11;  // the Solve picture
  link.Bounds = TPackedRect{150, 60, 250, 85};
  d.Buttons.push_back(link);
  return d;
}

// The pixels of an area that are not the silver of a button's face.
int PicturePixels(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - 192) + std::abs(c.green() - 192) + std::abs(c.blue() - 192) > 30) ++n;
    }
  return n;
}

TEST_F(DiagramPrintingTest, ButtonsShowTheirPicturesBesideTheirCentredCaptions) {
  const TDiagram d = ButtonsDiagram();
  const QImage image = DiagramImage(const_cast<TDiagram&>(d), 0, false);
  ASSERT_FALSE(image.isNull());
  const TIntRect extent = MeasureDiagram(const_cast<TDiagram&>(d), 0);
  const int s = JpegScale;
  const int glyph = QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize);
  struct TButton {
    const char* caption;
    TPackedRect bounds;
    bool picture;
  };
  for (const TButton& b : {TButton{"Solve", d.Main.Calculate.Bounds, true}, TButton{"Help", d.Main.Help.Bounds, false},
                           TButton{"Print", d.Buttons[0].Bounds, true}, TButton{"Open", d.Buttons[1].Bounds, true}}) {
    SCOPED_TRACE(b.caption);
    // the button in the picture's pixels, inside its frame
    const QRect button((b.bounds.Left - extent.Left) * s, (b.bounds.Top - extent.Top) * s,
                       (b.bounds.Right - b.bounds.Left) * s, (b.bounds.Bottom - b.bounds.Top) * s);
    const QRect square(button.left() + 5 * s, button.top() + 5 * s, glyph * s, glyph * s);
    // a picture fills much of its square; without one the square is the button's face
    if (b.picture)
      EXPECT_GT(PicturePixels(image, square), square.width() * square.height() / 4);
    else
      EXPECT_EQ(PicturePixels(image, square), 0);
    // the caption: the dark pixels inside the frame right of the picture
    const int from = b.picture ? square.right() + 1 : button.left();
    const QRect inside = QRect(QPoint(std::max(from, button.left() + 3 * s), button.top() + 3 * s),
                               QPoint(button.right() - 3 * s, button.bottom() - 3 * s));
    int left = 1 << 30, right = -1, top = 1 << 30;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        if (image.pixelColor(x, y).lightness() < 80) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
        }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, (from + button.right() + 1) / 2.0, 3.0 * s);
    EXPECT_GE(top, button.top() + button.height() / 4);
    EXPECT_LT(top, button.top() + button.height() / 2);
  }
}

class DiagramPdfTest : public DiagramPrintingTest {
 protected:
  void SetUp() override {
    DiagramPrintingTest::SetUp();
    pdf_ = dir_.filePath(QStringLiteral("diagram.pdf"));
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(pdf_);
    printer_->setPageSize(QPageSize(QPageSize::A4));
  }
  QString pdf_;
  std::unique_ptr<QPrinter> printer_;
};

TEST_F(DiagramPdfTest, PrintedBlockCarriesTextsAndButtonsAndMovesTheLineBelowIt) {
  TDiagram d;
  d.TextItems.push_back(TextAt("Pump station", 40, 30));
  d.ObjectItems.push_back(Box(10, 10, 300, 120));
  d.Main.Calculate.Hidden = false;
  d.Main.Calculate.Caption = "Run the pump";
  d.Main.Calculate.Bounds = TPackedRect{40, 80, 160, 105};
  TDiagramButtonRecord print;
  print.Type = PrintButton;
  print.Caption = "Print me";
  print.Bounds = TPackedRect{180, 80, 260, 105};
  d.Buttons.push_back(print);
  TDiagramButtonRecord other = print;
  other.Level = 1;
  other.Caption = "Elsewhere";
  d.Buttons.push_back(other);

  printing::TPrinterDevice device(*printer_);
  results::TPrintJob job(device);
  job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
  ASSERT_TRUE(job.BeginPrintJob("pump.qor", 1));
  const std::int32_t before = job.PrintLine;
  PrintDiagram(job, device.Painter(), d, 0, false);
  const double scale = static_cast<double>(job.PrinterPixelsPerInch) / DiagramScreenPixelsPerInch;
  const TIntRect extent = MeasureDiagram(d, 0);
  const std::int32_t lines =
      static_cast<std::int32_t>(std::lround((extent.Bottom - extent.Top) * scale)) / job.PrintLineHeight;
  EXPECT_EQ(job.PrintLine, before + 1 + lines + 3);
  job.EndPrintJob();

  const std::string text = printing::pdf_reading::PdfText(pdf_);
  EXPECT_NE(text.find("Pump station"), std::string::npos) << text;
  EXPECT_NE(text.find("Run the pump"), std::string::npos) << text;
  EXPECT_NE(text.find("Print me"), std::string::npos) << text;
  EXPECT_EQ(text.find("Elsewhere"), std::string::npos) << text;
}

// On paper the buttons keep their pictures: the printed page holds their colours.
TEST_F(DiagramPdfTest, PrintedButtonsKeepTheirPictures) {
  TDiagram d = ButtonsDiagram();
  printing::TPrinterDevice device(*printer_);
  results::TPrintJob job(device);
  job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
  ASSERT_TRUE(job.BeginPrintJob("pump.qor", 1));
  PrintDiagram(job, device.Painter(), d, 0, false);
  job.EndPrintJob();
  const std::string text = printing::pdf_reading::PdfText(pdf_);
  for (const char* caption : {"Solve", "Help", "Print", "Open"}) EXPECT_NE(text.find(caption), std::string::npos) << caption;
  const QImage page = printing::pdf_reading::PageImage(pdf_, 1, 100);
  ASSERT_FALSE(page.isNull());
  // three pictures of at least 16 x 16 screen pixels, each a third or more coloured
  EXPECT_GT(printing::pdf_reading::ColouredPixels(page), 3 * 16 * 16 / 3);
}

// The lowest row of the page's picture that holds a red line (the box's bottom edge), as a part of the
// page's height; 0 when the page holds none, -1 when there is no pdftoppm.
double LowestRedLine(const QString& pdf, int page) {
  QTemporaryDir dir;
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() || !dir.isValid()) return -1;
  QProcess p;
  p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                      QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                      QString::number(page), QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
  if (!p.waitForFinished(60000)) return 0;
  const QImage image(dir.filePath(QStringLiteral("page.png")));
  if (image.isNull()) return 0;
  for (int y = image.height() - 1; y >= 0; --y) {
    int red = 0;
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // a thin red line is drawn pale at this resolution: red well above green and blue
      if (c.red() > c.green() + 40 && c.red() > c.blue() + 40) ++red;
    }
    if (red >= 5) return static_cast<double>(y + 1) / image.height();
  }
  return 0;  // a page without a red line: fails the checks that look for one
}

// A diagram taller than its page is scaled to the room the page's body has below the line it starts at:
// the whole block, its bottom edge and its last line too, lies on that page above the body's last line,
// and no page is left that holds only its header (the print ends with the block's page; what is printed
// after it starts the next page).
TEST_F(DiagramPdfTest, ATallDiagramFitsItsPageAndLeavesNoPageWithOnlyAHeader) {
  for (const bool more : {false, true}) {
    SCOPED_TRACE(more ? "text after it" : "nothing after it");
    TDiagram d;
    d.ObjectItems.push_back(Box(0, 0, 200, 3000));
    d.TextItems.push_back(TextAt("Bottom note", 10, 2960));
    printing::TPrinterDevice device(*printer_);
    results::TPrintJob job(device);
    job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
    ASSERT_TRUE(job.BeginPrintJob("tall.qor", 1));
    PrintDiagram(job, device.Painter(), d, 0, false);
    EXPECT_EQ(job.PrintPageNumber, 1);
    const double bodyBottom = static_cast<double>((job.LastBodyLine() + 1) * job.PrintLineHeight) / job.PageHeight;
    // as the Print dialog's run goes on after a kind
    job.AdvancePrintLines(1);
    if (more) {
      job.AdvancePrintLines(3);
      job.Target().Text(job.PrintLeftMargin, job.LineY(), "Equations follow");
    }
    job.EndPrintJob();
    EXPECT_EQ(printing::pdf_reading::PageCount(pdf_), more ? 2 : 1);
    EXPECT_NE(printing::pdf_reading::PdfText(pdf_, 1).find("Bottom note"), std::string::npos);
    if (more) EXPECT_NE(printing::pdf_reading::PdfText(pdf_, 2).find("Equations follow"), std::string::npos);
    const double lowest = LowestRedLine(pdf_, 1);
    if (lowest < 0) GTEST_SKIP() << "pdftoppm is not installed (Debian: poppler-utils)";
    EXPECT_LE(lowest, bodyBottom + 0.01);
    EXPECT_GT(lowest, 0.5) << "scaled to the room of the page, not smaller";
  }
}

// A tall diagram that would have to shrink to a strip below what the page already holds starts a page of
// its own, where it gets the room of a whole page.
TEST_F(DiagramPdfTest, ATallDiagramBelowOtherLinesStartsAPageOfItsOwn) {
  TDiagram d;
  d.ObjectItems.push_back(Box(0, 0, 200, 3000));
  printing::TPrinterDevice device(*printer_);
  results::TPrintJob job(device);
  job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
  ASSERT_TRUE(job.BeginPrintJob("tall.qor", 1));
  job.Target().Text(job.PrintLeftMargin, job.LineY(), "Lines before");
  job.AdvancePrintLines(job.LastBodyLine() / 2);
  PrintDiagram(job, device.Painter(), d, 0, false);
  EXPECT_EQ(job.PrintPageNumber, 2);
  job.EndPrintJob();
  EXPECT_EQ(printing::pdf_reading::PageCount(pdf_), 2);
  const double lowest = LowestRedLine(pdf_, 2);
  if (lowest < 0) GTEST_SKIP() << "pdftoppm is not installed (Debian: poppler-utils)";
  EXPECT_GT(lowest, 0.5);
}

}  // namespace
}  // namespace qor::diagram
