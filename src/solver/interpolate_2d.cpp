/*
 * Estimates z at a point from scattered (x, y, z) rows as a weighted sum of plain distances to the
 * data points. SelectNearestPoints validates the rows and cuts them down to the wanted neighbours.
 * InterpolateScattered2D then fills the matrix of mutual distances, and LUDecompose and
 * LUBackSubstitute, called in that order on the same matrix and pivot list, turn the z values into
 * weights. The matrix code counts from 1 and leaves element 0 unused, while the point columns
 * count from 0. Failures travel through the global error state.
 */
#include "solver/interpolate_2d.h"

#include <cmath>
#include <new>

#include "core/error_state.h"
#include "core/heap_sort.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/warnings.h"
#include "solver/table_access.h"

namespace qor {

namespace {

constexpr Extended ReplacementPivot = 1E-20L;
constexpr Extended EmptyRatio = 0.99999L;
const char* const FunctionName = "Interpolate2D";

// The ratio test also catches an empty marker that has picked up rounding error, which an exact
// comparison would miss.
bool IsEmpty(Extended v) { return v / NoValue > EmptyRatio; }

bool TooFewPoints() {
  SetError(msg::MinimumPointsNeeded, std::to_string(MinScatteredPoints), FunctionName);
  MessageHelpContext = 399;
  return false;
}

// Checks the data, drops incomplete trailing rows and keeps the `requested` nearest points (nearest
// first) when fewer are wanted than there are.
bool SelectNearestPoints(std::int64_t requested, TScatteredPoints& p, Extended x0, Extended y0) {
  std::size_t n = p.X.size();
  if (n < static_cast<std::size_t>(MinScatteredPoints)) return TooFewPoints();
  auto incomplete = [&p](std::size_t i) { return IsEmpty(p.X[i]) || IsEmpty(p.Y[i]) || IsEmpty(p.Z[i]); };
  while (n > 2 && incomplete(n - 1)) --n;
  Extended xmin = Infinity, xmax = -Infinity, ymin = Infinity, ymax = -Infinity;
  for (std::size_t i = 0; i < n; ++i) {
    // Trailing gaps are already trimmed, so a gap found here lies between filled rows and is an
    // error, reported with its 1-based row number.
    if (incomplete(i)) {
      SetError(msg::MissingDataRow, std::to_string(i + 1));
      return false;
    }
    xmin = std::fmin(xmin, p.X[i]);
    xmax = std::fmax(xmax, p.X[i]);
    ymin = std::fmin(ymin, p.Y[i]);
    ymax = std::fmax(ymax, p.Y[i]);
  }
  const Extended dx = xmax - xmin, dy = ymax - ymin;
  // Both extents are divisors in the ranking below, so neither may be zero.
  if (dx == 0 || dy == 0) {
    SetError(msg::NoVariabilityValuesUse, dx == 0 ? p.XName : p.YName);
    return false;
  }
  if (requested < MinScatteredPoints) {
    requested = MinScatteredPoints;
    AddWarning(MessageWithParams(msg::MinimumPointsNeeded, std::to_string(MinScatteredPoints), FunctionName));
  }
  if (requested < static_cast<std::int64_t>(n)) {
    if (requested > MaxScatteredPoints) {
      SetError(msg::NotEnoughMemoryComplete);
      return false;
    }
    std::vector<Extended> s(n + 1);
    std::vector<std::int32_t> index(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      // Offsets are taken relative to the data range so that neither axis dominates: with ranges
      // 100 and 2, offsets of 10 and 0.2 both count as 0.1. This scaling only ranks the points;
      // the interpolation itself uses raw distances.
      const Extended a = (x0 - p.X[i]) / dx, b = (y0 - p.Y[i]) / dy;
      s[i + 1] = a * a + b * b;
      index[i + 1] = static_cast<std::int32_t>(i);
    }
    HeapSortWithIndex(static_cast<std::int32_t>(n), s.data(), index.data());
    // Rows are gathered into new columns because writing in place could overwrite a row that a
    // later index still refers to.
    TScatteredPoints nearest;
    const std::size_t m = static_cast<std::size_t>(requested);
    nearest.X.resize(m);
    nearest.Y.resize(m);
    nearest.Z.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t k = static_cast<std::size_t>(index[i + 1]);
      nearest.X[i] = p.X[k];
      nearest.Y[i] = p.Y[k];
      nearest.Z[i] = p.Z[k];
    }
    p.X = std::move(nearest.X);
    p.Y = std::move(nearest.Y);
    p.Z = std::move(nearest.Z);
  } else {
    p.X.resize(n);
    p.Y.resize(n);
    p.Z.resize(n);
  }
  if (static_cast<std::int64_t>(p.X.size()) > MaxScatteredPoints) {
    SetError(msg::NotEnoughMemoryComplete);
    return false;
  }
  return true;
}

}  // namespace

