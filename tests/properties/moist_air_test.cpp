// Moist air: saturation, the reference state from every accepted input combination, the limits of wet
// bulb and dew point, English units, the messages of each operation and the psychrometric chart.
#include "core/message_ids.h"
#include "properties/moist_air.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "driver/engine.h"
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
    StartEngine(TEngineOptions::HeadlessOnly());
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

// A row of a reference fixture (the psychrolib CSV files): its text and its seven values, T, P, R, W, h,
// wet bulb and dew point. Comment and heading lines are skipped; a row of another length fails the read.
struct TFixtureRow {
  std::string line;
  std::vector<double> values;
};

::testing::AssertionResult ReadFixtureRows(const std::string& name, std::vector<TFixtureRow>& rows) {
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/" + name);
  if (!in.good()) return ::testing::AssertionFailure() << name << " cannot be read";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'T') continue;
    std::stringstream fields(line);
    std::vector<double> v;
    std::string field;
    while (std::getline(fields, field, ',')) v.push_back(std::stod(field));
    if (v.size() != 7u) return ::testing::AssertionFailure() << "not seven values: " << line;
    rows.push_back({line, std::move(v)});
  }
  return ::testing::AssertionSuccess();
}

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
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNot);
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


Extended CallWith(Operation op, const std::array<int, 3>& kinds, const std::array<Extended, 3>& values) {
  TAirH2O air;
  air.InputCount = 3;
  air.InputKinds = kinds;
  return (air.*op)({values[0], values[1], values[2]});
}

TEST_F(MoistAirTest, EveryAcceptedCombinationReachesTheSameState) {
  const std::array<int, 3> tpr{T, P, R};
  const std::array<Extended, 3> ref{25, 101.325L, 0.5L};
  Extended known[15] = {};
  known[T] = 25;
  known[P] = 101.325L;
  known[R] = 0.5L;
  known[W] = CallWith(&TPropertyObject::HumRat, tpr, ref);
  known[H] = CallWith(&TPropertyObject::Enthalpy, tpr, ref);
  known[V] = CallWith(&TPropertyObject::Volume, tpr, ref);
  known[B] = CallWith(&TPropertyObject::WetBulb, tpr, ref);
  known[D] = CallWith(&TPropertyObject::DewPoint, tpr, ref);
  ASSERT_EQ(ErrorNumber, 0);

  struct Row {
    const char* name;
    Operation op;
    std::vector<std::array<int, 3>> combinations;
    Extended tolerance;        // absolute, in the result's units
    Extended volumeTolerance;  // the same for combinations with v: the volume iterations stop once
                               // |v - v_given| < 1E-4 m3/kg, about 1 mK in temperature
  };
  const std::vector<std::array<int, 3>> stateCombos{{T, P, R}, {T, P, W}, {T, P, D}, {T, P, B}, {P, R, W}, {P, R, D}};
  const std::vector<Row> rows = {
      {"Temperature", &TPropertyObject::Temperature,
       {{P, R, W}, {P, B, R}, {P, B, W}, {P, V, R}, {P, V, W}, {P, H, R}, {P, H, W}}, 1E-6L, 3E-3L},
      {"Enthalpy", &TPropertyObject::Enthalpy,
       {{T, P, R}, {T, P, W}, {T, P, B}, {T, P, D}, {P, V, R}, {P, V, W}, {P, R, W}, {P, R, D}}, 1E-9L, 5E-3L},
      {"IntEnergy", &TPropertyObject::IntEnergy, {{P, T, R}, {P, T, W}, {P, H, R}, {P, H, W}}, 1E-7L, 0},
      {"Entropy", &TPropertyObject::Entropy, stateCombos, 1E-12L, 0},
      {"Volume", &TPropertyObject::Volume, stateCombos, 1E-12L, 0},
      {"Viscosity", &TPropertyObject::Viscosity, stateCombos, 1E-12L, 0},
      {"Conductivity", &TPropertyObject::Conductivity, stateCombos, 1E-12L, 0},
      {"SpecHeat", &TPropertyObject::SpecHeat, {{T, P, R}, {T, P, W}, {T, P, D}, {T, P, B}}, 1E-12L, 0},
      {"Cv", &TPropertyObject::Cv, {{T, P, R}, {T, P, W}, {T, P, D}, {T, P, B}}, 1E-12L, 0},
      {"WetBulb", &TPropertyObject::WetBulb,
       {{P, T, R}, {P, T, W}, {P, T, D}, {P, H, R}, {P, H, W}, {P, H, D}, {T, P, H}, {P, R, W}, {P, R, D}}, 1E-8L, 0},
      {"DewPoint", &TPropertyObject::DewPoint,
       {{T, P, R}, {T, P, W}, {T, P, B}, {P, V, R}, {P, V, W}, {P, R, W}}, 1E-9L, 2E-3L},
      {"HumRat", &TPropertyObject::HumRat,
       {{P, D, T}, {P, D, R}, {P, D, H}, {P, D, V}, {P, D, B}, {T, P, R}, {T, P, B}, {T, P, H}, {P, V, T},
        {P, V, R}, {P, H, R}, {P, B, R}},
       1E-9L, 1E-6L},
      {"RelHum", &TPropertyObject::RelHum,
       {{T, P, W}, {T, P, B}, {T, P, H}, {P, D, T}, {P, D, V}, {P, V, T}, {P, V, W}, {P, H, W}, {P, B, W}}, 1E-7L, 1E-4L},
  };
  for (const Row& row : rows) {
    ErrorNumber = 0;
    const std::string name = row.name;
    const Extended expected = name == "Temperature" ? 25 : name == "RelHum" ? 0.5L : CallWith(row.op, tpr, ref);
    ASSERT_EQ(ErrorNumber, 0) << row.name;
    for (const auto& combination : row.combinations) {
      std::array<int, 3> kinds = combination;
      std::sort(kinds.begin(), kinds.end());
      do {  // every argument order
        ErrorNumber = 0;
        const Extended got = CallWith(row.op, kinds, {known[kinds[0]], known[kinds[1]], known[kinds[2]]});
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(kinds[0]) + "," + std::to_string(kinds[1]) + "," +
                     std::to_string(kinds[2]));
        EXPECT_EQ(ErrorNumber, 0);
        const bool fromVolume = std::find(kinds.begin(), kinds.end(), V) != kinds.end();
        const Extended tolerance = fromVolume ? row.volumeTolerance : row.tolerance;
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected), static_cast<double>(tolerance));
      } while (std::next_permutation(kinds.begin(), kinds.end()));
    }
  }
}


