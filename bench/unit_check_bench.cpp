// Unit checking of a 10,000-equation problem, as the Solution window does after every solve, measured
// against the solve of the same problem in the same run (the check must stay under a tenth of it).
// The problem is a chain x1 = 2 [m], y_k = 0.001*x_(k-1) + 3, x_k = 0.5*x_(k-1) + y_k (10,000 equations
// and variables, all in m): every equation but the first has two or more variables, so each is walked.
#include <benchmark/benchmark.h>

#include <string>

#include "driver/problem_records.h"
#include "compiler/compile_state.h"
#include "compiler/unit_check.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "../tests/program_mode_for_tests.h"

namespace {

constexpr int Equations = 10000;

std::string Text() {
  std::string text = "x1 = 2 {[m]}\r\n";
  for (int k = 2; k <= Equations / 2; ++k) {
    const std::string n = std::to_string(k), p = std::to_string(k - 1);
    text += "y" + n + " = 0.001*x" + p + " + 3 {[m]}\r\n";
    text += "x" + n + " = 0.5*x" + p + " + y" + n + " {[m]}\r\n";
  }
  text += "t = 0.001*x" + std::to_string(Equations / 2) + " {[m]}\r\n";
  return text;
}

// An empty problem: no variables, no equations and no records kept for reuse.
void EmptyProblem() {
  qor::ReleaseProblemModel();
  qor::OpenProblemRecords.ReusableEquations.Clear();
  qor::CreateMainProgramRecord();
}

qor::THeadlessNeighbours& Setup() {
  static qor::THeadlessNeighbours* neighbours = nullptr;
  if (neighbours == nullptr) {
    qor::TEngineOptions options;
    options.DataFolder = QOR_SOURCE_DATA_DIR;
    neighbours = qor::StartEngine(options).Neighbours;
  }
  EmptyProblem();
  qor::test_support::SetProgramSilent(true);
  neighbours->Editor.SetText(Text());
  return *neighbours;
}

void SolveProblem(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyProblem();
    state.ResumeTiming();
    if (qor::CompileAndSolve(false, qor::commands::ProgramRunMode()).Failed()) state.SkipWithError("solve failed");
  }
}

void UnitCheckAllEquations(benchmark::State& state) {
  Setup();
  if (qor::CompileAndSolve(false, qor::commands::ProgramRunMode()).Failed()) state.SkipWithError("solve failed");
  std::int32_t problems = 0;
  for (auto _ : state) {
    problems = qor::CheckModuleUnits(*qor::MainModule);
    benchmark::DoNotOptimize(problems);
  }
  state.counters["problems"] = problems;
  state.SetItemsProcessed(state.iterations() * Equations);
}

}  // namespace

BENCHMARK(SolveProblem)->Unit(benchmark::kMillisecond);
BENCHMARK(UnitCheckAllEquations)->Unit(benchmark::kMillisecond);
