// The saturation state of every pure Helmholtz fluid is its equation's own (equal pressure and Gibbs energy
// of the two phases), and a T-P state just off it lies on the side that saturation state puts it:
// against the equations solved at 30 digits (tests/data/fluid_checks/saturation_states.csv,
// scripts/reference/saturation_reference.py) from 0.5 to 0.999 Tc, states 1E-5 to 1E-2 (relative in P) off
// the line on both sides. Temperatures below a fluid's lower limit are not asked.
//
// Above the temperature where a fluid's line is joined to its critical point (within a few kelvin of Tc at
// most) the line is the join, not the equation's: those rows are passed over.
//
// Tolerances: the saturation state is solved to the extended arithmetic's rounding. The density of a T-P
// state is solved until the pressure meets the input to 1E-7 kPa.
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
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, V = 6, X = 7;
using namespace testing_support;

struct TSaturationRow {
  std::string kind, fluid;
  Extended T = 0, P = 0, rhoL = 0, rhoV = 0;
};

Extended Number(const std::string& text) { return text.empty() ? 0 : std::strtold(text.c_str(), nullptr); }

std::vector<TSaturationRow> ReadRows() {
  std::vector<TSaturationRow> rows;
  for (std::vector<std::string> cells : FixtureRows("saturation_states.csv")) {
    cells.resize(6);
    rows.push_back({cells[0], cells[1], Number(cells[2]), Number(cells[3]), Number(cells[4]), Number(cells[5])});
  }
  return rows;
}

class HelmholtzSaturationStatesTest : public THelmholtzFixture {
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
  // Above the temperature where the line is joined to the critical point the saturation state is no
  // longer the equation's own (helmholtz_saturation_line_test.cpp checks the line there).
  static bool Joined(THelmholtzFluid& fluid, Extended Tk) {
    const THelmholtzFluid::TSaturationJoin& join = fluid.SaturationJoin();
    return join.joined && Tk > join.T;
  }
  // The relative agreement of the fluid's saturation state with the exact equation's.
  static Extended SaturationTolerance(const THelmholtzFluid& fluid) { return fluid.AnalyticSlopes() ? 2e-10L : 2e-7L; }
  // (the saturation temperature is checked to 5 times this)
  static std::string Where(const TSaturationRow& row) {
    std::ostringstream where;
    where.precision(12);
    where << row.fluid << " at " << static_cast<double>(row.T) << " K, " << static_cast<double>(row.P) << " kPa";
    return where.str();
  }
  std::map<std::string, std::unique_ptr<TPropertyObject>> fluids_;
};

TEST_F(HelmholtzSaturationStatesTest, SaturationStateIsTheEquations) {
  std::map<std::string, int> fluidsSeen;
  for (const TSaturationRow& row : ReadRows()) {
    if (row.kind != "sat") continue;
    THelmholtzFluid& fluid = Fluid(row.fluid);
    if (row.T < fluid.TMin || Joined(fluid, row.T)) continue;
    ++fluidsSeen[row.fluid];
    const std::string where = Where(row);
    const Extended tolerance = SaturationTolerance(fluid);
    ErrorNumber = 0;
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Pressure, T, row.T, X, 0) / row.P, 1, tolerance) << where;
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Pressure, T, row.T, X, 1) / row.P, 1, tolerance) << where;
    // next to Tc the densities move by far more than the pressure: dln(rho)/dln(P) at saturation grows
    // as the two phases merge
    const Extended densityTolerance =
        (fluid.AnalyticSlopes() ? 2e-9L : 2e-5L) * std::max(Extended(1), 0.01L / (1 - row.T / fluid.Tc));
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Volume, T, row.T, X, 0) * row.rhoL, 1, densityTolerance) << where;
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Volume, T, row.T, X, 1) * row.rhoV, 1, densityTolerance) << where;
    EXPECT_EQ(ErrorNumber, 0) << where;
    // the saturation temperature at the pressure, from the pressure and the quality (refused above the
    // fluid's critical pressure, which the equation's saturation pressure passes within 0.1 % of Tc for
    // a fluid whose critical constants are not its equation's own)
    if (row.P >= fluid.Pc) continue;
    ErrorNumber = 0;
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Temperature, P, row.P, X, 0.5L) / row.T, 1, 5 * tolerance) << where;
    EXPECT_EQ(ErrorNumber, 0) << where;
  }
  // every pure Helmholtz fluid, water on IAPWS-95 among them
  EXPECT_GE(fluidsSeen.size(), 31u);
  EXPECT_GT(fluidsSeen["Steam_IAPWS"], 0);
}

