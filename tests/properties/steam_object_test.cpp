// The steam and water property object: states from every accepted pair, the argument checks and their
// messages, the state cache, the molar basis and other unit systems, Ice against Water, and the round
// trips over liquid, vapour, supercritical, two-phase and ice states that check the pair routines.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "core/message_ids.h"
#include "core/messages.h"
#include "properties/steam_nbs.h"
#include "steam_test_support.h"

namespace qor::steamtest {
namespace {

class SteamObjectTest : public SteamObjectFixture {};

TEST_F(SteamObjectTest, ConstantsAndCriticalData) {
  EXPECT_EQ(steam->IsIdealGas(), 0);
  EXPECT_EQ(steam->MolarMass(), 18.015268L);
  EXPECT_NEAR(steam->T_crit(), 647.134L, 1E-12L);
  EXPECT_NEAR(steam->P_crit(), 22064, 1E-9L);
  EXPECT_NEAR(steam->v_crit(), 0.0031059L, 1E-15L);
  EXPECT_STREQ(steam->ClassName(), "TSteamNBS");

  // T_crit and P_crit convert even while the conversion is off, and leave the flag as it was
  UnitSettings.TemperatureUnit = 0;
  UnitSettings.PressureUnit = 1;
  ConvertPropertyUnits = false;
  EXPECT_NEAR(steam->T_crit(), 373.984L, 1E-9L);
  EXPECT_NEAR(steam->P_crit(), 220.64L, 1E-9L);
  UnitSettings.UnitSystem = 1;  // English: ft3/lbm
  UnitSettings.PressureUnit = 0;
  EXPECT_NEAR(steam->v_crit(), 0.0031059L / 0.06242797L, 1E-12L);  // 0.04975 ft3/lbm
  EXPECT_FALSE(ConvertPropertyUnits);
  EXPECT_NEAR(steam->MolarMass(), 18.015268L, 0);
}

// The acentric factor is the formulation's own, -1 - log10(Psat(0.7 Tc)/Pc) (IAPWS-95 gives 0.3443), a
// value without a unit and without an error.
TEST_F(SteamObjectTest, AcentricFactorOfTheFormulation) {
  ErrorNumber = 0;
  EXPECT_NEAR(steam->AcentricFactor(), 0.3444L, 2e-4L);
  EXPECT_EQ(ErrorNumber, 0);
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 2;
  EXPECT_NEAR(steam->AcentricFactor(), 0.3444L, 2e-4L);
}

TEST_F(SteamObjectTest, SaturatedMixtureAndSidesOfSinglePhaseStates) {
  EXPECT_NEAR(Call(&TPropertyObject::Pressure, T, 373.15L, X, 0.5L), 101.32L, 0.005L);
  EXPECT_NEAR(Call(&TPropertyObject::Enthalpy, T, 373.15L, X, 0.5L), 1547.4L, 0.05L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 573.15L, P, 1000), 100);  // superheated
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 300, P, 101.325L), -100);  // compressed liquid
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 700, P, 30000), 100);      // supercritical: vapour side
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 263.15L, P, 100), -100);   // ice
  EXPECT_NEAR(Call(&TPropertyObject::Enthalpy, T, 573.15L, P, 1000), 3050.6L, 0.05L);
  EXPECT_NEAR(Call(&TPropertyObject::Entropy, T, 573.15L, P, 1000), 7.1219L, 0.00005L);
  EXPECT_NEAR(Call(&TPropertyObject::Volume, T, 573.15L, P, 1000), 0.25793L, 0.000005L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(SteamObjectTest, ArgumentErrorsHaveTheirMessagesAndLeaveTheCacheAlone) {
  ASSERT_NEAR(Call(&TPropertyObject::Enthalpy, T, 573.15L, P, 1000), 3050.6L, 0.05L);
  const auto cached = SteamStateCache;
  struct Case {
    const char* what;
    std::int32_t count;
    int kind1, kind2;
    Operation op;
    int error;
    std::int32_t helpContext;
    const char* text;
  };
  const Case cases[] = {
      {"one input", 1, T, P, &TPropertyObject::Volume, 201, 129,
       "Two independent variables must be supplied for this thermodynamic function."},
      {"no indicator", 1, 0, P, &TPropertyObject::Volume, 28, 129, "Improper property indicator encountered."},
      {"T and T", 2, T, T, &TPropertyObject::Volume, 202, 0,
       "The independent variables are identical in this thermodynamic function reference."},
      {"h asked with h given", 2, T, H, &TPropertyObject::Enthalpy, 203, 129,
       "One of the independent variables is the same as the dependent variable."},
      {"v asked with v given", 2, V, P, &TPropertyObject::Volume, 203, 129,
       "One of the independent variables is the same as the dependent variable."},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    steam->InputCount = c.count;
    steam->InputKinds = {c.kind1, c.kind2, 0};
    const Extended result = ((*steam).*c.op)({300, 5, 0});
    EXPECT_EQ(ErrorNumber, c.error) << c.what;
    EXPECT_EQ(MessageHelpContext, c.helpContext) << c.what;
    EXPECT_EQ(MessageTextOf(c.error).rfind(c.text, 0), 0u) << c.what;
    EXPECT_EQ(SteamStateCache, cached) << c.what;
    if (c.op == &TPropertyObject::Enthalpy) {
      EXPECT_EQ(result, 999) << c.what;
    } else {
      EXPECT_EQ(result, cached[V]) << c.what;  // the previous state's entry
    }
  }
  // h and u together are refused by the solver itself (the cache then holds 999)
  ErrorNumber = 0;
  Call(&TPropertyObject::Temperature, H, 2000, U, 1900);
  EXPECT_EQ(ErrorNumber, msg::EnthalpyInternalEnergyNot);
  EXPECT_EQ(MessageTextOf(msg::EnthalpyInternalEnergyNot), "Enthalpy and internal energy are not allowed as independent variables.");
}

TEST_F(SteamObjectTest, CheckModeJudgesOnlyTheArguments) {
  steam->CheckOnly = 1;
  const long solves = static_cast<long>(SteamSolveCount());
  Call(&TPropertyObject::Volume, T, 1, H, 1);  // a state that would not solve
  EXPECT_EQ(ErrorNumber, 0);
  Call(&TPropertyObject::Volume, T, 1, T, 1);
  EXPECT_EQ(ErrorNumber, msg::IndependentVariablesIdenticalThermodynamic);
  EXPECT_EQ(SteamSolveCount(), solves);
  EXPECT_EQ(SteamStateCache[SteamCacheValid], 0);
}

TEST_F(SteamObjectTest, NonConvergenceNamesBothInputsWithUnits) {
  // h below the saturated-liquid enthalpy at 300 K
  EXPECT_EQ(Call(&TPropertyObject::Volume, T, 300, H, 50), 999);
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge);
  EXPECT_EQ(MessageTextOf(msg::ThermodynamicFunctionCallNotConverge), "Thermodynamic function call did not converge with inputs T=300 K and h=50 kJ/kg.");
  // the inputs as the user wrote them, in the user's units, smaller kind first
  UnitSettings.TemperatureUnit = 0;
  ErrorNumber = 0;
  Call(&TPropertyObject::Volume, H, 50, T, 26.85L);
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge);
  EXPECT_EQ(MessageTextOf(msg::ThermodynamicFunctionCallNotConverge), "Thermodynamic function call did not converge with inputs T=26.85 C and h=50 kJ/kg.");
}

