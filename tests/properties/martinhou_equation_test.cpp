// The Martin-Hou equation of state on set 2 (R12): the saturation values at 100 F, the reference state at
// -40 F, the routines' guards, and the sets built from the published coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/message_ids.h"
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

namespace qor::mhtest {
namespace {

// Normal boiling point of a set on its equation: the saturation (bubble) temperature at 14.696 psia, K.
Extended NormalBoilingPoint(int set) {
  TMHCoefficients* c = MHCoefficientSet(set);
  SelectMHFluid(*c, set);
  ErrorNumber = 0;
  Extended Tb = 0, Td = 0;
  MHBubbleDewTemperature(101.325L * 0.145037738L, false, Tb, Td);
  return Tb / 1.8L;
}

TEST_F(MartinHouEquationTest, BuiltInSetsReproduceTheirBoilingPoints) {
  // literature normal boiling points (F) of the fluids of the published sets
  struct Case {
    int set;
    Extended nbpF;
  };
  const Case cases[] = {{1, 74.9L}, {2, -21.6L}, {3, -114.6L}, {4, -198.3L}, {5, -41.4L},
                        {6, 38.8L}, {7, -28.3L}, {8, -49.8L}};
  for (const Case& c : cases) {
    const Extended nbp = NormalBoilingPoint(c.set);
    EXPECT_EQ(ErrorNumber, 0) << c.set;
    EXPECT_NEAR(nbp, (c.nbpF + 459.67L) / 1.8L, 0.5L) << "set " << c.set;
  }
}

TEST_F(MartinHouEquationTest, VapourVolumeIsTheLargestRootNearTc) {
  // R134a (set 9) at 368.636 K and its saturation pressure: the isotherm's hump rises only about 0.4 %
  // above the pressure, and the Newton solve alone ends on the liquid-like root (0.00216 m3/kg); the
  // vapour root is 0.0036910 m3/kg (bisection of the same equation). At 372.15 K the equation has no
  // vapour root at all: refused with 137, not answered from the liquid side.
  SelectSet(9);
  const Extended T1 = 368.636L * 1.8L;
  const Extended v = MHVaporVolumeOf(T1, MHSatPressure(T1));
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(v * 0.0624279606L, 0.0036910L, 0.0000005L);
  const Extended T2 = 372.15L * 1.8L;
  MHVaporVolumeOf(T2, MHSatPressure(T2));
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  ErrorNumber = 0;
  // a dilute gas is untouched by the check
  const Extended vGas = MHVaporVolumeOf(T1, 10);
  EXPECT_NEAR(10 * vGas / ((*MHCoefficientSet(9))[mhslot::R] * T1), 1, 0.02L);
}

TEST_F(MartinHouEquationTest, FittedSetsReproduceTheirReferenceTables) {
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/martinhou/fitted_reference_points.csv");
  ASSERT_TRUE(in) << "reference points";
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("set", 0) == 0) continue;
    std::istringstream fields(line);
    std::string set, name, nbp, p07;
    std::getline(fields, set, ',');
    std::getline(fields, name, ',');
    std::getline(fields, nbp, ',');
    std::getline(fields, p07, ',');
    const int n = std::stoi(set);
    EXPECT_NEAR(NormalBoilingPoint(n), std::stold(nbp), 0.5L) << name;
    TMHCoefficients* c = MHCoefficientSet(n);
    SelectMHFluid(*c, n);
    const Extended psat = MHSatPressure(0.7L * (*c)[mhslot::Tc]) / 0.145037738L;
    EXPECT_NEAR(psat / std::stold(p07), 1, 0.02L) << name;
    ++count;
  }
  EXPECT_EQ(count, 9);
}

}  // namespace
}  // namespace qor::mhtest
