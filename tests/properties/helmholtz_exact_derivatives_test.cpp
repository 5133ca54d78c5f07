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

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;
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

// Liquids 1E-5 (relative) above the saturation pressure, given back by other pairs: T with v, u with v
// and h with s give the pressure to 1E-10 and the temperature to 1E-11 (the secants alone stopped within
// 1E-7 of u or s, some 1E-5 kPa off in P, and h with s took the liquid for a mixture at the saturation
// pressure); T with h, whose value the two-phase state at T holds as well, names two states (206). A
// cyclohexane vapour state given by P and s is solved whatever its last digits.
TEST_F(HelmholtzExactDerivativesTest, LiquidsJustAboveTheLineFromOtherPairs) {
  struct TCase {
    const char* fluid;
    Extended T;
  };
  for (const TCase& c : {TCase{"Argon", 120}, TCase{"Cyclohexane", 400}, TCase{"R134a", 300}, TCase{"Propane", 250},
                         TCase{"n-Hexane", 400}, TCase{"Steam_IAPWS", 450}}) {
    THelmholtzFluid& fluid = Fluid(c.fluid);
    const std::string where = std::string(c.fluid) + " at " + std::to_string(static_cast<double>(c.T)) + " K";
    ErrorNumber = 0;
    const Extended p = Call(fluid, &TPropertyObject::Pressure, T, c.T, X, 0) * (1 + 1e-5L);
    const Extended v = Call(fluid, &TPropertyObject::Volume, T, c.T, P, p);
    const Extended u = Call(fluid, &TPropertyObject::IntEnergy, T, c.T, P, p);
    const Extended h = Call(fluid, &TPropertyObject::Enthalpy, T, c.T, P, p);
    const Extended s = Call(fluid, &TPropertyObject::Entropy, T, c.T, P, p);
    ASSERT_EQ(ErrorNumber, 0) << where;
    ASSERT_EQ(Call(fluid, &TPropertyObject::Quality, T, c.T, P, p), -100) << where;
    const struct {
      int k1;
      Extended v1;
      int k2;
      Extended v2;
    } pairs[] = {{T, c.T, V, v}, {U, u, V, v}, {H, h, S, s}};
    for (const auto& pair : pairs) {
      std::unique_ptr<TPropertyObject> fresh = CreateSubstanceObject(fluid.FluidRow);
      ErrorNumber = 0;
      EXPECT_NEAR(Call(*fresh, &TPropertyObject::Pressure, pair.k1, pair.v1, pair.k2, pair.v2) / p, 1, 1e-10L)
          << where << ", pair " << pair.k1 << pair.k2;
      if (pair.k1 != T)
        EXPECT_NEAR(Call(*fresh, &TPropertyObject::Temperature, pair.k1, pair.v1, pair.k2, pair.v2) / c.T, 1, 1e-11L)
            << where << ", pair " << pair.k1 << pair.k2;
      EXPECT_EQ(Call(*fresh, &TPropertyObject::Quality, pair.k1, pair.v1, pair.k2, pair.v2), -100)
          << where << ", pair " << pair.k1 << pair.k2;
      EXPECT_EQ(ErrorNumber, 0) << where << ", pair " << pair.k1 << pair.k2;
    }
  }
  for (const char* name : {"Argon", "Cyclohexane"}) {
    THelmholtzFluid& fluid = Fluid(name);
    const Extended Tk = std::string(name) == "Argon" ? 120 : 400;
    ErrorNumber = 0;
    const Extended p = Call(fluid, &TPropertyObject::Pressure, T, Tk, X, 0) * (1 + 1e-5L);
    const Extended h = Call(fluid, &TPropertyObject::Enthalpy, T, Tk, P, p);
    std::unique_ptr<TPropertyObject> fresh = CreateSubstanceObject(fluid.FluidRow);
    ErrorNumber = 0;
    Call(*fresh, &TPropertyObject::Pressure, T, Tk, H, h);
    EXPECT_EQ(ErrorNumber, 206) << name;
  }
  THelmholtzFluid& cyclohexane = Fluid("Cyclohexane");
  for (const Extended s : {1.4387822135125778455L, 1.438782213512578L}) {
    std::unique_ptr<TPropertyObject> fresh = CreateSubstanceObject(cyclohexane.FluidRow);
    ErrorNumber = 0;
    EXPECT_NEAR(Call(*fresh, &TPropertyObject::Temperature, P, 5.5431185306591768125L, S, s), 280.50000214731L, 1e-9L);
    EXPECT_EQ(ErrorNumber, 0);
  }
}

}  // namespace
}  // namespace qor
