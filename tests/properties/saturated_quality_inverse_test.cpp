// A saturated state from h, u, s or v and its quality, for fluids of every family: the temperature given
// back holds the value given (on the fluid's saturation line, not beyond its ends), or the pair is refused
// as naming two states where a second saturated state at another temperature has that value too. A
// saturated vapour's h and u have a maximum below the critical point (and a dry fluid's s), so the value
// of a state near Tc is often met by a secant's second guess far down the line, or nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

using namespace testing_support;
constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;

const Operation Of[8] = {nullptr,
                         &TPropertyObject::Temperature,
                         &TPropertyObject::Pressure,
                         &TPropertyObject::Enthalpy,
                         &TPropertyObject::IntEnergy,
                         &TPropertyObject::Entropy,
                         &TPropertyObject::Volume,
                         &TPropertyObject::Quality};

class SaturatedQualityInverseTest : public THelmholtzFixture {
 protected:
  std::unique_ptr<TPropertyObject> Make(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return CreateSubstanceObject(FindSubstanceRow(upper));
  }
  // every call solved afresh: no state kept from the call before answers it
  static Extended Get(TPropertyObject& f, int wanted, int k1, Extended a, int k2, Extended b) {
    ClearHelmholtzState();
    MHCacheSet = -99;
    SteamStateCache.fill(0);
    ErrorNumber = 0;
    return Call(f, Of[wanted], k1, a, k2, b);
  }
  // Whether the saturated value at quality x takes `value` at another temperature than T0: a sign change
  // over a fine grid of the line from `low` up to Tc (denser towards Tc) whose bracket lies off T0.
  static bool HasSecondTemperature(TPropertyObject& f, int kind, Extended x, Extended value, Extended T0,
                                   Extended low, Extended Tc) {
    std::vector<Extended> grid;
    const Extended top = Tc * (1 - 1E-9L);
    for (int i = 0; i <= 3000; ++i) grid.push_back(low + (top - low) * i / 3000);
    for (int k = 30; k <= 160; ++k) grid.push_back(top - (top - low) * std::pow(10.0L, -k / 20.0L));
    std::sort(grid.begin(), grid.end());
    const Extended apart = 1E-6L * T0;
    bool havePrevious = false;
    Extended previousT = 0, previousR = 0;
    for (Extended Tt : grid) {
      const Extended r = Get(f, kind, T, Tt, X, x) - value;
      if (ErrorNumber != 0) {
        havePrevious = false;
        continue;
      }
      if (havePrevious && (r < 0) != (previousR < 0) && (Tt < T0 - apart || previousT > T0 + apart)) return true;
      havePrevious = true;
      previousT = Tt;
      previousR = r;
    }
    return false;
  }
};

