// 1,000 macro lines (500 VARINFO guesses, each followed by a SOLVE) run by the macro interpreter, against
// the same 1,000 requests handed to the registry directly. The difference is the interpreter's own cost
// (reading, dispatching and parsing the lines, the log); it should stay under 10 % of the requests.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "commands/command_requests.h"
#include "../tests/headless_commands_for_tests.h"
#include "commands/macro_interpreter.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "driver/engine.h"
#include "../tests/program_mode_for_tests.h"

namespace {

using namespace qor;
using namespace qor::commands;

constexpr int kPairs = 500;
constexpr const char* kProblem =
    "x^3 + y = 20\r\ny = 2*x + z\r\nz = sin(x) + 1\r\n";

// Prepares the same work in two forms, Lines as macro text and Requests already parsed, so both
// benchmarks run an identical sequence against one registry and one loaded problem.
struct TSetup {
  TCommandRegistry Registry;
  std::vector<std::string> Lines;
  std::vector<TCommandRequest> Requests;
  TSetup() {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    engine.Neighbours->Editor.CharacterLimit = false;
    RegisterHeadlessCommands(Registry, engine.Neighbours->Editor);
    test_support::SetProgramSilent(true);
    engine.Neighbours->Editor.SetText(kProblem);
    for (int i = 0; i < kPairs; ++i) {
      // The guess cycles through 1, 2, 3, 1 and so on, so two successive solves are never given
      // the same guess.
      Lines.push_back("VARINFO x GUESS=" + std::to_string(1 + i % 3));
      Lines.push_back("SOLVE");
    }
    // Parsing happens here, outside any timed loop, so the direct benchmark carries none of its
    // cost. Silent is set by hand because these requests go to the registry without passing
    // through RunMacroLines.
    for (const std::string& line : Lines) {
      TParsedMacroLine parsed = ParseMacroLine(line);
      parsed.Request.Silent = true;
      Requests.push_back(parsed.Request);
    }
  }
};

TSetup& Setup() {
  // Built on the first call and then shared, so the engine starts once and whichever benchmark
  // runs second finds the problem as the first left it.
  static TSetup setup;
  return setup;
}

void BM_MacroLines(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    // A fresh log for each pass keeps its text from growing with the iteration count.
    std::ostringstream log;
    TMacroRun run;
    run.Registry = &s.Registry;
    run.Log = &log;
    run.SourceName = "bench.qmf";
    const TMacroOutcome outcome = RunMacroLines(s.Lines, run);
    if (!outcome.Completed) state.SkipWithError(outcome.Message.c_str());
    benchmark::DoNotOptimize(log);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(s.Lines.size()));
}
BENCHMARK(BM_MacroLines)->Unit(benchmark::kMillisecond);

void BM_SameRequestsDirect(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    for (const TCommandRequest& request : s.Requests) {
      // ErrorNumber is global, so it is cleared before each request to keep an earlier error from
      // carrying over.
      ErrorNumber = 0;
      if (!s.Registry.Run(request).Ok) state.SkipWithError("a request failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(s.Requests.size()));
}
BENCHMARK(BM_SameRequestsDirect)->Unit(benchmark::kMillisecond);

}  // namespace
