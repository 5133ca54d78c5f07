// The Solution window with 10,000 variables: a full paint at the top, a repaint scrolled to the middle,
// and the first paint after a solve, when every equation's unit check is still pending.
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
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "results/solution_form.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_shell_solution_paint";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// The engine with a solved problem of 10,000 variables (each with units) and the window showing it.
struct TBigSolution {
  TBigSolution() {
    App();
    std::string text;
    for (int i = 1; i <= 10'000; ++i) text += "v" + std::to_string(100'000 + i) + " = " + std::to_string(i) + "*1.5\r\n";
    qor::bench::StartWithData(text);
    qor::Preferences.SetAutoCheckUnits(true);
    qor::CompileAndSolve(false, qor::commands::ProgramRunMode());
    for (std::int32_t k = 1; k <= qor::MainModule->VariableCount; ++k) qor::MainModule->Variable(k)->Units = "kJ/kg-K";
    area = std::make_unique<QMdiArea>();
    area->resize(900, 700);
    form = new qor::results::TSolutionForm(area.get());
    form->Frame()->resize(860, 640);
    area->show();
    form->BringToFront();
    form->FormActivate();
    image = QImage(form->View()->viewport()->size(), QImage::Format_RGB32);
    Paint();
    Paint();
  }
  void Paint() {
    QPainter painter(&image);
    form->FormPaint(painter);
  }
  std::unique_ptr<QMdiArea> area;
  qor::results::TSolutionForm* form = nullptr;
  QImage image;
};

TBigSolution& Big() {
  static TBigSolution big;
  return big;
}

void BM_FullPaint10000Variables(benchmark::State& state) {
  TBigSolution& big = Big();
  big.form->View()->verticalScrollBar()->setValue(0);
  for (auto _ : state) big.Paint();
  state.counters["variables"] = qor::MainModule->VariableCount;
}
BENCHMARK(BM_FullPaint10000Variables)->Unit(benchmark::kMillisecond);

void BM_ScrolledRepaint10000Variables(benchmark::State& state) {
  TBigSolution& big = Big();
  QScrollBar* bar = big.form->View()->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    bar->setValue(bar->maximum() / 2 + (step++ % 20) * big.form->Layout().ResultLineHeight);
    big.Paint();
  }
  state.counters["range"] = bar->maximum();
  bar->setValue(0);
}
BENCHMARK(BM_ScrolledRepaint10000Variables)->Unit(benchmark::kMillisecond);

// The first paint after a solve runs the unit check of every equation; later paints reuse the results.
void BM_FirstPaintWithUnitChecks(benchmark::State& state) {
  TBigSolution& big = Big();
  for (auto _ : state) {
    qor::results::TSolutionForm::ClearUnitsCheck();
    big.Paint();
  }
  std::int32_t checked = 0;
  for (const qor::TEquationRecord* e = qor::MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    checked += e->UnitCheckResult != -9 ? 1 : 0;
  state.counters["equations_checked"] = checked;
}
BENCHMARK(BM_FirstPaintWithUnitChecks)->Unit(benchmark::kMillisecond);

}  // namespace
