// States given by other inputs than T and P: a solved state outside the equation's limits is refused
// with the range message, a (T, h) pair with two liquid roots is refused, saturated states given by P
// and h or s come back as the saturated states, and a slightly subcooled liquid is not taken for a
// mixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

using testing_support::Call;
using testing_support::Operation;

constexpr int T = 1, P = 2, H = 3, S = 5, X = 7;

class StateLimitsTest : public testing_support::THelmholtzFixture {
 protected:
  std::unique_ptr<TPropertyObject> Make(const std::string& upperName) {
    const int row = FindSubstanceRow(upperName);
    EXPECT_GT(row, 0) << upperName;
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(row);
    EXPECT_TRUE(fluid) << upperName;
    return fluid;
  }
  // A fresh solve: neither state cache answers for the call.
  Extended Fresh(TPropertyObject& fluid, Operation op, int k1, Extended v1, int k2, Extended v2) {
    ClearHelmholtzState();
    SteamStateCache.fill(999);
    ErrorNumber = 0;
    return Call(fluid, op, k1, v1, k2, v2);
  }
};

// (P, h), (P, s) and (h, s) that the equation reaches only far above its upper temperature (or
// pressure) were returned with status 0; (T, P) there is refused with 137.
TEST_F(StateLimitsTest, SolvedStatesOutsideTheLimitsGiveTheRangeMessage) {
  struct TCase {
    const char* fluid;
    Extended T, P;      // a state inside the limits
    Extended hAdd, sAdd;  // what is added to its h and s
  };
  const std::vector<TCase> cases = {
      {"R134A", 460, 100, 100, 0.2L},       // h(460 K) + 100 was 545.9 K
      {"NITROGEN", 1900, 100, 2000, 1.0L},
      {"STEAM_IAPWS", 4000, 100, 6000, 2.0L},
      {"ISOBUTANE", 570, 100, 500, 0.6L},
      {"XENON", 740, 100, 300, 0.4L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fluid);
    std::unique_ptr<TPropertyObject> fluid = Make(c.fluid);
    const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, c.P);
    const Extended s = Fresh(*fluid, &TPropertyObject::Entropy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0);
    // the state inside the limits still solves from (P, h)
    EXPECT_NEAR(static_cast<double>(Fresh(*fluid, &TPropertyObject::Temperature, P, c.P, H, h)), static_cast<double>(c.T), 1e-6);
    EXPECT_EQ(ErrorNumber, 0);
    // (T, P) beyond the upper temperature is refused ...
    Fresh(*fluid, &TPropertyObject::Enthalpy, T, 1.5L * c.T, P, c.P);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
    // ... and so are the other pairs that name such a state
    Fresh(*fluid, &TPropertyObject::Temperature, P, c.P, H, h + c.hAdd);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << "P, h";
    EXPECT_EQ(HelmholtzState[T], 999);
    Fresh(*fluid, &TPropertyObject::Temperature, P, c.P, S, s + c.sAdd);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << "P, s";
    Fresh(*fluid, &TPropertyObject::Temperature, H, h + c.hAdd, S, s + c.sAdd);
    EXPECT_TRUE(ErrorNumber == msg::TemperatureOutRangeAllowable || ErrorNumber == msg::PressureOutRangeAllowable)
        << "h, s: " << ErrorNumber;
  }
  // the message names the limits and the state's temperature
  std::unique_ptr<TPropertyObject> r134a = Make("R134A");
  const Extended h460 = Fresh(*r134a, &TPropertyObject::Enthalpy, T, 460, P, 100);
  Fresh(*r134a, &TPropertyObject::Temperature, P, 100, H, h460 + 100);
  EXPECT_EQ(MessageTextOf(msg::TemperatureOutRangeAllowable),
            "Temperature is out of range.  The allowable range is 169.9 < T [K] < 460. The temperature provided to "
            "this function is 545.9 K.");
}