TEST_F(MoistAirTest, MessagesOfEachOperation) {
  struct Case {
    const char* what;
    Operation op;
    std::array<int, 3> kinds;
    std::array<Extended, 3> values;
    int count;
    int message;
    const char* parameter;
  };
  const std::array<Extended, 3> state{25, 101.325L, 0.5L};
  const Case cases[] = {
      // An input the operation does not take, or too few inputs: its "requires" message.
      {"HumRat", &TPropertyObject::HumRat, {T, P, S}, state, 3, 123, ""},
      {"RelHum", &TPropertyObject::RelHum, {T, P, D}, state, 2, 124, ""},
      {"DewPoint", &TPropertyObject::DewPoint, {T, P, D}, state, 3, 125, ""},
      {"WetBulb", &TPropertyObject::WetBulb, {T, P, B}, state, 3, 126, ""},
      {"Enthalpy", &TPropertyObject::Enthalpy, {T, P, H}, state, 3, 127, ""},
      {"Temperature", &TPropertyObject::Temperature, {H, P, D}, state, 3, 129, ""},
      {"IntEnergy", &TPropertyObject::IntEnergy, {T, P, D}, state, 3, 131, ""},
      {"Volume", &TPropertyObject::Volume, {T, P, H}, state, 3, 133, "Volume or density"},
      {"Entropy", &TPropertyObject::Entropy, {T, P, V}, state, 3, 133, "Entropy"},
      {"SpecHeat", &TPropertyObject::SpecHeat, {P, R, W}, {101.325L, 0.5L, 0.01L}, 3, 133, "SpecHeat"},
      {"Cv", &TPropertyObject::Cv, {T, P, R}, state, 2, 133, "SpecHeat"},
      {"Viscosity", &TPropertyObject::Viscosity, {T, T, P}, state, 3, 133, "Viscosity"},
      {"Conductivity", &TPropertyObject::Conductivity, {T, P, V}, state, 3, 133, "Conductivity"},
      // The same variable as input and result.
      {"RelHum with R", &TPropertyObject::RelHum, {T, P, R}, state, 3, 203, ""},
      {"Temperature with T", &TPropertyObject::Temperature, {T, P, R}, state, 3, 129, ""},
      // R outside 0..1 and a negative W.
      {"R above 1", &TPropertyObject::HumRat, {T, P, R}, {25, 101.325L, 1.0000001L}, 3, 128, ""},
      {"R below 0", &TPropertyObject::Enthalpy, {T, P, R}, {25, 101.325L, -0.01L}, 3, 128, ""},
      {"negative W", &TPropertyObject::RelHum, {T, P, W}, {25, 101.325L, -0.001L}, 3, 135, ""},
      // A vapour pressure at or above the total pressure.
      {"saturated at 100 C", &TPropertyObject::HumRat, {T, P, R}, {100, 101.325L, 1}, 3, 132, ""},
      {"dew point above boiling", &TPropertyObject::Enthalpy, {T, P, D}, {120, 101.325L, 101}, 3, 132, ""},
      // Iterations without a physical answer.
      {"no temperature for h", &TPropertyObject::Temperature, {P, H, R}, {101.325L, 1E6L, 0.5L}, 3, 383, "Temperature"},
      {"no R for a small v", &TPropertyObject::HumRat, {P, T, V}, {101.325L, 25, 0.1L}, 3, 383, "The humidity ratio"},
      {"no T for a small v", &TPropertyObject::DewPoint, {P, V, W}, {101.325L, 0.01L, 0.01L}, 3, 383, "Temperature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool checkOnly : {false, true}) {
      ErrorNumber = 0;
      TAirH2O air;
      air.InputCount = c.count;
      air.InputKinds = c.kinds;
      air.CheckOnly = checkOnly ? 1 : 0;
      (air.*c.op)({c.values[0], c.values[1], c.values[2]});
      if (checkOnly && (c.message == 132 || c.message == 383)) {
        EXPECT_EQ(ErrorNumber, 0);  // found only by computing
        continue;
      }
      EXPECT_EQ(ErrorNumber, c.message);
      if (*c.parameter != 0) {
        EXPECT_EQ(MessageParams[1], c.parameter);
      }
    }
  }
  // R of exactly 0 and 1 is accepted.
  for (Extended r : {0.0L, 1.0L}) {
    ErrorNumber = 0;
    const Extended w = Call(&TPropertyObject::HumRat, T, 25, P, 101.325L, R, r);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_NEAR(static_cast<double>(w), r == 0 ? 0.0 : 0.020, 1E-3);
  }
  // The operations and constants moist air does not answer.
  struct Fixed {
    const char* what;
    std::function<Extended(TAirH2O&)> call;
    int message;
    Extended result;
  };
  const TPropertyInputs in{25, 101.325L, 0.5L};
  const Fixed fixed[] = {
      {"MolarMass", [](TAirH2O& a) { return a.MolarMass(); }, 337, 28.967L},
      {"Pressure", [&](TAirH2O& a) { return a.Pressure(in); }, 134, -1},
      {"Prandtl", [&](TAirH2O& a) { return a.Prandtl(in); }, 134, -999},
      {"SoundSpeed", [&](TAirH2O& a) { return a.SoundSpeed(in); }, 134, -999},
      {"VolExpCoef", [&](TAirH2O& a) { return a.VolExpCoef(in); }, 134, -999},
      {"T_crit", [](TAirH2O& a) { return a.T_crit(); }, 334, -999},
      {"AcentricFactor", [](TAirH2O& a) { return a.AcentricFactor(); }, 334, -999},
      {"Quality", [&](TAirH2O& a) { return a.Quality(in); }, 103, 1},
  };
  for (const Fixed& f : fixed) {
    SCOPED_TRACE(f.what);
    ErrorNumber = 0;
    TAirH2O air;
    air.InputCount = 3;
    air.InputKinds = {T, P, R};
    EXPECT_EQ(f.call(air), f.result);
    EXPECT_EQ(ErrorNumber, f.message);
    if (f.message == 134) {
      EXPECT_EQ(MessageParams[1], f.what);
    }
  }
  ErrorNumber = 0;
}

