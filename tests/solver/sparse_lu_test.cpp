#include "solver/sparse_lu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "driver/engine.h"
#include "solver/sparse_lu_kernel.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::DenseSolve;

// A square sparse matrix in compressed rows with a dense copy for the reference solve (small n only).
struct TSparseMatrix {
  std::int32_t n = 0;
  std::vector<std::int32_t> start, columns;
  std::vector<Extended> values;

  Extended Row(std::int32_t i, const std::vector<Extended>& x) const {
    Extended s = 0;
    for (std::int32_t k = start[static_cast<std::size_t>(i)]; k < start[static_cast<std::size_t>(i) + 1]; ++k)
      s += values[static_cast<std::size_t>(k)] * x[static_cast<std::size_t>(columns[static_cast<std::size_t>(k)])];
    return s;
  }
  std::vector<Extended> Dense() const {
    std::vector<Extended> a(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t k = start[static_cast<std::size_t>(i)]; k < start[static_cast<std::size_t>(i) + 1]; ++k)
        a[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(columns[static_cast<std::size_t>(k)])] =
            values[static_cast<std::size_t>(k)];
    return a;
  }
};

// Random unsymmetric values on the diagonal and `extra` random entries per row; with `mirrored` every
// extra entry (i, j) has an entry (j, i) as well (a symmetric pattern), else the pattern is strongly
// unsymmetric. With a reach the extra entries lie at most that far from the diagonal (a random graph
// fills almost completely; equations of engineering models couple neighbours). The diagonal is large enough against its row for the diagonal pivots to pass.
TSparseMatrix RandomMatrix(std::int32_t n, int extra, bool mirrored, std::uint64_t seed, std::int32_t reach = 0) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_int_distribution<std::int32_t> index(0, n - 1), near(-reach, reach);
  TSparseMatrix m;
  m.n = n;
  m.start.push_back(0);
  std::vector<std::set<std::int32_t>> pattern(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    pattern[static_cast<std::size_t>(i)].insert(i);
    for (int e = 0; e < extra; ++e) {
      const std::int32_t c = reach > 0 ? std::clamp(i + near(random), 0, n - 1) : index(random);
      pattern[static_cast<std::size_t>(i)].insert(c);
      if (mirrored) pattern[static_cast<std::size_t>(c)].insert(i);
    }
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::set<std::int32_t>& cols = pattern[static_cast<std::size_t>(i)];
    Extended sum = 0;
    std::vector<Extended> row;
    for (std::int32_t c : cols) {
      const Extended v = c == i ? 0 : static_cast<Extended>(value(random));
      row.push_back(v);
      sum += std::fabs(v);
    }
    std::size_t at = 0;
    for (std::int32_t c : cols) {
      m.columns.push_back(c);
      m.values.push_back(c == i ? (0.5L + sum) * (value(random) < 0 ? -1 : 1) : row[at]);
      ++at;
    }
    m.start.push_back(static_cast<std::int32_t>(m.columns.size()));
  }
  return m;
}

Extended RelativeDifference(const std::vector<Extended>& x, const std::vector<Extended>& y) {
  Extended largest = 0, difference = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    largest = std::max(largest, std::fabs(y[i]));
    difference = std::max(difference, std::fabs(x[i] - y[i]));
  }
  return difference / largest;
}

class SparseLUTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(TEngineOptions::HeadlessOnly()); }
};

TEST_F(SparseLUTest, RandomUnsymmetricBlocksAgreeWithDenseLongDoubleSolve) {
  struct TCase {
    std::int32_t n;
    int extra;
    bool mirrored;
    TSparseOrdering ordering;
  };
  const TCase cases[] = {
      {50, 2, true, TSparseOrdering::Amd},      {400, 2, true, TSparseOrdering::Amd},
      {1200, 2, true, TSparseOrdering::Amd},    {300, 4, false, TSparseOrdering::Colamd},
      {1000, 3, false, TSparseOrdering::Colamd},
  };
  for (const TCase& c : cases) {
    const TSparseMatrix m = RandomMatrix(c.n, c.extra, c.mirrored, 7919u * static_cast<std::uint64_t>(c.n));
    TSparseLU lu;
    ASSERT_TRUE(lu.Analyse(m.n, m.start, m.columns)) << c.n;
    EXPECT_EQ(lu.Ordering(), c.ordering) << c.n;
    ASSERT_EQ(lu.Factorise(m.values.data()), TFactorStatus::Factorised) << c.n;
    std::mt19937_64 random(c.n);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Extended> b(static_cast<std::size_t>(c.n));
    for (Extended& v : b) v = value(random);
    const std::vector<Extended> reference = DenseSolve(m.Dense(), b, m.n);
    std::vector<Extended> x = b;
    lu.Solve(x.data());
    EXPECT_LT(static_cast<double>(RelativeDifference(x, reference)), 1E-15) << c.n;
    // The transposed solve (factors in double, no refinement: it serves the condition estimate) inverts A^T.
    std::vector<Extended> y = b;
    lu.SolveTransposed(y.data());
    std::vector<Extended> back(static_cast<std::size_t>(c.n), 0);
    for (std::int32_t i = 0; i < m.n; ++i)
      for (std::int32_t k = m.start[static_cast<std::size_t>(i)]; k < m.start[static_cast<std::size_t>(i) + 1]; ++k)
        back[static_cast<std::size_t>(m.columns[static_cast<std::size_t>(k)])] +=
            m.values[static_cast<std::size_t>(k)] * y[static_cast<std::size_t>(i)];
    EXPECT_LT(static_cast<double>(RelativeDifference(back, b)), 1E-12) << c.n;
  }
}

TEST_F(SparseLUTest, LargeBlockHasSmallResidualAndRefactorisesOnTheSamePattern) {
  const TSparseMatrix m = RandomMatrix(5000, 4, false, 5000, 40);
  TSparseLU lu;
  ASSERT_TRUE(lu.Analyse(m.n, m.start, m.columns));
  ASSERT_EQ(lu.Factorise(m.values.data()), TFactorStatus::Factorised);
  const std::int64_t fill = lu.FillIn();
  std::vector<Extended> x(5000, 1);
  lu.Solve(x.data());
  Extended residual = 0, size = 0;
  for (std::int32_t i = 0; i < m.n; ++i) {
    residual = std::max(residual, std::fabs(m.Row(i, x) - 1));
    size = std::max(size, std::fabs(x[static_cast<std::size_t>(i)]));
  }
  EXPECT_LT(static_cast<double>(residual), 1E-16);
  // New values on the same pattern: no new analysis, the same fill, the solution of the new system.
  std::vector<Extended> scaled = m.values;
  for (Extended& v : scaled) v *= 2;
  ASSERT_EQ(lu.Factorise(scaled.data()), TFactorStatus::Factorised);
  EXPECT_EQ(lu.FillIn(), fill);
  std::vector<Extended> half(5000, 1);
  lu.Solve(half.data());
  for (std::size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(static_cast<double>(2 * half[i]), static_cast<double>(x[i]), 1E-15 * static_cast<double>(size));
}

TEST_F(SparseLUTest, GridOrderingKeepsFillFarBelowTheBand) {
  // The five-point Laplacian of a 60 x 60 grid: a band ordering fills about n * 60 * 2 entries.
  constexpr std::int32_t side = 60, n = side * side;
  TSparseMatrix m;
  m.n = n;
  m.start.push_back(0);
  for (std::int32_t i = 0; i < side; ++i)
    for (std::int32_t j = 0; j < side; ++j) {
      const std::int32_t r = i * side + j;
      const std::int32_t neighbours[] = {i > 0 ? r - side : -1, j > 0 ? r - 1 : -1, r, j < side - 1 ? r + 1 : -1,
                                         i < side - 1 ? r + side : -1};
      for (std::int32_t c : neighbours)
        if (c >= 0) {
          m.columns.push_back(c);
          m.values.push_back(c == r ? 4.01L : -1);
        }
      m.start.push_back(static_cast<std::int32_t>(m.columns.size()));
    }
  TSparseLU lu;
  ASSERT_TRUE(lu.Analyse(n, m.start, m.columns));
  EXPECT_EQ(lu.Ordering(), TSparseOrdering::Amd);
  ASSERT_EQ(lu.Factorise(m.values.data()), TFactorStatus::Factorised);
  EXPECT_GT(lu.FillIn(), 0);
  EXPECT_LT(lu.FillIn(), static_cast<std::int64_t>(n) * side);
  // Well conditioned: the estimate of the inverse's norm stays modest, and bounds 1 / smallest pivot.
  const Extended estimate = lu.InverseNormEstimate();
  EXPECT_GT(static_cast<double>(estimate), 0.1);
  EXPECT_LT(static_cast<double>(estimate), 1E4);
}

TSparseMatrix DenseMatrix(std::int32_t n, bool antiDiagonal) {
  TSparseMatrix m;
  m.n = n;
  m.start.push_back(0);
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t c = 0; c < n; ++c) {
      m.columns.push_back(c);
      const bool large = antiDiagonal ? c == n - 1 - i : c == i;
      m.values.push_back(large ? 10 + i : 0.01L * static_cast<Extended>(1 + (i * 7 + c) % 5));
    }
    m.start.push_back(static_cast<std::int32_t>(m.columns.size()));
  }
  return m;
}

