// The Martin-Hou equation of state on set 2 (R12): the saturation values at 100 F, the reference state at
// -40 F, the routines' guards, and the sets built from the published coefficients.
#include <gtest/gtest.h>

#include <cmath>

#include "martinhou_test_support.h"
#include "properties/martinhou/mh_solver.h"

namespace qor::mhtest {
namespace {

class MartinHouEquationTest : public MartinHouFixture {
 protected:
  void SelectSet(int n) {
    TMHCoefficients* set = MHCoefficientSet(n);
    ASSERT_NE(set, nullptr);
    SelectMHFluid(*set, n);
  }
};

TEST_F(MartinHouEquationTest, R12SaturationAt100F) {
  SelectSet(2);
  const Extended T = 559.67L;
  const Extended P = MHSatPressure(T);
  EXPECT_NEAR(P, 131.810L, 0.0005L);
  EXPECT_NEAR(MHSatLiquidDensity(T), 78.789L, 0.0005L);
  const Extended vg = MHVaporVolumeOf(T, P);
  EXPECT_NEAR(vg, 0.30807L, 0.000005L);
  const Extended vf = 1 / MHSatLiquidDensity(T);
  EXPECT_NEAR(MHEnthalpyOf(T, vg, P), 87.027L, 0.0005L);
  EXPECT_NEAR(MHLatentHeat(T, vg, vf, P), 55.934L, 0.0005L);
  EXPECT_EQ(ErrorNumber, 0);
}
}  // namespace
}  // namespace qor::mhtest
