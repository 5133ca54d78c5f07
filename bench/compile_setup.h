// Engine start-up and compile loops shared by the compile, include and routine benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "../tests/program_mode_for_tests.h"

namespace qor::bench {

// The engine with the shipped data (no constants file), an empty problem and the given Equations text.
inline THeadlessNeighbours& StartWithData(const std::string& text) {
  ReleaseProblemModel();
  OpenProblemRecords.ReusableEquations.Clear();
  const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
  THeadlessNeighbours& n = *StartEngine(options).Neighbours;
  test_support::SetProgramSilent(true);
  n.Editor.SetText(text);
  return n;
}

// The headless engine with the function table, an empty problem and the given text, for checks.
inline THeadlessNeighbours& StartForCompile(const std::string& text) {
  TEngineOptions options = TEngineOptions::HeadlessOnly(true, true);
  options.FunctionTable = true;
  THeadlessNeighbours& n = *StartEngine(options).Neighbours;
  ReleaseProblemModel();
  CreateMainProgramRecord();
  n.Editor.SetText(text);
  return n;
}

// Compiles the Equations text as a Check does (nothing is solved).
inline TCompileOutcome CheckCompile() {
  TCompileRequest check;
  check.Mode = qor::commands::ProgramRunMode();
  check.CheckOnly = true;
  return CompileProgram(OpenProblemRecords, check);
}

// Times compiles of the Equations text into an empty problem (the clearing is not timed); `items`
// is what one compile processes (lines or terms).
inline void TimeFreshCompiles(benchmark::State& state, std::int64_t items) {
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseProblemModel();
    OpenProblemRecords.ReusableEquations.Clear();
    CreateMainProgramRecord();
    state.ResumeTiming();
    if (CheckCompile().Result != 0) state.SkipWithError("compile failed");
  }
  state.SetItemsProcessed(state.iterations() * items);
}

}  // namespace qor::bench
