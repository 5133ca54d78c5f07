// Steam property-plot curves: the critical data, the saturation lines, lines of constant pressure,
// temperature, volume, entropy and quality, the default line values, and the kinds that are not served.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "steam_test_support.h"

namespace qor::steamtest {
namespace {

class SteamPlotTest : public SteamObjectFixture {
 protected:
  struct Result {
    std::int32_t status = 0;
    std::int32_t pointCount = -1;
    std::array<Extended, PlotLineValueCount> values{};
    std::vector<Extended> x{-1}, y{-1};  // one marker point: untouched arrays keep it
  };
  Result Curves(std::int32_t kind, std::int32_t status, std::array<Extended, PlotLineValueCount> values = {}) {
    Result r;
    r.status = status;
    r.values = values;
    steam->PropertyPlotCurves(kind, r.status, std::span<Extended, PlotLineValueCount>(r.values), r.pointCount, r.x, r.y);
    return r;
  }
};

TEST_F(SteamPlotTest, CriticalData) {
  Result r = Curves(1, 0);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.values[0], 18);
  EXPECT_NEAR(r.values[1], 647.134L, 1E-12L);
  EXPECT_NEAR(r.values[2], 22064, 1E-9L);
  EXPECT_NEAR(r.values[3], 0.0031059L, 1E-15L);
  EXPECT_EQ(r.x, std::vector<Extended>{-1});  // the point arrays are left alone
  UnitSettings.TemperatureUnit = 0;
  UnitSettings.PressureUnit = 3;
  ConvertPropertyUnits = false;
  r = Curves(1, 0);
  EXPECT_NEAR(r.values[1], 373.984L, 1E-9L);
  EXPECT_NEAR(r.values[2], 22.064L, 1E-12L);
  EXPECT_FALSE(ConvertPropertyUnits);
}

TEST_F(SteamPlotTest, SaturationLines) {
  Result liquid = Curves(11, 0);
  ASSERT_EQ(liquid.pointCount, 18);
  ASSERT_EQ(liquid.x.size(), 18u);
  EXPECT_NEAR(liquid.y.front(), 280, 1E-9L);
  EXPECT_NEAR(liquid.x.front(), 0.104L, 0.001L);
  EXPECT_NEAR(liquid.x.back(), 4.4298L, 1E-12L);
  EXPECT_NEAR(liquid.y.back(), 647.134L, 1E-12L);
  EXPECT_TRUE(std::is_sorted(liquid.x.begin(), liquid.x.end()));
  EXPECT_TRUE(std::is_sorted(liquid.y.begin(), liquid.y.end()));

  Result vapour = Curves(12, 0);
  ASSERT_EQ(vapour.pointCount, 14);
  ASSERT_EQ(vapour.x.size(), 14u);
  EXPECT_NEAR(vapour.x.front(), 4.4298L, 1E-12L);
  EXPECT_NEAR(vapour.y.front(), 647.134L, 1E-12L);
  EXPECT_NEAR(vapour.y.back(), 280, 1E-9L);
  EXPECT_NEAR(vapour.x.back(), 8.98L, 0.01L);
  EXPECT_TRUE(std::is_sorted(vapour.x.begin(), vapour.x.end()));

  // h-s: the critical point at 2100 kJ/kg
  Result hs = Curves(61, 0);
  ASSERT_EQ(hs.pointCount, 18);
  EXPECT_NEAR(hs.y.back(), 2100, 1E-9L);

  struct Case {
    std::int32_t kind;
    std::int32_t points;
  };
  for (const Case& c : {Case{21, 13}, Case{22, 13}, Case{31, 14}, Case{32, 14}, Case{41, 14}, Case{42, 14}, Case{62, 14}}) {
    Result r = Curves(c.kind, 0);
    EXPECT_EQ(r.pointCount, c.points) << c.kind;
    EXPECT_EQ(static_cast<std::int32_t>(r.x.size()), c.points) << c.kind;
    for (std::size_t i = 0; i < r.x.size(); ++i) {
      EXPECT_FALSE(r.x[i] == 999 && r.y[i] == 999) << c.kind << " point " << i;  // every state solved
    }
  }
}

TEST_F(SteamPlotTest, MolarBasisScalesTheCriticalEntropyAndEnthalpy) {
  UnitSettings.MolarUnits = 1;
  SteamStateCache.fill(NoValue);
  Result r = Curves(61, 0);
  EXPECT_NEAR(r.x.back(), 4.4298L * 18.015268L, 1E-9L);
  EXPECT_NEAR(r.y.back(), 2100 * 18.015268L, 1E-9L);
  r = Curves(12, 0);
  EXPECT_NEAR(r.x[1], (4.4298L + 0.2L) * 18.015268L, 1E-6L);
}

TEST_F(SteamPlotTest, Isobars) {
  Result r = Curves(13, 1, {101.325L});
  ASSERT_EQ(r.pointCount, 22);
  EXPECT_NEAR(r.y[0], r.y[1], 1E-9L);  // saturated liquid and vapour at the same temperature
  EXPECT_NEAR(r.y[0], 373.1508L, 1E-3L);  // the temperature of equal Gibbs energies at 1 atm
  EXPECT_LT(r.x[0], r.x[1]);
  EXPECT_NEAR(r.y.back(), 940.8412L, 1E-3L);
  EXPECT_TRUE(std::is_sorted(r.x.begin(), r.x.end()));

  // above the critical pressure only the states that could be solved
  r = Curves(13, 2, {0, 30000});
  EXPECT_GT(r.pointCount, 15);
  EXPECT_LE(r.pointCount, 22);
  EXPECT_EQ(static_cast<std::int32_t>(r.x.size()), r.pointCount);
  EXPECT_NEAR(r.y.front(), 940.8412L, 1E-3L);

  r = Curves(23, 1, {1000});
  EXPECT_EQ(r.pointCount, 12);
  r = Curves(63, 1, {1000});
  EXPECT_GT(r.pointCount, 15);
}

TEST_F(SteamPlotTest, IsothermsQualityLinesIsochoresAndIsentropes) {
  Result r = Curves(33, 1, {400});
  ASSERT_EQ(r.pointCount, 27);
  EXPECT_NEAR(r.y[0], 81500, 1E-6L);
  EXPECT_NEAR(r.y[16], r.y[17], 1E-9L);  // x = 0 and x = 1 at the saturation pressure
  EXPECT_NEAR(r.y.back(), 5, 1E-9L);

  r = Curves(33, 1, {700});  // above the critical temperature: only solved states, up to 27
  EXPECT_GT(r.pointCount, 20);
  EXPECT_LE(r.pointCount, 27);
  for (std::size_t i = 0; i < r.x.size(); ++i) EXPECT_FALSE(r.x[i] == 999 && r.y[i] == 999) << i;

  struct Case {
    std::int32_t kind;
    Extended value;
    std::int32_t atLeast, atMost;
  };
  const Case cases[] = {{43, 400, 27, 27}, {43, 700, 20, 27}, {14, 0.5L, 22, 22}, {24, 0.5L, 22, 22},
                        {34, 0.5L, 22, 22}, {44, 0.5L, 22, 22}, {64, 0.5L, 22, 22}, {16, 0.1L, 20, 24},
                        {26, 7, 15, 22}, {36, 7, 15, 22}, {46, 7, 15, 22}};
  for (const Case& c : cases) {
    r = Curves(c.kind, 1, {c.value});
    EXPECT_GE(r.pointCount, c.atLeast) << c.kind;
    EXPECT_LE(r.pointCount, c.atMost) << c.kind;
    EXPECT_EQ(static_cast<std::int32_t>(r.x.size()), r.pointCount) << c.kind;
  }
}

TEST_F(SteamPlotTest, DefaultLineValues) {
  Result r = Curves(25, 0);
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.x.empty());  // value kinds release the point arrays
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.values[k], 5 + 0.4L * k, 1E-12L);
  r = Curves(35, 0);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.values[k], 5 + 1.1L * k, 1E-12L);
  r = Curves(45, 0);
  EXPECT_EQ(r.status, 6);
  EXPECT_NEAR(r.values[0], 5.6L, 1E-12L);
  EXPECT_NEAR(r.values[5], 7.6L, 1E-12L);
  r = Curves(60, 0);
  EXPECT_NEAR(r.values[0], 19857.6L, 1E-9L);
  EXPECT_NEAR(r.values[3], 1, 1E-12L);
  EXPECT_NEAR(std::log(r.values[1] / r.values[2]), std::log(r.values[0] / r.values[1]), 1E-12L);

  r = Curves(10, 0, {0, 0.5L, 1});
  EXPECT_NEAR(r.values[0], 22062, 1);  // the approximation at the critical temperature
  EXPECT_NEAR(r.values[2], 0.9912L, 0.001L);  // Ps at 280 K
  // a fraction whose pressure fails (0 gives a pressure a rounding above the critical one) does not
  // spoil the next value
  r = Curves(30, 0, {0, 1, 0.5L});
  EXPECT_NEAR(r.values[1], 306.0L, 0.1L);  // Tsat at 5 kPa
  EXPECT_NEAR(r.values[2], 410.2L, 0.1L);  // Tsat at 332 kPa

  r = Curves(15, 0);
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.x, std::vector<Extended>{-1});
  EXPECT_NEAR(r.values[5], 130.2L, 0.1L);  // vg at 280 K
  EXPECT_TRUE(std::is_sorted(r.values.begin(), r.values.begin() + 6));
}

