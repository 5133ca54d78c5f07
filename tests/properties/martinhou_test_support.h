// Shared fixture of the Martin-Hou tests: English units (R, psia, Btu/lbm) or SI, a fresh state cache,
// and calls of an object's operations with two inputs.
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
#include "properties/martinhou/mh_equation.h"
#include "properties/martinhou/mh_fluid.h"

namespace qor::mhtest {

// Evaluates one property operation of an object from two inputs, against program-wide state that
// is put back to known values around each test. SetUp starts the headless engine first and then
// sets units, cache and error state; a test may switch UnitSettings afterwards, before it goes
// through Call.
constexpr int T = KindTemperature, P = KindPressure, H = KindEnthalpy, U = KindInternalEnergy,
              S = KindEntropy, V = KindSpecificVolume, X = KindQuality;

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

inline TUnitSettings EnglishRankine() {
  TUnitSettings units;
  units.UnitSystem = 1;
  units.MolarUnits = 0;
  units.TemperatureUnit = 1;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  return units;
}

// Differs from EnglishRankine only in UnitSystem, 0 instead of 1.
inline TUnitSettings KelvinKPa() {
  TUnitSettings units;
  units.UnitSystem = 0;
  units.MolarUnits = 0;
  units.TemperatureUnit = 1;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  return units;
}

class MartinHouFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = EnglishRankine();
    MHStateCache.fill(0);
    MHCacheSet = -99;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    AbortRequested = false;
    for (auto& p : MessageParams) p.clear();
  }
  // These variables outlive the fixture object, so a cancel request or error number left by one
  // test would otherwise reach whatever runs next.
  void TearDown() override {
    UnitSettings = KelvinKPa();
    MHStateCache.fill(0);
    MHCacheSet = -99;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    AbortRequested = false;
  }
  // Kinds travel in the object and values in the argument, matched by position. The object keeps
  // its count and kinds afterwards, so a later direct call on it must set its own.
  static Extended Call(TPropertyObject& object, Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    object.InputCount = 2;
    object.InputKinds = {kind1, kind2, 0};
    return (object.*op)({value1, value2, 0});
  }
};

}  // namespace qor::mhtest
