// Property-plot curves of the Martin-Hou fluids: fluid data, default line values, saturation lines and
// the lines of the two families on R12 and R410A.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "martinhou_test_support.h"

namespace qor::mhtest {
namespace {

class MartinHouPlotTest : public MartinHouFixture {
 protected:
  struct TCurve {
    std::int32_t status = 0, count = 0;
    std::vector<Extended> x, y;
  };
  TCurve Curve(TMartinHouFluid& fluid, int kind, std::array<Extended, 10>& values, std::int32_t index = 0) {
    TCurve c;
    c.status = index;
    fluid.PropertyPlotCurves(kind, c.status, std::span<Extended, 10>(values), c.count, c.x, c.y);
    return c;
  }
};

TEST_F(MartinHouPlotTest, FluidDataAndDefaultValues) {
  TR12 r12;
  r12.SubstanceRow = 16;
  std::array<Extended, 10> v{};
  TCurve data = Curve(r12, 1, v);
  EXPECT_EQ(data.status, 4);
  EXPECT_EQ(v[0], 120.91L);
  EXPECT_NEAR(v[1], 693.3L, 1E-9L);
  EXPECT_NEAR(v[2], 596.9L, 1E-9L);
  EXPECT_NEAR(v[3], 596.9L * 0.0287L / (693.3L * 0.088734L), 1E-12L);
  // isobar defaults: saturation pressures at four temperatures from Tc down to TL (0.65 Tc = 450.6 R)
  TCurve p = Curve(r12, 10, v);
  EXPECT_EQ(p.status, 4);
  for (int k = 0; k < 3; ++k) EXPECT_GT(v[k], v[k + 1]);
  EXPECT_LT(v[0], 596.9L);
  // isotherm defaults from the fractions 1/7 .. 4/7
  v = {1 / 7.0L, 2 / 7.0L, 3 / 7.0L, 4 / 7.0L};
  Curve(r12, 40, v);
  for (int k = 0; k < 3; ++k) EXPECT_GT(v[k], v[k + 1]);
  EXPECT_LT(v[0], 693.3L);
  EXPECT_GT(v[3], 450);
  // a kind that is not served leaves everything as it was
  std::array<Extended, 10> untouched{1, 2, 3};
  TCurve none = Curve(r12, 50, untouched, 7);
  EXPECT_EQ(none.status, 7);
  EXPECT_EQ(untouched[0], 1);
  EXPECT_TRUE(none.x.empty());
}

TEST_F(MartinHouPlotTest, SaturationDomeOfTheTsDiagram) {
  TR12 r12;
  r12.SubstanceRow = 16;
  std::array<Extended, 10> v{};
  TCurve liquid = Curve(r12, 11, v);
  TCurve vapour = Curve(r12, 12, v);
  ASSERT_EQ(liquid.count, 35);
  ASSERT_EQ(vapour.count, 35);
  EXPECT_NEAR(liquid.y[0], 420, 1E-9L);  // TL = 420 R (0.65 Tc is higher)
  // R12's form keeps its saturation line (vapour lighter than liquid) only up to its saturation limit
  // below Tc: the dome ends there, open, on the states the calls give
  ASSERT_TRUE(r12.Select());
  const Extended top = MHSaturationLimit();
  ASSERT_GT(top, 0.98L * 693.3L);
  ASSERT_LT(top, 693.3L);
  EXPECT_NEAR(liquid.y[34], top, 1E-6L * top);
  EXPECT_NEAR(vapour.y[0], top, 1E-6L * top);
  EXPECT_GT(vapour.x[0], liquid.x[34]);
  for (int i = 1; i < 32; ++i) {
    EXPECT_GT(liquid.y[i], liquid.y[i - 1]) << i;  // rising temperature, rising entropy
    EXPECT_GT(liquid.x[i], liquid.x[i - 1]) << i;
  }
  for (int i = 4; i < 35; ++i) EXPECT_LT(vapour.y[i], vapour.y[i - 1]) << i;  // from the top down
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MartinHouPlotTest, LinesOfBothFamilies) {
  TR12 r12;
  r12.SubstanceRow = 16;
  std::array<Extended, 10> v{100, 30};
  // T-s isobar at 100 psia: saturated liquid and vapour, then the superheated branch
  TCurve isobar = Curve(r12, 13, v, 1);
  ASSERT_EQ(isobar.count, 32);
  EXPECT_NEAR(isobar.y[0], isobar.y[1], 0.01L);
  for (int i = 2; i < 32; ++i) EXPECT_GT(isobar.y[i], isobar.y[i - 1]) << i;
  // P-h isotherm at 560 R: liquid from the top, saturated liquid and vapour, vapour to the lowest pressure
  v[0] = 560;
  TCurve isotherm = Curve(r12, 43, v, 1);
  ASSERT_EQ(isotherm.count, 40);
  EXPECT_NEAR(isotherm.y[16], isotherm.y[17], 0.01L);
  EXPECT_GT(isotherm.x[17], isotherm.x[16]);
  // P-h liquid line then vapour line from its top point
  TCurve liquid = Curve(r12, 41, v);
  TCurve vapour = Curve(r12, 42, v);
  EXPECT_EQ(liquid.count, 33);
  EXPECT_GT(vapour.x[0], liquid.x[32]);  // open at the top: the vapour line starts at the vapour
  EXPECT_GE(vapour.count, 32);
  // quality line and an isentrope
  v[0] = 0.5L;
  TCurve quality = Curve(r12, 44, v, 1);
  EXPECT_GT(quality.count, 30);
  v[0] = 0.17L;
  TCurve isentrope = Curve(r12, 46, v, 1);
  EXPECT_GT(isentrope.count, 20);
  // R410A: the isentropes start at its pressure limit of 600 psia
  TR410A r410a;
  r410a.SubstanceRow = 45;
  Curve(r410a, 35, v);
  TCurve top = Curve(r410a, 36, v, 3);
  ASSERT_GT(top.count, 0);
  EXPECT_NEAR(top.y[0], 600, 1E-9L);
}

}  // namespace
}  // namespace qor::mhtest
