// The count diagnosis of a problem of 9,998 equations (4,999 simultaneous pairs) with one stray variable
// typed in place of another, so that the variables stay within the 10,000 of a program unit: the goal is
// under 100 ms per diagnosis.
#include <benchmark/benchmark.h>

#include <string>

#include "compile_setup.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "driver/debug_diagnosis.h"
#include "driver/engine.h"
#include "../tests/program_mode_for_tests.h"

namespace {

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string text;
  for (int i = 1; i <= 4999; ++i) {
    const std::string n = std::to_string(i);
    text += "a" + n + " + b" + n + " = " + n + "\r\n";
    // one typo: bb2500 for b2500
    text += "a" + n + " - " + (i == 2500 ? "bb" : "b") + n + " = 1\r\n";
  }
  qor::bench::StartWithData(text);
  // the offer of the Debug information is answered Yes: the blocks are decomposed
  qor::test_support::SetProgramSilent(false);
  qor::CompileAndSolve(false, qor::commands::ProgramRunMode());
}

void BM_CountDiagnosis10000Equations(benchmark::State& state) {
  Prepare();
  std::size_t involved = 0;
  for (auto _ : state) {
    const qor::TCountDiagnosis d = qor::DiagnoseEquationCount(*qor::MainModule);
    involved = d.Involved.size();
    benchmark::DoNotOptimize(involved);
  }
  state.counters["equations"] = qor::MainModule->EquationCount;
  state.counters["blocks"] = qor::MainModule->BlockCount;
  state.counters["involved"] = static_cast<double>(involved);
  if (qor::MainModule->BlockCount == 0) state.SkipWithError("the blocks were not decomposed");
}
BENCHMARK(BM_CountDiagnosis10000Equations)->Unit(benchmark::kMillisecond);

}  // namespace
