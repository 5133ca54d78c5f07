// Water on IAPWS-95: the Helmholtz energy against the published check values, states through the
// property operations, saturation, round trips over every input pair, messages, derived properties,
// reference states and unit systems.
#include "core/message_ids.h"
#include "driver/engine.h"
#include "properties/helmholtz/water_iapws95.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "platform/headless.h"

namespace qor {
namespace {

struct Iapws95Reference {
  const char* name;
  Extended T, P, rho, u, h, s, cv, cp, w;
};
#include "iapws95_reference.inc"

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

// SI with K, kPa and kJ on the mass basis: the internal units.
using testing_support::InternalUnits;

class WaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = InternalUnits();
    SubstanceTable[56] = TSubstanceInfo{};
    SubstanceTable[56].Name = "Steam_IAPWS";
    ClearHelmholtzState();
    ErrorNumber = 0;
    AbortRequested = false;
    water = std::make_unique<TSteam_IAPWS>();
  }
  void TearDown() override {
    UnitSettings = InternalUnits();
    SubstanceTable[56] = TSubstanceInfo{};
    ClearHelmholtzState();
    ErrorNumber = 0;
  }

  // One property call with two inputs.
  Extended Call(Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    water->InputCount = 2;
    water->InputKinds = {kind1, kind2, 0};
    return (water.get()->*op)(TPropertyInputs{value1, value2, 0});
  }
  // One property call with a single temperature input.
  Extended CallT(Operation op, Extended value) {
    water->InputCount = 1;
    water->InputKinds = {T, 0, 0};
    return (water.get()->*op)(TPropertyInputs{value, 0, 0});
  }
  // The full state of a pair (entries 1..7 of HelmholtzState) after the pair is solved for kind want.
  std::vector<Extended> State(int kind1, Extended value1, int kind2, Extended value2) {
    int want = 1;
    while (want == kind1 || want == kind2) ++want;
    static const Operation ops[8] = {nullptr,
                                     &TPropertyObject::Temperature,
                                     &TPropertyObject::Pressure,
                                     &TPropertyObject::Enthalpy,
                                     &TPropertyObject::IntEnergy,
                                     &TPropertyObject::Entropy,
                                     &TPropertyObject::Volume,
                                     &TPropertyObject::Quality};
    Call(ops[want], kind1, value1, kind2, value2);
    return std::vector<Extended>(HelmholtzState.begin(), HelmholtzState.begin() + 8);
  }

  std::unique_ptr<TSteam_IAPWS> water;
};

void ExpectRelative(Extended actual, Extended expected, Extended tolerance, const char* what) {
  EXPECT_LE(std::fabs(actual / expected - 1), tolerance)
      << what << ": " << static_cast<double>(actual) << " expected " << static_cast<double>(expected);
}

// ---- The Helmholtz energy ----

TEST(WaterHelmholtz, PublishedDerivativesAt500K) {
  // T = 500 K, rho = 838.025 kg/m3
  const Extended delta = 838.025L / 322, tau = 647.096L / 500;
  TWaterIdealParts ideal;
  TWaterResidualParts residual;
  WaterIdealPart(delta, tau, WaterPhiAll, ideal);
  WaterResidualPart(delta, tau, WaterPhiAll, residual);
  const Extended tolerance = 1e-8L;
  ExpectRelative(ideal.phi, 0.204797733e1L, tolerance, "phi0");
  ExpectRelative(ideal.delta, 0.384236747L, tolerance, "phi0_delta");
  ExpectRelative(ideal.deltadelta, -0.147637878L, tolerance, "phi0_deltadelta");
  ExpectRelative(ideal.tau, 0.904611106e1L, tolerance, "phi0_tau");
  ExpectRelative(ideal.tautau, -0.193249185e1L, tolerance, "phi0_tautau");
  ExpectRelative(residual.phi, -0.342693206e1L, tolerance, "phir");
  ExpectRelative(residual.delta, -0.364366650L, tolerance, "phir_delta");
  ExpectRelative(residual.deltadelta, 0.856063701L, tolerance, "phir_deltadelta");
  ExpectRelative(residual.tau, -0.581403435e1L, tolerance, "phir_tau");
  ExpectRelative(residual.tautau, -0.223440737e1L, tolerance, "phir_tautau");
  ExpectRelative(residual.deltatau, -0.112176915e1L, tolerance, "phir_deltatau");
}

// ---- Single-phase states through (T, v): Table 7 of the release ----

struct Table7Row {
  Extended T, rho, p_MPa, cv, w, s;
};

const Table7Row kTable7[] = {
    {300, 0.9965560e3L, 0.992418352e-1L, 0.413018112e1L, 0.150151914e4L, 0.393062643L},
    {300, 0.1005308e4L, 0.200022515e2L, 0.406798347e1L, 0.153492501e4L, 0.387405401L},
    {300, 0.1188202e4L, 0.700004704e3L, 0.346135580e1L, 0.244357992e4L, 0.132609616L},
    {500, 0.4350000L, 0.999679423e-1L, 0.150817541e1L, 0.548314253e3L, 0.794488271e1L},
    {500, 0.4532000e1L, 0.999938125L, 0.166991025e1L, 0.535739001e3L, 0.682502725e1L},
    {500, 0.8380250e3L, 0.100003858e2L, 0.322106219e1L, 0.127128441e4L, 0.256690919e1L},
    {500, 0.1084564e4L, 0.700000405e3L, 0.307437693e1L, 0.241200877e4L, 0.203237509e1L},
    {647, 0.3580000e3L, 0.220384756e2L, 0.618315728e1L, 0.252145078e3L, 0.432092307e1L},
    {900, 0.2410000L, 0.100062559L, 0.175890657e1L, 0.724027147e3L, 0.916653194e1L},
    {900, 0.5261500e2L, 0.200000690e2L, 0.193510526e1L, 0.698445674e3L, 0.659070225e1L},
    {900, 0.8707690e3L, 0.700000006e3L, 0.266422350e1L, 0.201933608e4L, 0.417223802e1L},
};

