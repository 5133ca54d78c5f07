/*
 * Draws a smooth curve through plot points with a cubic spline. PrepareSplinePoints thins a long
 * point list to at most one point per x bin, giving the ordered x values a fit needs. SplineCurve
 * puts its points in ascending order, fits a TSpline and samples it at evenly spaced x. Fit stores
 * the points and one cubic per interval, which Eval then reads, so Fit must come first.
 */
#include "driver/models/plot_spline.h"

#include <algorithm>
#include <cmath>

#include "driver/models/plot_axes.h"

namespace qor::plots {

// Neighbouring x values must differ, since their differences are divisors.
void TSpline::Fit(const std::vector<Extended>& x, const std::vector<Extended>& y) {
  X = x;
  Y = y;
  const std::size_t n = std::min(x.size(), y.size());
  X.resize(n);
  Y.resize(n);
  B.assign(n, 0);
  C.assign(n, 0);
  D.assign(n, 0);
  if (n < 2) return;
  auto& b = B;
  auto& c = C;
  auto& d = D;
  if (n < 3) {
    b[0] = (y[1] - y[0]) / (x[1] - x[0]);
    b[1] = b[0];
    return;
  }
  const std::size_t last = n - 1;
  // The tridiagonal system: d the intervals, b the diagonal, c the right-hand side.
  d[0] = x[1] - x[0];
  c[1] = (y[1] - y[0]) / d[0];
  for (std::size_t i = 1; i < last; ++i) {
    d[i] = x[i + 1] - x[i];
    b[i] = 2 * (d[i - 1] + d[i]);
    c[i + 1] = (y[i + 1] - y[i]) / d[i];
    // c[i + 1] still holds the slope of interval i, so this leaves the change of slope at point i.
    c[i] = c[i + 1] - c[i];
  }
  // End conditions: third derivatives matched to third divided differences.
  b[0] = -d[0];
  b[last] = -d[n - 2];
  c[0] = 0;
  c[last] = 0;
  // Third differences need four points. With three, the zero right-hand sides make all c equal,
  // giving one parabola: (0,0), (1,1), (2,4) yields y = x^2.
  if (n > 3) {
    c[0] = c[2] / (x[3] - x[1]) - c[1] / (x[2] - x[0]);
    c[last] = c[n - 2] / (x[last] - x[n - 3]) - c[n - 3] / (x[n - 2] - x[n - 4]);
    c[0] = c[0] * d[0] * d[0] / (x[3] - x[0]);
    c[last] = -c[last] * d[n - 2] * d[n - 2] / (x[last] - x[n - 4]);
  }
  for (std::size_t i = 1; i < n; ++i) {
    const Extended t = d[i - 1] / b[i - 1];
    b[i] -= t * d[i - 1];
    c[i] -= t * c[i - 1];
  }
  c[last] /= b[last];
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const std::size_t i = n - 2 - k;
    c[i] = (c[i] - d[i] * c[i + 1]) / b[i];
  }
  // Must precede the loop below, which overwrites the interval width d[n - 2] and triples c[n -
  // 2].
  b[last] = (y[last] - y[n - 2]) / d[n - 2] + d[n - 2] * (c[n - 2] + 2 * c[last]);
  for (std::size_t i = 0; i < last; ++i) {
    b[i] = (y[i + 1] - y[i]) / d[i] - d[i] * (c[i + 1] + 2 * c[i]);
    d[i] = (c[i + 1] - c[i]) / d[i];
    c[i] = 3 * c[i];
  }
  c[last] = 3 * c[last];
  // Together with b[last] and c[last], this lets Eval continue the last cubic beyond the final
  // point.
  d[last] = d[n - 2];
}

Extended TSpline::Eval(Extended u) const {
  const std::size_t n = X.size();
  if (n == 0) return 0;
  if (n == 1) return Y[0];
  // Bisection for the interval with X[i] <= u < X[i + 1].
  std::size_t i = 0, j = n;
  while (j > i + 1) {
    const std::size_t k = (i + j) / 2;
    if (u < X[k]) j = k;
    else i = k;
  }
  const Extended dx = u - X[i];
  return Y[i] + dx * (B[i] + dx * (C[i] + dx * D[i]));
}

void PrepareSplinePoints(const std::vector<Extended>& x, const std::vector<Extended>& y, std::int32_t pointCount,
                         int bins, Extended xMin, Extended xMax, std::vector<Extended>& outX,
                         std::vector<Extended>& outY) {
  outX.clear();
  outY.clear();
  const std::size_t n = std::min({x.size(), y.size(), static_cast<std::size_t>(std::max(pointCount, 0))});
  // Short lists keep their order, so x may still be descending here.
  if (n <= SplineAllPointsUpTo) {
    outX.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    outY.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    return;
  }
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (x[i] < x[lo]) lo = i;
    if (x[i] > x[hi]) hi = i;
  }
  Extended smallest = x[lo], largest = x[hi];
  if (smallest == largest) {
    smallest = xMin;
    largest = xMax;
  }
  // bins must be at least 2 for the lowest and highest points both to keep a place.
  std::vector<std::ptrdiff_t> bin(static_cast<std::size_t>(bins), -1);
  bin.front() = static_cast<std::ptrdiff_t>(lo);
  bin.back() = static_cast<std::ptrdiff_t>(hi);
  for (std::size_t i = 0; i < n; ++i) {
    if (i == lo || i == hi || largest == smallest) continue;
    // The first point to reach a bin wins; with x from 0 to 10, x = 5 lands in bin SplineSamples /
    // 2.
    const std::int32_t k = RoundHalfEven((x[i] - smallest) / (largest - smallest) * SplineSamples);
    if (k >= 0 && k < bins && bin[static_cast<std::size_t>(k)] < 0) bin[static_cast<std::size_t>(k)] = static_cast<std::ptrdiff_t>(i);
  }
  for (const std::ptrdiff_t i : bin)
    if (i >= 0) {
      outX.push_back(x[static_cast<std::size_t>(i)]);
      outY.push_back(y[static_cast<std::size_t>(i)]);
    }
}

void SplineCurve(const std::vector<Extended>& px, const std::vector<Extended>& py, std::vector<Extended>& sx,
                 std::vector<Extended>& sy) {
  sx.clear();
  sy.clear();
  if (px.size() < 2) return;
  std::vector<Extended> x = px, y = py;
  // Only the first pair is compared; the rest must run the same way.
  if (x[1] < x[0]) {
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
  }
  TSpline spline;
  spline.Fit(x, y);
  const Extended first = x.front(), last = x.back();
  for (int i = 0; i < SplineSamples; ++i) {
    // Dividing by SplineSamples - 1 makes the samples include both end points.
    const Extended u = first + (last - first) * i / (SplineSamples - 1);
    sx.push_back(u);
    sy.push_back(i == 0 ? y.front() : spline.Eval(u));
  }
}

}  // namespace qor::plots
