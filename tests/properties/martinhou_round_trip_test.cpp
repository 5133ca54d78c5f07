// Round trips of every Martin-Hou fluid: a state that (T, P) gives comes back from every other input
// pair, or every pair refuses it with the range in the message; the saturation line each set keeps
// (liquid denser than vapour, pressure given back by its temperature) ends where its calls end.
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

struct TFluidMaker {
  const char* name;
  std::function<std::unique_ptr<TMartinHouFluid>()> make;
};

const std::vector<TFluidMaker>& Fluids() {
  static const std::vector<TFluidMaker> fluids = {
      {"R11", [] { return std::make_unique<TR11>(); }},
      {"R12", [] { return std::make_unique<TR12>(); }},
      {"R13", [] { return std::make_unique<TR13>(); }},
      {"R14", [] { return std::make_unique<TR14>(); }},
      {"R22_mh", [] { return std::make_unique<TR22_mh>(); }},
      {"R114", [] { return std::make_unique<TR114>(); }},
      {"R500", [] { return std::make_unique<TR500>(); }},
      {"R502", [] { return std::make_unique<TR502>(); }},
      {"R134a_mh", [] { return std::make_unique<TR134a_mh>(); }},
      {"Ammonia_mh", [] { return std::make_unique<TAmmonia_mh>(); }},
      {"Propane_mh", [] { return std::make_unique<TPropane_mh>(); }},
      {"R141b", [] { return std::make_unique<TR141b>(); }},
      {"R407C", [] { return std::make_unique<TR407C>(); }},
      {"R410A", [] { return std::make_unique<TR410A>(); }},
      {"R404A", [] { return std::make_unique<TR404A>(); }},
      {"R507A", [] { return std::make_unique<TR507A>(); }},
      {"R508B", [] { return std::make_unique<TR508B>(); }},
  };
  return fluids;
}

class MartinHouRoundTripTest : public MartinHouFixture {
 protected:
  void SetUp() override {
    MartinHouFixture::SetUp();
    UnitSettings = KelvinKPa();
  }
  static Extended Get(TMartinHouFluid& f, Operation op, int k1, Extended a, int k2, Extended b) {
    ErrorNumber = 0;
    MHCacheSet = -99;
    return Call(f, op, k1, a, k2, b);
  }
};

const Operation Of[8] = {nullptr,
                         &TPropertyObject::Temperature,
                         &TPropertyObject::Pressure,
                         &TPropertyObject::Enthalpy,
                         &TPropertyObject::IntEnergy,
                         &TPropertyObject::Entropy,
                         &TPropertyObject::Volume,
                         &TPropertyObject::Quality};

