// The Helmholtz fluids on published equations: the telling rows of their coefficient tables, the named
// values of each fluid, the reference states, the substance aliases, the transport messages and the
// round trips of every input pair.
#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "driver/engine.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;
using namespace testing_support;
using namespace helmholtz;

class HelmholtzFluidsTest : public testing_support::THelmholtzFixture {};

// The full state (entries 1..7 of HelmholtzState) of a pair, solved for a kind that is not an input.
std::vector<Extended> State(TPropertyObject& fluid, int kind1, Extended value1, int kind2, Extended value2) {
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
  Call(fluid, ops[want], kind1, value1, kind2, value2);
  return std::vector<Extended>(HelmholtzState.begin(), HelmholtzState.begin() + 8);
}

// ---- Telling rows of the coefficient tables ----

TEST(HelmholtzFluidTables, TellingRows) {
  struct Row {
    const char* fluid;
    std::span<const TPowerTerm> terms;
    int index;  // 1-based term of the table
    Extended n, t, d;
    int l;
  };
  const Row rows[] = {
      {"ammonia", AmmoniaPowerTerms(), 1, 0.04554431L, -0.5L, 2, 0},
      {"methane", MethanePowerTerms(), 1, 0.04367901028L, -0.5L, 1, 0},
      {"nitrogen", NitrogenPowerTerms(), 1, 0.9499541827L, 0.25L, 1, 0},
      {"argon", ArgonPowerTerms(), 1, 0.088722304990011L, 0, 1, 0},
      {"oxygen", OxygenPowerTerms(), 1, 0.3983768749L, 0, 1, 0},
      {"ethane", EthanePowerTerms(), 1, 0.4621543056L, 0, 1, 0},
      {"air", AirPowerTerms(), 1, 0.118160747229L, 0, 1, 0},
      {"R134a", R134aPowerTerms(), 1, 0.05586817L, -0.5L, 2, 0},
      {"R134a", R134aPowerTerms(), 21, -0.0001285458L, 50, 10, 4},
      {"R22", R22PowerTerms(), 1, 0.2959920181L, 0, 1, 0},
      {"R22", R22PowerTerms(), 22, 0.001185506149L, 36, 6, 4},
      {"R32", R32PowerTerms(), 1, 1.046634L, 0.25L, 1, 0},
      {"R32", R32PowerTerms(), 19, 0.8263017L, 0.5L, 3, 1},
      {"R152a", R152aPowerTerms(), 1, 3.27282477979913L, 1, 1, 0},
      {"R152a", R152aPowerTerms(), 2, -5.25887189160385L, 1.5L, 1, 0},
      {"R152a", R152aPowerTerms(), 6, 0.00463200609308586L, 1, 5, 0},
      {"R152a", R152aPowerTerms(), 7, -0.018469303542179L, 8, 1.9L, 1},
      {"R152a", R152aPowerTerms(), 12, 1.84020254678691e-10L, 25.5L, 3.3L, 1},
      {"R152a", R152aPowerTerms(), 19, 0.0079244330574841L, 6.4L, 4.6L, 2},
      {"R152a", R152aPowerTerms(), 24, 0.00034863054677375L, 20.3L, 11.9L, 5},
      {"R152a", R152aPowerTerms(), 26, -0.0159255383659542L, 29.3L, 4.1L, 6},
      {"R23", R23PowerTerms(), 1, 0.350093635099L, -0.14L, 1, 0},
      {"R23", R23PowerTerms(), 10, -1.18990410423e-6L, 3.25L, 8, 0},
      {"R23", R23PowerTerms(), 11, -0.180609172794L, 5.36L, 1, 2},
      {"R23", R23PowerTerms(), 20, 0.001364756715L, 5.46L, 10, 2},
      {"R23", R23PowerTerms(), 21, -0.00592653649931L, 16.06L, 2, 4},
      {"R23", R23PowerTerms(), 27, -0.0923639585566L, 29.16L, 5, 4},
      {"R125", R125PowerTerms(), 7, -2.147964L, 1, 1, 1},   // term 6 of the other numbering
      {"R125", R125PowerTerms(), 16, 6.83311e-6L, 0.25L, 15, 2},  // term 18 of the other numbering
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fluid) + " term " + std::to_string(row.index));
    ASSERT_LE(row.index, static_cast<int>(row.terms.size()));
    const TPowerTerm& term = row.terms[row.index - 1];
    EXPECT_EQ(term.n, row.n);
    EXPECT_EQ(term.t, row.t);
    EXPECT_EQ(term.d, row.d);
    EXPECT_EQ(term.l, row.l);
  }
  // term counts and groups
  EXPECT_EQ(CarbonDioxidePowerTerms().size(), 34u);
  EXPECT_EQ(CarbonDioxideGaussianTerms().size(), 5u);
  EXPECT_EQ(AmmoniaPowerTerms().size(), 21u);
  EXPECT_EQ(MethanePowerTerms().size() + MethaneGaussianTerms().size(), 40u);
  EXPECT_EQ(NitrogenPowerTerms().size(), 28u);
  EXPECT_EQ(ArgonPowerTerms().size() + ArgonGaussianTerms().size(), 41u);
  EXPECT_EQ(OxygenPowerTerms().size(), 32u);
  EXPECT_EQ(EthanePowerTerms().size(), 32u);
  EXPECT_EQ(AirPowerTerms().size(), 19u);
  EXPECT_EQ(R134aPowerTerms().size(), 21u);
  EXPECT_EQ(R22PowerTerms().size(), 22u);
  EXPECT_EQ(R32PowerTerms().size(), 19u);
  EXPECT_EQ(R152aPowerTerms().size(), 26u);
  EXPECT_EQ(R123PowerTerms().size() + R123ExpMinusOneTerms().size(), 37u);
  EXPECT_EQ(R23PowerTerms().size(), 27u);
  EXPECT_EQ(R125PowerTerms().size(), 18u);
  // argon's Gaussian terms: alpha 20 and epsilon 1 fixed
  const Extended betas[4] = {250, 375, 300, 225}, gammas[4] = {1.11L, 1.14L, 1.17L, 1.11L};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ArgonGaussianTerms()[i].beta, betas[i]);
    EXPECT_EQ(ArgonGaussianTerms()[i].gamma, gammas[i]);
    EXPECT_EQ(ArgonGaussianTerms()[i].alpha, 20);
    EXPECT_EQ(ArgonGaussianTerms()[i].epsilon, 1);
  }
  // oxygen and ethane share the exponent pattern
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(OxygenPowerTerms()[i].t, EthanePowerTerms()[i].t);
    EXPECT_EQ(OxygenPowerTerms()[i].d, EthanePowerTerms()[i].d);
    EXPECT_EQ(OxygenPowerTerms()[i].l, EthanePowerTerms()[i].l);
  }
}

