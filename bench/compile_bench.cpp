// Compiling a large problem: 10,000 lines X[k] = k (one array element set to a constant per line).
// CompileFresh compiles the text into an empty problem; RecompileUnchanged compiles the same text again,
// where every equation takes its record from the previous compile. The baseline in the same run is
// CompileFreshScalars, the same number of lines with plain names (x1 = 1 ...), which the variable hash
// spreads better than array elements.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "core/function_table.h"
#include "core/globals.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace {

std::string Text(bool arrays) {
  std::string text;
  for (int k = 1; k <= 10000; ++k) {
    const std::string n = std::to_string(k);
    text += (arrays ? "X[" + n + "]" : "x" + n) + " = " + n + "\r\n";
  }
  return text;
}

qor::THeadlessNeighbours& Setup(const std::string& text) {
  qor::TEngineOptions options = qor::TEngineOptions::HeadlessOnly(true, true);
  options.FunctionTable = true;
  qor::THeadlessNeighbours& n = *qor::StartEngine(options).Neighbours;
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  qor::CheckOnly = true;
  n.Editor.SetText(text);
  return n;
}

void CompileFresh(benchmark::State& state, bool arrays) {
  const std::string text = Text(arrays);
  Setup(text);
  for (auto _ : state) {
    state.PauseTiming();
    qor::ReleaseProblemModel();
    qor::ReusableEquations.Clear();
    qor::CreateMainProgramRecord();
    state.ResumeTiming();
    const std::int32_t error = qor::CompileProgram(false, false).Result;
    if (error != 0) state.SkipWithError("compile failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void CompileFreshArrays(benchmark::State& state) { CompileFresh(state, true); }
void CompileFreshScalars(benchmark::State& state) { CompileFresh(state, false); }

void RecompileUnchanged(benchmark::State& state) {
  Setup(Text(true));
  if (qor::CompileProgram(false, false).Result != 0) state.SkipWithError("compile failed");
  for (auto _ : state) {
    const std::int32_t error = qor::CompileProgram(false, false).Result;
    if (error != 0) state.SkipWithError("compile failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

BENCHMARK(CompileFreshArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileFreshScalars)->Unit(benchmark::kMillisecond);
BENCHMARK(RecompileUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