// The states of (T, P) on a grid scaled by each fluid's critical point come back from the other pairs:
// the vapours and gases, the dense gas up to the set's limit, and a blend's states inside its glide. A hot
// gas's (h, v) is not taken for a state far hotter than the gas the set describes, where its fitted heat
// capacity brings h back to the same value.
TEST_F(MartinHouRoundTripTest, EveryPairGivesBackTheStateOfTAndPOrRefusesItWithTheRange) {
  const Extended Ts[] = {0.75L, 0.97L, 1.05L, 1.3L, 1.8L};
  const Extended Ps[] = {0.1L, 0.9L, 1.1L, 2, 4};
  const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {P, V}, {T, H}, {T, S}, {T, U}, {T, V},
                          {H, S}, {H, V}, {U, S}, {U, V}, {S, V}};
  int checked = 0;
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    const Extended Tc = f->T_crit(), Pc = f->P_crit();
    const Extended pMax = f->PMax > 0 ? f->PMax * 6.894757293168361L : 1E30L;
    for (Extended t : Ts) {
      for (Extended p : Ps) {
        const Extended T0 = t * Tc, P0 = p * Pc;
        const std::string at = std::string(maker.name) + " T=" + std::to_string(static_cast<double>(T0)) +
                               " P=" + std::to_string(static_cast<double>(P0));
        Extended state[8] = {0, T0, P0};
        for (int k = H; k <= X; ++k) state[k] = Get(*f, Of[k], T, T0, P, P0);
        if (ErrorNumber != 0) {
          // refused from (T, P): beyond the set's range, with the range in the message
          const std::string text = MessageTextOf(ErrorNumber);
          EXPECT_TRUE(ErrorNumber == msg::PressureOutRangeAllowable || ErrorNumber == msg::TemperatureOutRangeAllowable ||
                      ErrorNumber == msg::AppearsPSaturationPressure)
              << at << ": " << text;
          continue;
        }
        if (state[X] == -100 || P0 > pMax) continue;  // estimated liquid, or above the fluid's pressure limit
        for (const auto& pair : pairs) {
          const int k1 = pair[0], k2 = pair[1];
          const std::string where = at + " from " + std::to_string(k1) + "," + std::to_string(k2);
          const int want = k1 != T && k2 != T ? T : P;
          const Extended got = Get(*f, Of[want], k1, state[k1], k2, state[k2]);
          if (ErrorNumber == msg::StateNotDeterminedCompressed) continue;  // two states share the pair
          ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
          EXPECT_NEAR(got / state[want], 1, want == T ? 1E-6L : 1E-5L) << where;
          if (want == T && k1 != P && k2 != P) {
            const Extended gotP = Get(*f, Of[P], k1, state[k1], k2, state[k2]);
            EXPECT_NEAR(gotP / P0, 1, 1E-5L) << where;
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 300);
}

// The examples: a fitted set's vapour from (P, u), its gas above Tc from (T, h) and (T, s); a classic
// set's hot gas from (h, s); a dense gas beyond a classic set's form is refused from every pair.
TEST_F(MartinHouRoundTripTest, FittedAndClassicSetsSolveTheirGasFromEveryPair) {
  struct TCase {
    const char* name;
    Extended T, P;
  };
  const TCase cases[] = {{"R134a_mh", 300, 300}, {"R404A", 400, 2000}, {"R508B", 300, 1000}, {"Ammonia_mh", 450, 100},
                         {"R11", 848.07L, 4848.57L}, {"R12", 700, 3000}, {"R22_mh", 700, 4000}, {"R410A", 250, 200},
                         {"R141b", 300, 20}, {"Propane_mh", 500, 3000}};
  for (const TCase& c : cases) {
    std::unique_ptr<TMartinHouFluid> f;
    for (const TFluidMaker& m : Fluids())
      if (std::string(m.name) == c.name) f = m.make();
    ASSERT_TRUE(f) << c.name;
    const Extended h = Get(*f, Of[H], T, c.T, P, c.P), u = Get(*f, Of[U], T, c.T, P, c.P);
    const Extended s = Get(*f, Of[S], T, c.T, P, c.P), v = Get(*f, Of[V], T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0) << c.name;
    EXPECT_NEAR(Get(*f, Of[T], P, c.P, U, u), c.T, 1E-6L * c.T) << c.name << " P, u";
    EXPECT_EQ(ErrorNumber, 0) << c.name << " P, u: " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(Get(*f, Of[P], T, c.T, H, h), c.P, 1E-5L * c.P) << c.name << " T, h";
    EXPECT_EQ(ErrorNumber, 0) << c.name << " T, h: " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(Get(*f, Of[P], T, c.T, S, s), c.P, 1E-5L * c.P) << c.name << " T, s";
    EXPECT_EQ(ErrorNumber, 0) << c.name << " T, s: " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(Get(*f, Of[T], H, h, S, s), c.T, 1E-6L * c.T) << c.name << " h, s";
    EXPECT_EQ(ErrorNumber, 0) << c.name << " h, s: " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(Get(*f, Of[P], H, h, S, s), c.P, 1E-5L * c.P) << c.name << " h, s";
    EXPECT_NEAR(Get(*f, Of[T], U, u, V, v), c.T, 1E-6L * c.T) << c.name << " u, v";
    EXPECT_EQ(ErrorNumber, 0) << c.name << " u, v: " << MessageTextOf(ErrorNumber);
  }
  // R11 at 1.05 Tc denser than its critical volume lies beyond its form: every pair refuses it
  TR11 r11;
  const Extended Tc = r11.T_crit(), vc = r11.v_crit();
  const Extended pDense = Get(r11, Of[P], T, 1.05L * Tc, V, 0.6L * vc);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable) << MessageTextOf(ErrorNumber);
  EXPECT_NE(MessageTextOf(ErrorNumber).find("kPa for R11 at"), std::string::npos) << MessageTextOf(ErrorNumber);
  (void)pDense;
  Get(r11, Of[H], T, 1.05L * Tc, P, 10 * r11.P_crit());
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable) << MessageTextOf(ErrorNumber);
}

