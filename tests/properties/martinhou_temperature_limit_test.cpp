// The highest temperature of each Martin-Hou set: from Tc up, the first temperature at which its fitted
// ideal-gas heat capacity stops being that of a gas (positive, rising with T, below the classical value
// (3N - 2) R of its molecule). Below it the gas comes back from every pair; above it every pair refuses
// with the range in the message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/messages.h"
#include "martinhou_test_support.h"

namespace qor::mhtest {
namespace {

struct TLimitCase {
  const char* name;
  std::function<std::unique_ptr<TMartinHouFluid>()> make;
  Extended limitK;  // the rule applied to the set's cp0 coefficients, K
};

// What ends each set's gas: the maximum of a cp0 that turns down (R13, R14, R22_mh, R114, R500, R141b) or
// the classical value of the molecule (the others; a blend's is the mean over its mole fractions).
const std::vector<TLimitCase>& Cases() {
  static const std::vector<TLimitCase> cases = {
      {"R11", [] { return std::make_unique<TR11>(); }, 992.29L},
      {"R12", [] { return std::make_unique<TR12>(); }, 983.18L},
      {"R13", [] { return std::make_unique<TR13>(); }, 676.59L},
      {"R14", [] { return std::make_unique<TR14>(); }, 747.07L},
      {"R22_mh", [] { return std::make_unique<TR22_mh>(); }, 962.00L},
      {"R114", [] { return std::make_unique<TR114>(); }, 580.51L},
      {"R500", [] { return std::make_unique<TR500>(); }, 811.12L},
      {"R502", [] { return std::make_unique<TR502>(); }, 1941.58L},
      {"R134a_mh", [] { return std::make_unique<TR134a_mh>(); }, 851.53L},
      {"Ammonia_mh", [] { return std::make_unique<TAmmonia_mh>(); }, 1101.21L},
      {"Propane_mh", [] { return std::make_unique<TPropane_mh>(); }, 1193.09L},
      {"R141b", [] { return std::make_unique<TR141b>(); }, 753.83L},
      {"R407C", [] { return std::make_unique<TR407C>(); }, 744.89L},
      {"R410A", [] { return std::make_unique<TR410A>(); }, 730.87L},
      {"R404A", [] { return std::make_unique<TR404A>(); }, 739.34L},
      {"R507A", [] { return std::make_unique<TR507A>(); }, 743.85L},
      {"R508B", [] { return std::make_unique<TR508B>(); }, 597.24L},
  };
  return cases;
}

const Operation Of[8] = {nullptr,
                         &TPropertyObject::Temperature,
                         &TPropertyObject::Pressure,
                         &TPropertyObject::Enthalpy,
                         &TPropertyObject::IntEnergy,
                         &TPropertyObject::Entropy,
                         &TPropertyObject::Volume,
                         &TPropertyObject::Quality};

class MartinHouTemperatureLimitTest : public MartinHouFixture {
 protected:
  void SetUp() override {
    MartinHouFixture::SetUp();
    UnitSettings = KelvinKPa();
  }
  static Extended Get(TPropertyObject& f, Operation op, int k1, Extended a, int k2, Extended b) {
    ErrorNumber = 0;
    MHCacheSet = -99;
    return Call(f, op, k1, a, k2, b);
  }
  // The highest temperature a refusal names ("T <= 676.6 K"), or -1.
  static Extended LimitInMessage() {
    const std::string text = MessageTextOf(ErrorNumber);
    const std::size_t at = text.find("T <= ");
    if (ErrorNumber != msg::TemperatureOutRangeAllowable || at == std::string::npos) return -1;
    return std::stold(text.substr(at + 5));
  }
};

// Each set's limit is the one the rule gives (to the four digits the message shows); just below it the
// heat capacity is positive and still rising, just above it a state is refused from (T, P) with the range.
TEST_F(MartinHouTemperatureLimitTest, EachSetEndsWhereItsIdealGasHeatCapacityStopsBeingPhysical) {
  for (const TLimitCase& c : Cases()) {
    std::unique_ptr<TMartinHouFluid> f = c.make();
    const Extended cpBelow = Get(*f, &TPropertyObject::SpecHeat, T, c.limitK - 2, P, 100);
    ASSERT_EQ(ErrorNumber, 0) << c.name << ": " << MessageTextOf(ErrorNumber);
    const Extended cpCooler = Get(*f, &TPropertyObject::SpecHeat, T, c.limitK - 50, P, 100);
    EXPECT_GT(cpCooler, 0) << c.name;
    EXPECT_GE(cpBelow, cpCooler * (1 - 1E-6L)) << c.name;
    for (const int kind : {H, S, U, V}) {
      Get(*f, Of[kind], T, c.limitK + 2, P, 100);
      EXPECT_NEAR(LimitInMessage(), c.limitK, 0.6L) << c.name << ": " << MessageTextOf(ErrorNumber);
    }
    Get(*f, &TPropertyObject::SpecHeat, T, 1.5L * c.limitK, P, 100);
    const std::string name(c.name);
    EXPECT_NE(MessageTextOf(ErrorNumber).find("for " + name.substr(0, name.find("_mh")) + "."), std::string::npos)
        << MessageTextOf(ErrorNumber);
  }
  // the examples: no negative heat capacity, no enthalpy falling with T
  TR13 r13;
  Get(r13, &TPropertyObject::SpecHeat, T, 1500, P, 100);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  TR410A r410a;
  Get(r410a, &TPropertyObject::SpecHeat, T, 1000, P, 100);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
}

// A gas hotter than the limit, as the equation gives it, is refused from every pair without T too: the
// message names the range and says the pair lies above it.
TEST_F(MartinHouTemperatureLimitTest, EveryPairRefusesAGasAboveTheLimit) {
  const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {P, V}, {H, S}, {H, V}, {U, S}, {U, V}, {S, V}};
  UnitSettings = EnglishRankine();
  for (const TLimitCase& c : Cases()) {
    std::unique_ptr<TMartinHouFluid> f = c.make();
    ASSERT_TRUE(f->Select()) << c.name;
    for (const Extended over : {1.03L, 1.3L}) {
      const Extended T0 = over * c.limitK * 1.8L, P0 = 0.2L * f->Coefficients->operator[](mhslot::Pc);
      Extended state[8] = {0, T0, P0};
      state[V] = MHVaporVolumeOf(T0, P0);
      state[H] = MHEnthalpyOf(T0, state[V], P0);
      state[S] = MHEntropyOf(T0, state[V]);
      state[U] = state[H] - MHPvEnergy * P0 * state[V];
      for (const auto& pair : pairs) {
        const std::string where = std::string(c.name) + " at " + std::to_string(static_cast<double>(over)) +
                                  " of its limit from " + std::to_string(pair[0]) + "," + std::to_string(pair[1]);
        const int want = pair[0] == P ? T : P;
        Get(*f, Of[want], pair[0], state[pair[0]], pair[1], state[pair[1]]);
        ASSERT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << where << ": " << MessageTextOf(ErrorNumber);
        EXPECT_NE(MessageTextOf(ErrorNumber).find("T <= "), std::string::npos) << where;
        EXPECT_NE(MessageTextOf(ErrorNumber).find("is above"), std::string::npos) << where;
      }
    }
  }
}

// Below the limit the gas, up to next to it and hotter than 2.5 Tc where the set reaches so far, is one
// state from every pair.
TEST_F(MartinHouTemperatureLimitTest, TheGasBelowTheLimitComesBackFromEveryPair) {
  const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {P, V}, {T, H}, {T, S}, {T, U},
                          {T, V}, {H, S}, {H, V}, {U, S}, {U, V}, {S, V}};
  for (const TLimitCase& c : Cases()) {
    std::unique_ptr<TMartinHouFluid> f = c.make();
    const Extended Pc = f->P_crit();
    for (const Extended t : {0.7L, 0.99L}) {
      for (const Extended p : {0.05L, 0.6L}) {
        const Extended T0 = t * c.limitK, P0 = p * Pc;
        Extended state[8] = {0, T0, P0};
        for (int k = H; k <= V; ++k) state[k] = Get(*f, Of[k], T, T0, P, P0);
        ASSERT_EQ(ErrorNumber, 0) << c.name << " T=" << static_cast<double>(T0) << ": " << MessageTextOf(ErrorNumber);
        for (const auto& pair : pairs) {
          const std::string where = std::string(c.name) + " T=" + std::to_string(static_cast<double>(T0)) +
                                    " P=" + std::to_string(static_cast<double>(P0)) + " from " +
                                    std::to_string(pair[0]) + "," + std::to_string(pair[1]);
          for (const int want : {T, P}) {
            if (want == pair[0] || want == pair[1]) continue;
            const Extended got = Get(*f, Of[want], pair[0], state[pair[0]], pair[1], state[pair[1]]);
            // along a hot isotherm h and u fall and rise again in the dense gas: two states may share them
            if (pair[0] == T && (pair[1] == H || pair[1] == U) && ErrorNumber == msg::StateNotDeterminedCompressed) continue;
            ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
            EXPECT_NEAR(got / state[want], 1, want == T ? 1E-7L : 1E-6L) << where;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor::mhtest