TEST_F(SteamPlotTest, KindsThatAreNotServedTouchNothing) {
  for (std::int32_t kind : {0, 2, 5, 17, 50, 51, 55, 65, 66, 70, 71, 75}) {
    Result r = Curves(kind, 3, {1, 2, 3});
    EXPECT_EQ(r.status, 3) << kind;
    EXPECT_EQ(r.pointCount, -1) << kind;
    EXPECT_EQ(r.values[0], 1) << kind;
    EXPECT_EQ(r.x, std::vector<Extended>{-1}) << kind;
  }
}

TEST_F(SteamPlotTest, TheSaturationKindsClearTheCheckFlag) {
  steam->CheckOnly = 1;
  Result r = Curves(11, 0);
  EXPECT_EQ(steam->CheckOnly, 0);
  EXPECT_LT(r.x[0], 999);
  steam->CheckOnly = 1;
  Curves(12, 0);
  EXPECT_EQ(steam->CheckOnly, 1);
}

TEST_F(SteamPlotTest, LongCurvesPollEscButFinish) {
  platform::HeadlessState& headless = platform::Headless();
  headless.advancePerRead = 100;  // the clock moves on with every read
  platform::KeyMessage esc;
  esc.isEscape = true;
  esc.down = true;
  headless.keyQueue.push_back(esc);
  Result r = Curves(13, 1, {101.325L});
  EXPECT_TRUE(AbortRequested);
  EXPECT_TRUE(headless.keyQueue.empty());
  EXPECT_EQ(r.pointCount, 22);
}

}  // namespace
}  // namespace qor::steamtest
