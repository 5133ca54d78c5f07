// Every Helmholtz fluid evaluates its equation of state with exact derivatives: single-phase states against
// the equations evaluated at 30 digits (tests/data/fluid_checks/residual_states.csv,
// scripts/reference/residual_states_reference.py), and the tau-derivatives of the ideal-gas parts that a
// fluid class writes itself against extrapolated differences of its own Phi0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, V = 6;
using namespace testing_support;

Extended Number(const std::string& text) { return text.empty() ? 0 : std::strtold(text.c_str(), nullptr); }

class HelmholtzExactDerivativesTest : public THelmholtzFixture {
 protected:
  THelmholtzFluid& Fluid(const std::string& name) {
    auto found = fluids_.find(name);
    if (found == fluids_.end()) {
      std::string upper = name;
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      found = fluids_.emplace(name, CreateSubstanceObject(FindSubstanceRow(upper))).first;
    }
    auto* fluid = dynamic_cast<THelmholtzFluid*>(found->second.get());
    EXPECT_NE(fluid, nullptr) << name;
    return *fluid;
  }
  std::map<std::string, std::unique_ptr<TPropertyObject>> fluids_;
};

// Pressure and enthalpy from T and v of a compressed liquid, a dilute vapour and a dense supercritical
// state of every fluid: within the rounding of the extended arithmetic (a liquid's pressure is a small
// difference of large terms: some 1E-13 of it).
TEST_F(HelmholtzExactDerivativesTest, SinglePhaseStatesAreTheEquations) {
  std::map<std::string, int> fluidsSeen;
  for (std::vector<std::string> cells : FixtureRows("residual_states.csv")) {
    cells.resize(6);
    const std::string name = cells[0];
    const Extended Tk = Number(cells[1]), rho = Number(cells[2]), p = Number(cells[3]), dh = Number(cells[4]);
    const Extended rhoRef = Number(cells[5]);
    THelmholtzFluid& fluid = Fluid(name);
    if (Tk < fluid.TMin || Tk > fluid.TMax || p > fluid.PMax) continue;  // outside the equation's range
    ++fluidsSeen[name];
    std::ostringstream where;
    where.precision(12);
    where << name << " at " << static_cast<double>(Tk) << " K, " << static_cast<double>(rho) << " kg/m3";
    ErrorNumber = 0;
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Pressure, T, Tk, V, 1 / rho) / p, 1, 1e-11L) << where.str();
    const Extended h = Call(fluid, &TPropertyObject::Enthalpy, T, Tk, V, 1 / rho);
    const Extended hRef = Call(fluid, &TPropertyObject::Enthalpy, T, Tk, V, 1 / rhoRef);
    EXPECT_EQ(ErrorNumber, 0) << where.str();
    EXPECT_NEAR(h - hRef, dh, 1e-10L * std::max(std::fabs(dh), fluid.SpecificGasConstant() * Tk)) << where.str();
  }
  // every pure Helmholtz fluid, the eight that once took differences among them
  EXPECT_GE(fluidsSeen.size(), 31u);
  for (const char* name : {"Argon", "Cyclohexane", "n-pentane", "RC318", "n-Hexane", "Propylene", "Hydrogen",
                           "CarbonMonoxide"})
    EXPECT_GT(fluidsSeen[name], 0) << name;
}

// The compressed liquids that T and v once put off their equation by parts in 1E4.
TEST_F(HelmholtzExactDerivativesTest, CompressedLiquidsOfTheReport) {
  struct TCase {
    const char* fluid;
    Extended T, v, P;
  };
  for (const TCase& c : {TCase{"Cyclohexane", 300, 0.0012879982896722694703L, 5000},
                         TCase{"Argon", 84.9L, 0.00070256404871263790898L, 5000}}) {
    ErrorNumber = 0;
    EXPECT_NEAR(Call(Fluid(c.fluid), &TPropertyObject::Pressure, T, c.T, V, c.v), c.P, 1e-8L) << c.fluid;
    EXPECT_EQ(ErrorNumber, 0) << c.fluid;
  }
}

// Every fluid has the analytic slopes of its equation (no part of it is differenced), and the fluids that
// write their ideal-gas part themselves give its tau-derivatives in closed form: against differences of
// their own Phi0 extrapolated twice (steps of 1E-3, 5E-4 and 2.5E-4 of tau: truncation near 1E-18,
// rounding near 1E-15), and cv from the second derivative against differences of u.
TEST_F(HelmholtzExactDerivativesTest, IdealPartsInClosedForm) {
  TIsopentane isopentane;
  TRC318 rc318;
  TnHexane hexane;
  THydrogen hydrogen;
  TCarbonMonoxide monoxide;
  TnPentane pentane;
  TCyclohexane cyclohexane;
  TR23 r23;
  for (THelmholtzFluid* fluid : std::vector<THelmholtzFluid*>{&isopentane, &rc318, &hexane, &hydrogen, &monoxide,
                                                             &pentane, &cyclohexane, &r23}) {
    const std::string name = fluid->ClassName();
    EXPECT_TRUE(fluid->AnalyticSlopes()) << name;
    for (const Extended share : {0.6L, 0.95L, 1.4L}) {
      const Extended tau = 1 / share, delta = 0.3L;
      const auto difference = [&](Extended h) {
        return (fluid->Phi0(tau + h, delta) - fluid->Phi0(tau - h, delta)) / (2 * h);
      };
      const Extended h = 1e-3L * tau;
      const Extended d1 = difference(h), d2 = difference(h / 2), d4 = difference(h / 4);
      const Extended r1 = (4 * d2 - d1) / 3, r2 = (4 * d4 - d2) / 3;
      const Extended extrapolated = (16 * r2 - r1) / 15;
      const Extended analytic = fluid->dPhi0dTau(tau, delta);
      EXPECT_NEAR(analytic, extrapolated, 1e-12L * std::max(Extended(1), std::fabs(extrapolated)))
          << name << " at " << static_cast<double>(share) << " Tc";
      // cv = du/dT at constant density
      Extended cv = 0, cp = 0, slope = 0;
      fluid->CaloricDerivativesAt(tau, delta, cv, cp, slope);
      const Extended Tk = fluid->Tc / tau;
      const auto uDifference = [&](Extended dT) {
        return (fluid->IntEnergyAt(fluid->Tc / (Tk + dT), delta) - fluid->IntEnergyAt(fluid->Tc / (Tk - dT), delta)) /
               (2 * dT);
      };
      const Extended dT = 1e-3L * Tk;
      const Extended c1 = uDifference(dT), c2 = uDifference(dT / 2), c4 = uDifference(dT / 4);
      const Extended cvDifference = (16 * ((4 * c4 - c2) / 3) - (4 * c2 - c1) / 3) / 15;
      EXPECT_NEAR(cv, cvDifference, 1e-10L * std::fabs(cvDifference)) << name << " cv at " << static_cast<double>(share) << " Tc";
    }
  }
}

}  // namespace
}  // namespace qor
