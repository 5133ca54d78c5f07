// The 1984 steam formulation near the saturation line: the saturation temperature and pressure are
// inverse to each other, the solution paths (T, P) and (T, v) meet, and cv, cp and the speed of sound of
// near-saturated liquid and vapour stay on their own side of the line. The reference values are IAPWS-95
// at 50 digits (scripts/reference/iapws95_reference.py); the 1984 formulation itself lies a few tenths
// of a per cent from IAPWS-95 in cv and w close to the line, which the tolerances allow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/message_ids.h"
#include "properties/steam_nbs.h"
#include "steam_test_support.h"

namespace qor::steamtest {
namespace {

struct Iapws95Reference {
  const char* name;
  Extended T, P, rho, u, h, s, cv, cp, w;
};
#include "iapws95_reference.inc"

class SteamNearSaturationTest : public SteamObjectFixture {
 protected:
  Extended Fresh(Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    SteamStateCache[SteamCacheValid] = 0;
    ErrorNumber = 0;
    return Call(op, kind1, value1, kind2, value2);
  }
};

TEST_F(SteamNearSaturationTest, SaturationTemperatureAndPressureAreInverse) {
  // Tsat came from the pressure approximation while Psat(T) is the pressure of equal Gibbs energies:
  // Tsat(101.325 kPa) was 99.9746 C although Psat(100 C) = 101.3220 kPa
  for (Extended pressure : {0.1L, 0.3L, 0.6L, 0.62L, 1.0L, 20.0L, 101.325L, 1000.0L, 5000.0L, 10000.0L, 20000.0L,
                            22000.0L}) {
    ErrorNumber = 0;
    const Extended found = SteamSatTemperature(pressure);
    ASSERT_EQ(ErrorNumber, 0) << static_cast<double>(pressure);
    TSteamSaturation sat;
    SteamSaturationAtT(found, sat);
    ASSERT_EQ(ErrorNumber, 0) << static_cast<double>(pressure);
    EXPECT_NEAR(sat.P / pressure, 1, 1E-9L) << "P = " << static_cast<double>(pressure);
  }
  for (Extended temperature : {250.0L, 280.0L, 373.15L, 450.0L, 600.0L, 646.0L, 647.0L}) {
    TSteamSaturation sat;
    ErrorNumber = 0;
    SteamSaturationAtT(temperature, sat);
    EXPECT_NEAR(SteamSatTemperature(sat.P), temperature, 1E-7L) << "T = " << static_cast<double>(temperature);
  }
  // (P, s) of vapour 0.05 K above saturation at 1 atm is that vapour, not the saturated state
  const Extended s = Fresh(&TPropertyObject::Entropy, T, 373.20L, P, 101.325L);
  EXPECT_EQ(SteamStateCache[X], 100);
  EXPECT_NEAR(Fresh(&TPropertyObject::Temperature, P, 101.325L, S, s), 373.20L, 1E-6L);
  EXPECT_EQ(SteamStateCache[X], 100);
}

TEST_F(SteamNearSaturationTest, TheSolutionPathsMeetAndDerivativesStayOnTheirSide) {
  for (const Iapws95Reference& r : Iapws95States) {
    const std::string name = r.name;
    if (r.T < 273.16L) continue;
    const Extended u = Fresh(&TPropertyObject::IntEnergy, T, r.T, P, r.P);
    ASSERT_EQ(ErrorNumber, 0) << name;
    const Extended v = SteamStateCache[V];
    const Extended x = SteamStateCache[X];
    // the 1984 saturation pressure at 100 C is 101.322 kPa (IAPWS-95: 101.418): 1 atm is liquid there
    if (x != (name.rfind("liquid", 0) == 0 ? -100 : 100)) {
      EXPECT_EQ(name, "vapour 100 C, 1 atm");
      continue;
    }
    // near the critical point and within a kelvin of the line on the vapour side the two formulations
    // differ by several per cent in cv and cp
    const bool apart = r.T > 630 || name == "vapour 180 C, 1 MPa" || name == "vapour 311.1 C, 10 MPa";
    EXPECT_NEAR(v * r.rho, 1, apart ? 5E-3L : 1E-3L) << name;
    // (T, v) gives back the pressure and energy of (T, P): P was 19998.4 kPa at 300 C, 20 MPa
    EXPECT_NEAR(Fresh(&TPropertyObject::Pressure, T, r.T, V, v), r.P, 1E-4L + 1E-9L * r.P) << name;
    EXPECT_NEAR(SteamStateCache[U], u, 1E-8L) << name;
    EXPECT_EQ(SteamStateCache[X], x) << name;
    // cv was 4.80 at 310.9 C, 10 MPa (the isochore through T - 0.1 K entered the dome), the speed of sound
    // 5 to 32 % low for near-saturated liquid
    const Extended cv = Fresh(&TPropertyObject::Cv, T, r.T, P, r.P);
    EXPECT_EQ(ErrorNumber, 0) << name;
    EXPECT_NEAR(cv / r.cv, 1, apart ? 7E-2L : 5E-3L) << name << " cv";
    EXPECT_NEAR(Fresh(&TPropertyObject::SpecHeat, T, r.T, P, r.P) / r.cp, 1, apart ? 7E-2L : 5E-3L) << name << " cp";
    EXPECT_NEAR(Fresh(&TPropertyObject::SoundSpeed, T, r.T, P, r.P) / r.w, 1, apart ? 8E-2L : 5E-3L) << name << " w";
  }
}

TEST_F(SteamNearSaturationTest, TemperatureAndEnthalpyOfAColdLiquidNameTwoStates) {
  // the compressed liquid at 50 C and a mixture of low quality at 50 C have the same h: the pair is
  // reported instead of answered with the mixture's 12.35 kPa
  for (Extended pressure : {100.0L, 1000.0L, 5000.0L, 20000.0L}) {
    const Extended h = Fresh(&TPropertyObject::Enthalpy, T, 323.15L, P, pressure);
    ASSERT_EQ(ErrorNumber, 0);
    Fresh(&TPropertyObject::Pressure, T, 323.15L, H, h);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed) << static_cast<double>(pressure);
    EXPECT_EQ(SteamStateCache[P], 999);
  }
  // a mixture no liquid reaches is the mixture
  const Extended h = Fresh(&TPropertyObject::Enthalpy, T, 323.15L, X, 0.7L);
  EXPECT_NEAR(Fresh(&TPropertyObject::Quality, T, 323.15L, H, h), 0.7L, 1E-12L);
}

// The saturated ends given by their pressure and enthalpy (entropy) are the saturated states, x = 0 and
// x = 1, at their temperature: the temperature secant of a single phase never reaches an end, whose
// saturation pressure differs from the given one by the saturation temperature's rounding.
TEST_F(SteamNearSaturationTest, SaturatedEndsByPressureAndEnthalpyOrEntropy) {
  constexpr Extended Tc = 647.134L;
  for (const Extended share : {0.5L, 0.6L, 0.7L, 0.8L, 0.9L, 0.95L, 0.98L}) {
    const Extended T0 = share * Tc;
    const Extended Psat = Fresh(&TPropertyObject::Pressure, T, T0, X, 0);
    ASSERT_EQ(ErrorNumber, 0);
    for (const Extended x : {0.0L, 1.0L}) {
      const Extended Ts = Fresh(&TPropertyObject::Temperature, P, Psat, X, x);
      const Extended h = Fresh(&TPropertyObject::Enthalpy, P, Psat, X, x);
      const Extended s = Fresh(&TPropertyObject::Entropy, P, Psat, X, x);
      ASSERT_EQ(ErrorNumber, 0);
      // the end's value, and the value as a printout of it with 16 digits may give it back
      for (const auto& [kind, end] : {std::pair{H, h}, std::pair{S, s}}) {
        for (const Extended value : {end, end * (1 + 2E-16L), end * (1 - 2E-16L)}) {
          const std::string name = std::string(kind == H ? "h" : "s") + " at " + std::to_string(static_cast<double>(share)) +
                                   " Tc, x = " + std::to_string(static_cast<double>(x)) + ", value " +
                                   std::to_string(static_cast<double>(value / end - 1));
          const Extended found = Fresh(&TPropertyObject::Temperature, P, Psat, kind, value);
          EXPECT_EQ(ErrorNumber, 0) << name;
          EXPECT_NEAR(found, Ts, 1E-6L) << name;
          EXPECT_NEAR(SteamStateCache[X], x, 1E-12L) << name;
        }
      }
    }
  }
  // the saturated vapour at 1000 kPa as a solution prints it
  EXPECT_NEAR(Fresh(&TPropertyObject::Temperature, P, 1000, H, 2777.710999993183L), Fresh(&TPropertyObject::Temperature, P, 1000, X, 1), 1E-6L);
  EXPECT_EQ(ErrorNumber, 0);
  // a little beside an end: the single phase there
  const Extended hg = Fresh(&TPropertyObject::Enthalpy, P, 1000, X, 1);
  Fresh(&TPropertyObject::Temperature, P, 1000, H, hg + 0.01L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(SteamStateCache[X], 100);
  Fresh(&TPropertyObject::Temperature, P, 1000, H, hg - 0.01L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(SteamStateCache[X], 1, 1E-5L);
}

// The formulation is published up to 1000 MPa: a pressure above it is refused with message 140, given
// or reached by a solve.
TEST_F(SteamNearSaturationTest, PressuresAboveTheFormulationAreRefused) {
  Fresh(&TPropertyObject::Entropy, T, 300, P, 1E7L);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable);
  Fresh(&TPropertyObject::Entropy, T, 300, P, 1000001);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable);
  const Extended v = Fresh(&TPropertyObject::Volume, T, 300, P, 1E6L);
  EXPECT_EQ(ErrorNumber, 0);
  // (T, v) of a liquid compressed beyond it
  Fresh(&TPropertyObject::Pressure, T, 300, V, 0.98L * v);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable);
  Fresh(&TPropertyObject::Pressure, T, 300, V, v);
  EXPECT_EQ(ErrorNumber, 0);
}

}  // namespace
}  // namespace qor::steamtest