// The one-pass evaluator's derivatives against central differences of its own values, for a table of
// every term type (R152a: real d; R123: exp(-delta^2) - 1 terms; CO2: Gaussian and non-analytic terms).
TEST(HelmholtzFluidTables, DerivativesMatchDifferencesOfTheValues) {
  struct Case {
    const char* name;
    const THelmholtzResidual& residual;
    Extended tau, delta;
  };
  const Case cases[] = {{"CO2 near critical", CarbonDioxideResidual(), 1.02L, 0.9L},
                        {"CO2 liquid", CarbonDioxideResidual(), 1.3L, 2.4L},
                        {"R152a", R152aResidual(), 1.4L, 2.2L},
                        {"R123", R123Residual(), 1.5L, 0.7L},
                        {"methane", MethaneResidual(), 1.1L, 1.2L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPhiValues at, a, b;
    c.residual.Evaluate(c.tau, c.delta, PhiAll, at);
    const Extended h = 1e-6L;
    c.residual.Evaluate(c.tau, c.delta + h, PhiAll, a);
    c.residual.Evaluate(c.tau, c.delta - h, PhiAll, b);
    EXPECT_NEAR(static_cast<double>(at.delta), static_cast<double>((a.phi - b.phi) / (2 * h)), 1e-7);
    EXPECT_NEAR(static_cast<double>(at.deltadelta), static_cast<double>((a.delta - b.delta) / (2 * h)), 1e-6);
    EXPECT_NEAR(static_cast<double>(at.deltatau), static_cast<double>((a.tau - b.tau) / (2 * h)), 1e-6);
    c.residual.Evaluate(c.tau + h, c.delta, PhiAll, a);
    c.residual.Evaluate(c.tau - h, c.delta, PhiAll, b);
    EXPECT_NEAR(static_cast<double>(at.tau), static_cast<double>((a.phi - b.phi) / (2 * h)), 1e-7);
    EXPECT_NEAR(static_cast<double>(at.tautau), static_cast<double>((a.tau - b.tau) / (2 * h)), 1e-6);
  }
}

// ---- Named values of the fluids ----

TEST_F(HelmholtzFluidsTest, NitrogenSaturationPressures) {
  TNitrogen n2;
  EXPECT_NEAR(static_cast<double>(n2.SatPressure(126.193L, 0)), 3397.8, 1e-9);
  EXPECT_NEAR(static_cast<double>(n2.SatPressure(77.35L, 0)), 101.35, 0.01);
  EXPECT_NEAR(static_cast<double>(n2.SatPressure(100, 0)), 778.8, 0.1);
  EXPECT_NEAR(static_cast<double>(n2.SatPressure(63.148L, 0)), 12.52, 0.01);
}

// Air's ancillary saturated densities take their fractional powers from one logarithm and products; they
// are the published forms with the general power to the last digits, from 60 K up to the maxcondentherm.
TEST_F(HelmholtzFluidsTest, PseudoPureAirAncillaryDensitiesMatchTheGeneralPower) {
  TAir_ha air;
  constexpr Extended Tj = 132.6312L, rhoJ = 10.4477L * 28.9586L;
  for (Extended Tk : {60.0L, 65.5L, 78.9L, 90.0L, 100.0L, 110.0L, 120.0L, 128.0L, 131.0L, 132.5L, 132.63L}) {
    const Extended theta = 1 - Tk / Tj;
    const Extended liquid = rhoJ * (1 + 44.3413L * std::pow(theta, 0.65L) - 240.073L * std::pow(theta, 0.85L) +
                                    285.139L * std::pow(theta, 0.95L) - 88.3366L * std::pow(theta, 1.1L) -
                                    0.892181L * std::log(Tk / Tj));
    const Extended vapour = rhoJ * std::exp(-2.0466L * std::pow(theta, 0.41L) - 4.752L * theta -
                                            13.259L * std::pow(theta, 2.8L) - 47.652L * std::pow(theta, 6.5L));
    Extended rhoL = 0, rhoV = 0;
    air.AncillaryDensities(Tk, rhoL, rhoV);
    EXPECT_NEAR(static_cast<double>(rhoL / liquid - 1), 0, 1e-16) << static_cast<double>(Tk);
    EXPECT_NEAR(static_cast<double>(rhoV / vapour - 1), 0, 1e-16) << static_cast<double>(Tk);
  }
}

TEST_F(HelmholtzFluidsTest, PseudoPureAirBubbleAndDewLines) {
  TAir_ha air;
  EXPECT_TRUE(air.PseudoPure);
  EXPECT_NEAR(static_cast<double>(air.BubblePressure(100)), 663.1, 0.05);
  EXPECT_NEAR(static_cast<double>(air.DewPressure(100)), 567.4, 0.05);
  EXPECT_NEAR(static_cast<double>(air.SatPressure(100, 0.5L)),
              static_cast<double>((air.BubblePressure(100) + air.DewPressure(100)) / 2), 1e-12);
  EXPECT_EQ(air.BubblePressure(132.6312L), 3785.02L);
  EXPECT_EQ(air.DewPressure(132.6312L), 3785.02L);
  EXPECT_EQ(air.SatLiquidDensity(140), 10.4477L * 28.9586L);
  EXPECT_NEAR(static_cast<double>(air.SatTemperature(101.325L, 0)), 78.90, 0.01);
  EXPECT_NEAR(static_cast<double>(air.SatTemperature(101.325L, 1)), 81.72, 0.01);
  EXPECT_NEAR(static_cast<double>(air.T_crit()), 132.5306, 1e-12);
  EXPECT_EQ(air.Tc, 132.6312L);
  EXPECT_NEAR(static_cast<double>(air.P_crit()), 3786, 1e-12);
  UnitSettings.MolarUnits = 1;
  EXPECT_NEAR(static_cast<double>(air.v_crit()), 0.0844608861636176, 1e-15);
  // (T, x) moves from the bubble to the dew pressure; a two-phase state from (T, v) is that state
  UnitSettings.MolarUnits = 0;
  const std::vector<Extended> state = State(air, T, 100, X, 0.4L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(state[P]), static_cast<double>(air.SatPressure(100, 0.4L)), 1e-9);
  ClearHelmholtzState();
  const std::vector<Extended> fromVolume = State(air, T, 100, V, state[V]);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(fromVolume[P]), static_cast<double>(air.SatPressure(100, 0.4L)), 1e-9);
  EXPECT_NEAR(static_cast<double>(fromVolume[X]), 0.4, 1e-12);
}

