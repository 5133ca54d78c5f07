// Shared pieces of the Helmholtz-fluid tests: the internal unit system (K, kPa, kJ, mass basis), a
// fixture that starts the engine with the substance table and every row on its default reference, and
// a property call with two inputs, and the rows of a reference table in tests/data/fluid_checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_object.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"

namespace qor::testing_support {

// The cells of each data row of a comma-separated table in tests/data/fluid_checks: blank lines, lines that
// start with "#" and the heading line are passed over.
inline std::vector<std::vector<std::string>> FixtureRows(const std::string& name) {
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/fluid_checks/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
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
    for (std::string cell; std::getline(stream, cell, ',');) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

inline TUnitSettings InternalUnits() {
  TUnitSettings units;
  units.UnitSystem = 0;
  units.TemperatureUnit = 1;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  units.MolarUnits = 0;
  return units;
}

class THelmholtzFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TEngineOptions options = TEngineOptions::HeadlessOnly();
    options.SubstanceTable = true;
    StartEngine(options);
    ConvertPropertyUnits = true;
    UnitSettings = InternalUnits();
    for (TSubstanceInfo& row : SubstanceTable) row.ReferenceState = 0;
    ClearHelmholtzState();
    ErrorNumber = 0;
    AbortRequested = false;
  }
  void TearDown() override {
    UnitSettings = InternalUnits();
    AbortRequested = false;
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
};

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

inline Extended Call(TPropertyObject& fluid, Operation op, int kind1, Extended value1, int kind2, Extended value2) {
  fluid.InputCount = 2;
  fluid.InputKinds = {kind1, kind2, 0};
  return (fluid.*op)(TPropertyInputs{value1, value2, 0});
}

inline Extended Relative(Extended a, Extended b) { return std::fabs(a / b - 1); }

}  // namespace qor::testing_support
