// External functions against user FUNCTIONs.
//
// CallCost/External, CallCost/InProcess, CallCost/Function and CallCost/Inline evaluate one equation
// y = g(x) + 0*y with g(a) = a^2 written four ways: the external function EXTSQ of the test library
// EXTSQ.dlf run in its own process (as the program runs it), the same function called inside the program
// (the engine option ExternalRoutinesInProcess), the FUNCTION sq(a) of the Equations, and the expression
// x*x. x changes before every evaluation, so every call reaches the routine (a FUNCTION's cache of its
// last call never answers). The time per iteration is the cost of one evaluation; less the Inline figure
// it is the cost of one call, and External less InProcess is the cost of the trip to the library's
// process and back.
//
// BlockSolve/External, BlockSolve/InProcess and BlockSolve/Function compile and solve the same cyclic
// block of 1,000 equations, x[i] + 0.001*g(x[i+1]) = 1 (x[1001] is x[1]), with g the external function
// (in its process and inside the program) and the FUNCTION; Calls counts the external function's calls
// per solve.
#include <benchmark/benchmark.h>

#include "compile_setup.h"

#include <string>

#include "commands/program_mode.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "solver/evaluator.h"
#include "core/progress_dialog.h"

namespace {

constexpr int BlockSize = 1000;
enum Kind { External = 0, Function = 1, Inline = 2, InProcess = 3 };

bool IsExternal(Kind kind) { return kind == External || kind == InProcess; }

bool LoadTestLibrary(benchmark::State& state) {
  qor::ReleaseExternalRoutines();
  qor::ErrorNumber = 0;
  qor::LoadLibraryFile(std::string(QOR_EXTERNAL_TEST_DIR) + "/EXTSQ.dlf");
  if (qor::ErrorNumber == 0) return true;
  state.SkipWithError("EXTSQ.dlf was not loaded");
  return false;
}

long ExternalCalls() {
  return qor::ExternalFunctions.empty() ? 0 : static_cast<long>(qor::ExternalFunctions.front()->CallCount);
}

const char* const FunctionText = "FUNCTION sq(a)\r\n  sq := a*a\r\nEND\r\n";

void CallCost(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  qor::ExternalRoutinesInProcess = kind == InProcess;
  const std::string call = IsExternal(kind) ? "EXTSQ(x)" : kind == Function ? "sq(x)" : "x*x";
  // The engine's start forgets loaded libraries: the test library is loaded after it.
  qor::bench::StartWithData(std::string(kind == Function ? FunctionText : "") + "y = " + call + " + 0*y\r\n");
  if (IsExternal(kind) && !LoadTestLibrary(state)) return;
  qor::CompileAndSolve(true, qor::commands::ProgramRunMode());
  qor::ErrorNumber = 0;
  qor::TEquationRecord* e = qor::MainModule->FirstEquation.get();
  const std::int32_t x = qor::LookupVariable(*qor::MainModule, "x");
  if (e == nullptr || x <= 0) {
    state.SkipWithError("the equation was not compiled");
    return;
  }
  qor::TVariableInfo* vx = qor::MainModule->Variable(x);
  long double value = 1;
  for (auto _ : state) {
    value += 1e-9L;
    vx->Value = value;
    benchmark::DoNotOptimize(qor::EvaluateEquation(e, 0, qor::MainModule));
  }
  if (qor::ErrorNumber != 0) state.SkipWithError("the evaluation failed");
  qor::ReleaseExternalRoutines();
  qor::ExternalRoutinesInProcess = false;
}

std::string BlockText(const std::string& call) {
  return "DUPLICATE i = 1, " + std::to_string(BlockSize - 1) + "\r\n  x[i] + 0.001*" + call +
         "(x[i+1]) = 1\r\nEND\r\nx[" + std::to_string(BlockSize) + "] + 0.001*" + call + "(x[1]) = 1\r\n";
}

void BlockSolve(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  qor::ExternalRoutinesInProcess = kind == InProcess;
  qor::bench::StartWithData(IsExternal(kind) ? BlockText("EXTSQ") : FunctionText + BlockText("sq"));
  if (IsExternal(kind) && !LoadTestLibrary(state)) return;
  long calls = 0;
  for (auto _ : state) {
    const long before = ExternalCalls();
    qor::CompileAndSolve(false, qor::commands::ProgramRunMode());
    if (qor::ErrorNumber != 0) state.SkipWithError("the block was not solved");
    calls += ExternalCalls() - before;
    qor::ReleaseProgressDlg();
  }
  if (IsExternal(kind)) state.counters["Calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
  qor::ReleaseExternalRoutines();
  qor::ExternalRoutinesInProcess = false;
}

}  // namespace

BENCHMARK(CallCost)->Arg(External)->Arg(InProcess)->Arg(Function)->Arg(Inline);
BENCHMARK(BlockSolve)->Arg(External)->Arg(InProcess)->Arg(Function)->Unit(benchmark::kMillisecond);