TEST_F(SteamObjectTest, OutOfRangeInputs) {
  struct Case {
    const char* what;
    int kind1;
    Extended value1;
    int kind2;
    Extended value2;
    int error;
  };
  const Case cases[] = {
      {"negative pressure with T", T, 300, P, -5, 144},
      {"negative pressure with h", P, -5, H, 2000, 208},
      {"quality above 1 with T", T, 373.15L, X, 1.2L, 211},
      {"quality below 0 with P", P, 100, X, -0.1L, 211},
      {"quality with h", H, 2000, X, 1.5L, 211},
      {"T above critical with x", T, 700, X, 0.5L, 209},
      {"P above critical with x", P, 25000, X, 0.5L, 209},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    EXPECT_EQ(Call(&TPropertyObject::Volume, c.kind1, c.value1, c.kind2, c.value2), 999) << c.what;
    EXPECT_EQ(ErrorNumber, c.error) << c.what;
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(SteamStateCache[i], 999) << c.what << " entry " << i;
  }
  EXPECT_EQ(MessageTextOf(msg::AbsolutePressureSuppliedProperty), "The absolute pressure supplied to this property function is negative.");
  EXPECT_EQ(MessageTextOf(msg::QualityBetween), "Quality must be between 0 and 1.");
}

TEST_F(SteamObjectTest, IceAndWaterTakeTheirOwnSideAtTheMeltingPoint) {
  const Extended hIce = Call(*ice, &TPropertyObject::Enthalpy, T, 273.15L, X, 0);
  EXPECT_EQ(SteamStateCache[T], 273.15L);  // reported as given
  EXPECT_NEAR(hIce, -333.43L, 0.01L);        // ice at 273.149999 K
  EXPECT_NEAR(SteamStateCache[V], 0.0010908L, 0.000001L);
  const Extended hWater = Call(&TPropertyObject::Enthalpy, T, 273.15L, X, 0);
  EXPECT_NEAR(hWater, -0.04L, 0.01L);  // liquid water at 273.150001 K
  EXPECT_NEAR(SteamStateCache[V], 0.0010002L, 0.000001L);
  EXPECT_EQ(SteamStateCache[SteamCacheIce], 0);
  // away from the melting point both objects give ice below 273.15 K
  EXPECT_NEAR(Call(&TPropertyObject::Enthalpy, T, 263.15L, P, 100), Call(*ice, &TPropertyObject::Enthalpy, T, 263.15L, P, 100),
              1E-12L);
}