// A mesh of side^dims nodes with 2 dims + 1 point stencils, unsymmetric values (each row's diagonal
// dominates its row).
TSparseMatrix Mesh(std::int32_t side, int dims) {
  TSparseMatrix m;
  m.n = dims == 2 ? side * side : side * side * side;
  m.start.push_back(0);
  const std::int32_t stride[3] = {1, side, side * side};
  for (std::int32_t r = 0; r < m.n; ++r) {
    const std::int32_t at[3] = {r % side, (r / side) % side, r / (side * side)};
    std::vector<std::int32_t> cols{r};
    for (int d = 0; d < dims; ++d) {
      if (at[d] > 0) cols.push_back(r - stride[d]);
      if (at[d] < side - 1) cols.push_back(r + stride[d]);
    }
    std::sort(cols.begin(), cols.end());
    for (std::int32_t c : cols) {
      m.columns.push_back(c);
      m.values.push_back(c == r ? 2 * dims + 0.5L + 0.001L * (r % 7) : -1 - 0.01L * static_cast<Extended>((c + 3 * r) % 5));
    }
    m.start.push_back(static_cast<std::int32_t>(m.columns.size()));
  }
  return m;
}

// The largest |b - A x| against |A| |x|, in long double.
Extended RelativeResidual(const TSparseMatrix& m, const std::vector<Extended>& x, const std::vector<Extended>& b,
                          bool transposed) {
  std::vector<Extended> ax(static_cast<std::size_t>(m.n), 0), scale(static_cast<std::size_t>(m.n), 0);
  for (std::int32_t i = 0; i < m.n; ++i)
    for (std::int32_t k = m.start[static_cast<std::size_t>(i)]; k < m.start[static_cast<std::size_t>(i) + 1]; ++k) {
      const std::size_t c = static_cast<std::size_t>(m.columns[static_cast<std::size_t>(k)]);
      const Extended a = m.values[static_cast<std::size_t>(k)];
      const std::size_t to = transposed ? c : static_cast<std::size_t>(i), from = transposed ? static_cast<std::size_t>(i) : c;
      ax[to] += a * x[from];
      scale[to] += std::fabs(a * x[from]);
    }
  Extended worst = 0;
  for (std::size_t i = 0; i < ax.size(); ++i) worst = std::max(worst, std::fabs(b[i] - ax[i]) / std::max(scale[i], 1E-300L));
  return worst;
}

TEST_F(SparseLUTest, FactorsAloneSolveToDoubleAccuracyAndRefinementToLongDouble) {
  // Refinement would hide a wrong factor entry behind a few more steps: the factors are checked alone,
  // both ways, on patterns that give single pivots, relaxed and dissected supernodes, and one dense front
  // eliminated in several pivot blocks.
  struct TCase {
    const char* name;
    TSparseMatrix m;
    TSparseOrdering ordering;
    bool dissected;
  };
  const std::vector<TCase> cases = {
      {"plate 60 x 60", Mesh(60, 2), TSparseOrdering::Amd, true},
      {"cube 14 x 14 x 14", Mesh(14, 3), TSparseOrdering::Amd, true},
      {"random, mirrored pattern", RandomMatrix(900, 3, true, 11), TSparseOrdering::Amd, false},
      {"random, unsymmetric pattern", RandomMatrix(700, 3, false, 13, 30), TSparseOrdering::Colamd, false},
      {"dense 90 x 90", DenseMatrix(90, false), TSparseOrdering::Amd, false},
  };
  for (const TCase& c : cases) {
    TSparseLU lu;
    ASSERT_TRUE(lu.Analyse(c.m.n, c.m.start, c.m.columns)) << c.name;
    EXPECT_EQ(lu.Ordering(), c.ordering) << c.name;
    EXPECT_EQ(lu.Dissected(), c.dissected) << c.name;
    EXPECT_LT(lu.Supernodes(), c.m.n) << c.name;
    ASSERT_EQ(lu.Factorise(c.m.values.data()), TFactorStatus::Factorised) << c.name;
    std::vector<Extended> b(static_cast<std::size_t>(c.m.n));
    for (std::int32_t i = 0; i < c.m.n; ++i) b[static_cast<std::size_t>(i)] = std::sin(0.7L * static_cast<Extended>(i) + 0.1L);
    std::vector<Extended> x = b, y = b, z = b;
    lu.SolveFactors(x.data());
    lu.SolveTransposed(y.data());
    lu.Solve(z.data());
    EXPECT_LT(static_cast<double>(RelativeResidual(c.m, x, b, false)), 1E-14) << c.name;
    EXPECT_LT(static_cast<double>(RelativeResidual(c.m, y, b, true)), 1E-14) << c.name;
    EXPECT_LT(static_cast<double>(RelativeResidual(c.m, z, b, false)), 1E-17) << c.name;
  }
}

// An upper triangle of ones: its inverse is I minus the first upper diagonal (norm 2), while the
// comparison matrix's inverse grows as powers of 2 along the rows.
TSparseMatrix OnesUpperTriangle(std::int32_t n) {
  TSparseMatrix m;
  m.n = n;
  m.start.push_back(0);
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t c = i; c < n; ++c) {
      m.columns.push_back(c);
      m.values.push_back(1);
    }
    m.start.push_back(static_cast<std::int32_t>(m.columns.size()));
  }
  return m;
}

// The lower bidiagonal matrix with 1 on the diagonal and -1E10 below it: L's multipliers alone make
// its inverse overflow double.
TSparseMatrix SteepBidiagonal(std::int32_t n) {
  TSparseMatrix m;
  m.n = n;
  m.start.push_back(0);
  for (std::int32_t i = 0; i < n; ++i) {
    if (i > 0) {
      m.columns.push_back(i - 1);
      m.values.push_back(-1E10L);
    }
    m.columns.push_back(i);
    m.values.push_back(1);
    m.start.push_back(static_cast<std::int32_t>(m.columns.size()));
  }
  return m;
}

