// The critical constants of every substance answer in the problem's units, whatever property call ran
// before: the evaluator calls them with the unit conversion switch as the last call left it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_object.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

class CriticalConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEngineOptions options = TEngineOptions::HeadlessOnly(true);
    options.SubstanceTable = true;
    StartEngine(options);
    saved_ = UnitSettings;
    savedConvert_ = ConvertPropertyUnits;
    ErrorNumber = 0;
  }
  void TearDown() override {
    UnitSettings = saved_;
    ConvertPropertyUnits = savedConvert_;
    ErrorNumber = 0;
  }
  struct TConstants {
    bool ok = false;
    Extended T = 0, P = 0, v = 0;
  };
  // P_crit and v_crit first, then T_crit, each with the switch as given.
  static TConstants Constants(std::int32_t row, bool convert) {
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    TConstants c;
    if (!object) return c;
    ErrorNumber = 0;
    ConvertPropertyUnits = convert;
    c.P = object->P_crit();
    ConvertPropertyUnits = convert;
    c.v = object->v_crit();
    ConvertPropertyUnits = convert;
    c.T = object->T_crit();
    c.ok = ErrorNumber == 0 && c.T > 0 && c.P > 0 && c.v > 0;
    ErrorNumber = 0;
    return c;
  }
  TUnitSettings saved_;
  bool savedConvert_ = false;
};

TEST_F(CriticalConstantsTest, EveryFluidAnswersInTheProblemsUnitsWhateverRanBefore) {
  TUnitSettings si;
  si.UnitSystem = 0;
  si.TemperatureUnit = 1;  // K
  si.PressureUnit = 0;     // kPa
  si.EnergyUnit = 1;
  TUnitSettings mpa = si;
  mpa.PressureUnit = 3;
  TUnitSettings english;
  english.UnitSystem = 1;
  english.TemperatureUnit = 1;  // R
  english.PressureUnit = 0;     // psia
  constexpr Extended KPaPerPsia = 6.894757293168361L, M3PerFt3 = 0.028316846592L, KgPerLbm = 0.45359237L;
  int fluids = 0;
  for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row) {
    const std::string name = SubstanceTable[static_cast<std::size_t>(row)].Name;
    SCOPED_TRACE(name);
    UnitSettings = si;
    const TConstants base = Constants(row, true);
    if (!base.ok) continue;  // substances without critical data
    ++fluids;
    for (bool convert : {false, true}) {
      SCOPED_TRACE(convert ? "switch on" : "switch off");
      UnitSettings = si;
      const TConstants k = Constants(row, convert);
      EXPECT_NEAR(k.T / base.T, 1, 1E-15L);
      EXPECT_NEAR(k.P / base.P, 1, 1E-15L);
      EXPECT_NEAR(k.v / base.v, 1, 1E-15L);
      UnitSettings = mpa;
      const TConstants m = Constants(row, convert);
      EXPECT_NEAR(m.P * 1000 / base.P, 1, 1E-12L);
      UnitSettings = english;
      const TConstants e = Constants(row, convert);
      EXPECT_NEAR(e.T / (1.8L * base.T), 1, 1E-9L);
      EXPECT_NEAR(e.P * KPaPerPsia / base.P, 1, 2E-3L);
      EXPECT_NEAR(e.v * M3PerFt3 / KgPerLbm / base.v, 1, 2E-3L);
    }
  }
  EXPECT_GE(fluids, 50);
}

}  // namespace
}  // namespace qor
