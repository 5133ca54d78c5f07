// Table functions and integration: the row search of Interpolate and LookupRow on a monotonic column of
// a million rows (cells read per call and time per call), Interpolate2D over 8, 50 and 200 points, and
// an automatic-step integration of a 20-equation block (time per step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "solver/interpolate_2d.h"
#include "core/progress_dialog.h"
#include "solver/table_access.h"
#include "solver/table_tokens.h"
#include "tables/table_model.h"
#include "../tests/program_mode_for_tests.h"

namespace {

using namespace qor;

constexpr std::int32_t MillionRows = 1000000;

// A loaded lookup file of two increasing columns x = r and y = r^2 (r = 1 .. rows).
TTableRef MonotonicFile() {
  // Built on the first call and kept until the program ends: both row-search benchmarks share it,
  // and the TTableRef handed out holds a raw pointer to it, so the file must outlive them.
  static std::unique_ptr<TLookupFile> file;
  if (!file) {
    file = std::make_unique<TLookupFile>();
    file->Rows = MillionRows;
    file->Columns = 2;
    file->Loaded = 1;
    file->FirstColumn = std::make_unique<TLookupColumn>();
    file->FirstColumn->Number = 1;
    file->FirstColumn->Name = "X";
    file->FirstColumn->Next = std::make_unique<TLookupColumn>();
    file->FirstColumn->Next->Number = 2;
    file->FirstColumn->Next->Name = "Y";
    for (std::int32_t r = 1; r <= MillionRows; ++r) {
      // Row r sits at index r - 1 of the values. The square is formed in Extended because r * r as
      // a 32-bit integer would overflow from r = 46341 on.
      file->FirstColumn->Values.push_back(r);
      file->FirstColumn->Next->Values.push_back(static_cast<Extended>(r) * r);
    }
  }
  TTableRef table;
  table.Id = 1;
  table.File = file.get();
  table.Rows = file->Rows;
  table.Cols = file->Columns;
  return table;
}

void InterpolateRowSearch(benchmark::State& state) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TTableRef table = MonotonicFile();
  Extended x = 1.5L;
  std::int64_t calls = 0;
  for (auto _ : state) {
    std::int32_t rows = table.Rows;
    benchmark::DoNotOptimize(FindBracketRow(table, 1, x, 3, rows, 2));
    // Successive searches land about 7919 rows apart. From 1.5, x reaches 997827 after 126 steps;
    // the next gives 1005746.25, which wraps to 5747.25. Taking off MillionRows - 1 keeps x above
    // 1 and at most 1000000, inside the column.
    x += 7919.25L;
    if (x > MillionRows) x -= MillionRows - 1;
    ++calls;
  }
  state.counters["CellsReadPerCall"] = static_cast<double>(table.CellReads) / static_cast<double>(calls);
}
BENCHMARK(InterpolateRowSearch);

void LookupRowSearch(benchmark::State& state) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TTableRef table = MonotonicFile();
  Extended y = 2.5L;
  std::int64_t calls = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SearchColumn(table, 2, y));
    // As y = r^2, the row sought grows by about sqrt(1.37) = 1.17 per call. The search starts
    // between rows 1 and 2 (values 1 and 4) and starts over once y passes 1E12, the square of the
    // last row, so no search leaves the column.
    y = y * 1.37L;
    if (y > 1E12L) y = 2.5L;
    ++calls;
  }
  state.counters["CellsReadPerCall"] = static_cast<double>(table.CellReads) / static_cast<double>(calls);
}
BENCHMARK(LookupRowSearch);

void Interpolate2DPoints(benchmark::State& state) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const std::int64_t n = state.range(0);
  TScatteredPoints points;
  for (std::int64_t i = 0; i < n; ++i) {
    // Fractional parts of multiples scatter the points over a 10 by 10 square without a random
    // generator, so every run gets the same ones: i = 1 gives (6.18034, 4.142136), i = 2 gives
    // (2.36068, 8.284272).
    const Extended x = std::fmod(i * 0.618034L, 1) * 10, y = std::fmod(i * 0.4142136L, 1) * 10;
    points.X.push_back(x);
    points.Y.push_back(y);
    points.Z.push_back(std::sin(x) + y * y);
  }
  for (auto _ : state) {
    ErrorNumber = 0;
    benchmark::DoNotOptimize(InterpolateScattered2D(points, n, 4.2L, 5.1L));
    if (ErrorNumber > 0) state.SkipWithError("interpolation failed");
  }
  // A request that would need more memory than a call may take is refused with message 75.
  TScatteredPoints many = points;
  // Remainder and quotient by 97 give each added point its own grid place: i = 100 becomes (3, 1).
  // They follow the n points already there, so the arrays hold more than the count passed below.
  for (std::int64_t i = 0; i < MaxScatteredPoints + 10; ++i) {
    many.X.push_back(i % 97);
    many.Y.push_back(i / 97);
    many.Z.push_back(0);
  }
  ErrorNumber = 0;
  InterpolateScattered2D(many, MaxScatteredPoints + 10, 1, 1);
  state.counters["TooManyPointsMessage"] = ErrorNumber;
  // The error was provoked on purpose; cleared so that it does not reach the next benchmark.
  ErrorNumber = 0;
}
BENCHMARK(Interpolate2DPoints)->Arg(8)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void IntegrationSteps(benchmark::State& state) {
  // x[1..20] form one block through the integral; the automatic step is held at 1E-4 of the range.
  const std::string text =
      "DUPLICATE i = 1, 19\r\n  x[i] = x[i+1]/2 + 0.1*sin(x[i]) + t\r\nEND\r\n"
      "x[20] = 1 + Integral(x[1], t, 0, 1)\r\n";
  std::int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseProblemModel();
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    THeadlessNeighbours& n = *StartEngine(options).Neighbours;
    test_support::SetProgramSilent(true);
    IntegrationSettings = TIntegrationSettings{};
    // Equal limits leave the automatic step no room to vary: 1E-4 of the range 0 to 1 makes about
    // 10,000 steps.
    IntegrationSettings.MinStepFraction = IntegrationSettings.MaxStepFraction = 1E-4L;
    n.Editor.SetText(text);
    state.ResumeTiming();
    if (CompileAndSolve(false, qor::commands::ProgramRunMode()).Result > 0 || ErrorNumber > 0) state.SkipWithError("solve failed");
    state.PauseTiming();
    for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->IntegralTerms) steps = e->IntegralTerms->StepCount;
    ReleaseProgressDlg();
    state.ResumeTiming();
  }
  state.counters["Steps"] = static_cast<double>(steps);
  // The rate divides by the elapsed time and kInvert takes the reciprocal, leaving seconds per
  // step: 10,000 steps in 2 s show as 2E-4 s. Compiling is included, since it happens inside the
  // timed call.
  state.counters["TimePerStep"] =
      benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // These settings are global, so the defaults are put back for whatever runs next.
  IntegrationSettings = TIntegrationSettings{};
}
BENCHMARK(IntegrationSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
