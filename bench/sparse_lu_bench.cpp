// The linear solve of one Newton iteration on the Jacobian of a conduction grid (2-D five-point and
// 3-D seven-point stencils with a radiation term on the diagonal): the sparse LU (analysis once, then
// factorise + solve per iteration) against the reference elimination on the occurrence lists. Counters:
// fill-in (entries of L and U beyond those of the matrix, explicit zeros of joined supernodes included)
// and, for the sparse LU, multiply-subtracts, the ordering, the supernodes and the largest front.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "solver/block_decomposition.h"
#include "solver/block_solve.h"
#include "solver/solver_numerics.h"
#include "solver/sparse_lu.h"

namespace {

using namespace qor;

struct TGridMatrix {
  std::int32_t n = 0;
  std::vector<std::int32_t> start{0}, columns;
  std::vector<Extended> values;
};

// side^dims nodes; the diagonal 2 dims + 4 c T^3 at T = 300 + a little per node.
TGridMatrix Grid(std::int32_t side, int dims) {
  TGridMatrix m;
  m.n = dims == 2 ? side * side : side * side * side;
  const std::int32_t stride[3] = {1, side, side * side};
  for (std::int32_t r = 0; r < m.n; ++r) {
    const std::int32_t coordinate[3] = {r % side, (r / side) % side, r / (side * side)};
    std::vector<std::int32_t> cols;
    for (int d = 0; d < dims; ++d)
      if (coordinate[d] > 0) cols.push_back(r - stride[d]);
    cols.push_back(r);
    for (int d = 0; d < dims; ++d)
      if (coordinate[d] < side - 1) cols.push_back(r + stride[d]);
    std::sort(cols.begin(), cols.end());
    for (std::int32_t c : cols) {
      m.columns.push_back(c);
      const Extended t = 300 + 0.001L * r;
      m.values.push_back(c == r ? 2 * dims + 4 * 2E-9L * t * t * t : -1);
    }
    m.start.push_back(static_cast<std::int32_t>(m.columns.size()));
  }
  return m;
}

std::vector<Extended> Rhs(std::int32_t n) {
  std::vector<Extended> b(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = std::sin(static_cast<Extended>(i));
  return b;
}

void SparseLU(benchmark::State& state, std::int32_t side, int dims) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TGridMatrix m = Grid(side, dims);
  TSparseLU lu;
  if (!lu.Analyse(m.n, m.start, m.columns, m.values.data())) state.SkipWithError("analysis refused");
  const std::vector<Extended> b = Rhs(m.n);
  for (auto _ : state) {
    if (lu.Factorise(m.values.data()) != TFactorStatus::Factorised) state.SkipWithError("pivot refused");
    std::vector<Extended> x = b;
    lu.Solve(x.data());
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["unknowns"] = m.n;
  state.counters["fill_in"] = static_cast<double>(lu.FillIn());
  state.counters["multiply_subtracts"] = static_cast<double>(lu.MultiplySubtracts());
  state.counters["ordering_colamd"] = lu.Ordering() == TSparseOrdering::Colamd ? 1 : 0;
  state.counters["dissected"] = lu.Dissected() ? 1 : 0;
  state.counters["supernodes"] = lu.Supernodes();
  state.counters["largest_front"] = lu.LargestFront();
}

// The linear work of one Newton iteration as the block solver does it, by stage: the factorisation
// alone, the condition estimate and the bound of the inverse's norm that decide whether the factors are
// used, the refined solve, and the whole iteration (the estimate only when the bound leaves it open).
// The same with the portable kernels (the processor's vector extensions left unused), for the gain of
// the AVX2 path.
enum class TStage { Factorise, Estimate, Bound, Solve, Iteration };

void SparseLUStage(benchmark::State& state, std::int32_t side, int dims, TStage stage,
                   TKernelPath path = TKernelPath::Best) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TGridMatrix m = Grid(side, dims);
  TSparseLU lu;
  lu.SetKernelPath(path);
  if (!lu.Analyse(m.n, m.start, m.columns, m.values.data())) state.SkipWithError("analysis refused");
  if (lu.Factorise(m.values.data()) != TFactorStatus::Factorised) state.SkipWithError("pivot refused");
  const std::vector<Extended> b = Rhs(m.n);
  std::vector<Extended> x = b;
  for (auto _ : state) {
    if (stage == TStage::Factorise || stage == TStage::Iteration) benchmark::DoNotOptimize(lu.Factorise(m.values.data()));
    if (stage == TStage::Estimate) benchmark::DoNotOptimize(lu.InverseNormEstimate());
    if (stage == TStage::Bound) benchmark::DoNotOptimize(lu.InverseNormBound());
    if (stage == TStage::Iteration &&
        lu.InverseNormBound() > TBlockSolve::InverseNormLimit / TBlockSolve::InverseNormBoundMargin)
      benchmark::DoNotOptimize(lu.InverseNormEstimate());
    if (stage == TStage::Solve || stage == TStage::Iteration) {
      std::copy(b.begin(), b.end(), x.begin());
      lu.Solve(x.data());
      benchmark::DoNotOptimize(x.data());
    }
  }
}

void SparseLUAnalyse(benchmark::State& state, std::int32_t side, int dims) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TGridMatrix m = Grid(side, dims);
  for (auto _ : state) {
    TSparseLU lu;
    benchmark::DoNotOptimize(lu.Analyse(m.n, m.start, m.columns, m.values.data()));
  }
}

