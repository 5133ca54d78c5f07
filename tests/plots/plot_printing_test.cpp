// Printing a plot into a print job on a recording page: the scale (fit to the printable width, at most
// 8/7 of the screen size), the centring, the lines the plot takes, the description's lines, pages
// outside the range and 3-D surface plots.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "../results/print_test_support.h"
#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "driver/models/plot3d_model.h"
#include "driver/models/recording_canvas.h"
#include "plots/plot_printing.h"
#include "plots/plot_window.h"
#include "../shell/shell_test_support.h"

namespace qor::plots {
namespace {

using TCall = TRecordingCanvas::TCall;

TPlotRecord SmallPlot(std::int16_t frameWidth) {
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{100, 60, static_cast<std::int16_t>(100 + frameWidth), 260};
  TPlotCurve c;
  c.XMax = 10;
  c.YMax = 100;
  c.XInterval = 2;
  c.YInterval = 20;
  c.LineCode = 1;
  for (int i = 0; i <= 10; ++i) {
    c.XValues.push_back(i);
    c.YValues.push_back(i * i);
  }
  c.PointCount = 11;
  plot.Curves.push_back(c);
  TPlotTextItem note;
  note.Text = "Hello";
  note.Bounds = TPackedRect{150, 100, 190, 112};
  plot.TextItems.push_back(note);
  return plot;
}

class PlotPrinting : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(job_.BeginPrintJob("plot", 1)); }
  // The frame as drawn on the page: the polyline along its bottom and right edges.
  std::vector<TPoint> FrameCorners() const {
    for (const TCall& c : page_.Of("polyline"))
      if (c.Points.size() == 3 && c.Points[0].Y == c.Points[1].Y && c.Points[1].X == c.Points[2].X) return c.Points;
    return {};
  }
  results::TRecordingDevice device_;
  results::TPrintJob job_{device_};
  TRecordingCanvas page_;
};

TEST_F(PlotPrinting, ASmallPlotIsPrintedAtMostEightSeventhsOfItsScreenSizeAndCentred) {
  const TPlotRecord plot = SmallPlot(300);
  const TPlotRecord before = plot;
  const std::int32_t line = job_.PrintLine;
  ASSERT_TRUE(PrintPlot(job_, page_, plot));
  // 100 printer pixels per inch: at most 100 * 8 / 7 / 96 = 1.19 printer pixels per screen pixel.
  const std::vector<TPoint> frame = FrameCorners();
  ASSERT_EQ(frame.size(), 3u);
  const std::int32_t width = frame[1].X - frame[0].X, height = frame[0].Y - frame[2].Y;
  EXPECT_NEAR(width, 300 * 800 / 672.0, 1.5);
  EXPECT_NEAR(height, 200 * 800 / 672.0, 1.5);
  // Centred between one and a half left margins and the page's right edge, less a quarter of the right
  // margin: margins of 50 give (850 + 75 - 357) div 2 - 12.
  ASSERT_EQ(job_.PrintLeftMargin, 50);
  ASSERT_EQ(job_.PrintRightMargin, 50);
  EXPECT_EQ(frame[0].X, (850 + 75 - 357) / 2 - 12);
  // The line counter moved past the plot: Round(height / line height + 2) lines.
  const std::int32_t lines = static_cast<std::int32_t>(std::lround(200 * 800 / 672.0 / job_.PrintLineHeight + 2));
  EXPECT_EQ(job_.PrintLine, line + lines);
  // Nothing of the window's background (only the frame is filled); the text item re-measured on the page.
  const std::vector<TCall> fills = page_.Of("fill");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Points[0], (TPoint{frame[0].X, frame[2].Y}));
  const std::vector<std::string> texts = page_.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hello"), texts.end());
  EXPECT_EQ(plot, before);
}

TEST_F(PlotPrinting, AWidePlotIsScaledToThePrintableWidth) {
  ASSERT_TRUE(PrintPlot(job_, page_, SmallPlot(2000)));
  const std::vector<TPoint> frame = FrameCorners();
  ASSERT_EQ(frame.size(), 3u);
  const std::int32_t printable = device_.Width - 2 * job_.PrintLeftMargin - job_.PrintRightMargin;
  EXPECT_LE(frame[1].X - frame[0].X, printable);
  EXPECT_GE(frame[1].X - frame[0].X, printable - 60) << "the extent reaches past the frame by the text item only";
  EXPECT_GE(frame[0].X, 0);
  EXPECT_LE(frame[1].X, device_.Width);
}