TEST_F(HelmholtzFluidsTest, RefrigerantSaturationValues) {
  TR134a r134a;
  EXPECT_NEAR(static_cast<double>(r134a.SatPressure(374.18L, 0)), 4059, 1e-9);
  EXPECT_NEAR(static_cast<double>(r134a.SatPressure(374.1799L, 0)), 4059, 0.01);
  TR32 r32;
  EXPECT_NEAR(static_cast<double>(r32.SatPressure(351.255L, 0)), 5781.16, 1e-9);
  TMethane methane;
  EXPECT_EQ(methane.SatLiquidDensity(190.564L), 162.66L);
  EXPECT_EQ(methane.SatLiquidDensity(200), 162.66L);
  // surface tension ranges: R134a its own, the others TMin to Tc
  EXPECT_EQ(r134a.SigmaTLow, 170);
  EXPECT_EQ(r134a.SigmaTHigh, 374.1L);
  EXPECT_EQ(r32.SigmaTLow, r32.TMin);
  EXPECT_EQ(r32.SigmaTHigh, r32.Tc);
  TR125 r125;
  EXPECT_EQ(r125.BubblePressure(300), r125.DewPressure(300));
}

TEST_F(HelmholtzFluidsTest, R134aDefaultReferenceIsTheLiquidAt233K) {
  TR134a r134a;
  EXPECT_NEAR(static_cast<double>(Call(r134a, &TPropertyObject::Enthalpy, T, 233.15L, X, 0)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(r134a, &TPropertyObject::Entropy, T, 233.15L, X, 0)), 0, 1e-12);
  EXPECT_EQ(ErrorNumber, 0);
  // any other fluid keeps the equation's own zero under DFT
  TCarbonDioxide co2;
  EXPECT_EQ(SubstanceTable[29].EnthalpyOffset, 0);
}

TEST_F(HelmholtzFluidsTest, ReferenceOptionsSelectTheirStates) {
  SubstanceTable[29].ReferenceState = ReferenceIIR;
  TCarbonDioxide co2;
  EXPECT_NEAR(static_cast<double>(Call(co2, &TPropertyObject::Enthalpy, T, 273.15L, X, 0)), 200, 1e-8);
  EXPECT_NEAR(static_cast<double>(Call(co2, &TPropertyObject::Entropy, T, 273.15L, X, 0)), 1, 1e-10);
  SubstanceTable[28].ReferenceState = ReferenceNBP;
  TNitrogen n2;
  EXPECT_NEAR(static_cast<double>(Call(n2, &TPropertyObject::Enthalpy, P, 101.3L, X, 0)), 0, 1e-8);
  SubstanceTable[47].ReferenceState = ReferenceASH;
  TR134a r134a;
  EXPECT_NEAR(static_cast<double>(Call(r134a, &TPropertyObject::Entropy, T, 233.15L, X, 0)), 0, 1e-10);
  // R123 on the published constants: IIR is the equation's own zero, to the digits of the constants (the
  // equation's own saturated liquid at 273.15 K)
  TR123 r123;
  EXPECT_NEAR(static_cast<double>(Call(r123, &TPropertyObject::Enthalpy, T, 273.15L, X, 0)), 200, 5e-5);
  EXPECT_NEAR(static_cast<double>(Call(r123, &TPropertyObject::Entropy, T, 273.15L, X, 0)), 1, 2e-7);
  EXPECT_EQ(ErrorNumber, 0);
  // options that do not apply: 674
  SubstanceTable[51].ReferenceState = ReferenceIIR;  // methane, Tc 190.564 K
  ErrorNumber = 0;
  TMethane methane;
  EXPECT_EQ(ErrorNumber, msg::ReferenceOptionNotValid);
  EXPECT_EQ(SubstanceTable[51].EnthalpyOffset, 0);
  SubstanceTable[28].ReferenceState = ReferenceASH;  // nitrogen, Tc 126.193 K
  ErrorNumber = 0;
  TNitrogen n2b;
  EXPECT_EQ(ErrorNumber, msg::ReferenceOptionNotValid);
}

