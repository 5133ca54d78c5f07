// What users wait for in the solver: a large nonlinear block (a 2-D conduction grid with a radiation
// term at each node), a long chain of explicit equations (one block each), and the evaluation of one
// typical equation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver/evaluator_slots.h"
#include "solver/newton_solver.h"
#include "core/progress_dialog.h"
#include "solver/solve_drivers.h"
#include "solver/solver_numerics.h"
#include "solver/structure_cache.h"

// Heap allocations counted while a benchmark runs (the evaluator must make none).
#include "allocation_counter.h"

namespace {

using namespace qor;

// Builds the main program's equations from code words.
class TBuilder {
 public:
  TBuilder() {
    StartEngine(TEngineOptions::HeadlessOnly(false, true));
    CreateMainProgramRecord();
    ErrorNumber = 0;
    AbortRequested = false;
    StopCriteria = TStopCriteria{};
    tail_ = &MainModule->FirstEquation;
  }
  ~TBuilder() {
    ModuleList.clear();
    MainModule = nullptr;
  }
  std::int32_t NewVariable(const std::string& name, Extended guess) {
    const std::int32_t k = AppendVariable(*MainModule, name);
    TVariableInfo& v = *MainModule->Variable(k);
    v.Guess = guess;
    v.UnknownNo = ++MainModule->UnknownCount;
    MainModule->Unknowns[static_cast<std::size_t>(v.UnknownNo)] = static_cast<std::int16_t>(k);
    return k;
  }
  TEquationRecord* Begin() {
    auto record = std::make_unique<TEquationRecord>();
    TEquationRecord* e = record.get();
    *tail_ = std::move(record);
    tail_ = &e->Next;
    current_ = e;
    ++MainModule->EquationCount;
    return e;
  }
  // Code words of the equation Begin made last.
  void Var(std::int32_t k) {
    EmitCode(current_, CodeVariable);
    EmitCode(current_, k);
  }
  void Op(std::int32_t op) { EmitCode(current_, op); }
  void Const(Extended c) { AddConstant(current_, c); }

 private:
  std::unique_ptr<TEquationRecord>* tail_ = nullptr;
  TEquationRecord* current_ = nullptr;
};

// n x n interior nodes of a plate held at 300 K on three edges and 400 K on the fourth:
// 4 T - (sum of neighbours) + c (T^4 - 300^4) = q at each node, all in one block.
void BuildGrid(TBuilder& b, int n) {
  std::vector<std::int32_t> t(static_cast<std::size_t>(n * n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      t[static_cast<std::size_t>(i * n + j)] = b.NewVariable("T" + std::to_string(i) + "_" + std::to_string(j), 300);
  const Extended c = 2E-9L, q = 5;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      b.Begin();
      const std::int32_t self = t[static_cast<std::size_t>(i * n + j)];
      b.Const(4);
      b.Var(self);
      b.Op(OpTimes);
      auto neighbour = [&](int a, int d, Extended boundary) {
        if (a < 0 || a >= n || d < 0 || d >= n)
          b.Const(boundary);
        else
          b.Var(t[static_cast<std::size_t>(a * n + d)]);
        b.Op(OpMinus);
      };
      neighbour(i - 1, j, 400);
      neighbour(i + 1, j, 300);
      neighbour(i, j - 1, 300);
      neighbour(i, j + 1, 300);
      b.Const(c);
      b.Var(self);
      b.Const(4);
      b.Op(OpPower);
      b.Const(8.1E9L);
      b.Op(OpMinus);
      b.Op(OpTimes);
      b.Op(OpPlus);
      b.Const(q);
      b.Op(OpEquals);
    }
}

void BM_NonlinearGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::int64_t fill = 0;
  std::int32_t iterations = 0, blocks = 0;
  double solveSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TBuilder b;
    BuildGrid(b, n);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    SetValuesFromGuesses();
    BlockEquationSets();
    SolveBlockRange(*MainModule, -1, 32766);
    solveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ErrorNumber != 0) state.SkipWithError(("error " + std::to_string(ErrorNumber)).c_str());
    iterations = MainModule->IterationCount;
    blocks = MainModule->BlockCount;
    MainModule->RangeFirst = 1;
    MainModule->RangeLast = MainModule->UnknownCount;
    fill = CountFillIn(*MainModule);
    state.PauseTiming();
    FreeOccurrenceLists();
    state.ResumeTiming();
  }
  state.counters["unknowns"] = n * n;
  state.counters["blocks"] = blocks;
  state.counters["newton_iterations"] = iterations;
  state.counters["fill_in"] = static_cast<double>(fill);
  state.counters["s_per_iteration"] = solveSeconds / static_cast<double>(state.iterations()) / (iterations > 0 ? iterations : 1);
}
BENCHMARK(BM_NonlinearGrid)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// x1 = 1, x_k = 0.5 x_(k-1) + 1: 10,000 one-row blocks.
void BuildChain(TBuilder& b, int n) {
  std::int32_t previous = 0;
  for (int k = 1; k <= n; ++k) {
    const std::int32_t x = b.NewVariable("x" + std::to_string(k), 1);
    b.Begin();
    b.Var(x);
    if (previous == 0) {
      b.Const(1);
    } else {
      b.Const(0.5L);
      b.Var(previous);
      b.Op(OpTimes);
      b.Const(1);
      b.Op(OpPlus);
    }
    b.Op(OpEquals);
    previous = x;
  }
}

