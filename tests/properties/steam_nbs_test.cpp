// The 1984 steam formulation core: saturation and single-phase states against the published table
// values, ice, the near-critical band, the out-of-range cases and floating-point faults.
#include "core/message_ids.h"
#include "driver/engine.h"
#include "properties/steam_nbs.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "platform/headless.h"

namespace qor {
namespace {

// Calls the steam core's free functions directly and compares their results with fixed numbers, or
// with a second route to the same quantity. Results come back through reference arguments, while
// failures show only in the global ErrorNumber and in filler values, so the fixture zeroes
// ErrorNumber around each test and tests that provoke several errors zero it between cases. SetUp
// also runs NBSSteamCoefficients after the engine start, because the first test reads the
// coefficient block without calling any property function.
class SteamCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ErrorNumber = 0;
    AbortRequested = false;
    NBSSteamCoefficients();
  }
  void TearDown() override { ErrorNumber = 0; }
};

TEST_F(SteamCoreTest, CoefficientTablesHoldThePublishedCheckValues) {
  const TSteamCoefficientBlock& c = SteamCoefficientBlock();
  EXPECT_EQ(c.ResidG[0], -530.62968529023L);
  EXPECT_EQ(c.ResidG[1], 2274.4901424408L);
  EXPECT_EQ(c.ResidG[31], 383654.8600066L);
  EXPECT_EQ(c.ResidG[35], -70730.418082074L);
  EXPECT_EQ(c.ResidG[36], -0.225L);
  EXPECT_EQ(c.ResidG[39], -93.0L);
  EXPECT_EQ(c.IdealGasC[0], 19.730271018L);
  EXPECT_EQ(c.IdealGasC[1], 20.9662681977L);
  EXPECT_EQ(c.IdealGasC[17], 1.37546068238E-16L);
  // k_i: eight groups of four, then 2, 2, 0, 4 and 2, 2, 2, 4; l_i: 2, 3, 5, 7 repeated, then 1, 4, 4, 4
  // and 0, 2, 0, 0.
  const int groupK[8] = {0, 1, 2, 3, 4, 5, 6, 8};
  const int groupL[4] = {2, 3, 5, 7};
  // Integer division picks the group and the remainder the place in it: i = 29 gives groupK[7] = 8
  // and groupL[1] = 3. The k values skip 7.
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(c.ResidK[i], groupK[i / 4]) << i;
    EXPECT_EQ(c.ResidL[i], groupL[i % 4]) << i;
  }
  const int tailK[8] = {2, 2, 0, 4, 2, 2, 2, 4}, tailL[8] = {1, 4, 4, 4, 0, 2, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c.ResidK[32 + i], tailK[i]);
    EXPECT_EQ(c.ResidL[32 + i], tailL[i]);
  }
}

TEST_F(SteamCoreTest, SaturationAtTheNormalBoilingPoint) {
  TSteamSaturation sat;
  SteamSaturationAtT(373.15L, sat);
  EXPECT_EQ(ErrorNumber, 0);
  // Each tolerance here is half a unit in the last digit of the expected value, so 101.32 accepts
  // 101.315 to 101.325.
  EXPECT_NEAR(sat.P, 101.32L, 0.005L);
  EXPECT_NEAR(sat.vf, 0.0010434L, 0.00000005L);
  EXPECT_NEAR(sat.vg, 1.6736L, 0.00005L);
  EXPECT_NEAR(sat.hf, 419.06L, 0.005L);
  EXPECT_NEAR(sat.hg, 2675.73L, 0.005L);
  EXPECT_NEAR(sat.sf, 1.3069L, 0.00005L);
  EXPECT_NEAR(sat.sg, 7.3545L, 0.00005L);
  // u = h - P v on both sides
  EXPECT_NEAR(sat.uf, sat.hf - sat.P * sat.vf, 1E-6L);
  // kPa times m3/kg is already kJ/kg, so no factor is needed: 2675.73 - 101.32 * 1.6736 is about
  // 2506.16.
  EXPECT_NEAR(sat.ug, sat.hg - sat.P * sat.vg, 1E-6L);
}