TEST_F(PlotPrinting, TheDescriptionGoesAboveThePlot) {
  TPlotRecord plot = SmallPlot(300);
  plot.Settings.Description = "Pump curve";
  plot.Settings.PrintDescription = 1;
  const std::int32_t line = job_.PrintLine;
  ASSERT_TRUE(PrintPlot(job_, page_, plot));
  const std::vector<TCall> texts = page_.Of("text");
  const auto description = std::find_if(texts.begin(), texts.end(), [](const TCall& c) { return c.Text == "Pump curve"; });
  ASSERT_NE(description, texts.end());
  EXPECT_EQ(description->Points[0].X, job_.PrintLeftMargin);
  EXPECT_EQ(description->Font.Face, 2) << "Times New Roman";
  const std::vector<TPoint> frame = FrameCorners();
  ASSERT_EQ(frame.size(), 3u);
  EXPECT_GT(frame[2].Y, description->Points[0].Y + job_.PrintLineHeight);
  const std::int32_t lines = static_cast<std::int32_t>(std::lround(200 * 800 / 672.0 / job_.PrintLineHeight + 2)) + 3;
  EXPECT_EQ(job_.PrintLine, line + lines);
}

TEST(PlotDescription, LinesBreakAfterFiftyCharactersAtTheNextBreakOnceTooWide) {
  const auto width = [](const std::string& s) { return static_cast<std::int32_t>(7 * s.size()); };
  // Page 700 pixels, margin 50: one line below 100 characters; lines longer than 700 - 150 = 550
  // pixels (78 characters) end at the next break.
  const std::string shortText(99, 'a');
  EXPECT_EQ(DescriptionLines(shortText, 700, 50, width), std::vector<std::string>{shortText});
  const std::string unbroken = std::string(40, 'b') + " " + std::string(259, 'c');
  EXPECT_EQ(DescriptionLines(unbroken, 700, 50, width), std::vector<std::string>{unbroken})
      << "no break after position 50: the whole text in one line";
  std::string words;
  for (int k = 0; k < 40; ++k) words += "word" + std::to_string(k % 10) + " ";  // 240 characters
  const std::vector<std::string> lines = DescriptionLines(words, 700, 50, width);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_GT(width(lines[0]), 550);
  EXPECT_LE(width(lines[0]), 550 + 7 * 6);
  EXPECT_EQ(lines[0].back(), ' ');
  EXPECT_NE(lines[2].front(), ' ');
  EXPECT_EQ(lines[0] + lines[1] + lines[2], words);
  EXPECT_TRUE(DescriptionLines("", 700, 50, width).empty());
}

TEST_F(PlotPrinting, PagesOutsideTheRange) {
  // A page outside the range: the lines are counted, nothing is drawn.
  job_.PageIsSelected = false;
  const std::int32_t line = job_.PrintLine;
  ASSERT_TRUE(PrintPlot(job_, page_, SmallPlot(300)));
  EXPECT_TRUE(page_.Calls.empty());
  EXPECT_GT(job_.PrintLine, line);
}

TEST_F(PlotPrinting, A3DPlotIsDrawnCentredOrScaledToThePageWidth) {
  // A 3-D surface plot is drawn as its view shows it: quads inside its rectangle on the page. The curve
  // carries no camera or sampling of its own: the view's initial ones serve.
  TPlotRecord surface;
  TPlotCurve c;
  c.Kind = 6;
  const int n = 10;
  c.XValues.assign(static_cast<std::size_t>((n + 1) * (n + 1) + 20), 0);
  c.YValues = c.XValues;
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[2] = c.YValues[2] = 1;
  c.YValues[3] = 1;
  for (std::size_t e = 20; e < c.XValues.size(); ++e) c.XValues[e] = c.YValues[e] = (e % 7) / 7.0L;
  c.PointCount = static_cast<std::int16_t>(c.XValues.size());
  surface.Curves = {c};
  Setup3DView(surface);
  const std::int32_t at = job_.PrintLine;
  ASSERT_TRUE(PrintPlot(job_, page_, surface));
  EXPECT_GT(job_.PrintLine, at);
  const TIntRect onPage = SurfacePageRect(job_, SurfaceViewWidth, SurfaceViewHeight, 0);
  const auto quads = page_.Of("polygon");
  ASSERT_GT(quads.size(), 1000u);
  for (const auto& q : quads)
    for (const TPoint& p : q.Points) {
      ASSERT_GE(p.X, onPage.Left - 1);
      ASSERT_LE(p.X, onPage.Right + 1);
    }
  // without colour the quads are grey
  for (const auto& q : quads) ASSERT_TRUE(q.BrushColor.Red == q.BrushColor.Green && q.BrushColor.Green == q.BrushColor.Blue);

  // the viewer at the printer's resolution, centred
  const std::int32_t ppi = job_.PrinterPixelsPerInch;
  TIntRect r = SurfacePageRect(job_, 300, 200, 40);
  EXPECT_EQ(r.Right - r.Left, 300 * ppi / 96);
  EXPECT_EQ(r.Bottom - r.Top, 200 * ppi / 96);
  EXPECT_EQ(r.Left, (job_.PageWidth + job_.PrintRightMargin - 300 * ppi / 96) / 2);
  EXPECT_EQ(r.Top, 40);
  // wider than the page: the printable width, the height in proportion
  const std::int32_t wide = job_.PageWidth * 96 / ppi * 2;
  r = SurfacePageRect(job_, wide, 200, 0);
  EXPECT_EQ(r.Left, job_.PrintLeftMargin);
  EXPECT_EQ(r.Right, job_.PageWidth - job_.PrintLeftMargin);
  EXPECT_NEAR(static_cast<double>(r.Bottom) / (r.Right - r.Left), 200.0 / wide, 0.01);
}

