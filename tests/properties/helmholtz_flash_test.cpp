// The P-h, P-u and P-s solves of the Helmholtz fluids: the Newton steps in (T, rho) reach the state the
// secant on T reaches, over a grid of states of each fluid (compressed and subcooled liquid, vapour,
// supercritical, a few hundredths of a kelvin off the saturation line, near the critical point, and
// two-phase mixtures), from a fresh object and from one that starts from its previous state; and when
// the Newton steps cannot get there, the secant answers alone.
#include <gtest/gtest.h>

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
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/water_iapws95.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;
using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

TUnitSettings InternalUnits() {
  TUnitSettings units;
  units.UnitSystem = 0;
  units.TemperatureUnit = 1;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  units.MolarUnits = 0;
  return units;
}

struct TFlashFluid {
  const char* name;
  int row;
  std::function<std::unique_ptr<THelmholtzFluid>()> make;
};

template <typename Fluid>
std::function<std::unique_ptr<THelmholtzFluid>()> Maker() {
  return [] { return std::unique_ptr<THelmholtzFluid>(new Fluid); };
}

const std::vector<TFlashFluid>& FlashFluids() {
  static const std::vector<TFlashFluid> fluids = {
      {"Steam_IAPWS", 56, Maker<TSteam_IAPWS>()}, {"CarbonDioxide", 29, Maker<TCarbonDioxide>()},
      {"R134a", 47, Maker<TR134a>()},             {"Air_ha", 74, Maker<TAir_ha>()},
      {"Propane", 52, Maker<TPropane>()},         {"Nitrogen", 28, Maker<TNitrogen>()},
      {"Ammonia", 50, Maker<TAmmonia>()},         {"R22", 57, Maker<TR22>()},
  };
  return fluids;
}

// The solved state of a call (entries 1 to 7 of HelmholtzState) and the error number it left.
struct TSolved {
  Extended state[8] = {};
  std::int32_t error = 0;
};

TSolved Solve(THelmholtzFluid& fluid, int kind1, Extended value1, int kind2, Extended value2) {
  ClearHelmholtzState();
  ErrorNumber = 0;
  fluid.InputCount = 2;
  fluid.InputKinds = {kind1, kind2, 0};
  fluid.Volume(TPropertyInputs{value1, value2, 0});  // no call here has v among its inputs
  TSolved solved;
  for (int k = T; k <= X; ++k) solved.state[k] = HelmholtzState[k];
  solved.error = ErrorNumber;
  ErrorNumber = 0;
  return solved;
}

// A state of the grid, given by T and P or, for a two-phase state, by P and a quality.
struct TGridState {
  std::string where;
  Extended T = 0, P = 0, x = -1;
};

// The grid of one fluid, placed by its own constants.
std::vector<TGridState> GridOf(THelmholtzFluid& f) {
  const Extended Tc = f.Tc, Pc = f.Pc, TMin = f.TMin, THot = 0.95L * f.TMax;
  const Extended PTop = std::min(5 * Pc, 0.5L * f.PMax);
  std::vector<TGridState> grid;
  const Extended Tcold = TMin + 0.3L * (Tc - TMin), Twarm = TMin + 0.7L * (Tc - TMin);
  grid.push_back({"subcooled liquid", Tcold, 0.5L * Pc});
  grid.push_back({"liquid at low pressure", Tcold, 1.5L * f.SatPressure(Tcold, 0)});
  grid.push_back({"compressed liquid", Twarm, PTop});
  grid.push_back({"liquid above the critical pressure", Twarm, 1.2L * Pc});
  grid.push_back({"vapour", Twarm, 0.5L * f.SatPressure(Twarm, 1)});
  grid.push_back({"dilute vapour", Tcold, 0.01L * f.SatPressure(Tcold, 1)});
  grid.push_back({"superheated gas", std::min(2 * Tc, THot), 0.3L * Pc});
  grid.push_back({"hot gas", std::min(3 * Tc, THot), 0.05L * Pc});
  grid.push_back({"supercritical", std::min(1.5L * Tc, THot), PTop});
  // a few hundredths of a kelvin off the saturation line (the bubble line for the liquid, the dew line
  // for the vapour) at 30 % and 90 % of the critical pressure
  for (Extended share : {0.3L, 0.9L}) {
    const Extended Ps = share * Pc;
    grid.push_back({"liquid just below saturation", f.SatTemperature(Ps, 0) - 0.03L, Ps});
    grid.push_back({"vapour just above saturation", f.SatTemperature(Ps, 1) + 0.03L, Ps});
  }
  grid.push_back({"near the critical point, above", 1.01L * Tc, 1.03L * Pc});
  grid.push_back({"near the critical point, supercritical gas", 1.03L * Tc, 0.98L * Pc});
  grid.push_back({"near the critical point, dense", 0.99L * Tc, 1.05L * Pc});
  grid.push_back({"two-phase at 40 % of Pc", 0, 0.4L * Pc, 0.35L});
  grid.push_back({"two-phase at 95 % of Pc", 0, 0.95L * Pc, 0.8L});
  return grid;
}

