// Two-phase states and states next to the saturation line, given back by every pair of inputs that names
// them: the mixtures of pseudo-pure air (its pressure moving with the quality from the bubble to the dew
// pressure), mixtures a billionth into the dome and liquids and vapours a hundred-thousandth of their
// saturation pressure off the line of every pure Helmholtz fluid, and mixtures whose values the
// equations also meet below the fluid's range. Each call is made on a fresh object with the state cache
// cleared, so every pair is solved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

using namespace testing_support;
constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;
const char* const kLetters = "?TPhusvx";

const Operation kOperations[8] = {nullptr,
                                  &TPropertyObject::Temperature,
                                  &TPropertyObject::Pressure,
                                  &TPropertyObject::Enthalpy,
                                  &TPropertyObject::IntEnergy,
                                  &TPropertyObject::Entropy,
                                  &TPropertyObject::Volume,
                                  &TPropertyObject::Quality};

class HelmholtzLineStatesTest : public THelmholtzFixture {
 protected:
  static std::unique_ptr<TPropertyObject> Make(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return CreateSubstanceObject(FindSubstanceRow(upper));
  }
  // T, P, h, u, s, v and x (indexed by kind) of the state the pair gives, on a fresh object; the error
  // number is left set.
  static std::vector<Extended> State(const std::string& fluid, int k1, Extended v1, int k2, Extended v2) {
    std::unique_ptr<TPropertyObject> object = Make(fluid);
    ClearHelmholtzState();
    ErrorNumber = 0;
    int want = 1;
    while (want == k1 || want == k2) ++want;
    Call(*object, kOperations[want], k1, v1, k2, v2);
    return std::vector<Extended>(HelmholtzState.begin(), HelmholtzState.begin() + 8);
  }
  static std::string Pair(int k1, int k2) { return std::string("(") + kLetters[k1] + ", " + kLetters[k2] + ")"; }
};

// Air_ha at 100 to 3000 kPa and qualities 0.1 to 0.9: every pair that fixes the mixture gives the state
// its pressure and quality give (once only T-P and P-x did: the others gave the dew pressure, a
// temperature mixed linearly between the bubble and the dew temperature, or u mixed from the ends).
TEST_F(HelmholtzLineStatesTest, PseudoPureAirMixturesComeBackFromEveryPair) {
  for (const Extended p : {100.0L, 1000.0L, 3000.0L}) {
    for (const Extended x : {0.1L, 0.5L, 0.9L}) {
      const std::vector<Extended> state = State("Air_ha", P, p, X, x);
      ASSERT_EQ(ErrorNumber, 0) << p << " kPa, x = " << x;
      for (int k1 = T; k1 <= X; ++k1) {
        for (int k2 = k1 + 1; k2 <= X; ++k2) {
          if (k1 == H && k2 == U) continue;  // (h, u) names no state
          std::ostringstream where;
          where << "Air_ha at " << static_cast<double>(p) << " kPa, x = " << static_cast<double>(x) << " from "
                << Pair(k1, k2);
          const std::vector<Extended> back = State("Air_ha", k1, state[k1], k2, state[k2]);
          // (a compressed liquid at a higher pressure may share T and h, or T and u; the line may hold h,
          // u, s or v at this quality at two temperatures)
          if (ErrorNumber == msg::StateNotDeterminedCompressed && ((k1 == T && (k2 == H || k2 == U)) || k2 == X))
            continue;
          ASSERT_EQ(ErrorNumber, 0) << where.str() << ": " << MessageTextOf(ErrorNumber);
          if (k2 == X && k1 >= H && std::fabs(back[T] / state[T] - 1) > 1e-10L) {
            // the line may hold h, u, s or v at this quality at a second temperature: the answer is then
            // that state of the line (its own pressure, quality and value)
            const std::vector<Extended> other = State("Air_ha", T, back[T], X, x);
            EXPECT_NEAR(other[k1] / state[k1], 1, 1e-12L) << where.str();
            EXPECT_NEAR(back[P] / other[P], 1, 1e-12L) << where.str();
            continue;
          }
          EXPECT_NEAR(back[T] / state[T], 1, 1e-10L) << where.str();
          EXPECT_NEAR(back[P] / state[P], 1, 1e-9L) << where.str();
          EXPECT_NEAR(back[X], x, 1e-9L) << where.str();
          EXPECT_NEAR(back[H], state[H], 1e-8L) << where.str();
          EXPECT_NEAR(back[V] / state[V], 1, 1e-9L) << where.str();
        }
      }
    }
  }
  // Next to the dew line the dew vapour of a lower temperature is the lighter, so along an isobar the
  // volume of the mixtures falls again before the dew temperature: at 60.18 K, x = 0.98 the pressure and
  // volume are held by more than one state (206), as the superheated vapour at 60.32 K holds them too.
  const std::vector<Extended> nearDew = State("Air_ha", T, 60.18L, X, 0.98L);
  ASSERT_EQ(ErrorNumber, 0);
  State("Air_ha", P, nearDew[P], V, nearDew[V]);
  EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
  // The liquefaction cycle's throttle: the enthalpy of air at 150 K and 20 MPa lies on the 100 kPa
  // line at the quality whose state has that enthalpy (the two-phase enthalpy at P is not linear in the
  // temperature between the bubble and the dew temperature: 0.71752 was given, the line holds it at 0.71444).
  const Extended h = State("Air_ha", T, 150, P, 20000)[H];
  const Extended q = State("Air_ha", P, 100, H, h)[X];
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(q, 0.71444L, 5e-6L);
  EXPECT_NEAR(State("Air_ha", P, 100, X, q)[H], h, 1e-9L);
}

