// Property-plot curves of the Helmholtz fluids: the number of points of each curve kind, the shapes the
// generators promise (the dome's ends, the isobars' ranges), the default isoline values, and the
// handling of unknown kinds and of an abort.
#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/problem_state.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/helmholtz/alkane_fluids.h"

namespace qor {
namespace {

using namespace testing_support;

class HelmholtzPlotTest : public testing_support::THelmholtzFixture {
 protected:
  struct TCurve {
    std::int32_t index = 1, count = -1;
    std::array<Extended, PlotLineValueCount> values{};
    std::vector<Extended> x, y;
  };
  TCurve Run(THelmholtzFluid& fluid, int kind, Extended line = 0, std::int32_t index = 1) {
    TCurve c;
    c.index = index;
    c.values[static_cast<std::size_t>(index - 1)] = line;
    fluid.PropertyPlotCurves(kind, c.index, c.values, c.count, c.x, c.y);
    EXPECT_FALSE(fluid.SkipRangeCheck);
    return c;
  }
};

TEST_F(HelmholtzPlotTest, PointCountsOfTheCurveKinds) {
  TPropane propane;  // PlotTLow 200 K, PlotTHigh 500 K (above Tc)
  const Extended Pc = propane.Pc, Tc = propane.Tc;
  struct TCase {
    int kind;
    Extended line;
    int points;  // exact (always stored) or, with atMost, the most
    bool atMost;
  };
  const TCase cases[] = {
      {11, 0, 35, false},      {12, 0, 34, false},    {21, 0, 36, false},     {22, 0, 36, false},
      {31, 0, 36, false},      {32, 0, 36, false},    {41, 0, 36, false},     {42, 0, 36, false},
      {61, 0, 35, false},      {62, 0, 34, false},    {71, 0, 36, false},     {72, 0, 36, false},
      {13, 1000, 30, false},   {23, 1000, 30, false}, {73, 1000, 30, false},  {13, 2 * Pc, 30, true},
      {63, 1000, 30, true},    {33, 300, 46, false},  {43, 300, 46, false},   {33, 400, 46, true},
      {43, 400, 48, true},     {14, 0.5L, 31, true},  {24, 0.5L, 31, true},   {34, 0.5L, 31, false},
      {44, 0.5L, 31, false},   {64, 0.5L, 31, false}, {74, 0.5L, 31, false},  {16, 0.05L, 36, true},
      {26, 2.5L, 31, true},    {36, 2.5L, 31, true},  {46, 2.5L, 31, true},   {76, 2.5L, 31, true},
      {99, 2.5L, 31, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    const TCurve curve = Run(propane, c.kind, c.line);
    if (c.atMost) {
      EXPECT_GT(curve.count, 0);
      EXPECT_LE(curve.count, c.points);
    } else {
      EXPECT_EQ(curve.count, c.points);
    }
    ASSERT_EQ(curve.x.size(), static_cast<std::size_t>(curve.count));
    ASSERT_EQ(curve.y.size(), static_cast<std::size_t>(curve.count));
    for (int i = 0; i < curve.count; ++i) EXPECT_TRUE(std::isfinite(curve.x[i]) && std::isfinite(curve.y[i]));
  }
  // a quality line of a diagram whose upper temperature lies above Tc loses the points above Tc
  EXPECT_LT(Run(propane, 14, 0.5L).count, 31);
  // the P-v saturated liquid ends at the critical point after stepping back below P30
  const TCurve liquid = Run(propane, 31);
  EXPECT_NEAR(static_cast<double>(liquid.y[35]), static_cast<double>(Pc), 1e-5);
  EXPECT_LT(liquid.y[30], liquid.y[29]);
  // 1E-6 kPa below Pc, the saturated liquid of the line that P and x solve, a little denser than at the
  // critical point (the dome closes there)
  TPropane other;
  const Extended vNearPc = Call(other, &TPropertyObject::Volume, 2, Pc - 1e-6L, 7, 0);
  EXPECT_NEAR(static_cast<double>(liquid.x[35] / vNearPc), 1, 1e-8);
  EXPECT_LT(liquid.x[35], propane.vc);
  // the T-s saturated vapour starts at the top of the dome and ends one step below PlotTLow
  const TCurve vapour = Run(propane, 12);
  EXPECT_NEAR(static_cast<double>(vapour.y[0]), static_cast<double>(Tc), 1e-5);
  EXPECT_NEAR(static_cast<double>(vapour.y[33]), static_cast<double>(200 - (Tc - 200) / 30), 1e-9);
  // an isobar above Pc runs from s at PlotTHigh to just past the liquid's s at the low temperature
  const TCurve isobar = Run(propane, 13, 2 * Pc);
  EXPECT_NEAR(static_cast<double>(isobar.y[0]), 500, 1e-6);
  EXPECT_GT(isobar.x[0], isobar.x[static_cast<std::size_t>(isobar.count - 1)]);
}

TEST_F(HelmholtzPlotTest, CriticalPointAndDefaultValues) {
  TPropane propane;
  TCurve critical = Run(propane, 1);
  EXPECT_EQ(critical.index, 4);
  EXPECT_EQ(critical.count, -1);  // untouched
  EXPECT_EQ(critical.values[1], propane.Tc);
  EXPECT_EQ(critical.values[2], propane.Pc);
  EXPECT_EQ(critical.values[3], propane.vc);
  // isobars of the T-s diagram: saturation pressures from near Tc down towards PlotTLow
  TCurve isobars = Run(propane, 10);
  EXPECT_EQ(isobars.index, 4);
  for (int i = 1; i < 4; ++i) EXPECT_LT(isobars.values[i], isobars.values[i - 1]);
  EXPECT_LE(propane.SatPressure(200, 0), isobars.values[3]);
  // P-v isotherms from the fractions the dialog passes
  TCurve isotherms;
  for (int i = 0; i < 4; ++i) isotherms.values[i] = (i + 1) / 7.0L;
  propane.PropertyPlotCurves(30, isotherms.index, isotherms.values, isotherms.count, isotherms.x, isotherms.y);
  EXPECT_EQ(isotherms.index, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(isotherms.values[i], 200);
    EXPECT_LT(isotherms.values[i], propane.Tc);
  }
  // h-s isobars: geometric from 0.9 Pc
  TCurve hs = Run(propane, 60);
  EXPECT_EQ(hs.index, 6);
  EXPECT_NEAR(static_cast<double>(hs.values[0]), static_cast<double>(0.9L * propane.Pc), 1e-9);
  EXPECT_NEAR(static_cast<double>(hs.values[2] / hs.values[1]), static_cast<double>(hs.values[1] / hs.values[0]),
              1e-12);
  // isochores of the T-s diagram: from the saturated liquid to the saturated vapour volume at PlotTLow
  TCurve isochores = Run(propane, 15);
  EXPECT_EQ(isochores.index, 6);
  EXPECT_TRUE(isochores.x.empty());
  // isentropes: equal decimal steps
  for (int kind : {25, 35, 45}) {
    SCOPED_TRACE(kind);
    TCurve s = Run(propane, kind);
    ASSERT_GE(s.index, 4);
    const Extended step = s.values[1] - s.values[0];
    EXPECT_NE(step, 0);
    for (int i = 2; i < s.index; ++i) EXPECT_NEAR(static_cast<double>(s.values[i] - s.values[i - 1]),
                                                  static_cast<double>(step), 1e-12);
  }
}

TEST_F(HelmholtzPlotTest, UnknownKindsAndAbort) {
  TPropane propane;
  for (int kind : {0, 2, 50, 55, 65, 75, 77, 100}) {
    SCOPED_TRACE(kind);
    TCurve c;
    c.values.fill(7);
    c.x = {1, 2};
    c.y = {3, 4};
    propane.PropertyPlotCurves(kind, c.index, c.values, c.count, c.x, c.y);
    EXPECT_EQ(c.index, 1);
    EXPECT_EQ(c.count, -1);
    EXPECT_EQ(c.values[0], 7);
    EXPECT_EQ(c.x.size(), 2u);
    EXPECT_FALSE(propane.SkipRangeCheck);
  }
  // an abort ends the curve: no further points
  AbortRequested = true;
  const TCurve aborted = Run(propane, 12);
  EXPECT_EQ(aborted.count, 0);
  AbortRequested = false;
}

}  // namespace
}  // namespace qor