TEST_F(SteamCoreTest, TriplePointLiquidIsTheReferenceState) {
  TSteamSaturation sat;
  SteamSaturationAtT(273.16L, sat);
  EXPECT_EQ(ErrorNumber, 0);
  // Only u and s are zero here. hf exceeds uf by P v, about 0.0006 kJ/kg, and would miss this
  // tolerance.
  EXPECT_NEAR(sat.uf, 0, 1E-4L);
  EXPECT_NEAR(sat.sf, 0, 1E-4L);
}

TEST_F(SteamCoreTest, SaturationPressureAndSuperheatedStateAt573K) {
  TSteamSaturation sat;
  SteamSaturationAtT(573.15L, sat);
  EXPECT_NEAR(sat.P, 8583.8L, 0.05L);
  TSteamStateTP state;
  // 1000 kPa is far below the 8583.8 kPa saturation pressure at this temperature, so the state is
  // superheated and its marker is 100.
  SteamStateTP(573.15L, 1000, state);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(state.h, 3050.6L, 0.05L);
  EXPECT_NEAR(state.s, 7.1219L, 0.00005L);
  EXPECT_NEAR(state.v, 0.25793L, 0.000005L);
  EXPECT_EQ(state.marker, 100);
}

TEST_F(SteamCoreTest, SublimationBelowTheTriplePoint) {
  TSteamSaturation sat;
  SteamSaturationAtT(263.15L, sat);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(sat.P, 0.2599L, 0.00005L);
  // the condensed side is ice: its own volume and enthalpy, not liquid water's
  Extended P = -1;
  TIceState ice;
  IceProperties(P, 263.15L, ice);
  // Exact equality holds only if the saturation routine takes its condensed side from the same ice
  // values.
  EXPECT_EQ(sat.vf, ice.v);
  EXPECT_EQ(sat.hf, ice.h);
  EXPECT_EQ(sat.sf, ice.s);
  EXPECT_NEAR(sat.vf, 0.001089L, 0.000002L);
  EXPECT_NEAR(sat.hf - sat.hg, -2838.0L, 5.0L);  // heat of sublimation
  EXPECT_NEAR(SteamSatTemperature(0.2599L), 263.15L, 0.05L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(SteamCoreTest, OutOfRangeCasesGiveTheirErrorAnd999) {
  TSteamSaturation sat;
  SteamSaturationAtT(647.2L, sat);
  EXPECT_EQ(ErrorNumber, msg::TemperaturePressureAboveCritical);
  // All nine fields must be overwritten, so that no plausible number is left beside the error.
  for (Extended v : {sat.P, sat.vf, sat.uf, sat.hf, sat.sf, sat.vg, sat.ug, sat.hg, sat.sg}) EXPECT_EQ(v, 999);

  struct Case {
    Extended P;
    int error;
  };
  // The first pressure is negative; the second lies just above the critical 22064 kPa.
  for (const Case& c : {Case{-1, 208}, Case{22100, 209}}) {
    ErrorNumber = 0;
    EXPECT_EQ(SteamSatTemperature(c.P), 999) << c.P;
    EXPECT_EQ(ErrorNumber, c.error) << c.P;
  }
}

TEST_F(SteamCoreTest, TheSaturationPressureItselfIsOnTheVapourSide) {
  TSteamSaturation sat;
  SteamSaturationAtT(373.15L, sat);
  Extended rhoL, rhoV;
  const Extended ps = SteamSatPressureCorrected(373.15L, rhoL, rhoV);
  TSteamStateTP state;
  // SteamSatPressureCorrected returns MPa and SteamStateTP takes kPa, hence the factor 1000.
  SteamStateTP(373.15L, 1000 * ps, state);
  EXPECT_EQ(state.marker, 100);
  EXPECT_NEAR(state.v, sat.vg, 1E-6L);
  // A relative step of 1E-12 is enough to change sides: v drops from about 1.67 to 0.00104 m3/kg
  // and the marker turns negative.
  SteamStateTP(373.15L, 1000 * ps * (1 + 1E-12L), state);
  EXPECT_EQ(state.marker, -100);
  EXPECT_NEAR(state.v, sat.vf, 1E-9L);
}

TEST_F(SteamCoreTest, NearCriticalBandUsesTheApproximationAndTheDensityCorrelations) {
  for (Extended T : {646.5L, 647.0L, 647.14L}) {
    TSteamSaturation sat;
    SteamSaturationAtT(T, sat);
    EXPECT_EQ(ErrorNumber, 0) << T;
    // Exact equality shows that the band takes its pressure straight from the approximation,
    // converted from MPa to kPa.
    EXPECT_EQ(sat.P, 1000 * SteamSatPressure(T)) << T;
    const Extended w = 1 - T / 647.1422L;
    // The bracket is a density in g/cm3, so 0.001 over it is m3/kg. At 647.0 K, w is about
    // 0.00022, the density 0.3554 and vf 0.002814.
    EXPECT_NEAR(sat.vf, 0.001L / (1.3981L * std::pow(w, 0.43822L) + 0.32055176L), 1E-15L) << T;
    EXPECT_NEAR(sat.vg, 0.001L / (0.32356942L - 1.29490281L * std::pow(w, 0.4282L)), 1E-15L) << T;
    EXPECT_LT(sat.hf, sat.hg) << T;
  }
  // at 646.3 K and below the phases are equal in Gibbs energy instead
  TSteamSaturation sat;
  SteamSaturationAtT(640, sat);
  EXPECT_NE(sat.P, 1000 * SteamSatPressure(640));
  // h - T s is the Gibbs energy, which must agree between the two phases at equilibrium.
  EXPECT_NEAR(sat.hf - 640 * sat.sf, sat.hg - 640 * sat.sg, 0.01L);
}

TEST_F(SteamCoreTest, SaturationTemperatureInvertsThePressure) {
  // the saturation pressure of the formulation (equal Gibbs energies up to 646.3 K, the approximation
  // above) is inverted to the precision of the iterations
  for (Extended T = 275; T <= 647; T += 10) {
    TSteamSaturation sat;
    SteamSaturationAtT(T, sat);
    EXPECT_NEAR(SteamSatTemperature(sat.P), T, 1E-7L) << T;
  }
  // the ice branch: the sublimation iteration works to the precision of the sublimation equation
  for (Extended T : {200.0L, 230.0L, 260.0L, 273.0L}) {
    const Extended found = SteamSatTemperature(1000 * SteamSatPressure(T));
    // The check is a ratio because sublimation pressure falls by orders of magnitude from 273 K to
    // 200 K; an absolute tolerance would say little at the cold end.
    EXPECT_NEAR(SteamSatPressure(found) / SteamSatPressure(T), 1, 1E-12L) << T;
    EXPECT_NEAR(found, T, 1E-8L) << T;
  }
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(SteamCoreTest, FloatingPointFaultsBecomeMessagesAndKeepTheCallersFlags) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  std::feclearexcept(FE_ALL_EXCEPT);
  // Stands for a flag the caller had raised before the calls; the last check expects it still set.
  std::feraiseexcept(FE_INEXACT);

  TSteamSaturation sat;
  SteamSaturationAtT(nan, sat);
  // NaN compares false with every limit, yet it must end in the above-critical error and not slip
  // through as a valid temperature.
  EXPECT_EQ(ErrorNumber, msg::TemperaturePressureAboveCritical);
  EXPECT_EQ(sat.hg, 999);

  ErrorNumber = 0;
  TSteamStateTP state;
  SteamStateTP(nan, 100, state);
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNot);
  // A failed SteamStateTP leaves zeros here, not the 999 of the saturation functions, so callers
  // have to look at ErrorNumber.
  EXPECT_EQ(state.h, 0);
  EXPECT_EQ(state.v, 0);

  ErrorNumber = 0;
  SteamStateTP(Infinity, 100, state);  // overflows inside
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNot);

  ErrorNumber = 0;
  SteamStateTP(573.15L, 0, state);  // zero pressure: no density to find
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNot);

  ErrorNumber = 0;
  EXPECT_EQ(SteamSatTemperature(nan), 999);
  // NaN is reported as a failed function call, not with the 208 or 209 of the range cases.
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNot);

  // Invalid, overflow and divide-by-zero must not leak out of any call above; underflow is masked
  // out and may be set or not.
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_UNDERFLOW), FE_INEXACT);
}

}  // namespace
}  // namespace qor
