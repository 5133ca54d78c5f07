// What a Min/Max search costs: the number of objective evaluations (each a whole solve of the model) per
// test problem and method, and the time of a 10-variable search on a model of 200 equations. Each
// benchmark compiles the problem and runs the search as the Min/Max command does; the counter
// "evaluations" is the evaluation count of the last run's search (the golden section search spends one per step, the
// gradient of the variable metric method 2n).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "driver/solve_dispatch.h"
#include "platform/headless.h"
#include "solver/minmax.h"
#include "core/progress_dialog.h"
#include "solver/solve_drivers.h"
#include "../tests/program_mode_for_tests.h"

namespace {

using namespace qor;

TMinMaxRequest g_request;
// The state a search ended in, kept by the last search of a run only (the copy is no part of a
// search's cost).
TMinMaxSearch g_final;
bool g_keepFinal = false;

bool RunRequest(TCalculationClock& clock, const TRunMode& mode) {
  return RunMinMaxSearchFor(g_request, clock, g_keepFinal ? &g_final : nullptr, mode);
}

std::string OneVariable() { return "f = (x-2)^2 + 1\n"; }
std::string TwoVariables() { return "f = (x-1)^2 + (y+2)^2\n"; }
std::string Rosenbrock() { return "f = 100*(y - x^2)^2 + (1 - x)^2\n"; }
std::string PipeDiameter() {
  std::ifstream in(std::string(QOR_SOURCE_DATA_DIR) + "/../examples/pipe_diameter_design.eqn", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 10 independent variables x1..x10, each driving a chain of 18 nonlinear equations and one implicit
// equation, and the objective summed in 10 equations: a sum of squares with a coupling of neighbouring
// x. 200 equations in all.
std::string LargeModel() {
  std::string text;
  for (int k = 1; k <= 10; ++k) {
    const std::string K = std::to_string(k);
    text += "z" + K + "_1 = x" + K + "\n";
    for (int j = 2; j <= 18; ++j)
      text += "z" + K + "_" + std::to_string(j) + " = 0.5*z" + K + "_" + std::to_string(j - 1) + " + 0.5*x" + K +
              " + 0.1*sin(z" + K + "_" + std::to_string(j - 1) + ")\n";
    text += "w" + K + "^3 + w" + K + " = z" + K + "_18\n";
    std::string term = "(w" + K + " - " + std::to_string(0.5 + 0.1 * k) + ")^2";
    if (k < 10) term += " + 0.05*(x" + K + " - x" + std::to_string(k + 1) + ")^2";
    const std::string sum = k == 10 ? "cost" : "s" + K;
    text += sum + " = " + (k == 1 ? std::string() : "s" + std::to_string(k - 1) + " + ") + term + "\n";
  }
  return text;
}

void Search(benchmark::State& state, const std::string& text, const TMinMaxRequest& request) {
  TEngineOptions options;
  options.DataFolder = QOR_SOURCE_DATA_DIR;
  const TEngine& engine = StartEngine(options);
  DispatchWindows().RunMinMax = &RunRequest;
  test_support::SetProgramSilent(true);
  g_request = request;
  g_request.MaxFunctionCalls = MaxFunctionCallLimit;
  std::int64_t evaluations = 0;
  double objective = 0;
  std::int64_t done = 0;
  for (auto _ : state) {
    g_keepFinal = ++done == static_cast<std::int64_t>(state.max_iterations);
    ErrorNumber = 0;
    AbortRequested = false;
    engine.Neighbours->Editor.SetText(text);
    CompileAndSearch({}, qor::commands::ProgramRunMode());
    if (ErrorNumber > 0) {
      state.SkipWithError(("search failed with message " + std::to_string(ErrorNumber)).c_str());
      break;
    }
    objective = static_cast<double>(MainModule->Variable(MinMaxSettings.ObjectiveVar)->Value);
  }
  evaluations = g_final.Tally.Calls;
  g_keepFinal = false;
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["objective"] = objective;
  DispatchWindows().RunMinMax = &RunMinMaxSearch;
  test_support::SetProgramSilent(false);
}

TMinMaxRequest Request(const std::string& objective, std::vector<TMinMaxRequest::TIndependent> vars, int method,
                       Extended tolerance = 1E-6L) {
  TMinMaxRequest r;
  r.Objective = objective;
  r.Independents = std::move(vars);
  r.Method = static_cast<std::int16_t>(method);
  r.Tolerance = tolerance;
  return r;
}

void BM_OneVariableGolden(benchmark::State& state) { Search(state, OneVariable(), Request("f", {{"x", 0, 5, 1}}, 1)); }
void BM_OneVariableQuadratic(benchmark::State& state) { Search(state, OneVariable(), Request("f", {{"x", 0, 5, 1}}, 2)); }
void BM_TwoVariablesDirect(benchmark::State& state) {
  Search(state, TwoVariables(), Request("f", {{"x", -5, 5, 3}, {"y", -5, 5, 4}}, 1));
}
void BM_TwoVariablesMetric(benchmark::State& state) {
  Search(state, TwoVariables(), Request("f", {{"x", -5, 5, 3}, {"y", -5, 5, 4}}, 2));
}
void BM_RosenbrockDirect(benchmark::State& state) {
  Search(state, Rosenbrock(), Request("f", {{"x", -2, 2, -1.2}, {"y", -1, 3, 1}}, 1));
}
void BM_RosenbrockMetric(benchmark::State& state) {
  Search(state, Rosenbrock(), Request("f", {{"x", -2, 2, -1.2}, {"y", -1, 3, 1}}, 2));
}
void BM_PipeDiameterGolden(benchmark::State& state) {
  Search(state, PipeDiameter(), Request("cost", {{"D", 0.05, 0.5, 0.2}}, 1));
}
void BM_PipeDiameterQuadratic(benchmark::State& state) {
  Search(state, PipeDiameter(), Request("cost", {{"D", 0.05, 0.5, 0.2}}, 2));
}
std::vector<TMinMaxRequest::TIndependent> TenVariables() {
  std::vector<TMinMaxRequest::TIndependent> vars;
  for (int k = 1; k <= 10; ++k) vars.push_back({"x" + std::to_string(k), -3, 3, 0.5});
  return vars;
}
void BM_TenVariables200EquationsDirect(benchmark::State& state) { Search(state, LargeModel(), Request("cost", TenVariables(), 1, 1E-5L)); }
void BM_TenVariables200EquationsMetric(benchmark::State& state) { Search(state, LargeModel(), Request("cost", TenVariables(), 2, 1E-5L)); }

BENCHMARK(BM_OneVariableGolden)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneVariableQuadratic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoVariablesDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoVariablesMetric)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RosenbrockDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RosenbrockMetric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipeDiameterGolden)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipeDiameterQuadratic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenVariables200EquationsDirect)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TenVariables200EquationsMetric)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
