#include "solver/block_solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/warnings.h"
#include "solver/solver_numerics.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::DenseSolve;
using testing_support::TMatrixBlock;
using testing_support::TProblem;

// A block of n rows, each with an equation record of its own (so that a report can name one), holding
// the matrix of a 2-D grid (n = side^2, five-point stencil with unsymmetric values) whose last row is
// replaced by `factor` times row `copy` plus `offset` on its diagonal when `copy` > 0.
struct TGridBlock {
  TGridBlock(TProblem& p, std::int32_t side, std::int32_t copy = 0, Extended factor = 1, Extended offset = 0)
      : n(side * side), block(p, n) {
    for (std::int32_t r = 1; r <= n; ++r) {
      equations.push_back(std::make_unique<TEquationRecord>());
      equations.back()->Text = "row " + std::to_string(r);
    }
    auto set = [&](std::int32_t r, std::int32_t c, Extended v) {
      block.Set(r, c, v);
      block.Node(r, c)->Equation = equations[static_cast<std::size_t>(r - 1)].get();
    };
    for (std::int32_t i = 0; i < side; ++i)
      for (std::int32_t j = 0; j < side; ++j) {
        const std::int32_t r = i * side + j + 1;
        if (copy > 0 && r == n) continue;
        set(r, r, 4.5L + 0.001L * r);
        if (i > 0) set(r, r - side, -1.25L);
        if (i < side - 1) set(r, r + side, -0.75L);
        if (j > 0) set(r, r - 1, -1);
        if (j < side - 1) set(r, r + 1, -1.1L);
      }
    if (copy > 0) {
      for (std::int32_t c = 1; c <= n; ++c)
        if (const Extended v = block.At(copy, c); v != 0) set(n, c, factor * v);
      if (block.At(n, n) != 0 || offset != 0) {
        set(n, n, block.At(n, n) + offset);
        block.Node(n, n)->Derivative = block.At(n, n);
      } else {
        // A structural diagonal whose value is 0.
        AddOccurrence(block.m, n, n, n, equations.back().get())->Derivative = 0;
      }
    }
  }
  std::vector<Extended> Rhs() const {
    std::vector<Extended> v(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 1; i <= n; ++i) v[static_cast<std::size_t>(i)] = std::sin(static_cast<Extended>(i));
    return v;
  }
  std::int32_t n;
  TMatrixBlock block;
  std::vector<std::unique_ptr<TEquationRecord>> equations;
};

