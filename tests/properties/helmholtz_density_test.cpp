// The T-P solves of the Helmholtz fluids: the Newton steps in the density reach the state the density
// secant reaches, over a table of states of each fluid (compressed and subcooled liquid, liquid and
// vapour 0.1 % off the saturation pressure, the same near the critical temperature, dilute vapour,
// supercritical states around and far from the critical point, hot gas); the same inputs give the same
// state bit for bit whatever the object solved before; and where the Newton steps do not get there
// (misleading slopes, a pseudo-pure liquid between its bubble and dew pressures, a fluid without an
// analytic slope) the secant answers alone, with the state it gives without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/helmholtz/alkane_fluids.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/helmholtz/water_iapws95.h"
#include "helmholtz_test_support.h"

namespace qor {
namespace {

using testing_support::InternalUnits;

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;

struct TDensityFluid {
  const char* name;
  int row;
  std::function<std::unique_ptr<THelmholtzFluid>()> make;
};

void PrintTo(const TDensityFluid& fluid, std::ostream* out) { *out << fluid.name; }

template <typename Fluid>
std::function<std::unique_ptr<THelmholtzFluid>()> Maker() {
  return [] { return std::unique_ptr<THelmholtzFluid>(new Fluid); };
}

const std::vector<TDensityFluid>& DensityFluids() {
  static const std::vector<TDensityFluid> fluids = {
      {"Steam_IAPWS", 56, Maker<TSteam_IAPWS>()}, {"CarbonDioxide", 29, Maker<TCarbonDioxide>()},
      {"R134a", 47, Maker<TR134a>()},             {"Air_ha", 74, Maker<TAir_ha>()},
      {"Propane", 52, Maker<TPropane>()},         {"Nitrogen", 28, Maker<TNitrogen>()},
      {"Ammonia", 50, Maker<TAmmonia>()},         {"R22", 57, Maker<TR22>()},
      {"R23", 49, Maker<TR23>()},                 {"Methanol", 64, Maker<TMethanol>()},
  };
  return fluids;
}

// The solved state of a call (entries 1 to 7 of HelmholtzState) and the error number it left.
struct TSolved {
  Extended state[8] = {};
  std::int32_t error = 0;
};

TSolved SolveTP(THelmholtzFluid& fluid, Extended Tk, Extended Pk) {
  ClearHelmholtzState();
  ErrorNumber = 0;
  fluid.InputCount = 2;
  fluid.InputKinds = {T, P, 0};
  fluid.Enthalpy(TPropertyInputs{Tk, Pk, 0});
  TSolved solved;
  for (int k = T; k <= X; ++k) solved.state[k] = HelmholtzState[k];
  solved.error = ErrorNumber;
  ErrorNumber = 0;
  return solved;
}

struct TTableState {
  std::string where;
  Extended T = 0, P = 0;
};

// The table of one fluid, placed by its own constants. Below Tc the liquid states lie above the bubble
// pressure and the vapour states below the dew pressure (the two differ for a pseudo-pure fluid).
std::vector<TTableState> TableOf(THelmholtzFluid& f) {
  const Extended Tc = f.Tc, Pc = f.Pc, THot = 0.95L * f.TMax;
  const Extended PTop = std::min(5 * Pc, 0.5L * f.PMax);
  const Extended Tcold = f.TMin + 0.3L * (Tc - f.TMin), Twarm = f.TMin + 0.7L * (Tc - f.TMin);
  const Extended Tnear = 0.99L * Tc;
  return {
      {"compressed liquid", Twarm, PTop},
      {"subcooled liquid at low pressure", Tcold, 1.5L * f.BubblePressure(Tcold)},
      {"liquid 0.1 % above the bubble pressure", Twarm, 1.001L * f.BubblePressure(Twarm)},
      {"vapour 0.1 % below the dew pressure", Twarm, 0.999L * f.DewPressure(Twarm)},
      {"liquid 0.1 % above the bubble pressure at 0.99 Tc", Tnear, 1.001L * f.BubblePressure(Tnear)},
      {"vapour 0.1 % below the dew pressure at 0.99 Tc", Tnear, 0.999L * f.DewPressure(Tnear)},
      {"dilute vapour", Tcold, 0.01L * f.DewPressure(Tcold)},
      {"liquid above the critical pressure", Twarm, 1.2L * Pc},
      {"just below Tc above Pc", 0.999L * Tc, 1.5L * Pc},
      {"just above the critical point", 1.001L * Tc, 1.001L * Pc},
      {"supercritical at the critical pressure", 1.01L * Tc, Pc},
      {"supercritical gas below Pc", 1.03L * Tc, 0.98L * Pc},
      {"dense supercritical", 1.01L * Tc, std::min(3 * Pc, 0.5L * f.PMax)},
      {"hot gas", std::min(3 * Tc, THot), 0.05L * Pc},
      {"hot dense gas", THot, PTop},
  };
}

class HelmholtzDensityTest : public ::testing::TestWithParam<TDensityFluid> {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = InternalUnits();
    SubstanceTable[GetParam().row] = TSubstanceInfo{};
    SubstanceTable[GetParam().row].Name = GetParam().name;
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
  void TearDown() override {
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
};

// The secant stops at a density whose pressure lies within 1E-7 kPa of P, the Newton steps at the root
// to the rounding: every entry of the two states differs by at most its slope along the isotherm times
// 2E-7 kPa (with a margin), and the Newton state's own pressure meets P far more closely.
TEST_P(HelmholtzDensityTest, NewtonStepsReachTheStateOfTheDensitySecant) {
  auto secant = GetParam().make();
  secant->NewtonDensities = false;
  for (const TTableState& g : TableOf(*secant)) {
    const std::string where = std::string(GetParam().name) + ", " + g.where;
    const TSolved bySecant = SolveTP(*secant, g.T, g.P);
    ASSERT_EQ(bySecant.error, 0) << where;
    auto fresh = GetParam().make();
    const TSolved byNewton = SolveTP(*fresh, g.T, g.P);
    ASSERT_EQ(byNewton.error, 0) << where;
    EXPECT_EQ(fresh->NewtonDensityCount, 1) << where;
    EXPECT_EQ(secant->NewtonDensityCount, 0) << where;
    EXPECT_EQ(byNewton.state[X], bySecant.state[X]) << where;
    // slopes of the entries along the isotherm, from T-P solves 0.01 % to either side
    const Extended dP = 1e-4L * g.P;
    const TSolved above = SolveTP(*fresh, g.T, g.P + dP), below = SolveTP(*fresh, g.T, g.P - dP);
    ASSERT_EQ(above.error, 0) << where;
    ASSERT_EQ(below.error, 0) << where;
    std::ostringstream report;
    for (int k = T; k <= V; ++k) {
      const Extended slope = (above.state[k] - below.state[k]) / (2 * dP);
      const Extended allowed =
          std::fabs(slope) * 2.2e-7L + 1e-13L * std::max<Extended>(1, std::fabs(bySecant.state[k]));
      if (!(std::fabs(byNewton.state[k] - bySecant.state[k]) <= allowed))
        report << " entry " << k << ": " << static_cast<double>(byNewton.state[k]) << " against "
               << static_cast<double>(bySecant.state[k]) << ";";
    }
    EXPECT_TRUE(report.str().empty()) << where << report.str();
    // the equation's own pressure at the Newton state
    THelmholtzWork single;
    fresh->SinglePhaseAt(fresh->Tc / g.T, fresh->vc / byNewton.state[V], single);
    EXPECT_LE(std::fabs(single.P - g.P), 1e-12L * g.P + 1e-10L) << where;
  }
}

// The start of the Newton steps depends on T and P alone: one object through the table forwards, one
// backwards and a fresh object per state give the same state bit for bit.
TEST_P(HelmholtzDensityTest, TheSameInputsGiveTheSameStateWhateverCameBefore) {
  auto forwards = GetParam().make();
  auto backwards = GetParam().make();
  const std::vector<TTableState> table = TableOf(*forwards);
  std::vector<TSolved> first, second;
  for (const TTableState& g : table) first.push_back(SolveTP(*forwards, g.T, g.P));
  for (auto g = table.rbegin(); g != table.rend(); ++g)
    second.insert(second.begin(), SolveTP(*backwards, g->T, g->P));
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto fresh = GetParam().make();
    const TSolved alone = SolveTP(*fresh, table[i].T, table[i].P);
    for (int k = T; k <= X; ++k) {
      EXPECT_EQ(first[i].state[k], alone.state[k]) << GetParam().name << ", " << table[i].where << " entry " << k;
      EXPECT_EQ(second[i].state[k], alone.state[k]) << GetParam().name << ", " << table[i].where << " entry " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fluids, HelmholtzDensityTest, ::testing::ValuesIn(DensityFluids()),
                         [](const ::testing::TestParamInfo<TDensityFluid>& info) { return std::string(info.param.name); });

// Carbon dioxide whose analytic pressure slope misleads: a pressure 0.5 kPa off (the steps converge on
// the wrong density, whose state's pressure then misses the input), a slope that is not a number, or a
// slope of 0 (no step at all).
class TMisleadingCarbonDioxide : public TCarbonDioxide {
 public:
  enum class Fault { ShiftedPressure, NotANumber, Flat };
  explicit TMisleadingCarbonDioxide(Fault fault) : fault_(fault) {}
  bool PressureSlopeAt(Extended tau, Extended delta, Extended& p, Extended& dPdrho) override {
    if (!TCarbonDioxide::PressureSlopeAt(tau, delta, p, dPdrho)) return false;
    if (fault_ == Fault::ShiftedPressure) p += 0.5L;
    if (fault_ == Fault::NotANumber) dPdrho = std::numeric_limits<Extended>::quiet_NaN();
    if (fault_ == Fault::Flat) dPdrho = 0;
    return true;
  }

 private:
  Fault fault_;
};

class HelmholtzDensityFallBackTest : public testing_support::THelmholtzFixture {};

struct TFallBackCase {
  const char* where;
  Extended T, P;
};

// Compares every entry and the error of the two solves bit for bit.
void ExpectSameSolve(const TSolved& got, const TSolved& expected, const std::string& where) {
  EXPECT_EQ(got.error, expected.error) << where;
  for (int k = T; k <= X; ++k) EXPECT_EQ(got.state[k], expected.state[k]) << where << " entry " << k;
}

TEST_F(HelmholtzDensityFallBackTest, TheSecantAnswersWhenTheNewtonStepsDoNotGetThere) {
  TCarbonDioxide reference;
  reference.NewtonDensities = false;
  const TFallBackCase cases[] = {{"liquid", 260, 8000},          {"vapour", 260, 1000},
                                 {"supercritical", 350, 20000}, {"hot gas", 800, 500},
                                 {"near the critical point", 305, 7500}};
  for (auto fault : {TMisleadingCarbonDioxide::Fault::ShiftedPressure, TMisleadingCarbonDioxide::Fault::NotANumber,
                     TMisleadingCarbonDioxide::Fault::Flat}) {
    TMisleadingCarbonDioxide misled(fault);
    for (const TFallBackCase& c : cases) {
      const TSolved expected = SolveTP(reference, c.T, c.P);
      ASSERT_EQ(expected.error, 0) << c.where;
      ExpectSameSolve(SolveTP(misled, c.T, c.P), expected, c.where);
      EXPECT_EQ(misled.NewtonDensityCount, 0) << c.where;
    }
  }
}

// Pseudo-pure air between its bubble and dew pressures below Tc: the T-P solve starts from the liquid
// (above the dew pressure) and finds a density inside the ancillary dome, which the state evaluation
// mixes at the dew pressure. The Newton density there is refused and the secant's state stands.
TEST_F(HelmholtzDensityFallBackTest, PseudoPureAirBetweenBubbleAndDewPressureTakesTheSecant) {
  TAir_ha reference, air;
  reference.NewtonDensities = false;
  for (Extended Tk : {90.0L, 110.0L, 125.0L}) {
    const Extended Pdew = air.DewPressure(Tk), Pbubble = air.BubblePressure(Tk);
    ASSERT_LT(Pdew, Pbubble);
    const Extended Pk = (Pdew + Pbubble) / 2;
    const long before = air.NewtonDensityCount;
    ExpectSameSolve(SolveTP(air, Tk, Pk), SolveTP(reference, Tk, Pk), "air between bubble and dew pressure");
    EXPECT_EQ(air.NewtonDensityCount, before);
    // above the bubble pressure the Newton steps answer
    SolveTP(air, Tk, 1.01L * Pbubble);
    EXPECT_EQ(air.NewtonDensityCount, before + 1);
  }
}

// RC318 with its derivatives taken by the base's central differences.
struct TDifferencedRC318 : TRC318 {
  TDifferencedRC318() {
    NumericResidualDerivatives = true;
    NumericIdealDerivative = true;
  }
};

// A fluid whose residual derivatives are central differences has no analytic slope: the secant answers
// every T-P solve, whatever the switch says.
TEST_F(HelmholtzDensityFallBackTest, FluidsWithoutAnAnalyticSlopeUseTheSecant) {
  TDifferencedRC318 withNewton, without;
  without.NewtonDensities = false;
  Extended p = 0, slope = 0;
  EXPECT_FALSE(withNewton.PressureSlopeAt(1.2L, 2, p, slope));
  const TFallBackCase cases[] = {{"liquid", 280, 2000}, {"vapour", 300, 100}, {"supercritical", 450, 5000}};
  for (const TFallBackCase& c : cases) {
    const TSolved expected = SolveTP(without, c.T, c.P);
    ASSERT_EQ(expected.error, 0) << c.where;
    ExpectSameSolve(SolveTP(withNewton, c.T, c.P), expected, c.where);
  }
  EXPECT_EQ(withNewton.NewtonDensityCount, 0);
}

// The refusals before any density is solved stay as they were: on the saturation line, T or P not above 0.
TEST_F(HelmholtzDensityFallBackTest, RefusalsComeBeforeTheDensitySolve) {
  TCarbonDioxide fluid;
  THelmholtzWork w;
  const Extended Tk = 250;
  const struct {
    const char* where;
    Extended T, P;
  } cases[] = {{"on the saturation line", Tk, fluid.SaturationPressure(Tk, 1)}, {"T at 0", 0, 1000}, {"P at 0", 300, 0}};
  for (const auto& c : cases) {
    ErrorNumber = 0;
    fluid.SolvePair(T, c.T, P, c.P, c.T, c.P, w);
    EXPECT_NE(ErrorNumber, 0) << c.where;
  }
  ErrorNumber = 0;
  EXPECT_EQ(fluid.NewtonDensityCount, 0);
}

}  // namespace
}  // namespace qor
