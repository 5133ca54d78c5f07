#include "driver/models/plot_gridding.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "core/message_ids.h"

namespace qor::plots {

namespace {

// Reports a progress position; false once the caller asked to stop.
bool Report(const TGridProgress& progress, std::int32_t position) {
  return !progress || progress(std::clamp<std::int32_t>(position, 0, 100));
}

// Row i less the products of its multipliers in columns j0..jend-1 with the rows j0..jend-1 of U, in
// the columns from jend on. Four rows of U are applied in one pass over row i.
void ReduceByPanel(TDenseRows& a, std::int32_t i, std::int32_t j0, std::int32_t jend, std::int32_t n) {
  double* __restrict const ri = a[i].data();
  std::int32_t q = j0;
  for (; q + 4 <= jend; q += 4) {
    const double l0 = ri[q], l1 = ri[q + 1], l2 = ri[q + 2], l3 = ri[q + 3];
    const double* __restrict const u0 = a[q].data();
    const double* __restrict const u1 = a[q + 1].data();
    const double* __restrict const u2 = a[q + 2].data();
    const double* __restrict const u3 = a[q + 3].data();
    for (std::int32_t k = jend; k < n; ++k) ri[k] = (((ri[k] - l0 * u0[k]) - l1 * u1[k]) - l2 * u2[k]) - l3 * u3[k];
  }
  for (; q < jend; ++q) {
    const double l = ri[q];
    const double* __restrict const uq = a[q].data();
    for (std::int32_t k = jend; k < n; ++k) ri[k] -= l * uq[k];
  }
}

std::int32_t RoundHalfEven(Extended x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

}  // namespace

std::int32_t ThinScatteredData(TScatteredData& data, std::int32_t resolution, const TGridRange& range) {
  const std::int32_t m = std::min(resolution, MaxThinningRaster);
  const std::size_t count = data.Count();
  if (m < 1 || static_cast<Extended>(m) * m - 6 > static_cast<Extended>(count)) return 0;
  // cell (column c, row r), both 1..m, at index (c - 1) * m + (r - 1): cell order is column by column
  std::vector<std::int64_t> taken(static_cast<std::size_t>(m) * m, -1);
  const Extended wx = range.XMax - range.XMin, wy = range.YMax - range.YMin;
  for (std::size_t k = 0; k < count; ++k) {
    const Extended fx = (data.X[k] - range.XMin) / wx * m, fy = (data.Y[k] - range.YMin) / wy * m;
    if (!std::isfinite(fx) || !std::isfinite(fy)) continue;
    if (fx <= -1 || fy <= -1 || fx >= m + 1 || fy >= m + 1) continue;  // far outside: no trunc overflow
    const std::int64_t col = static_cast<std::int64_t>(std::trunc(fx)) + 1;
    const std::int64_t row = static_cast<std::int64_t>(std::trunc(fy)) + 1;
    if (col < 1 || col > m || row < 1 || row > m) continue;
    std::int64_t& cell = taken[static_cast<std::size_t>((col - 1) * m + (row - 1))];
    if (cell < 0) cell = static_cast<std::int64_t>(k);
  }
  TScatteredData kept;
  const bool withColor = !data.Color.empty();
  for (const std::int64_t k : taken) {
    if (k < 0) continue;
    const auto i = static_cast<std::size_t>(k);
    kept.X.push_back(data.X[i]);
    kept.Y.push_back(data.Y[i]);
    kept.Z.push_back(data.Z[i]);
    if (withColor) kept.Color.push_back(data.Color[i]);
  }
  data = std::move(kept);
  return data.Count() < MinGriddingPoints ? msg::NotEnoughDataPrepare : 0;
}

std::int32_t LUDecompose(TDenseRows& a, std::vector<std::int32_t>& pivot, const TGridProgress& progress,
                         std::int32_t& tick) {
  const auto n = static_cast<std::int32_t>(a.size());
  pivot.assign(static_cast<std::size_t>(n), 0);
  std::vector<double> scale(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    double big = 0;
    for (const double v : a[i]) big = std::max(big, std::fabs(v));
    if (big == 0) return msg::SingularityEncountered;
    scale[i] = 1.0 / big;
    if (++tick % 11 == 0 && !Report(progress, RoundHalfEven(20.0L * (i + 1) / n))) return -1;
  }
  // Blocked right-looking order: when column j is reached, every element of it on and below the
  // diagonal has been reduced by all earlier columns, which is the reduced element of the Crout order.
  // The columns are taken in panels; a panel is factorised on its own columns, and the rest of the
  // matrix is then reduced by the whole panel row by row, so that each row is read once per panel.
  constexpr std::int32_t panel = 32;
  for (std::int32_t j0 = 0; j0 < n; j0 += panel) {
    const std::int32_t jend = std::min(j0 + panel, n);
    for (std::int32_t j = j0; j < jend; ++j) {
      std::int32_t p = j;
      double best = -1;
      for (std::int32_t i = j; i < n; ++i) {
        const double v = std::fabs(a[i][j]) * scale[i];
        if (v >= best) {  // the last row wins a tie
          best = v;
          p = i;
        }
      }
      if (p != j) {
        std::swap(a[p], a[j]);
        std::swap(scale[p], scale[j]);
      }
      pivot[j] = p;
      if (a[j][j] == 0) a[j][j] = 1.0E-20;
      const double piv = a[j][j];
      const double* const uj = a[j].data();
      for (std::int32_t i = j + 1; i < n; ++i) {
        double* const ri = a[i].data();
        const double l = ri[j] / piv;
        ri[j] = l;
        if (l == 0) continue;
        for (std::int32_t k = j + 1; k < jend; ++k) ri[k] -= l * uj[k];
      }
      if (++tick % 11 == 0 && !Report(progress, RoundHalfEven(70.0L * (j + 1) / n) + 20)) return -1;
    }
    if (jend == n) break;
    // the panel's rows of U right of the panel
    for (std::int32_t r = j0 + 1; r < jend; ++r) {
      double* const rr = a[r].data();
      for (std::int32_t q = j0; q < r; ++q) {
        const double l = rr[q];
        if (l == 0) continue;
        const double* const uq = a[q].data();
        for (std::int32_t k = jend; k < n; ++k) rr[k] -= l * uq[k];
      }
    }
    // the rows below the panel, four panel rows at a time
    for (std::int32_t i = jend; i < n; ++i) ReduceByPanel(a, i, j0, jend, n);
  }
  return 0;
}

bool LUBackSubstitute(const TDenseRows& a, const std::vector<std::int32_t>& pivot, std::vector<double>& b,
                      const TGridProgress& progress, std::int32_t& tick) {
  const auto n = static_cast<std::int32_t>(a.size());
  // the swaps of the decomposition, applied in order
  for (std::int32_t i = 0; i < n; ++i)
    if (pivot[i] != i) std::swap(b[i], b[pivot[i]]);
  // forward substitution from the first non-zero element on
  std::int32_t first = -1;
  for (std::int32_t i = 0; i < n; ++i) {
    long double sum = b[i];
    if (first >= 0) {
      for (std::int32_t k = first; k < i; ++k) sum -= static_cast<long double>(a[i][k]) * b[k];
    } else if (sum != 0) {
      first = i;
    }
    b[i] = static_cast<double>(sum);
  }
  for (std::int32_t i = n - 1; i >= 0; --i) {
    long double sum = b[i];
    for (std::int32_t k = i + 1; k < n; ++k) sum -= static_cast<long double>(a[i][k]) * b[k];
    b[i] = static_cast<double>(sum / a[i][i]);
    const std::int32_t done = n - i;
    if (++tick % 11 == 0 && !Report(progress, 90 + RoundHalfEven(5.0L * done / n))) return false;
  }
  return true;
}

double EvaluateRBF(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& w,
                   Extended c, double px, double py) {
  const double cd = static_cast<double>(c);
  double sum = 0;
  for (std::size_t k = 0; k < w.size(); ++k) {
    const double dx = x[k] - px, dy = y[k] - py;
    sum += w[k] * std::sqrt(cd + dx * dx + dy * dy);
  }
  return sum;
}

TGridOutcome GridScatteredData(const TScatteredData& data, TGridRequest& request, Extended zMin, Extended zMax,
                               TValueGrid& values, TValueGrid& colors, const TGridProgress& progress) {
  TGridOutcome outcome;
  const std::size_t n = data.Count();
  const std::int32_t cells = request.Cells;
  if (n == 0 || cells < 1 || data.Y.size() != n || data.Z.size() != n ||
      (!data.Color.empty() && data.Color.size() != n)) {
    outcome.Status = TGridStatus::Failed;
    outcome.Message = msg::NotEnoughDataPrepare;
    return outcome;
  }
  TDenseRows a;
  std::vector<double> bz(n), bc;
  try {
    a.resize(n);
    for (auto& row : a) row.resize(n);
    if (request.WithColor) bc.resize(n);
  } catch (const std::bad_alloc&) {
    outcome.Status = TGridStatus::Failed;
    outcome.Message = msg::NotEnoughMemoryComplete;
    return outcome;
  }
  // normalised coordinates; the range widths are rounded to doubles first
  const Extended wx = static_cast<double>(request.Range.XMax - request.Range.XMin);
  const Extended wy = static_cast<double>(request.Range.YMax - request.Range.YMin);
  std::vector<Extended> nx(n), ny(n);
  for (std::size_t k = 0; k < n; ++k) {
    nx[k] = (data.X[k] - request.Range.XMin) / wx;
    ny[k] = (data.Y[k] - request.Range.YMin) / wy;
  }
  const Extended c = request.ShapeConstant;
  for (std::size_t i = 0; i < n; ++i) {
    a[i][i] = static_cast<double>(Multiquadric(c, 0));
    for (std::size_t j = i + 1; j < n; ++j) {
      const Extended dx = nx[i] - nx[j], dy = ny[i] - ny[j];
      a[i][j] = a[j][i] = static_cast<double>(Multiquadric(c, dx * dx + dy * dy));
    }
    bz[i] = static_cast<double>(data.Z[i]);
  }
  if (request.WithColor) {
    const std::vector<Extended>& colour = data.Color.empty() ? data.Z : data.Color;
    if (data.Color.empty()) {
      request.ColorMin = zMin;
      request.ColorMax = zMax;
    }
    for (std::size_t i = 0; i < n; ++i)
      bc[i] = request.ColorMax > request.ColorMin
                  ? static_cast<double>((colour[i] - request.ColorMin) / (request.ColorMax - request.ColorMin))
                  : 0.5;
  }
  std::vector<std::int32_t> pivot;
  std::int32_t tick = 0;
  const std::int32_t lu = LUDecompose(a, pivot, progress, tick);
  if (lu != 0) {
    outcome.Status = lu < 0 ? TGridStatus::Aborted : TGridStatus::Failed;
    outcome.Message = lu < 0 ? 0 : lu;
    return outcome;
  }
  if (!LUBackSubstitute(a, pivot, bz, progress, tick) ||
      (request.WithColor && !LUBackSubstitute(a, pivot, bc, progress, tick))) {
    outcome.Status = TGridStatus::Aborted;
    return outcome;
  }
  a.clear();
  std::vector<double> px(n), py(n);
  for (std::size_t k = 0; k < n; ++k) {
    px[k] = static_cast<double>(nx[k]);
    py[k] = static_cast<double>(ny[k]);
  }
  values.Cells = cells;
  values.Values.assign(static_cast<std::size_t>(cells) + 1, std::vector<Extended>(static_cast<std::size_t>(cells) + 1));
  if (request.WithColor) {
    colors.Cells = cells;
    colors.Values = values.Values;
  }
  for (std::int32_t i = 0; i <= cells; ++i) {
    if (!Report(progress, RoundHalfEven(5.0L * i / cells) + 95)) {
      outcome.Status = TGridStatus::Aborted;
      return outcome;
    }
    const double gx = static_cast<double>(i) / cells;
    for (std::int32_t j = 0; j <= cells; ++j) {
      const double gy = static_cast<double>(j) / cells;
      values.Values[i][j] = EvaluateRBF(px, py, bz, c, gx, gy);
      if (request.WithColor) colors.Values[i][j] = EvaluateRBF(px, py, bc, c, gx, gy);
    }
  }
  return outcome;
}

}  // namespace qor::plots
