// The Parametric table window: a repaint of a 100-column, 10,000-run table while it scrolls (only the
// visible cells are formatted; the goal is under 16 ms a frame), and Solve Table over 1,000 runs of 50
// equations through the window's command (the window attached and brought up to date afterwards) against
// the same runs without a window, as qor-solve --table runs them (the goal: at most 10 % more).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableView>

#include "commands/calculation_runs.h"
#include "commands/command_registry.h"
#include "compile_setup.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "driver/table_runs.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"
#include "../tests/program_mode_for_tests.h"

namespace {

namespace commands = qor::commands;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_shell_table_window";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// A Parametric table of the given columns (variables v1..vN of the equations) and runs; column 1 holds
// entered values, the others calculated ones.
qor::TTableForm* MakeTable(int columns, int runs) {
  for (int c = 0; c < columns; ++c)
    qor::ParametricColumnVars[static_cast<std::size_t>(c)] =
        static_cast<std::int16_t>(qor::LookupVariable(*qor::MainModule, "v" + std::to_string(c + 1)));
  qor::TTableForm* form = qor::NewTable(qor::TableParametric, runs, columns);
  return form;
}

struct TBigTable {
  TBigTable() {
    App();
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i) + "*1.5\r\n";
    qor::bench::StartWithData(text);
    qor::CompileAndSolve(false, qor::commands::ProgramRunMode());
    qor::TTableForm* form = MakeTable(100, 10'000);
    int c = 0;
    for (qor::TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get(), ++c)
      for (int r = 1; r <= 10'000; ++r) {
        column->Values[static_cast<std::size_t>(r)] = 1.000001L * r + c / 7.0L;
        column->Status[static_cast<std::size_t>(r)] = c == 0 ? 1 : 0;
      }
    area = std::make_unique<QMdiArea>();
    area->resize(1280, 900);
    window = new qor::table_windows::TTableWindow(area.get(), qor::TableParametric);
    window->Sync();
    area->show();
    window->BringToFront();
    window->Frame()->resize(1240, 860);
    image = QImage(window->Grid()->viewport()->size(), QImage::Format_RGB32);
    Paint();
  }
  void Paint() { window->Grid()->viewport()->render(&image); }
  std::unique_ptr<QMdiArea> area;
  qor::table_windows::TTableWindow* window = nullptr;
  QImage image;
};

// One frame: the grid scrolled by a few rows (and now and then a page to the right) and painted.
void BM_ParametricScrollRepaint100x10000(benchmark::State& state) {
  static TBigTable big;
  QScrollBar* down = big.window->Grid()->verticalScrollBar();
  QScrollBar* across = big.window->Grid()->horizontalScrollBar();
  int step = 0;
  for (auto _ : state) {
    down->setValue((step * 3) % std::max(down->maximum(), 1));
    if (step % 50 == 0) across->setValue((step / 50 * 5) % std::max(across->maximum(), 1));
    ++step;
    big.Paint();
  }
  state.counters["runs"] = qor::TableRows[qor::TableParametric];
  state.counters["columns"] = qor::TableColumns[qor::TableParametric];
  state.counters["visible_cells"] = static_cast<double>(
      (big.window->Grid()->rowAt(big.window->Grid()->viewport()->height() - 1) - big.window->Grid()->rowAt(0) + 1) *
      (big.window->Grid()->columnAt(big.window->Grid()->viewport()->width() - 1) - big.window->Grid()->columnAt(0) + 1));
}
BENCHMARK(BM_ParametricScrollRepaint100x10000)->Unit(benchmark::kMillisecond);

// 50 equations in a chain from the input v1; the table has the input and five of the results.
std::string ChainText() {
  std::string text = "v2 = v1 + 1\r\n";
  for (int i = 3; i <= 51; ++i)
    text += "v" + std::to_string(i) + " = v" + std::to_string(i - 1) + "*1.0001 + sin(v1/" + std::to_string(i) +
            ")\r\n";
  return text;
}

struct TChainTable {
  explicit TChainTable(bool windowed) {
    App();
    qor::DisposeAllTableWindows();
    qor::bench::StartWithData(ChainText());
    qor::CompileAndSolve(false, qor::commands::ProgramRunMode());
    qor::test_support::SetProgramSilent(true);
    qor::TTableForm* form = MakeTable(6, 1'000);
    // v1 entered; the others: v2, v11, v21, v31, v51
    const int vars[] = {1, 2, 11, 21, 31, 51};
    for (int c = 0; c < 6; ++c)
      qor::ParametricColumnVars[static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(qor::LookupVariable(*qor::MainModule, "v" + std::to_string(vars[c])));
    qor::DisposeAllTableWindows();
    form = qor::NewTable(qor::TableParametric, 1'000, 6);
    for (int r = 1; r <= 1'000; ++r) form->SetmyCell(0, 0, r * 0.01L, r, 1, 1);
    if (windowed) {
      area = std::make_unique<QMdiArea>();
      area->resize(900, 700);
      commands::TCommandRecord solveTable;
      solveTable.Id = "Calculate.SolveTable";
      solveTable.Kind = commands::TCommandKind::SolveTable;
      solveTable.Run = [](const commands::TCommandRequest& request) {
        commands::RunSolveTableRequest(request);
        return commands::TCommandOutcome::Done();
      };
      registry.Register(std::move(solveTable));
      qor::table_windows::RegisterTableCommands(registry, area.get());
      qor::table_windows::SyncTableWindows();
      area->show();
    }
  }
  bool Run() {
    commands::TCommandRequest request;
    request.Kind = commands::TCommandKind::SolveTable;
    request.FirstRun = 1;
    request.LastRun = 1'000;
    if (const commands::TCommandRecord* r = registry.Find("Calculate.SolveTable"); r != nullptr && r->Run)
      return r->Run(request).Ok;
    // as qor-solve --table: the runs of the current table, no window
    return !qor::SolveTableCommand(qor::TableForm(qor::TableParametric)->CurrentTable, 1, 1'000, false, qor::commands::ProgramRunMode()).Failed();
  }
  using TRegistry = qor::commands::TCommandRegistry;
  TRegistry registry;
  std::unique_ptr<QMdiArea> area;
};

void BM_SolveTable1000Runs(benchmark::State& state) {
  const bool windowed = state.range(0) != 0;
  TChainTable table(windowed);
  for (auto _ : state)
    if (!table.Run()) state.SkipWithError("the runs failed");
  // every run solved: the last result column holds a value in the last run
  const qor::TTableForm* form = qor::TableForm(qor::TableParametric);
  const qor::TTableColumn* last = form != nullptr ? qor::FindColumn(form->FirstColumn, 6) : nullptr;
  if (last == nullptr || last->Cell(1'000) == qor::NoValue) state.SkipWithError("the last run was not solved");
  state.SetLabel(windowed ? "through the window's command" : "without a window (as qor-solve --table)");
  state.counters["runs"] = 1'000;
  state.counters["equations"] = 50;
}
BENCHMARK(BM_SolveTable1000Runs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