TEST_F(SaturatedQualityInverseTest, TheTemperatureGivenBackHoldsTheValueOrThePairNamesTwoStates) {
  // low: the bottom of the line the second-state search looks at (the fluid's lower limit or about it)
  struct TFluid {
    const char* name;
    Extended low;
  };
  const TFluid fluids[] = {{"CarbonDioxide", 216.6L}, {"Argon", 83.81L},     {"Nitrogen", 63.16L},
                           {"Neon", 24.6L},           {"Xenon", 161.5L},     {"Hydrogen", 14.0L},
                           {"Methanol", 175.7L},      {"R32", 136.4L},       {"Ammonia", 195.5L},
                           {"Steam_IAPWS", 273.16L},  {"Water", 273.16L},    {"Steam_NBS", 273.16L},
                           {"R14", 0},                {"R22_mh", 0},         {"R141b", 0},
                           {"R410A", 0},              {"R508B", 0}};
  const Extended fractions[] = {0.56L, 0.68L, 0.8L, 0.9L, 0.94L, 0.97L, 0.99L, 0.998L};
  const Extended qualities[] = {0, 0.5L, 1};
  const int kinds[] = {H, U, S, V};
  int answered = 0, twins = 0;
  for (const TFluid& fluid : fluids) {
    std::unique_ptr<TPropertyObject> f = Make(fluid.name);
    ASSERT_NE(f, nullptr) << fluid.name;
    const Extended Tc = f->T_crit();
    const Extended low = fluid.low > 0 ? fluid.low : 0.3L * Tc;
    for (Extended fraction : fractions) {
      const Extended T0 = fraction * Tc;
      for (Extended x : qualities) {
        for (int kind : kinds) {
          const Extended value = Get(*f, kind, T, T0, X, x);
          if (ErrorNumber != 0) continue;  // beyond the line a fitted set keeps
          const std::string at = std::string(fluid.name) + " T=" + std::to_string(static_cast<double>(T0)) +
                                 " x=" + std::to_string(static_cast<double>(x)) + " kind " + std::to_string(kind);
          const Extended back = Get(*f, T, kind, value, X, x);
          if (ErrorNumber == msg::StateNotDeterminedCompressed) {
            EXPECT_TRUE(HasSecondTemperature(*f, kind, x, value, T0, low, Tc)) << at << ": refused without a second state";
            ++twins;
            continue;
          }
          ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
          EXPECT_GE(back, low * (1 - 1E-9L)) << at;
          EXPECT_LT(back, Tc) << at;
          const Extended again = Get(*f, kind, T, back, X, x);
          EXPECT_EQ(ErrorNumber, 0) << at << " gave T=" << static_cast<double>(back);
          // the secants along the line stop at their own residual tolerance (a volume's to some 1E-8 of it)
          const Extended tolerance = kind == V ? 1E-6L * std::fabs(value) : 1E-7L * (1 + std::fabs(value));
          EXPECT_NEAR(again, value, tolerance) << at << " gave T=" << static_cast<double>(back);
          ++answered;
        }
      }
    }
  }
  EXPECT_GT(answered, 1000);
  EXPECT_GT(twins, 0);
}

// The cases that came back wrong: a saturated vapour near the critical point, whose h lies below the
// vapour's h at the triple point, was given back below the triple point (carbon dioxide 193 K, argon
// 82 K) or refused; a dry fluid's saturated-vapour entropy met at two temperatures was answered with a
// third whose entropy differs.
TEST_F(SaturatedQualityInverseTest, StatesNearTheCriticalPointAndDryVapoursComeBack) {
  struct TCase {
    const char* fluid;
    Extended T0;
    int kind;
    Extended x;
  };
  const TCase cases[] = {{"CarbonDioxide", 295.0L, H, 1}, {"CarbonDioxide", 301.0L, U, 1},
                         {"Argon", 141.6L, H, 1},         {"Nitrogen", 125.9L, U, 1},
                         {"Xenon", 285.0L, H, 1},         {"Methanol", 510.0L, S, 1},
                         {"Water", 640.0L, U, 1},         {"Steam", 645.0L, H, 0}};
  for (const TCase& c : cases) {
    std::unique_ptr<TPropertyObject> f = Make(c.fluid);
    const Extended value = Get(*f, c.kind, T, c.T0, X, c.x);
    ASSERT_EQ(ErrorNumber, 0) << c.fluid;
    const Extended back = Get(*f, T, c.kind, value, X, c.x);
    EXPECT_EQ(ErrorNumber, 0) << c.fluid << ": " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(back, c.T0, 1E-6L * c.T0) << c.fluid;
  }
  // R141b: s'' falls and rises again, so 324.6 K's value is met near 300 K as well
  std::unique_ptr<TPropertyObject> f = Make("R141b");
  const Extended s = Get(*f, S, T, 324.598L, X, 1);
  ASSERT_EQ(ErrorNumber, 0);
  const Extended back = Get(*f, T, S, s, X, 1);
  if (ErrorNumber == 0) {
    EXPECT_NEAR(Get(*f, S, T, back, X, 1), s, 1E-7L) << static_cast<double>(back);
  } else {
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed) << MessageTextOf(ErrorNumber);
  }
}