// A blend's two-phase state inside its glide (qualities near either end and between) is one state from
// every pair: its quality, temperature, pressure, volume, enthalpy, energy and entropy.
TEST_F(MartinHouRoundTripTest, BlendStatesInsideTheGlideAreOneStateFromEveryPair) {
  for (const char* name : {"R407C", "R404A", "R410A"}) {
    std::unique_ptr<TMartinHouFluid> f;
    for (const TFluidMaker& m : Fluids())
      if (std::string(m.name) == name) f = m.make();
    const Extended Tc = f->T_crit();
    for (Extended t : {0.7L, 0.75L, 0.8L}) {
      for (const Extended xq : {0.1L, 0.4L, 0.9L}) {
        const Extended T0 = t * Tc;
        Extended state[8] = {0, T0};
        for (int k = P; k <= V; ++k) state[k] = Get(*f, Of[k], T, T0, X, xq);
        ASSERT_EQ(ErrorNumber, 0) << name;
        const int pairs[][2] = {{T, P}, {P, H}, {P, S}, {P, U}, {P, V}, {T, H},
                                {T, S}, {T, U}, {T, V}, {H, S}, {U, V}, {S, V}};
        // and (P, x) gives the state of (T, x)
        EXPECT_NEAR(Get(*f, Of[H], P, state[P], X, xq), state[H], 1E-6L * (1 + std::fabs(state[H]))) << name;
        EXPECT_NEAR(Get(*f, Of[T], P, state[P], X, xq), T0, 1E-6L * T0) << name;
        for (const auto& pair : pairs) {
          const std::string where = std::string(name) + " " + std::to_string(static_cast<double>(t)) + " Tc x " +
                                    std::to_string(static_cast<double>(xq)) + " from " +
                                    std::to_string(pair[0]) + "," + std::to_string(pair[1]);
          const Extended x = Get(*f, Of[X], pair[0], state[pair[0]], pair[1], state[pair[1]]);
          ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
          EXPECT_NEAR(x, xq, 1E-6L) << where;
          // every other property of the state is the one of (T, x) as well
          for (int k = T; k <= V; ++k) {
            if (k == pair[0] || k == pair[1]) continue;
            const Extended want = k == T ? T0 : state[k];
            EXPECT_NEAR(Get(*f, Of[k], pair[0], state[pair[0]], pair[1], state[pair[1]]), want,
                        1E-6L * (1 + std::fabs(want)))
                << where << " property " << k;
          }
        }
      }
    }
  }
}

// The gas near 1.05 Tc (and a vapour near Tc) whose entropy or energy lies beyond every saturated liquid of
// the set: the liquid solve ends at the end of the saturation line without a liquid of the pair, so the
// pair names the gas alone.
TEST_F(MartinHouRoundTripTest, AGasIsNotTwinnedWithALiquidThatDoesNotHoldThePair) {
  struct TCase {
    const char* name;
    Extended T, P;
    int k1, k2;
  };
  const TCase cases[] = {{"R11", 494.7075L, 3967.01L, H, S},  {"R11", 494.7075L, 4848.57L, H, S},
                         {"R13", 300.5011L, 386.88L, H, S},   {"R13", 392.6144L, 3830.11L, H, S},
                         {"R13", 392.6144L, 7737.59L, P, U},  {"R500", 283.9958L, 445.47L, H, S},
                         {"R500", 397.5942L, 4900.13L, H, S}};
  for (const TCase& c : cases) {
    std::unique_ptr<TMartinHouFluid> f;
    for (const TFluidMaker& m : Fluids())
      if (std::string(m.name) == c.name) f = m.make();
    ASSERT_TRUE(f) << c.name;
    const std::string where = std::string(c.name) + " T=" + std::to_string(static_cast<double>(c.T));
    Extended state[8] = {0, c.T, c.P};
    for (int k = H; k <= V; ++k) state[k] = Get(*f, Of[k], T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0) << where;
    for (const int want : {T, P, V}) {
      if (want == c.k1 || want == c.k2) continue;
      const Extended got = Get(*f, Of[want], c.k1, state[c.k1], c.k2, state[c.k2]);
      EXPECT_EQ(ErrorNumber, 0) << where << " property " << want << ": " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(got / state[want], 1, 1E-6L) << where << " property " << want;
    }
  }
}