TEST_F(WaterTest, Table7StatesThroughTemperatureAndVolume) {
  for (const Table7Row& row : kTable7) {
    SCOPED_TRACE(static_cast<double>(row.T));
    SCOPED_TRACE(static_cast<double>(row.rho));
    const Extended v = 1 / row.rho;
    ExpectRelative(Call(&TPropertyObject::Pressure, T, row.T, V, v), row.p_MPa * 1000, 1e-5L, "p");
    ExpectRelative(Call(&TPropertyObject::Entropy, T, row.T, V, v), row.s, 1e-5L, "s");
    ExpectRelative(Call(&TPropertyObject::Cv, T, row.T, V, v), row.cv, 1e-5L, "cv");
    EXPECT_EQ(ErrorNumber, 0);
  }
}

TEST_F(WaterTest, SoundSpeedByDifferencesAwayFromTheCriticalPoint) {
  for (const Table7Row& row : kTable7) {
    if (row.T == 647) continue;  // the differences of the base lose accuracy next to the critical point
    SCOPED_TRACE(static_cast<double>(row.rho));
    ExpectRelative(Call(&TPropertyObject::SoundSpeed, T, row.T, V, 1 / row.rho), row.w, 1e-4L, "w");
  }
}

TEST_F(WaterTest, AnalyticSpecificHeatsAtSaturatedEnds) {
  // cp and cv come from the analytic derivatives at the state's own density; saturated liquid and
  // vapour are accepted, the mixture between them is refused.
  const Extended cpLiquid = Call(&TPropertyObject::SpecHeat, T, 373.15L, X, 0);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(cpLiquid), 4.2157, 2e-3);
  const Extended cvVapour = Call(&TPropertyObject::Cv, T, 373.15L, X, 1);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(cvVapour), 1.5548, 3e-3);
}

// ---- Saturation ----

struct Table8Row {
  Extended T, p_MPa, rhoLiquid, rhoVapour, hLiquid, hVapour, sLiquid, sVapour;
};

// The saturated states of the formulation (equal pressure and Gibbs energy); the dome here is the one of
// the ancillary equations, which agree with it to about 4e-4 in density at 625 K.
const Table8Row kTable8[] = {
    {275, 0.698451167e-3L, 0.999887406e3L, 0.550664919e-2L, 0.775972202e1L, 0.250428995e4L, 0.283094670e-1L,
     0.910660121e1L},
    {450, 0.932203564L, 0.890341250e3L, 0.481200360e1L, 0.749161585e3L, 0.277441078e4L, 0.210865845e1L, 0.660921221e1L},
    {625, 0.169082693e2L, 0.567090385e3L, 0.118290280e3L, 0.168626976e4L, 0.255071625e4L, 0.380194683e1L,
     0.518506121e1L},
};

TEST_F(WaterTest, SaturatedStatesAtTable8Temperatures) {
  for (const Table8Row& row : kTable8) {
    SCOPED_TRACE(static_cast<double>(row.T));
    const Extended P0 = Call(&TPropertyObject::Pressure, T, row.T, X, 0);
    const std::vector<Extended> liquid(HelmholtzState.begin(), HelmholtzState.begin() + 8);
    const Extended P1 = Call(&TPropertyObject::Pressure, T, row.T, X, 1);
    const std::vector<Extended> vapour(HelmholtzState.begin(), HelmholtzState.begin() + 8);
    ASSERT_EQ(ErrorNumber, 0);
    EXPECT_EQ(P0, P1);
    ExpectRelative(P0, row.p_MPa * 1000, 3e-5L, "psat");
    ExpectRelative(1 / liquid[V], row.rhoLiquid, 5e-4L, "rho'");
    ExpectRelative(1 / vapour[V], row.rhoVapour, 5e-4L, "rho''");
    EXPECT_NEAR(static_cast<double>(liquid[H]), static_cast<double>(row.hLiquid), 0.3);
    EXPECT_NEAR(static_cast<double>(vapour[H]), static_cast<double>(row.hVapour), 0.3);
    EXPECT_NEAR(static_cast<double>(liquid[S]), static_cast<double>(row.sLiquid), 5e-4);
    EXPECT_NEAR(static_cast<double>(vapour[S]), static_cast<double>(row.sVapour), 5e-4);
    EXPECT_EQ(liquid[X], 0);
    EXPECT_EQ(vapour[X], 1);
  }
}

