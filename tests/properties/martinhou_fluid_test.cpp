// The Martin-Hou fluid objects on R12 and the built-in sets: critical data, reference state, derived
// properties and their two-phase refusals, transport, surface tension and the Prandtl number.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/message_ids.h"
#include "core/messages.h"
#include "martinhou_test_support.h"
#include "properties/martinhou/mh_solver.h"

namespace qor::mhtest {
namespace {

class MartinHouFluidTest : public MartinHouFixture {};

TEST_F(MartinHouFluidTest, CriticalDataInTheUsersUnits) {
  UnitSettings = KelvinKPa();
  TR12 r12;
  EXPECT_NEAR(r12.T_crit(), 385.1667L, 0.00005L);
  // 596.9 psia through the program's factor of 0.145084 psia per kPa
  EXPECT_NEAR(r12.P_crit(), 596.9L / 0.145084L, 1E-9L);
  EXPECT_NEAR(r12.P_crit(), 4115.48L, 1.5L);
  EXPECT_NEAR(r12.v_crit(), 0.00179168L, 0.000000005L);
  EXPECT_EQ(r12.MolarMass(), 120.91L);
  EXPECT_EQ(r12.IsIdealGas(), 0);
  UnitSettings = EnglishRankine();
  EXPECT_NEAR(r12.T_crit(), 693.3L, 1E-12L);
  EXPECT_NEAR(r12.P_crit(), 596.9L, 1E-12L);
  EXPECT_EQ(r12.MolarMass(), 120.91L);
  EXPECT_EQ(MHFluidName(25), "R508B");
  EXPECT_EQ(MHFluidName(0), "");
  EXPECT_EQ(MHFluidName(26), "");
}

TEST_F(MartinHouFluidTest, R12ReferenceStateAtMinus40F) {
  TR12 r12;
  EXPECT_NEAR(Call(r12, &TPropertyObject::Enthalpy, T, 419.67L, X, 0), 0, 0.01L);
  EXPECT_NEAR(Call(r12, &TPropertyObject::Entropy, T, 419.67L, X, 0), 0, 0.01L);
  // the same saturated liquid in SI (K, kPa, kJ)
  UnitSettings = KelvinKPa();
  EXPECT_NEAR(Call(r12, &TPropertyObject::Pressure, T, 310.928L, X, 1), 131.810L / 0.145084L, 0.005L);
}

TEST_F(MartinHouFluidTest, DerivedPropertiesOfSinglePhaseStatesAndTwoPhaseRefusals) {
  TR12 r12;
  // superheated vapour at 100 F, 20 psia: cp about 0.15 Btu/lbm-R, cv smaller, sound speed about 460 ft/s
  const Extended cp = Call(r12, &TPropertyObject::SpecHeat, T, 559.67L, P, 20);
  const Extended cv = Call(r12, &TPropertyObject::Cv, T, 559.67L, P, 20);
  const Extended w = Call(r12, &TPropertyObject::SoundSpeed, T, 559.67L, P, 20);
  const Extended beta = Call(r12, &TPropertyObject::VolExpCoef, T, 559.67L, P, 20);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_GT(cp, 0.14L);
  EXPECT_LT(cp, 0.17L);
  EXPECT_GT(cp / cv, 1.05L);
  EXPECT_LT(cp / cv, 1.2L);
  EXPECT_GT(w, 400);
  EXPECT_LT(w, 520);
  EXPECT_NEAR(beta, 1 / 559.67L, 0.0006L);  // close to the ideal gas's 1/T
  // a liquid's cp at 1.0001 Psat (x = 0): about 0.23 Btu/lbm-R
  const Extended cpLiquid = Call(r12, &TPropertyObject::SpecHeat, T, 500, X, 0);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_GT(cpLiquid, 0.2L);
  EXPECT_LT(cpLiquid, 0.26L);
  // two-phase states are refused, each naming itself and the quality
  struct Case {
    Operation op;
    const char* name;
  };
  const Case cases[] = {{&TPropertyObject::SpecHeat, "SpecHeat"},   {&TPropertyObject::Cv, "Cv"},
                        {&TPropertyObject::SoundSpeed, "SoundSpeed"}, {&TPropertyObject::VolExpCoef, "VolExpCoef"},
                        {&TPropertyObject::Viscosity, "Viscosity"},   {&TPropertyObject::Conductivity, "Conductivity"}};
  for (const Case& c : cases) {
    ErrorNumber = 0;
    const Extended value = Call(r12, c.op, T, 520, X, 0.5L);
    EXPECT_EQ(value, -999) << c.name;
    EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase) << c.name;
    EXPECT_EQ(MessageTextOf(msg::NotDeterminedTwoPhase), std::string(c.name) + " can not be determined for a two-phase state with a quality of 0.5.")
        << c.name;
  }
}

TEST_F(MartinHouFluidTest, SoundSpeedOfALiquidIsRefusedAndOfAVapourIsComputed) {
  // The liquid is held at its saturated-liquid density, so dP/dv of the equation there is no
  // compressibility: every fluid refuses a saturated or compressed liquid with 142 naming the property.
  UnitSettings = KelvinKPa();
  TR11 r11;
  TR12 r12;
  TR22_mh r22;
  TR134a_mh r134a;
  TAmmonia_mh ammonia;
  TPropane_mh propane;
  TR141b r141b;
  TR407C r407c;
  TR410A r410a;
  TR404A r404a;
  TR507A r507a;
  TR508B r508b;
  TMartinHouFluid* fluids[] = {&r11, &r12, &r22, &r134a, &ammonia, &propane, &r141b, &r407c, &r410a, &r404a, &r507a, &r508b};
  for (TMartinHouFluid* fluid : fluids) {
    const std::string name = fluid->ClassName();
    const Extended liquidT = fluid == &r508b ? 200 : 273.15L;
    for (const auto& [kind2, value2] : {std::pair<int, Extended>{X, 0}, std::pair<int, Extended>{X, 0.0005L},
                                        std::pair<int, Extended>{P, 8000}}) {
      ErrorNumber = 0;
      MessageParams[1].clear();
      EXPECT_EQ(Call(*fluid, &TPropertyObject::SoundSpeed, T, liquidT, kind2, value2), -999) << name << " " << value2;
      EXPECT_EQ(ErrorNumber, msg::DataNotAvailableConditions) << name << " " << value2;
      EXPECT_EQ(MessageTextOf(msg::DataNotAvailableConditions), "SoundSpeed data are not available for these conditions.")
          << name;
    }
    // a vapour at 300 K and 50 kPa: close to the ideal gas's sqrt(cp/cv R T / M), 120 to 450 m/s here
    ErrorNumber = 0;
    const Extended w = Call(*fluid, &TPropertyObject::SoundSpeed, T, 300, P, 50);
    EXPECT_EQ(ErrorNumber, 0) << name;
    const Extended ideal = std::sqrt(1.1L * 8314.46L * 300 / fluid->MolarMass());
    EXPECT_NEAR(w, ideal, 0.12L * ideal) << name;
  }
}

std::unique_ptr<TMartinHouFluid> FittedFluid(int set) {
  switch (set) {
    case 9: return std::make_unique<TR134a_mh>();
    case 10: return std::make_unique<TAmmonia_mh>();
    case 15: return std::make_unique<TPropane_mh>();
    case 20: return std::make_unique<TR141b>();
    case 21: return std::make_unique<TR407C>();
    case 22: return std::make_unique<TR410A>();
    case 23: return std::make_unique<TR404A>();
    case 24: return std::make_unique<TR507A>();
    case 25: return std::make_unique<TR508B>();
    default: return nullptr;
  }
}

TEST_F(MartinHouFluidTest, FittedSetsFollowTheirSaturationTablesUpTo098Tc) {
  // Saturated liquid and vapour from 0.85 to 0.98 Tc of each reference equation (bubble liquid and dew
  // vapour for the blends). Near Tc the vapour root of the equation lies close to the unstable one and
  // the Newton solve alone ends on the wrong root (R134a h'' 176 kJ/kg against 274 at 0.985 Tc).
  UnitSettings = KelvinKPa();
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/martinhou/fitted_saturation_near_critical.csv");
  ASSERT_TRUE(in) << "reference saturation rows";
  int count = 0;
  Extended worstH = 0, worstRho = 0;
  std::string worstHAt, worstRhoAt;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("set", 0) == 0) continue;
    std::istringstream fields(line);
    std::string set, name, t, phase, rho, h;
    for (std::string* field : {&set, &name, &t, &phase, &rho, &h}) std::getline(fields, *field, ',');
    const std::unique_ptr<TMartinHouFluid> fluid = FittedFluid(std::stoi(set));
    ASSERT_NE(fluid, nullptr) << line;
    const Extended TK = std::stold(t), x = phase == "liquid" ? 0 : 1;
    const std::string at = name + " " + phase + " at " + t + " K";
    ErrorNumber = 0;
    const Extended hCalc = Call(*fluid, &TPropertyObject::Enthalpy, T, TK, X, x);
    const Extended rhoCalc = 1 / Call(*fluid, &TPropertyObject::Volume, T, TK, X, x);
    ASSERT_EQ(ErrorNumber, 0) << at;
    const Extended hRef = std::stold(h), rhoRef = std::stold(rho);
    const Extended dh = hCalc - hRef, drho = rhoCalc / rhoRef - 1;
    EXPECT_NEAR(dh, 0, 0.02L * std::fabs(hRef) + 1) << at;
    EXPECT_NEAR(drho, 0, phase == "liquid" ? 0.005L : 0.015L) << at;
    if (std::fabs(dh) > std::fabs(worstH)) worstH = dh, worstHAt = at;
    if (std::fabs(drho) > std::fabs(worstRho)) worstRho = drho, worstRhoAt = at;
    ++count;
  }
  EXPECT_GE(count, 9 * 2 * 8);
  std::cout << "worst h deviation " << static_cast<double>(worstH) << " kJ/kg (" << worstHAt << "), worst density "
            << static_cast<double>(100 * worstRho) << " % (" << worstRhoAt << ")\n";
}

