// States given by T and h (u, s) on the Helmholtz fluids where the isotherm holds a second state with the same
// value somewhere in the equation's pressure range, against the states found in the published equations at
// 40 digits (tests/data/fluid_checks/isotherm_states.csv): such a pair names two states and is refused with
// message 206; a pair with one state is answered.
#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "properties/helmholtz/alkane_fluids.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/helmholtz/water_iapws95.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5;
using namespace testing_support;

class HelmholtzIsothermStatesTest : public THelmholtzFixture {};

struct TIsothermRow {
  std::string fluid;
  int kind = 0;
  Extended T = 0, P = 0;
  int states = 0;
  std::vector<Extended> others;
};

std::vector<TIsothermRow> ReadIsothermRows() {
  std::vector<TIsothermRow> rows;
  for (const std::vector<std::string>& cells : testing_support::FixtureRows("isotherm_states.csv")) {
    if (cells.size() < 5) continue;
    TIsothermRow row;
    row.fluid = cells[0];
    row.kind = cells[1] == "h" ? H : cells[1] == "u" ? U : S;
    row.T = std::strtold(cells[2].c_str(), nullptr);
    row.P = std::strtold(cells[3].c_str(), nullptr);
    row.states = std::stoi(cells[4]);
    if (cells.size() > 5) {
      std::stringstream others(cells[5]);
      Extended p;
      while (others >> p) row.others.push_back(p);
    }
    rows.push_back(row);
  }
  return rows;
}

std::unique_ptr<TPropertyObject> MakeFluid(const std::string& fluid) {
  const char* name = fluid == "carbon dioxide" ? "CARBONDIOXIDE"
                     : fluid == "nitrogen"     ? "NITROGEN"
                     : fluid == "R134a"        ? "R134A"
                                               : "STEAM_IAPWS";
  return CreateSubstanceObject(FindSubstanceRow(name));
}

Operation PropertyOf(int kind) {
  return kind == H ? &TPropertyObject::Enthalpy : kind == U ? &TPropertyObject::IntEnergy : &TPropertyObject::Entropy;
}

Extended Fresh(TPropertyObject& fluid, Operation op, int k1, Extended v1, int k2, Extended v2) {
  ClearHelmholtzState();
  ErrorNumber = 0;
  return Call(fluid, op, k1, v1, k2, v2);
}

// Pressure(CarbonDioxide, T = 320 K, h = -180 kJ/kg) gave 11589 kPa in silence while a state near 178 MPa has
// the same T and h; the refusal was made only for water's liquid below the critical temperature.
TEST_F(HelmholtzIsothermStatesTest, PairsNamingTwoStatesAreRefusedAndPairsNamingOneAreAnswered) {
  const std::vector<TIsothermRow> rows = ReadIsothermRows();
  ASSERT_GE(rows.size(), 10u);
  for (const TIsothermRow& row : rows) {
    SCOPED_TRACE(row.fluid + " " + "?TPhus"[row.kind] + " at " + std::to_string(static_cast<double>(row.T)) + " K, " +
                 std::to_string(static_cast<double>(row.P)) + " kPa");
    std::unique_ptr<TPropertyObject> fluid = MakeFluid(row.fluid);
    ASSERT_NE(fluid, nullptr);
    const Extended value = Fresh(*fluid, PropertyOf(row.kind), T, row.T, P, row.P);
    ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
    // the program's equation has the reference's other states: the same value at their pressures
    for (Extended other : row.others) {
      EXPECT_NEAR(static_cast<double>(Fresh(*fluid, PropertyOf(row.kind), T, row.T, P, other)), static_cast<double>(value),
                  1e-6)
          << "other state at " << static_cast<double>(other) << " kPa";
    }
    const Extended back = Fresh(*fluid, &TPropertyObject::Pressure, T, row.T, row.kind, value);
    if (row.states >= 2) {
      EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed) << "answered " << static_cast<double>(back);
      EXPECT_EQ(HelmholtzState[P], 999);
    } else {
      EXPECT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
      EXPECT_LE(std::fabs(back / row.P - 1), 1e-6L) << static_cast<double>(back);
    }
  }
}

