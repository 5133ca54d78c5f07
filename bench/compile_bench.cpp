// Compiling a large problem: 10,000 lines X[k] = k (one array element set to a constant per line).
// CompileFresh compiles the text into an empty problem; RecompileUnchanged compiles the same text again,
// where every equation takes its record from the previous compile. The baseline in the same run is
// CompileFreshScalars, the same number of lines with plain names (x1 = 1 ...), which the variable hash
// spreads better than array elements. CompileSum100k compiles y = SUM(i, i=1,100000): the expansion
// writes one long equation of 100,000 terms, whose code and constant pools must grow in linear time.
#include <benchmark/benchmark.h>

#include <string>

#include "driver/problem_records.h"
#include "compile_setup.h"
#include "compiler/compile_driver.h"
#include "core/function_table.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace {

std::string Text(bool arrays, int lines = 10000) {
  std::string text;
  for (int k = 1; k <= lines; ++k) {
    const std::string n = std::to_string(k);
    text += (arrays ? "X[" + n + "]" : "x" + n) + " = " + n + "\r\n";
  }
  return text;
}

void CompileFresh(benchmark::State& state, bool arrays, int lines = 10000) {
  const std::string text = Text(arrays, lines);
  qor::bench::StartForCompile(text);
  qor::bench::TimeFreshCompiles(state, lines);
}

void CompileFreshArrays(benchmark::State& state) { CompileFresh(state, true); }
void CompileFreshScalars(benchmark::State& state) { CompileFresh(state, false); }
// The same array text of 1,000 to 10,000 lines: the time per line (items_per_second) should not fall
// as the text grows.
void CompileArraysGrowth(benchmark::State& state) {
  CompileFresh(state, true, static_cast<int>(state.range(0)));
}

void RecompileUnchanged(benchmark::State& state) {
  qor::bench::StartForCompile(Text(true));
  if (qor::bench::CheckCompile().Result != 0) state.SkipWithError("compile failed");
  for (auto _ : state) {
    const std::int32_t error = qor::bench::CheckCompile().Result;
    if (error != 0) state.SkipWithError("compile failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void CompileSum100k(benchmark::State& state) {
  qor::bench::StartForCompile("y = SUM(i, i=1,100000)\r\n");
  qor::bench::TimeFreshCompiles(state, 100000);
}

BENCHMARK(CompileFreshArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileArraysGrowth)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileSum100k)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileFreshScalars)->Unit(benchmark::kMillisecond);
BENCHMARK(RecompileUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