TEST_F(MoistAirTest, WetBulbAndDewPointNeverExceedTheDryBulb) {
  for (Extended t : {-20.0L, -5.0L, 0.0L, 10.0L, 25.0L, 40.0L, 60.0L, 90.0L}) {
    for (Extended r : {0.05L, 0.3L, 0.7L, 1.0L}) {
      ErrorNumber = 0;
      const Extended b = Call(&TPropertyObject::WetBulb, T, t, P, 101.325L, R, r);
      const Extended d = Call(&TPropertyObject::DewPoint, T, t, P, 101.325L, R, r);
      ASSERT_EQ(ErrorNumber, 0) << static_cast<double>(t) << " " << static_cast<double>(r);
      EXPECT_LE(b, t);
      EXPECT_LE(d, b + 1E-4L);  // the wet bulb is solved to a residual of 1E-7 kJ/kg
      if (r == 1) {  // saturated: all three agree
        EXPECT_NEAR(static_cast<double>(b), static_cast<double>(t), 1E-4);
        EXPECT_NEAR(static_cast<double>(d), static_cast<double>(t), 1E-6);
      }
    }
  }
  // Below 0 C the dew point is a frost point: the ice curve gives the vapour pressure at it.
  const Extended frost = Call(&TPropertyObject::DewPoint, T, 5, P, 101.325L, R, 0.3L);
  ASSERT_LT(frost, 0);
  EXPECT_NEAR(static_cast<double>(MoistSatPressure(frost + 273.15L)),
              static_cast<double>(0.3L * MoistSatPressure(278.15L)), 1E-9);
}

