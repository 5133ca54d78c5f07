// Tables: cell reads on a large Parametric table (100 columns x 10,000 runs; a read must not walk the
// column list) and Solve Table over 1,000 runs of a 50-equation problem, with the share of the time
// spent outside the solver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "driver/table_runs.h"
#include "core/progress_dialog.h"
#include "tables/table_model.h"
#include "tables/table_text.h"
#include "../tests/program_mode_for_tests.h"

namespace {

using namespace qor;

constexpr std::int32_t BigColumns = 100;
constexpr std::int32_t BigRuns = 10000;

TTableForm* BigTable() {
  StartEngine(TEngineOptions::HeadlessOnly(true));
  // Tables and model left by an earlier benchmark go first, so that the variables v1 to v100 are
  // appended to a new main program.
  DisposeAllTableWindows();
  ReleaseProblemModel();
  CreateMainProgramRecord();
  for (std::int32_t c = 1; c <= BigColumns; ++c)
    ParametricColumnVars[static_cast<std::size_t>(c - 1)] = static_cast<std::int16_t>(AppendVariable(*MainModule, "v" + std::to_string(c)));
  TTableForm* form = NewTable(TableParametric, BigRuns, BigColumns);
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
    for (std::int32_t r = 1; r <= BigRuns; ++r) c->Values[static_cast<std::size_t>(r)] = r + c->Number;
  return form;
}

// 10^6 reads of numbers (no text), spread over every column.
void BM_CellReads(benchmark::State& state) {
  TTableForm* form = BigTable();
  std::string text;
  std::uint8_t status = 0;
  for (auto _ : state) {
    long double sum = 0;
    for (std::int32_t i = 0; i < 1000000; ++i) {
      // 37 shares no factor with 100, so any 100 successive reads visit every column once: 1, 38,
      // 75, 12 and so on. The row below jumps likewise (1, 7920, 5839), and its product needs 64
      // bits, as 7919 times 999,999 exceeds a 32-bit integer. The pairs repeat after 10,000 reads.
      const auto col = static_cast<std::int32_t>(1 + (static_cast<std::int64_t>(i) * 37) % BigColumns);
      const auto row = static_cast<std::int32_t>(1 + (static_cast<std::int64_t>(i) * 7919) % BigRuns);
      sum += form->GetMyCell(0, row, col, text, 0, status, CellModeNumber);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  DisposeAllTableWindows();
}
// One iteration is a million reads, so 1 ms reported means 1 ns per read.
BENCHMARK(BM_CellReads)->Unit(benchmark::kMillisecond);

// The same with the display text (what the grid and the clipboard ask for), 10^5 reads.
void BM_CellTextReads(benchmark::State& state) {
  TTableForm* form = BigTable();
  std::string text;
  std::uint8_t status = 0;
  for (auto _ : state) {
    for (std::int32_t i = 0; i < 100000; ++i) {
      const auto col = static_cast<std::int32_t>(1 + (static_cast<std::int64_t>(i) * 37) % BigColumns);
      const auto row = static_cast<std::int32_t>(1 + (static_cast<std::int64_t>(i) * 7919) % BigRuns);
      // The text is the result wanted here, so the returned number is dropped and the string is
      // what the optimiser is made to keep.
      form->GetMyCell(0, row, col, text, CellTextLength, status, CellModeAny);
    }
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  DisposeAllTableWindows();
}
BENCHMARK(BM_CellTextReads)->Unit(benchmark::kMillisecond);

// 25 blocks of two nonlinear equations (50 equations) driven by one input column, over 1,000 runs.
void BM_SolveTable(benchmark::State& state) {
  const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
  THeadlessNeighbours& neighbours = *StartEngine(options).Neighbours;
  std::string equations;
  for (int i = 1; i <= 25; ++i) {
    const std::string n = std::to_string(i);
    // Each pair shares only p with the others, so the blocks are independent. Eliminating a gives
    // b^3 + b + 1 = p*i, whose left side always rises with b, so each run has exactly one real
    // solution.
    equations += "a" + n + " + b" + n + " = p*" + n + "\r\n";
    equations += "a" + n + " - b" + n + "^3 = 1\r\n";
  }
  neighbours.Editor.SetText(equations);
  test_support::SetProgramSilent(true);
  TCompileRequest check;
  check.Mode = qor::commands::ProgramRunMode();
  check.CheckOnly = true;
  // The equations are checked before the table text is read, because its header names their
  // variables.
  CompileProgram(OpenProblemRecords, check);
  std::string table = "p\ta1\tb1\ta25\tb25\r\n";
  // p runs from 1.001 to 2.000; the four tabs leave the cells of a1, b1, a25 and b25 empty.
  for (int r = 1; r <= 1000; ++r) table += std::to_string(1 + r * 0.001) + "\t\t\t\t\r\n";
  ReadParametricResultsText(table, "runs.txt");
  double solver = 0, total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const TTableRunOutcome outcome = SolveTableCommand(1, 1, 1000, false, qor::commands::ProgramRunMode());
    // Wall time is taken around the whole command and the solver's share comes from its own
    // counters, so the difference is the table handling.
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    solver += outcome.Counters.SolverSeconds;
    if (outcome.Failed()) state.SkipWithError(outcome.Text.c_str());
  }
  // Seconds over all iterations become microseconds for one of the 1,000 runs: 2 s in 4 iterations
  // give 500. With 1.5 s of those in the solver, the share outside is 25 %.
  state.counters["per_run_us"] = benchmark::Counter(total / state.iterations() / 1000 * 1e6);
  state.counters["outside_solver_pct"] = benchmark::Counter(total > 0 ? 100 * (total - solver) / total : 0);
  ReleaseProgressDlg();
  DisposeAllTableWindows();
  // Silent mode outlasts this function unless switched off here.
  test_support::SetProgramSilent(false);
}
BENCHMARK(BM_SolveTable)->Unit(benchmark::kMillisecond);

}  // namespace
