// Steam transport and auxiliary properties: specific heats, sound speed, viscosity and conductivity of
// the 1985 formulations, Prandtl number, surface tension, expansion coefficient and fugacity; their
// two-phase refusals and argument messages, and the state they leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/message_ids.h"
#include "core/messages.h"
#include "steam_test_support.h"

namespace qor::steamtest {
namespace {

class SteamTransportTest : public SteamObjectFixture {
 protected:
  Extended Surface(TSteamNBS& object, Extended T) {
    object.InputCount = 1;
    object.InputKinds = {KindTemperature, 0, 0};
    return object.SurfaceTension({T, 0, 0});
  }
};

TEST_F(SteamTransportTest, TwoPhaseStatesAreRefusedWithTheOperationsName) {
  struct Case {
    Operation op;
    const char* name;
    Extended failed;
    std::int32_t helpContext;
  };
  const Case cases[] = {
      {&TPropertyObject::SpecHeat, "SpecHeat", -99, 139},   {&TPropertyObject::Cv, "Cv", -999, 139},
      {&TPropertyObject::SoundSpeed, "SoundSpeed", -99, 139}, {&TPropertyObject::Viscosity, "Viscosity", -999, 144},
      {&TPropertyObject::Conductivity, "Conductivity", -999, 0}, {&TPropertyObject::VolExpCoef, "VolExpCoef", -999, 0},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    EXPECT_EQ(Call(c.op, T, 373.15L, X, 0.5L), c.failed) << c.name;
    EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase) << c.name;
    EXPECT_EQ(MessageHelpContext, c.helpContext) << c.name;
    EXPECT_EQ(MessageTextOf(msg::NotDeterminedTwoPhase), std::string(c.name) + " can not be determined for a two-phase state with a quality of 0.5.")
        << c.name;
  }
}

TEST_F(SteamTransportTest, SpecificHeatsOfLiquidAndSteam) {
  const Extended cp = Call(&TPropertyObject::SpecHeat, T, 300, P, 101.325L);
  EXPECT_NEAR(cp, 4.18L, 0.005L);
  const Extended cv = Call(&TPropertyObject::Cv, T, 300, P, 101.325L);
  EXPECT_NEAR(cp / cv, 1.0121L, 0.002L);
  // the step is 0.001 of the user's unit: per C the same as per K
  UnitSettings.TemperatureUnit = 0;
  SteamStateCache.fill(NoValue);
  EXPECT_NEAR(Call(&TPropertyObject::SpecHeat, T, 26.85L, P, 101.325L), cp, 1E-6L);
  UnitSettings = KelvinKPa();
  const Extended cpSteam = Call(&TPropertyObject::SpecHeat, T, 573.15L, P, 1000);
  const Extended cvSteam = Call(&TPropertyObject::Cv, T, 573.15L, P, 1000);
  EXPECT_NEAR(cpSteam, 2.147L, 0.005L);
  EXPECT_NEAR(cpSteam / cvSteam, 1.331L, 0.005L);
  // from other pairs of the same state
  EXPECT_NEAR(Call(&TPropertyObject::SpecHeat, P, 1000, H, 3050.5909L), cpSteam, 1E-3L);
  EXPECT_NEAR(Call(&TPropertyObject::SpecHeat, H, 3050.5909L, P, 1000), cpSteam, 1E-3L);
  EXPECT_EQ(ErrorNumber, 0);
  // saturated liquid and vapour are stepped into their own phase
  EXPECT_NEAR(Call(&TPropertyObject::SpecHeat, T, 373.15L, X, 0), 4.22L, 0.01L);
  EXPECT_NEAR(Call(&TPropertyObject::SpecHeat, T, 373.15L, X, 1), 2.05L, 0.05L);
}

TEST_F(SteamTransportTest, SpecHeatAtTheMeltingPointTakesTheObjectsSide) {
  EXPECT_NEAR(Call(*ice, &TPropertyObject::SpecHeat, T, 273.15L, P, 101.325L), 2.1L, 0.1L);
  EXPECT_NEAR(Call(*steam, &TPropertyObject::SpecHeat, T, 273.15L, P, 101.325L), 4.22L, 0.01L);
}

TEST_F(SteamTransportTest, OperationsLeaveTheStateAndIndicatorsTheyWereAskedAbout) {
  const Operation operations[] = {&TPropertyObject::SpecHeat, &TPropertyObject::Cv, &TPropertyObject::SoundSpeed,
                                  &TPropertyObject::VolExpCoef, &TPropertyObject::Viscosity};
  for (Operation op : operations) {
    SteamStateCache.fill(NoValue);
    Call(op, P, 1000, S, 7.1219403L);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_EQ(steam->InputKinds[0], P);
    EXPECT_EQ(steam->InputKinds[1], S);
    EXPECT_EQ(SteamStateCache[P], 1000);
    EXPECT_EQ(SteamStateCache[S], 7.1219403L);
    EXPECT_NEAR(SteamStateCache[T], 573.15L, 1E-4L);
  }
}

TEST_F(SteamTransportTest, SoundSpeedInEveryPressureUnit) {
  const Extended c = Call(&TPropertyObject::SoundSpeed, T, 300, P, 101.325L);
  EXPECT_NEAR(c, 1501.4L, 1.0L);
  const Extended cSteam = Call(&TPropertyObject::SoundSpeed, T, 573.15L, P, 1000);
  EXPECT_NEAR(cSteam, 578.4L, 1.0L);
  struct Case {
    int unit;
    Extended factor;  // user pressure per kPa
  };
  for (const Case& u : {Case{1, 0.01L}, Case{2, 1000}, Case{3, 0.001L}}) {
    UnitSettings.PressureUnit = static_cast<std::uint8_t>(u.unit);
    SteamStateCache.fill(NoValue);
    EXPECT_NEAR(Call(&TPropertyObject::SoundSpeed, T, 573.15L, P, 1000 * u.factor), cSteam, 0.5L) << u.unit;
  }
  UnitSettings = KelvinKPa();
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 0;  // F
  for (int unit : {0, 1}) {
    UnitSettings.PressureUnit = static_cast<std::uint8_t>(unit);
    SteamStateCache.fill(NoValue);
    const Extended P_english = unit == 0 ? 1000 / 6.894758L : 1000 / 101.325L;
    EXPECT_NEAR(Call(&TPropertyObject::SoundSpeed, T, 1.8L * 573.15L - 459.67L, P, P_english) * 0.3048L, cSteam, 1.0L)
        << unit;
  }
  UnitSettings = KelvinKPa();
  UnitSettings.MolarUnits = 1;
  SteamStateCache.fill(NoValue);
  EXPECT_NEAR(Call(&TPropertyObject::SoundSpeed, T, 573.15L, P, 1000), cSteam, 0.5L);
}

TEST_F(SteamTransportTest, ViscosityAndConductivityOfThe1985Formulations) {
  // Saturated liquid against tabulated values (within the formulations' stated uncertainty of 1 % for
  // viscosity and 2 % for conductivity there), and the end-to-end values of liquid at 300 K, 101.325 kPa
  // and steam at 573.15 K, 1 MPa.
  struct Case {
    const char* what;
    int kind2;
    Extended T, value2;
    Extended mu, muTolerance;  // kg/m-s
    Extended k, kTolerance;    // W/m-K
  };
  const Case cases[] = {
      {"saturated liquid 300 K", X, 300, 0, 853.84E-6L, 8.5E-6L, 0.61028L, 0.012L},
      {"saturated liquid 370 K", X, 370, 0, 291.36E-6L, 2.9E-6L, 0.67802L, 0.0136L},
      {"liquid 300 K, 101.325 kPa", P, 300, 101.325L, 854.24E-6L, 0.05E-6L, 0.61031L, 0.00005L},
      {"steam 573.15 K, 1 MPa", P, 573.15L, 1000, 20.18E-6L, 0.005E-6L, 0.04488L, 0.000005L},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Call(&TPropertyObject::Viscosity, T, c.T, c.kind2, c.value2), c.mu, c.muTolerance) << c.what;
    EXPECT_NEAR(Call(&TPropertyObject::Conductivity, T, c.T, c.kind2, c.value2), c.k, c.kTolerance) << c.what;
    EXPECT_EQ(ErrorNumber, 0) << c.what;
  }
  // English units: lb_m/ft-hr and Btu/hr-ft-R
  const Extended mu = Call(&TPropertyObject::Viscosity, T, 573.15L, P, 1000);
  const Extended k = Call(&TPropertyObject::Conductivity, T, 573.15L, P, 1000);
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 0;
  SteamStateCache.fill(NoValue);
  EXPECT_NEAR(Call(&TPropertyObject::Viscosity, T, 572, P, 145.0377L), mu * 2419.1L, 1E-4L);
  EXPECT_NEAR(Call(&TPropertyObject::Conductivity, T, 572, P, 145.0377L), k * 0.5778L, 1E-5L);
  // the check call computes nothing
  steam->CheckOnly = 1;
  EXPECT_EQ(Call(&TPropertyObject::Viscosity, T, 1, P, 1), -999);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(SteamTransportTest, PrandtlNeedsTAndP) {
  const Extended Pr = Call(&TPropertyObject::Prandtl, T, 300, P, 101.325L);
  EXPECT_NEAR(Pr, 5.855L, 0.005L);
  EXPECT_NEAR(Call(&TPropertyObject::Prandtl, P, 101.325L, T, 300), Pr, 1E-9L);
  // the same number whatever the energy unit and basis
  UnitSettings.EnergyUnit = 0;
  SteamStateCache.fill(NoValue);
  EXPECT_NEAR(Call(&TPropertyObject::Prandtl, T, 300, P, 101.325L), Pr, 1E-6L);
  UnitSettings = KelvinKPa();
  UnitSettings.MolarUnits = 1;
  SteamStateCache.fill(NoValue);
  EXPECT_NEAR(Call(&TPropertyObject::Prandtl, T, 300, P, 101.325L), Pr, 1E-6L);
  UnitSettings = KelvinKPa();

  for (int kind2 : {H, X}) {
    ErrorNumber = 0;
    EXPECT_EQ(Call(&TPropertyObject::Prandtl, T, 300, kind2, 200), -999);
    EXPECT_EQ(ErrorNumber, msg::FunctionRequiresPArguments);
    EXPECT_EQ(MessageTextOf(msg::FunctionRequiresPArguments), "The Prandtl function requires T and P as arguments.");
  }
}

TEST_F(SteamTransportTest, SurfaceTension) {
  EXPECT_NEAR(Surface(*steam, 373.15L), 0.05891L, 0.000005L);
  EXPECT_NEAR(Surface(*steam, 300), 0.07168L, 0.000005L);
  // from 647.0668 K, where the reduced distance to the critical point reaches 0, up to 647.1 K: 0
  EXPECT_EQ(Surface(*steam, 647.08L), 0);
  EXPECT_EQ(ErrorNumber, 0);
  for (Extended T : {Extended{650}, Extended{273.14L}, Extended{647.11L}}) {
    ErrorNumber = 0;
    EXPECT_EQ(Surface(*steam, T), -999);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  }
  Surface(*steam, 650);
  EXPECT_EQ(MessageTextOf(msg::TemperatureOutRangeAllowable),
            "Temperature is out of range.  The allowable range is 273.15 K < T < 647.09 K. The temperature provided "
            "to this function is 650 K.");
  // the user's units
  UnitSettings.TemperatureUnit = 0;
  ErrorNumber = 0;
  EXPECT_NEAR(Surface(*steam, 100), 0.05891L, 0.000005L);
  UnitSettings.UnitSystem = 1;
  EXPECT_NEAR(Surface(*steam, 212), 0.05891L * 0.06852176L, 0.0000005L);
  UnitSettings = KelvinKPa();

  ErrorNumber = 0;
  EXPECT_EQ(Call(&TPropertyObject::SurfaceTension, T, 300, P, 100), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOnlyArgumentAside);
  EXPECT_EQ(MessageTextOf(msg::TemperatureOnlyArgumentAside),
            "Temperature must be the only argument (aside from the fluid name) for the SurfaceTension function.");
  // the check call's placeholder temperature is not judged
  ErrorNumber = 0;
  steam->CheckOnly = 1;
  EXPECT_EQ(Surface(*steam, 1), -999);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(SteamTransportTest, VolumeExpansionCoefficient) {
  EXPECT_NEAR(Call(&TPropertyObject::VolExpCoef, T, 300, P, 101.325L), 2.76E-4L, 0.02E-4L);
  // nearly 1/T for steam at low pressure
  EXPECT_NEAR(Call(&TPropertyObject::VolExpCoef, T, 573.15L, P, 10) * 573.15L, 1, 0.01L);
  // saturated liquid is stepped into the compressed liquid
  EXPECT_NEAR(Call(&TPropertyObject::VolExpCoef, T, 373.15L, X, 0), 7.5E-4L, 0.2E-4L);
  EXPECT_EQ(ErrorNumber, 0);
  // the check call judges only the inputs: (T, h) with the placeholder values would not solve
  steam->CheckOnly = 1;
  EXPECT_EQ(Call(&TPropertyObject::VolExpCoef, T, 1, H, 1), -999);
  EXPECT_EQ(ErrorNumber, 0);
  Call(&TPropertyObject::VolExpCoef, T, 1, T, 1);
  EXPECT_EQ(ErrorNumber, msg::IndependentVariablesIdenticalThermodynamic);
}

TEST_F(SteamTransportTest, Fugacity) {
  // nearly the pressure at low pressure; equal for saturated liquid and vapour
  EXPECT_NEAR(Call(&TPropertyObject::Fugacity, T, 573.15L, P, 10) / 10, 1, 0.001L);
  const Extended fSteam = Call(&TPropertyObject::Fugacity, T, 573.15L, P, 1000);
  EXPECT_NEAR(fSteam / 1000, 0.976L, 0.002L);
  EXPECT_NEAR(SteamStateCache[P], 0.001L, 1E-15L);  // the cache keeps the state at the low pressure
  const Extended fLiquid = Call(&TPropertyObject::Fugacity, T, 450, X, 0);
  const Extended fVapour = Call(&TPropertyObject::Fugacity, T, 450, X, 1);
  EXPECT_NEAR(fLiquid / fVapour, 1, 2E-4L);
  EXPECT_EQ(ErrorNumber, 0);
  // the temperature of the exponent is absolute whatever the user's temperature unit
  UnitSettings.TemperatureUnit = 0;
  SteamStateCache.fill(NoValue);
  EXPECT_NEAR(Call(&TPropertyObject::Fugacity, T, 300, P, 1000), fSteam, 1E-6L * fSteam);
  UnitSettings.UnitSystem = 1;
  SteamStateCache.fill(NoValue);
  EXPECT_NEAR(Call(&TPropertyObject::Fugacity, T, 572, P, 1000 / 6.894758L) * 6.894758L, fSteam, 2E-4L * fSteam);
  UnitSettings = KelvinKPa();
  // the check call returns 1 without computing, and keeps its flag
  steam->CheckOnly = 1;
  const std::int64_t solves = SteamSolveCount();
  EXPECT_EQ(Call(&TPropertyObject::Fugacity, T, 1, H, 1), 1);
  EXPECT_EQ(SteamSolveCount(), solves);
  EXPECT_EQ(steam->CheckOnly, 1);
}

}  // namespace
}  // namespace qor::steamtest