TEST_F(SparseLUTest, InverseNormBoundIsNeverBelowTheNormAndMeetsItWithoutCancellation) {
  // The norm itself: the largest column sum of the inverse, by refined solves of the unit vectors.
  auto inverseNorm = [](const TSparseLU& lu, std::int32_t n) {
    Extended largest = 0;
    std::vector<Extended> e(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) {
      std::fill(e.begin(), e.end(), 0);
      e[static_cast<std::size_t>(j)] = 1;
      lu.Solve(e.data());
      Extended sum = 0;
      for (Extended v : e) sum += std::fabs(v);
      largest = std::max(largest, sum);
    }
    return largest;
  };
  struct TCase {
    const char* name;
    TSparseMatrix m;
    bool exact;  // no entry of L or U off the diagonal has the sign of its pivot
  };
  TSparseMatrix negated = Mesh(12, 2);
  for (Extended& v : negated.values) v = -v;
  const std::vector<TCase> cases = {
      {"plate 20 x 20 (M-matrix)", Mesh(20, 2), true},
      {"cube 7 x 7 x 7 (M-matrix)", Mesh(7, 3), true},
      {"plate 12 x 12 negated", negated, true},
      {"random, mirrored pattern", RandomMatrix(300, 3, true, 17), false},
      {"random, unsymmetric pattern", RandomMatrix(250, 3, false, 19, 20), false},
      {"dense 40 x 40", DenseMatrix(40, false), false},
      {"upper triangle of ones", OnesUpperTriangle(60), false},
  };
  for (const TCase& c : cases) {
    TSparseLU lu;
    EXPECT_EQ(lu.InverseNormBound(), 0) << c.name;
    ASSERT_TRUE(lu.Analyse(c.m.n, c.m.start, c.m.columns, c.m.values.data())) << c.name;
    ASSERT_EQ(lu.Factorise(c.m.values.data()), TFactorStatus::Factorised) << c.name;
    const Extended bound = lu.InverseNormBound(), norm = inverseNorm(lu, c.m.n), estimate = lu.InverseNormEstimate();
    EXPECT_GE(static_cast<double>(bound), static_cast<double>(norm) * (1 - 1E-12)) << c.name;
    EXPECT_GE(static_cast<double>(bound), static_cast<double>(estimate) * (1 - 1E-12)) << c.name;
    if (c.exact) {
      EXPECT_NEAR(static_cast<double>(bound / norm), 1, 1E-12) << c.name;
    }
  }
  // With mixed signs the bound can be far above the norm: the upper triangle of ones.
  {
    const TSparseMatrix m = OnesUpperTriangle(60);
    TSparseLU lu;
    ASSERT_TRUE(lu.Analyse(m.n, m.start, m.columns, m.values.data()));
    ASSERT_EQ(lu.Factorise(m.values.data()), TFactorStatus::Factorised);
    EXPECT_NEAR(static_cast<double>(inverseNorm(lu, m.n)), 2, 1E-15);
    EXPECT_GT(static_cast<double>(lu.InverseNormBound()), 1E17);
  }
  // A bound beyond double (an infinity meets explicit zeros on the way) is an infinity, not a number of
  // the sums that stayed finite.
  {
    const TSparseMatrix m = SteepBidiagonal(60);
    TSparseLU lu;
    ASSERT_TRUE(lu.Analyse(m.n, m.start, m.columns));
    ASSERT_EQ(lu.Factorise(m.values.data()), TFactorStatus::Factorised);
    EXPECT_TRUE(std::isinf(lu.InverseNormBound()));
    EXPECT_GT(static_cast<double>(lu.InverseNormEstimate()), 1E100);
  }
}

TEST_F(SparseLUTest, DominanceBoundHoldsTheInverseNormOfDominantColumnsAndRefusesTheRest) {
  // The norm of the inverse by refined solves of the unit vectors, and the matrix's largest column sum.
  auto inverseNorm = [](const TSparseLU& lu, std::int32_t n) {
    Extended largest = 0;
    std::vector<Extended> e(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) {
      std::fill(e.begin(), e.end(), 0);
      e[static_cast<std::size_t>(j)] = 1;
      lu.Solve(e.data());
      Extended sum = 0;
      for (Extended v : e) sum += std::fabs(v);
      largest = std::max(largest, sum);
    }
    return largest;
  };
  auto columnNorm = [](const TSparseMatrix& m) {
    std::vector<Extended> sums(static_cast<std::size_t>(m.n), 0);
    for (std::size_t k = 0; k < m.columns.size(); ++k) sums[static_cast<std::size_t>(m.columns[k])] += std::fabs(m.values[k]);
    return *std::max_element(sums.begin(), sums.end());
  };
  TSparseMatrix negated = Mesh(12, 2);
  for (Extended& v : negated.values) v = -v;
  struct TCase {
    const char* name;
    TSparseMatrix m;
    bool dominant;
  };
  const std::vector<TCase> cases = {
      {"plate 20 x 20", Mesh(20, 2), true},
      {"cube 7 x 7 x 7", Mesh(7, 3), true},
      {"plate 12 x 12 negated", negated, true},
      {"upper triangle of ones", OnesUpperTriangle(60), false},
  };
  for (const TCase& c : cases) {
    TSparseLU lu;
    Extended norm = -1;
    EXPECT_EQ(lu.DominanceBound(norm), 0) << c.name;
    ASSERT_TRUE(lu.Analyse(c.m.n, c.m.start, c.m.columns, c.m.values.data())) << c.name;
    ASSERT_EQ(lu.Factorise(c.m.values.data()), TFactorStatus::Factorised) << c.name;
    const Extended bound = lu.DominanceBound(norm);
    // The norm is taken a little above the largest column sum, never below it.
    EXPECT_GE(norm, columnNorm(c.m)) << c.name;
    EXPECT_NEAR(static_cast<double>(norm / columnNorm(c.m)), 1, 1E-9) << c.name;
    if (!c.dominant) {
      EXPECT_TRUE(std::isinf(bound)) << c.name;
      continue;
    }
    ASSERT_TRUE(std::isfinite(bound)) << c.name;
    EXPECT_GE(bound, inverseNorm(lu, c.m.n)) << c.name;
    EXPECT_GE(bound, lu.InverseNormEstimate()) << c.name;
  }
  // A diagonal short of its column by a little: not dominant, whatever the rows say.
  {
    TSparseMatrix m = Mesh(10, 2);
    const std::size_t first = 0;  // row 0's diagonal comes first in its row (columns sorted)
    ASSERT_EQ(m.columns[first], 0);
    m.values[first] = 2.0L;  // column 0 holds two entries of about -1 beside it
    TSparseLU lu;
    ASSERT_TRUE(lu.Analyse(m.n, m.start, m.columns, m.values.data()));
    ASSERT_EQ(lu.Factorise(m.values.data()), TFactorStatus::Factorised);
    Extended norm = 0;
    EXPECT_TRUE(std::isinf(lu.DominanceBound(norm)));
  }
}

TEST_F(SparseLUTest, RefusesAPivotInsideALargeFrontAtTheStepItFails) {
  // A dense block is one front; each case spoils the pivot of one row in the middle of it (the rows keep
  // their own diagonals: no values go to the analysis).
  struct TCase {
    const char* name;
    Extended diagonal, offDiagonal;
    TFactorStatus status;
  };
  const TCase cases[] = {
      {"zero pivot", 0, 0.01L, TFactorStatus::ZeroPivot},
      {"pivot below the floor", 1E-22L, 1E-30L, TFactorStatus::ZeroPivot},
      {"pivot small against its row of U", 1E-3L, 0.5L, TFactorStatus::SmallPivot},
      {"value beyond double", 1E+400L, 0.01L, TFactorStatus::OutOfRange},
      {"sound pivot", 5, 0.01L, TFactorStatus::Factorised},
  };
  for (const TCase& c : cases) {
    TSparseMatrix m = DenseMatrix(70, false);
    // Row 45's entries: on the diagonal and to the right of it (left of it they would be eliminated).
    for (std::int32_t k = m.start[45]; k < m.start[46]; ++k) {
      const std::int32_t column = m.columns[static_cast<std::size_t>(k)];
      if (column == 45) m.values[static_cast<std::size_t>(k)] = c.diagonal;
      else m.values[static_cast<std::size_t>(k)] = column < 45 ? 0 : c.offDiagonal;
    }
    TSparseLU lu;
    ASSERT_TRUE(lu.Analyse(m.n, m.start, m.columns)) << c.name;
    ASSERT_EQ(lu.Supernodes(), 1) << c.name;
    EXPECT_EQ(lu.Factorise(m.values.data()), c.status) << c.name;
    EXPECT_EQ(lu.Factorised(), c.status == TFactorStatus::Factorised) << c.name;
  }
}

TEST_F(SparseLUTest, RefusesPatternsAndPivotsItCannotTake) {
  TSparseLU lu;
  // No diagonal in row 1.
  EXPECT_FALSE(lu.Analyse(2, {0, 1, 3}, {1, 0, 1}));
  EXPECT_FALSE(lu.Analysed());
  // A column twice in one row, a column out of range, a bad row start.
  EXPECT_FALSE(lu.Analyse(2, {0, 2, 3}, {0, 0, 1}));
  EXPECT_FALSE(lu.Analyse(2, {0, 1, 2}, {0, 2}));
  EXPECT_FALSE(lu.Analyse(2, {0, 1}, {0}));

  // On a full 2 x 2 pattern, in either order of the rows: a zero diagonal, a diagonal small against its row.
  ASSERT_TRUE(lu.Analyse(2, {0, 2, 4}, {0, 1, 0, 1}));
  const Extended zero[] = {0, 1, 1, 0};
  const Extended smallPivot[] = {1E-3L, 1, 1, 1E-3L};
  const Extended fine[] = {2, 1, 1, 3};
  EXPECT_EQ(lu.Factorise(zero), TFactorStatus::ZeroPivot);
  EXPECT_FALSE(lu.Factorised());
  EXPECT_EQ(lu.Factorise(smallPivot), TFactorStatus::SmallPivot);
  ASSERT_EQ(lu.Factorise(fine), TFactorStatus::Factorised);
  Extended b[] = {3, 4};  // x = (1, 1)
  lu.Solve(b);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(lu.MultiplySubtracts(), 1);
}

// The bits of a solve: an analysis that is kept must give what a fresh object gives on the same input.
std::vector<Extended> SolveWith(TSparseLU& lu, const TSparseMatrix& m, TFactorStatus& status) {
  std::vector<Extended> b(static_cast<std::size_t>(m.n));
  for (std::int32_t i = 0; i < m.n; ++i) b[static_cast<std::size_t>(i)] = std::cos(static_cast<Extended>(i) + 0.25L);
  status = lu.Factorise(m.values.data());
  if (status == TFactorStatus::Factorised) lu.Solve(b.data());
  return b;
}


TEST_F(SparseLUTest, AnAnalysisIsKeptOnlyForTheSamePatternAndDiagonalsAndSolvesAsAFreshOne) {
  const TSparseMatrix grid = RandomMatrix(400, 3, true, 7, 20);
  TSparseMatrix scaled = grid;
  for (Extended& v : scaled.values) v *= 1.5L;
  TSparseMatrix wider = grid;  // one more entry in row 0
  {
    std::vector<std::int32_t> row0(wider.columns.begin(), wider.columns.begin() + wider.start[1]);
    std::int32_t extra = 0;
    while (std::find(row0.begin(), row0.end(), extra) != row0.end()) ++extra;
    wider.columns.insert(wider.columns.begin() + wider.start[1], extra);
    wider.values.insert(wider.values.begin() + wider.start[1], 0.125L);
    for (std::size_t i = 1; i < wider.start.size(); ++i) ++wider.start[i];
  }
  struct TCase {
    const char* name;
    TSparseMatrix first, second;
    bool kept;
  };
  const std::vector<TCase> cases = {
      {"same values", grid, grid, true},
      {"new values, same diagonals", grid, scaled, true},
      {"another pattern", grid, wider, false},
      {"rows matched to other diagonals", DenseMatrix(6, false), DenseMatrix(6, true), false},
  };
  for (const TCase& c : cases) {
    TSparseLU reused;
    ASSERT_TRUE(reused.Analyse(c.first.n, c.first.start, c.first.columns, c.first.values.data())) << c.name;
    TFactorStatus status = TFactorStatus::NotAnalysed;
    SolveWith(reused, c.first, status);
    ASSERT_EQ(status, TFactorStatus::Factorised) << c.name;
    ASSERT_TRUE(reused.Analyse(c.second.n, c.second.start, c.second.columns, c.second.values.data())) << c.name;
    EXPECT_EQ(reused.KeptAnalysis(), c.kept) << c.name;
    EXPECT_EQ(reused.Orderings(), c.kept ? 1 : 2) << c.name;
    TSparseLU fresh;
    ASSERT_TRUE(fresh.Analyse(c.second.n, c.second.start, c.second.columns, c.second.values.data())) << c.name;
    EXPECT_FALSE(fresh.KeptAnalysis());
    TFactorStatus reusedStatus = TFactorStatus::NotAnalysed, freshStatus = TFactorStatus::NotAnalysed;
    const std::vector<Extended> x = SolveWith(reused, c.second, reusedStatus);
    const std::vector<Extended> y = SolveWith(fresh, c.second, freshStatus);
    EXPECT_EQ(reusedStatus, freshStatus) << c.name;
    EXPECT_EQ(reused.FillIn(), fresh.FillIn()) << c.name;
    EXPECT_EQ(reused.MultiplySubtracts(), fresh.MultiplySubtracts()) << c.name;
    EXPECT_EQ(reused.LastPivot(), fresh.LastPivot()) << c.name;
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << c.name << " entry " << i;
  }
  // A malformed pattern after a good one leaves nothing analysed.
  TSparseLU lu;
  ASSERT_TRUE(lu.Analyse(grid.n, grid.start, grid.columns, grid.values.data()));
  EXPECT_FALSE(lu.Analyse(2, {0, 1, 3}, {1, 0, 1}));
  EXPECT_FALSE(lu.Analysed());
  EXPECT_FALSE(lu.KeptAnalysis());
}

TEST_F(SparseLUTest, AFactorisationRefusedPartWayLeavesNothingForTheNextOne) {
  // The fronts share storage with the factors of the supernodes after them: a factorisation refused at
  // one row's pivot (the row is zero, so its pivot is exactly 0) stops with fronts of earlier
  // supernodes written over where later ones keep their factors. The next factorisation of the same
  // object must still give the bits of a fresh object.
  const TSparseMatrix grid = RandomMatrix(400, 3, true, 11, 20);
  for (const std::int32_t zeroRow : {0, 100, 200, 399}) {
    TSparseMatrix spoiled = grid;
    for (std::int32_t k = spoiled.start[static_cast<std::size_t>(zeroRow)]; k < spoiled.start[static_cast<std::size_t>(zeroRow) + 1]; ++k)
      spoiled.values[static_cast<std::size_t>(k)] = 0;
    TSparseLU reused, fresh;
    ASSERT_TRUE(reused.Analyse(grid.n, grid.start, grid.columns)) << zeroRow;
    ASSERT_TRUE(fresh.Analyse(grid.n, grid.start, grid.columns)) << zeroRow;
    ASSERT_GT(reused.Supernodes(), 10) << zeroRow;
    TFactorStatus spoiledStatus = TFactorStatus::NotAnalysed;
    SolveWith(reused, spoiled, spoiledStatus);
    EXPECT_EQ(spoiledStatus, TFactorStatus::ZeroPivot) << zeroRow;
    EXPECT_FALSE(reused.Factorised()) << zeroRow;
    TFactorStatus reusedStatus = TFactorStatus::NotAnalysed, freshStatus = TFactorStatus::NotAnalysed;
    const std::vector<Extended> x = SolveWith(reused, grid, reusedStatus);
    const std::vector<Extended> y = SolveWith(fresh, grid, freshStatus);
    ASSERT_EQ(reusedStatus, TFactorStatus::Factorised) << zeroRow;
    ASSERT_EQ(freshStatus, TFactorStatus::Factorised) << zeroRow;
    EXPECT_EQ(reused.LastPivot(), fresh.LastPivot()) << zeroRow;
    EXPECT_EQ(reused.InverseNormBound(), fresh.InverseNormBound()) << zeroRow;
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << "zero row " << zeroRow << ", entry " << i;
  }
}