TEST(BlockSolve, LargeBlockGoesThroughTheSparseLUAndMatchesTheDenseSolve) {
  TProblem p;
  TGridBlock g(p, 20);  // 400 unknowns
  const std::vector<Extended> rhs = g.Rhs();
  const std::vector<Extended> reference = DenseSolve(g.block.dense, std::vector<Extended>(rhs.begin() + 1, rhs.end()), g.n);
  TNewtonWork work;
  TBlockSolve solve(p.M(), 1, work);
  std::vector<Extended> v = rhs;
  for (int iteration = 0; iteration < 2; ++iteration) {
    v = rhs;
    solve.SolveLinear(v.data());
    ASSERT_EQ(ErrorNumber, 0);
  }
  EXPECT_EQ(solve.Linear.Factorisations, 2);
  EXPECT_EQ(solve.Linear.Fallbacks, 0);
  Extended largest = 0, error = 0;
  for (std::int32_t i = 1; i <= g.n; ++i) {
    largest = std::max(largest, std::fabs(reference[static_cast<std::size_t>(i - 1)]));
    error = std::max(error, std::fabs(v[static_cast<std::size_t>(i)] - reference[static_cast<std::size_t>(i - 1)]));
  }
  EXPECT_LT(static_cast<double>(error / largest), 1E-15);
  // The nodes keep the Jacobian (no factors written into them, no fill-in nodes made).
  EXPECT_EQ(CountFillIn(p.M()), 0);
  for (std::int32_t r = 1; r <= g.n; ++r)
    for (TOccurrenceNode* node = p.M().RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      ASSERT_EQ(node->Derivative, g.block.At(node->Row, node->Column));
  EXPECT_GT(static_cast<double>(solve.LastPivot), 1E-10);
}

TEST(BlockSolve, ValuesThatLeaveTheMatchedDiagonalAreMatchedAgainAndReadFromTheirNodes) {
  // The first Jacobian is dominated by its diagonal. In the second, neighbouring rows swap their large
  // entries and the diagonal is 0: the rows are matched and ordered once more, and the factorisation
  // reads the new values from the nodes in the new order of the entries.
  constexpr std::int32_t side = 20;
  TProblem p;
  TGridBlock g(p, side);
  TNewtonWork work;
  TBlockSolve solve(p.M(), 1, work);
  std::vector<Extended> v = g.Rhs();
  solve.SolveLinear(v.data());
  ASSERT_EQ(ErrorNumber, 0);
  auto entry = [&](std::int32_t r, std::int32_t c) -> Extended& {
    return g.block.dense[static_cast<std::size_t>((r - 1) * g.n + (c - 1))];
  };
  for (std::int32_t i = 0; i < side; ++i)
    for (std::int32_t j = 0; j + 1 < side; j += 2) {
      const std::int32_t r = i * side + j + 1;
      entry(r, r) = 0;
      entry(r + 1, r + 1) = 0;
      entry(r, r + 1) = 10 + 0.01L * r;
      entry(r + 1, r) = 9 - 0.01L * r;
    }
  g.block.Reload();
  const std::vector<Extended> rhs = g.Rhs();
  const std::vector<Extended> reference = DenseSolve(g.block.dense, std::vector<Extended>(rhs.begin() + 1, rhs.end()), g.n);
  v = rhs;
  solve.SolveLinear(v.data());
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(solve.Linear.Factorisations, 2);
  EXPECT_EQ(solve.Linear.Fallbacks, 0);
  Extended largest = 0, error = 0;
  for (std::int32_t i = 1; i <= g.n; ++i) {
    largest = std::max(largest, std::fabs(reference[static_cast<std::size_t>(i - 1)]));
    error = std::max(error, std::fabs(v[static_cast<std::size_t>(i)] - reference[static_cast<std::size_t>(i - 1)]));
  }
  EXPECT_LT(static_cast<double>(error / largest), 1E-15);
}

TEST(BlockSolve, ABoundFarAboveTheNormLeavesTheDecisionToTheEstimate) {
  // An upper triangle of ones is well conditioned (its inverse has norm 2), but the bound from the
  // magnitudes of its factors is about 2^n: the estimate decides, and the sparse LU takes the block.
  constexpr std::int32_t n = 220;
  TProblem p;
  TMatrixBlock block(p, n);
  for (std::int32_t r = 1; r <= n; ++r)
    for (std::int32_t c = r; c <= n; ++c) block.Set(r, c, 1);
  std::vector<Extended> v(static_cast<std::size_t>(n) + 1);
  for (std::int32_t i = 1; i <= n; ++i) v[static_cast<std::size_t>(i)] = std::sin(static_cast<Extended>(i));
  const std::vector<Extended> reference = DenseSolve(block.dense, std::vector<Extended>(v.begin() + 1, v.end()), n);
  TNewtonWork work;
  TBlockSolve solve(p.M(), 1, work);
  solve.SolveLinear(v.data());
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(solve.Linear.Factorisations, 1);
  EXPECT_EQ(solve.Linear.Fallbacks, 0);
  for (std::int32_t i = 1; i <= n; ++i)
    EXPECT_NEAR(static_cast<double>(v[static_cast<std::size_t>(i)]), static_cast<double>(reference[static_cast<std::size_t>(i - 1)]), 1E-15);
}

TEST(BlockSolve, ABlockWhoseInverseOverflowsDoubleGoesToTheReferenceElimination) {
  // 1 on the diagonal, -1E10 below it: the factors are sound, but the inverse's entries reach 1E10^219.
  // The solves in double overflow, and the condition estimate must not come out as a small number.
  constexpr std::int32_t n = 220;
  struct TOutcome {
    std::int32_t error = 0;
    std::vector<Extended> values;
    TLinearCounters counters;
  };
  auto run = [](bool throughObject) {
    TProblem p;
    TMatrixBlock block(p, n);
    for (std::int32_t r = 1; r <= n; ++r) {
      if (r > 1) block.Set(r, r - 1, -1E10L);
      block.Set(r, r, 1);
    }
    TOutcome outcome;
    outcome.values.assign(static_cast<std::size_t>(n) + 1, 0);
    outcome.values[1] = 1E-300L;
    if (throughObject) {
      TNewtonWork work;
      TBlockSolve solve(p.M(), 1, work);
      solve.SolveLinear(outcome.values.data());
      outcome.counters = solve.Linear;
    } else {
      Extended lastPivot = 0;
      SolveLinearBlock(p.M(), outcome.values.data(), 1, lastPivot);
    }
    outcome.error = ErrorNumber;
    return outcome;
  };
  const TOutcome fast = run(true), reference = run(false);
  EXPECT_EQ(fast.counters.Factorisations, 0);
  EXPECT_EQ(fast.counters.Fallbacks, 1);
  EXPECT_EQ(fast.error, reference.error);
  for (std::size_t i = 1; i < fast.values.size(); ++i)
    ASSERT_TRUE(fast.values[i] == reference.values[i] || (std::isnan(fast.values[i]) && std::isnan(reference.values[i]))) << i;
}

// What the reference elimination reports for a block, to compare the block-solve object's report with.
struct TReport {
  std::int32_t error;
  std::string equation;
  std::string parameter;
  std::int32_t warnings;
  bool nearlySingular;
};

TReport SolveAndReport(std::int32_t copy, Extended factor, Extended offset, bool throughObject, TLinearCounters* counters) {
  TProblem p;
  TGridBlock g(p, 15, copy, factor, offset);  // 225 unknowns
  std::vector<Extended> v = g.Rhs();
  const std::int32_t lines = WarningLineCount();
  Extended lastPivot = 0;
  if (throughObject) {
    TNewtonWork work;
    TBlockSolve solve(p.M(), 1, work);
    solve.SolveLinear(v.data());
    lastPivot = solve.LastPivot;
    if (counters != nullptr) *counters = solve.Linear;
  } else {
    SolveLinearBlock(p.M(), v.data(), 1, lastPivot);
  }
  TReport report{ErrorNumber, p.M().ProblemEquation != nullptr ? p.M().ProblemEquation->Text : "", MessageParams[1],
                 WarningLineCount() - lines, lastPivot < 1E-10L};
  return report;
}

TEST(BlockSolve, SingularAndNearlySingularBlocksReportExactlyAsTheReferenceElimination) {
  struct TCase {
    const char* what;
    std::int32_t copy;
    Extended factor, offset;
    std::int32_t error;
  };
  const TCase cases[] = {
      {"two equal rows", 100, 1, 0, msg::InconsistencyEncounteredBlockProblem},
      {"a row twice another", 37, 2, 0, msg::InconsistencyEncounteredBlockProblem},
      {"a copy off by 1E-30", 100, 1, 1E-30L, -1},
      {"a copy off by 1E-12", 100, 1, 1E-12L, 0},
  };
  for (const TCase& c : cases) {
    TLinearCounters counters;
    const TReport fast = SolveAndReport(c.copy, c.factor, c.offset, true, &counters);
    const TReport reference = SolveAndReport(c.copy, c.factor, c.offset, false, nullptr);
    EXPECT_EQ(counters.Fallbacks, 1) << c.what;
    EXPECT_EQ(fast.error, reference.error) << c.what;
    if (c.error >= 0) {
      EXPECT_EQ(fast.error, c.error) << c.what;
    }
    EXPECT_EQ(fast.equation, reference.equation) << c.what;
    EXPECT_EQ(fast.parameter, reference.parameter) << c.what;
    EXPECT_EQ(fast.warnings, reference.warnings) << c.what;
    EXPECT_EQ(fast.nearlySingular, reference.nearlySingular) << c.what;
  }
}

TEST(BlockSolve, SmallBlocksKeepTheReferenceElimination) {
  TProblem p;
  TGridBlock g(p, 5);
  TNewtonWork work;
  TBlockSolve solve(p.M(), 1, work);
  std::vector<Extended> v = g.Rhs();
  solve.SolveLinear(v.data());
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(solve.Linear.Factorisations, 0);
  EXPECT_EQ(solve.Linear.Fallbacks, 1);
  EXPECT_GT(CountFillIn(p.M()), 0);
}

}  // namespace
}  // namespace qor
