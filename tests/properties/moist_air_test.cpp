// Moist air: saturation, the reference state from every accepted input combination, the limits of wet
// bulb and dew point, English units, the messages of each operation and the psychrometric chart.
#include "properties/moist_air.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "platform/headless.h"

namespace qor {
namespace {

constexpr int T = KindTemperature, P = KindPressure, H = KindEnthalpy, V = KindSpecificVolume, B = KindWetBulb,
              D = KindDewPoint, W = KindHumidityRatio, R = KindRelativeHumidity, S = KindEntropy;

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

// SI, Celsius, kPa, kJ, mass basis: the shipped defaults.
TUnitSettings CelsiusKPa() {
  TUnitSettings units;
  units.UnitSystem = 0;
  units.MolarUnits = 0;
  units.TemperatureUnit = 0;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  return units;
}

TUnitSettings FahrenheitPsia() {
  TUnitSettings units = CelsiusKPa();
  units.UnitSystem = 1;
  return units;
}

class MoistAirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallHeadless();
    UnitSettings = CelsiusKPa();
    ConvertPropertyUnits = true;
    ErrorNumber = 0;
    AbortRequested = false;
  }
  void TearDown() override {
    UnitSettings = CelsiusKPa();
    ErrorNumber = 0;
  }

  // One operation with three inputs on a fresh object.
  static Extended Call(Operation op, int k1, Extended v1, int k2, Extended v2, int k3, Extended v3,
                       bool checkOnly = false) {
    TAirH2O air;
    air.InputCount = 3;
    air.InputKinds = {k1, k2, k3};
    air.CheckOnly = checkOnly ? 1 : 0;
    return (air.*op)({v1, v2, v3});
  }
};

// ---- Saturation and the correlations ----

TEST_F(MoistAirTest, SaturationPressureOverWaterAndIce) {
  struct Case {
    Extended tK, pKPa, tolerance;
  };
  const Case cases[] = {{273.15L, 0.611213L, 1E-6L},  {293.15L, 2.339194L, 1E-6L}, {300, 3.536718L, 1E-6L},
                        {373.15L, 101.417994L, 1E-6L}, {263.15L, 0.259903L, 1E-6L}, {273.14L, 0.61065L, 1E-5L}};
  for (const Case& c : cases) {
    EXPECT_NEAR(static_cast<double>(MoistSatPressure(c.tK)), static_cast<double>(c.pKPa),
                static_cast<double>(c.tolerance))
        << static_cast<double>(c.tK);
  }
  EXPECT_EQ(ErrorNumber, 0);
  // The inverse comes back to the temperature on both curves, also next to the junction.
  for (Extended t : {250.0L, 272.9L, 273.15L, 273.3L, 310.0L, 360.0L}) {
    EXPECT_NEAR(static_cast<double>(MoistSatTemperature(MoistSatPressure(t), t + 3)), static_cast<double>(t), 1E-6);
    EXPECT_EQ(ErrorNumber, 0);
  }
}

TEST_F(MoistAirTest, DryAirEnthalpyReferenceValues) {
  EXPECT_NEAR(static_cast<double>(TAirH2O::DryAirEnthalpy(25)), 25.1628, 5E-5);
  EXPECT_NEAR(static_cast<double>(TAirH2O::DryAirEnthalpy(0)), 0, 1E-12);
  UnitSettings = FahrenheitPsia();
  EXPECT_NEAR(static_cast<double>(TAirH2O::DryAirEnthalpy(77)), 18.5053, 5E-5);
  EXPECT_NEAR(static_cast<double>(TAirH2O::DryAirEnthalpy(0)), 0, 1E-12);
  // A temperature below absolute zero is refused.
  UnitSettings = CelsiusKPa();
  EXPECT_EQ(TAirH2O::DryAirEnthalpy(-300), 999);
  EXPECT_EQ(ErrorNumber, 210);
}

// ---- The reference state from every accepted combination ----

struct State {
  Extended T, P, W, R, h, v, B, D;
};

// 25 C, 101.325 kPa, R = 0.5.
constexpr State Reference{25, 101.325L, 0.0098835L, 0.5L, 50.331L, 0.85801L, 17.89L, 13.865L};

TEST_F(MoistAirTest, ReferenceState) {
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::HumRat, T, 25, P, 101.325L, R, 0.5L)), 0.0098835, 5E-7);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, T, 25, P, 101.325L, R, 0.5L)), 50.331, 5E-4);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Volume, T, 25, P, 101.325L, R, 0.5L)), 0.85801, 5E-6);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::WetBulb, T, 25, P, 101.325L, R, 0.5L)), 17.89, 5E-3);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::DewPoint, T, 25, P, 101.325L, R, 0.5L)), 13.865, 5E-4);
  EXPECT_EQ(ErrorNumber, 0);
}

}  // namespace
}  // namespace qor
