// The Formatted Equations window: the layout of 1,000 equations of mixed constructs (fractions, powers,
// roots, function calls, a property call, a sum), and a repaint of the visible page of a 9,000-equation
// problem (every equation has a variable of its own, within the 10,000 of a unit) scrolled to its middle.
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
#include "driver/models/recording_canvas.h"
#include "core/problem_model.h"
#include "formatted/formatted_form.h"
#include "driver/models/formatted_page.h"

namespace {

// Feeds generated equations to the engine, then times two things: formatting each equation into
// boxes, and painting the window into an image. MixedProblem supplies the text for both
// benchmarks, and both work on the engine's one main module, so each loads its own problem. The
// layout benchmark gives its page a recording canvas and needs no window, while TBigPage sets up a
// real one. App must run before any widget is made, and it sets the platform before constructing
// the application object because Qt reads it there.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_shell_formatted_layout";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// Ten kinds of equation, cycled.
std::string MixedProblem(int count) {
  static const char* const forms[] = {
      "x%d = (a + b)/(c - d)",           "y%d = a^(b^2) + sqrt(c^2 + 1)", "z%d = abs(a - b) + sin(c)^2",
      "w%d = min(a, b, c) + exp(-a*b)",  "h%d = Enthalpy(R134a, T=a, P=b)", "s%d = SUM(q[i]*2, i=1, 3)",
      "u%d = 2.5E6*a/b/c",               "v%d = T[3] + x_a_b + DELTAT",      "r%d = -(a + b)*(c + d)",
      "k%d = 1/2 + log10(a/(3.7*b))"};
  std::string text = "a = 1\nb = 2\nc = 3\nd = 4\n";
  char buffer[128];
  for (int k = 0; k < count; ++k) {
    // The number keeps names unique from cycle to cycle: k = 12 picks form 2 and gives z12, k = 22
    // gives z22.
    std::snprintf(buffer, sizeof buffer, forms[k % 10], k);
    text += buffer;
    text += "\n";
  }
  return text;
}

void BM_Layout1000MixedEquations(benchmark::State& state) {
  App();
  qor::bench::StartWithData(MixedProblem(1000));
  qor::CompileAndSolve(true, qor::commands::ProgramRunMode());
  qor::TRecordingCanvas recording;
  qor::formatted::TFormattedPage page;
  page.Output = &recording;
  page.Target = &recording;
  page.SetupFonts(10);
  page.Unit = qor::MainModule;
  std::int64_t boxes = 0;
  for (auto _ : state) {
    std::int32_t y = 5;
    for (const qor::TEquationRecord* e = qor::MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
      const qor::formatted::TBoxList list = page.FormatEquation(*e, y, 0);
      boxes += static_cast<std::int64_t>(list.size());
      // The next equation starts 5 below the bottom of the first box, so a bottom of 40 gives y =
      // 45; an equation without boxes leaves y unchanged.
      if (!list.empty()) y = list.front().Box.Bottom + 5;
    }
    benchmark::DoNotOptimize(boxes);
  }
  state.counters["error"] = page.Error;
  std::int32_t equations = 0;
  for (const qor::TEquationRecord* e = qor::MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) ++equations;
  state.counters["equations"] = equations;
}
BENCHMARK(BM_Layout1000MixedEquations)->Unit(benchmark::kMillisecond);

struct TBigPage {
  TBigPage() {
    App();
    qor::bench::StartWithData(MixedProblem(9000));
    qor::CompileAndSolve(true, qor::commands::ProgramRunMode());
    area = std::make_unique<QMdiArea>();
    area->resize(900, 700);
    form = qor::formatted::TFormattedForm::Of(area.get());
    form->Frame()->resize(860, 640);
    area->show();
    form->BringToFront();
    form->FormActivate();
    image = QImage(form->View()->viewport()->size(), QImage::Format_RGB32);
    Paint();
  }
  void Paint() {
    QPainter painter(&image);
    form->FormPaint(painter);
  }
  std::unique_ptr<QMdiArea> area;
  qor::formatted::TFormattedForm* form = nullptr;
  QImage image;
};

void BM_RepaintVisiblePageOf9000Equations(benchmark::State& state) {
  // Google Benchmark may call this function several times to settle the iteration count; the
  // static keeps the compile and window set-up to the first call.
  static TBigPage big;
  QScrollBar* bar = big.form->View()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  // Painted once untimed, so that work caused by the jump to the middle stays out of the loop.
  big.Paint();
  for (auto _ : state) big.Paint();
  state.counters["range"] = bar->maximum();
}
BENCHMARK(BM_RepaintVisiblePageOf9000Equations)->Unit(benchmark::kMillisecond);

}  // namespace