// Air wetter than saturated (a wet bulb or dew point above the dry bulb, or more water than saturated
// air holds) is refused as a relative humidity above 1 is, by every function that meets it.
TEST_F(MoistAirTest, AirWetterThanSaturatedIsRefused) {
  struct TCase {
    const char* what;
    Operation op;
    int k1;
    Extended v1;
    int k2;
    Extended v2;
    int k3;
    Extended v3;
  };
  const Extended wSaturated30 = Call(&TPropertyObject::HumRat, T, 30, P, 101.325L, R, 1);
  ASSERT_EQ(ErrorNumber, 0);
  const TCase cases[] = {
      {"RelHum from a wet bulb above the dry bulb", &TPropertyObject::RelHum, T, 30, P, 101.325L, B, 35},
      {"HumRat from a wet bulb above the dry bulb", &TPropertyObject::HumRat, T, 30, P, 101.325L, B, 35},
      {"Enthalpy from a wet bulb above the dry bulb", &TPropertyObject::Enthalpy, T, 30, P, 101.325L, B, 31},
      {"DewPoint from a wet bulb above the dry bulb", &TPropertyObject::DewPoint, B, 40, T, 30, P, 101.325L},
      {"RelHum from a dew point above the dry bulb", &TPropertyObject::RelHum, P, 101.325L, D, 32, T, 30},
      {"Enthalpy from a dew point above the dry bulb", &TPropertyObject::Enthalpy, T, 30, P, 101.325L, D, 32},
      {"RelHum of more water than saturated air holds", &TPropertyObject::RelHum, T, 30, P, 101.325L, W,
       1.2L * wSaturated30},
  };
  for (const TCase& c : cases) {
    ErrorNumber = 0;
    const Extended value = Call(c.op, c.k1, c.v1, c.k2, c.v2, c.k3, c.v3);
    EXPECT_EQ(ErrorNumber, msg::RelativeHumidityValueSupplied) << c.what << " gave " << static_cast<double>(value);
  }
  // saturated air itself still answers
  ErrorNumber = 0;
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::RelHum, T, 30, P, 101.325L, B, 30)), 1, 1E-9);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::RelHum, T, 30, P, 101.325L, W, wSaturated30)), 1, 1E-9);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::RelHum, P, 101.325L, D, 30, T, 30)), 1, 1E-9);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MoistAirTest, EnglishUnitsGiveTheSameStateConverted) {
  const Extended wSI = Call(&TPropertyObject::HumRat, T, 25, P, 101.325L, R, 0.5L);
  const Extended vSI = Call(&TPropertyObject::Volume, T, 25, P, 101.325L, R, 0.5L);
  const Extended bSI = Call(&TPropertyObject::WetBulb, T, 25, P, 101.325L, R, 0.5L);
  const Extended dSI = Call(&TPropertyObject::DewPoint, T, 25, P, 101.325L, R, 0.5L);
  Extended hv = 0, unused = 0;
  hv = TAirH2O::VaporEnthalpy(25, unused);

  UnitSettings = FahrenheitPsia();
  const Extended p = 101.325L / 6.894758L;
  const Extended w = Call(&TPropertyObject::HumRat, T, 77, P, p, R, 0.5L);
  EXPECT_NEAR(static_cast<double>(w), static_cast<double>(wSI), 1E-12);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Volume, T, 77, P, p, R, 0.5L)),
              static_cast<double>(vSI / 0.06242797L), 1E-9);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::WetBulb, T, 77, P, p, R, 0.5L)),
              static_cast<double>(bSI * 1.8L + 32), 1E-4);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::DewPoint, T, 77, P, p, W, w)),
              static_cast<double>(dSI * 1.8L + 32), 1E-6);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Temperature, P, p, R, 0.5L, W, w)), 77, 1E-6);
  // Dry air counts from 0 F, the vapour from liquid water at 32 F.
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, T, 77, P, p, R, 0.5L)),
              static_cast<double>(18.5053L + wSI * hv / 2.326L), 2E-4);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MoistAirTest, MolarBasisIsPerKilomoleOfDryAir) {
  const Extended hMass = Call(&TPropertyObject::Enthalpy, T, 25, P, 101.325L, R, 0.5L);
  const Extended vMass = Call(&TPropertyObject::Volume, T, 25, P, 101.325L, R, 0.5L);
  const Extended w = Call(&TPropertyObject::HumRat, T, 25, P, 101.325L, R, 0.5L);
  UnitSettings.MolarUnits = 1;
  const Extended h = Call(&TPropertyObject::Enthalpy, T, 25, P, 101.325L, R, 0.5L);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Volume, T, 25, P, 101.325L, R, 0.5L)),
              static_cast<double>(vMass * 28.9669L), 1E-9);
  EXPECT_NEAR(static_cast<double>(h / 28.9669L), static_cast<double>(hMass), 0.01);
  // W is a mass ratio on either basis, and h inverts to it.
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::HumRat, T, 25, P, 101.325L, H, h)),
              static_cast<double>(w), 1E-12);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::WetBulb, T, 25, P, 101.325L, R, 0.5L)), 17.89, 5E-3);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MoistAirTest, PsychrometricChart) {
  TAirH2O air;
  std::array<Extended, PlotLineValueCount> values{};
  std::int32_t status = 0, points = 0;
  std::vector<Extended> x, y;
  // Kind 1: the chart is usable unless its top temperature boils at the chart pressure.
  values[8] = 110;
  values[9] = 101.3L;
  air.PropertyPlotCurves(1, status, values, points, x, y);
  EXPECT_EQ(status, -1);
  values[8] = 40;
  air.PropertyPlotCurves(1, status, values, points, x, y);
  EXPECT_EQ(status, 2);
  // Kind 50: the default wet-bulb lines 10 to 35 C on a 0 to 40 C chart at 101.3 kPa.
  air.PropertyPlotCurves(50, status, values, points, x, y);
  EXPECT_EQ(status, 6);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(static_cast<double>(values[static_cast<std::size_t>(i)]), 10 + 5 * i, 1E-9);
  EXPECT_NEAR(static_cast<double>(values[7]), 0, 1E-9);
  EXPECT_NEAR(static_cast<double>(values[8]), 40, 1E-9);
  EXPECT_NEAR(static_cast<double>(values[9]), 101.3, 1E-12);
  // Kind 51: the saturation line, 19 points from 0 to 40 C.
  air.PropertyPlotCurves(51, status, values, points, x, y);
  ASSERT_EQ(points, 19);
  EXPECT_NEAR(static_cast<double>(x[18]), 40, 1E-9);
  EXPECT_NEAR(static_cast<double>(y[0]), 0.62198 * 0.611213 / (101.3 - 0.611213), 1E-7);
  for (int i = 1; i < 19; ++i) EXPECT_GT(y[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i - 1)]);
  // Kind 53: the wet-bulb line of 20 C starts on the saturation line and runs to lower W.
  status = 3;
  air.PropertyPlotCurves(53, status, values, points, x, y);
  ASSERT_GE(points, 10);
  EXPECT_NEAR(static_cast<double>(x[0]), 20, 1E-12);
  for (int i = 1; i < points; ++i) {
    EXPECT_GE(x[static_cast<std::size_t>(i)], 20 - 1E-6);
    ErrorNumber = 0;
    EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::WetBulb, T, x[static_cast<std::size_t>(i)], P, 101.3L, W,
                                         y[static_cast<std::size_t>(i)])),
                20, 1E-3);
  }
  // Kind 56: a line of constant volume 0.86 m3/kg.
  values[2] = 0.86L;
  air.PropertyPlotCurves(56, status, values, points, x, y);
  ASSERT_EQ(points, 11);
  for (int i = 0; i < points; ++i) {
    EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Volume, T, x[static_cast<std::size_t>(i)], P, 101.3L, W,
                                         y[static_cast<std::size_t>(i)])),
                0.86, 2E-4);
  }
  EXPECT_EQ(ErrorNumber, 0);
}

