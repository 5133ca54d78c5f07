// The Residuals window with 10,000 equations: a repaint scrolled to the middle (goal under 50 ms) and
// the making of its lines at activation, when every equation's unit check is pending.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>

#include "compile_setup.h"
#include "commands/program_mode.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "driver/engine.h"

namespace {

// Solves one large generated problem, opens the residuals window on it and times painting and
// refreshing that window. Both benchmarks go through Big, which builds the problem and window on
// first use and keeps them, so whichever runs first pays for the set-up outside its timed loop.
// Paint calls the form's paint routine directly on an image, without waiting for a paint event.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_shell_residuals_paint";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

struct TBigResiduals {
  TBigResiduals() {
    App();
    std::string text;
    for (int i = 1; i <= 5000; ++i) {
      // Each pass adds two equations in two unknowns of their own, so 5,000 passes give 10,000
      // equations; i = 5 gives a5 = 3 and b5 = 2.
      const std::string n = std::to_string(i);
      text += "a" + n + " + b" + n + " = " + n + "\r\n" + "a" + n + " - b" + n + " = 1\r\n";
    }
    qor::bench::StartWithData(text);
    qor::Preferences.SetAutoCheckUnits(true);
    qor::CompileAndSolve(false, qor::commands::ProgramRunMode());
    area = std::make_unique<QMdiArea>();
    area->resize(900, 700);
    qor::debug::InstallDebugWindows(area.get());
    area->show();
    qor::debug::ShowResidualsWindow();
    form = qor::debug::ResidualsWindow();
    form->Frame()->resize(860, 640);
    image = QImage(form->View()->viewport()->size(), QImage::Format_RGB32);
    Paint();
  }
  void Paint() {
    QPainter painter(&image);
    form->FormPaint(painter);
  }
  std::unique_ptr<QMdiArea> area;
  qor::debug::TResidualForm* form = nullptr;
  QImage image;
};

TBigResiduals& Big() {
  static TBigResiduals big;
  return big;
}

void BM_ScrolledRepaint10000Equations(benchmark::State& state) {
  TBigResiduals& big = Big();
  QScrollBar* bar = big.form->View()->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    // The position moves one line per frame and returns after 20: with a maximum of 1000 and a
    // line height of 16 it runs from 500 to 804, then starts again at 500.
    bar->setValue(bar->maximum() / 2 + (step++ % 20) * big.form->Layout().LineHeight);
    big.Paint();
  }
  state.counters["lines"] = static_cast<double>(big.form->Layout().Lines.size());
}
BENCHMARK(BM_ScrolledRepaint10000Equations)->Unit(benchmark::kMillisecond);

void BM_LinesMadeAtActivation10000Equations(benchmark::State& state) {
  TBigResiduals& big = Big();
  for (auto _ : state) big.form->Refresh();
}
BENCHMARK(BM_LinesMadeAtActivation10000Equations)->Unit(benchmark::kMillisecond);

}  // namespace