// A state on the upper temperature or pressure limit given back by another pair was refused with the
// range message whenever the solve landed a rounding error beyond the limit: propane's (P, h) at its
// upper temperature, 600 K, failed at 5 to 14 of 25 pressures, depending on the last bits of h, and its
// (T, s) at 100 MPa at 444 and 485 K.
TEST_F(StateLimitsTest, StatesOnTheUpperLimitsSolveBackFromOtherPairs) {
  // (T, s) at R134a's upper pressure was refused with message 140: the secant on the density met s
  // to 1E-7 with the pressure some 1E-7 to 1E-6 of it above PMax
  const struct {
    const char* name;
    bool upperPressure;
  } fluids[] = {{"PROPANE", true},  {"STEAM_IAPWS", true}, {"CARBONDIOXIDE", true},
                {"R134A", true},    {"NITROGEN", true},    {"ISOBUTANE", true}};
  for (const auto& [name, upperPressure] : fluids) {
    std::unique_ptr<TPropertyObject> fluid = Make(name);
    auto* f = dynamic_cast<THelmholtzFluid*>(fluid.get());
    ASSERT_NE(f, nullptr) << name;
    const Extended TMax = f->TMax, PMax = f->PMax;
    struct TLimitState {
      Extended T, P;
      int given;  // P with h and s, or T with h and s
    };
    std::vector<TLimitState> states;
    for (int i = 0; i <= 12; ++i) states.push_back({TMax, PMax * std::pow(10.0L, -0.4L * i), P});
    if (upperPressure)
      for (Extended Tk : {std::min(1.2L * f->Tc, TMax), (f->Tc + TMax) / 2, TMax}) states.push_back({Tk, PMax, T});
    for (const TLimitState& g : states) {
      const std::string where = std::string(name) + " at " + std::to_string(static_cast<double>(g.T)) + " K, " +
                                std::to_string(static_cast<double>(g.P)) + " kPa";
      const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, g.T, P, g.P);
      const Extended s = Fresh(*fluid, &TPropertyObject::Entropy, T, g.T, P, g.P);
      ASSERT_EQ(ErrorNumber, 0) << where;
      for (int kind : {H, S}) {
        // (T, h) names two states at high pressures (h falls and rises again along the isotherm); see
        // TemperatureAndEnthalpyAtTheUpperPressure
        if (g.given == T && kind == H) continue;
        const Extended value = kind == H ? h : s;
        if (g.given == P) {
          const Extended Tback = Fresh(*fluid, &TPropertyObject::Temperature, P, g.P, kind, value);
          EXPECT_EQ(ErrorNumber, 0) << where << (kind == H ? ", P with h" : ", P with s");
          EXPECT_LE(std::fabs(Tback - g.T), 1e-8L * g.T) << where;
        } else {
          const Extended Pback = Fresh(*fluid, &TPropertyObject::Pressure, T, g.T, kind, value);
          EXPECT_EQ(ErrorNumber, 0) << where << (kind == H ? ", T with h" : ", T with s");
          EXPECT_LE(std::fabs(Pback - g.P), 1e-6L * g.P) << where;
        }
      }
    }
    // a little beyond the limits stays refused
    const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, TMax, P, 1000);
    const Extended cp = Fresh(*fluid, &TPropertyObject::SpecHeat, T, TMax, P, 1000);
    ASSERT_EQ(ErrorNumber, 0) << name;
    Fresh(*fluid, &TPropertyObject::Temperature, P, 1000, H, h + 1e-5L * TMax * cp);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << name;
  }
}

