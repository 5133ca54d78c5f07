// User routines and DUPLICATE loops.
//
// DuplicateCompile/N compiles DUPLICATE i=1,N over a two-statement body (2N equations, N variables) into an
// empty problem; PeakBytes is the largest amount of heap memory held during the compile (the text,
// the records and the variable table). Time per pass should stay flat as N grows.
//
// CachedCall evaluates y = f(x) with x unchanged: every call after the first is answered from the
// routine's locals (one comparison of the input). FreshCall alternates x, so every call runs the body.
// InlineBaseline evaluates y = x*x + 1 with no call: CachedCall less InlineBaseline is the cost of a call
// answered from the cache.
//
// BlockOf200 solves a cyclic block of 200 unknowns whose every equation calls the same FUNCTION; it
// reports the calls made, the body runs, and the runs a cache of the last call must make (the calls
// whose input differs from the one before).
#include <benchmark/benchmark.h>

#include "driver/problem_records.h"
#include "commands/program_mode.h"
#include "compile_setup.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <string>

#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "core/function_table.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "solver/evaluator.h"
#include "core/progress_dialog.h"

// Heap bytes in use and their peak (operator new of this program).
std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_peakBytes{0};

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const long long live = g_liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                         static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peakBytes.load();
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

void DuplicateCompile(benchmark::State& state) {
  const auto n = state.range(0);
  const std::string text =
      "DUPLICATE i = 1, " + std::to_string(n) + "\r\n  X[i] = 2*i\r\n  X[i] + 1 = 2*i + 1\r\nEND\r\n";
  qor::bench::StartWithData(text);
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qor::ReleaseProblemModel();
    qor::OpenProblemRecords.ReusableEquations.Clear();
    qor::CreateMainProgramRecord();
    const long long before = g_liveBytes.load();
    g_peakBytes.store(before);
    state.ResumeTiming();
    if (qor::bench::CheckCompile().Result != 0) state.SkipWithError("compile failed");
    state.PauseTiming();
    peak = g_peakBytes.load() - before;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);  // passes
  state.counters["PeakBytes"] = static_cast<double>(peak);
  state.counters["BytesPerPass"] = static_cast<double>(peak) / static_cast<double>(n);
}

qor::TEquationRecord* EquationOf(const std::string& text) {
  for (qor::TEquationRecord* e = qor::MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->Text.find(text) != std::string::npos) return e;
  return nullptr;
}

void Call(benchmark::State& state, bool alternate) {
  qor::bench::StartWithData("FUNCTION f(a)\r\nf := a*a + 1\r\nEND\r\ny = f(x)\r\n");
  if (qor::bench::CheckCompile().Result != 0) state.SkipWithError("compile failed");
  qor::TEquationRecord* e = EquationOf("f(x)");
  const std::int32_t x = qor::LookupVariable(*qor::MainModule, "x");
  if (e == nullptr || x <= 0) {
    state.SkipWithError("no equation");
    return;
  }
  qor::TVariableInfo* v = qor::MainModule->Variable(x);
  v->Value = 2;
  long long k = 0;
  for (auto _ : state) {
    if (alternate) v->Value = (++k & 1) != 0 ? 2 : 3;
    benchmark::DoNotOptimize(qor::EvaluateEquation(e, 0, qor::MainModule));
  }
  const qor::TRoutineRecord* f = qor::RoutineTable[1].get();
  state.counters["BodyRuns"] = f != nullptr ? f->CallCount : 0;
  state.SetItemsProcessed(state.iterations());
}

void CachedCall(benchmark::State& state) { Call(state, false); }

// The same equation with the function's body written in place: what the evaluation costs without a call.
void InlineBaseline(benchmark::State& state) {
  qor::bench::StartWithData("y = x*x + 1\r\n");
  if (qor::bench::CheckCompile().Result != 0) state.SkipWithError("compile failed");
  qor::TEquationRecord* e = EquationOf("x*x");
  if (e == nullptr) {
    state.SkipWithError("no equation");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qor::EvaluateEquation(e, 0, qor::MainModule));
  state.SetItemsProcessed(state.iterations());
}
void FreshCall(benchmark::State& state) { Call(state, true); }

// Counts the calls of token 208 and the inputs they carry, then runs the routine-call handler.
qor::TTokenHandler g_callHandler = nullptr;
long long g_calls = 0, g_changes = 0;
qor::Extended g_lastInput = 0;
std::set<qor::Extended> g_inputs;
void CountingCall(qor::TEvaluation& run, std::int32_t token) {
  const qor::Extended input = run.RealTop >= 2 ? run.Real[static_cast<std::size_t>(run.RealTop - 1)] : 0;
  ++g_calls;
  if (g_calls == 1 || input != g_lastInput) ++g_changes;
  g_lastInput = input;
  g_inputs.insert(input);
  g_callHandler(run, token);
}

void BlockOf200(benchmark::State& state) {
  const std::string text =
      "FUNCTION g(a)\r\ng := a/(1 + a^2)\r\nEND\r\n"
      "DUPLICATE i = 1, 199\r\nx[i] = 1 + 0.5*g(x[i+1])\r\nEND\r\nx[200] = 1 + 0.5*g(x[1])\r\n";
  qor::bench::StartWithData(text);
  g_callHandler = qor::GetTokenHandler(qor::TokenUserFunction);
  const qor::TScopedTokenHandler counting(qor::TokenUserFunction, CountingCall);
  long long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qor::ReleaseProblemModel();
    qor::OpenProblemRecords.ReusableEquations.Clear();
    qor::CreateMainProgramRecord();
    g_calls = g_changes = 0;
    g_inputs.clear();
    state.ResumeTiming();
    if (qor::CompileAndSolve(false, qor::commands::ProgramRunMode()).Result > 0) state.SkipWithError("solve failed");
    runs = qor::RoutineTable[1] ? qor::RoutineTable[1]->CallCount : 0;
  }
  qor::ReleaseProgressDlg();
  state.counters["Calls"] = static_cast<double>(g_calls);
  state.counters["BodyRuns"] = static_cast<double>(runs);
  state.counters["InputChanges"] = static_cast<double>(g_changes);
  state.counters["DistinctInputs"] = static_cast<double>(g_inputs.size());
}

BENCHMARK(DuplicateCompile)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(InlineBaseline);
BENCHMARK(CachedCall);
BENCHMARK(FreshCall);
BENCHMARK(BlockOf200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
