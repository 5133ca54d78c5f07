// Variable lookup through the name hash. The array elements X[1] .. X[10000] cluster in the hash (their
// slot depends only on the name's length and the character two before the "]"), so lookups walk long
// probe runs: this measures how tight the probe loop is. The baseline is the same lookups for 10000
// plain names V1 .. V10000, which spread better.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace {

std::vector<std::string> Names(const std::string& prefix, const std::string& suffix) {
  std::vector<std::string> names;
  for (int i = 1; i <= 10000; ++i) names.push_back(prefix + std::to_string(i) + suffix);
  return names;
}

void Fill(const std::vector<std::string>& names) {
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  for (const std::string& name : names) qor::AppendVariable(*qor::MainModule, name);
}

// Insert the 10000 names, then look each up 100 times.
void RunLookups(benchmark::State& state, const std::vector<std::string>& names) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  std::int64_t probes = 0;
  for (auto _ : state) {
    Fill(names);
    std::int64_t found = 0;
    for (int pass = 0; pass < 100; ++pass)
      for (const std::string& name : names) found += qor::FindVariableIn(*qor::MainModule, name) > 0;
    benchmark::DoNotOptimize(found);
    probes += found;
  }
  state.SetItemsProcessed(probes);
  state.counters["time_per_lookup"] = benchmark::Counter(
      static_cast<double>(probes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  qor::ReleaseProblemModel();
}

void BM_ArrayElementLookups(benchmark::State& state) { RunLookups(state, Names("X[", "]")); }
BENCHMARK(BM_ArrayElementLookups)->Unit(benchmark::kMillisecond);

void BM_PlainNameLookups(benchmark::State& state) { RunLookups(state, Names("V", "")); }
BENCHMARK(BM_PlainNameLookups)->Unit(benchmark::kMillisecond);

}  // namespace