// The gas of every set between the highest temperature of its saturation line and its critical
// temperature, which (T, P) gives, comes back from every other pair.
TEST_F(MartinHouRoundTripTest, GasBetweenTheSaturationLimitAndTcComesBackFromEveryPair) {
  const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {T, H}, {T, S}, {T, V}, {H, S}, {U, V}};
  int checked = 0;
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    const Extended Tc = f->T_crit(), Pc = f->P_crit();
    const Extended T0 = 0.995L * Tc;
    if (!(Get(*f, Of[P], T, T0, X, 1) == -999 || ErrorNumber != 0)) continue;  // its line reaches T0
    for (Extended p : {0.1L, 0.5L, 0.9L}) {
      const Extended P0 = p * Pc;
      Extended state[8] = {0, T0, P0};
      for (int k = H; k <= X; ++k) state[k] = Get(*f, Of[k], T, T0, P, P0);
      if (ErrorNumber != 0 || state[X] == -100) continue;
      for (const auto& pair : pairs) {
        const int k1 = pair[0], k2 = pair[1];
        const std::string where = std::string(maker.name) + " P=" + std::to_string(static_cast<double>(P0)) +
                                  " from " + std::to_string(k1) + "," + std::to_string(k2);
        const int want = k1 != T && k2 != T ? T : P;
        const Extended got = Get(*f, Of[want], k1, state[k1], k2, state[k2]);
        ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
        EXPECT_NEAR(got / state[want], 1, 1E-6L) << where;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 20);
}

