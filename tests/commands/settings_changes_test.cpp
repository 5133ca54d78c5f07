/*
 * Checks the conversions between settings records and their text: guess and limit entries, unit
 * codes with their macro line, and the tolerance fields. The entry and unit tests look at returned
 * values and local records. The tolerance test goes from settings to entries and back, and the way
 * back writes the global StopCriteria and IntegrationSettings, which is why the fixture restores
 * those two after each test.
 */
#include "commands/settings_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_settings.h"
#include "driver/engine.h"

namespace qor::commands {
namespace {

class SettingsChanges : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(TEngineOptions::HeadlessOnly()); }
  void TearDown() override {
    StopCriteria = TStopCriteria{};
    IntegrationSettings = TIntegrationSettings{};
  }
};

TEST_F(SettingsChanges, GuessAndLimitEntriesReadAsNumbersNamesOrNothing) {
  struct TCase {
    const char* text;
    TGuessOrLimitEntry::TKind kind;
    Extended value;
    const char* name;
  };
  // A name comes back in upper case, so p[2] reads as P[2]. A sign may stand apart from its
  // number, as in " - 3 ", but before a name it makes the entry Bad.
  const std::vector<TCase> cases = {
      {"12.5", TGuessOrLimitEntry::Number, 12.5L, ""},
      {" - 3 ", TGuessOrLimitEntry::Number, -3, ""},
      {"1e3", TGuessOrLimitEntry::Number, 1000, ""},
      {"inf", TGuessOrLimitEntry::Number, Infinity, ""},
      {"-Inf", TGuessOrLimitEntry::Number, -Infinity, ""},
      {"T_1", TGuessOrLimitEntry::VariableName, 0, "T_1"},
      {"p[2]", TGuessOrLimitEntry::VariableName, 0, "P[2]"},
      {"1.2.3", TGuessOrLimitEntry::Bad, 0, ""},
      {"-x", TGuessOrLimitEntry::Bad, 0, ""},
      {"", TGuessOrLimitEntry::Bad, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TGuessOrLimitEntry e = ReadGuessOrLimitEntry(c.text);
    EXPECT_EQ(e.Kind, c.kind);
    if (c.kind == TGuessOrLimitEntry::Number) {
      EXPECT_EQ(e.Value, c.value);
    }
    if (c.kind == TGuessOrLimitEntry::VariableName) {
      EXPECT_EQ(e.Name, c.name);
    }
  }
}

TEST_F(SettingsChanges, UnitSystemCodesAndTheirMacroLine) {
  struct TCase {
    std::uint8_t system, temperature, pressure, molar, angle, energy;
    const char* line;
  };
  // With system 0 the five codes 0, 3, 1, 1, 1 give C MPa MOLAR RAD KJ. With system 1 no energy
  // word is written, though EnergyUnit is 1 in both rows.
  const std::vector<TCase> cases = {
      {0, 1, 0, 0, 0, 1, "UNITS K kPa MASS DEG KJ "},
      {0, 0, 2, 0, 0, 0, "UNITS C Pa MASS DEG J "},
      {0, 0, 3, 1, 1, 1, "UNITS C MPa MOLAR RAD KJ "},
      {1, 0, 0, 0, 0, 1, "UNITS F psia MASS DEG "},
      {1, 1, 1, 1, 1, 1, "UNITS R atm MOLAR RAD "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    TUnitSettings s;
    s.UnitSystem = c.system;
    s.TemperatureUnit = c.temperature;
    s.PressureUnit = c.pressure;
    s.MolarUnits = c.molar;
    s.AngleUnit = c.angle;
    s.EnergyUnit = c.energy;
    EXPECT_EQ(UnitsMacroLine(s), c.line);
  }
  // English keeps only psia (0) and atm (1): bar and MPa become atm, Pa becomes psia.
  for (const auto& [from, to] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 0}, {1, 1}, {2, 0}, {3, 1}}) {
    TUnitSettings s;
    s.PressureUnit = from;
    SetUnitSystem(s, 1);
    EXPECT_EQ(s.PressureUnit, to) << int(from);
  }
  TUnitSettings s;
  SetAngleUnit(s, 1);
  EXPECT_EQ(s.AngleFactor, 1.0L);
  SetAngleUnit(s, 0);
  EXPECT_EQ(s.AngleFactor, TUnitSettings{}.AngleFactor);
}

TEST_F(SettingsChanges, ToleranceEntriesShowAndTakeTheSettings) {
  TIntegrationSettings integration;
  integration.FixedStepFraction = 0.02L;
  integration.MinStepFraction = 0;
  integration.MaxStepFraction = 0.1L;
  TToleranceEntries e = ToleranceEntriesOf(TStopCriteria{}, integration);
  // The counts are reciprocals of the step fractions: 1 / 0.02 is 50. The largest step gives the
  // smallest count, so MaxStepFraction 0.1 gives MinSteps 10. A MinStepFraction of 0 has no
  // reciprocal, and MaxSteps then shows 10 too.
  EXPECT_EQ(e.FixedSteps, 50);
  EXPECT_EQ(e.MinSteps, 10);
  EXPECT_EQ(e.MaxSteps, 10);
  EXPECT_FALSE(e.VariableStep);
  integration.MinStepFraction = 0.5L;  // 2 steps at most: below the minimum, twice the minimum shows
  EXPECT_EQ(ToleranceEntriesOf(TStopCriteria{}, integration).MaxSteps, 20);

  e.VariableStep = true;
  e.Iterations = "40";
  e.ReduceError = "0";
  EXPECT_EQ(TakeToleranceEntries(e), -1);
  EXPECT_EQ(StopCriteria.MaxIterations, 40);
  // The sign carries the choice of a variable step: 50 steps come back as 1 / 50, negated because
  // VariableStep is set.
  EXPECT_NEAR(static_cast<double>(IntegrationSettings.FixedStepFraction), -0.02, 1e-15);
  EXPECT_EQ(IntegrationSettings.ReduceStepError, TIntegrationSettings{}.ReduceStepError);

  // The first field that does not convert is named; the fields before it are taken.
  const std::vector<std::pair<int, TToleranceEntries>> bad = [&] {
    std::vector<std::pair<int, TToleranceEntries>> list;
    for (int field = 0; field < 4; ++field) {
      TToleranceEntries b = e;
      // Set before the bad text goes in, so for field 0 "abc" overwrites it.
      b.Iterations = "41";
      (field == 0 ? b.Iterations : field == 1 ? b.Residual : field == 2 ? b.Change : b.ElapsedTime) = "abc";
      list.emplace_back(field, b);
    }
    return list;
  }();
  for (const auto& [field, entries] : bad) {
    // Put back on each pass, or the 41 taken for field 1 would still be there for fields 2 and 3
    // and hide an entry that was not taken.
    StopCriteria.MaxIterations = 40;
    EXPECT_EQ(TakeToleranceEntries(entries), field);
    EXPECT_EQ(StopCriteria.MaxIterations, field == 0 ? 40 : 41) << field;
  }
}

}  // namespace
}  // namespace qor::commands
