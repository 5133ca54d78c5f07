// The cubic spline of plot curves (Forsythe, Malcolm and Moler, "Computer Methods for Mathematical
// Computations", 1977: SPLINE and SEVAL), the thinning of long curves to one point per x bin, and the
// 200 samples a spline curve is drawn through. Qt-free.
#pragma once

#include <cstdint>
#include <vector>

#include "core/extended.h"

namespace qor::plots {

// The samples of a spline curve and the bins of a thinned curve (one more bin while printing).
inline constexpr int SplineSamples = 200;
inline constexpr int SplineBinsScreen = 201, SplineBinsPrinting = 206;
inline constexpr std::size_t SplineAllPointsUpTo = 200;

// Coefficients of the cubic through (x[i], y[i]): on [x[i], x[i+1]] the value is
// y[i] + d (b[i] + d (c[i] + d e[i])) with d = u - x[i]. Two points give the straight line, three the
// spline with zero end conditions, more the spline whose third derivatives at both ends match the
// third divided differences (so a cubic is reproduced exactly). x must increase strictly.
struct TSpline {
  std::vector<Extended> X, Y, B, C, D;
  void Fit(const std::vector<Extended>& x, const std::vector<Extended>& y);
  // The spline's value at u (the end pieces extend beyond the points).
  Extended Eval(Extended u) const;
};

// The points a spline is fitted through: all points in order up to 200 points, else one point per x
// bin (bins between the smallest and the largest x; xMin and xMax serve when those coincide): the point
// with the smallest x in the first bin, the one with the largest x in the last, every other point in
// bin Round((x - smallest) / (largest - smallest) * 200) + 1 (counted from 1) while that bin is empty;
// bins in order.
void PrepareSplinePoints(const std::vector<Extended>& x, const std::vector<Extended>& y, std::int32_t pointCount,
                         int bins, Extended xMin, Extended xMax, std::vector<Extended>& outX,
                         std::vector<Extended>& outY);

// The 200 samples (x, y) from the first to the last prepared x, evenly spaced, of the spline through
// the prepared points (taken in reverse order when the second x is below the first).
void SplineCurve(const std::vector<Extended>& px, const std::vector<Extended>& py, std::vector<Extended>& sx,
                 std::vector<Extended>& sy);

}  // namespace qor::plots
