// States given by T and h (u, s) on the Helmholtz fluids where the isotherm holds a second state with the same
// value somewhere in the equation's pressure range, against the states found in the published equations at
// 40 digits (tests/data/fluid_checks/isotherm_states.csv): such a pair names two states and is refused with
// message 206; a pair with one state is answered.
#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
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
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/fluid_checks/isotherm_states.csv");
  EXPECT_TRUE(in.good());
  std::vector<TIsothermRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ',')) cells.push_back(cell);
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

// The message names the two inputs as the caller gave them.
TEST_F(HelmholtzIsothermStatesTest, TheRefusalNamesBothInputs) {
  std::unique_ptr<TPropertyObject> co2 = MakeFluid("carbon dioxide");
  Fresh(*co2, &TPropertyObject::Pressure, T, 320, H, -180);
  EXPECT_EQ(ErrorNumber, msg::StateNotDeterminedCompressed);
  EXPECT_EQ(MessageTextOf(msg::StateNotDeterminedCompressed),
            "The state is not determined by T=320 K and h=-180 kJ/kg: two states (a compressed liquid and a "
            "two-phase mixture, or two compressed liquids) both have these values.  Use other independent "
            "variables (for example T and P, or T and x).");
  // the same temperature with a pressure is one state
  Fresh(*co2, &TPropertyObject::Enthalpy, T, 320, P, 11589.237L);
  EXPECT_EQ(ErrorNumber, 0);
}

}  // namespace
}  // namespace qor