TEST_F(SparseLUTest, ValuesReadThroughPointersInTheFactorsOrderGiveTheSameFactorsAsAnArray) {
  // The values live scattered, each entry reached by its own pointer in the factorisation's order of
  // the entries (rows matched on their large entries reorder it): factors, bounds and the refined solve
  // are those of the values handed over as an array, and a value beyond double is refused alike.
  struct TCase {
    const char* name;
    TSparseMatrix m;
    bool matchOnValues;
  };
  const TCase cases[] = {
      {"symmetric pattern", RandomMatrix(600, 3, true, 23, 30), false},
      {"unsymmetric, matched on values", RandomMatrix(600, 4, false, 29, 40), true},
  };
  for (const TCase& c : cases) {
    TSparseLU byArray, byPointer;
    ASSERT_TRUE(byArray.Analyse(c.m.n, c.m.start, c.m.columns, c.matchOnValues ? c.m.values.data() : nullptr)) << c.name;
    ASSERT_TRUE(byPointer.Analyse(c.m.n, c.m.start, c.m.columns, c.matchOnValues ? c.m.values.data() : nullptr)) << c.name;
    // Each value in a place of its own, away from the array.
    std::vector<std::unique_ptr<Extended>> places;
    for (const Extended v : c.m.values) places.push_back(std::make_unique<Extended>(v));
    const std::vector<std::int32_t>& sources = byPointer.EntrySources();
    ASSERT_EQ(sources.size(), c.m.values.size()) << c.name;
    std::vector<const Extended*> entries;
    for (const std::int32_t k : sources) entries.push_back(places[static_cast<std::size_t>(k)].get());
    ASSERT_EQ(byArray.Factorise(c.m.values.data()), TFactorStatus::Factorised) << c.name;
    ASSERT_EQ(byPointer.Factorise(entries.data()), TFactorStatus::Factorised) << c.name;
    EXPECT_EQ(byPointer.LastPivot(), byArray.LastPivot()) << c.name;
    EXPECT_EQ(byPointer.InverseNormBound(), byArray.InverseNormBound()) << c.name;
    Extended normArray = 0, normPointer = 0;
    EXPECT_EQ(byPointer.DominanceBound(normPointer), byArray.DominanceBound(normArray)) << c.name;
    EXPECT_EQ(normPointer, normArray) << c.name;
    std::vector<Extended> x(static_cast<std::size_t>(c.m.n)), y;
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<Extended>(i % 7) - 3;
    y = x;
    byArray.Solve(x.data());
    byPointer.Solve(y.data());
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], x[i]) << c.name << ", entry " << i;
    // One value beyond the range of double, as a pointer reads it.
    *places[static_cast<std::size_t>(sources[sources.size() / 2])] = 1E400L;
    EXPECT_EQ(byPointer.Factorise(entries.data()), TFactorStatus::OutOfRange) << c.name;
    EXPECT_FALSE(byPointer.Factorised()) << c.name;
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A front of the given order with pivots that pass (each row's diagonal dominates it), some rows below
// the pivots with no multiplier at all (they skip the update), and values spread over many binades so
// that any change in the order of the operations shows in the last bits.
std::vector<double> RandomFront(std::int64_t order, std::int32_t k, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0), exponent(-6.0, 6.0);
  std::vector<double> front(static_cast<std::size_t>(order * order));
  for (std::int64_t r = 0; r < order; ++r)
    for (std::int64_t c = 0; c < order; ++c) {
      const bool empty = r >= k && c < k && r % 5 == 3;
      front[static_cast<std::size_t>(r * order + c)] = empty ? 0 : value(random) * std::exp2(exponent(random));
    }
  for (std::int64_t p = 0; p < k; ++p) front[static_cast<std::size_t>(p * order + p)] = 1E4 * (p % 2 == 0 ? 1 : -1);
  return front;
}

TEST(FrontKernelTest, PortableAndVectorPathsGiveBitIdenticalFronts) {
  // Orders and pivot counts that take every tile width (16, 8, 4, single columns and the masked last
  // ones), every row tile (4 and single rows), one and several pivot blocks, and a block that ends the
  // front.
  struct TCase {
    std::int64_t order;
    std::int32_t k;
  };
  const TCase cases[] = {{1, 1}, {7, 3}, {13, 13}, {40, 16}, {45, 17}, {70, 37}, {150, 64}, {31, 1}, {58, 9}, {81, 24}};
  const TPivotRule rule{1E-20L, 0.1L};
  bool vectorRan = false;
  for (const TCase& c : cases) {
    const std::vector<double> start = RandomFront(c.order, c.k, static_cast<std::uint64_t>(c.order * 131 + c.k));
    std::vector<std::int32_t> rows(static_cast<std::size_t>(c.order));
    TFrontWork work{rows.data()};
    std::vector<double> portable = start, vector = start, dispatched = start;
    std::int32_t acceptedPortable = -1, acceptedVector = -1, acceptedDispatched = -1;
    EXPECT_EQ(EliminateFrontPortable(portable.data(), c.k, c.order, rule, work, acceptedPortable), TFrontStatus::Eliminated)
        << c.order;
    EXPECT_EQ(acceptedPortable, c.k);
    EXPECT_EQ(EliminateFront(dispatched.data(), c.k, c.order, rule, work, acceptedDispatched), TFrontStatus::Eliminated);
    EXPECT_EQ(acceptedDispatched, c.k);
    ASSERT_EQ(std::memcmp(portable.data(), dispatched.data(), portable.size() * sizeof(double)), 0) << c.order;
    TFrontStatus status = TFrontStatus::OutOfRange;
    if (EliminateFrontAvx2(vector.data(), c.k, c.order, rule, work, acceptedVector, status)) {
      vectorRan = true;
      EXPECT_EQ(status, TFrontStatus::Eliminated);
      EXPECT_EQ(acceptedVector, c.k);
      ASSERT_EQ(std::memcmp(portable.data(), vector.data(), portable.size() * sizeof(double)), 0) << c.order;
    }
    std::vector<double> wide = start;
    std::int32_t acceptedWide = -1;
    status = TFrontStatus::OutOfRange;
    if (EliminateFrontAvx512(wide.data(), c.k, c.order, rule, work, acceptedWide, status)) {
      EXPECT_EQ(status, TFrontStatus::Eliminated);
      EXPECT_EQ(acceptedWide, c.k);
      ASSERT_EQ(std::memcmp(portable.data(), wide.data(), portable.size() * sizeof(double)), 0) << "AVX-512, " << c.order;
    }
    // The factors are those of the front: L U reproduces the pivot rows and columns, and the rest of
    // the front is the Schur complement (checked against a long-double elimination).
    std::vector<long double> exact(start.begin(), start.end());
    for (std::int64_t p = 0; p < c.k; ++p)
      for (std::int64_t r = p + 1; r < c.order; ++r) {
        const long double l = exact[static_cast<std::size_t>(r * c.order + p)] / exact[static_cast<std::size_t>(p * c.order + p)];
        exact[static_cast<std::size_t>(r * c.order + p)] = l;
        for (std::int64_t col = p + 1; col < c.order; ++col)
          exact[static_cast<std::size_t>(r * c.order + col)] -= l * exact[static_cast<std::size_t>(p * c.order + col)];
      }
    for (std::size_t e = 0; e < exact.size(); ++e)
      ASSERT_NEAR(static_cast<double>(exact[e]), portable[e], 1E-12 * (1 + std::fabs(static_cast<double>(exact[e])))) << c.order << " entry " << e;
  }
  if (!vectorRan) GTEST_SKIP() << "the processor has no AVX2: only the portable path was checked";
}

// The elimination of a front step by step in the order that fixes its rounding, entry by entry: in each
// block of pivots, a pivot row less its multipliers times the rows of U before it one after the other;
// in a row below, a multiplier divided by its pivot, then taken into the entries of the later pivots of
// the block one after the other; the rest of such a row (when it has a multiplier other than zero) less
// the sum of its multipliers times the rows of U, the sum made in ascending pivot order.
void StepByStepElimination(std::vector<double>& front, std::int64_t order, std::int32_t k) {
  auto at = [&](std::int64_t r, std::int64_t c) -> double& { return front[static_cast<std::size_t>(r * order + c)]; };
  for (std::int64_t p0 = 0; p0 < k; p0 += FrontPivotBlock) {
    const std::int64_t p1 = std::min<std::int64_t>(k, p0 + FrontPivotBlock);
    for (std::int64_t p = p0; p < p1; ++p)
      for (std::int64_t q = p0; q < p; ++q) {
        const double l = at(p, q) / at(q, q);
        at(p, q) = l;
        for (std::int64_t c = q + 1; c < order; ++c) at(p, c) -= l * at(q, c);
      }
    for (std::int64_t r = p1; r < order; ++r) {
      bool any = false;
      for (std::int64_t q = p0; q < p1; ++q) {
        const double l = at(r, q) / at(q, q);
        at(r, q) = l;
        any = any || l != 0;
        for (std::int64_t t = q + 1; t < p1; ++t) at(r, t) -= l * at(q, t);
      }
      if (!any) continue;
      for (std::int64_t c = p1; c < order; ++c) {
        double sum = at(r, p0) * at(p0, c);
        for (std::int64_t q = p0 + 1; q < p1; ++q) sum += at(r, q) * at(q, c);
        at(r, c) -= sum;
      }
    }
  }
}

TEST(FrontKernelTest, EveryPathRoundsEachEntryAsTheStepByStepElimination) {
  // Blocks of every width from one to eight pivots, rows below in fours and with one to three left
  // over, rows with no multiplier, and row ends that fall in every place of a tile.
  struct TCase {
    std::int64_t order;
    std::int32_t k;
  };
  const TCase cases[] = {{1, 1}, {2, 1}, {9, 2}, {12, 3}, {23, 6}, {30, 7}, {45, 17}, {66, 66}, {71, 44}, {150, 64}};
  const TPivotRule rule{1E-20L, 0.1L};
  for (const TCase& c : cases) {
    std::vector<double> expected = RandomFront(c.order, c.k, static_cast<std::uint64_t>(c.order * 977 + c.k));
    std::vector<double> portable = expected, best = expected;
    StepByStepElimination(expected, c.order, c.k);
    std::vector<std::int32_t> rows(static_cast<std::size_t>(c.order));
    TFrontWork work{rows.data()};
    std::int32_t accepted = -1;
    ASSERT_EQ(EliminateFrontPortable(portable.data(), c.k, c.order, rule, work, accepted), TFrontStatus::Eliminated) << c.order;
    ASSERT_EQ(EliminateFront(best.data(), c.k, c.order, rule, work, accepted), TFrontStatus::Eliminated) << c.order;
    for (std::size_t e = 0; e < expected.size(); ++e) {
      ASSERT_EQ(std::memcmp(&expected[e], &portable[e], sizeof(double)), 0)
          << "portable, order " << c.order << " entry " << e << ": " << expected[e] << " against " << portable[e];
      ASSERT_EQ(std::memcmp(&expected[e], &best[e], sizeof(double)), 0)
          << "best path, order " << c.order << " entry " << e << ": " << expected[e] << " against " << best[e];
    }
  }
}

TEST_F(SparseLUTest, FactorsSolvesAndEstimateAreBitIdenticalOnEveryKernelPath) {
  // The same matrices through the portable kernels, the AVX2 ones and the best the processor has: every
  // factor, every solve (both ways, refined or not), the condition estimate and the bound of the
  // inverse's norm agree to the bit.
  struct TCase {
    const char* name;
    TSparseMatrix m;
  };
  const std::vector<TCase> cases = {
      {"plate 45 x 45", Mesh(45, 2)},
      {"cube 11 x 11 x 11", Mesh(11, 3)},
      {"random, unsymmetric pattern", RandomMatrix(500, 3, false, 17, 25)},
      {"dense 60 x 60", DenseMatrix(60, false)},
  };
  for (const TCase& c : cases) {
    TSparseLU portable, best, avx2;
    portable.SetKernelPath(TKernelPath::Portable);
    avx2.SetKernelPath(TKernelPath::Avx2);
    ASSERT_TRUE(portable.Analyse(c.m.n, c.m.start, c.m.columns, c.m.values.data())) << c.name;
    ASSERT_TRUE(best.Analyse(c.m.n, c.m.start, c.m.columns, c.m.values.data())) << c.name;
    ASSERT_TRUE(avx2.Analyse(c.m.n, c.m.start, c.m.columns, c.m.values.data())) << c.name;
    ASSERT_EQ(portable.Factorise(c.m.values.data()), TFactorStatus::Factorised) << c.name;
    ASSERT_EQ(best.Factorise(c.m.values.data()), TFactorStatus::Factorised) << c.name;
    ASSERT_EQ(avx2.Factorise(c.m.values.data()), TFactorStatus::Factorised) << c.name;
    EXPECT_EQ(portable.LastPivot(), avx2.LastPivot()) << c.name;
    EXPECT_EQ(portable.InverseNormBound(), avx2.InverseNormBound()) << c.name;
    EXPECT_EQ(portable.LastPivot(), best.LastPivot()) << c.name;
    EXPECT_EQ(portable.InverseNormEstimate(), best.InverseNormEstimate()) << c.name;
    EXPECT_EQ(portable.InverseNormBound(), best.InverseNormBound()) << c.name;
    std::vector<Extended> b(static_cast<std::size_t>(c.m.n));
    for (std::int32_t i = 0; i < c.m.n; ++i) b[static_cast<std::size_t>(i)] = std::cos(1.3L * static_cast<Extended>(i));
    std::vector<Extended> x1 = b, x2 = b, y1 = b, y2 = b, z1 = b, z2 = b;
    portable.SolveFactors(x1.data());
    best.SolveFactors(x2.data());
    portable.SolveTransposed(y1.data());
    best.SolveTransposed(y2.data());
    portable.Solve(z1.data());
    best.Solve(z2.data());
    for (std::size_t i = 0; i < b.size(); ++i) {
      ASSERT_EQ(x1[i], x2[i]) << c.name << " factors, entry " << i;
      ASSERT_EQ(y1[i], y2[i]) << c.name << " transposed, entry " << i;
      ASSERT_EQ(z1[i], z2[i]) << c.name << " refined, entry " << i;
    }
  }
  if (!HasAvx2Path()) GTEST_SKIP() << "the processor has no AVX2: both objects took the portable kernels";
}

TEST(FrontKernelTest, InfinitiesNaNsAndSumsBeyondDoubleAreRefusedAtTheStepTheyAppear) {
  // Pivot 21 lies in the third block of pivots (16 .. 23); its row has no multipliers, so it stays as
  // written. A fault in its row of U refuses it; a fault among the multipliers of the block in the rows
  // below refuses the front after the block's pivots were taken. Entries beyond 1E300 whose sum stays
  // finite are taken.
  constexpr std::int64_t order = 50;
  constexpr std::int32_t k = 30, spoiled = 21;
  const double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* name;
    double diagonal;
    std::vector<std::pair<std::int64_t, double>> rowOfU;   // (column, value) in the spoiled row
    std::vector<std::pair<std::int64_t, double>> below;    // (row, value) in the spoiled column
    bool emptyRow;                                          // the rest of the spoiled row's U is 0
    TFrontStatus status;
    std::int32_t accepted;
  };
  const TCase cases[] = {
      {"NaN in a row of U", 1E4, {{40, nan}}, {}, false, TFrontStatus::OutOfRange, spoiled},
      {"finite row of U whose sum overflows", 1E308, {{30, 1E308}, {31, 1E308}}, {}, false, TFrontStatus::OutOfRange, spoiled},
      {"entries beyond 1E300 that cancel", 1E305, {{30, 2E300}, {31, -2E300}}, {}, false, TFrontStatus::Eliminated, k},
      {"infinite multiplier", 1, {}, {{45, infinity}}, true, TFrontStatus::OutOfRange, 24},
      {"finite multipliers whose sum overflows", 1, {}, {{45, 1E308}, {46, 1E308}}, true, TFrontStatus::OutOfRange, 24},
  };
  const TPivotRule rule{1E-20L, 0.1L};
  for (const TCase& c : cases) {
    std::vector<double> start = RandomFront(order, k, 7);
    for (std::int64_t q = 0; q < spoiled; ++q) start[static_cast<std::size_t>(spoiled * order + q)] = 0;
    if (c.emptyRow)
      for (std::int64_t q = spoiled + 1; q < order; ++q) start[static_cast<std::size_t>(spoiled * order + q)] = 0;
    start[static_cast<std::size_t>(spoiled * order + spoiled)] = c.diagonal;
    for (const auto& [column, value] : c.rowOfU) start[static_cast<std::size_t>(spoiled * order + column)] = value;
    for (const auto& [row, value] : c.below) start[static_cast<std::size_t>(row * order + spoiled)] = value;
    std::vector<std::int32_t> rows(static_cast<std::size_t>(order));
    TFrontWork work{rows.data()};
    std::vector<double> portable = start, vector = start;
    std::int32_t acceptedPortable = -1, acceptedVector = -1;
    EXPECT_EQ(EliminateFrontPortable(portable.data(), k, order, rule, work, acceptedPortable), c.status) << c.name;
    EXPECT_EQ(acceptedPortable, c.accepted) << c.name;
    TFrontStatus status = TFrontStatus::Eliminated;
    if (EliminateFrontAvx2(vector.data(), k, order, rule, work, acceptedVector, status)) {
      EXPECT_EQ(status, c.status) << c.name;
      EXPECT_EQ(acceptedVector, c.accepted) << c.name;
      if (c.status == TFrontStatus::Eliminated) {
        EXPECT_EQ(std::memcmp(portable.data(), vector.data(), portable.size() * sizeof(double)), 0) << c.name;
      }
    }
    std::vector<double> wide = start;
    std::int32_t acceptedWide = -1;
    if (EliminateFrontAvx512(wide.data(), k, order, rule, work, acceptedWide, status)) {
      EXPECT_EQ(status, c.status) << "AVX-512, " << c.name;
      EXPECT_EQ(acceptedWide, c.accepted) << "AVX-512, " << c.name;
      if (c.status == TFrontStatus::Eliminated) {
        EXPECT_EQ(std::memcmp(portable.data(), wide.data(), portable.size() * sizeof(double)), 0) << "AVX-512, " << c.name;
      }
    }
  }
}

TEST(FrontKernelTest, BothPathsRefuseTheSamePivotAtTheSameStep) {
  // One pivot in the second block spoiled three ways; the pivots before it are taken on both paths.
  struct TCase {
    const char* name;
    double diagonal;
    TFrontStatus status;
  };
  const TCase cases[] = {
      {"zero pivot", 0, TFrontStatus::ZeroPivot},
      {"small against its row", 1E-9, TFrontStatus::SmallPivot},
      {"infinity", std::numeric_limits<double>::infinity(), TFrontStatus::OutOfRange},
  };
  const TPivotRule rule{1E-20L, 0.1L};
  constexpr std::int64_t order = 50;
  constexpr std::int32_t k = 30, spoiled = 21;
  for (const TCase& c : cases) {
    std::vector<double> start = RandomFront(order, k, 7);
    // The spoiled row has no multipliers of the pivots before it, so its pivot stays as written.
    for (std::int64_t q = 0; q < spoiled; ++q) start[static_cast<std::size_t>(spoiled * order + q)] = 0;
    start[static_cast<std::size_t>(spoiled * order + spoiled)] = c.diagonal;
    std::vector<std::int32_t> rows(static_cast<std::size_t>(order));
    TFrontWork work{rows.data()};
    std::vector<double> portable = start, vector = start;
    std::int32_t acceptedPortable = -1, acceptedVector = -1;
    EXPECT_EQ(EliminateFrontPortable(portable.data(), k, order, rule, work, acceptedPortable), c.status) << c.name;
    EXPECT_EQ(acceptedPortable, spoiled) << c.name;
    TFrontStatus status = TFrontStatus::Eliminated;
    if (EliminateFrontAvx2(vector.data(), k, order, rule, work, acceptedVector, status)) {
      EXPECT_EQ(status, c.status) << c.name;
      EXPECT_EQ(acceptedVector, spoiled) << c.name;
    }
    std::vector<double> wide = start;
    std::int32_t acceptedWide = -1;
    if (EliminateFrontAvx512(wide.data(), k, order, rule, work, acceptedWide, status)) {
      EXPECT_EQ(status, c.status) << "AVX-512, " << c.name;
      EXPECT_EQ(acceptedWide, spoiled) << "AVX-512, " << c.name;
    }
  }
}