// A two-phase state of every set, up to near its critical point, is never taken for the estimated
// compressed liquid that shares its pair: every pair gives the two-phase state back, or refuses the pair
// as naming two states.
TEST_F(MartinHouRoundTripTest, TwoPhaseStatesAreNotTakenForAnEstimatedLiquid) {
  const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {P, V}, {T, H}, {T, S}, {T, V}, {H, S}, {H, V}, {U, V}, {S, V}};
  int checked = 0;
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    const Extended Tc = f->T_crit();
    for (Extended t : {0.6L, 0.8L, 0.9L, 0.95L}) {
      for (Extended x0 : {0.1L, 0.5L, 0.9L}) {
        const Extended T0 = t * Tc;
        Extended state[8] = {0, T0};
        for (int k = P; k <= V; ++k) state[k] = Get(*f, Of[k], T, T0, X, x0);
        if (ErrorNumber != 0) continue;  // beyond the set's saturation range
        for (const auto& pair : pairs) {
          const std::string where = std::string(maker.name) + " " + std::to_string(static_cast<double>(t)) +
                                    " Tc, x=" + std::to_string(static_cast<double>(x0)) + " from " +
                                    std::to_string(pair[0]) + "," + std::to_string(pair[1]);
          const Extended x = Get(*f, Of[X], pair[0], state[pair[0]], pair[1], state[pair[1]]);
          if (ErrorNumber == msg::StateNotDeterminedCompressed) continue;  // two states share the pair
          ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
          EXPECT_NEAR(x, x0, 1E-6L) << where;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// Each set keeps one saturation line up to where its calls end: the liquid denser than the vapour, the
// pressure of (T, x) given back as T by (P, x), and above the end every saturated call is refused with
// the range in the message.
TEST_F(MartinHouRoundTripTest, TheSaturationLineHoldsUpToWhereTheCallsEnd) {
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    const Extended Tc = f->T_crit();
    Extended last = 0;
    bool ended = false;
    for (Extended d : {0.3L, 0.1L, 0.03L, 0.01L, 3E-3L, 1E-3L, 3E-4L, 1E-4L, 1E-5L, 1E-6L}) {
      const Extended T0 = Tc * (1 - d);
      const std::string at = std::string(maker.name) + " T=" + std::to_string(static_cast<double>(T0));
      const Extended p = Get(*f, Of[P], T, T0, X, 0);
      if (ErrorNumber != 0) {
        EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << at << ": " << MessageTextOf(ErrorNumber);
        ended = true;
        // the vapour and the pressure's own saturation end there too
        Get(*f, Of[P], T, T0, X, 1);
        EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << at;
        continue;
      }
      EXPECT_FALSE(ended) << at << ": the line goes on above a refused temperature";
      const Extended vl = Get(*f, Of[V], T, T0, X, 0), vv = Get(*f, Of[V], T, T0, X, 1);
      EXPECT_LT(vl, vv) << at;
      EXPECT_GT(p, last) << at;
      last = p;
      if (f->Zeotropic) continue;  // a blend's bubble temperature lies below its dew temperature
      const Extended back = Get(*f, Of[T], P, p, X, 0);
      EXPECT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(back, T0, 1E-6L * T0) << at;
    }
  }
}

// The saturated liquid of every set comes back from its entropy, enthalpy or energy and quality, and the
// saturated vapour from its entropy: the temperature search takes the vapour end at the same pressure as
// the state it answers (R508B's set carries a dew line its states do not use). The saturated vapour's
// enthalpy and energy pass a maximum below Tc, and so does the vapour entropy of R114 and R141b: two
// temperatures share those values, and they are not checked here.
TEST_F(MartinHouRoundTripTest, SaturatedStatesComeBackFromTheirQuality) {
  const int kinds[] = {S, H, U};
  int checked = 0;
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    const Extended Tc = f->T_crit();
    for (Extended t : {0.6L, 0.7L, 0.8L, 0.87L, 0.9L, 0.94L, 0.97L}) {
      for (Extended x : {0.0L, 1.0L}) {
        const Extended T0 = t * Tc;
        const std::string at = std::string(maker.name) + " T=" + std::to_string(static_cast<double>(T0)) +
                               " x=" + std::to_string(static_cast<double>(x));
        for (int k : kinds) {
          if (x == 1 && (k != S || std::string(maker.name) == "R114" || std::string(maker.name) == "R141b")) continue;
          const Extended value = Get(*f, Of[k], T, T0, X, x);
          if (ErrorNumber != 0) break;  // beyond the set's saturation line
          const Extended back = Get(*f, Of[T], k, value, X, x);
          EXPECT_EQ(ErrorNumber, 0) << at << " from " << k << ": " << MessageTextOf(ErrorNumber);
          if (ErrorNumber == 0) EXPECT_NEAR(back, T0, 1E-6L * T0) << at << " from " << k;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 300);
  // a compressed liquid of R508B from its pressure and entropy or energy
  TR508B r508b;
  const Extended T0 = 0.8L * r508b.T_crit();
  const Extended P0 = 2 * Get(r508b, Of[P], T, T0, X, 0);
  const Extended s = Get(r508b, Of[S], T, T0, P, P0), u = Get(r508b, Of[U], T, T0, P, P0);
  ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  EXPECT_NEAR(Get(r508b, Of[T], P, P0, S, s), T0, 1E-6L * T0) << MessageTextOf(ErrorNumber);
  EXPECT_NEAR(Get(r508b, Of[T], P, P0, U, u), T0, 1E-6L * T0) << MessageTextOf(ErrorNumber);
}

// The saturated vapour (quality 1) comes back from its pressure and enthalpy, its temperature and enthalpy
// and its pressure and energy: a value the round-off of its own calculation puts just above the vapour's
// is that vapour, not a superheated gas to search for (nor refused because no saturated liquid has that
// energy). The saturated liquid (quality 0) comes back from its pressure and energy or entropy.
TEST_F(MartinHouRoundTripTest, SaturatedEndsComeBackFromPressureWithEnthalpyOrEnergy) {
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    for (const Extended t : {0.6L, 0.7L, 0.8L, 0.9L}) {
      const Extended T0 = t * f->T_crit();
      const Extended P0 = Get(*f, Of[P], T, T0, X, 1), h = Get(*f, Of[H], T, T0, X, 1);
      if (ErrorNumber != 0) continue;  // beyond the set's saturation line
      const std::string at = std::string(maker.name) + " T=" + std::to_string(static_cast<double>(T0));
      const Extended gotT = Get(*f, Of[T], P, P0, H, h);
      ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(gotT / T0, 1, 1E-9L) << at;
      EXPECT_NEAR(Get(*f, Of[X], P, P0, H, h), 1, 1E-9L) << at;
      // the vapour from its temperature and enthalpy, and from its pressure and energy
      const Extended fromTH = Get(*f, Of[P], T, T0, H, h);
      ASSERT_EQ(ErrorNumber, 0) << at << " from T, h: " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(fromTH / P0, 1, 1E-9L) << at << " from T, h";
      const Extended ug = Get(*f, Of[U], T, T0, X, 1);
      const Extended fromPU = Get(*f, Of[T], P, P0, U, ug);
      ASSERT_EQ(ErrorNumber, 0) << at << " from P, u: " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(fromPU / T0, 1, 1E-9L) << at << " from P, u";
      const Extended Pf = Get(*f, Of[P], T, T0, X, 0), uf = Get(*f, Of[U], T, T0, X, 0);
      ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
      const Extended gotTf = Get(*f, Of[T], P, Pf, U, uf);
      ASSERT_EQ(ErrorNumber, 0) << at << " liquid: " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(gotTf / T0, 1, 1E-9L) << at << " liquid";
      EXPECT_NEAR(Get(*f, Of[X], P, Pf, U, uf), 0, 1E-9L) << at << " liquid";
      // and from its pressure and entropy (a zeotrope's bubble liquid is left to the blend tests)
      const std::string name = maker.name;
      if (name == "R407C" || name == "R410A" || name == "R404A") continue;
      const Extended sf = Get(*f, Of[S], T, T0, X, 0);
      const Extended fromS = Get(*f, Of[T], P, Pf, S, sf);
      ASSERT_EQ(ErrorNumber, 0) << at << " liquid from P, s: " << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(fromS / T0, 1, 1E-9L) << at << " liquid from P, s";
    }
  }
}

// A blend's liquid from (T, v) at its saturated liquid's volume is that liquid at the bubble pressure: its
// enthalpy, energy and entropy are those of quality 0 (the vapour end of the glide is the dew vapour).
TEST_F(MartinHouRoundTripTest, BlendLiquidFromTemperatureAndVolumeIsTheBubbleLiquid) {
  for (const char* name : {"R407C", "R410A", "R404A", "R507A", "R12"}) {
    std::unique_ptr<TMartinHouFluid> f;
    for (const TFluidMaker& m : Fluids())
      if (std::string(m.name) == name) f = m.make();
    for (const Extended t : {0.6L, 0.8L, 0.95L}) {
      const Extended T0 = t * f->T_crit();
      Extended state[8] = {0, T0};
      for (int k = P; k <= V; ++k) state[k] = Get(*f, Of[k], T, T0, X, 0);
      ASSERT_EQ(ErrorNumber, 0) << name << ": " << MessageTextOf(ErrorNumber);
      for (const Extended scale : {1.0L, 1 - 1E-9L}) {
        const Extended v = scale * state[V];
        const std::string at = std::string(name) + " T=" + std::to_string(static_cast<double>(T0)) +
                               " v/vf=" + std::to_string(static_cast<double>(scale));
        for (const int k : {P, H, U, S}) {
          const Extended got = Get(*f, Of[k], T, T0, V, v);
          ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
          EXPECT_NEAR(got, state[k], 1E-7L * (1 + std::fabs(state[k]))) << at << " property " << k;
        }
      }
    }
  }
}

// A blend's state on its bubble line or just inside the glide comes back from (T, u): across the glide the
// pressure moves with the quality, so the energy is not linear in the quality there.
TEST_F(MartinHouRoundTripTest, BlendStatesAtTheBubbleLineComeBackFromTemperatureAndEnergy) {
  for (const char* name : {"R407C", "R410A", "R404A"}) {
    std::unique_ptr<TMartinHouFluid> f;
    for (const TFluidMaker& m : Fluids())
      if (std::string(m.name) == name) f = m.make();
    for (const Extended t : {0.55L, 0.75L, 0.92L}) {
      for (const Extended xq : {0.0L, 1E-7L, 0.3L}) {
        const Extended T0 = t * f->T_crit();
        const Extended P0 = Get(*f, Of[P], T, T0, X, xq), v0 = Get(*f, Of[V], T, T0, X, xq);
        const Extended u = Get(*f, Of[U], T, T0, X, xq);
        ASSERT_EQ(ErrorNumber, 0) << name << ": " << MessageTextOf(ErrorNumber);
        const std::string at = std::string(name) + " T=" + std::to_string(static_cast<double>(T0)) +
                               " x=" + std::to_string(static_cast<double>(xq));
        EXPECT_NEAR(Get(*f, Of[P], T, T0, U, u) / P0, 1, 1E-9L) << at << ": " << MessageTextOf(ErrorNumber);
        EXPECT_NEAR(Get(*f, Of[V], T, T0, U, u) / v0, 1, 1E-7L) << at << ": " << MessageTextOf(ErrorNumber);
        EXPECT_NEAR(Get(*f, Of[X], T, T0, U, u), xq, 1E-9L) << at << ": " << MessageTextOf(ErrorNumber);
      }
    }
  }
}

// The saturated liquid itself (quality 0) comes back from the pairs without T or P that hold it: (s, v),
// (u, s) and (h, s) give its temperature, pressure and quality 0, though a liquid's entropy, volume and
// energy do not change with pressure.
TEST_F(MartinHouRoundTripTest, SaturatedLiquidsComeBackFromEntropyWithVolumeOrEnergy) {
  const int pairs[][2] = {{S, V}, {U, S}, {H, S}};
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    const Extended Tc = f->T_crit();
    for (const Extended t : {0.6L, 0.8L, 0.9L, 0.95L}) {
      const Extended T0 = t * Tc;
      Extended state[8] = {0, T0};
      for (int k = P; k <= V; ++k) state[k] = Get(*f, Of[k], T, T0, X, 0);
      if (ErrorNumber != 0) continue;  // beyond the set's saturation line
      const std::string at = std::string(maker.name) + " T=" + std::to_string(static_cast<double>(T0));
      for (const auto& pair : pairs) {
        const std::string where = at + " from " + std::to_string(pair[0]) + "," + std::to_string(pair[1]);
        const Extended gotT = Get(*f, Of[T], pair[0], state[pair[0]], pair[1], state[pair[1]]);
        ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
        EXPECT_NEAR(gotT / T0, 1, 1E-8L) << where;
        EXPECT_NEAR(Get(*f, Of[P], pair[0], state[pair[0]], pair[1], state[pair[1]]) / state[P], 1, 1E-7L) << where;
        EXPECT_NEAR(Get(*f, Of[X], pair[0], state[pair[0]], pair[1], state[pair[1]]), 0, 1E-9L) << where;
      }
    }
  }
}

// A compressed liquid (the saturated liquid of its temperature compressed to P) comes back from every
// pair that fixes it, below and above the critical pressure and above a fitted set's gas pressure limit:
// (P, h), (P, s), (P, u) and (P, v) give its temperature, (h, s) and (h, v) its temperature and pressure.
TEST_F(MartinHouRoundTripTest, CompressedLiquidsComeBackFromThePairsThatFixThem) {
  const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {P, V}, {H, S}, {H, V}};
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    const Extended Tc = f->T_crit(), Pc = f->P_crit();
    for (const Extended t : {0.6L, 0.8L}) {
      for (const Extended p : {0.7L, 1.5L, 4.0L}) {
        const Extended T0 = t * Tc, P0 = p * Pc;
        Extended state[8] = {0, T0, P0};
        for (int k = H; k <= X; ++k) state[k] = Get(*f, Of[k], T, T0, P, P0);
        const std::string at = std::string(maker.name) + " T=" + std::to_string(static_cast<double>(T0)) +
                               " P=" + std::to_string(static_cast<double>(P0));
        ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
        ASSERT_EQ(state[X], -100) << at;
        for (const auto& pair : pairs) {
          const std::string where = at + " from " + std::to_string(pair[0]) + "," + std::to_string(pair[1]);
          for (const int want : {T, P}) {
            if (want == pair[0] || want == pair[1]) continue;
            const Extended got = Get(*f, Of[want], pair[0], state[pair[0]], pair[1], state[pair[1]]);
            ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
            EXPECT_NEAR(got / state[want], 1, want == T ? 1E-9L : 1E-7L) << where;
          }
        }
      }
    }
  }
  // the liquids: R12 and R22_mh at 300 K and 7000 kPa from (P, s); R134a_mh and R404A from (P, h)
  for (const char* name : {"R12", "R22_mh", "R134a_mh", "R404A"}) {
    std::unique_ptr<TMartinHouFluid> f;
    for (const TFluidMaker& m : Fluids())
      if (std::string(m.name) == name) f = m.make();
    const Extended s = Get(*f, Of[S], T, 300, P, 7000), h = Get(*f, Of[H], T, 300, P, 7000);
    EXPECT_NEAR(Get(*f, Of[T], P, 7000, S, s), 300, 1E-7L) << name << ": " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(Get(*f, Of[T], P, 7000, H, h), 300, 1E-7L) << name << ": " << MessageTextOf(ErrorNumber);
  }
  // a blend's mixture next to its bubble line from (h, s), whose search passes the liquids above Pc
  for (const char* name : {"R410A", "R407C"}) {
    std::unique_ptr<TMartinHouFluid> f;
    for (const TFluidMaker& m : Fluids())
      if (std::string(m.name) == name) f = m.make();
    const Extended T0 = 0.6L * f->T_crit();
    const Extended h = Get(*f, Of[H], T, T0, X, 0.02L), s = Get(*f, Of[S], T, T0, X, 0.02L);
    EXPECT_NEAR(Get(*f, Of[T], H, h, S, s), T0, 1E-6L) << name << ": " << MessageTextOf(ErrorNumber);
    EXPECT_NEAR(Get(*f, Of[X], H, h, S, s), 0.02L, 1E-7L) << name << ": " << MessageTextOf(ErrorNumber);
  }
}

// A range message shows the given value with digits enough to read outside the range it states.
TEST_F(MartinHouRoundTripTest, RangeMessagesShowTheGivenValueOutsideTheRange) {
  TR12 r12;
  Get(r12, &TPropertyObject::Viscosity, T, 340.04L, P, 4000);  // the liquid correlation ends at 340 K
  ASSERT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_NE(MessageTextOf(ErrorNumber).find("provided to this function is 340.04 K"), std::string::npos)
      << MessageTextOf(ErrorNumber);
  TR134a_mh r134a;
  Get(r134a, &TPropertyObject::Pressure, T, 366.7004L, X, 0);  // the saturation ends at 366.7 K
  ASSERT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  const std::string text = MessageTextOf(ErrorNumber);
  EXPECT_NE(text.find("T <= 366.7"), std::string::npos) << text;
  EXPECT_NE(text.find("provided to this function is 366.7004 K"), std::string::npos) << text;
}

// The saturated ends of every set and a mixture inside the dome come back from every pair without the
// quality, with their temperature, pressure and quality 0 or 1 (a zeotrope's bubble liquid too): a liquid
// or vapour found at its own bubble or dew pressure is that saturated end, the saturation temperature of a
// pressure is solved to round-off, and the two-phase search sees an end as a root inside its range rather
// than on its border. Where two states share the pair, the refusal says so (206).
TEST_F(MartinHouRoundTripTest, SaturatedEndsComeBackFromEveryPairWithTheirQuality) {
  const int pairs[][2] = {{P, H}, {P, S}, {P, U}, {P, V}, {T, H}, {T, S}, {T, U}, {T, V},
                          {H, S}, {H, V}, {U, S}, {U, V}, {S, V}};
  for (const TFluidMaker& maker : Fluids()) {
    std::unique_ptr<TMartinHouFluid> f = maker.make();
    for (const Extended t : {0.5L, 0.6L, 0.8L, 0.95L}) {
      for (const Extended xq : {0.0L, 0.5L, 1.0L}) {
        const Extended T0 = t * f->T_crit();
        Extended state[8] = {0, T0};
        for (int k = P; k <= V; ++k) state[k] = Get(*f, Of[k], T, T0, X, xq);
        state[X] = xq;
        if (ErrorNumber != 0) continue;  // beyond the set's saturation line
        for (const auto& pair : pairs) {
          const std::string at = std::string(maker.name) + " T=" + std::to_string(static_cast<double>(T0)) +
                                 " x=" + std::to_string(static_cast<double>(xq)) + " from " +
                                 std::to_string(pair[0]) + "," + std::to_string(pair[1]);
          for (const int k : {T, P, X}) {
            if (k == pair[0] || k == pair[1]) continue;
            const Extended got = Get(*f, Of[k], pair[0], state[pair[0]], pair[1], state[pair[1]]);
            if (ErrorNumber == msg::StateNotDeterminedCompressed) break;
            ASSERT_EQ(ErrorNumber, 0) << at << ": " << MessageTextOf(ErrorNumber);
            if (k == X) EXPECT_NEAR(got, xq, 1E-9L) << at;
            else EXPECT_NEAR(got / state[k], 1, k == T ? 1E-9L : 1E-7L) << at << " property " << k;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor::mhtest