// Above the critical temperature a fitted set follows its reference only up to the highest pressure of
// the gas states it was fitted to (its reference's critical pressure); a denser gas, reached from any
// pair of inputs, is refused with the pressure range, while the fitted gas states keep their values.
TEST_F(MartinHouFluidTest, FittedSetsRefuseDenseGasBeyondTheirReferenceRange) {
  UnitSettings = KelvinKPa();
  for (int set : {9, 10, 15, 20, 21, 22, 23, 24, 25}) {
    const std::unique_ptr<TMartinHouFluid> fluid = FittedFluid(set);
    const Extended Tc = fluid->T_crit(), Pc = fluid->P_crit();
    const std::string name = std::to_string(set);
    // the fitted gas: 1.05 and 1.25 Tc up to Pc
    for (Extended t : {1.05L, 1.25L}) {
      ErrorNumber = 0;
      EXPECT_GT(Call(*fluid, &TPropertyObject::Volume, T, t * Tc, P, 0.99L * Pc), 0) << name;
      EXPECT_EQ(ErrorNumber, 0) << name;
    }
    ErrorNumber = 0;
    const Extended vDense = Call(*fluid, &TPropertyObject::Volume, T, 1.2L * Tc, P, 0.99L * Pc);
    const Extended hDense = Call(*fluid, &TPropertyObject::Enthalpy, T, 1.2L * Tc, P, 0.99L * Pc);
    const Extended uDense = Call(*fluid, &TPropertyObject::IntEnergy, T, 1.2L * Tc, P, 0.99L * Pc);
    const Extended sDense = Call(*fluid, &TPropertyObject::Entropy, T, 1.2L * Tc, P, 0.99L * Pc);
    // as far beyond Pc along the isotherm as the state at Pc lies from the one at half of it
    const Extended hBeyond = 2 * hDense - Call(*fluid, &TPropertyObject::Enthalpy, T, 1.2L * Tc, P, 0.5L * Pc);
    const Extended uBeyond = 2 * uDense - Call(*fluid, &TPropertyObject::IntEnergy, T, 1.2L * Tc, P, 0.5L * Pc);
    const Extended sBeyond = 2 * sDense - Call(*fluid, &TPropertyObject::Entropy, T, 1.2L * Tc, P, 0.5L * Pc);
    const Extended hHot = Call(*fluid, &TPropertyObject::Enthalpy, T, 1.5L * Tc, P, 0.5L * Pc);
    const Extended sHot = Call(*fluid, &TPropertyObject::Entropy, T, 1.5L * Tc, P, 0.5L * Pc);
    ASSERT_EQ(ErrorNumber, 0) << name;
    struct TCase {
      const char* what;
      int kind1;
      Extended value1;
      int kind2;
      Extended value2;
      Operation op;
    };
    const TCase cases[] = {
        {"T, P at 1.2 Tc and 5 Pc", T, 1.2L * Tc, P, 5 * Pc, &TPropertyObject::Volume},
        {"T, P at 1.5 Tc and 2 Pc", T, 1.5L * Tc, P, 2 * Pc, &TPropertyObject::Enthalpy},
        {"P, T at 1.05 Tc and 1.3 Pc", P, 1.3L * Pc, T, 1.05L * Tc, &TPropertyObject::Volume},
        {"T, v of half the volume at Pc", T, 1.2L * Tc, V, 0.5L * vDense, &TPropertyObject::Pressure},
        {"P, h of a hot gas at 3 Pc", P, 3 * Pc, H, hHot, &TPropertyObject::Temperature},
        {"P, s of a hot gas at 3 Pc", P, 3 * Pc, S, sHot, &TPropertyObject::Temperature},
        {"T, s below the fitted gas", T, 1.2L * Tc, S, sBeyond, &TPropertyObject::Pressure},
        {"T, h below the fitted gas", T, 1.2L * Tc, H, hBeyond, &TPropertyObject::Pressure},
        {"T, u below the fitted gas", T, 1.2L * Tc, U, uBeyond, &TPropertyObject::Pressure},
        {"h, s below the fitted gas", H, hBeyond, S, sBeyond, &TPropertyObject::Pressure},
    };
    for (const TCase& c : cases) {
      ErrorNumber = 0;
      Call(*fluid, c.op, c.kind1, c.value1, c.kind2, c.value2);
      EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable) << name << " " << c.what;
      EXPECT_NE(MessageParams[1].find("kPa"), std::string::npos) << MessageParams[1];
    }
  }
}