TEST(FrontKernelTest, DataMoversOfTheFrontsAndSolvesTouchExactlyTheirEntries) {
  // Shapes around the blocks of four (none, a tail of one to three, whole blocks and a tail): every
  // entry in place, nothing beside it written.
  const std::vector<std::pair<std::int32_t, std::int32_t>> shapes = {{0, 3}, {3, 0}, {1, 1}, {3, 5}, {4, 4},
                                                                     {5, 7}, {8, 9}, {9, 13}, {12, 16}};
  for (const auto& [k, m] : shapes) {
    const std::int64_t order = k + m + 2;  // the front is wider than the pivots and rows read
    std::vector<double> front(static_cast<std::size_t>((m + 1) * order));
    for (std::size_t i = 0; i < front.size(); ++i) front[i] = 1.0 + static_cast<double>(i);
    const double guard = -7.5;
    std::vector<double> lower(static_cast<std::size_t>(k * m) + 1, guard);
    LowerByPivot(front.data(), order, k, m, lower.data());
    for (std::int32_t p = 0; p < k; ++p)
      for (std::int32_t r = 0; r < m; ++r)
        ASSERT_EQ(lower[static_cast<std::size_t>(p * m + r)], front[static_cast<std::size_t>(r * order + p)])
            << "k " << k << ", m " << m << ", pivot " << p << ", row " << r;
    EXPECT_EQ(lower.back(), guard) << "k " << k << ", m " << m;

    // The update matrix of the front (rows and columns from k on) onto a stack one entry wider.
    const std::int64_t width = m + 1;
    std::vector<double> stack(static_cast<std::size_t>(m * width) + 1, guard);
    CopyBlock(stack.data(), width, front.data() + k, order, m, m);
    for (std::int32_t r = 0; r < m; ++r) {
      for (std::int32_t c = 0; c < m; ++c)
        ASSERT_EQ(stack[static_cast<std::size_t>(r * width + c)], front[static_cast<std::size_t>(r * order + k + c)])
            << "k " << k << ", m " << m << ", row " << r << ", column " << c;
      EXPECT_EQ(stack[static_cast<std::size_t>(r * width + m)], guard) << "m " << m << ", row " << r;
    }
    EXPECT_EQ(stack.back(), guard) << "m " << m;

    // An update matrix of m rows into a front of order m + 3 on places in runs (every row but the
    // second and the fifth from the end of the front's rows): written, then added a second time.
    {
      const std::int64_t parentOrder = m + 3;
      std::vector<std::int32_t> place;
      for (std::int32_t r = 0; r < parentOrder && static_cast<std::int32_t>(place.size()) < m; ++r)
        if (r != 1 && r != 4) place.push_back(r);
      std::vector<TFrontRun> runs;
      for (std::int32_t b = 0; b < m; ++b)
        if (b > 0 && place[static_cast<std::size_t>(b)] == place[static_cast<std::size_t>(b) - 1] + 1)
          ++runs.back().Length;
        else
          runs.push_back(TFrontRun{b, place[static_cast<std::size_t>(b)], 1});
      std::vector<double> update(static_cast<std::size_t>(m * m));
      for (std::size_t i = 0; i < update.size(); ++i) update[i] = 0.5 + static_cast<double>(i);
      std::vector<double> parent(static_cast<std::size_t>(parentOrder * parentOrder), guard), expect = parent;
      for (std::int32_t a = 0; a < m; ++a)
        for (std::int32_t b = 0; b < m; ++b)
          expect[static_cast<std::size_t>(place[static_cast<std::size_t>(a)] * parentOrder + place[static_cast<std::size_t>(b)])] =
              update[static_cast<std::size_t>(a * m + b)];
      ScatterUpdate(parent.data(), parentOrder, place.data(), update.data(), m, runs.data(),
                    static_cast<std::int32_t>(runs.size()), true);
      EXPECT_EQ(parent, expect) << "written, m " << m;
      for (std::int32_t a = 0; a < m; ++a)
        for (std::int32_t b = 0; b < m; ++b)
          expect[static_cast<std::size_t>(place[static_cast<std::size_t>(a)] * parentOrder + place[static_cast<std::size_t>(b)])] +=
              update[static_cast<std::size_t>(a * m + b)];
      ScatterUpdate(parent.data(), parentOrder, place.data(), update.data(), m, runs.data(),
                    static_cast<std::int32_t>(runs.size()), false);
      EXPECT_EQ(parent, expect) << "added, m " << m;
    }

    std::vector<double> zeros(static_cast<std::size_t>(m) + 2, guard);
    ZeroEntries(zeros.data() + 1, m);
    for (std::int32_t i = 0; i < m; ++i) ASSERT_EQ(zeros[static_cast<std::size_t>(i) + 1], 0.0) << "m " << m;
    EXPECT_EQ(zeros.front(), guard);
    EXPECT_EQ(zeros.back(), guard);

    // Rows below a supernode: every third entry of the whole vector, from the last one down.
    const std::int32_t n = 3 * m + 2;
    std::vector<std::int32_t> rows(static_cast<std::size_t>(m));
    for (std::int32_t r = 0; r < m; ++r) rows[static_cast<std::size_t>(r)] = n - 1 - 3 * r;
    std::vector<double> y(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(m));
    for (std::int32_t i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 0.25 * i - 3;
    for (std::int32_t r = 0; r < m; ++r) x[static_cast<std::size_t>(r)] = 1.0 / (r + 3);
    for (const TKernelPath path : {TKernelPath::Portable, TKernelPath::Best}) {
      const TSupernodeSolves& solves = SupernodeSolves(path);
      std::vector<double> gathered(static_cast<std::size_t>(m) + 1, guard), less = y, more = y;
      solves.GatherRows(gathered.data(), y.data(), rows.data(), m);
      solves.SubtractFromRows(less.data(), rows.data(), x.data(), m);
      solves.AddToRows(more.data(), rows.data(), x.data(), m);
      std::vector<double> expectLess = y, expectMore = y;
      for (std::int32_t r = 0; r < m; ++r) {
        const std::size_t at = static_cast<std::size_t>(rows[static_cast<std::size_t>(r)]);
        ASSERT_EQ(gathered[static_cast<std::size_t>(r)], y[at]) << "m " << m << ", row " << r;
        expectLess[at] -= x[static_cast<std::size_t>(r)];
        expectMore[at] += x[static_cast<std::size_t>(r)];
      }
      EXPECT_EQ(gathered.back(), guard) << "m " << m;
      EXPECT_EQ(less, expectLess) << "m " << m;
      EXPECT_EQ(more, expectMore) << "m " << m;
    }
  }
}

TEST(FrontKernelTest, TriangularSolvesOfASupernodeRoundAsTheirLaneSumsStepByStep) {
  // Each dot product of the solves sums four lanes (the entries at c = j mod 4 in ascending c, each lane
  // from 0), adds the lanes as (0 + 1) + (2 + 3) and then the last one to three entries one by one. The
  // pivot counts cover every place the last entry worked out can take among the fours.
  auto dot = [](const double* a, const double* b, std::int64_t length) {
    double lane[4] = {0, 0, 0, 0};
    std::int64_t c = 0;
    for (; c + 4 <= length; c += 4)
      for (int j = 0; j < 4; ++j) lane[j] += a[c + j] * b[c + j];
    double t = length < 4 ? 0.0 : (lane[0] + lane[1]) + (lane[2] + lane[3]);
    for (; c < length; ++c) t += a[c] * b[c];
    return t;
  };
  for (std::int32_t k = 1; k <= 21; ++k) {
    const std::int32_t m = k % 3;
    const std::int64_t order = k + m;
    std::vector<double> upper(static_cast<std::size_t>(k * order)), lower(static_cast<std::size_t>(k * m));
    for (std::size_t i = 0; i < upper.size(); ++i) upper[i] = std::sin(0.7 * static_cast<double>(i) + k) * (i % 5 == 0 ? -1 : 1);
    for (std::int32_t p = 0; p < k; ++p) upper[static_cast<std::size_t>(p * order + p)] = 3 + 0.1 * p;
    for (std::size_t i = 0; i < lower.size(); ++i) lower[i] = std::cos(0.3 * static_cast<double>(i));
    const TSupernodeFactors f{upper.data(), lower.data(), order, k, m};
    std::vector<double> y0(static_cast<std::size_t>(k)), below(static_cast<std::size_t>(m));
    for (std::int32_t p = 0; p < k; ++p) y0[static_cast<std::size_t>(p)] = std::cos(1.1 * p) - 0.25;
    for (std::int32_t r = 0; r < m; ++r) below[static_cast<std::size_t>(r)] = 0.5 + r;
    // The reference: forward with L's multipliers, back with U.
    std::vector<double> forward = y0, back = y0;
    for (std::int32_t p = 1; p < k; ++p)
      forward[static_cast<std::size_t>(p)] -= dot(upper.data() + p * order, forward.data(), p);
    for (std::int32_t p = 0; p < k; ++p) {
      const double* const row = upper.data() + p * order + k;
      back[static_cast<std::size_t>(p)] -= dot(row, below.data(), m);
    }
    for (std::int32_t p = k - 1; p >= 0; --p) {
      const double* const row = upper.data() + p * order;
      back[static_cast<std::size_t>(p)] =
          (back[static_cast<std::size_t>(p)] - dot(row + p + 1, back.data() + p + 1, k - p - 1)) / row[p];
    }
    for (const TKernelPath path : {TKernelPath::Portable, TKernelPath::Best}) {
      const TSupernodeSolves& solves = SupernodeSolves(path);
      std::vector<double> yf = y0, yb = y0, x(static_cast<std::size_t>(m) + 1);
      solves.Forward(f, yf.data(), x.data());
      solves.Back(f, below.data(), yb.data());
      for (std::int32_t p = 0; p < k; ++p) {
        ASSERT_EQ(yf[static_cast<std::size_t>(p)], forward[static_cast<std::size_t>(p)]) << "k " << k << ", pivot " << p;
        ASSERT_EQ(yb[static_cast<std::size_t>(p)], back[static_cast<std::size_t>(p)]) << "k " << k << ", pivot " << p;
      }
    }
  }
}

}  // namespace
}  // namespace qor