// The message names the two inputs as the caller gave them, and the states as they are: below the
// critical temperature a liquid and a mixture or two liquids, above it two fluid states (carbon dioxide at
// 320 K and nitrogen at 300 K spoke of "a compressed liquid and a two-phase mixture").
TEST_F(HelmholtzIsothermStatesTest, TheRefusalNamesBothInputs) {
  const std::string states =
      ": two states at different pressures and densities both have these values.  Use other independent variables "
      "(for example T and P, or below the critical temperature T and x).";
  struct Case {
    const char* fluid;
    Extended T, P;  // h is taken at (T, P); the pair (T, h) is refused
    const char* inputs;
  };
  for (const Case& c : {Case{"carbon dioxide", 320, 11589.237L, "T=320 K and h=-180 kJ/kg"},
                        Case{"nitrogen", 300, 500, "T=300 K and h="},
                        Case{"water", 573.15L, 103400, "T=573.2 K and h="}}) {
    SCOPED_TRACE(c.fluid);
    std::unique_ptr<TPropertyObject> fluid = MakeFluid(c.fluid);
    ASSERT_NE(fluid, nullptr);
    const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0);
    Fresh(*fluid, &TPropertyObject::Pressure, T, c.T, H, h);
    EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
    const std::string text = MessageTextOf(msg::StateNotDeterminedCompressed);
    EXPECT_EQ(text.rfind(std::string("The state is not determined by ") + c.inputs, 0), 0u) << text;
    EXPECT_NE(text.find(states), std::string::npos) << text;
    EXPECT_EQ(text.find("two-phase"), std::string::npos) << text;
  }
  // the same temperature with a pressure is one state
  std::unique_ptr<TPropertyObject> co2 = MakeFluid("carbon dioxide");
  Fresh(*co2, &TPropertyObject::Enthalpy, T, 320, P, 11589.237L);
  EXPECT_EQ(ErrorNumber, 0);
}

// A compressed liquid near the equation's upper pressure given by T and h is the isotherm's only state
// with that enthalpy: the secant from the saturated liquid did not get there (message 217), and the state
// is now taken from the isotherm. Hydrogen just above its critical temperature, where the equation's
// pressure rises above the upper pressure and comes back to it at a higher density, has one state too.
TEST_F(HelmholtzIsothermStatesTest, OnlyStatesTheSecantDoesNotReachAreAnswered) {
  const struct {
    const char* fluid;
    Extended T, P;
  } states[] = {{"NITROGEN", 88.3351L, 339780}, {"NITROGEN", 119.88335L, 339780}, {"ARGON", 105.4809L, 486300},
                {"AIR_HA", 92.84184L, 378502},  {"HYDROGEN", 33.8538L, 131.52L}};
  for (const auto& c : states) {
    SCOPED_TRACE(std::string(c.fluid) + " at " + std::to_string(static_cast<double>(c.T)) + " K");
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(FindSubstanceRow(c.fluid));
    ASSERT_NE(fluid, nullptr);
    const Extended h = Fresh(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0);
    const Extended back = Fresh(*fluid, &TPropertyObject::Pressure, T, c.T, H, h);
    EXPECT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
    EXPECT_LE(std::fabs(back / c.P - 1), 1e-6L) << static_cast<double>(back);
    EXPECT_EQ(HelmholtzState[7], c.T < dynamic_cast<THelmholtzFluid&>(*fluid).Tc ? -100 : 100);
  }
}

struct TFluidMaker {
  const char* name;
  std::function<std::unique_ptr<THelmholtzFluid>()> make;
};

template <typename Fluid>
TFluidMaker Maker(const char* name) {
  return {name, [] { return std::unique_ptr<THelmholtzFluid>(new Fluid); }};
}