TEST_F(SteamObjectTest, MolarBasisMultipliesByTheMolarMass) {
  const Extended h = Call(&TPropertyObject::Enthalpy, T, 573.15L, P, 1000);
  const Extended u = Call(&TPropertyObject::IntEnergy, T, 573.15L, P, 1000);
  const Extended s = Call(&TPropertyObject::Entropy, T, 573.15L, P, 1000);
  const Extended v = Call(&TPropertyObject::Volume, T, 573.15L, P, 1000);
  UnitSettings.MolarUnits = 1;
  SteamStateCache.fill(NoValue);  // as the unit-system dialog leaves it
  EXPECT_NEAR(Call(&TPropertyObject::Enthalpy, T, 573.15L, P, 1000), 18.015268L * h, 1E-9L);
  EXPECT_NEAR(Call(&TPropertyObject::IntEnergy, T, 573.15L, P, 1000), 18.015268L * u, 1E-9L);
  EXPECT_NEAR(Call(&TPropertyObject::Entropy, T, 573.15L, P, 1000), 18.015268L * s, 1E-12L);
  EXPECT_NEAR(Call(&TPropertyObject::Volume, T, 573.15L, P, 1000), 18.015268L * v, 1E-14L);
  // inputs are per kmol too
  EXPECT_NEAR(Call(&TPropertyObject::Temperature, P, 1000, H, 18.015268L * h), 573.15L, 1E-6L);
  EXPECT_NEAR(Call(&TPropertyObject::Pressure, T, 573.15L, V, 18.015268L * v), 1000, 1E-4L);
}

TEST_F(SteamObjectTest, OtherUnitSystems) {
  struct Case {
    const char* what;
    TUnitSettings units;
    Extended T, x, P, h;
  };
  TUnitSettings celsiusBar = KelvinKPa();
  celsiusBar.TemperatureUnit = 0;
  celsiusBar.PressureUnit = 1;
  TUnitSettings joulesPa = KelvinKPa();
  joulesPa.EnergyUnit = 0;
  joulesPa.PressureUnit = 2;
  TUnitSettings english = KelvinKPa();
  english.UnitSystem = 1;
  english.TemperatureUnit = 0;
  const Case cases[] = {
      {"C and bar", celsiusBar, 100, 0.5L, 1.01322L, 1547.4L},
      {"J and Pa", joulesPa, 373.15L, 0.5L, 101322, 1547400},
      {"F and psia", english, 212, 0.5L, 101.322L / 6.894758L, 1547.4L / 2.326L},
  };
  for (const Case& c : cases) {
    UnitSettings = c.units;
    SteamStateCache.fill(NoValue);
    EXPECT_NEAR(Call(&TPropertyObject::Pressure, T, c.T, X, c.x), c.P, 5E-5L * c.P) << c.what;
    EXPECT_NEAR(Call(&TPropertyObject::Enthalpy, T, c.T, X, c.x), c.h, 5E-5L * c.h) << c.what;
    EXPECT_NEAR(Call(&TPropertyObject::Temperature, P, SteamStateCache[P], H, SteamStateCache[H]), c.T, 0.05L) << c.what;
  }
}