// (T, s) a little below the upper pressure, where the secant's tolerance leaves the state just inside:
// it stays solved, and a state beyond the limit by more than that tolerance stays refused.
TEST_F(StateLimitsTest, TemperatureAndEntropyNearTheUpperPressure) {
  std::unique_ptr<TPropertyObject> r134a = Make("R134A");
  auto* f = dynamic_cast<THelmholtzFluid*>(r134a.get());
  ASSERT_NE(f, nullptr);
  for (Extended Tk : {300.0L, 417.09L, 449.0L}) {
    SCOPED_TRACE(static_cast<double>(Tk));
    for (Extended share : {1.0L, 0.999L}) {
      const Extended s = Fresh(*r134a, &TPropertyObject::Entropy, T, Tk, P, share * f->PMax);
      ASSERT_EQ(ErrorNumber, 0);
      const Extended Pback = Fresh(*r134a, &TPropertyObject::Pressure, T, Tk, S, s);
      EXPECT_EQ(ErrorNumber, 0) << share;
      // the secant stops once s meets its target to 1E-7, some 1E-6 of the pressure in the liquid
      EXPECT_LE(std::fabs(Pback - share * f->PMax), 2e-6L * f->PMax) << share;
    }
    // 0.1 % beyond the upper pressure: refused
    ClearHelmholtzState();
    ErrorNumber = 0;
    f->SkipRangeCheck = true;
    f->SolveState(2, S, T, P, Tk, 1.001L * f->PMax);
    f->SkipRangeCheck = false;
    const Extended beyond = HelmholtzState[S];
    ASSERT_EQ(ErrorNumber, 0);
    Fresh(*r134a, &TPropertyObject::Pressure, T, Tk, S, beyond);
    EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable);
  }
}

// (T, h) at the upper pressure. Below Tc the compressed liquid there has the enthalpy of a mixture (or of
// a liquid at a lower pressure) at the same T: the pair names two states and is refused, as it is a
// little below PMax. The liquid exactly at PMax was missed by the rounding of the density solve there,
// and the mixture (or the other liquid) came back in silence.
// Above Tc the enthalpy along the isotherm falls from its ideal-gas value to a minimum and rises again.
// Where the target lies above every enthalpy of the gas-side branch, the dense state is the only one: the
// solve failed to find it (message 217) and now returns it. Where that branch reaches the target as well,
// the pair names two states and is refused.
TEST_F(StateLimitsTest, TemperatureAndEnthalpyAtTheUpperPressure) {
  struct TRefused {
    const char* fluid;
    Extended T;
  };
  const TRefused refused[] = {{"R134A", 256.895L},      {"R134A", 314.925L},  {"R134A", 372.955L},
                              {"STEAM_IAPWS", 275.88L}, {"STEAM_IAPWS", 509.49L}, {"R23", 119.2L},
                              {"METHANOL", 195.33L}};
  for (const TRefused& c : refused) {
    SCOPED_TRACE(std::string(c.fluid) + " at " + std::to_string(static_cast<double>(c.T)) + " K");
    std::unique_ptr<TPropertyObject> fluid = Make(c.fluid);
    const Extended PMax = dynamic_cast<THelmholtzFluid&>(*fluid).PMax;
    for (Extended share : {1.0L, 0.9L}) {
      const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, share * PMax);
      ASSERT_EQ(ErrorNumber, 0);
      Fresh(*fluid, &TPropertyObject::Pressure, T, c.T, H, h);
      EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed) << share;
    }
  }
  struct TAnswered {
    const char* fluid;
    Extended T, P;
    bool dense;  // the state is the one at P (else one on the gas-side branch at a lower pressure)
  };
  const TAnswered answered[] = {
      {"CARBONDIOXIDE", 349.1L, 800000, true}, {"CARBONDIOXIDE", 700, 720000, true},
      {"STEAM_IAPWS", 1691.2L, 1e6L, true},    {"STEAM_IAPWS", 2400, 1e6L, true},
  };
  // A target below the enthalpy at the upper pressure that the gas-side branch also reaches names two
  // states: the one at that pressure and one at a lower pressure (the solve answered the gas-side one).
  const TAnswered twoStates[] = {{"R134A", 460, 70000, false}, {"PROPANE", 500, 100000, false}};
  for (const TAnswered& c : twoStates) {
    SCOPED_TRACE(std::string(c.fluid) + " at " + std::to_string(static_cast<double>(c.T)) + " K");
    std::unique_ptr<TPropertyObject> fluid = Make(c.fluid);
    const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0);
    Fresh(*fluid, &TPropertyObject::Pressure, T, c.T, H, h);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
  }
  for (const TAnswered& c : answered) {
    SCOPED_TRACE(std::string(c.fluid) + " at " + std::to_string(static_cast<double>(c.T)) + " K");
    std::unique_ptr<TPropertyObject> fluid = Make(c.fluid);
    const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0);
    const Extended Pback = Fresh(*fluid, &TPropertyObject::Pressure, T, c.T, H, h);
    ASSERT_EQ(ErrorNumber, 0);
    EXPECT_EQ(HelmholtzState[X], 100);
    if (c.dense) {
      EXPECT_LE(std::fabs(Pback - c.P), 1e-6L * c.P);
    } else {
      EXPECT_LT(Pback, 0.5L * c.P);
      // the state given back is a state of that T and h: the T-P solve there has the enthalpy
      EXPECT_NEAR(static_cast<double>(Fresh(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, Pback)),
                  static_cast<double>(h), 1e-6);
    }
  }
}

