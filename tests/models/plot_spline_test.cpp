// The spline of plot curves: it reproduces a cubic exactly, treats falling x as rising, and thins long
// curves to one point per bin.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driver/models/plot_spline.h"

namespace qor::plots {
namespace {

Extended Cubic(Extended x) { return 0.5L * x * x * x - 2 * x * x + x - 3; }

TEST(PlotSpline, FivePointsOfACubicGiveTheCubicAtTwentyPoints) {
  const std::vector<Extended> x = {-1, 0.3L, 1, 2.5L, 4};
  std::vector<Extended> y;
  for (const Extended v : x) y.push_back(Cubic(v));
  TSpline s;
  s.Fit(x, y);
  for (int i = 0; i < 20; ++i) {
    const Extended u = -1 + 5.0L * i / 19;
    EXPECT_NEAR(static_cast<double>(s.Eval(u)), static_cast<double>(Cubic(u)), 1E-12) << static_cast<double>(u);
  }
}

TEST(PlotSpline, EndConditionsByPointCount) {
  // Two points: the straight line; three: the zero right-hand sides of the end conditions make the
  // third derivative vanish, so three points give their parabola.
  TSpline line;
  line.Fit({0, 2}, {1, 5});
  EXPECT_NEAR(static_cast<double>(line.Eval(1.5L)), 4.0, 1E-15);
  TSpline three;
  three.Fit({0, 1, 2}, {0, 1, 0});
  EXPECT_NEAR(static_cast<double>(three.D[0]), 0.0, 1E-15);
  EXPECT_NEAR(static_cast<double>(three.Eval(0.5L)), 0.75, 1E-15);  // y = 2x - x^2
  EXPECT_NEAR(static_cast<double>(three.Eval(1.5L)), 0.75, 1E-15);
  EXPECT_NEAR(static_cast<double>(three.Eval(2)), 0.0, 1E-15);
}

TEST(PlotSpline, FallingXDrawsTheSameCurveAsRisingX) {
  const std::vector<Extended> x = {0, 1, 2, 3, 4, 5};
  const std::vector<Extended> y = {1, 3, 2, 5, 4, 6};
  std::vector<Extended> rx(x.rbegin(), x.rend()), ry(y.rbegin(), y.rend());
  std::vector<Extended> ax, ay, bx, by;
  SplineCurve(x, y, ax, ay);
  SplineCurve(rx, ry, bx, by);
  ASSERT_EQ(ax.size(), static_cast<std::size_t>(SplineSamples));
  ASSERT_EQ(bx.size(), ax.size());
  for (std::size_t i = 0; i < ax.size(); ++i) {
    EXPECT_EQ(ax[i], bx[i]);
    EXPECT_NEAR(static_cast<double>(ay[i]), static_cast<double>(by[i]), 1E-15);
  }
  EXPECT_EQ(ay.front(), 1);
  EXPECT_NEAR(static_cast<double>(ay.back()), 6.0, 1E-15);
}

TEST(PlotSpline, ALongCurveIsThinnedToOnePointPerBinKeepingItsEnds) {
  std::vector<Extended> x, y;
  for (int i = 0; i < 1000; ++i) {
    x.push_back(std::sin(i * 0.7L) * 50 + 50);  // scattered order
    y.push_back(i);
  }
  x[321] = -5;   // the smallest x
  x[654] = 120;  // the largest x
  std::vector<Extended> px, py;
  PrepareSplinePoints(x, y, 1000, SplineBinsScreen, 0, 1, px, py);
  EXPECT_LE(px.size(), static_cast<std::size_t>(SplineBinsScreen));
  EXPECT_GT(px.size(), 100u);
  EXPECT_EQ(px.front(), -5);
  EXPECT_EQ(py.front(), 321);
  EXPECT_EQ(px.back(), 120);
  EXPECT_EQ(py.back(), 654);
  for (std::size_t i = 1; i < px.size(); ++i) EXPECT_LT(px[i - 1], px[i]);
  // Up to 200 points all are kept in their order.
  x.resize(200);
  y.resize(200);
  PrepareSplinePoints(x, y, 200, SplineBinsScreen, 0, 1, px, py);
  EXPECT_EQ(px, x);
}

}  // namespace
}  // namespace qor::plots