// The sign changes of value - target among the T-P states of the isotherm at T, on a grid of pressures from
// 1E-3 kPa to the equation's upper pressure, outside the grid step that holds Pref (the state itself): a
// second state, single-phase or (across the saturation pressure) two-phase.
int OtherCrossings(THelmholtzFluid& fluid, Extended Tk, int kind, Extended target, Extended Pref) {
  constexpr int n = 240;
  Extended previousP = 0, previous = 0;
  int crossings = 0;
  for (int i = 0; i <= n; ++i) {
    const Extended Pk = 1e-3L * std::pow(fluid.PMax / 1e-3L, Extended(i) / n);
    const Extended value = Fresh(fluid, PropertyOf(kind), T, Tk, P, Pk);
    if (ErrorNumber != 0) continue;  // on the saturation line
    const Extended d = value - target;
    if (previousP > 0 && (d < 0) != (previous < 0) && !(previousP <= Pref && Pref <= Pk)) ++crossings;
    previousP = Pk;
    previous = d;
  }
  ErrorNumber = 0;
  return crossings;
}

// On every fluid, states across the range of temperature and pressure given back by T with h, u or s: the
// pair is refused exactly where the isotherm's T-P states show a second state, and answered with the state
// elsewhere.
TEST_F(HelmholtzIsothermStatesTest, EveryFluidRefusesExactlyThePairsWithASecondState) {
  const TFluidMaker fluids[] = {
      Maker<TSteam_IAPWS>("water"),       Maker<TCarbonDioxide>("carbon dioxide"),
      Maker<TNitrogen>("nitrogen"),       Maker<TR134a>("R134a"),
      Maker<TAir_ha>("air"),              Maker<TMethane>("methane"),
      Maker<TAmmonia>("ammonia"),         Maker<TArgon>("argon"),
      Maker<TOxygen>("oxygen"),           Maker<TEthane>("ethane"),
      Maker<TR22>("R22"),                 Maker<TR32>("R32"),
      Maker<TR152a>("R152a"),             Maker<TR123>("R123"),
      Maker<TR23>("R23"),                 Maker<TR125>("R125"),
      Maker<THelium>("helium"),           Maker<TPropane>("propane"),
      Maker<TIsobutane>("isobutane"),     Maker<TnButane>("n-butane"),
      Maker<TNeon>("neon"),               Maker<TEthylene>("ethylene"),
      Maker<TMethanol>("methanol"),       Maker<TnPentane>("n-pentane"),
      Maker<TCyclohexane>("cyclohexane"), Maker<TIsopentane>("isopentane"),
      Maker<TRC318>("RC318"),             Maker<TnHexane>("n-hexane"),
      Maker<TPropylene>("propylene"),     Maker<THydrogen>("hydrogen"),
      Maker<TCarbonMonoxide>("carbon monoxide"), Maker<TXenon>("xenon"),
  };
  for (const TFluidMaker& maker : fluids) {
    std::unique_ptr<THelmholtzFluid> fluid = maker.make();
    for (Extended share : {0.8L, 1.3L, 2.5L}) {
      const Extended Tk = share * fluid->Tc;
      if (Tk < fluid->TMin || Tk > fluid->TMax) continue;
      for (Extended pressure : {0.05L, 0.6L, 3.0L}) {
        const Extended Pk = pressure * fluid->Pc;
        if (Pk > fluid->PMax) continue;
        for (int kind : {H, U, S}) {
          SCOPED_TRACE(std::string(maker.name) + " " + "?TPhus"[kind] + " at " + std::to_string(static_cast<double>(Tk)) +
                       " K, " + std::to_string(static_cast<double>(Pk)) + " kPa");
          const Extended value = Fresh(*fluid, PropertyOf(kind), T, Tk, P, Pk);
          if (ErrorNumber != 0) continue;  // on the saturation line
          const int others = OtherCrossings(*fluid, Tk, kind, value, Pk);
          const Extended back = Fresh(*fluid, &TPropertyObject::Pressure, T, Tk, kind, value);
          if (others > 0) {
            EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed) << "answered " << static_cast<double>(back);
          } else {
            EXPECT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
            if (ErrorNumber == 0) {
              EXPECT_LE(std::fabs(back / Pk - 1), 1e-5L) << static_cast<double>(back);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor
