// Shared fixture of the steam object tests: SI units with K and kPa, a fresh cache, and calls of the
// object's operations with two inputs.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/steam_object.h"

namespace qor::steamtest {

constexpr int T = KindTemperature, P = KindPressure, H = KindEnthalpy, U = KindInternalEnergy,
              S = KindEntropy, V = KindSpecificVolume, X = KindQuality;

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

// SI with K, kPa and kJ on the mass basis: the internal units.
inline TUnitSettings KelvinKPa() {
  TUnitSettings units;
  units.UnitSystem = 0;
  units.MolarUnits = 0;
  units.TemperatureUnit = 1;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  return units;
}

class SteamObjectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = KelvinKPa();
    SteamStateCache.fill(0);
    ErrorNumber = 0;
    MessageHelpContext = 0;
    AbortRequested = false;
    steam = std::make_unique<TSteamNBS>();
    ice = std::make_unique<TSteamNBS>();
    ice->IceFlag = 1;
  }
  void TearDown() override {
    UnitSettings = KelvinKPa();
    SteamStateCache.fill(0);
    ErrorNumber = 0;
    MessageHelpContext = 0;
    AbortRequested = false;
  }

  // One operation with two inputs; the object keeps the indicators afterwards.
  static Extended Call(TSteamNBS& object, Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    object.InputCount = 2;
    object.InputKinds = {kind1, kind2, 0};
    return (object.*op)({value1, value2, 0});
  }
  Extended Call(Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    return Call(*steam, op, kind1, value1, kind2, value2);
  }

  std::unique_ptr<TSteamNBS> steam;
  std::unique_ptr<TSteamNBS> ice;
};

}  // namespace qor::steamtest
