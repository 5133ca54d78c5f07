// States given by T and P beside the saturation line of every Helmholtz fluid with a saturation pressure of
// its own, against the published equations evaluated at 30 digits
// (tests/data/fluid_checks/phase_boundary_states.csv, scripts/reference/phase_boundary_reference.py): from
// 0.9 to 0.999 Tc and within 1E-4 to 1E-2 of the equation's saturation pressure. A (T, P) state is single
// phase on the side the fluid's saturation pressure puts it and is evaluated at its own density: its
// volume and enthalpy are the equation's there, and that volume gives the pressure back, also where it
// lies between the fluid's ancillary saturated volumes.
//
// Tolerances: the density solve stops once the pressure meets the input to 1E-7 kPa, which leaves the
// density up to 1E-7 kPa/K relative off the root (K = rho dP/drho) and the enthalpy dh/dP times 1E-7 kPa
// off; the program's extended arithmetic adds some parts in 1E-10. The tests allow twice the solve's
// tolerance and 2 parts in 1E9.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, V = 6, X = 7;
using namespace testing_support;

struct TBranch {
  bool present = false;
  Extended rho = 0, dh = 0, K = 0, dhdP = 0;
};

struct TBoundaryState {
  std::string fluid;
  Extended T = 0, P = 0, rhoRef = 0;
  TBranch liquid, vapour;
};

Extended Number(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

std::vector<TBoundaryState> ReadStates() {
  std::vector<TBoundaryState> states;
  for (std::vector<std::string> cells : testing_support::FixtureRows("phase_boundary_states.csv")) {
    cells.resize(12);
    TBoundaryState s;
    s.fluid = cells[0];
    s.T = Number(cells[1]);
    s.P = Number(cells[2]);
    s.rhoRef = Number(cells[3]);
    for (int b = 0; b < 2; ++b) {
      TBranch& branch = b == 0 ? s.liquid : s.vapour;
      const std::size_t at = 4 + 4 * static_cast<std::size_t>(b);
      branch.present = !cells[at].empty();
      if (!branch.present) continue;
      branch.rho = Number(cells[at]);
      branch.dh = Number(cells[at + 1]);
      branch.K = Number(cells[at + 2]);
      branch.dhdP = Number(cells[at + 3]);
    }
    states.push_back(s);
  }
  return states;
}

class HelmholtzPhaseBoundaryTest : public THelmholtzFixture {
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

TEST_F(HelmholtzPhaseBoundaryTest, StatesBesideTheSaturationLineAreTheEquations) {
  const std::vector<TBoundaryState> states = ReadStates();
  EXPECT_GT(states.size(), 1000u);
  std::map<std::string, int> fluidsSeen;
  for (const TBoundaryState& s : states) {
    THelmholtzFluid& fluid = Fluid(s.fluid);
    // above the temperature where the fluid's line is joined to its critical point the line is not the
    // equation's own, and the states beside it are not beside the equation's
    if (const auto& join = fluid.SaturationJoin(); join.joined && s.T > join.T) continue;
    ++fluidsSeen[s.fluid];
    std::ostringstream where;
    where.precision(12);
    where << s.fluid << " at " << static_cast<double>(s.T) << " K, " << static_cast<double>(s.P) << " kPa";
    // the side of the state: above the fluid's saturation pressure the liquid, below it the vapour
    ErrorNumber = 0;
    const bool liquid = s.P > fluid.SaturationPressure(s.T, 1);
    // Within a few tenths of a per cent of the critical point the fluid's saturation pressure may name a
    // side on which the equation has no state with that pressure (beyond its spinodal): the state is then
    // the one state the equation has.
    const bool onSide = liquid ? s.liquid.present : s.vapour.present;
    const TBranch& branch = liquid == onSide ? s.liquid : s.vapour;
    ASSERT_TRUE(branch.present) << where.str();

    // (a state above the critical pressure reports quality 100 on either side)
    ErrorNumber = 0;
    EXPECT_EQ(Call(fluid, &TPropertyObject::Quality, T, s.T, P, s.P), liquid && s.P < fluid.Pc ? -100 : 100)
        << where.str();
    EXPECT_EQ(ErrorNumber, 0) << where.str();
    const Extended solveTolerance = 2e-7L;  // kPa
    const Extended v = Call(fluid, &TPropertyObject::Volume, T, s.T, P, s.P);
    EXPECT_NEAR(v * branch.rho, 1, 2e-9L + solveTolerance / branch.K) << where.str();
    const Extended h = Call(fluid, &TPropertyObject::Enthalpy, T, s.T, P, s.P);
    ASSERT_EQ(ErrorNumber, 0) << where.str();
    const Extended hRef = Call(fluid, &TPropertyObject::Enthalpy, T, s.T, V, 1 / s.rhoRef);
    ASSERT_EQ(ErrorNumber, 0) << where.str();
    const Extended hTolerance = 2e-9L * (std::fabs(branch.dh) + 1);
    EXPECT_NEAR(h - hRef, branch.dh, hTolerance + solveTolerance * std::fabs(branch.dhdP)) << where.str();

    // the volume gives the pressure back: the equation's density and the state's own
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Pressure, T, s.T, V, 1 / branch.rho) / s.P, 1, 2e-9L) << where.str();
    if (onSide) {
      EXPECT_EQ(Call(fluid, &TPropertyObject::Quality, T, s.T, V, 1 / branch.rho), liquid ? -100 : 100) << where.str();
    }
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Enthalpy, T, s.T, V, 1 / branch.rho) - hRef, branch.dh, hTolerance)
        << where.str();
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Pressure, T, s.T, V, v) / s.P, 1, 2e-9L + solveTolerance / s.P)
        << where.str();
    EXPECT_EQ(ErrorNumber, 0) << where.str();
  }
  EXPECT_GE(fluidsSeen.size(), 30u);
  // the states of the report, among them
  EXPECT_EQ(std::count_if(states.begin(), states.end(),
                          [](const TBoundaryState& s) {
                            return (s.fluid == "Neon" && s.T == 43.6002L && s.P == 2407.2565L) ||
                                   (s.fluid == "R134a" && s.T == 373.8057L && s.P == 4027.764L);
                          }),
            2);
}

}  // namespace
}  // namespace qor