TEST_F(WaterTest, SaturationEquationsAtTheEndsOfTheDome) {
  EXPECT_NEAR(static_cast<double>(water->SatPressure(273.16L, 0)), 0.611657, 5e-7);
  EXPECT_EQ(water->SatPressure(647.096L, 0), 22064);
  EXPECT_EQ(water->BubblePressure(400), water->DewPressure(400));
  // SatTemperature: the Newton iteration keeps below Tc and finds the triple point from its clamped start
  const Extended TcSat = water->SatTemperature(22064, 0);
  EXPECT_LT(TcSat, 647.096L);
  EXPECT_GT(TcSat, 647.09L);
  EXPECT_NEAR(static_cast<double>(water->SatTemperature(0.611657L, 0)), 273.16, 1e-3);
  EXPECT_NEAR(static_cast<double>(water->SatTemperature(101.325L, 0)), 373.124, 1e-3);
  EXPECT_EQ(ErrorNumber, 0);
  // (P, x) at exactly the critical pressure is accepted: the saturation temperature just below Tc
  const Extended atPc = Call(&TPropertyObject::Temperature, P, 22064, X, 1);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(atPc), 647.095, 1e-3);
  // a pressure far above Pc cannot be reached below Tc: 217 naming P and x, and Tc as the answer
  EXPECT_EQ(water->SatTemperature(50000, 0), 647.096L);
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge);
  EXPECT_EQ(MessageTextOf(msg::ThermodynamicFunctionCallNotConverge), "Thermodynamic function call did not converge with inputs P=50000 kPa and x=0.");
}

// ---- Round trips ----

struct RoundTripStart {
  const char* name;
  int kind1;
  Extended value1;
  int kind2;
  Extended value2;
  bool liquid;
};

const RoundTripStart kStarts[] = {
    {"compressed liquid 500 K", T, 500, P, 10000, true},
    {"compressed liquid 640 K", T, 640, P, 22000, true},
    // within a kelvin of the saturation line, where the ancillary volumes would call it two-phase
    {"liquid 310.9 C, 10 MPa", T, 584.05L, P, 10000, true},
    {"liquid 99.9 C, 1 atm", T, 373.05L, P, 101.325L, true},
    {"liquid 365.7 C, 20 MPa", T, 638.85L, P, 20000, true},
    {"vapour 100 C, 1 atm", T, 373.15L, P, 101.325L, false},
    {"vapour 450 K", T, 450, P, 100, false},
    {"vapour 900 K", T, 900, P, 20000, false},
    {"supercritical 700 K", T, 700, P, 30000, false},
    {"supercritical 650 K", T, 650, P, 22500, false},
    {"two-phase 300 K", T, 300, X, 0.3L, false},
    {"two-phase 373.15 K", T, 373.15L, X, 0.3L, false},
    {"two-phase 600 K", T, 600, X, 0.3L, false},
};

TEST_F(WaterTest, EveryPairSolvesBackToTheSameState) {
  for (const RoundTripStart& start : kStarts) {
    SCOPED_TRACE(start.name);
    const std::vector<Extended> reference = State(start.kind1, start.value1, start.kind2, start.value2);
    ASSERT_EQ(ErrorNumber, 0);
    const bool twoPhase = reference[X] >= 0 && reference[X] <= 1;
    if (twoPhase)
      EXPECT_NEAR(static_cast<double>(reference[X]), 0.3, 1e-12);
    else
      EXPECT_EQ(reference[X], start.liquid ? -100 : 100);
    for (int a = T; a <= X; ++a) {
      for (int b = a + 1; b <= X; ++b) {
        if (a == H && b == U) continue;              // not a valid pair (message 212)
        if (b == X && !twoPhase) continue;           // quality of a single-phase state is only a code
        if (a == T && b == P && twoPhase) continue;  // on the saturation line: message 204
        SCOPED_TRACE(std::string(1, "?TPhusvx"[a]) + "-" + "?TPhusvx"[b]);
        ClearHelmholtzState();
        const std::vector<Extended> solved = State(a, reference[a], b, reference[b]);
        // (T, h) of a compressed liquid whose enthalpy lies above the saturated liquid's also names a
        // two-phase state at that temperature, and a wet state of low quality also a compressed liquid
        // below the equation's upper pressure: the pair is reported as naming two states
        if (a == T && b == H && ErrorNumber == msg::StateNotDeterminedCompressed) {
          EXPECT_TRUE(start.liquid || reference[X] < 0.5L);
          continue;
        }
        ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
        // (h, s) and (u, s) of a liquid within a kelvin of the line also name a mixture of quality near 0
        // at a temperature some hundredths of a kelvin away: either answer has the given values
        if (start.liquid && b == S && (a == H || a == U) && solved[X] >= 0 && solved[X] < 1e-3L) {
          EXPECT_NEAR(static_cast<double>(solved[T]), static_cast<double>(reference[T]), 0.05);
          continue;
        }
        // (h, s) and (u, s) of a liquid fix P only loosely: s changes little with P there; so do (T, h),
        // (T, u) and (T, s), whose residual of 1E-7 leaves some 0.1 kPa (more where h hardly changes
        // with P near 300 C)
        const bool loose = start.liquid && (b == S || a == T) && b >= H && b <= S;
        EXPECT_NEAR(static_cast<double>(solved[T]), static_cast<double>(reference[T]), loose ? 2e-3 : 1e-3);
        EXPECT_LE(std::fabs(solved[P] - reference[P]), loose ? 3 + 2e-3L * reference[P] : 1e-4L * reference[P]);
        if (twoPhase)
          EXPECT_NEAR(static_cast<double>(solved[X]), 0.3, 1e-4);
        else
          EXPECT_EQ(solved[X], reference[X]);
      }
    }
  }
}