namespace qor::steamtest {
namespace {

class SteamPairsBesideTheLineTest : public SteamObjectFixture {
 protected:
  Extended Fresh(Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    SteamStateCache[SteamCacheValid] = 0;
    ErrorNumber = 0;
    return Call(op, kind1, value1, kind2, value2);
  }
  struct State {
    Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0;
    Extended Of(int kind) const { return kind == H ? h : kind == U ? u : kind == S ? s : v; }
  };
  State From(int kind1, Extended value1, int kind2, Extended value2) {
    State st;
    st.h = Fresh(&TPropertyObject::Enthalpy, kind1, value1, kind2, value2);
    st.T = SteamStateCache[T];
    st.P = SteamStateCache[P];
    st.u = SteamStateCache[U];
    st.s = SteamStateCache[S];
    st.v = SteamStateCache[V];
    return st;
  }
};

const char* Letter(int kind) { return kind == H ? "h" : kind == U ? "u" : kind == S ? "s" : "v"; }

// Mixtures a billionth into the dome, the saturated ends and mixtures of any quality come back from every
// pair without T, P or x as the state they are: the pressure iteration met the values only to its
// tolerance, and (u, s) gave the compressed liquid beside a mixture (48.25 kPa for 3.5357 at 300 K).
TEST_F(SteamPairsBesideTheLineTest, MixturesComeBackFromPairsWithoutTemperature) {
  const std::pair<int, int> pairs[] = {{H, S}, {U, S}, {H, V}, {U, V}, {S, V}};
  for (const Extended temperature : {300.0L, 355.92L, 388.28L, 470.0L, 560.0L, 630.0L}) {
    for (const Extended quality : {0.0L, 1E-9L, 1E-5L, 0.02L, 0.5L, 1.0L}) {
      const State st = From(T, temperature, X, quality);
      ASSERT_EQ(ErrorNumber, 0);
      for (const auto& [a, b] : pairs) {
        const std::string name = std::string(Letter(a)) + "," + Letter(b) + " at " +
                                 std::to_string(static_cast<double>(temperature)) + " K, x = " +
                                 std::to_string(static_cast<double>(quality));
        const Extended found = Fresh(&TPropertyObject::Pressure, a, st.Of(a), b, st.Of(b));
        ASSERT_EQ(ErrorNumber, 0) << name;
        EXPECT_NEAR(found / st.P, 1, 1E-9L) << name;
        EXPECT_NEAR(SteamStateCache[T], temperature, 1E-9L * temperature) << name;
        const Extended x = SteamStateCache[X];
        // a saturated end may come back as the single phase of its side at the end itself
        const bool endSide = (quality == 0 && x == -100) || (quality == 1 && x == 100);
        if (!endSide) {
          EXPECT_NEAR(x, quality, 1E-9L) << name;
        }
      }
    }
  }
}

// A liquid a little above the saturation pressure is the liquid, not the saturated state beside it, from
// the pairs that resolve its pressure.
TEST_F(SteamPairsBesideTheLineTest, LiquidsJustAboveSaturationComeBack) {
  const std::pair<int, int> pairs[] = {{H, S}, {U, S}, {H, V}, {U, V}, {S, V}};
  for (const Extended temperature : {388.28L, 470.0L, 560.0L, 630.0L}) {
    const Extended Psat = Fresh(&TPropertyObject::Pressure, T, temperature, X, 0);
    for (const Extended above : {1E-5L, 1E-4L}) {
      const State st = From(T, temperature, P, Psat * (1 + above));
      ASSERT_EQ(ErrorNumber, 0);
      ASSERT_EQ(SteamStateCache[X], -100);
      for (const auto& [a, b] : pairs) {
        const std::string name = std::string(Letter(a)) + "," + Letter(b) + " at " +
                                 std::to_string(static_cast<double>(temperature)) + " K, " +
                                 std::to_string(static_cast<double>(above)) + " above";
        const Extended found = Fresh(&TPropertyObject::Pressure, a, st.Of(a), b, st.Of(b));
        ASSERT_EQ(ErrorNumber, 0) << name;
        EXPECT_NEAR(found / st.P, 1, 2E-8L) << name;
        EXPECT_EQ(SteamStateCache[X], -100) << name;
      }
    }
  }
}


// A saturated end's value as a printout of it gives it back (a rounding outside the line's values, where
// no single phase reaches it): (T, h) of the saturated liquid and (P, v) of either end were refused with
// 217.
TEST_F(SteamPairsBesideTheLineTest, SaturatedEndsGivenToTheirRoundingComeBack) {
  for (const Extended temperature : {300.0L, 388.28L, 470.0L, 570.0L}) {
    for (const Extended quality : {0.0L, 1.0L}) {
      const State st = From(T, temperature, X, quality);
      ASSERT_EQ(ErrorNumber, 0);
      for (const Extended share : {1 - 2E-16L, 1.0L, 1 + 2E-16L}) {
        const std::string name = std::to_string(static_cast<double>(temperature)) + " K, x = " +
                                 std::to_string(static_cast<double>(quality)) + ", share - 1 = " +
                                 std::to_string(static_cast<double>(share - 1));
        const Extended fromV = Fresh(&TPropertyObject::Temperature, P, st.P, V, st.v * share);
        ASSERT_EQ(ErrorNumber, 0) << "P, v at " << name;
        EXPECT_NEAR(fromV, temperature, 1E-7L) << "P, v at " << name;
        if (quality == 0 && temperature < 450) {
          // (T, h) of the liquid end: at the higher temperatures a compressed liquid shares the value
          const Extended fromH = Fresh(&TPropertyObject::Pressure, T, temperature, H, st.h * share);
          ASSERT_EQ(ErrorNumber, 0) << "T, h at " << name;
          EXPECT_NEAR(fromH / st.P, 1, 1E-9L) << "T, h at " << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor::steamtest