// The offsets are solved once per fluid and option: a fluid made again (each call of a problem makes its own
// object) takes the same offsets, a change of option takes the new option's, and an option that does not
// apply is refused every time.
TEST_F(HelmholtzFluidsTest, AFluidMadeAgainKeepsTheOffsetsOfItsOption) {
  SubstanceTable[29].ReferenceState = ReferenceIIR;
  TCarbonDioxide first;
  const Extended iirH = SubstanceTable[29].EnthalpyOffset, iirS = SubstanceTable[29].EntropyOffset;
  SubstanceTable[29].ReferenceState = ReferenceASH;
  TCarbonDioxide second;
  EXPECT_NE(SubstanceTable[29].EnthalpyOffset, iirH);
  EXPECT_NEAR(static_cast<double>(Call(second, &TPropertyObject::Enthalpy, T, 233.15L, X, 0)), 0, 1e-8);
  SubstanceTable[29].ReferenceState = ReferenceIIR;
  TCarbonDioxide third;
  EXPECT_EQ(SubstanceTable[29].EnthalpyOffset, iirH);
  EXPECT_EQ(SubstanceTable[29].EntropyOffset, iirS);
  EXPECT_NEAR(static_cast<double>(Call(third, &TPropertyObject::Enthalpy, T, 273.15L, X, 0)), 200, 1e-8);
  // made again right after, with the row's offsets cleared in between, and after another fluid
  SubstanceTable[29].EnthalpyOffset = 0;
  SubstanceTable[29].EntropyOffset = 0;
  TCarbonDioxide fourth;
  EXPECT_EQ(SubstanceTable[29].EnthalpyOffset, iirH);
  EXPECT_EQ(SubstanceTable[29].EntropyOffset, iirS);
  SubstanceTable[28].ReferenceState = ReferenceNBP;
  TNitrogen nitrogen;
  const Extended nbpH = SubstanceTable[28].EnthalpyOffset;
  TCarbonDioxide fifth;
  EXPECT_EQ(SubstanceTable[29].EnthalpyOffset, iirH);
  EXPECT_EQ(SubstanceTable[28].EnthalpyOffset, nbpH);
  SubstanceTable[29].ReferenceState = ReferenceASH;
  TCarbonDioxide sixth;
  EXPECT_NEAR(static_cast<double>(Call(sixth, &TPropertyObject::Enthalpy, T, 233.15L, X, 0)), 0, 1e-8);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SubstanceTable[51].ReferenceState = ReferenceIIR;  // methane, Tc 190.564 K
    ErrorNumber = 0;
    TMethane methane;
    EXPECT_EQ(ErrorNumber, msg::ReferenceOptionNotValid);
    EXPECT_EQ(SubstanceTable[51].EnthalpyOffset, 0);
  }
  ErrorNumber = 0;
}

// An object answers a repeated call from the state it solved last: the state must be the one a fresh
// object solves, in the units of the call, and nothing that failed or changed may come back from it.
TEST_F(HelmholtzFluidsTest, RepeatedCallsGiveTheStateAFreshSolveGives) {
  struct Case {
    int kind1;
    Extended value1;
    int kind2;
    Extended value2;
  };
  // liquid, vapour and supercritical (T, P), a two-phase (T, x), a liquid (P, h) and a vapour (P, s) flash
  TR134a reused;
  const Extended liquidH = State(reused, T, 280, P, 1000)[H];
  const Extended vapourS = State(reused, T, 300, P, 100)[S];
  ASSERT_EQ(ErrorNumber, 0);
  const Case cases[] = {{T, 280, P, 1000}, {T, 300, P, 100},   {T, 420, P, 5000},
                        {T, 290, X, 0.4L}, {P, 1000, H, liquidH}, {P, 100, S, vapourS}};
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << " kinds " << c.kind1 << "," << c.kind2);
      TR134a fresh;
      ClearHelmholtzState();
      ErrorNumber = 0;
      const std::vector<Extended> expected = State(fresh, c.kind1, c.value1, c.kind2, c.value2);
      ASSERT_EQ(ErrorNumber, 0);
      // twice in a row on the same object, the global state cleared in between as a recompile does
      for (int again = 0; again < 2; ++again) {
        ClearHelmholtzState();
        EXPECT_EQ(State(reused, c.kind1, c.value1, c.kind2, c.value2), expected);
        EXPECT_EQ(ErrorNumber, 0);
      }
    }
  }

  // the same numbers in other units are another state, converted back into those units
  ClearHelmholtzState();
  ErrorNumber = 0;
  const std::vector<Extended> kelvin = State(reused, T, 170, P, 100);  // liquid
  UnitSettings.TemperatureUnit = 0;                                    // Celsius
  const std::vector<Extended> celsius = State(reused, T, 170, P, 100);  // vapour at 443.15 K
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(celsius[T]), 170, 1e-9);
  EXPECT_GT(celsius[V], 100 * kelvin[V]);
  UnitSettings.TemperatureUnit = 1;
  EXPECT_EQ(State(reused, T, 170, P, 100), kelvin);

  // a call that fails after a success reports its message and leaves no state of the earlier call
  ClearHelmholtzState();
  ErrorNumber = 0;
  State(reused, T, 5000, P, 100);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(HelmholtzState[T], 999);
  ErrorNumber = 0;
  EXPECT_EQ(State(reused, T, 170, P, 100), kelvin);
}