// Water on the steam formulation followed h = 1E9 kJ/kg at 100 kPa up to 7066 K.
TEST_F(StateLimitsTest, SteamFormulationRefusesTemperaturesBeyondItsRange) {
  std::unique_ptr<TPropertyObject> water = Make("WATER");
  Fresh(*water, &TPropertyObject::Temperature, H, 1e9L, P, 100);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(SteamStateCache[T], 999);
  // a hot state inside the range still solves
  const Extended h = Fresh(*water, &TPropertyObject::Enthalpy, T, 2000, P, 100);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(Fresh(*water, &TPropertyObject::Temperature, H, h, P, 100)), 2000, 1e-5);
  EXPECT_EQ(ErrorNumber, 0);
}

// At 300 C the liquid's enthalpy falls below h' = 1344 kJ/kg with pressure and rises again: h = 1330
// belongs to 27.5 and to 103.4 MPa. The Helmholtz water answered 27.5 MPa in silence.
TEST_F(StateLimitsTest, TwoLiquidStatesWithTheSameTemperatureAndEnthalpyAreRefused) {
  for (const char* name : {"STEAM_IAPWS", "WATER"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<TPropertyObject> water = Make(name);
    // both roots exist: the enthalpy there is 1330
    for (Extended P_ : {27527.0L, 103400.0L}) {
      const Extended h = Fresh(*water, &TPropertyObject::Enthalpy, T, 573.15L, P, P_);
      ASSERT_EQ(ErrorNumber, 0);
      EXPECT_NEAR(static_cast<double>(h), 1330, 1.0);
    }
    Fresh(*water, &TPropertyObject::Pressure, T, 573.15L, H, 1330);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
    EXPECT_EQ(MessageTextOf(msg::StateNotDeterminedCompressed),
              "The state is not determined by T=573.2 K and h=1330 kJ/kg: two states at different pressures and densities "
              "both have these values.  Use other independent variables (for example T and P, or below the critical "
              "temperature T and x).");
  }
  // at 300 K the liquid's enthalpy only rises with pressure: below h' there is no state at all
  std::unique_ptr<TPropertyObject> water = Make("WATER");
  const Extended hf = Fresh(*water, &TPropertyObject::Enthalpy, T, 300, X, 0);
  Fresh(*water, &TPropertyObject::Pressure, T, 300, H, hf - 5);
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge);
}