// An outside reference of the ASHRAE formulation (psychrolib; tests/properties/psychrolib writes the
// fixture). The two formulations differ in the vapour's enthalpy (ASHRAE's linear 2501 + 1.86 t against
// the virial form here), in the saturation equation over water and in where the ice curve starts (0.01 C
// against 0 C), so the bounds are the sizes of those differences.
TEST_F(MoistAirTest, AgreesWithTheAshraeFormulation) {
  std::vector<TFixtureRow> rows;
  ASSERT_TRUE(ReadFixtureRows("moist_air_psychrolib.csv", rows));
  int states = 0;
  double worstW = 0, worstH = 0, worstHRelative = 0, worstB = 0, worstD = 0, worstR = 0;
  for (const auto& [line, v] : rows) {
    const Extended t = v[0], p = v[1], r = v[2];
    ErrorNumber = 0;
    const double w = static_cast<double>(Call(&TPropertyObject::HumRat, T, t, P, p, R, r));
    const double h = static_cast<double>(Call(&TPropertyObject::Enthalpy, T, t, P, p, R, r));
    const double b = static_cast<double>(Call(&TPropertyObject::WetBulb, T, t, P, p, R, r));
    const double d = static_cast<double>(Call(&TPropertyObject::DewPoint, T, t, P, p, R, r));
    const double rh = static_cast<double>(Call(&TPropertyObject::RelHum, T, t, P, p, W, v[3]));
    ASSERT_EQ(ErrorNumber, 0) << line;
    SCOPED_TRACE(line);
    // W relative to its size; the others absolute.
    const double dw = std::fabs(w - v[3]) / v[3], dh = std::fabs(h - v[4]), db = std::fabs(b - v[5]),
                 dd = std::fabs(d - v[6]), dr = std::fabs(rh - static_cast<double>(r));
    EXPECT_LT(dw, 2E-3);
    EXPECT_LT(dh, 0.004 * std::fabs(v[4]) + 0.05);
    EXPECT_LT(db, 0.1);
    EXPECT_LT(dd, 0.05);
    EXPECT_LT(dr, 1E-3);
    worstW = std::max(worstW, dw);
    worstH = std::max(worstH, dh);
    worstHRelative = std::max(worstHRelative, dh / std::max(1.0, std::fabs(v[4])));
    worstB = std::max(worstB, db);
    worstD = std::max(worstD, dd);
    worstR = std::max(worstR, dr);
    ++states;
  }
  EXPECT_EQ(states, 30);
  std::cout << "largest deviation from psychrolib: W " << worstW << " (relative), h " << worstH << " kJ/kg ("
            << worstHRelative << " relative), wet bulb "
            << worstB << " K, dew point " << worstD << " K, R " << worstR << "\n";
}

