/*
 * Checks the unit queries against the shipped units file. The fixture starts the headless engine
 * with its data folder and unit loading switched on, so the tests read a UnitList that the engine
 * has already filled.
 */
#include "core/unit_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/program_settings.h"
#include "driver/engine.h"

namespace qor {
namespace {

class UnitInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEngineOptions options = TEngineOptions::HeadlessOnly();
    options.DataFolder = QOR_SOURCE_DATA_DIR;
    options.Units = true;
    StartEngine(options);
    ASSERT_FALSE(UnitList.Empty());
  }
};

TEST_F(UnitInfoTest, SectionsOnceInFileOrderWithTheDimensionTextFirst) {
  const std::vector<std::string> names = UnitDimensionNames();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "Length ");  // the blank before "(" is part of the name
  // Many units share one section name, so a count of 1 shows that each later section is listed
  // once rather than once per unit.
  for (std::size_t i = 1; i < names.size(); ++i)
    EXPECT_EQ(std::count(names.begin(), names.end(), names[i]), 1) << names[i];
  const std::vector<std::string> length = UnitsOfDimension("Length ");
  ASSERT_GE(length.size(), 3u);
  EXPECT_EQ(length[0], "(L)");
  EXPECT_NE(std::find(length.begin(), length.end(), "ft"), length.end());
  EXPECT_TRUE(UnitsOfDimension("no such section").empty());
}

TEST_F(UnitInfoTest, SIEquivalents) {
  EXPECT_EQ(SIUnitText("(M/L-T^2)"), "kg/m-sec^2");
  EXPECT_EQ(SIUnitText("(L)"), "m");
  EXPECT_EQ(SIUnitText("(N/T)"), "kmol/sec");
  // The number is the unit's factor to the SI unit of the given dimension text, here m for (L).
  EXPECT_EQ(UnitConversionText("ft", "(L)"), "1 ft = 0.3048 m");
  EXPECT_EQ(UnitConversionText("kPa", "(M/L-T^2)"), "1 kPa = 1000 kg/m-sec^2");
}

}  // namespace
}  // namespace qor