// A saturated vapour given by its P and h (or P and s) ended in message 204 or came back a few mK
// superheated: the saturation temperature at P missed the line by up to 1E-4 K.
TEST_F(StateLimitsTest, SaturatedVapourByPressureAndEnthalpyOrEntropy) {
  struct TCase {
    const char* fluid;
    std::vector<Extended> reduced;  // T/Tc
  };
  const std::vector<TCase> cases = {
      {"STEAM_IAPWS", {300 / 647.096L, 310 / 647.096L, 320 / 647.096L, 350 / 647.096L, 400 / 647.096L, 450 / 647.096L}},
      {"ISOBUTANE", {0.8L}}, {"N-BUTANE", {0.8L}}, {"R600", {0.8L}}, {"R123", {0.8L}}, {"N-PENTANE", {0.8L}},
      {"CYCLOHEXANE", {0.8L}}, {"ISOPENTANE", {0.8L}}, {"RC318", {0.8L}}, {"R134A", {0.6L, 0.8L, 0.95L}},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TPropertyObject> fluid = Make(c.fluid);
    const Extended Tc = fluid->T_crit();
    for (Extended r : c.reduced) {
      const Extended Tsat = r * Tc;
      SCOPED_TRACE(std::string(c.fluid) + " at T = " + std::to_string(static_cast<double>(Tsat)));
      const Extended Psat = Fresh(*fluid, &TPropertyObject::Pressure, T, Tsat, X, 1);
      const Extended hg = Fresh(*fluid, &TPropertyObject::Enthalpy, T, Tsat, X, 1);
      const Extended sg = Fresh(*fluid, &TPropertyObject::Entropy, T, Tsat, X, 1);
      ASSERT_EQ(ErrorNumber, 0);
      for (int kind : {H, S}) {
        const Extended value = kind == H ? hg : sg;
        const Extended Tback = Fresh(*fluid, &TPropertyObject::Temperature, P, Psat, kind, value);
        ASSERT_EQ(ErrorNumber, 0) << (kind == H ? "P, h" : "P, s");
        EXPECT_NEAR(static_cast<double>(Tback), static_cast<double>(Tsat), 1e-6);
        EXPECT_NEAR(static_cast<double>(HelmholtzState[X]), 1, 1e-9);
      }
    }
  }
}

// Xenon: a liquid 0.083 K below the saturation temperature came back from (P, h) as a mixture at
// saturation (x = 1E-4 at 3600 kPa, 6E-4 at 100 kPa): the ancillary liquid end lies above it.
TEST_F(StateLimitsTest, SlightlySubcooledLiquidStaysLiquid) {
  std::unique_ptr<TPropertyObject> xenon = Make("XENON");
  for (Extended pressure : {100.0L, 400.0L, 1600.0L, 3600.0L}) {
    SCOPED_TRACE(static_cast<double>(pressure));
    const Extended Tsat = Fresh(*xenon, &TPropertyObject::Temperature, P, pressure, X, 0);
    const Extended h = Fresh(*xenon, &TPropertyObject::Enthalpy, T, Tsat - 0.083L, P, pressure);
    ASSERT_EQ(ErrorNumber, 0);
    const Extended Tback = Fresh(*xenon, &TPropertyObject::Temperature, P, pressure, H, h);
    ASSERT_EQ(ErrorNumber, 0);
    EXPECT_NEAR(static_cast<double>(Tback), static_cast<double>(Tsat - 0.083L), 1e-6);
    EXPECT_EQ(HelmholtzState[X], -100);
  }
}

// Failures name the caller's own inputs: the saturation temperature's failure read "... and saturation
// conditions.=.", and a T-P solve inside a (P, h) solve named its trial temperature ("T=0.9729 K").
TEST_F(StateLimitsTest, FailuresNameTheCallersInputs) {
  struct TCase {
    const char* fluid;
    int k1;
    Extended v1;
    int k2;
    Extended v2;
    const char* text;
  };
  const std::vector<TCase> cases = {
      {"NITROGEN", P, 0.001L, X, 0, "P=0.001 kPa and x=0."},
      {"NITROGEN", P, 1e-5L, H, 0, "P=0.00001 kPa and h=0 kJ/kg."},
      {"OXYGEN", P, 100, H, -500, "P=100 kPa and h=-500 kJ/kg."},
      {"OXYGEN", P, 100, S, -5, "P=100 kPa and s=-5 kJ/kg-K."},
      {"OXYGEN", P, 100, 4, -1000, "P=100 kPa and u=-1000 kJ/kg."},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TPropertyObject> fluid = Make(c.fluid);
    Fresh(*fluid, &TPropertyObject::Temperature, c.k1, c.v1, c.k2, c.v2);
    EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge) << c.text;
    EXPECT_EQ(MessageTextOf(msg::ThermodynamicFunctionCallNotConverge),
              std::string("Thermodynamic function call did not converge with inputs ") + c.text);
  }
}

}  // namespace
}  // namespace qor