TEST_F(WaterTest, StatesNearSaturationAgainstTheFormulationAt50Digits) {
  for (const Iapws95Reference& r : Iapws95States) {
    SCOPED_TRACE(r.name);
    const std::string name = r.name;
    ClearHelmholtzState();
    const std::vector<Extended> state = State(T, r.T, P, r.P);
    ASSERT_EQ(ErrorNumber, 0);
    // above the critical pressure a state reports quality 100 on either side
    const bool liquidSide = name.rfind("liquid", 0) == 0 && r.P < 22064;
    EXPECT_EQ(state[X], liquidSide ? -100 : 100);
    EXPECT_NEAR(state[V] * r.rho, 1, 1E-9L);
    EXPECT_NEAR(state[H] / r.h, 1, 1E-9L);
    EXPECT_NEAR(state[U] / r.u, 1, 1E-9L);
    EXPECT_NEAR(state[S], r.s, 1E-9L);
    // derived properties: the speed of sound of vapour 0.026 K above the line was 2.7E6 m/s and of
    // near-saturated liquid 5 to 32 % low
    ClearHelmholtzState();
    EXPECT_NEAR(Call(&TPropertyObject::SoundSpeed, T, r.T, P, r.P) / r.w, 1, 1E-6L) << "w";
    EXPECT_NEAR(Call(&TPropertyObject::SpecHeat, T, r.T, P, r.P) / r.cp, 1, 1E-6L) << "cp";
    EXPECT_NEAR(Call(&TPropertyObject::Cv, T, r.T, P, r.P) / r.cv, 1, 1E-6L) << "cv";
    // (T, v) keeps the state on its side: Pressure at 310.9 C and v(10 MPa) was 9986.75 kPa
    ClearHelmholtzState();
    EXPECT_NEAR(Call(&TPropertyObject::Pressure, T, r.T, V, state[V]) / r.P, 1, 1E-9L) << "P(T, v)";
    if (r.P < 22064) {
      EXPECT_EQ(HelmholtzState[X], state[X]) << "P(T, v)";
    }
    // (h, s) of a cold compressed liquid gave message 217
    ClearHelmholtzState();
    const Extended Ths = Call(&TPropertyObject::Temperature, H, state[H], S, state[S]);
    EXPECT_EQ(ErrorNumber, 0) << "(h, s)";
    EXPECT_NEAR(Ths, r.T, 1E-4L) << "(h, s)";
    EXPECT_NEAR(HelmholtzState[P], r.P, 0.5L) << "(h, s)";
  }
  // (T, h) of the compressed liquid at 50 C named the saturated mixture at 12.35 kPa for every pressure
  for (const Iapws95Reference& r : Iapws95States) {
    if (r.T != 323.15L) continue;
    ClearHelmholtzState();
    Call(&TPropertyObject::Pressure, T, r.T, H, r.h);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed) << r.name;
  }
}

TEST_F(WaterTest, ColdCompressedLiquidPairsThatNameOtherStates) {
  const std::vector<Extended> liquid = State(T, 300, P, 1000);
  ASSERT_EQ(liquid[X], -100);
  // (each call solves afresh: the cached liquid state would answer these inputs too)
  // (T, h): the liquid and a two-phase state at 300 K have that enthalpy: reported, never one of them
  // picked in silence (Pressure(T = 50 C, h = h(50 C, P)) gave 12.35 kPa for every P)
  ClearHelmholtzState();
  State(T, 300, H, liquid[H]);
  EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
  EXPECT_EQ(HelmholtzState[P], 999);
  EXPECT_EQ(MessageTextOf(msg::StateNotDeterminedCompressed),
            "The state is not determined by T=300 K and h=113.5 kJ/kg: two states at different pressures and densities "
              "both have these values.  Use other independent variables (for example T and P, or below the critical "
              "temperature T and x).");
  // a mixture whose enthalpy no liquid up to the equation's 1000 MPa reaches is the mixture
  ClearHelmholtzState();
  const std::vector<Extended> wet = State(T, 300, X, 0.6L);
  ClearHelmholtzState();
  const std::vector<Extended> back = State(T, 300, H, wet[H]);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(back[X]), 0.6, 1e-9);
  // (u, s): s hardly changes with P in the liquid; the state found has the given u and s
  ClearHelmholtzState();
  const std::vector<Extended> us = State(U, liquid[U], S, liquid[S]);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(us[X], -100);
  EXPECT_NEAR(static_cast<double>(us[T]), 300, 2e-3);
  EXPECT_NEAR(static_cast<double>(us[U]), static_cast<double>(liquid[U]), 1e-6);
  EXPECT_NEAR(static_cast<double>(us[S]), static_cast<double>(liquid[S]), 1e-6);
  // (h, s): the secant on v starts where s is flat along constant h; the pressure secant that follows
  // finds the liquid (this pair gave message 217 before)
  ClearHelmholtzState();
  const std::vector<Extended> hs = State(H, liquid[H], S, liquid[S]);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(hs[X], -100);
  EXPECT_NEAR(static_cast<double>(hs[T]), 300, 1e-6);
  EXPECT_NEAR(static_cast<double>(hs[P]), 1000, 0.5);
}

