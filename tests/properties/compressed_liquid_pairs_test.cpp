// A compressed liquid from two caloric values, (u, s) and (h, s): in a liquid s hardly changes with the
// pressure at a fixed u (or h), so an iteration that meets both values to its own tolerance can leave the
// pressure percents off. The state given back is the (T, P) state: its pressure to 1E-7, for the steam
// objects and for Helmholtz liquids above the critical pressure (marked as the fluid above its critical
// point, which the final Newton steps once took for a change of side and dropped) and below it, next to
// the saturated liquid, where a mixture a millionth into the dome met u with s some 1E-7 off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "core/messages.h"
#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

using namespace testing_support;
constexpr int T = 1, P = 2, H = 3, U = 4, S = 5;

class CompressedLiquidPairsTest : public THelmholtzFixture {
 protected:
  std::unique_ptr<TPropertyObject> Make(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return CreateSubstanceObject(FindSubstanceRow(upper));
  }
  static Extended Get(TPropertyObject& f, Operation op, int k1, Extended a, int k2, Extended b) {
    ClearHelmholtzState();
    MHCacheSet = -99;
    SteamStateCache.fill(0);
    ErrorNumber = 0;
    return Call(f, op, k1, a, k2, b);
  }
};

TEST_F(CompressedLiquidPairsTest, TwoCaloricValuesGiveBackThePressureOfTheLiquid) {
  struct TCase {
    const char* fluid;
    Extended T, P;
  };
  const TCase cases[] = {{"Water", 388.28L, 441.28L},    {"Water", 388.28L, 2206.4L},   {"Water", 485.351L, 2206.4L},
                         {"Water", 388.28L, 44128},      {"Water", 388.28L, 88256},     {"Steam", 300, 5000},
                         {"Steam_NBS", 350, 150000},     {"R22", 221.568L, 9977},       {"n-Pentane", 281.82L, 6728},
                         {"n-Pentane", 352.275L, 13456}, {"Methanol", 308.028L, 8913.85L}, {"R32", 210.753L, 11568},
                         {"Ammonia", 243.24L, 12466.3L}, {"Propane", 250, 8000},
                         // below the critical pressure, next to the saturated liquid (a mixture there met u)
                         {"R22", 166.2L, 50},            {"Methanol", 231, 81},         {"Steam_IAPWS", 291.2L, 220.64L},
                         {"n-Hexane", 228.5L, 30.6L}};
  for (const TCase& c : cases) {
    std::unique_ptr<TPropertyObject> f = Make(c.fluid);
    ASSERT_NE(f, nullptr) << c.fluid;
    const Extended h = Get(*f, &TPropertyObject::Enthalpy, T, c.T, P, c.P);
    const Extended u = Get(*f, &TPropertyObject::IntEnergy, T, c.T, P, c.P);
    const Extended s = Get(*f, &TPropertyObject::Entropy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0) << c.fluid;
    for (int kind : {U, H}) {
      const std::string at = std::string(c.fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                             " P=" + std::to_string(static_cast<double>(c.P)) + (kind == U ? " from u,s" : " from h,s");
      const Extended value = kind == U ? u : h;
      const Extended gotP = Get(*f, &TPropertyObject::Pressure, kind, value, S, s);
      ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(gotP / c.P, 1, 1E-7L) << at;
      const Extended gotT = Get(*f, &TPropertyObject::Temperature, kind, value, S, s);
      ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(gotT / c.T, 1, 1E-10L) << at;
    }
  }
}

// (u, s) right beside the saturated liquid of a Helmholtz fluid, on either side: a liquid a ten-millionth
// above its saturation pressure stays the liquid (once taken for a mixture some 1E-6 into the dome, where
// the search along the isentrope stopped short of the line), and a mixture a billionth into the dome stays
// that mixture.
TEST_F(CompressedLiquidPairsTest, APairBesideTheSaturatedLiquidKeepsItsSide) {
  constexpr int X = 7;
  struct TCase {
    const char* fluid;
    Extended T;
    bool liquid;  // the liquid at the saturation pressure times 1 + 1E-7, else the mixture at x = 1E-9
  };
  const TCase cases[] = {{"n-Hexane", 253.925L, true}, {"n-Hexane", 253.925L, false}, {"R22", 166.2L, true}};
  for (const TCase& c : cases) {
    std::unique_ptr<TPropertyObject> f = Make(c.fluid);
    ASSERT_NE(f, nullptr) << c.fluid;
    const Extended Psat = Get(*f, &TPropertyObject::Pressure, T, c.T, X, 0);
    ASSERT_EQ(ErrorNumber, 0) << c.fluid;
    const Extended Pl = Psat * (1 + 1E-7L), x = 1E-9L;
    const Extended u = c.liquid ? Get(*f, &TPropertyObject::IntEnergy, T, c.T, P, Pl)
                                : Get(*f, &TPropertyObject::IntEnergy, T, c.T, X, x);
    const Extended s = c.liquid ? Get(*f, &TPropertyObject::Entropy, T, c.T, P, Pl)
                                : Get(*f, &TPropertyObject::Entropy, T, c.T, X, x);
    ASSERT_EQ(ErrorNumber, 0) << c.fluid;
    const std::string at = std::string(c.fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                           (c.liquid ? " liquid" : " mixture");
    const Extended gotX = Get(*f, &TPropertyObject::Quality, U, u, S, s);
    ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
    if (c.liquid)
      EXPECT_FALSE(gotX >= 0 && gotX <= 1) << at << ": x=" << static_cast<double>(gotX);
    else
      EXPECT_NEAR(gotX, x, 1E-10L) << at;
    const Extended gotT = Get(*f, &TPropertyObject::Temperature, U, u, S, s);
    ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(gotT / c.T, 1, 1E-6L) << at;
  }
}

// A cold compressed liquid whose isentrope leaves the formulation's range below the lowest pressure the
// bisection starts from (negative entropy near the melting line): the pair is answered with its own state
// or refused, never with the state the failed search last looked at.
TEST_F(CompressedLiquidPairsTest, AnIsentropeThatCannotBeBisectedRefusesThePair) {
  struct TCase {
    const char* fluid;
    Extended T, P;
  };
  const TCase cases[] = {{"Water", 273.2L, 100000}, {"Steam", 273.2L, 22064}, {"Steam_NBS", 275, 30000},
                         {"Water", 275, 500000},    {"Steam", 300, 1000000}};
  for (const TCase& c : cases) {
    std::unique_ptr<TPropertyObject> f = Make(c.fluid);
    ASSERT_NE(f, nullptr) << c.fluid;
    const Extended u = Get(*f, &TPropertyObject::IntEnergy, T, c.T, P, c.P);
    const Extended s = Get(*f, &TPropertyObject::Entropy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0) << c.fluid;
    const std::string at = std::string(c.fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                           " P=" + std::to_string(static_cast<double>(c.P));
    const Extended gotP = Get(*f, &TPropertyObject::Pressure, U, u, S, s);
    if (ErrorNumber == 0) {
      EXPECT_NEAR(gotP / c.P, 1, 1E-7L) << at;
    }
    const Extended gotT = Get(*f, &TPropertyObject::Temperature, U, u, S, s);
    if (ErrorNumber == 0) {
      EXPECT_NEAR(gotT / c.T, 1, 1E-10L) << at;
    }
  }
}

}  // namespace
}  // namespace qor