// States at the low end of the line: a Helmholtz fluid's lowest temperature (its triple point), where the
// value is met at the end of the searched range and a secant may stop a rounding error below it, and a
// Martin-Hou set's saturated states below 0.3 Tc, which the set gives for any temperature and whose
// secant answer holds the value.
TEST_F(SaturatedQualityInverseTest, StatesAtTheLowEndOfTheLineComeBack) {
  struct TCase {
    const char* fluid;
    Extended T0;
    int kind;
    Extended x;
  };
  const TCase cases[] = {{"CarbonDioxide", 216.591L, H, 0}, {"CarbonDioxide", 216.591L, V, 0.5L},
                         {"Argon", 83.806L, S, 0},          {"Neon", 24.56L, U, 0},
                         {"Nitrogen", 63.148L, V, 0.5L},    {"R22", 116.0L, H, 1},
                         {"Oxygen", 54.36L, S, 0.5L},       {"Helium", 2.1768L, H, 0.5L},
                         {"R134a", 169.85L, V, 0},          {"R12", 77.0333L, H, 1},
                         {"R12", 77.0333L, V, 0},           {"R11", 94.23L, S, 0},
                         {"R134a_mh", 74.85L, U, 1},        {"R13", 60.4022L, S, 0.3L},
                         {"R14", 45.5L, V, 1},              {"R12", 0.3L * 385.16666666666667L, V, 0}};
  for (const TCase& c : cases) {
    std::unique_ptr<TPropertyObject> f = Make(c.fluid);
    ASSERT_NE(f, nullptr) << c.fluid;
    const std::string at = std::string(c.fluid) + " T=" + std::to_string(static_cast<double>(c.T0)) +
                           " x=" + std::to_string(static_cast<double>(c.x)) + " kind " + std::to_string(c.kind);
    const Extended value = Get(*f, c.kind, T, c.T0, X, c.x);
    ASSERT_EQ(ErrorNumber, 0) << at;
    const Extended back = Get(*f, T, c.kind, value, X, c.x);
    ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
    const Extended again = Get(*f, c.kind, T, back, X, c.x);
    ASSERT_EQ(ErrorNumber, 0) << at << " gave T=" << static_cast<double>(back);
    const Extended tolerance = c.kind == V ? 1E-6L * std::fabs(value) : 1E-7L * (1 + std::fabs(value));
    EXPECT_NEAR(again, value, tolerance) << at << " gave T=" << static_cast<double>(back);
  }
}

// A pseudo-pure fluid's saturated ends lie at its bubble and dew pressures: the state from a property and
// its quality is the state that (T, x) gives at the temperature found, every output alike (its pressure
// that of the quality, u = h - P v), so that u with x gives back the temperature whose u it is.
TEST_F(SaturatedQualityInverseTest, APseudoPureFluidsStateIsTheOneItsTemperatureAndQualityGive) {
  std::unique_ptr<TPropertyObject> f = Make("Air_ha");
  ASSERT_NE(f, nullptr);
  const Extended temperatures[] = {70, 79.5L, 106, 128.55L};
  const Extended qualities[] = {0, 0.3L, 0.5L, 1};
  const int kinds[] = {H, U, S, V};
  for (Extended T0 : temperatures) {
    for (Extended x : qualities) {
      for (int kind : kinds) {
        const std::string at = "T=" + std::to_string(static_cast<double>(T0)) +
                               " x=" + std::to_string(static_cast<double>(x)) + " kind " + std::to_string(kind);
        const Extended value = Get(*f, kind, T, T0, X, x);
        ASSERT_EQ(ErrorNumber, 0) << at;
        const Extended back = Get(*f, T, kind, value, X, x);
        if (ErrorNumber == msg::StateNotDeterminedCompressed) continue;  // near Tc v' and v'' cross back
        ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
        const Extended again = Get(*f, kind, T, back, X, x);
        ASSERT_EQ(ErrorNumber, 0) << at << " gave T=" << static_cast<double>(back);
        EXPECT_NEAR(again, value, kind == V ? 1E-6L * std::fabs(value) : 1E-7L * (1 + std::fabs(value)))
            << at << " gave T=" << static_cast<double>(back);
        for (int wanted : {P, H, U, S, V}) {
          if (wanted == kind) continue;
          const Extended fromPair = Get(*f, wanted, kind, value, X, x);
          ASSERT_EQ(ErrorNumber, 0) << at << " output " << wanted;
          const Extended fromT = Get(*f, wanted, T, back, X, x);
          ASSERT_EQ(ErrorNumber, 0) << at << " output " << wanted;
          const Extended tolerance = wanted == V ? 1E-6L * std::fabs(fromT) : 1E-6L * (1 + std::fabs(fromT));
          EXPECT_NEAR(fromPair, fromT, tolerance) << at << " output " << wanted;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor
