// The phase test of the Helmholtz fluids on the ancillary saturated densities: what it rests on holds
// for every fluid of the substance table, it decides every state exactly as the refined saturated
// densities do (states on and next to both saturated ends, mixtures, dilute gases, compressed liquids,
// near the critical point), and it spares the refinements it is there to spare.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "helmholtz_test_support.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, S = 5, V = 6, X = 7;

class HelmholtzPhaseSideTest : public testing_support::THelmholtzFixture {
 protected:
  // Every Helmholtz fluid of the substance table, one object per row.
  std::vector<std::unique_ptr<TPropertyObject>> AllFluids() {
    std::vector<std::unique_ptr<TPropertyObject>> fluids;
    for (int row = 1; row < SubstanceTableRows; ++row) {
      std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
      if (dynamic_cast<THelmholtzFluid*>(object.get()) != nullptr) fluids.push_back(std::move(object));
    }
    ErrorNumber = 0;
    return fluids;
  }
};

// The refinement moves the ancillary liquid density up by less than half the margin and the vapour
// density down by less than half of it, and leaves each end on its own side of the geometric mean of
// the ancillary densities by more than a fifth, at every temperature the test is used at.
TEST_F(HelmholtzPhaseSideTest, RefinedDensitiesStayWhereTheTestNeedsThem) {
  const std::vector<std::unique_ptr<TPropertyObject>> fluids = AllFluids();
  ASSERT_GE(fluids.size(), 30u);
  const Extended half = THelmholtzFluid::PhaseTestMargin / 2;
  for (const auto& object : fluids) {
    auto& f = dynamic_cast<THelmholtzFluid&>(*object);
    constexpr int steps = 1500;
    for (int i = 0; i < steps; ++i) {
      const Extended Tk = f.TMin + (f.Tc - f.TMin) * i / steps;
      if (!(Tk < THelmholtzFluid::PhaseTestTcShare * f.Tc)) break;
      Extended rl, rv;
      f.AncillaryDensities(Tk, rl, rv);
      const Extended RL = f.SatLiquidDensity(Tk), RV = f.SatVaporDensity(Tk);
      const Extended mean = std::sqrt(rl * rv);
      const std::string where = std::string(f.ClassName()) + " at T = " + std::to_string(static_cast<double>(Tk));
      ASSERT_LE(RL / rl - 1, half) << where;
      ASSERT_LE(1 - RV / rv, half) << where;
      ASSERT_GE(RL, 1.2L * mean) << where;
      ASSERT_LE(1.2L * RV, mean) << where;
    }
  }
}

// The full state at (T, rho) with and without the test, for densities on, next to and away from both
// saturated ends and inside the dome, at temperatures from near the triple point to the critical one.
TEST_F(HelmholtzPhaseSideTest, DecidesEveryStateAsTheRefinedEndsDo) {
  const std::vector<std::unique_ptr<TPropertyObject>> fluids = AllFluids();
  const Extended offsets[] = {-0.3L, -0.1L, -0.01L, -2.1e-3L, -1.9e-3L, -1e-5L, -1e-10L, 0,
                              1e-10L, 1e-5L, 1.9e-3L, 2.1e-3L, 0.01L, 0.1L, 0.3L};
  for (const auto& object : fluids) {
    auto& fast = dynamic_cast<THelmholtzFluid&>(*object);
    std::unique_ptr<TPropertyObject> second = CreateSubstanceObject(fast.FluidRow);
    auto& slow = dynamic_cast<THelmholtzFluid&>(*second);
    slow.QuickPhaseTest = false;
    for (Extended share : {0.0L, 0.3L, 0.7L, 0.9L, 0.97L, 0.979L, 0.985L, 0.999L}) {
      const Extended Tk = fast.TMin + 0.01L + share * (fast.Tc - fast.TMin - 0.01L);
      const Extended ends[2] = {slow.SatLiquidDensity(Tk), slow.SatVaporDensity(Tk)};
      std::vector<Extended> densities;
      for (Extended end : ends)
        for (Extended offset : offsets) densities.push_back(end * (1 + offset));
      densities.push_back(std::sqrt(ends[0] * ends[1]));  // inside the dome
      densities.push_back(1e-3L * ends[1]);               // a dilute gas
      densities.push_back(1.5L * ends[0]);                // far into the liquid
      for (Extended rho : densities) {
        THelmholtzWork a, b;
        fast.EvaluateState(fast.Tc / Tk, rho * fast.vc, a);
        slow.EvaluateState(slow.Tc / Tk, rho * slow.vc, b);
        std::ostringstream where;
        where << fast.ClassName() << " at T = " << static_cast<double>(Tk) << ", rho = " << static_cast<double>(rho);
        EXPECT_EQ(a.P, b.P) << where.str();
        EXPECT_EQ(a.u, b.u) << where.str();
        EXPECT_EQ(a.h, b.h) << where.str();
        EXPECT_EQ(a.s, b.s) << where.str();
      }
    }
  }
}

// Solved states through the property operations: T and P, P and h, T and v, P and v, with and without
// the test, give the same entries and the same error number.
TEST_F(HelmholtzPhaseSideTest, SolvedStatesAreTheSame) {
  struct TCase {
    const char* fluid;
    Extended T, P;
  };
  const TCase cases[] = {{"R134A", 260, 2000},    {"R134A", 330, 500},       {"R134A", 373, 4000},
                         {"CARBONDIOXIDE", 250, 1785}, {"CARBONDIOXIDE", 280, 4000}, {"CARBONDIOXIDE", 300, 7000},
                         {"PROPANE", 200, 30},    {"PROPANE", 300, 999},     {"STEAM_IAPWS", 400, 200},
                         {"STEAM_IAPWS", 500, 2637.9L}, {"AIR_HA", 100, 1000}, {"NITROGEN", 90, 360}};
  for (const TCase& c : cases) {
    const int row = FindSubstanceRow(c.fluid);
    std::unique_ptr<TPropertyObject> a = CreateSubstanceObject(row), b = CreateSubstanceObject(row);
    auto& fast = dynamic_cast<THelmholtzFluid&>(*a);
    auto& slow = dynamic_cast<THelmholtzFluid&>(*b);
    slow.QuickPhaseTest = false;
    auto state = [&](THelmholtzFluid& f, int k1, Extended v1, int k2, Extended v2, std::vector<Extended>& out) {
      ClearHelmholtzState();
      ErrorNumber = 0;
      testing_support::Call(f, &TPropertyObject::Quality, k1, v1, k2, v2);
      out.assign(HelmholtzState.begin(), HelmholtzState.end());
      out.push_back(ErrorNumber);
      ErrorNumber = 0;
    };
    std::vector<Extended> tpFast, tpSlow;
    state(fast, T, c.T, P, c.P, tpFast);
    state(slow, T, c.T, P, c.P, tpSlow);
    EXPECT_EQ(tpFast, tpSlow) << c.fluid << " T-P " << static_cast<double>(c.T);
    if (tpSlow.back() != 0) continue;
    const struct {
      int k1, k2;
      Extended v1, v2;
    } pairs[] = {{P, H, c.P, tpSlow[H]}, {P, S, c.P, tpSlow[S]}, {T, V, c.T, tpSlow[V]}, {P, V, c.P, tpSlow[V]}};
    for (const auto& pair : pairs) {
      std::vector<Extended> x, y;
      state(fast, pair.k1, pair.v1, pair.k2, pair.v2, x);
      state(slow, pair.k1, pair.v1, pair.k2, pair.v2, y);
      EXPECT_EQ(x, y) << c.fluid << " " << pair.k1 << "-" << pair.k2 << " at T " << static_cast<double>(c.T);
    }
  }
}

// With the saturation state taken from the ancillary equations (as next to Tc where the equation's own is
// not found): a gas well below its saturated vapour density refines no saturated density; a liquid and a
// vapour near their ends refine only their own end; a state near the critical temperature refines both.
TEST_F(HelmholtzPhaseSideTest, RefinesOnlyTheEndTheStateIsNear) {
  std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(FindSubstanceRow("R134A"));
  auto& f = dynamic_cast<THelmholtzFluid&>(*object);
  f.EquationSaturationEnabled = false;
  struct TCase {
    const char* where;
    Extended T, rhoShare;  // density as a share of the saturated liquid (> 1) or vapour (< 1) density
    bool liquidSide;
    long refinements;
  };
  const TCase cases[] = {{"dilute gas", 300, 0.5L, false, 0},
                         {"vapour near its end", 301, 0.95L, false, 1},
                         {"liquid near its end", 302, 1.01L, true, 1},
                         {"compressed liquid far from its end", 303, 1.3L, true, 0},
                         {"vapour near the critical temperature", 370, 0.95L, false, 2}};
  for (const TCase& c : cases) {
    Extended rl, rv;
    f.AncillaryDensities(c.T, rl, rv);
    const Extended rho = (c.liquidSide ? rl : rv) * c.rhoShare;
    const long before = f.RefinementCount;
    THelmholtzWork w;
    f.EvaluateState(f.Tc / c.T, rho * f.vc, w);
    EXPECT_EQ(f.RefinementCount - before, c.refinements) << c.where;
  }
}

}  // namespace
}  // namespace qor