bool LUDecompose(std::vector<std::vector<Extended>>& a, std::int32_t n, std::vector<std::int32_t>& pivot) {
  std::vector<Extended> scale(static_cast<std::size_t>(n) + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    Extended big = 0;
    for (std::int32_t j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
    if (big == 0) {
      SetError(msg::SingularityEncountered);
      return false;
    }
    // Pivot candidates are compared relative to their row's largest element: 1000 in a row with
    // maximum 2000 scores 0.5 and loses to 3 in a row with maximum 4, which scores 0.75.
    scale[i] = 1 / big;
  }
  for (std::int32_t j = 1; j <= n; ++j) {
    for (std::int32_t i = 1; i < j; ++i) {
      Extended sum = a[i][j];
      for (std::int32_t k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    Extended big = 0;
    std::int32_t imax = j;
    for (std::int32_t i = j; i <= n; ++i) {
      Extended sum = a[i][j];
      for (std::int32_t k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const Extended merit = scale[i] * std::fabs(sum);
      if (merit >= big) {
        big = merit;
        imax = i;
      }
    }
    if (j != imax) {
      std::swap(a[imax], a[j]);
      // A one-way copy is enough, since the scale of the row now at j is not read again.
      scale[imax] = scale[j];
    }
    // This records the exchange made at step j, not a finished permutation, so the exchanges must
    // be replayed in ascending order.
    pivot[j] = imax;
    if (a[j][j] == 0) {
      a[j][j] = ReplacementPivot;
      SetError(msg::Interpolate2dFunctionEncounteredIllegal);
      return false;
    }
    if (j < n) {
      // The multipliers stored below the diagonal form the lower factor, whose unit diagonal is
      // implied.
      const Extended r = 1 / a[j][j];
      for (std::int32_t i = j + 1; i <= n; ++i) a[i][j] *= r;
    }
  }
  return true;
}

void LUBackSubstitute(const std::vector<std::vector<Extended>>& a, std::int32_t n,
                      const std::vector<std::int32_t>& pivot, std::vector<Extended>& b) {
  std::int32_t first = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t p = pivot[i];
    Extended sum = b[p];
    // Replays the row exchange on the right-hand side while eliminating forward.
    b[p] = b[i];
    if (first != 0) {
      for (std::int32_t k = first; k < i; ++k) sum -= a[i][k] * b[k];
    } else if (sum != 0) {
      // Leading zeros need no elimination: for b = (0, 0, 5) without exchanges, first becomes 3
      // and rows 1 and 2 skip the inner loop.
      first = i;
    }
    b[i] = sum;
  }
  for (std::int32_t i = n; i >= 1; --i) {
    Extended sum = b[i];
    for (std::int32_t k = i + 1; k <= n; ++k) sum -= a[i][k] * b[k];
    b[i] = sum / a[i][i];
  }
}

Extended InterpolateScattered2D(TScatteredPoints points, std::int64_t requested, Extended x0, Extended y0) {
  const bool pending = ErrorNumber < 0;  // a warning of a table run does not stop the interpolation
  const std::int32_t saved = ErrorNumber;
  if (pending) ErrorNumber = 0;
  if (!SelectNearestPoints(requested, points, x0, y0)) return NotAvailable;
  const std::int32_t n = static_cast<std::int32_t>(points.X.size());
  std::vector<std::vector<Extended>> d;
  std::vector<Extended> w;
  std::vector<std::int32_t> pivot;
  try {
    d.assign(static_cast<std::size_t>(n) + 1, std::vector<Extended>(static_cast<std::size_t>(n) + 1, 0));
    w.assign(static_cast<std::size_t>(n) + 1, 0);
    pivot.assign(static_cast<std::size_t>(n) + 1, 0);
  } catch (const std::bad_alloc&) {
    SetError(msg::NotEnoughMemoryComplete);
    return NotAvailable;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    // w enters the solver as the z values and leaves it as the weights.
    w[i] = points.Z[static_cast<std::size_t>(i - 1)];
    for (std::int32_t k = i + 1; k <= n; ++k) {
      const Extended ex = points.X[static_cast<std::size_t>(i - 1)] - points.X[static_cast<std::size_t>(k - 1)];
      const Extended ey = points.Y[static_cast<std::size_t>(i - 1)] - points.Y[static_cast<std::size_t>(k - 1)];
      // The diagonal keeps its initial 0, so the factorisation depends on row exchanges from the
      // first column on. Two points at the same place produce equal rows and thus a singular
      // matrix.
      d[i][k] = d[k][i] = std::sqrt(ex * ex + ey * ey);
    }
  }
  if (!LUDecompose(d, n, pivot)) return NotAvailable;
  LUBackSubstitute(d, n, pivot, w);
  Extended sum = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const Extended ex = points.X[static_cast<std::size_t>(i - 1)] - x0;
    const Extended ey = points.Y[static_cast<std::size_t>(i - 1)] - y0;
    // At a data point these distances equal that point's matrix row, so the sum reproduces its z
    // up to rounding.
    sum += w[i] * std::sqrt(ex * ex + ey * ey);
  }
  // The earlier warning is put back only if nothing new was raised, so a fresh error is not
  // overwritten.
  if (pending && NoError()) ErrorNumber = saved;
  return sum;
}

}  // namespace qor
