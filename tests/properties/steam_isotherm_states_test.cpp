// Pairs of temperature with one other property of the 1984 steam formulation: (T, v) gives every state
// of the range directly (the formulation is explicit in density), (T, h), (T, u) and (T, s) refuse a
// value that several states share, and a state beyond the highest pressure is refused with the range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/message_ids.h"
#include "core/messages.h"
#include "properties/steam_nbs.h"
#include "steam_test_support.h"

namespace qor::steamtest {
namespace {

class SteamIsothermStatesTest : public SteamObjectFixture {
 protected:
  // A call on an empty cache, so that nothing kept from an earlier call answers it.
  Extended Fresh(Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    SteamStateCache[SteamCacheValid] = 0;
    ErrorNumber = 0;
    return Call(op, kind1, value1, kind2, value2);
  }
};

// Below about 4 C the entropy of the liquid rises with pressure up to some megapascals and falls beyond:
// an entropy a little above the saturated liquid's belongs to a two-phase state and to two compressed
// liquids. Each way of giving the value is refused, in either order of the calls.
TEST_F(SteamIsothermStatesTest, EntropyOfColdWaterNamesSeveralStates) {
  struct TCase {
    Extended T, P;
  };
  for (const TCase c : {TCase{276, 5000}, TCase{274, 2000}, TCase{277, 1500}, TCase{276, 9990}}) {
    const Extended s = Fresh(&TPropertyObject::Entropy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0);
    // straight after the (T, P) call whose state has this entropy
    ErrorNumber = 0;
    Call(&TPropertyObject::Pressure, T, c.T, S, s);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed) << static_cast<double>(c.T) << " " << static_cast<double>(c.P);
    // the same number on its own, and the inputs in the other order
    Fresh(&TPropertyObject::Pressure, T, c.T, S, s);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
    Fresh(&TPropertyObject::Volume, S, s, T, c.T);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
    // the message names both inputs
    EXPECT_EQ(MessageParams[1], "T");
    EXPECT_EQ(MessageParams[3], "s");
  }
  // the value typed as it stands in the report of the problem
  Fresh(&TPropertyObject::Pressure, T, 276, S, 0.04371525805399795L);
  EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
  // above the critical temperature the enthalpy falls with pressure and rises again towards 1000 MPa
  const Extended h = Fresh(&TPropertyObject::Enthalpy, T, 700, P, 990000);
  ASSERT_EQ(ErrorNumber, 0);
  Fresh(&TPropertyObject::Pressure, T, 700, H, h - 10);
  EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
  // and the entropy of the formulation at 290 K passes a minimum near 750 MPa
  const Extended s = Fresh(&TPropertyObject::Entropy, T, 290, P, 800000);
  ASSERT_EQ(ErrorNumber, 0);
  Fresh(&TPropertyObject::Pressure, T, 290, S, s);
  EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
}

// The pairs with one state keep their answers: compressed liquids, vapour and supercritical fluid by
// T and s, h or u come back at the pressure that gave the value.
TEST_F(SteamIsothermStatesTest, PairsWithOneStateRoundTrip) {
  struct TCase {
    Extended T, P;
  };
  const TCase cases[] = {{300, 50000}, {350, 200000}, {450, 10}, {500, 1000}, {600, 50000}, {640, 30000},
                         {700, 100}, {900, 50000}, {1200, 900000}, {290, 300000}};
  for (const TCase c : cases) {
    const Extended s = Fresh(&TPropertyObject::Entropy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0);
    const Extended back = Fresh(&TPropertyObject::Pressure, T, c.T, S, s);
    EXPECT_EQ(ErrorNumber, 0) << static_cast<double>(c.T) << " " << static_cast<double>(c.P);
    EXPECT_NEAR(back / c.P, 1, 1E-8L) << static_cast<double>(c.T) << " " << static_cast<double>(c.P);
  }
  // two-phase by T and s
  TSteamSaturation sat;
  ErrorNumber = 0;
  SteamSaturationAtT(373.15L, sat);
  EXPECT_NEAR(Fresh(&TPropertyObject::Quality, T, 373.15L, S, 0.5L * (sat.sf + sat.sg)), 0.5L, 0.2L);
  EXPECT_EQ(ErrorNumber, 0);
}

// The formulation is explicit in density: every (T, v) of its range above the critical temperature, dense
// or dilute, has its pressure, and (T, P) gives the same volume back.
TEST_F(SteamIsothermStatesTest, EveryVolumeAboveTheCriticalTemperatureHasItsState) {
  int states = 0;
  for (Extended temperature : {646.0L, 646.5L, 647.2L, 650.0L, 655.0L, 700.0L, 800.0L, 900.0L, 1000.0L, 1100.0L,
                               1270.0L, 1273.0L}) {
    // from the volume at the highest pressure to a dilute gas
    const Extended vTop = Fresh(&TPropertyObject::Volume, T, temperature, P, 999000);
    ASSERT_EQ(ErrorNumber, 0) << static_cast<double>(temperature);
    for (int i = 0; i <= 60; ++i) {
      const Extended v = vTop * std::pow(1E4L, i / 60.0L);
      const Extended p = Fresh(&TPropertyObject::Pressure, T, temperature, V, v);
      ASSERT_EQ(ErrorNumber, 0) << "T " << static_cast<double>(temperature) << " v " << static_cast<double>(v);
      const Extended x = SteamStateCache[X];
      if (x >= 0 && x <= 1) continue;  // two-phase below the critical temperature
      const Extended back = Fresh(&TPropertyObject::Volume, T, temperature, P, p);
      ASSERT_EQ(ErrorNumber, 0);
      EXPECT_NEAR(back / v, 1, 1E-9L) << "T " << static_cast<double>(temperature) << " v " << static_cast<double>(v)
                                      << " P " << static_cast<double>(p);
      ++states;
    }
  }
  EXPECT_GT(states, 600);
  // below it the liquid and the vapour beside the saturated volumes do the same
  for (Extended temperature : {274.0L, 300.0L, 400.0L, 500.0L, 600.0L, 640.0L, 645.0L}) {
    const Extended vTop = Fresh(&TPropertyObject::Volume, T, temperature, P, 999000);
    ASSERT_EQ(ErrorNumber, 0) << static_cast<double>(temperature);
    for (int i = 0; i <= 80; ++i) {
      const Extended v = vTop * std::pow(1E6L, i / 80.0L);
      const Extended p = Fresh(&TPropertyObject::Pressure, T, temperature, V, v);
      ASSERT_EQ(ErrorNumber, 0) << "T " << static_cast<double>(temperature) << " v " << static_cast<double>(v);
      const Extended x = SteamStateCache[X];
      if (x >= 0 && x <= 1) continue;
      const Extended back = Fresh(&TPropertyObject::Volume, T, temperature, P, p);
      ASSERT_EQ(ErrorNumber, 0);
      EXPECT_NEAR(back / v, 1, 1E-9L) << "T " << static_cast<double>(temperature) << " v " << static_cast<double>(v)
                                      << " P " << static_cast<double>(p);
      EXPECT_EQ(SteamStateCache[X], x);
    }
  }
  // the volume of 100 MPa at 700 K
  const Extended v = Fresh(&TPropertyObject::Volume, T, 700, P, 100000);
  EXPECT_NEAR(Fresh(&TPropertyObject::Pressure, T, 700, V, v), 100000, 1E-4L);
  EXPECT_EQ(ErrorNumber, 0);
}

// A state by T and s, h or u that lies above the highest pressure of the formulation is out of its range.
TEST_F(SteamIsothermStatesTest, StatesBeyondTheHighestPressureAreOutOfRange) {
  struct TCase {
    Extended T;
    int kind;
    Extended y;
  };
  const TCase cases[] = {{400, S, 0.9L}, {300, S, -0.5L}, {800, S, 2.0L}, {1200, S, 3.0L}};
  for (const TCase c : cases) {
    Fresh(&TPropertyObject::Pressure, T, c.T, c.kind, c.y);
    EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable) << static_cast<double>(c.T) << " " << static_cast<double>(c.y);
    EXPECT_NE(MessageParams[1].find("P [kPa]"), std::string::npos) << MessageParams[1];
    EXPECT_EQ(SteamStateCache[SteamCacheValid], 999);
  }
  // the pairs without T or P: a dense liquid beyond the highest pressure by its entropy with h, u or v
  const Extended h = Fresh(&TPropertyObject::Enthalpy, T, 350, P, 999000);
  const Extended u = Fresh(&TPropertyObject::IntEnergy, T, 350, P, 999000);
  const Extended v = Fresh(&TPropertyObject::Volume, T, 350, P, 999000);
  const Extended s = Fresh(&TPropertyObject::Entropy, T, 350, P, 999000);
  struct TPair {
    int kind1;
    Extended value1;
  };
  for (const TPair c : {TPair{H, h}, TPair{U, u}, TPair{V, 0.999L * v}}) {
    Fresh(&TPropertyObject::Pressure, c.kind1, c.value1, S, s - 0.02L);
    EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable) << c.kind1;
  }
  // and (h, s) and (s, v) inside the range give the state back
  for (const TPair c : {TPair{H, h}, TPair{V, v}}) {
    EXPECT_NEAR(Fresh(&TPropertyObject::Pressure, c.kind1, c.value1, S, s) / 999000, 1, 1E-6L) << c.kind1;
    EXPECT_EQ(ErrorNumber, 0) << c.kind1;
  }
  // a dense liquid of 680 MPa by h and v, which the pressure iteration did not reach
  const Extended vDense = Fresh(&TPropertyObject::Volume, T, 420, P, 680000);
  const Extended hDense = Fresh(&TPropertyObject::Enthalpy, T, 420, P, 680000);
  EXPECT_NEAR(Fresh(&TPropertyObject::Pressure, H, hDense, V, vDense), 680000, 1E-3L);
  EXPECT_EQ(ErrorNumber, 0);
}

}  // namespace
}  // namespace qor::steamtest