void BM_ChainDecomposition(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBuilder b;
    BuildChain(b, 10000);
    state.ResumeTiming();
    BlockEquationSets();
    benchmark::DoNotOptimize(MainModule->BlockCount);
    state.PauseTiming();
    if (MainModule->BlockCount != 10000) state.SkipWithError("wrong block count");
    FreeOccurrenceLists();
    state.ResumeTiming();
  }
  state.counters["blocks"] = 10000;
}
BENCHMARK(BM_ChainDecomposition)->Unit(benchmark::kMillisecond);

// The block decomposition of the 100 x 100 grid (one block of 10,000 unknowns): made afresh, and asked
// for again while the structure stands (the second decomposition of a solve), when it is kept.
void BM_GridDecomposition(benchmark::State& state) {
  const bool again = state.range(0) != 0;
  TBuilder b;
  BuildGrid(b, 100);
  std::int64_t kept = 0;
  for (auto _ : state) {
    if (!again) {
      state.PauseTiming();
      FreeOccurrenceLists();
      state.ResumeTiming();
    }
    BlockEquationSets();
    benchmark::DoNotOptimize(MainModule->BlockCount);
  }
  if (const TStructureCache* cache = FindStructureCache(*MainModule)) kept = cache->DecompositionsKept;
  if (MainModule->BlockCount != 1) state.SkipWithError("wrong block count");
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_GridDecomposition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChainSolve(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBuilder b;
    BuildChain(b, 10000);
    SetValuesFromGuesses();
    BlockEquationSets();
    state.ResumeTiming();
    SolveBlockRange(*MainModule, -1, 32766);
    state.PauseTiming();
    if (ErrorNumber != 0) state.SkipWithError(("error " + std::to_string(ErrorNumber)).c_str());
    FreeOccurrenceLists();
    state.ResumeTiming();
  }
  state.counters["blocks"] = 10000;
}
BENCHMARK(BM_ChainSolve)->Unit(benchmark::kMillisecond);

// h = a x^2 + b x + c - sin(abs(x)) exp(-x/d) + (x + a)/(x + b) c: 40 code words.
void BM_EvaluateEquation(benchmark::State& state) {
  TBuilder b;
  const std::int32_t x = b.NewVariable("x", 1.25L), h = b.NewVariable("h", 1);
  TEquationRecord* e = b.Begin();
  const Extended a = 1.5L, bb = 2.5L, c = 0.75L, d = 3;
  b.Var(h);                                                     // 2
  b.Const(a);                                                   // 3
  b.Var(x); b.Const(2); b.Op(OpPower);          // 7
  b.Op(OpTimes);                                                // 8
  b.Const(bb); b.Var(x); b.Op(OpTimes);         // 12
  b.Op(OpPlus);                                                 // 13
  b.Const(c); b.Op(OpPlus);                             // 15
  b.Var(x); EmitCode(e, TokenAbs); EmitCode(e, TokenSin);             // 19
  b.Var(x); b.Op(OpNegate); b.Const(d); b.Op(OpDivide); EmitCode(e, TokenExp);  // 25
  b.Op(OpTimes); b.Op(OpMinus);                         // 27
  b.Var(x); b.Const(a); b.Op(OpPlus);           // 31
  b.Var(x); b.Const(bb); b.Op(OpPlus);          // 35
  b.Op(OpDivide); b.Const(c); b.Op(OpTimes);    // 38
  b.Op(OpPlus);                                                 // 39
  b.Op(OpEquals);                                               // 40
  if (e->CodeCount != 40) state.SkipWithError("the equation is not 40 words long");
  UnitSettings.AngleFactor = 1;
  EvaluateEquation(e, 0, MainModule);
  if (ErrorNumber != 0) state.SkipWithError("evaluation failed");
  const long before = g_allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvaluateEquation(e, 0, MainModule));
  }
  state.counters["heap_allocations"] = static_cast<double>(g_allocations.load() - before);
  state.counters["code_words"] = e->CodeCount;
}
BENCHMARK(BM_EvaluateEquation)->Iterations(1000000);

// The middle node of a 3 x 3 grid (four variable neighbours) with its values at the guesses, and its slot
// code with the storage the code points into (Made: the code could be made).
struct TGridMiddleNode {
  TBuilder Builder;
  TEquationRecord* Equation = nullptr;
  TSlotCode Code;
  std::vector<std::int32_t> Integers;
  std::vector<TSlotStep> Steps;
  std::vector<std::uint64_t> Reads;
  bool Made = false;

  TGridMiddleNode() {
    BuildGrid(Builder, 3);
    SetValuesFromGuesses();
    Equation = MainModule->FirstEquation.get();
    for (int k = 0; k < 4 && Equation != nullptr; ++k) Equation = Equation->Next.get();
    Made = Equation != nullptr && MakeSlotCode(*Equation, *MainModule, Code, Integers, Steps, Reads);
  }

  // The slot-code benchmarks run only on a made code; without one the benchmark is skipped with a reason.
  bool SlotCodeReady(benchmark::State& state) const {
    if (!Made) state.SkipWithError("no slot code for the middle node");
    return Made;
  }
};

// One interior node of the grid: 4 T - (four neighbours) + c (T^4 - 300^4) = q, as the solver evaluates it
// for a residual or a partial derivative; the time per code word is what a large grid pays per word.
void BM_EvaluateGridEquation(benchmark::State& state) {
  TGridMiddleNode node;
  TEquationRecord* e = node.Equation;
  if (e == nullptr) {
    state.SkipWithError("no middle node");
    return;
  }
  EvaluateEquation(e, 0, MainModule);
  if (ErrorNumber != 0) state.SkipWithError("evaluation failed");
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateEquation(e, 0, MainModule));
  state.counters["code_words"] = e->CodeCount;
  state.counters["ns_per_word"] = benchmark::Counter(static_cast<double>(state.iterations()) * e->CodeCount,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvaluateGridEquation);

// The middle node of the grid through its slot code, as the Newton solve evaluates a residual.
void BM_EvaluateGridEquationSlots(benchmark::State& state) {
  TGridMiddleNode node;
  if (!node.SlotCodeReady(state)) return;
  TEquationRecord* e = node.Equation;
  const TSlotCode& code = node.Code;
  TSolveContext context;
  context.Unit = MainModule;
  EvaluateEquation(e, code, context);
  if (ErrorNumber != 0) state.SkipWithError("evaluation failed");
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateEquation(e, code, context));
}
BENCHMARK(BM_EvaluateGridEquationSlots);

// The five runs of the middle node's derivatives made together: on the code words (0) and on the slot
// code (1), each lane with one of the node's variables one step up.
void BM_GridRowLanes(benchmark::State& state) {
  TGridMiddleNode node;
  if (!node.SlotCodeReady(state)) return;
  TEquationRecord* e = node.Equation;
  const TSlotCode& code = node.Code;
  TLaneRuns lanes;
  lanes.Count = code.VariableCount;
  for (int l = 0; l < lanes.Count; ++l) {
    const std::size_t li = static_cast<std::size_t>(l);
    lanes.Variables[li] = code.Variables[l];
    lanes.Values[li] = MainModule->Variable(code.Variables[l])->Value * 1.00001L;
  }
  const bool slots = state.range(0) == 1;
  if (!(slots ? EvaluateLanes(*e, MainModule, code, lanes) : EvaluateLanes(*e, MainModule, lanes))) state.SkipWithError("the lanes were refused");
  for (auto _ : state) benchmark::DoNotOptimize(slots ? EvaluateLanes(*e, MainModule, code, lanes) : EvaluateLanes(*e, MainModule, lanes));
  state.counters["lanes"] = lanes.Count;
}
BENCHMARK(BM_GridRowLanes)->Arg(0)->Arg(1);

// The residual with the floating-point status test around it, as the solver calls it.
void BM_EvaluateResidual(benchmark::State& state) {
  TBuilder b;
  const std::int32_t x = b.NewVariable("x", 2);
  TEquationRecord* e = b.Begin();
  b.Var(x); b.Var(x); b.Op(OpTimes); b.Const(4); b.Op(OpEquals);
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateResidual(e, 0, MainModule));
}
BENCHMARK(BM_EvaluateResidual);

}  // namespace