// ---- The cache ----

TEST_F(SteamObjectTest, AnIdenticalCallTakesTheCachedState) {
  Call(&TPropertyObject::Volume, P, 1000, H, 3050.6L);
  const std::int64_t solves = SteamSolveCount();
  const Extended T1 = Call(&TPropertyObject::Temperature, P, 1000, H, 3050.6L);
  const Extended s1 = Call(&TPropertyObject::Entropy, H, 3050.6L, P, 1000);  // order does not matter
  EXPECT_EQ(SteamSolveCount(), solves);
  EXPECT_NEAR(T1, 573.15L, 0.01L);
  EXPECT_NEAR(s1, 7.1219L, 0.0001L);
  // a value that differs by more than 1E-9 is solved again
  Call(&TPropertyObject::Temperature, P, 1000, H, 3050.6L + 1E-8L);
  EXPECT_EQ(SteamSolveCount(), solves + 1);
  // a pending notice is kept when the cached state serves the call
  ErrorNumber = -msg::AttemptsRaiseNegativeNumber;
  Call(&TPropertyObject::Temperature, P, 1000, H, 3050.6L + 1E-8L);
  EXPECT_EQ(ErrorNumber, -msg::AttemptsRaiseNegativeNumber);
}

TEST_F(SteamObjectTest, ACachedTwoPhaseStateIsSolvedAgainFromTP) {
  Call(&TPropertyObject::Pressure, T, 373.15L, X, 0.5L);
  const Extended Psat = SteamStateCache[P];
  std::int64_t solves = SteamSolveCount();
  // the same T and P give a single-phase state, not the cached mixture
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 373.15L, P, Psat), 100);
  EXPECT_EQ(SteamSolveCount(), solves + 1);
  // a single-phase (T, P) state is reused
  solves = SteamSolveCount();
  Call(&TPropertyObject::Volume, T, 373.15L, P, Psat);
  EXPECT_EQ(SteamSolveCount(), solves);
}

TEST_F(SteamObjectTest, IceAndSteamDoNotShareCachedStates) {
  Call(&TPropertyObject::Volume, T, 300, P, 100);
  const std::int64_t solves = SteamSolveCount();
  Call(*ice, &TPropertyObject::Volume, T, 300, P, 100);
  EXPECT_EQ(SteamSolveCount(), solves + 1);
  EXPECT_EQ(SteamStateCache[SteamCacheIce], 1);
}

TEST_F(SteamObjectTest, AResetOrDiscardedCacheIsNotUsed) {
  Call(&TPropertyObject::Volume, T, 300, P, 100);
  for (Extended mark : {Extended{0}, NoValue}) {
    SteamStateCache[SteamCacheValid] = mark;
    const std::int64_t solves = SteamSolveCount();
    Call(&TPropertyObject::Volume, T, 300, P, 100);
    EXPECT_EQ(SteamSolveCount(), solves + 1);
  }
}

TEST_F(SteamObjectTest, AFailedSolveLeaves999InEveryEntry) {
  Call(&TPropertyObject::Volume, T, 300, H, 50);
  ASSERT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(SteamStateCache[i], 999) << i;
  EXPECT_EQ(Call(&TPropertyObject::Temperature, T, 300, H, 50), 999);
}

// ---- Floating-point faults ----

