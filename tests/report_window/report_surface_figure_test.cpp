// The report's figure of a 3-D surface plot: the plot is not left out, and its JPEG holds the surface as
// the view renders it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <QImage>

#include "../shell/shell_test_support.h"
#include "core/plot_records.h"
#include "core/problem_state.h"
#include "driver/models/plot3d_model.h"
#include "report_window/report_figures.h"

namespace qor {
namespace {

// Builds a surface plot record in memory, has the report's figure writers render it to a temporary
// JPEG, and judges the picture by its share of strongly coloured pixels. The record goes into the
// global PlotList, where the writers find it as plot 1; the test empties the list and removes the
// file at the end.
TEST(ReportSurfaceFigure, ASurfacePlotHasItsRenderedSurfaceAsFigure) {
  shell::EnsureApplication();
  shell::StartEngineWithData();
  TPlotRecord surface;
  surface.Caption = "Surface";
  TPlotCurve c;
  c.Kind = 6;
  const int n = 10;
  // With n = 10 this gives 11 x 11 + 20 = 141 slots: 20 leading ones, then 121 values.
  c.XValues.assign(static_cast<std::size_t>((n + 1) * (n + 1) + 20), 0);
  c.YValues = c.XValues;
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[2] = c.YValues[2] = 1;
  c.YValues[3] = 1;
  // The values cycle through 0 to 6/7, so the surface is not flat.
  for (std::size_t e = 20; e < c.XValues.size(); ++e) c.XValues[e] = c.YValues[e] = (e % 7) / 7.0L;
  c.PointCount = static_cast<std::int16_t>(c.XValues.size());
  surface.Curves = {c};
  plots::Setup3DView(surface);
  PlotList = {surface};
  const report::TFigureWriters writers = ReportFigureWriters();
  ASSERT_TRUE(static_cast<bool>(writers.PlotLeftOut));
  EXPECT_EQ(writers.PlotLeftOut(1), "");
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("qor_surface_" + std::to_string(getpid()) + ".jpg");
  std::string problem;
  ASSERT_TRUE(writers.Plot(1, path.string(), 80, true, problem)) << problem;
  const QImage image(QString::fromStdString(path.string()));
  ASSERT_FALSE(image.isNull());
  int coloured = 0;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) {
      const QColor p = image.pixelColor(x, y);
      if (std::max({p.red(), p.green(), p.blue()}) - std::min({p.red(), p.green(), p.blue()}) > 60) ++coloured;
    }
  // One pixel in 16 is sampled, so the limit is a twentieth of the samples.
  EXPECT_GT(coloured, image.width() * image.height() / 16 / 20) << "the surface";
  std::filesystem::remove(path);
  PlotList.clear();
}

}  // namespace
}  // namespace qor