// A small surface plot with its view as a new plot gets it (viewer 634 x 384).
TPlotRecord SmallSurface() {
  TPlotRecord surface;
  TPlotCurve c;
  c.Kind = 6;
  const int n = 10;
  c.XValues.assign(static_cast<std::size_t>((n + 1) * (n + 1) + 20), 0);
  c.YValues = c.XValues;
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[2] = c.YValues[2] = 1;
  c.YValues[3] = 1;
  for (std::size_t e = 20; e < c.XValues.size(); ++e) c.XValues[e] = c.YValues[e] = (e % 7) / 7.0L;
  c.PointCount = static_cast<std::int16_t>(c.XValues.size());
  surface.Curves = {c};
  Setup3DView(surface);
  return surface;
}

TEST_F(PlotPrinting, The3DPlotsTextItemsStandApartAsOnTheViewerAtAnySize) {
  // Three legend lines 18 pixels apart on the viewer, 10 points high: printed from a view that fits
  // the page and from one twice as wide as the page (shrunk to its width), each line's text ends above
  // the next line.
  struct TCase {
    const char* Name;
    std::int16_t Width, Height;
  } cases[] = {{"a view that fits", 300, 200}, {"a maximised view", 1600, 800}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotRecord surface = SmallSurface();
    surface.Settings.Frame = TPackedRect{0, 0, c.Width, c.Height};
    for (int k = 0; k < 3; ++k) {
      TPlotTextItem legend;
      legend.Text = std::string(1, static_cast<char>('x' + k)) + "-axis: 0 < v < 1";
      legend.Size = 10;
      legend.Style = 1;
      legend.Bounds = TPackedRect{10, static_cast<std::int16_t>(38 + 18 * k), 999, 999};
      surface.TextItems.push_back(legend);
    }
    page_.Calls.clear();
    ASSERT_TRUE(PrintPlot(job_, page_, surface));
    std::vector<TCall> legends;
    for (const TCall& t : page_.Of("text"))
      if (t.Text.find("-axis") != std::string::npos) legends.push_back(t);
    ASSERT_EQ(legends.size(), 3u);
    const double ppi = job_.PrinterPixelsPerInch;
    for (std::size_t k = 0; k + 1 < legends.size(); ++k) {
      // the height of the text: its size in points at the page's resolution
      const double height = legends[k].Font.Size * ppi / 72;
      EXPECT_GE(legends[k + 1].Y - legends[k].Y, height * 0.95) << legends[k].Text << " size " << legends[k].Font.Size;
    }
  }
}

TEST_F(PlotPrinting, ArrowsOverA3DPictureHaveAWhiteEdgeThatShowsOnAGreySurface) {
  // A grey arrow on a surface printed without colour: its head is drawn over a wider white one.
  TPlotRecord surface = SmallSurface();
  TObjectItem arrow;
  arrow.Kind = 0;
  arrow.ArrowType = 1;
  arrow.ArrowSize = 4;
  arrow.LineColor = 0x808080;
  arrow.Bounds = TPackedRect{60, 300, 317, 192};
  surface.ObjectItems.push_back(arrow);
  job_.PrintInColor = false;
  ASSERT_TRUE(PrintPlot(job_, page_, surface));
  const std::vector<TCall> polygons = page_.Of("polygon");
  const auto head = std::find_if(polygons.rbegin(), polygons.rend(), [](const TCall& p) {
    return p.Points.size() == 3 && p.BrushColor == TRgb{128, 128, 128};
  });
  ASSERT_NE(head, polygons.rend());
  const auto edge = std::find_if(head, polygons.rend(), [&](const TCall& p) {
    return p.Points == head->Points && p.BrushColor == TRgb{255, 255, 255} && p.PenWidth > head->PenWidth;
  });
  EXPECT_NE(edge, polygons.rend()) << "no white edge under the arrow's head";
}