// Wet bulbs near 0 C against the ASHRAE formulation: where a root over ice and a root over liquid water
// both exist the bulb's water is frozen, and the ice root is the wet bulb. The liquid root was taken
// (9.29 C, 79.84 kPa, R = 0.123 gave +0.096 C; ASHRAE -0.488 C).
TEST_F(MoistAirTest, WetBulbNearFreezingTakesTheIceRoot) {
  std::vector<TFixtureRow> rows;
  ASSERT_TRUE(ReadFixtureRows("moist_air_psychrolib_freezing.csv", rows));
  int states = 0, iceRoots = 0;
  double worst = 0;
  for (const auto& [line, v] : rows) {
    SCOPED_TRACE(line);
    ErrorNumber = 0;
    const double b = static_cast<double>(Call(&TPropertyObject::WetBulb, T, v[0], P, v[1], R, v[2]));
    ASSERT_EQ(ErrorNumber, 0);
    // the two roots lie 0.2 to 0.6 K apart: the bound tells them apart and allows the formulations'
    // differences near 0 C (saturation over water, the ice curve from 0 C against 0.01 C)
    EXPECT_NEAR(b, v[5], 0.03);
    EXPECT_EQ(b <= 0, v[5] <= 0);
    worst = std::max(worst, std::fabs(b - v[5]));
    if (v[5] <= 0) ++iceRoots;
    ++states;
  }
  EXPECT_GT(states, 100);
  EXPECT_GT(iceRoots, 50);
  std::cout << "largest wet-bulb deviation from psychrolib near 0 C: " << worst << " K\n";
  // the state of the report
  ErrorNumber = 0;
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::WetBulb, T, 9.29L, P, 79.84L, R, 0.123L)), -0.488, 0.01);
}