TEST_F(WaterTest, QualityCodesOfSinglePhaseStates) {
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 300, P, 1000), -100);
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 500, P, 100), 100);
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 700, P, 30000), 100);
  // above the critical pressure but below the critical temperature: 100, like a supercritical state
  EXPECT_EQ(Call(&TPropertyObject::Quality, T, 600, P, 30000), 100);
  const Extended x = Call(&TPropertyObject::Quality, P, 200, H, 2000);
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 1);
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- The state cache ----

TEST_F(WaterTest, RepeatedCallsOfTheSameStateUseTheCache) {
  const std::vector<Extended> state = State(T, 500, P, 100);
  // a later call with the same h and s is answered from the cache: the error number it finds is left
  ErrorNumber = -msg::WarningInMessageText;
  EXPECT_EQ(Call(&TPropertyObject::Temperature, H, state[H], S, state[S]), state[T]);
  EXPECT_EQ(ErrorNumber, -msg::WarningInMessageText);
  // T and P are always solved again
  ErrorNumber = -msg::WarningInMessageText;
  Call(&TPropertyObject::Enthalpy, T, 500, P, 100);
  EXPECT_EQ(ErrorNumber, 0);
  // another fluid row or another reference option does not use the state
  HelmholtzState[11] = 3;
  ErrorNumber = -msg::WarningInMessageText;
  Call(&TPropertyObject::Temperature, H, state[H], S, state[S]);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(WaterTest, CheckModeRunsOnlyTheArgumentChecks) {
  const Extended h = Call(&TPropertyObject::Enthalpy, T, 500, P, 100);
  water->CheckOnly = 1;
  // nothing is solved: the entry of the last solve comes back
  EXPECT_EQ(Call(&TPropertyObject::Enthalpy, T, 300, P, 100), h);
  EXPECT_EQ(ErrorNumber, 0);
  Call(&TPropertyObject::Enthalpy, T, 300, T, 100);
  EXPECT_EQ(ErrorNumber, msg::IndependentVariablesIdenticalThermodynamic);
  // the analytic specific heat answers -999 without solving
  ErrorNumber = 0;
  EXPECT_EQ(Call(&TPropertyObject::SpecHeat, T, 300, P, 100), -999);
  EXPECT_EQ(ErrorNumber, 0);
  // the volume expansivity solves the caller's state, so its messages show while compiling
  EXPECT_EQ(Call(&TPropertyObject::VolExpCoef, T, 400, X, 0.5L), -1);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  water->CheckOnly = 0;
}

// ---- Messages of the state solver ----

struct MessageCase {
  const char* what;
  int count;
  int kind1;
  Extended value1;
  int kind2;
  Extended value2;
  Operation op;
  int message;
  const char* text;  // nullptr: not compared
};

TEST_F(WaterTest, MessagesOfTheStateSolver) {
  const MessageCase cases[] = {
      {"one input", 1, T, 300, 0, 0, &TPropertyObject::Enthalpy, 201, nullptr},
      {"no indicator", 1, 0, 300, 0, 0, &TPropertyObject::Enthalpy, 28, nullptr},
      {"same indicators", 2, T, 300, T, 400, &TPropertyObject::Enthalpy, 202, nullptr},
      {"output is an input", 2, T, 300, H, 400, &TPropertyObject::Enthalpy, 203, nullptr},
      {"not a state property", 2, T, 300, 15, 400, &TPropertyObject::Enthalpy, 28, nullptr},
      {"on the saturation line", 2, T, 373.15L, P, 0, &TPropertyObject::Enthalpy, 204, nullptr},
      {"quality above Tc", 2, T, 700, X, 0.5L, &TPropertyObject::Enthalpy, 209,
       "The temperature or pressure is above the critical point.  A two-phase condition can not exist. "},
      {"quality above Pc", 2, P, 25000, X, 0.5L, &TPropertyObject::Enthalpy, 209, nullptr},
      {"quality 1.2", 2, T, 400, X, 1.2L, &TPropertyObject::Enthalpy, 211, "Quality must be between 0 and 1."},
      {"h and u", 2, H, 400, U, 300, &TPropertyObject::Temperature, 212, nullptr},
      {"T below range", 2, T, 250, P, 100, &TPropertyObject::Enthalpy, 137,
       "Temperature is out of range.  The allowable range is 273.1 < T [K] < 5000. The temperature provided to "
       "this function is 250 K."},
      {"T above range", 2, T, 6000, P, 100, &TPropertyObject::Enthalpy, 137, nullptr},
      {"P too high", 2, T, 400, P, 2e6L, &TPropertyObject::Enthalpy, 140,
       "Pressure is out of range.  The allowable range is 0 < P [kPa] < 1000000."},
      {"P too low", 2, T, 400, P, 1e-7L, &TPropertyObject::Enthalpy, 140, nullptr},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    State(T, 500, P, 100);  // a valid state in the cache
    water->InputCount = c.count;
    water->InputKinds = {c.kind1, c.kind2, 0};
    Extended value2 = c.value2;
    if (c.message == 204) value2 = water->SaturationPressure(c.value1, 1);  // exactly on the line
    const Extended result = (water.get()->*c.op)(TPropertyInputs{c.value1, value2, 0});
    EXPECT_EQ(ErrorNumber, c.message);
    if (c.text) {
      EXPECT_EQ(MessageTextOf(c.message), c.text);
    }
    // after a failure no state is left to answer later calls
    EXPECT_EQ(result, 999);
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(HelmholtzState[k], 999) << k;
  }
}

TEST_F(WaterTest, NonConvergenceNamesBothInputsInTheUsersUnits) {
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 0;  // F
  UnitSettings.PressureUnit = 0;     // psia
  ClearHelmholtzState();
  const std::vector<Extended> liquid = State(T, 80, P, 150);
  ASSERT_EQ(ErrorNumber, 0);
  ClearHelmholtzState();
  State(T, 80, S, 100);  // no state at 80 F has this entropy
  ASSERT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge);
  EXPECT_EQ(MessageTextOf(msg::ThermodynamicFunctionCallNotConverge), "Thermodynamic function call did not converge with inputs T=80 F and s=100 Btu/lb_m-R.");
}