TEST_F(HelmholtzSaturationStatesTest, NoStateBesideTheLineIsOnTheWrongSide) {
  std::map<std::string, int> fluidsSeen;
  for (const TSaturationRow& row : ReadRows()) {
    if (row.kind == "sat") continue;
    THelmholtzFluid& fluid = Fluid(row.fluid);
    if (row.T < fluid.TMin || Joined(fluid, row.T)) continue;
    ++fluidsSeen[row.fluid];
    const std::string where = Where(row);
    const bool liquid = row.kind == "liquid";
    const Extended rho = liquid ? row.rhoL : row.rhoV;
    // (a state above the critical pressure reports quality 100 on either side)
    const Extended quality = liquid && row.P < fluid.Pc ? -100 : 100;
    ErrorNumber = 0;
    EXPECT_EQ(Call(fluid, &TPropertyObject::Quality, T, row.T, P, row.P), quality) << where;
    const Extended v = Call(fluid, &TPropertyObject::Volume, T, row.T, P, row.P);
    ASSERT_EQ(ErrorNumber, 0) << where;
    EXPECT_NEAR(v * rho, 1, 1e-8L + 2e-6L / row.P) << where;
    // the same state given by its volume
    EXPECT_EQ(Call(fluid, &TPropertyObject::Quality, T, row.T, V, 1 / rho), liquid ? -100 : 100) << where;
    // with its own pressure, also where the volume lies within 1E-9 of the saturated liquid's (at the lower
    // temperatures a liquid 1E-4 above the line lies that close; it was once taken for that saturated
    // liquid and given the saturation pressure)
    const Extended pressure = Call(fluid, &TPropertyObject::Pressure, T, row.T, V, 1 / rho);
    EXPECT_NEAR(pressure / row.P, 1, 1e-8L) << where;
    // and by its pressure and enthalpy
    const Extended h = Call(fluid, &TPropertyObject::Enthalpy, T, row.T, P, row.P);
    ASSERT_EQ(ErrorNumber, 0) << where;
    EXPECT_EQ(Call(fluid, &TPropertyObject::Quality, P, row.P, H, h), quality) << where;
    EXPECT_NEAR(Call(fluid, &TPropertyObject::Temperature, P, row.P, H, h) / row.T, 1, 1e-7L) << where;
    EXPECT_EQ(ErrorNumber, 0) << where;
  }
  EXPECT_GE(fluidsSeen.size(), 31u);
}

// The states of the report: next to the line, between the ancillary saturation pressure and the equation's.
TEST_F(HelmholtzSaturationStatesTest, StatesBetweenTheAncillaryAndTheEquationsPressure) {
  struct TCase {
    const char* fluid;
    Extended T, P, v;
    int quality;
  };
  for (const TCase& c : {TCase{"XENON", 173.84L, 163.78711L, 0.000346909832L, -100},
                         TCase{"R134A", 336.76191L, 1830.6L, 0.0009676766393L, -100},
                         TCase{"NEON", 40.041L, 1467, 0.007391404927L, 100}}) {
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(FindSubstanceRow(c.fluid));
    ErrorNumber = 0;
    EXPECT_NEAR(Call(*object, &TPropertyObject::Volume, T, c.T, P, c.P) / c.v, 1, 1e-8L) << c.fluid;
    EXPECT_EQ(Call(*object, &TPropertyObject::Quality, T, c.T, P, c.P), c.quality) << c.fluid;
    EXPECT_EQ(ErrorNumber, 0) << c.fluid;
  }
}

// IAPWS-95's own saturation states as its release tabulates them (equal pressure and Gibbs energy).
TEST_F(HelmholtzSaturationStatesTest, WaterSaturationAsTheReleaseTabulatesIt) {
  std::unique_ptr<TPropertyObject> water = CreateSubstanceObject(FindSubstanceRow("STEAM_IAPWS"));
  struct TCase {
    Extended T, P, rhoL, rhoV;
  };
  for (const TCase& c : {TCase{275, 0.698451167L, 999.887406L, 0.00550664919L},
                         TCase{450, 932.203564L, 890.341250L, 4.81200360L},
                         TCase{625, 16908.2693L, 567.090385L, 118.290280L}}) {
    ErrorNumber = 0;
    EXPECT_NEAR(Call(*water, &TPropertyObject::Pressure, T, c.T, X, 0) / c.P, 1, 1e-8L) << c.T;
    EXPECT_NEAR(Call(*water, &TPropertyObject::Volume, T, c.T, X, 0) * c.rhoL, 1, 1e-8L) << c.T;
    EXPECT_NEAR(Call(*water, &TPropertyObject::Volume, T, c.T, X, 1) * c.rhoV, 1, 1e-8L) << c.T;
    EXPECT_EQ(ErrorNumber, 0) << c.T;
  }
}

// Pseudo-pure air keeps its bubble and dew pressures: a T-P state between them is two-phase, its quality
// linear in the pressure from 0 at the bubble pressure to 1 at the dew pressure, the state that T and that
// quality give.
TEST_F(HelmholtzSaturationStatesTest, AirBetweenItsDewAndBubblePressureIsTwoPhase) {
  THelmholtzFluid& air = Fluid("Air_ha");
  ASSERT_TRUE(air.PseudoPure);
  for (const Extended t : {65.0L, 80.0L, 92.8418L, 110.0L, 125.0L}) {
    const Extended bubble = air.BubblePressure(t), dew = air.DewPressure(t);
    ASSERT_GT(bubble, dew) << t;
    for (const Extended share : {0.02L, 0.5L, 0.98L}) {
      const Extended p = dew + share * (bubble - dew), x = 1 - share;
      std::ostringstream where;
      where << "Air_ha at " << static_cast<double>(t) << " K, " << static_cast<double>(p) << " kPa";
      ErrorNumber = 0;
      EXPECT_NEAR(Call(air, &TPropertyObject::Quality, T, t, P, p), x, 1e-12L) << where.str();
      const Extended v = Call(air, &TPropertyObject::Volume, T, t, P, p);
      const Extended h = Call(air, &TPropertyObject::Enthalpy, T, t, P, p);
      EXPECT_EQ(ErrorNumber, 0) << where.str();
      EXPECT_NEAR(v / Call(air, &TPropertyObject::Volume, T, t, X, x), 1, 1e-10L) << where.str();
      EXPECT_NEAR(h, Call(air, &TPropertyObject::Enthalpy, T, t, X, x), 1e-8L) << where.str();
      EXPECT_NEAR(Call(air, &TPropertyObject::Pressure, T, t, X, x) / p, 1, 1e-12L) << where.str();
    }
  }
  // outside the two pressures a single phase
  ErrorNumber = 0;
  EXPECT_EQ(Call(air, &TPropertyObject::Quality, T, 92.8418L, P, 1.01L * air.BubblePressure(92.8418L)), -100);
  EXPECT_EQ(Call(air, &TPropertyObject::Quality, T, 92.8418L, P, 0.99L * air.DewPressure(92.8418L)), 100);
  EXPECT_EQ(ErrorNumber, 0);
}

}  // namespace
}  // namespace qor
