// The program window: start-up to the event loop, a keystroke in a long equations text (parenthesis
// marking and change tracking), and the buffer search over the longest text the editor takes.
#include <benchmark/benchmark.h>

#include <string>

#include <QApplication>
#include <QTest>

#include "core/search_buffer.h"
#include "driver/engine.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

void StartEngineWithData() {
  qor::TEngineOptions options;
  options.DataFolder = QOR_SOURCE_DATA_DIR;
  qor::StartEngine(options);
}

// A text of about size bytes: numbered equations with parentheses.
std::string LongText(std::size_t size) {
  std::string text;
  for (int i = 1; text.size() < size; ++i)
    text += "T_" + std::to_string(i) + " = (T_" + std::to_string(i + 1) + " + sin(x[" + std::to_string(i % 9 + 1) + "]))*2\r\n";
  return text;
}

void BM_StartUpToEventLoop(benchmark::State& state) {
  for (auto _ : state) {
    StartEngineWithData();
    qor::shell::TQOR_D window;
    window.show();
    window.Equations()->Show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.isVisible());
  }
}
BENCHMARK(BM_StartUpToEventLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole start-up routine of the program: the engine with the shipped data, then the main window with
// its tool bar, the Equations window in front and the first silent check, up to the message loop.
void BM_StartMainWindowToEventLoop(benchmark::State& state) {
  for (auto _ : state) {
    StartEngineWithData();
    const auto window = qor::shell::StartMainWindow(qor::shell::TCommandLine{}, std::string());
    QApplication::processEvents();
    benchmark::DoNotOptimize(window->isVisible());
  }
}
BENCHMARK(BM_StartMainWindowToEventLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeystrokeIn190KBText(benchmark::State& state) {
  StartEngineWithData();
  qor::shell::TQOR_D window;
  window.show();
  window.Equations()->Show();
  qor::shell::TOwnerDrawMemo& memo = *window.Equations()->Memo();
  memo.SetText(LongText(190'000));
  QTextCursor c = memo.textCursor();
  c.setPosition(static_cast<int>(memo.toPlainText().size() / 2));
  memo.setTextCursor(c);
  memo.setFocus();
  bool open = true;
  for (auto _ : state) {
    QTest::keyClicks(&memo, open ? QStringLiteral("(") : QStringLiteral(")"));
    open = !open;
  }
}
BENCHMARK(BM_KeystrokeIn190KBText)->Unit(benchmark::kMicrosecond);

void BM_SearchBuffer196KB(benchmark::State& state) {
  const std::string text = LongText(196'000) + "needle";
  for (auto _ : state) {
    benchmark::DoNotOptimize(qor::SearchBuffer(text.data(), static_cast<std::int32_t>(text.size()), 0, 0, "NEEDLE",
                                               qor::SearchDown | qor::SearchWholeWord));
  }
}
BENCHMARK(BM_SearchBuffer196KB)->Unit(benchmark::kMicrosecond);

}  // namespace

// The application object lives in main, so that it is gone before the program's exit handlers run: as a
// function-local static it was destroyed after Qt's own statics, and the program crashed at exit.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
