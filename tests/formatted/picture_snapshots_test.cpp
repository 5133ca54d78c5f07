// A fixed set of pictures drawn offscreen through the windows' painting code: an X-Y plot with a left
// and a right axis and a legend, a property plot, a colour-band contour plot, a page of typeset equations,
// a Solution window picture and a diagram with objects and text items. Each must come out inked; with
// QOR_PICTURE_DIR set, each is also written there as a PNG, so that two builds' pictures can be compared
// pixel for pixel.
#include <QDir>
#include <QImage>
#include <QMdiArea>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/diagram_records.h"
#include "core/plot_records.h"
#include "core/substance_table.h"
#include "diagram/diagram_printing.h"
#include "driver/models/property_plot_services.h"
#include "formatted/formatted_form.h"
#include "formatted_test_support.h"
#include "plots/plot_pictures.h"
#include "results/solution_export.h"

namespace qor::formatted {
namespace {

// Each scene of the test fills a record or compiles a text, turns it into a QImage and hands it to
// Keep. Plots go through PlotImage first, because their painting code delivers a file and not an
// image. The base fixture supplies the running engine that the equation and solution scenes need.
class PictureSnapshots : public FormattedTest {
 protected:
  // Checks that the picture has ink and writes it to QOR_PICTURE_DIR when that is set.
  static void Keep(const QImage& image, const char* name) {
    // All pictures share one test, so the trace is what tells which of them a failure belongs to.
    SCOPED_TRACE(name);
    // A fatal failure here leaves only Keep; the calling test goes on to the next picture.
    ASSERT_FALSE(image.isNull());
    bool inked = false;
    // Ink means a pixel with a grey value below 128, so a picture of pale colours alone fails.
    // Both loops stop at the first dark pixel.
    for (int y = 0; y < image.height() && !inked; ++y)
      for (int x = 0; x < image.width() && !inked; ++x) inked = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
    // The ink check above is not fatal, so a blank picture is still written and can be looked at.
    if (const char* dir = std::getenv("QOR_PICTURE_DIR")) {
      QDir().mkpath(QString::fromUtf8(dir));
      EXPECT_TRUE(image.save(QString::fromUtf8(dir) + "/" + name + ".png", "PNG"));
    }
  }
  static QImage PlotImage(TPlotRecord& plot) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string path = QDir::temp().filePath(QStringLiteral("qor-snapshot-%1.png").arg(::getpid())).toStdString();
    EXPECT_TRUE(plots::WritePlotPng(plot, path));
    // The pixels are loaded here, so the file can be removed before returning. If the file could
    // not be written or read, the image is null and Keep reports it.
    QImage image(QString::fromStdString(path));
    std::remove(path.c_str());
    return image;
  }
};

// Axis 1 gets the rising curve i * i, any other axis the falling 16 - i * i, both times scale.
// With scale 10 the second gives 160, 150, 120, 70, 0 on an axis from 0 to 200 in steps of 50.
TPlotCurve Curve(std::int16_t yAxis, std::int16_t color, std::int16_t symbol, Extended scale) {
  TPlotCurve c;
  c.TableKind = 1;
  c.XName = "x";
  c.YName = yAxis == 1 ? "y" : "z";
  c.XMin = 0;
  c.XMax = 4;
  c.XInterval = 1;
  c.YMin = 0;
  c.YMax = 20 * scale;
  c.YInterval = 5 * scale;
  c.XStyle = c.YStyle = 3;
  for (int i = 0; i <= 4; ++i) {
    c.XValues.push_back(i);
    c.YValues.push_back(yAxis == 1 ? i * i * scale : (16 - i * i) * scale);
  }
  // Must equal the number of points pushed by the loop, 0 to 4.
  c.PointCount = 5;
  c.LineCode = yAxis == 1 ? 1 : 2;
  c.Symbol = symbol;
  c.SymbolSize = 7;
  c.Color = color;
  c.YAxis = yAxis;
  return c;
}

// The scenes run in order on one engine. An ASSERT placed directly in this body ends the test, and
// the pictures after it are then not drawn.
TEST_F(PictureSnapshots, PlotsEquationsSolutionAndDiagramDrawOffscreen) {
  {
    TPlotRecord plot;
    plot.Settings.Frame = TPackedRect{100, 50, 500, 450};
    plot.Settings.WindowWidth = 640;
    plot.Settings.WindowHeight = 550;
    plot.Curves.push_back(Curve(1, 2, 2, 1));
    plot.Curves.push_back(Curve(2, 4, 3, 10));
    for (std::int16_t k = 1; k <= 2; ++k) {
      TPlotTextItem legend;
      legend.Text = k == 1 ? "y vs x" : "z vs x";
      legend.Bounds = TPackedRect{380, static_cast<std::int16_t>(60 + 20 * k), 999, 999};
      // Counts from 1 in the order the curves were pushed, so the texts must follow that order.
      legend.LegendCurve = k;
      legend.Size = 10;
      plot.TextItems.push_back(legend);
    }
    TPlotTextItem title;
    title.Text = "Two axes";
    title.Bounds = TPackedRect{200, 20, 999, 999};
    title.Size = 14;
    title.Style = 1;
    plot.TextItems.push_back(title);
    Keep(PlotImage(plot), "xy_plot");
  }
  {
    TPropertyPlotChoice choice;
    choice.Row = FindSubstanceRow("WATER");
    ASSERT_GT(choice.Row, 0);
    choice.PlotKind = PlotTs;
    const Extended pressures[3] = {100, 1000, 10000};
    for (int i = 0; i < 3; ++i) {
      // The switch and the value belong together by index.
      choice.FirstOn[static_cast<std::size_t>(i)] = true;
      choice.FirstValues[static_cast<std::size_t>(i)] = pressures[i];
    }
    TPropertyPlotResult made = BuildPropertyPlot(choice);
    ASSERT_TRUE(made.Made);
    Keep(PlotImage(made.Plot), "property_plot");
  }
  {
    TPlotRecord plot;
    plot.Settings.Frame = TPackedRect{100, 50, 400, 350};
    plot.Settings.WindowWidth = 560;
    plot.Settings.WindowHeight = 450;
    plot.Settings.ContourScale = 1;
    TPlotCurve c;
    c.Kind = 5;
    c.LineCode = 1;
    c.XMin = 0;
    c.XMax = 1;
    c.YMin = 0;
    c.YMax = 1;
    c.XInterval = 0.25;
    c.YInterval = 0.25;
    const std::int32_t n = 8;
    // Three leading numbers come before the grid values, six in YValues. The first is n and must
    // match the loops below; the 0 and 2 in YValues are the smallest and largest x * x + y * y on
    // the grid.
    c.XValues = {static_cast<Extended>(n), 0, 1};
    c.YValues = {static_cast<Extended>(n), 0, 1, 0, 2, 0.25};
    for (std::int32_t i = 0; i <= n; ++i)
      for (std::int32_t j = 0; j <= n; ++j) {
        const Extended x = static_cast<Extended>(i) / n, y = static_cast<Extended>(j) / n;
        c.XValues.push_back(x * x + y * y);
      }
    // Pads YValues with zeros to the length of XValues: 3 + 9 * 9 = 84. PointCount therefore
    // includes the leading numbers.
    c.YValues.resize(c.XValues.size());
    c.PointCount = static_cast<std::int16_t>(c.XValues.size());
    plot.Curves.push_back(c);
    Keep(PlotImage(plot), "contour_plot");
  }
  {
    // Compiling is enough here, as the page shows the equations and not their values.
    ASSERT_EQ(Compile("a_1 = 2\r\nb = (a_1 + 1)/(3*a_1^2)\r\nc = INTEGRAL(t^2, t, 0, a_1)\r\n"
                      "theta = sqrt(b) + alpha_2\r\nalpha_2 = 1/2\r\nd[3] = c^(1/3)\r\n"),
              0);
    QMdiArea area;
    area.resize(900, 700);
    TFormattedForm* form = TFormattedForm::Of(&area);
    form->FormActivate();
    Keep(form->RenderPage(), "formatted_equations");
  }
  {
    // This picture needs values, so the problem is solved: x = 3/25 = 0.12, alpha = 0.0144, v[2] =
    // 0.0288.
    ASSERT_EQ(Solve("T_1 = 25\r\nx = 3/T_1\r\nalpha = x^2\r\nv[1] = 2\r\nv[2] = v[1]*alpha"), 0);
    Var("T_1")->Units = "C";
    const results::TSolutionPicture picture = results::DrawSolutionPicture(layout_, QFont(), 400, 300);
    Keep(picture.Png, "solution");
  }
  {
    TDiagram d;
    TDiagramObject box;
    box.Object.Kind = 1;
    box.Object.Bounds = TPackedRect{10, 10, 200, 90};
    box.Object.LineColor = 0x0000FF;
    d.ObjectItems.push_back(box);
    const char* texts[] = {"Boiler", "Turbine inlet"};
    for (int k = 0; k < 2; ++k) {
      TDiagramItem item;
      item.Kind = DiagramText;
      item.Text = texts[k];
      // Only the left and top are given, with tops at 20 and 50; the other two edges are marked as
      // not yet measured.
      item.Bounds = TPackedRect{20, static_cast<std::int16_t>(20 + 30 * k), UnmeasuredEdge, UnmeasuredEdge};
      item.FontSize = static_cast<std::int16_t>(10 + 4 * k);
      item.FontStyle = static_cast<std::int16_t>(k);
      d.TextItems.push_back(item);
    }
    Keep(diagram::DiagramImage(d, 0, true), "diagram");
  }
}

}  // namespace
}  // namespace qor::formatted