// A call asked again and again (a solver evaluates its line several times at the same values) is
// answered without solving; each answer must be the one a fresh object gives at that moment, whatever
// changed in between: the reference offsets, the global state another object left, a pending error.
TEST_F(HelmholtzFluidsTest, ManyRepeatsAnswerAsAFreshObjectDoes) {
  // the answer of a fresh object and its error number, from the same global state as the repeat
  const auto fresh = [](Operation op, int kind1, Extended value1, int kind2, Extended value2, std::int32_t entry) {
    const std::array<Extended, 12> saved = HelmholtzState;
    TR134a object;
    ErrorNumber = entry;
    const Extended value = Call(object, op, kind1, value1, kind2, value2);
    const std::pair<Extended, std::int32_t> answer{value, ErrorNumber};
    HelmholtzState = saved;
    return answer;
  };
  const auto repeat = [](TPropertyObject& object, Operation op, int kind1, Extended value1, int kind2,
                         Extended value2, std::int32_t entry) {
    ErrorNumber = entry;
    const Extended value = Call(object, op, kind1, value1, kind2, value2);
    return std::pair<Extended, std::int32_t>{value, ErrorNumber};
  };
  TR134a object;
  // (T, P): four calls in a row, the last ones answered from the kept answer
  for (int again = 0; again < 4; ++again) {
    const auto expected = fresh(&TPropertyObject::Enthalpy, T, 300, P, 500, 0);
    EXPECT_EQ(repeat(object, &TPropertyObject::Enthalpy, T, 300, P, 500, 0), expected) << again;
  }
  // the reference offset of the fluid's row moves: the next repeat converts with the new one
  TSubstanceInfo& row = SubstanceTable[static_cast<std::size_t>(object.FluidRow)];
  // (a fresh object would set the row's offsets again, so the repeat is set beside the answer before)
  const auto unshifted = repeat(object, &TPropertyObject::Enthalpy, T, 300, P, 500, 0);
  const Extended offset = row.EnthalpyOffset;
  row.EnthalpyOffset = offset + 10;
  EXPECT_NEAR(static_cast<double>(repeat(object, &TPropertyObject::Enthalpy, T, 300, P, 500, 0).first),
              static_cast<double>(unshifted.first - 10), 1e-9);
  row.EnthalpyOffset = offset;
  EXPECT_EQ(repeat(object, &TPropertyObject::Enthalpy, T, 300, P, 500, 0), unshifted);
  // an error pending when the call comes is handled as the whole solve handles it
  for (const std::int32_t entry : {msg::TemperatureOutRangeAllowable, -1}) {
    const auto expected = fresh(&TPropertyObject::Enthalpy, T, 300, P, 500, entry);
    EXPECT_EQ(repeat(object, &TPropertyObject::Enthalpy, T, 300, P, 500, entry), expected) << entry;
  }
  ErrorNumber = 0;

  // (P, h): the object's own answer again (its Newton steps started from the state it solved before,
  // so a fresh object may differ in the last digits), the global state cleared in between or not
  const Extended h = Call(object, &TPropertyObject::Enthalpy, T, 300, P, 500);
  ClearHelmholtzState();  // else the (T, P) state just left there answers
  const auto first = repeat(object, &TPropertyObject::Temperature, P, 500, H, h, 0);
  ASSERT_EQ(first.second, 0);
  for (int again = 0; again < 4; ++again) {
    if (again % 2 == 0) ClearHelmholtzState();
    EXPECT_EQ(repeat(object, &TPropertyObject::Temperature, P, 500, H, h, 0), first) << again;
  }
  // The global state is looked up first, for the same inputs only: the state another object left there
  // is the answer then (as the whole solve gives it), and a state of other inputs, even 5E-10 away, is
  // not taken.
  TR134a other;
  const Extended otherT = Call(other, &TPropertyObject::Temperature, P, 500, H, h + 5e-10L);
  ASSERT_EQ(ErrorNumber, 0);
  ASSERT_NE(otherT, first.first);
  EXPECT_EQ(repeat(object, &TPropertyObject::Temperature, P, 500, H, h, 0), first);
  HelmholtzState[T] = otherT;
  HelmholtzState[H] = h;
  EXPECT_EQ(repeat(object, &TPropertyObject::Temperature, P, 500, H, h, 0), std::make_pair(otherT, 0));
  Call(other, &TPropertyObject::Temperature, P, 500, H, h + 1e-3L);
  EXPECT_EQ(repeat(object, &TPropertyObject::Temperature, P, 500, H, h, 0), first);
  EXPECT_EQ(repeat(object, &TPropertyObject::Temperature, P, 500, H, h, 0), first);
  ErrorNumber = 0;
}

// The compile's check of a call solves nothing: a valid pair leaves the error number clear (a warning
// pending before included), an invalid one gives its message, and the object then solves as a fresh one.
TEST_F(HelmholtzFluidsTest, ACheckOfACallSolvesNothingAndReportsABadPair) {
  TR134a checked;
  checked.CheckOnly = 1;
  struct Case {
    int dependent, kind1, kind2;
    std::int32_t error;
  };
  const Case cases[] = {{H, T, P, 0},
                        {T, P, H, 0},
                        {H, T, T, msg::IndependentVariablesIdenticalThermodynamic},
                        {H, H, P, msg::OneIndependentVariablesSame},
                        {H, T, 9, msg::ImproperPropertyIndicatorEncountered}};
  const Operation ops[8] = {nullptr, &TPropertyObject::Temperature, nullptr, &TPropertyObject::Enthalpy};
  for (const Case& c : cases) {
    for (const std::int32_t pending : {0, -1}) {
      ErrorNumber = pending;
      Call(checked, ops[c.dependent], c.kind1, 300, c.kind2, 500);
      EXPECT_EQ(ErrorNumber, c.error) << c.dependent << " " << c.kind1 << " " << c.kind2 << " " << pending;
    }
  }
  ErrorNumber = 0;
  checked.CheckOnly = 0;
  TR134a fresh;
  ClearHelmholtzState();
  const Extended expected = Call(fresh, &TPropertyObject::Enthalpy, T, 300, P, 500);
  ClearHelmholtzState();
  EXPECT_EQ(Call(checked, &TPropertyObject::Enthalpy, T, 300, P, 500), expected);
  EXPECT_EQ(ErrorNumber, 0);
}

// The refined saturated densities come back unchanged for a temperature asked again, and a new
// temperature in between does not leak into them.
TEST_F(HelmholtzFluidsTest, RefinedSaturatedDensitiesRepeatExactly) {
  const Extended temperatures[] = {250, 250, 300, 250, 340.5L, 340.5L, 300};
  TR134a reused;
  for (Extended t : temperatures) {
    SCOPED_TRACE(static_cast<double>(t));
    TR134a fresh;
    EXPECT_EQ(reused.SatLiquidDensity(t), fresh.SatLiquidDensity(t));
    EXPECT_EQ(reused.SatVaporDensity(t), fresh.SatVaporDensity(t));
    EXPECT_GT(reused.SatLiquidDensity(t), reused.SatVaporDensity(t));
  }
}

TEST_F(HelmholtzFluidsTest, AliasesShareTheClassAndTheRow) {
  for (auto [alias, name] : {std::pair{"R717", "AMMONIA"}, std::pair{"R744", "CARBONDIOXIDE"}}) {
    SCOPED_TRACE(alias);
    const std::unique_ptr<TPropertyObject> ownerA = CreateSubstanceObject(FindSubstanceRow(alias));
    const std::unique_ptr<TPropertyObject> ownerB = CreateSubstanceObject(FindSubstanceRow(name));
    TPropertyObject* a = ownerA.get();
    TPropertyObject* b = ownerB.get();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->ClassName(), b->ClassName());
    EXPECT_EQ(static_cast<THelmholtzFluid*>(a)->FluidRow, static_cast<THelmholtzFluid*>(b)->FluidRow);
    const Extended ha = Call(*a, &TPropertyObject::Enthalpy, T, 300, P, 500);
    ClearHelmholtzState();
    const Extended hb = Call(*b, &TPropertyObject::Enthalpy, T, 300, P, 500);
    EXPECT_EQ(ha, hb);
    EXPECT_EQ(ErrorNumber, 0);
  }
}

// ---- Transport messages ----