TEST_F(WaterTest, SolvesNearTheCriticalPointConvergeOrReport) {
  // Around the critical point every (T, P) either gives a state on the side of the saturation line its
  // pressure names, whose equation-of-state pressure is the input, or reports that it did not converge.
  for (Extended Tk = 640; Tk <= 654; Tk += 0.5L) {
    for (Extended p = 20000; p <= 24000; p += 250) {
      ClearHelmholtzState();
      const std::vector<Extended> state = State(T, Tk, P, p);
      if (ErrorNumber == msg::ThermodynamicFunctionCallNotConverge || ErrorNumber == msg::AppearsPSaturationPressure) continue;
      ASSERT_EQ(ErrorNumber, 0) << static_cast<double>(Tk) << " " << static_cast<double>(p);
      const Extended rho = 1 / state[V];
      const Extended eos = water->PressureAt(647.096L / Tk, rho / 322);
      EXPECT_LE(std::fabs(eos / p - 1), 1e-9L) << static_cast<double>(Tk) << " " << static_cast<double>(p);
      if (Tk < 647.096L && p < 22064) {
        const Extended psat = water->SatPressure(Tk, 1);
        if (p > psat)
          EXPECT_GT(rho, 322) << static_cast<double>(Tk) << " " << static_cast<double>(p);
        else
          EXPECT_LT(rho, 322) << static_cast<double>(Tk) << " " << static_cast<double>(p);
      }
    }
  }
}

TEST_F(WaterTest, NoFloatingPointFlagsAndNoNaNLeaveACall) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const Operation ops[] = {&TPropertyObject::Temperature, &TPropertyObject::Pressure,     &TPropertyObject::Enthalpy,
                           &TPropertyObject::Volume,      &TPropertyObject::SpecHeat,     &TPropertyObject::SoundSpeed,
                           &TPropertyObject::Viscosity,   &TPropertyObject::Conductivity, &TPropertyObject::VolExpCoef,
                           &TPropertyObject::Fugacity};
  struct Input {
    int k1;
    Extended v1;
    int k2;
    Extended v2;
  };
  const Input inputs[] = {{T, 273.149L, P, 1e6L}, {T, 5000, P, 1e-6L},  {T, 5000, P, 1e6L},     {P, 1e-6L, H, 1e6L},
                          {P, 1e6L, S, -50},      {H, -1e5L, V, 1e-6L}, {S, 50, V, 1e6L},       {T, 300, V, 1e-9L},
                          {U, 1e4L, V, 1e3L},     {V, 1e-5L, X, 0.5L},  {H, 1e5L, X, 0.5L},     {P, 1e-6L, V, 1e9L},
                          {T, 647.096L, X, 0.5L}, {P, 22064, X, 1},     {T, 647.096L, P, 22064}};
  for (const Input& in : inputs) {
    for (Operation op : ops) {
      ClearHelmholtzState();
      ErrorNumber = 0;
      const Extended value = Call(op, in.k1, in.v1, in.k2, in.v2);
      EXPECT_TRUE(std::isfinite(value)) << static_cast<double>(in.v1) << " " << static_cast<double>(in.v2);
      for (int k = 1; k <= 7; ++k) EXPECT_TRUE(std::isfinite(HelmholtzState[k]));
    }
  }
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

// ---- Derived properties ----

TEST_F(WaterTest, SpecificHeatsRefuseTwoPhaseStates) {
  EXPECT_EQ(Call(&TPropertyObject::SpecHeat, T, 400, X, 0.5L), -999);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  EXPECT_EQ(MessageHelpContext, 139);
  EXPECT_EQ(MessageTextOf(msg::NotDeterminedTwoPhase), "SpecHeat can not be determined for a two-phase state with a quality of 0.5.");
  ErrorNumber = 0;
  Call(&TPropertyObject::Cv, T, 400, X, 0.5L);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  EXPECT_EQ(MessageTextOf(msg::NotDeterminedTwoPhase), "Cv can not be determined for a two-phase state with a quality of 0.5.");
  ErrorNumber = 0;
  Call(&TPropertyObject::Viscosity, T, 400, X, 0.5L);
  EXPECT_EQ(MessageTextOf(msg::NotDeterminedTwoPhase), "Viscosity can not be determined for a two-phase state with a quality of 0.5.");
}