TEST_F(MartinHouFluidTest, FittedSetsRefuseSaturationAboveTheirReferenceRange) {
  // Above 0.98 Tc of its reference equation a fitted set does not follow it (the liquid and vapour lines
  // do not meet at Tc; R508B's enthalpy of vaporization turns negative): saturated and compressed-liquid
  // states there are refused with the range, while vapour and gas states stay.
  UnitSettings = KelvinKPa();
  TR134a_mh r134a;
  struct Case {
    int kind2;
    Extended value2;
  };
  for (const Case& c : {Case{X, 1}, Case{X, 0}, Case{X, 0.5L}, Case{P, 6000}}) {
    ErrorNumber = 0;
    EXPECT_EQ(Call(r134a, &TPropertyObject::Enthalpy, T, 368.636L, c.kind2, c.value2), -999) << c.value2;
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << c.value2;
    EXPECT_EQ(MessageTextOf(msg::TemperatureOutRangeAllowable),
              "Temperature is out of range for R134a near saturation.  The allowable range is T <= 366.7 K. The "
              "temperature provided to this function is 368.6 K.");
  }
  // the last reference row still solves, and the vapour just above the limit is a vapour state
  ErrorNumber = 0;
  EXPECT_GT(Call(r134a, &TPropertyObject::Enthalpy, T, 366.69L, X, 1), 270);
  EXPECT_GT(Call(r134a, &TPropertyObject::Enthalpy, T, 368.636L, P, 2000), 270);
  EXPECT_EQ(ErrorNumber, 0);
  TR508B r508b;
  ErrorNumber = 0;
  EXPECT_EQ(Call(r508b, &TPropertyObject::Enthalpy, T, 287, X, 0), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  // the published sets keep their saturation up to Tc
  TR12 r12;
  ErrorNumber = 0;
  const Extended hg = Call(r12, &TPropertyObject::Enthalpy, T, 0.99L * 385.1667L, X, 1);
  const Extended hf = Call(r12, &TPropertyObject::Enthalpy, T, 0.99L * 385.1667L, X, 0);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_GT(hg, hf);
}

TEST_F(MartinHouFluidTest, TransportOfR12) {
  UnitSettings = KelvinKPa();
  TR12 r12;
  // dilute vapour at 300 K, 10 kPa: the gas correlations with a small dense-gas correction
  const Extended mu = Call(r12, &TPropertyObject::Viscosity, T, 300, P, 10);
  const Extended k = Call(r12, &TPropertyObject::Conductivity, T, 300, P, 10);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(mu, 1E-12L * std::sqrt(300.0L) / (7.5309e-07L + 0.000188969L / 300 - 0.000803786L / 90000), 2E-7L);
  EXPECT_NEAR(k, std::sqrt(300.0L) / (313.340951L + 296796.2841L / 300 + 43405530.17L / 90000), 2E-4L);
  // the liquid correlations at 250 K (compressed liquid)
  const Extended muLiquid = Call(r12, &TPropertyObject::Viscosity, T, 250, P, 1000);
  EXPECT_NEAR(muLiquid, 1E-6L * (9621.3L - 89.526L * 250 + 0.28593L * 62500 - 0.00030681L * 15625000), 1E-12L);
  const Extended kLiquid = Call(r12, &TPropertyObject::Conductivity, T, 250, P, 1000);
  EXPECT_NEAR(kLiquid, 0.1782729L - 0.000366L * 250, 1E-12L);
  // the liquid range and the sets without data
  ErrorNumber = 0;
  Call(r12, &TPropertyObject::Viscosity, T, 360, P, 4000);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(MessageParams[1], "170 < T [K] < 340");
  TR500 r500;
  ErrorNumber = 0;
  EXPECT_EQ(Call(r500, &TPropertyObject::Conductivity, T, 300, P, 10), -999);
  EXPECT_EQ(ErrorNumber, msg::DataNotAvailableSubstance);
  EXPECT_EQ(MessageTextOf(msg::DataNotAvailableSubstance), "Conductivity data are not available for this substance.");
  // Prandtl needs two inputs
  ErrorNumber = 0;
  r12.InputCount = 1;
  r12.InputKinds = {T, 0, 0};
  EXPECT_EQ(r12.Prandtl({300, 0, 0}), -999);
  EXPECT_EQ(ErrorNumber, msg::FunctionRequiresPArguments);
  EXPECT_EQ(MessageTextOf(msg::FunctionRequiresPArguments), "The Prandtl function requires T and P as arguments.");
  ErrorNumber = 0;
  const Extended pr = Call(r12, &TPropertyObject::Prandtl, T, 300, P, 10);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_GT(pr, 0.6L);
  EXPECT_LT(pr, 1.0L);
}

TEST_F(MartinHouFluidTest, SurfaceTension) {
  UnitSettings = KelvinKPa();
  TR12 r12;
  r12.InputCount = 1;
  r12.InputKinds = {T, 0, 0};
  EXPECT_NEAR(r12.SurfaceTension({300, 0, 0}), 0.0083046L, 0.0000005L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(r12.SurfaceTension({100, 0, 0}), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(MessageParams[1], "173.1 K < T < 383.1 K");
  ErrorNumber = 0;
  Call(r12, &TPropertyObject::SurfaceTension, T, 300, P, 100);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOnlyArgumentAside);
  TR11 r11;
  ErrorNumber = 0;
  r11.InputCount = 1;
  r11.InputKinds = {T, 0, 0};
  r11.SurfaceTension({300, 0, 0});
  EXPECT_EQ(ErrorNumber, msg::DataNotAvailableSubstance);
  EXPECT_EQ(MessageTextOf(msg::DataNotAvailableSubstance), "Surface tension data are not available for this substance.");
}

TEST_F(MartinHouFluidTest, AcentricFactorAndFugacity) {
  TR12 r12;
  EXPECT_NEAR(r12.AcentricFactor(), 0.18L, 0.02L);
  const Extended f = Call(r12, &TPropertyObject::Fugacity, T, 600, P, 1.2L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(f, 1.2L, 0.01L);
}

}  // namespace
}  // namespace qor::mhtest