TEST_F(HelmholtzFluidsTest, CarbonDioxideTransportRanges) {
  TCarbonDioxide co2;
  EXPECT_EQ(co2.ViscosityCorrelation(10, 1600), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(MessageParams[1], "200 K <= T <= 1500 K");
  ErrorNumber = 0;
  EXPECT_GT(Call(co2, &TPropertyObject::Conductivity, T, 1000, P, 1000), 0);
  EXPECT_EQ(ErrorNumber, 0);
  ClearHelmholtzState();
  EXPECT_EQ(Call(co2, &TPropertyObject::Conductivity, T, 1000.1L, P, 1000), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(MessageParams[1], "200 K <= T <= 1000 K");
  ErrorNumber = 0;
  EXPECT_EQ(Call(co2, &TPropertyObject::Viscosity, T, 400, P, 150000), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable);
  EXPECT_EQ(MessageParams[1], "P <= 100 MPa");
  ErrorNumber = 0;
  EXPECT_EQ(Call(co2, &TPropertyObject::Viscosity, T, 250, X, 0.5L), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  EXPECT_EQ(MessageParams[1], "Viscosity");
  // a saturated liquid conductivity is taken just above the saturation pressure
  ErrorNumber = 0;
  EXPECT_GT(Call(co2, &TPropertyObject::Conductivity, T, 250, X, 0), 0.1L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(HelmholtzFluidsTest, CarbonDioxideResidualTermSelectors) {
  TCarbonDioxide co2;
  EXPECT_EQ(co2.ResidualTerm(0, 1.1L, 0.8L), co2.PhiR(1.1L, 0.8L));
  EXPECT_EQ(co2.ResidualTerm(1, 1.1L, 0.8L), co2.dPhiRdTau(1.1L, 0.8L));
  EXPECT_EQ(co2.ResidualTerm(2, 1.1L, 0.8L), co2.dPhiRdDelta(1.1L, 0.8L));
  EXPECT_EQ(co2.ResidualTerm(3, 1.1L, 0.8L), 0);
}

TEST_F(HelmholtzFluidsTest, ArgonTransportOfSaturatedAndTwoPhaseStates) {
  TArgon argon;
  EXPECT_EQ(Call(argon, &TPropertyObject::Viscosity, T, 120, X, 0.5L), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  ErrorNumber = 0;
  EXPECT_GT(Call(argon, &TPropertyObject::Viscosity, T, 120, X, 0), 0);
  EXPECT_GT(Call(argon, &TPropertyObject::Conductivity, T, 120, X, 0.999L), 0);
  EXPECT_EQ(ErrorNumber, 0);
  argon.CheckOnly = 1;
  EXPECT_EQ(Call(argon, &TPropertyObject::Viscosity, T, 120, P, 100), NotAvailable);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(HelmholtzFluidsTest, TransportFamilyMessages) {
  TNitrogen n2;
  EXPECT_EQ(Call(n2, &TPropertyObject::Conductivity, T, 90, X, 0.5L), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  EXPECT_EQ(MessageParams[1], "Conductivity");
  ErrorNumber = 0;
  // saturated liquid and vapour are accepted
  EXPECT_GT(Call(n2, &TPropertyObject::Viscosity, T, 90, X, 0), 0);
  EXPECT_GT(Call(n2, &TPropertyObject::Viscosity, T, 90, X, 1), 0);
  EXPECT_EQ(ErrorNumber, 0);
  // reduced density above 2.6 (viscosity) and 2.8 (conductivity) on the vapour side
  const Extended vc = n2.vc;
  EXPECT_EQ(Call(n2, &TPropertyObject::Viscosity, T, 300, V, vc / 2.7L), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable);
  EXPECT_EQ(MessageParams[1], "reduced density < 2.6");
  ErrorNumber = 0;
  EXPECT_GT(Call(n2, &TPropertyObject::Conductivity, T, 300, V, vc / 2.7L), 0);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Call(n2, &TPropertyObject::Conductivity, T, 300, V, vc / 2.9L), -1);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeConductivity);
  // a vapour outside the dilute-gas range
  ErrorNumber = 0;
  EXPECT_EQ(Call(n2, &TPropertyObject::Viscosity, T, 1500, P, 100), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
}

TEST_F(HelmholtzFluidsTest, RefrigerantTransportSidesAndBases) {
  TR134a r134a;
  // compressed liquid far below the fluid's normal range still gets hard-sphere values
  EXPECT_GT(Call(r134a, &TPropertyObject::Viscosity, T, 180, P, 1000), 0);
  EXPECT_EQ(ErrorNumber, 0);
  // saturated vapour keeps quality 1 after the call
  EXPECT_GT(Call(r134a, &TPropertyObject::Viscosity, T, 300, X, 1), 0);
  EXPECT_EQ(HelmholtzState[X], 1);
  // both bases give the same property
  for (Operation op : {&TPropertyObject::Viscosity, &TPropertyObject::Conductivity}) {
    ClearHelmholtzState();
    const Extended mass = Call(r134a, op, T, 280, P, 1000);
    UnitSettings.MolarUnits = 1;
    ClearHelmholtzState();
    const Extended molar = Call(r134a, op, T, 280, P, 1000);
    UnitSettings.MolarUnits = 0;
    EXPECT_NEAR(static_cast<double>(molar / mass), 1, 1e-12);
  }
  TR23 r23;
  TR125 r125;
  for (TPropertyObject* f : {static_cast<TPropertyObject*>(&r23), static_cast<TPropertyObject*>(&r125)}) {
    EXPECT_GT(Call(*f, &TPropertyObject::Conductivity, T, 250, X, 0), 0);
    EXPECT_GT(Call(*f, &TPropertyObject::Viscosity, T, 250, X, 1), 0);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_EQ(Call(*f, &TPropertyObject::Viscosity, T, 250, X, 0.5L), NotAvailable);
    EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
    ErrorNumber = 0;
  }
}

// Inputs that are not numbers or lie far outside the equation give a message, never a NaN or a hang.
TEST_F(HelmholtzFluidsTest, BadInputsGiveMessages) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  std::vector<std::unique_ptr<THelmholtzFluid>> fluids;
  fluids.emplace_back(new TCarbonDioxide);
  fluids.emplace_back(new TR134a);
  fluids.emplace_back(new TAir_ha);
  fluids.emplace_back(new TArgon);
  fluids.emplace_back(new TR23);
  struct Input {
    int k1;
    Extended v1;
    int k2;
    Extended v2;
  };
  const Input inputs[] = {{T, nan, P, 100},  {T, 300, P, nan}, {P, inf, H, 100}, {T, 1e6L, P, 100},
                          {T, 300, P, -5},   {P, 100, S, nan}, {T, 300, X, 2},
                          {P, 1e12L, X, 0}, {T, -inf, V, 1}};
  for (auto& fluid : fluids) {
    for (const Input& in : inputs) {
      SCOPED_TRACE(std::string(fluid->ClassName()) + " " + std::to_string(in.k1) + "," + std::to_string(in.k2));
      ErrorNumber = 0;
      ClearHelmholtzState();
      const Extended value = Call(*fluid, &TPropertyObject::Volume, in.k1, in.v1, in.k2, in.v2);
      EXPECT_GT(ErrorNumber, 0);
      EXPECT_FALSE(std::isnan(value));
    }
  }
}

// ---- Round trips ----

// True when the T-P states of the isotherm at T, from 1E-3 kPa to the equation's upper pressure, cross the
// value target of the property kind between two pressures that do not enclose Pref (the state itself).
bool SecondStateOnIsotherm(THelmholtzFluid& fluid, Extended Tk, int kind, Extended target, Extended Pref) {
  static const Operation ops[6] = {nullptr, nullptr, nullptr, &TPropertyObject::Enthalpy, &TPropertyObject::IntEnergy,
                                   &TPropertyObject::Entropy};
  constexpr int n = 400;
  Extended previousP = 0, previous = 0;
  bool found = false;
  for (int i = 0; i <= n && !found; ++i) {
    const Extended Pk = 1e-3L * std::pow(fluid.PMax / 1e-3L, Extended(i) / n);
    ClearHelmholtzState();
    ErrorNumber = 0;
    const Extended value = Call(fluid, ops[kind], T, Tk, P, Pk);
    if (ErrorNumber != 0) continue;  // on the saturation line
    const Extended d = value - target;
    if (previousP > 0 && (d == 0 || (d < 0) != (previous < 0)) && !(previousP <= Pref && Pref <= Pk)) found = true;
    previousP = Pk;
    previous = d;
  }
  ErrorNumber = 0;
  return found;
}

struct TRoundTrip {
  const char* name;
  std::function<std::unique_ptr<THelmholtzFluid>()> make;
  int kind1;
  Extended value1;
  int kind2;
  Extended value2;
  bool liquid;
};

template <typename Fluid>
std::function<std::unique_ptr<THelmholtzFluid>()> Make() {
  return [] { return std::unique_ptr<THelmholtzFluid>(new Fluid); };
}

TEST_F(HelmholtzFluidsTest, EveryPairSolvesBackToTheSameState) {
  const TRoundTrip starts[] = {
      {"CO2 liquid", Make<TCarbonDioxide>(), T, 260, P, 5000, true},
      {"CO2 vapour", Make<TCarbonDioxide>(), T, 280, P, 1000, false},
      {"CO2 supercritical", Make<TCarbonDioxide>(), T, 350, P, 10000, false},
      {"CO2 two-phase", Make<TCarbonDioxide>(), T, 270, X, 0.3L, false},
      {"nitrogen liquid", Make<TNitrogen>(), T, 90, P, 2000, true},
      {"nitrogen gas", Make<TNitrogen>(), T, 300, P, 500, false},
      {"nitrogen two-phase", Make<TNitrogen>(), T, 100, X, 0.3L, false},
      {"R134a liquid", Make<TR134a>(), T, 280, P, 1000, true},
      {"R134a vapour", Make<TR134a>(), T, 320, P, 500, false},
      {"R134a two-phase", Make<TR134a>(), T, 270, X, 0.3L, false},
      {"air gas", Make<TAir_ha>(), T, 300, P, 1000, false},
      {"air liquid", Make<TAir_ha>(), T, 80, P, 2000, true},
      {"methane gas", Make<TMethane>(), T, 250, P, 3000, false},
      {"methane two-phase", Make<TMethane>(), T, 150, X, 0.3L, false},
      {"ammonia liquid", Make<TAmmonia>(), T, 300, P, 2000, true},
      {"ammonia two-phase", Make<TAmmonia>(), T, 300, X, 0.3L, false},
      {"argon gas", Make<TArgon>(), T, 200, P, 2000, false},
      {"argon two-phase", Make<TArgon>(), T, 120, X, 0.3L, false},
      {"oxygen liquid", Make<TOxygen>(), T, 100, P, 1000, true},
      {"oxygen gas", Make<TOxygen>(), T, 250, P, 1000, false},
      {"ethane gas", Make<TEthane>(), T, 350, P, 3000, false},
      {"ethane two-phase", Make<TEthane>(), T, 250, X, 0.3L, false},
      {"R22 vapour", Make<TR22>(), T, 300, P, 500, false},
      {"R22 two-phase", Make<TR22>(), T, 280, X, 0.3L, false},
      {"R32 liquid", Make<TR32>(), T, 280, P, 2000, true},
      {"R32 two-phase", Make<TR32>(), T, 280, X, 0.3L, false},
      {"R152a vapour", Make<TR152a>(), T, 330, P, 300, false},
      {"R152a two-phase", Make<TR152a>(), T, 300, X, 0.3L, false},
      {"R123 liquid", Make<TR123>(), T, 300, P, 500, true},
      {"R123 two-phase", Make<TR123>(), T, 350, X, 0.3L, false},
      {"R23 gas", Make<TR23>(), T, 320, P, 3000, false},
      {"R23 two-phase", Make<TR23>(), T, 250, X, 0.3L, false},
      {"R125 liquid", Make<TR125>(), T, 280, P, 2000, true},
      {"R125 two-phase", Make<TR125>(), T, 280, X, 0.3L, false},
      {"helium liquid", Make<THelium>(), T, 3, P, 100, true},
      {"helium gas", Make<THelium>(), T, 20, P, 500, false},
      {"helium two-phase", Make<THelium>(), T, 4, X, 0.3L, false},
      {"propane liquid", Make<TPropane>(), T, 250, P, 2000, true},
      {"propane vapour", Make<TPropane>(), T, 350, P, 500, false},
      {"propane two-phase", Make<TPropane>(), T, 300, X, 0.3L, false},
      {"isobutane liquid", Make<TIsobutane>(), T, 300, P, 1000, true},
      {"isobutane supercritical", Make<TIsobutane>(), T, 450, P, 5000, false},
      {"isobutane two-phase", Make<TIsobutane>(), T, 320, X, 0.3L, false},
      {"n-butane vapour", Make<TnButane>(), T, 400, P, 500, false},
      {"n-butane two-phase", Make<TnButane>(), T, 350, X, 0.3L, false},
      {"neon liquid", Make<TNeon>(), T, 30, P, 1000, true},
      {"neon two-phase", Make<TNeon>(), T, 35, X, 0.3L, false},
      {"ethylene vapour", Make<TEthylene>(), T, 300, P, 1000, false},
      {"ethylene two-phase", Make<TEthylene>(), T, 250, X, 0.3L, false},
      {"methanol liquid", Make<TMethanol>(), T, 320, P, 1000, true},
      {"methanol two-phase", Make<TMethanol>(), T, 450, X, 0.3L, false},
      {"n-pentane vapour", Make<TnPentane>(), T, 450, P, 500, false},
      {"n-pentane two-phase", Make<TnPentane>(), T, 400, X, 0.3L, false},
      {"cyclohexane liquid", Make<TCyclohexane>(), T, 350, P, 1000, true},
      {"cyclohexane two-phase", Make<TCyclohexane>(), T, 450, X, 0.3L, false},
      {"isopentane vapour", Make<TIsopentane>(), T, 420, P, 300, false},
      {"isopentane two-phase", Make<TIsopentane>(), T, 350, X, 0.3L, false},
      {"RC318 liquid", Make<TRC318>(), T, 300, P, 1000, true},
      {"RC318 two-phase", Make<TRC318>(), T, 330, X, 0.3L, false},
      {"n-hexane vapour", Make<TnHexane>(), T, 480, P, 300, false},
      {"n-hexane two-phase", Make<TnHexane>(), T, 400, X, 0.3L, false},
      {"propylene liquid", Make<TPropylene>(), T, 250, P, 2000, true},
      {"propylene two-phase", Make<TPropylene>(), T, 300, X, 0.3L, false},
      {"hydrogen gas", Make<THydrogen>(), T, 100, P, 1000, false},
      {"hydrogen two-phase", Make<THydrogen>(), T, 25, X, 0.3L, false},
      {"carbon monoxide liquid", Make<TCarbonMonoxide>(), T, 90, P, 1000, true},
      {"carbon monoxide two-phase", Make<TCarbonMonoxide>(), T, 110, X, 0.3L, false},
      {"xenon liquid", Make<TXenon>(), T, 200, P, 2000, true},
      {"xenon supercritical", Make<TXenon>(), T, 400, P, 10000, false},
      {"xenon two-phase", Make<TXenon>(), T, 250, X, 0.3L, false},
  };
  for (const TRoundTrip& start : starts) {
    SCOPED_TRACE(start.name);
    std::unique_ptr<THelmholtzFluid> fluid = start.make();
    ClearHelmholtzState();
    ErrorNumber = 0;
    const std::vector<Extended> reference = State(*fluid, start.kind1, start.value1, start.kind2, start.value2);
    ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
    const bool twoPhase = reference[X] >= 0 && reference[X] <= 1;
    if (!twoPhase) {
      EXPECT_EQ(reference[X], start.liquid ? -100 : 100);
    }
    for (int a = T; a <= X; ++a) {
      for (int b = a + 1; b <= X; ++b) {
        if (a == H && b == U) continue;              // not a valid pair (message 212)
        if (b == X && !twoPhase) continue;           // quality of a single-phase state is only a code
        if (a == T && b == P && twoPhase) continue;  // on the saturation line: message 204
        // (T, h) of a compressed liquid above the saturated liquid's enthalpy also names a two-phase
        // state at that temperature; the pair is reported (message 206, checked on water)
        if (a == T && b == H && start.liquid) continue;
        // a pseudo-pure two-phase state has the dew pressure whatever its quality: (P, x) and (T, P) name
        // the dew line, not the state
        SCOPED_TRACE(std::string(1, "?TPhusvx"[a]) + "-" + "?TPhusvx"[b]);
        ClearHelmholtzState();
        ErrorNumber = 0;
        const std::vector<Extended> solved = State(*fluid, a, reference[a], b, reference[b]);
        // Known limit: (h, s) of a compressed liquid, where s hardly changes with P, may not converge
        // (air, ammonia, oxygen and R32 at these states); the solver then reports 217 naming both inputs.
        if (start.liquid && a == H && b == S && ErrorNumber == msg::ThermodynamicFunctionCallNotConverge) continue;
        // (T, h), (T, u) or (T, s) that a second state of the isotherm below the equation's upper pressure
        // also has (a wet state of low quality and a compressed liquid, or a gas and a dense state): the
        // pair names two states and is reported (206); the T-P states of the isotherm show the second one
        if (a == T && b >= H && b <= S && ErrorNumber == msg::StateNotDeterminedCompressed) {
          EXPECT_TRUE(SecondStateOnIsotherm(*fluid, reference[T], b, reference[b], reference[P]));
          continue;
        }
        ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
        // (h, s) and (u, s) of a liquid fix P only loosely: s changes little with P there
        const bool loose = start.liquid && b == S && (a == H || a == U);
        EXPECT_NEAR(static_cast<double>(solved[T]), static_cast<double>(reference[T]), loose ? 2e-2 : 1e-3);
        EXPECT_LE(std::fabs(solved[P] / reference[P] - 1), loose ? 2e-2L : 1e-4L);
        if (twoPhase)
          EXPECT_NEAR(static_cast<double>(solved[X]), static_cast<double>(reference[X]), 1e-4);
        else
          EXPECT_EQ(solved[X], reference[X]);
      }
    }
  }
}

}  // namespace
}  // namespace qor