TEST_F(WaterTest, SurfaceTension) {
  EXPECT_NEAR(static_cast<double>(CallT(&TPropertyObject::SurfaceTension, 273.15L)), 0.075646, 5e-7);
  // the equation's critical temperature is written 0.999686 * 647.27 K = 647.067 K here, which puts
  // 373.15 K 1.6e-6 N/m above the 0.058907 N/m of the equation with 647.096 K
  EXPECT_NEAR(static_cast<double>(CallT(&TPropertyObject::SurfaceTension, 373.15L)), 0.058907, 2e-6);
  EXPECT_NEAR(static_cast<double>(CallT(&TPropertyObject::SurfaceTension, 273.149L)), 0.0756, 1e-4);
  EXPECT_EQ(ErrorNumber, 0);
  water->HelpContext = 321;
  EXPECT_EQ(CallT(&TPropertyObject::SurfaceTension, 647.1L), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(MessageHelpContext, 321);
  EXPECT_EQ(MessageParams[1], "273.15 K < T < 647.09 K");
  EXPECT_EQ(MessageParams[2], "647.1 K");
  ErrorNumber = 0;
  EXPECT_EQ(Call(&TPropertyObject::SurfaceTension, T, 300, P, 100), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOnlyArgumentAside);
  EXPECT_EQ(MessageParams[1], "SurfaceTension");
}

TEST_F(WaterTest, TransportPropertiesAwayFromTheCriticalRegion) {
  struct Point {
    Extended T, rho, viscosity, conductivity;  // Pa s, W/(m K)
  };
  // saturated-liquid densities; the IAPS 1985 values without the critical enhancement
  const Point points[] = {{300, 996.51L, 854.23e-6L, 0.61024L}, {370, 960.59L, 291.43e-6L, 0.67800L}};
  for (const Point& point : points) {
    SCOPED_TRACE(static_cast<double>(point.T));
    ExpectRelative(Call(&TPropertyObject::Viscosity, T, point.T, V, 1 / point.rho), point.viscosity, 1e-3L, "mu");
    ExpectRelative(Call(&TPropertyObject::Conductivity, T, point.T, V, 1 / point.rho), point.conductivity, 1e-3L,
                   "lambda");
  }
  // steam: the dilute-gas terms dominate
  const Extended mu = Call(&TPropertyObject::Viscosity, T, 573.15L, P, 1000);
  EXPECT_NEAR(static_cast<double>(mu), 20.18e-6, 0.05e-6);
  EXPECT_EQ(ErrorNumber, 0);
  // a saturated vapour is accepted
  Call(&TPropertyObject::Conductivity, T, 400, X, 1);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(WaterTest, PrandtlNumberFromItsParts) {
  for (const TUnitSettings& units : {InternalUnits(), [] {
                                       TUnitSettings u = InternalUnits();
                                       u.EnergyUnit = 0;  // J
                                       u.MolarUnits = 1;
                                       return u;
                                     }()}) {
    UnitSettings = units;
    ClearHelmholtzState();
    const Extended pr = Call(&TPropertyObject::Prandtl, T, 300, P, 100);
    UnitSettings = InternalUnits();
    const Extended mu = Call(&TPropertyObject::Viscosity, T, 300, P, 100);
    const Extended cp = Call(&TPropertyObject::SpecHeat, T, 300, P, 100);
    const Extended k = Call(&TPropertyObject::Conductivity, T, 300, P, 100);
    ExpectRelative(pr, mu * cp * 1000 / k, 1e-12L, "Pr");
    EXPECT_NEAR(static_cast<double>(pr), 5.86, 0.05);
  }
  EXPECT_EQ(Call(&TPropertyObject::Prandtl, T, 400, X, 0.5L), -999);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
}

TEST_F(WaterTest, FugacityTendsToThePressureAtLowPressure) {
  const Extended f = Call(&TPropertyObject::Fugacity, T, 450, P, 1);
  ExpectRelative(f, 1, 1e-4L, "f");
  const Extended fHigh = Call(&TPropertyObject::Fugacity, T, 650, P, 10000);
  EXPECT_LT(fHigh, 10000);
  EXPECT_GT(fHigh, 7000);
  EXPECT_EQ(ErrorNumber, 0);
  // the cache now holds the low-pressure auxiliary state
  EXPECT_NEAR(static_cast<double>(HelmholtzState[P]), 0.001, 1e-12);
}

TEST_F(WaterTest, ConstantsAndAcentricFactor) {
  EXPECT_EQ(water->MolarMass(), 18.015268L);
  EXPECT_EQ(water->IsIdealGas(), 0);
  EXPECT_EQ(water->T_crit(), 647.096L);
  EXPECT_EQ(water->P_crit(), 22064);
  ExpectRelative(water->v_crit(), 1 / 322.0L, 1e-15L, "vc");
  UnitSettings.MolarUnits = 1;
  ExpectRelative(water->v_crit(), 18.015268L / 322, 1e-15L, "vc molar");
  UnitSettings.MolarUnits = 0;
  EXPECT_NEAR(static_cast<double>(water->AcentricFactor()), 0.3443, 1e-3);
  // T_crit sets the conversion flag itself
  ConvertPropertyUnits = false;
  UnitSettings.TemperatureUnit = 0;
  EXPECT_NEAR(static_cast<double>(water->T_crit()), 373.946, 1e-9);
  EXPECT_TRUE(ConvertPropertyUnits);
}

// ---- Reference states ----

TEST_F(WaterTest, ReferenceStateIIR) {
  SubstanceTable[56].ReferenceState = 3;
  water = std::make_unique<TSteam_IAPWS>();
  EXPECT_EQ(ErrorNumber, 0);
  ClearHelmholtzState();
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, T, 273.15L, X, 0)), 200, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Entropy, T, 273.15L, X, 0)), 1, 1e-12);
  // the offsets go in as well as out: a state given by h and s comes back to its T and P
  const std::vector<Extended> state = State(T, 500, P, 100);
  ClearHelmholtzState();
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Temperature, H, state[H], S, state[S])), 500, 1e-6);
  // NBP: saturated liquid at 101.3 kPa is the zero
  SubstanceTable[56].ReferenceState = 1;
  water = std::make_unique<TSteam_IAPWS>();
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, P, 101.3L, X, 0)), 0, 1e-9);
}

