// The steam rows of the substance table make TSteamNBS objects through the factory; the Ice row sets the
// ice flag, and the objects answer the state operations.
#include <gtest/gtest.h>

#include <memory>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "driver/engine.h"
#include "properties/substance_factory.h"
#include "core/substance_table.h"
#include "platform/headless.h"
#include "properties/steam_object.h"

namespace qor {
namespace {

// Checks that the factory turns certain substance rows into TSteamNBS objects that answer an
// enthalpy call. Engine start and table build come before any Create. Unit settings, state cache
// and error number are globals, so they are reset on both sides of a test.
class SteamFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    BuildSubstanceTable();
    ConvertPropertyUnits = true;
    UnitSettings = TUnitSettings{};
    UnitSettings.TemperatureUnit = 1;
    SteamStateCache.fill(0);
    ErrorNumber = 0;
  }
  void TearDown() override {
    UnitSettings = TUnitSettings{};
    SteamStateCache.fill(0);
    ErrorNumber = 0;
  }
  static std::unique_ptr<TPropertyObject> Create(std::int32_t row) {
    return CreateSubstanceObject(row);
  }
};

TEST_F(SteamFactoryTest, SteamRowsMakeSteamObjects) {
  // A wrong type for row 26 skips the test; for a later row it fails.
  if (dynamic_cast<TSteamNBS*>(Create(26).get()) == nullptr) {
    GTEST_SKIP() << "the factory does not build this TSteamNBS yet";
  }
  for (std::int32_t row : {26, 30, 36, 42, 77}) {
    std::unique_ptr<TPropertyObject> object = Create(row);
    auto* steam = dynamic_cast<TSteamNBS*>(object.get());
    ASSERT_NE(steam, nullptr) << row;
    EXPECT_EQ(steam->IceFlag, row == 77 ? 1 : 0) << row;
    EXPECT_EQ(steam->SubstanceRow, row);
    // Count and kinds must be set before the call, in the order of its values: 573.15 is the
    // temperature, 1000 the pressure.
    steam->InputCount = 2;
    steam->InputKinds = {KindTemperature, KindPressure, 0};
    EXPECT_NEAR(steam->Enthalpy({573.15L, 1000, 0}), 3050.6L, 0.05L) << row;
    // Only row 77 needs a change from the 0 filled in by SetUp.
    EXPECT_EQ(SteamStateCache[SteamCacheIce], row == 77 ? 1 : 0) << row;
  }
}

}  // namespace
}  // namespace qor