TEST_F(SteamObjectTest, ExtremeInputsGiveMessagesNeverNaNOrFlags) {
  const Extended extremes[] = {Infinity, -Infinity, 0, 1E-300L, 1E300L, std::numeric_limits<Extended>::quiet_NaN(),
                               std::numeric_limits<Extended>::infinity()};
  const Operation operations[] = {&TPropertyObject::Temperature, &TPropertyObject::Pressure};
  for (Extended a : extremes) {
    for (int kind1 = T; kind1 <= X; ++kind1) {
      for (int kind2 = kind1 + 1; kind2 <= X; ++kind2) {
        for (Extended b : {a, Extended{300}, Extended{0.5L}}) {
          for (Operation op : operations) {
            std::feclearexcept(FE_ALL_EXCEPT);
            ErrorNumber = 0;
            SteamStateCache[SteamCacheValid] = 0;
            const Extended result = Call(op, kind1, a, kind2, b);
            if (ErrorNumber == msg::OneIndependentVariablesSame) continue;
            EXPECT_TRUE(std::isfinite(result)) << kind1 << " " << kind2 << " " << a << " " << b;
            for (int i = 1; i <= 11; ++i) EXPECT_FALSE(std::isnan(SteamStateCache[i]));
            EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO), 0)
                << kind1 << " " << kind2 << " " << a << " " << b;
          }
        }
      }
    }
  }
}

// ---- Round trips ----
//
// Each state of the grid is solved from (T, P) or (T, x); then every other accepted pair of its
// properties must give back T and P. The tolerances follow from the residual tolerance of the iterations
// (1E-7 in h, u, s or v) and from the conditioning of the pair in that region; a few pairs cannot
// determine the state in a region, or the method cannot reach it, and are listed with the reason.

enum class Region { Liquid, Vapour, TwoPhase, Ice, Sublimation };

struct PairTolerance {
  Extended T;      // K
  Extended P;      // kPa, or relative when relative is set
  bool relative;
};

constexpr PairTolerance NotDetermined{-1, -1, false};

std::string PairName(int a, int b) {
  static const char* const letters = "?TPhusvx";
  return std::string{letters[a], letters[b]};
}

PairTolerance ToleranceFor(Region region, const std::string& pair) {
  switch (region) {
    case Region::Liquid:
      // at fixed T the enthalpy of a compressed liquid lies between hf and hg at the lower temperatures,
      // where (T, h) names a mixture too and is reported (206); below hf (at the higher temperatures,
      // where h has a minimum along the isotherm) the method does not look for it (217)
      if (pair == "Th") return {1E-9L, 0.5L, false};
      if (pair == "TP") return {1E-9L, 1E-9L, false};
      if (pair == "Tu" || pair == "Tv") return {1E-9L, 0.05L, false};
      if (pair == "Ts") return {1E-9L, 0.5L, false};  // ds/dP = -v beta: 1E-7 in s is 0.3 kPa
      if (pair == "Ph" || pair == "Pu" || pair == "Ps") return {1E-4L, 1E-9L, false};
      if (pair == "Pv") return {0.5L, 1E-9L, false};  // dv/dT is small near the density maximum
      if (pair == "hs") return {1E-4L, 0.1L, false};
      // u and s of a liquid hardly depend on pressure: P follows only to some ten kPa
      return {0.01L, 60, false};
    case Region::Vapour: return {0.005L, 1E-4L, true};
    case Region::TwoPhase:
      if (pair[0] == 'T') return {1E-9L, 1E-12L, true};
      // the (P, y) routines take Tsat from the saturation-pressure approximation, which lies up to a few
      // hundredths of a kelvin from the temperature of equal Gibbs energies
      if (pair[0] == 'P') return {0.05L, 1E-12L, true};
      if (pair[1] == 'x') return {0.002L, 5E-5L, true};
      return {0.01L, 2E-3L, true};
    case Region::Ice:
      // ice enthalpy and entropy do not depend on pressure; (P, v) compares v with the liquid-vapour
      // saturation at Tsat(P); the pairs with v iterate around (P, v) from 100 kPa and cannot reach ice
      if (pair == "Th" || pair == "Ts" || pair == "hs" || pair == "Pv" || pair[1] == 'v') return NotDetermined;
      if (pair == "TP") return {1E-9L, 1E-9L, false};
      if (pair[0] == 'T') return {1E-9L, 0.01L, false};
      if (pair[0] == 'P') return {1E-4L, 1E-9L, false};
      return {1E-4L, 1E-5L, true};  // (u, s)
    case Region::Sublimation:
      // the pairs with v iterate around (P, v) from 100 kPa, which does not reach sublimation volumes;
      // (s, x) starts at 500 K and s along the dome is not monotonic down to the ice branch
      if ((pair[1] == 'v' && pair[0] != 'T' && pair[0] != 'P') || pair == "sx") return NotDetermined;
      if (pair[0] == 'T' || pair[0] == 'P') return {1E-6L, 1E-9L, true};
      return {1E-4L, 1E-5L, true};
  }
  return NotDetermined;
}

struct GridState {
  const char* name;
  Region region;
  int kind2;  // P or x, with T
  Extended T, value2;
};

const GridState Grid[] = {
    {"liquid 300 K, 101.325 kPa", Region::Liquid, P, 300, 101.325L},
    {"liquid 350 K, 5 MPa", Region::Liquid, P, 350, 5000},
    {"liquid 450 K, 20 MPa", Region::Liquid, P, 450, 20000},
    {"liquid 550 K, 50 MPa", Region::Liquid, P, 550, 50000},
    // within a kelvin of the saturation line
    {"liquid 373.05 K, 101.325 kPa", Region::Liquid, P, 373.05L, 101.325L},
    {"liquid 452.95 K, 1 MPa", Region::Liquid, P, 452.95L, 1000},
    {"liquid 584.05 K, 10 MPa", Region::Liquid, P, 584.05L, 10000},
    {"liquid 638.85 K, 20 MPa", Region::Liquid, P, 638.85L, 20000},
    {"vapour 400 K, 100 kPa", Region::Vapour, P, 400, 100},
    {"vapour 573.15 K, 1 MPa", Region::Vapour, P, 573.15L, 1000},
    {"vapour 500 K, 50 kPa", Region::Vapour, P, 500, 50},
    {"vapour 700 K, 10 MPa", Region::Vapour, P, 700, 10000},
    {"supercritical 650 K, 25 MPa", Region::Vapour, P, 650, 25000},
    {"supercritical 700 K, 30 MPa", Region::Vapour, P, 700, 30000},
    {"supercritical 900 K, 50 MPa", Region::Vapour, P, 900, 50000},
    {"two-phase 300 K, x 0.1", Region::TwoPhase, X, 300, 0.1L},
    {"two-phase 395 K, x 0.35", Region::TwoPhase, X, 395, 0.35L},
    {"two-phase 500 K, x 0.9", Region::TwoPhase, X, 500, 0.9L},
    {"two-phase 600 K, x 0.3", Region::TwoPhase, X, 600, 0.3L},
    {"two-phase 625 K, x 0.2", Region::TwoPhase, X, 625, 0.2L},
    {"ice 263.15 K, 100 kPa", Region::Ice, P, 263.15L, 100},
    {"ice 250 K, 1 MPa", Region::Ice, P, 250, 1000},
    {"sublimation 263.15 K, x 0.5", Region::Sublimation, X, 263.15L, 0.5L},
    {"sublimation 240 K, x 0.2", Region::Sublimation, X, 240, 0.2L},
};

TEST_F(SteamObjectTest, RoundTripsOverEveryAcceptedPair) {
  int checked = 0;
  for (const GridState& state : Grid) {
    TSteamNBS& object = state.region == Region::Ice || state.region == Region::Sublimation ? *ice : *steam;
    ErrorNumber = 0;
    SteamStateCache[SteamCacheValid] = 0;
    SolveSteamState(false, object.IceFlag, 2, 0, T, state.T, state.kind2, state.value2);
    ASSERT_EQ(ErrorNumber, 0) << state.name;
    std::array<Extended, 8> reference{};
    for (int k = T; k <= X; ++k) reference[k] = SteamStateCache[k];
    const bool twoPhase = state.kind2 == X;
    for (int a = T; a <= X; ++a) {
      for (int b = a + 1; b <= X; ++b) {
        if (a == H && b == U) continue;               // refused (212)
        if (!twoPhase && b == X) continue;            // a single-phase state has no quality
        if (twoPhase && a == T && b == P) continue;   // T and P do not fix a mixture
        const std::string pair = PairName(a, b);
        const PairTolerance tolerance = ToleranceFor(state.region, pair);
        if (tolerance.T < 0) continue;
        ErrorNumber = 0;
        SteamStateCache[SteamCacheValid] = 0;
        SolveSteamState(false, object.IceFlag, 2, 0, a, reference[a], b, reference[b]);
        // (T, h) of a liquid, or of a wet state of low quality, that a liquid also has: two states; above
        // the critical temperature the enthalpy falls with pressure and rises again towards the highest
        // pressure, so a dense state may share its enthalpy with one of some hundreds of megapascals
        if (pair == "Th" && ErrorNumber == msg::StateNotDeterminedCompressed &&
            (state.region == Region::Liquid || reference[X] < 0.5L || reference[T] > 647.134L)) continue;
        if (pair == "Th" && ErrorNumber == msg::ThermodynamicFunctionCallNotConverge && state.region == Region::Liquid) continue;
        // (u, s) and (h, s) of a liquid within a kelvin of the line also name a mixture of quality near 0
        // at a temperature some hundredths of a kelvin away: either answer has the given values
        if (state.region == Region::Liquid && (pair == "us" || pair == "hs") && ErrorNumber == 0 &&
            SteamStateCache[X] >= 0 && SteamStateCache[X] < 1E-3L) {
          EXPECT_NEAR(SteamStateCache[T], reference[T], 0.05L) << state.name << " from " << pair;
          continue;
        }
        ASSERT_EQ(ErrorNumber, 0) << state.name << " from " << pair << ": " << MessageTextOf(ErrorNumber);
        const Extended pTolerance = tolerance.relative ? tolerance.P * reference[P] : tolerance.P;
        EXPECT_NEAR(SteamStateCache[T], reference[T], tolerance.T) << state.name << " from " << pair;
        EXPECT_NEAR(SteamStateCache[P], reference[P], pTolerance) << state.name << " from " << pair;
        // the given values are kept exactly, so that a repeated call finds the state in the cache
        EXPECT_EQ(SteamStateCache[a], reference[a]) << state.name << " from " << pair;
        EXPECT_EQ(SteamStateCache[b], reference[b]) << state.name << " from " << pair;
        if (twoPhase) EXPECT_NEAR(SteamStateCache[X], reference[X], 1E-3L) << state.name << " from " << pair;
        else EXPECT_EQ(SteamStateCache[X], reference[X]) << state.name << " from " << pair;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 250);
}

TEST_F(SteamObjectTest, PairsThatTheMethodsCannotResolve) {
  // The v-pairs take the temperature at the given density first: a 1 kPa vapour volume, which the
  // pressure iteration from 100 kPa could not reach, is the vapour at 300 K.
  SolveSteamState(false, 0, 2, 0, T, 300, P, 1);
  const Extended h = SteamStateCache[H], v = SteamStateCache[V];
  SteamStateCache[SteamCacheValid] = 0;
  EXPECT_NEAR(Call(&TPropertyObject::Temperature, H, h, V, v), 300, 1E-8L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(SteamStateCache[P], 1, 1E-9L);
  // (h, x) has two roots where hg passes its maximum near 500 K: the iteration finds one of them, and
  // that state has the given h and x.
  SolveSteamState(false, 0, 2, 0, T, 575, X, 0.95L);
  const Extended hMix = SteamStateCache[H];
  SteamStateCache[SteamCacheValid] = 0;
  ErrorNumber = 0;
  Call(&TPropertyObject::Temperature, H, hMix, X, 0.95L);
  ASSERT_EQ(ErrorNumber, 0);
  TSteamSaturation sat;
  SteamSaturationAtT(SteamStateCache[T], sat);
  EXPECT_NEAR(sat.hf + 0.95L * (sat.hg - sat.hf), hMix, 1E-6L);
}

}  // namespace
}  // namespace qor::steamtest