// Analysing again the pattern of the last analysis (the next run of a table, a later solve of the same
// set): the check and the matching on the values, the ordering and the patterns kept.
void SparseLUAnalyseKept(benchmark::State& state, std::int32_t side, int dims) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TGridMatrix m = Grid(side, dims);
  TSparseLU lu;
  lu.Analyse(m.n, m.start, m.columns, m.values.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(lu.Analyse(m.n, m.start, m.columns, m.values.data()));
    if (!lu.KeptAnalysis()) state.SkipWithError("the analysis was made again");
  }
}

// The reference elimination, as the first Newton iteration meets it: fresh lists, no fill-in yet.
void ReferenceElimination(benchmark::State& state, std::int32_t side, int dims) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TGridMatrix m = Grid(side, dims);
  std::int64_t fill = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CreateMainProgramRecord();
    TModuleRecord& module = *MainModule;
    for (std::int32_t k = 1; k <= m.n; ++k) AppendVariable(module, "T" + std::to_string(k));
    module.UnknownCount = static_cast<std::int16_t>(m.n);
    module.EquationCount = static_cast<std::int16_t>(m.n);
    module.RowHeads.assign(static_cast<std::size_t>(m.n) + 2, nullptr);
    module.ColumnHeads.assign(static_cast<std::size_t>(m.n) + 2, nullptr);
    module.VisitMarks.assign(static_cast<std::size_t>(m.n) + 2, 0);
    for (std::int32_t r = 0; r < m.n; ++r)
      for (std::int32_t k = m.start[static_cast<std::size_t>(r)]; k < m.start[static_cast<std::size_t>(r) + 1]; ++k)
        AddOccurrence(module, r + 1, m.columns[static_cast<std::size_t>(k)] + 1, m.columns[static_cast<std::size_t>(k)] + 1,
                      nullptr)
            ->Derivative = m.values[static_cast<std::size_t>(k)];
    module.RangeFirst = 1;
    module.RangeLast = static_cast<std::int16_t>(m.n);
    module.RangeSize = m.n;
    module.SolvingBlock = 1;
    ErrorNumber = 0;
    std::vector<Extended> v(static_cast<std::size_t>(m.n) + 1);
    const std::vector<Extended> b = Rhs(m.n);
    std::copy(b.begin(), b.end(), v.begin() + 1);
    Extended lastPivot = 0;
    state.ResumeTiming();
    SolveLinearBlock(module, v.data(), 1, lastPivot);
    state.PauseTiming();
    if (ErrorNumber != 0) state.SkipWithError("elimination failed");
    fill = CountFillIn(*MainModule);
    FreeOccurrenceLists();
    ModuleList.clear();
    MainModule = nullptr;
    state.ResumeTiming();
  }
  state.counters["unknowns"] = m.n;
  state.counters["fill_in"] = static_cast<double>(fill);
}

BENCHMARK_CAPTURE(SparseLU, grid2d_100, 100, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLU, grid2d_50, 50, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLU, grid3d_21, 21, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, factorise_grid2d_100, 100, 2, TStage::Factorise)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, estimate_grid2d_100, 100, 2, TStage::Estimate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, bound_grid2d_100, 100, 2, TStage::Bound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, solve_grid2d_100, 100, 2, TStage::Solve)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, iteration_grid2d_100, 100, 2, TStage::Iteration)->Unit(benchmark::kMillisecond);
// The same iteration on the smaller grids of the growth figure (2,500 and about 5,000 unknowns).
BENCHMARK_CAPTURE(SparseLUStage, iteration_grid2d_50, 50, 2, TStage::Iteration)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, iteration_grid2d_71, 71, 2, TStage::Iteration)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, factorise_grid2d_100_portable, 100, 2, TStage::Factorise, TKernelPath::Portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, iteration_grid2d_100_portable, 100, 2, TStage::Iteration, TKernelPath::Portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUStage, factorise_grid3d_21, 21, 3, TStage::Factorise)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUAnalyse, grid2d_100, 100, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUAnalyse, grid3d_21, 21, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUAnalyseKept, grid2d_100, 100, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SparseLUAnalyseKept, grid3d_21, 21, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReferenceElimination, grid2d_100, 100, 2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(ReferenceElimination, grid3d_21, 21, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