// The wet-bulb iteration converges over the whole chart, on both sides of 0 C and at every pressure.
TEST_F(MoistAirTest, WetBulbConvergesOverTheChart) {
  for (Extended t = -20; t <= 90; t += 2.5L) {
    for (Extended p : {80.0L, 90.0L, 101.325L, 110.0L}) {
      for (Extended r : {0.0L, 0.05L, 0.2L, 0.5L, 0.8L, 0.95L, 1.0L}) {
        ErrorNumber = 0;
        const Extended b = Call(&TPropertyObject::WetBulb, T, t, P, p, R, r);
        if (ErrorNumber == msg::ComputedWaterVaporPressure) continue;  // no such air: the vapour would exceed the pressure
        EXPECT_EQ(ErrorNumber, 0) << static_cast<double>(t) << " " << static_cast<double>(p) << " "
                                  << static_cast<double>(r);
        EXPECT_LE(b, t);
      }
    }
  }
  // Dry, cool air whose wet bulb lies just below 0 C, where the residual jumps by the heat of fusion and
  // the secant alone does not converge: the wet bulb found gives back the air's humidity ratio.
  struct Case {
    Extended t, p, r;
  };
  for (const Case& c : {Case{7.93415L, 106.412032L, 0.063554L}, Case{7.448612L, 85.893239L, 0.141525L}}) {
    ErrorNumber = 0;
    const Extended b = Call(&TPropertyObject::WetBulb, T, c.t, P, c.p, R, c.r);
    ASSERT_EQ(ErrorNumber, 0);
    EXPECT_LT(b, 0);
    EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::HumRat, T, c.t, P, c.p, B, b)),
                static_cast<double>(Call(&TPropertyObject::HumRat, T, c.t, P, c.p, R, c.r)), 1E-9);
  }
  ErrorNumber = 0;
}
}  // namespace
}  // namespace qor