TEST_F(WaterTest, FailedReferenceSolveLeavesTheOffsetsAtZero) {
  // ASH names saturated liquid at 233.15 K, below the range of the equation: the solve fails
  SubstanceTable[56].ReferenceState = 2;
  SubstanceTable[56].EnthalpyOffset = 55;
  SubstanceTable[56].EntropyOffset = 5;
  water = std::make_unique<TSteam_IAPWS>();
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(SubstanceTable[56].EnthalpyOffset, 0);
  EXPECT_EQ(SubstanceTable[56].EntropyOffset, 0);
  EXPECT_EQ(HelmholtzState[11], 999);
  // the unit settings are those of before
  EXPECT_EQ(UnitSettings, InternalUnits());
}

TEST_F(WaterTest, ReferenceOptionThatDoesNotApply) {
  // a fluid whose critical temperature is below 273.15 K cannot take IIR
  struct TColdWater : TSteam_IAPWS {
    TColdWater() {
      Tc = 190;
      ReferenceState();
    }
  };
  SubstanceTable[56].ReferenceState = 3;
  SubstanceTable[56].Name = "Cold";
  ErrorNumber = 0;
  TColdWater cold;
  EXPECT_EQ(ErrorNumber, msg::ReferenceOptionNotValid);
  EXPECT_EQ(MessageTextOf(msg::ReferenceOptionNotValid), "The IIR reference option is not valid for Cold.");
  EXPECT_EQ(SubstanceTable[56].EnthalpyOffset, 0);
}

// ---- Unit systems ----

TEST_F(WaterTest, TheSameStateInEveryUnitSystem) {
  const std::vector<Extended> si = State(T, 450, P, 500);
  const Extended cp = Call(&TPropertyObject::SpecHeat, T, 450, P, 500);
  const Extended w = Call(&TPropertyObject::SoundSpeed, T, 450, P, 500);
  const Extended mu = Call(&TPropertyObject::Viscosity, T, 450, P, 500);
  struct System {
    const char* name;
    TUnitSettings units;
  };
  TUnitSettings bar = InternalUnits();
  bar.TemperatureUnit = 0;  // C
  bar.PressureUnit = 1;     // bar
  bar.EnergyUnit = 0;       // J
  TUnitSettings english = InternalUnits();
  english.UnitSystem = 1;
  english.TemperatureUnit = 0;  // F
  english.PressureUnit = 0;     // psia
  TUnitSettings molar = InternalUnits();
  molar.MolarUnits = 1;
  molar.PressureUnit = 3;  // MPa
  for (const System& system : {System{"bar, J", bar}, System{"English", english}, System{"molar", molar}}) {
    SCOPED_TRACE(system.name);
    UnitSettings = system.units;
    ClearHelmholtzState();  // the unit-system dialog clears the cache
    Extended t = 450, p = 500;
    FromInternalUnits(T, t);
    FromInternalUnits(P, p);
    const std::vector<Extended> user = State(T, t, P, p);
    ASSERT_EQ(ErrorNumber, 0);
    const Extended factor = system.units.MolarUnits ? 18.015268L : 1;
    for (int kind = H; kind <= V; ++kind) {
      Extended value = user[kind] / factor;
      ToInternalUnits(kind, value);
      ExpectRelative(value, si[kind], 1e-9L, "h u s v");
    }
    // another pair in the same units comes back to the same temperature
    ClearHelmholtzState();
    ExpectRelative(Call(&TPropertyObject::Temperature, P, p, H, user[H]), t, 1e-9L, "T from P, h");
    Extended cpUser = Call(&TPropertyObject::SpecHeat, T, t, P, p) / factor;
    ToInternalUnits(S, cpUser);
    ExpectRelative(cpUser, cp, 1e-9L, "cp");
    Extended wUser = Call(&TPropertyObject::SoundSpeed, T, t, P, p);
    ToInternalUnits(18, wUser);
    ExpectRelative(wUser, w, 2e-4L, "w");
    Extended muUser = Call(&TPropertyObject::Viscosity, T, t, P, p);
    if (system.units.UnitSystem == 1) muUser /= 2419.1L;
    ExpectRelative(muUser, mu, 1e-9L, "viscosity");
    EXPECT_EQ(ErrorNumber, 0);
  }
}

}  // namespace
}  // namespace qor