class HelmholtzFlashTest : public ::testing::TestWithParam<TFlashFluid> {
 protected:
  void SetUp() override {
    TEngineOptions options = TEngineOptions::HeadlessOnly();
    StartEngine(options);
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

// Slopes of the state entries along the isobar (by T) and along the isotherm (by P) at the grid state,
// from T-P solves 5 mK and 0.01 % to either side.
struct TSlopes {
  Extended byT[8] = {}, byP[8] = {};
};
void StateSlopes(THelmholtzFluid& f, const TGridState& g, TSlopes& slopes) {
  constexpr Extended dT = 0.005L;
  const Extended dP = 1e-4L * g.P;
  const TSolved high = Solve(f, T, g.T + dT, P, g.P), low = Solve(f, T, g.T - dT, P, g.P);
  const TSolved above = Solve(f, T, g.T, P, g.P + dP), below = Solve(f, T, g.T, P, g.P - dP);
  for (const TSolved* s : {&high, &low, &above, &below}) ASSERT_EQ(s->error, 0);
  for (int k = T; k <= V; ++k) {
    slopes.byT[k] = (high.state[k] - low.state[k]) / (2 * dT);
    slopes.byP[k] = (above.state[k] - below.state[k]) / (2 * dP);
  }
}

// The secant on T stops when the property of the T-P solve lies within 1E-7 of the target, and the T-P
// solve when its pressure lies within 1E-7 kPa of the input. The Newton route meets both (far more
// closely), so the two temperatures differ by at most 2E-7 over the property's slope along the isobar,
// and every entry by its slope times that plus its slope along the isotherm times 1E-7 kPa. For the
// enthalpy that is some 1E-10 relative; for the entropy, with its small slope, nearer 1E-7, and for the
// volume of a dilute gas the pressure tolerance of the T-P solve dominates.
bool SameWithinTolerance(const TSolved& part, const TSolved& newton, int kind, const TSlopes& slopes,
                         std::string& report) {
  const Extended dT = 2.2e-7L / std::fabs(slopes.byT[kind]);
  bool same = part.state[X] == newton.state[X];
  std::ostringstream out;
  for (int k = T; k <= V; ++k) {
    const Extended a = part.state[k], b = newton.state[k];
    const Extended allowed = std::fabs(slopes.byT[k]) * dT + std::fabs(slopes.byP[k]) * 1.1e-7L +
                             1e-12L * std::max<Extended>(1, std::fabs(a));
    if (!(std::fabs(a - b) <= allowed)) {
      same = false;
      out << " entry " << k << ": " << static_cast<double>(a) << " against " << static_cast<double>(b) << ";";
    }
  }
  report = out.str();
  return same;
}

TEST_P(HelmholtzFlashTest, NewtonStepsReachTheStateOfTheSecantOnT) {
  auto part = GetParam().make();
  part->NewtonFlashes = false;
  auto warm = GetParam().make();  // one object through the whole grid: each solve starts from the last
  const std::vector<TGridState> grid = GridOf(*part);
  for (const TGridState& g : grid) {
    // the three targets of the state, from the T-P (or P-x) solve
    const TSolved at = g.x >= 0 ? Solve(*part, P, g.P, X, g.x) : Solve(*part, T, g.T, P, g.P);
    ASSERT_EQ(at.error, 0) << GetParam().name << ", " << g.where;
    TSlopes slopes;
    if (g.x < 0) {
      ASSERT_TRUE(at.state[X] == QualityLiquid || at.state[X] == QualityVapour) << g.where;
      StateSlopes(*part, g, slopes);
    }
    for (int kind : {H, U, S}) {
      const Extended target = at.state[kind];
      std::ostringstream where;
      where << GetParam().name << ", " << g.where << ", P with " << "?TPhusvx"[kind];
      const TSolved bySecant = Solve(*part, P, g.P, kind, target);
      auto fresh = GetParam().make();
      const long warmCount = warm->NewtonFlashCount;
      const TSolved newtonRoutes[2] = {Solve(*fresh, P, g.P, kind, target), Solve(*warm, P, g.P, kind, target)};
      EXPECT_EQ(part->NewtonFlashCount, 0);
      // the Newton steps answer every single-phase state of the grid the secant solves, from either start
      if (g.x < 0 && bySecant.error == 0) {
        EXPECT_EQ(fresh->NewtonFlashCount, 1) << where.str();
        EXPECT_EQ(warm->NewtonFlashCount, warmCount + 1) << where.str();
      }
      for (int route = 0; route < 2; ++route) {
        const TSolved& byNewton = newtonRoutes[route];
        const std::string label = where.str() + (route == 0 ? " (fresh object)" : " (from the last state)");
        ASSERT_EQ(byNewton.error, bySecant.error) << label;
        if (bySecant.error != 0) continue;
        if (g.x >= 0) {
          // two-phase states go by the saturation route alone
          for (int k = T; k <= X; ++k) EXPECT_EQ(byNewton.state[k], bySecant.state[k]) << label << " entry " << k;
          continue;
        }
        // both meet the secant's stop criterion
        EXPECT_LT(std::fabs(bySecant.state[kind] - target), 1e-7L) << label;
        EXPECT_LT(std::fabs(byNewton.state[kind] - target), 1e-7L) << label;
        // and the Newton route lands on the state the target came from
        EXPECT_LE(std::fabs(byNewton.state[T] - g.T), 2.2e-7L / std::fabs(slopes.byT[kind]) + 1e-9L * g.T) << label;
        std::string report;
        if (SameWithinTolerance(bySecant, byNewton, kind, slopes, report)) continue;
        // A pseudo-pure fluid's T-P solve between its bubble and dew temperatures gives liquid states
        // whose enthalpy meets the target a second time: the secant may stop on that one.
        if (part->PseudoPure) {
          const Extended Tb = part->SatTemperature(g.P, 0), Td = part->SatTemperature(g.P, 1);
          EXPECT_TRUE(bySecant.state[T] > Tb && bySecant.state[T] < Td) << label << report;
        } else {
          ADD_FAILURE() << label << report;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fluids, HelmholtzFlashTest, ::testing::ValuesIn(FlashFluids()),
                         [](const ::testing::TestParamInfo<TFlashFluid>& info) { return std::string(info.param.name); });

// R134a whose analytic slopes are off: the Newton steps settle on a temperature whose T-P state misses
// the target (shifted), or stop at once (not a number). The secant on T then answers alone, with the
// state and the clean error number it gives without the Newton steps.
class TMisleadingR134a : public TR134a {
 public:
  enum class Fault { ShiftedEnthalpy, NotANumber };
  explicit TMisleadingR134a(Fault fault) : fault_(fault) {}
  bool SlopesAt(Extended tau, Extended delta, THelmholtzSlopes& slopes) override {
    if (!TR134a::SlopesAt(tau, delta, slopes)) return false;
    if (fault_ == Fault::ShiftedEnthalpy) {
      slopes.h += 5;
      slopes.u += 5;
      slopes.s += 0.02L;
    } else {
      slopes.dPdrho = std::numeric_limits<Extended>::quiet_NaN();
    }
    return true;
  }

 private:
  Fault fault_;
};

class HelmholtzFlashFallBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = InternalUnits();
    SubstanceTable[47] = TSubstanceInfo{};
    SubstanceTable[47].Name = "R134a";
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
  void TearDown() override {
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
};

TEST_F(HelmholtzFlashFallBackTest, TheSecantOnTAnswersWhenTheNewtonStepsDoNotGetThere) {
  TR134a reference;
  reference.NewtonFlashes = false;
  struct TCase {
    const char* where;
    Extended T, P;
  };
  const TCase cases[] = {{"liquid", 260, 2000}, {"vapour", 330, 500}, {"supercritical", 450, 8000}};
  for (auto fault : {TMisleadingR134a::Fault::ShiftedEnthalpy, TMisleadingR134a::Fault::NotANumber}) {
    TMisleadingR134a misled(fault);
    for (const TCase& c : cases) {
      const TSolved at = Solve(reference, T, c.T, P, c.P);
      ASSERT_EQ(at.error, 0) << c.where;
      for (int kind : {H, S}) {
        const TSolved expected = Solve(reference, P, c.P, kind, at.state[kind]);
        const TSolved got = Solve(misled, P, c.P, kind, at.state[kind]);
        EXPECT_EQ(misled.NewtonFlashCount, 0) << c.where;
        ASSERT_EQ(expected.error, 0) << c.where;
        EXPECT_EQ(got.error, 0) << c.where;
        for (int k = T; k <= X; ++k) EXPECT_EQ(got.state[k], expected.state[k]) << c.where << " entry " << k;
      }
    }
  }
}

// R23 with the tau-derivative of its ideal-gas part taken by the base's central difference.
struct TDifferencedR23 : TR23 {
  TDifferencedR23() { NumericIdealDerivative = true; }
};

// A fluid without analytic second derivatives (here R23 with its ideal-gas part differenced) solves P-h
// by the secant on T alone, whatever the switch says.
TEST_F(HelmholtzFlashFallBackTest, FluidsWithoutAnalyticSlopesUseTheSecant) {
  SubstanceTable[49] = TSubstanceInfo{};
  SubstanceTable[49].Name = "R23";
  TDifferencedR23 withNewton, without;
  without.NewtonFlashes = false;
  THelmholtzSlopes slopes;
  EXPECT_FALSE(withNewton.SlopesAt(1.2L, 2, slopes));
  for (Extended Tk : {250.0L, 400.0L}) {
    const TSolved at = Solve(without, T, Tk, P, 300);
    ASSERT_EQ(at.error, 0);
    const TSolved a = Solve(without, P, 300, H, at.state[H]);
    const TSolved b = Solve(withNewton, P, 300, H, at.state[H]);
    ASSERT_EQ(a.error, 0);
    EXPECT_EQ(b.error, 0);
    for (int k = T; k <= X; ++k) EXPECT_EQ(a.state[k], b.state[k]) << "entry " << k;
    EXPECT_NEAR(a.state[T], Tk, 1e-6L);
    EXPECT_EQ(withNewton.NewtonFlashCount, 0);
  }
}

// P-h below the critical pressure: a state clearly away from the saturation line is solved from the
// ancillary ends without refining a saturated density at the saturation temperature (a vapour refines
// none at all, a liquid at most its own end at its own temperature), and states within 1E-4 of the
// saturation temperature, mixtures and saturated ends take the saturated ends and agree with the secant.
TEST_F(HelmholtzFlashFallBackTest, ClearSingleStatesSkipTheSaturatedEnds) {
  TR134a reference;
  reference.NewtonFlashes = false;
  struct TCase {
    const char* where;
    Extended T, P;  // a T-P state, or with T 0 the saturated state of quality x at P
    Extended x;
    long refinements;  // at most, for the Newton object; -1: not counted
  };
  const Extended Tsat = reference.SatTemperature(500, 0);
  const TCase cases[] = {{"superheated vapour", 330, 500, -1, 0},
                         {"dilute vapour", 250, 20, -1, 0},
                         {"subcooled liquid", 260, 2000, -1, 1},
                         {"vapour 0.01 K above the line", Tsat + 0.01L, 500, -1, -1},
                         {"liquid 0.01 K below the line", Tsat - 0.01L, 500, -1, -1},
                         {"mixture", 0, 500, 0.4L, -1},
                         {"saturated vapour", 0, 500, 1, -1}};
  for (const TCase& c : cases) {
    const TSolved at = c.x >= 0 ? Solve(reference, P, c.P, X, c.x) : Solve(reference, T, c.T, P, c.P);
    ASSERT_EQ(at.error, 0) << c.where;
    const TSolved expected = Solve(reference, P, c.P, H, at.state[H]);
    ASSERT_EQ(expected.error, 0) << c.where;
    TR134a fresh;
    const long before = fresh.RefinementCount;
    const TSolved got = Solve(fresh, P, c.P, H, at.state[H]);
    ASSERT_EQ(got.error, 0) << c.where;
    if (c.refinements >= 0) {
      EXPECT_LE(fresh.RefinementCount - before, c.refinements) << c.where;
    }
    EXPECT_EQ(got.state[X], expected.state[X]) << c.where;
    EXPECT_NEAR(got.state[T], expected.state[T], 1e-6L) << c.where;
    EXPECT_LT(std::fabs(got.state[H] - at.state[H]), 1e-7L) << c.where;
  }
}

// The same for pseudo-pure air, whose liquid side is judged at the bubble temperature and whose vapour
// side at the dew temperature: clear single-phase states refine no saturated density at either, and
// states within 1E-4 of those temperatures, between them, or saturated take the saturated ends.
TEST_F(HelmholtzFlashFallBackTest, PseudoPureAirClearSingleStatesSkipTheSaturatedEnds) {
  SubstanceTable[74] = TSubstanceInfo{};
  SubstanceTable[74].Name = "Air_ha";
  TAir_ha reference;
  reference.NewtonFlashes = false;
  struct TCase {
    const char* where;
    Extended T, P;  // a T-P state, or with T 0 the state of quality x at P
    Extended x;
    long refinements;  // at most, for the Newton object; -1: not counted
  };
  const Extended Tb = reference.SatTemperature(500, 0), Td = reference.SatTemperature(500, 1);
  ASSERT_LT(Tb + 1, Td);
  const TCase cases[] = {{"superheated vapour", 200, 500, -1, 0},
                         {"dilute vapour", 90, 20, -1, 0},
                         {"subcooled liquid", 80, 2000, -1, 1},
                         {"vapour 0.01 K above the dew line", Td + 0.01L, 500, -1, -1},
                         {"liquid 0.01 K below the bubble line", Tb - 0.01L, 500, -1, -1},
                         {"between the bubble and dew temperatures", 0, 500, 0.5L, -1},
                         {"saturated vapour", 0, 500, 1, -1},
                         {"saturated liquid", 0, 500, 0, -1}};
  for (const TCase& c : cases) {
    const TSolved at = c.x >= 0 ? Solve(reference, P, c.P, X, c.x) : Solve(reference, T, c.T, P, c.P);
    ASSERT_EQ(at.error, 0) << c.where;
    for (int kind : {H, S}) {
      const TSolved expected = Solve(reference, P, c.P, kind, at.state[kind]);
      ASSERT_EQ(expected.error, 0) << c.where;
      TAir_ha fresh;
      const long before = fresh.RefinementCount;
      const TSolved got = Solve(fresh, P, c.P, kind, at.state[kind]);
      ASSERT_EQ(got.error, 0) << c.where;
      if (c.refinements >= 0 && !(kind == S && at.state[X] == QualityLiquid)) {
        EXPECT_LE(fresh.RefinementCount - before, c.refinements) << c.where;
      }
      // A single-phase state is checked against the state the target came from (the secant on T keeps
      // to the state's side of the saturation line too: PseudoPureAirSecantOnTStaysOnTheSideOfTheState).
      const TSolved& truth = c.x >= 0 ? expected : at;
      EXPECT_EQ(got.state[X], truth.state[X]) << c.where;
      EXPECT_NEAR(got.state[T], truth.state[T], 1e-6L) << c.where;
      EXPECT_LT(std::fabs(got.state[kind] - at.state[kind]), 1e-7L) << c.where;
    }
  }
}

// Pseudo-pure air a little off its saturation lines, solved back from (P, h), (P, u) and (P, s) by the
// secant on T alone. Between the bubble and the dew temperature the T-P solve gives a liquid evaluated
// as a mixture whose enthalpy also meets a target just below the bubble point: at 500 kPa the liquid at
// 96.111 K came back at 96.161 K. The secant keeps its trial temperatures below the bubble temperature
// for a liquid and above the dew temperature for a vapour.
TEST_F(HelmholtzFlashFallBackTest, PseudoPureAirSecantOnTStaysOnTheSideOfTheState) {
  SubstanceTable[74] = TSubstanceInfo{};
  SubstanceTable[74].Name = "Air_ha";
  TAir_ha air;
  air.NewtonFlashes = false;
  struct TCase {
    Extended P;
    Extended offset;  // from the bubble temperature (below 0) or the dew temperature (above 0), K
  };
  const TCase cases[] = {{500, -0.010080L}, {500, -0.05L}, {500, -0.5L}, {500, 0.01L}, {500, 0.3L},
                         {101.325L, -0.02L}, {101.325L, 0.02L}, {2000, -0.02L}, {2000, 0.02L}};
  for (const TCase& c : cases) {
    const Extended Tb = air.SatTemperature(c.P, 0), Td = air.SatTemperature(c.P, 1);
    const Extended Tk = c.offset < 0 ? Tb + c.offset : Td + c.offset;
    const std::string where = std::to_string(static_cast<double>(c.P)) + " kPa, " +
                              std::to_string(static_cast<double>(Tk)) + " K";
    const TSolved at = Solve(air, T, Tk, P, c.P);
    ASSERT_EQ(at.error, 0) << where;
    ASSERT_EQ(at.state[X], c.offset < 0 ? QualityLiquid : QualityVapour) << where;
    for (int kind : {H, U, S}) {
      const TSolved got = Solve(air, P, c.P, kind, at.state[kind]);
      ASSERT_EQ(got.error, 0) << where << ", kind " << kind;
      EXPECT_EQ(got.state[X], at.state[X]) << where << ", kind " << kind;
      // the secant stops once the property meets its target to 1E-7, some 1E-5 K for a vapour's s
      EXPECT_LT(std::fabs(got.state[kind] - at.state[kind]), 1e-7L) << where << ", kind " << kind;
      EXPECT_NEAR(got.state[T], Tk, 1e-4L) << where << ", kind " << kind;
    }
  }
  EXPECT_EQ(air.NewtonFlashCount, 0);
}

}  // namespace
}  // namespace qor