// A device of a given resolution on a page of a few inches.
class TFineDevice : public results::TRecordingDevice {
 public:
  explicit TFineDevice(std::int32_t ppi) : ppi_(ppi) {
    Width = 4 * ppi;
    Height = 5 * ppi;
  }
  std::int32_t PixelsPerInch() const override { return ppi_; }

 private:
  std::int32_t ppi_;
};

TEST(PlotPrintingOnPaper, DottedGridLinesAreDottedInScreenPixelsAtThePrintersResolution) {
  shell::EnsureApplication();
  for (const std::int32_t ppi : {96, 480}) {
    SCOPED_TRACE(ppi);
    TFineDevice device(ppi);
    results::TPrintJob job(device);
    ASSERT_TRUE(job.BeginPrintJob("plot", 1));
    TPlotRecord plot = SmallPlot(300);
    plot.TextItems.clear();
    plot.Curves[0].XGrid = 1;  // dotted grid lines (GridStyle 1) at each x label
    plot.Curves[0].PointCount = 0;
    plot.Curves[0].XValues.clear();
    plot.Curves[0].YValues.clear();
    plot.Settings.GridColor = 0;
    PlotList = {plot};
    QImage page(device.Width, device.Height, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      QPainter painter(&page);
      PrintPlotOnPage(job, painter, 1);
    }
    PlotList.clear();
    // the runs of inked pixels down each column that holds a dotted line: a dot is a screen pixel long
    // (ppi / 96 pixels of the page), not one pixel of the page (printed, those read as a solid line)
    int lines = 0;
    for (int x = 0; x < page.width(); ++x) {
      int inked = 0, longest = 0, run = 0, gaps = 0;
      bool previous = false;
      for (int y = 0; y < page.height(); ++y) {
        const bool ink = qGray(page.pixel(x, y)) < 160;
        run = ink ? run + 1 : 0;
        longest = std::max(longest, run);
        inked += ink;
        if (previous && !ink) ++gaps;
        previous = ink;
      }
      // a dotted line: many dots (a solid frame edge or tick has few gaps)
      if (gaps < 20) continue;
      ++lines;
      // the dots' mean length
      EXPECT_GE(static_cast<double>(inked) / gaps, 0.8 * ppi / 96) << "column " << x;
      EXPECT_LE(longest, 3 * ppi / 96 + 6) << "column " << x;
    }
    EXPECT_GE(lines, 3);
  }
}

TEST_F(PlotPrinting, WithoutColourCurvesAndTextArePrintedBlackAndObjectsGrey) {
  TPlotRecord plot = SmallPlot(300);
  plot.Curves[0].Color = 2;
  plot.Curves[0].Symbol = 2;
  plot.Curves[0].SymbolStep = 1;
  plot.TextItems[0].Color = 2;
  plot.TextItems[0].LegendCurve = 1;
  TObjectItem line;
  line.Kind = 0;
  line.LineColor = 0x0000FF;  // red
  line.Bounds = TPackedRect{120, 80, 200, 120};
  plot.ObjectItems.push_back(line);
  const TRgb red = RGBColorOfIndex(2);
  ASSERT_NE(red, (TRgb{0, 0, 0}));
  const auto count = [&](TRgb colour) {
    return std::count_if(page_.Calls.begin(), page_.Calls.end(), [&](const TCall& c) { return c.Color == colour; });
  };
  struct TCase {
    bool InColor;
    bool RedExpected;
  };
  for (const TCase c : {TCase{true, true}, TCase{false, false}}) {
    SCOPED_TRACE(c.InColor ? "in colour" : "without colour");
    page_.Calls.clear();
    job_.PrintInColor = c.InColor;
    ASSERT_TRUE(PrintPlot(job_, page_, plot));
    EXPECT_EQ(count(red) > 0, c.RedExpected);
    EXPECT_EQ(count(TRgb{255, 0, 0}) > 0, c.RedExpected) << "the red line object";
    const std::vector<TCall> texts = page_.Of("text");
    const auto hello = std::find_if(texts.begin(), texts.end(), [](const TCall& t) { return t.Text == "Hello"; });
    ASSERT_NE(hello, texts.end());
    EXPECT_EQ(hello->Color == red, c.InColor);
    if (!c.InColor) {
      EXPECT_EQ(hello->Color, (TRgb{0, 0, 0}));
      // the object is drawn in the grey of its own colour (red: 76 of 255)
      const std::vector<TCall> lines = page_.Of("line");
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const TCall& l) { return l.Color == TRgb{76, 76, 76}; }));
    }
  }
}

}  // namespace
}  // namespace qor::plots
