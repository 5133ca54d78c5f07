// Drawing a plot with 10 curves of 10,000 points each into a 1000 x 800 image through the QPainter
// target (goal: under 30 ms), and saving and reading back a problem with 20 such plots of 1,000
// points per curve (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/problem_state.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "files/problem_file.h"
#include "driver/models/plot_painting.h"
#include "window_kit/painter_canvas.h"

namespace {

using namespace qor;

// Curve k is a sine raised by k, so ten curves span about -1 to 10 and stay inside the axis range
// of -1 to 12.
TPlotRecord BigPlot(int curves, int points) {
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{80, 40, 880, 680};
  plot.Settings.WindowWidth = 1000;
  plot.Settings.WindowHeight = 800;
  for (int k = 0; k < curves; ++k) {
    TPlotCurve c;
    c.CurveNumber = static_cast<std::int16_t>(k + 1);
    c.TableKind = 1;
    c.XMax = 100;
    c.YMin = -1;
    c.YMax = 12;
    c.XInterval = 10;
    c.YInterval = 1;
    c.LineCode = static_cast<std::int16_t>(1 + k % 6);
    c.Color = static_cast<std::int16_t>(k + 1);
    // The count is stored in 16 bits, so points must not exceed 32,767.
    c.PointCount = static_cast<std::int16_t>(points);
    for (int i = 0; i < points; ++i) {
      // x stops one step short of 100: with 10,000 points the step is 0.01 and the last x is
      // 99.99.
      const Extended x = 100.0L * i / points;
      c.XValues.push_back(x);
      c.YValues.push_back(k + std::sin(x));
    }
    plot.Curves.push_back(std::move(c));
  }
  return plot;
}

void EnsureApplication() {
  if (QGuiApplication::instance() == nullptr) {
    // QGuiApplication keeps references to argc and argv, so they are static and outlive this call.
    // The instance check above lets a repeated benchmark call this again without creating a second
    // application.
    static int argc = 1;
    static char name[] = "plot_paint_bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
}

void BM_PaintTenCurvesOfTenThousandPoints(benchmark::State& state) {
  EnsureApplication();
  TPlotRecord plot = BigPlot(10, 10000);
  QImage image(1000, 800, QImage::Format_RGB32);
  for (auto _ : state) {
    // The painter lives for one iteration: its destructor ends painting before the next one opens
    // on the same image, since Qt allows one active painter per device.
    QPainter painter(&image);
    TPainterCanvas target(painter, {.Aliased = true});
    benchmark::DoNotOptimize(plots::DisplayPlot(target, plot, plots::TPlotDrawOptions{}));
  }
}
BENCHMARK(BM_PaintTenCurvesOfTenThousandPoints)->Unit(benchmark::kMillisecond);

void BM_SaveAndReadTwentyPlots(benchmark::State& state) {
  StartEngine(TEngineOptions::HeadlessOnly(true));
  ReleaseProblemModel();
  CreateMainProgramRecord();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qor_plot_bench_" + std::to_string(::getpid()) + ".qor")).string();
  const TPlotRecord big = BigPlot(10, 1000);
  for (auto _ : state) {
    // Setting the plots up is not part of the measurement.
    state.PauseTiming();
    // Each pass starts from 20 fresh copies, whatever the last read left in the list. That is 20
    // plots of 10 curves with 1,000 x and y values, 400,000 numbers to save. PlotCount is set to
    // match the list.
    PlotList.assign(20, big);
    PlotCount = 20;
    state.ResumeTiming();
    // The tests short-circuit, so the file is opened only after a successful save, and the time
    // covers both steps.
    if (!SaveProblemFile(path, false, false, false) || !OpenProblemFile(false, path) || PlotList.size() != 20) {
      state.SkipWithError("the plots did not come back");
      break;
    }
  }
  // The failure path leaves the loop by break, not return, so the temporary file is removed then
  // too.
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveAndReadTwentyPlots)->Unit(benchmark::kMillisecond);

}  // namespace
