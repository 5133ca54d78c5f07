// Saving and opening a large problem: 10,000 variables and five Parametric tables of 10,000 runs by 20
// columns. Reported per operation: the time, and the peak heap the operation adds above what was live
// when it started (peak_MB). The baseline in the same run is WriteRawCells: the cell values of the five
// tables written to a file as one block, the least any save of them can cost.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "files/problem_file.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "tables/table_model.h"

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
// fetch_add returns the old total, so delta is added again to get the new one. A failed exchange
// reloads peak, and the loop ends once the stored peak is at least now: with live 100, peak 120
// and delta 50, the peak becomes 150.
void Track(long long delta) {
  const long long now = g_live.fetch_add(delta, std::memory_order_relaxed) + delta;
  long long peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
}  // namespace

// Replaces the global allocator for the whole program. A request for 0 bytes becomes 1, because
// malloc(0) may return null, which would be taken for exhausted memory. The usable size is counted
// rather than the requested one, so that delete can subtract exactly the same amount.
void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  Track(static_cast<long long>(malloc_usable_size(p)));
  return p;
}
// The size has to be read before free, while the block still exists.
void operator delete(void* p) noexcept {
  if (p != nullptr) Track(-static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int Variables = 10000;
constexpr int Tables = 5;
constexpr int Runs = 10000;
constexpr int Columns = 20;

std::string FileName() { return (std::filesystem::temp_directory_path() / "qor_bench_problem.qor").string(); }

// Starts from an emptied model, so Save and Open each measure the same problem whatever ran
// before. The equations are only set as editor text here; nothing compiles them, and the values
// are assigned directly.
void BuildProblem() {
  qor::THeadlessNeighbours& n = *qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true)).Neighbours;
  qor::DisposeAllTableWindows();
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  std::string text;
  for (int k = 1; k <= Variables; ++k) {
    const std::string name = "x" + std::to_string(k);
    const std::int32_t index = qor::AppendVariable(*qor::MainModule, name);
    qor::TVariableInfo& v = *qor::MainModule->Variable(index);
    v.Value = k * 0.5L;
    v.UnknownNo = static_cast<std::int16_t>(k);
    v.Units = "kJ/kg";
    text += name + " = " + std::to_string(k) + "\r\n";
  }
  n.Editor.SetText(text);
  for (int t = 0; t < Tables; ++t) {
    // Gives each table its own run of variables: table 2 takes 41 to 60, and the last column of
    // table 4 takes 100.
    for (int c = 0; c < Columns; ++c) qor::ParametricColumnVars[c] = static_cast<std::int16_t>(t * Columns + c + 1);
    qor::TTableForm* form = qor::NewTable(qor::TableParametric, Runs, Columns);
    int c = 0;
    // Rows count from 1 and c follows the column list, so row 4 of column 2 holds 4 * 1.25 + 2 =
    // 7.
    for (qor::TTableColumn* col = form->FirstColumn; col != nullptr; col = col->Next.get(), ++c)
      for (int r = 1; r <= Runs; ++r) col->Values[r] = r * 1.25L + c;
  }
}

void Save(benchmark::State& state) {
  BuildProblem();
  long long peak = 0;
  for (auto _ : state) {
    const long long start = g_live.load();
    // Lowering the peak to the present live total keeps the memory used by BuildProblem out of the
    // result; the largest rise over the iterations is reported.
    g_peak.store(start);
    if (!qor::SaveProblemFile(FileName(), false, false, false)) state.SkipWithError("save failed");
    peak = std::max(peak, g_peak.load() - start);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(FileName())) / 1e6;
}

void Open(benchmark::State& state) {
  BuildProblem();
  qor::SaveProblemFile(FileName(), false, false, false);
  long long peak = 0;
  for (auto _ : state) {
    // Each pass opens into an empty model. This clearing is part of the reported time, but not of
    // the peak, since start is read after it.
    qor::DisposeAllTableWindows();
    qor::ReleaseProblemModel();
    qor::CreateMainProgramRecord();
    const long long start = g_live.load();
    g_peak.store(start);
    if (!qor::OpenProblemFile(false, FileName())) state.SkipWithError("open failed");
    peak = std::max(peak, g_peak.load() - start);
  }
  // Checks the outcome of the last open by its counts only: 5 tables and 10,000 variables.
  if (qor::TableCount(qor::TableParametric) != Tables || qor::MainModule->VariableCount != Variables)
    state.SkipWithError("the problem read back is incomplete");
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

void WriteRawCells(benchmark::State& state) {
  std::vector<long double> cells(static_cast<std::size_t>(Tables) * Runs * Columns, 1.5L);
  for (auto _ : state) {
    std::FILE* f = std::fopen(FileName().c_str(), "wb");
    // Writes the 10 bytes that an x87 extended value occupies, without the padding of long double:
    // 1,000,000 cells make 10 MB.
    for (long double v : cells) std::fwrite(&v, 10, 1, f);
    std::fclose(f);
  }
}

BENCHMARK(Save)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WriteRawCells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