struct TNearLineState {
  const char* fluid;
  Extended T;
  const char* kind;  // "mixture" (quality `off`), "liquid" (Psat (1 + off)) or "vapour" (Psat (1 - off))
  Extended off;
};

// Next to the saturation line the secants, which stop at 1E-7 of a value, took a mixture a billionth
// into the dome for the compressed liquid beside it (Ammonia at 222.97 K from (u, s): 63.2 kPa for
// 40.4 kPa) and a liquid 1E-5 of Psat above the line for the saturated liquid (cyclohexane at 300 K from
// (T, v) and (T, s): the saturation pressure). Each pair names such a state uniquely in the program's
// arithmetic and gives it back: its pressure to 1E-9, its temperature, and its quality (the mixture's
// to 1E-12; -100 or 100 for a single phase). (T, h) and (T, u) may name a second state (206).
TEST_F(HelmholtzLineStatesTest, StatesBesideTheSaturationLineComeBackFromEveryPair) {
  std::vector<TNearLineState> cases = {{"Ammonia", 222.97L, "mixture", 1e-9L}, {"Steam_IAPWS", 355.92L, "mixture", 1e-9L},
                                       {"R123", 180, "liquid", 1e-5L},         {"Cyclohexane", 300, "liquid", 1e-5L},
                                       {"Cyclohexane", 300, "liquid", 1e-4L},  {"Air_ha", 79.51836L, "liquid", 1e-5L}};
  // and every pure fluid at 0.7 Tc (or just above its lowest temperature)
  const char* const fluids[] = {"Nitrogen", "CarbonDioxide", "Oxygen", "Helium", "Ethylene", "R134a", "Ethane",
                                "R23", "Ammonia", "Methane", "Propane", "Isobutane", "Neon", "Steam_IAPWS", "R22",
                                "R152a", "Argon", "Isopentane", "Propylene", "RC318", "Methanol", "Hydrogen",
                                "CarbonMonoxide", "R125", "Xenon", "Cyclohexane", "n-Butane", "n-Pentane",
                                "n-Hexane", "R32", "R123"};
  for (const char* fluid : fluids) {
    std::unique_ptr<TPropertyObject> object = Make(fluid);
    auto* helmholtz = dynamic_cast<THelmholtzFluid*>(object.get());
    ASSERT_NE(helmholtz, nullptr) << fluid;
    const Extended t = std::max(0.7L * helmholtz->Tc, 1.02L * helmholtz->TMin);
    cases.push_back({fluid, t, "mixture", 1e-9L});
    cases.push_back({fluid, t, "mixture", 1 - 1e-9L});
    cases.push_back({fluid, t, "liquid", 1e-5L});
    cases.push_back({fluid, t, "vapour", 1e-5L});
  }
  for (const TNearLineState& c : cases) {
    const std::string kind = c.kind;
    const bool mixture = kind == "mixture";
    std::vector<Extended> state;
    if (mixture) {
      state = State(c.fluid, T, c.T, X, c.off);
    } else {
      const Extended psat = State(c.fluid, T, c.T, X, kind == "liquid" ? 0 : 1)[P];
      state = State(c.fluid, T, c.T, P, psat * (kind == "liquid" ? 1 + c.off : 1 - c.off));
    }
    ASSERT_EQ(ErrorNumber, 0) << c.fluid << " " << kind;
    const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {P, V}, {H, S}, {U, S}, {U, V}, {H, V},
                            {S, V}, {T, V}, {T, S}, {T, H}, {T, U}};
    for (const auto& pair : pairs) {
      std::ostringstream where;
      where.precision(12);
      where << c.fluid << " at " << static_cast<double>(c.T) << " K, " << kind << " " << static_cast<double>(c.off)
            << " from " << Pair(pair[0], pair[1]);
      const std::vector<Extended> back = State(c.fluid, pair[0], state[pair[0]], pair[1], state[pair[1]]);
      if (ErrorNumber == msg::StateNotDeterminedCompressed && pair[0] == T && (pair[1] == H || pair[1] == U)) continue;
      ASSERT_EQ(ErrorNumber, 0) << where.str() << ": " << MessageTextOf(ErrorNumber);
      if (!mixture && std::fabs(back[P] / state[P] - 1) > 1e-9L) {
        // Where the pair does not tell the pressure to 1E-9 (a liquid at some 1E-2 kPa, whose u and s
        // change by less than their rounding over parts in 1E4 of its pressure), the state given back has
        // the pair's values to the rounding, on the same side of the line.
        const std::vector<Extended> again = State(c.fluid, T, back[T], P, back[P]);
        for (const int k : pair)
          EXPECT_NEAR(again[k], state[k], 1e-14L * std::max(Extended(1), std::fabs(state[k]))) << where.str();
        EXPECT_EQ(back[X], state[X]) << where.str();
        continue;
      }
      EXPECT_NEAR(back[P] / state[P], 1, 1e-9L) << where.str();
      EXPECT_NEAR(back[T] / state[T], 1, 1e-10L) << where.str();
      if (mixture)
        EXPECT_NEAR(back[X], state[X], 1e-12L) << where.str();
      else
        EXPECT_EQ(back[X], state[X]) << where.str();
    }
  }
}

// Mixtures whose volume and entropy (or internal energy) the equations also meet below the fluid's range:
// the state inside the range is the answer (R152a at 231.846 K once came back at 170.5 K, below its 213 K,
// from (s, v); carbon monoxide at 79.68 K at 48.55 K from (u, v), and (s, v) was refused; ethylene and
// n-hexane just above their lowest temperatures were refused from (u, s)). A two-phase state below the
// range from the pressure is refused with the range, as a single phase there is.
TEST_F(HelmholtzLineStatesTest, TwoPhaseStatesAreAnsweredInsideTheFluidsRange) {
  struct TCase {
    const char* fluid;
    Extended T, x;
  };
  for (const TCase& c : {TCase{"R152a", 231.846L, 0.3L}, TCase{"CarbonMonoxide", 79.68L, 0.7L},
                         TCase{"CarbonMonoxide", 79.68L, 0.3L}, TCase{"R152a", 214, 0.9L}, TCase{"Argon", 84.5L, 0.5L},
                         TCase{"CarbonDioxide", 217, 0.5L}, TCase{"Ethylene", 104.312L, 0.02L},
                         TCase{"n-Hexane", 222.666L, 0.02L}}) {
    const std::vector<Extended> state = State(c.fluid, T, c.T, X, c.x);
    ASSERT_EQ(ErrorNumber, 0) << c.fluid;
    for (const auto& pair : {std::pair{H, V}, std::pair{U, V}, std::pair{S, V}, std::pair{P, V}, std::pair{H, S},
                             std::pair{U, S}}) {
      std::ostringstream where;
      where << c.fluid << " at " << static_cast<double>(c.T) << " K, x = " << static_cast<double>(c.x) << " from "
            << Pair(pair.first, pair.second);
      const std::vector<Extended> back = State(c.fluid, pair.first, state[pair.first], pair.second, state[pair.second]);
      ASSERT_EQ(ErrorNumber, 0) << where.str() << ": " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(back[T] / c.T, 1, 1e-10L) << where.str();
      EXPECT_NEAR(back[X], c.x, 1e-9L) << where.str();
    }
  }
  // R152a's line at 0.5 kPa lies near 169 K, below its 213 K (the quality with the pressure keeps the
  // line's state there, for an equation system iterating through the call)
  const std::vector<Extended> below = State("R152a", P, 0.5L, X, 0.5L);
  ASSERT_EQ(ErrorNumber, 0);
  ASSERT_LT(below[T], 213);
  for (const int kind : {H, S, U, V}) {
    State("R152a", P, 0.5L, kind, below[kind]);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << Pair(P, kind);
  }
}

}  // namespace
}  // namespace qor
