// The critical constants of every substance answer in the problem's units, whatever property call ran
// before: the evaluator calls them with the unit conversion switch as the last call left it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_object.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/ideal_gas_support.h"
#include "properties/martinhou/mh_equation.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

// Checks the critical constants through objects made by CreateSubstanceObject, under many unit
// settings and with ConvertPropertyUnits set on and off before each call. The first test compares
// P_crit, v_crit and T_crit in a few unit systems. The second adds the molar mass, the acentric
// factor and two user substances, and covers each unit combination it lists. In both, the
// reference is the substance's own SI answer with the switch on, so they prove consistency between
// units, not the constants themselves. UnitSettings, ConvertPropertyUnits, ErrorNumber and
// SubstanceTable are global, so the fixtures must put back what they change.
class CriticalConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEngineOptions options = TEngineOptions::HeadlessOnly(true);
    options.SubstanceTable = true;
    StartEngine(options);
    // Saved only after StartEngine, so TearDown brings back the settings as they stood once the
    // engine had started.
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
    // A row for which no object is made returns with ok still false, and the caller skips it.
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    TConstants c;
    if (!object) return c;
    ErrorNumber = 0;
    ConvertPropertyUnits = convert;
    c.P = object->P_crit();
    // Set again before each call, because the call before may have left the switch changed;
    // otherwise only the first constant would be tested with the requested value.
    ConvertPropertyUnits = convert;
    c.v = object->v_crit();
    ConvertPropertyUnits = convert;
    c.T = object->T_crit();
    // A zero or negative constant counts as no critical data, even when no error was raised.
    c.ok = ErrorNumber == 0 && c.T > 0 && c.P > 0 && c.v > 0;
    // Cleared so that a row that refuses its constants does not mark the next row as failed.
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
      // MPa times 1000 is kPa, so the ratio to the SI base must be 1.
      EXPECT_NEAR(m.P * 1000 / base.P, 1, 1E-12L);
      UnitSettings = english;
      const TConstants e = Constants(row, convert);
      EXPECT_NEAR(e.T / (1.8L * base.T), 1, 1E-9L);
      EXPECT_NEAR(e.P * KPaPerPsia / base.P, 1, 2E-3L);
      // From ft3/lbm back to m3/kg: 1 ft3/lbm is 0.028316846592 / 0.45359237, about 0.062428
      // m3/kg.
      EXPECT_NEAR(e.v * M3PerFt3 / KgPerLbm / base.v, 1, 2E-3L);
    }
  }
  // Rows without critical data are skipped silently, so this lower bound keeps the test from
  // passing with next to nothing compared.
  EXPECT_GE(fluids, 50);
}

// Every constant of every substance (the built-in rows, a user .IDG gas and a user .MHE fluid) in every
// unit system is its value in SI (K, kPa, kJ, per kg) converted by the units alone: a volume per kilomole
// on the molar basis, the molar mass and the acentric factor unchanged.
class ConstantsInEveryUnitSystemTest : public CriticalConstantsTest {
 protected:
  void SetUp() override {
    CriticalConstantsTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("qor_constants_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The user rows and the gas file data are global and would outlast this test, so they are
    // dropped before the base class restores the settings. The error_code overload keeps a failed
    // folder removal from throwing.
    ReleaseIdealGasFileData();
    for (int row : {IdgRow, MheRow}) SubstanceTable[static_cast<std::size_t>(row)] = TSubstanceInfo{};
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    CriticalConstantsTest::TearDown();
  }
  static constexpr int IdgRow = 130, MheRow = 131;
  // The row is emptied first so that nothing of an earlier substance remains. The name goes into
  // UpperName unchanged, so callers must pass it in upper case.
  void UseRow(int row, const std::string& name, int kind, const std::string& path) {
    TSubstanceInfo& info = SubstanceTable[static_cast<std::size_t>(row)];
    info = TSubstanceInfo{};
    info.Name = name;
    info.UpperName = name;
    info.Kind = kind;
    info.FilePath = path;
  }
  // A user Martin-Hou file holding the coefficients of the built-in set 2 (R12).
  std::string WriteMheFile() {
    const TMHCoefficients& c = *MHCoefficientSet(2);
    std::ostringstream out;
    // 21 significant digits are enough to read an 80-bit extended value back exactly.
    out.precision(21);
    out << "MYR12|Dichlorodifluoromethane\n120.91\n401\n";
    // Three index ranges are written, 45 + 13 + 13 = 71 coefficients one per line; the indices
    // between them (46 to 65 and 79 to 81) are left out of the file.
    for (int i = 1; i <= 45; ++i) out << c[i] << "\n";
    for (int i = 66; i <= 78; ++i) out << c[i] << "\n";
    for (int i = 82; i <= 94; ++i) out << c[i] << "\n";
    const std::string path = (dir_ / "MYR12.MHE").string();
    std::ofstream(path, std::ios::binary) << out.str();
    return path;
  }
  struct TValue {
    bool ok = false;
    Extended value = 0;
  };
  // The five constants of a row in the current unit settings, each with the switch as given.
  static std::array<TValue, 5> All(std::int32_t row, bool convert) {
    std::array<TValue, 5> values;
    for (int which = 0; which < 5; ++which) {
      // A new object for each constant, so that no constant can lean on what an earlier call left
      // in the object.
      std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
      if (!object) return values;
      ErrorNumber = 0;
      ConvertPropertyUnits = convert;
      Extended v = 0;
      switch (which) {
        case 0: v = object->T_crit(); break;
        case 1: v = object->P_crit(); break;
        case 2: v = object->v_crit(); break;
        case 3: v = object->MolarMass(); break;
        default: v = object->AcentricFactor(); break;
      }
      // Unlike Constants, this accepts zero and negative values, since a temperature in C or F or
      // an acentric factor may be negative. Only a positive ErrorNumber, the value -999 or a
      // non-finite result means there is no answer.
      values[static_cast<std::size_t>(which)] = {ErrorNumber <= 0 && v != -999 && std::isfinite(static_cast<double>(v)), v};
      ErrorNumber = 0;
    }
    return values;
  }
  std::filesystem::path dir_;
};

TEST_F(ConstantsInEveryUnitSystemTest, EachConstantIsItsSiValueConvertedByTheUnits) {
  UseRow(IdgRow, "HYPCO2", 1, std::string(QOR_TEST_DATA_DIR) + "/idg/HYPCO2.IDG");
  UseRow(MheRow, "MYR12", 2, WriteMheFile());
  std::vector<std::int32_t> rows;
  for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row) rows.push_back(row);
  rows.push_back(IdgRow);
  rows.push_back(MheRow);

  struct TSystem {
    std::int16_t system, temperature, pressure, energy, molar;
  };
  // For each molar setting there are 2 x 4 x 2 = 16 SI systems and 2 x 2 = 4 English ones, 40 in
  // all, each run with the switch on and off.
  std::vector<TSystem> systems;
  for (std::int16_t molar : {0, 1}) {
    for (std::int16_t t : {0, 1})
      for (std::int16_t p : {0, 1, 2, 3})
        for (std::int16_t e : {0, 1}) systems.push_back({0, t, p, e, molar});
    for (std::int16_t t : {0, 1})
      for (std::int16_t p : {0, 1}) systems.push_back({1, t, p, 1, molar});
  }
  constexpr Extended KPaPerPsia = 6.894757293168361L, M3PerFt3 = 0.028316846592L, KgPerLbm = 0.45359237L;
  int withConstants = 0;
  for (std::int32_t row : rows) {
    const std::string name = SubstanceTable[static_cast<std::size_t>(row)].Name;
    SCOPED_TRACE(name);
    TUnitSettings si;
    si.UnitSystem = 0;
    si.TemperatureUnit = 1;
    si.PressureUnit = 0;
    si.EnergyUnit = 1;
    si.MolarUnits = 0;
    UnitSettings = si;
    const std::array<TValue, 5> base = All(row, true);
    if (base[0].ok) ++withConstants;
    const Extended M = base[3].value;
    for (const TSystem& s : systems) {
      TUnitSettings units = si;
      units.UnitSystem = s.system;
      units.TemperatureUnit = s.temperature;
      units.PressureUnit = s.pressure;
      units.EnergyUnit = s.energy;
      units.MolarUnits = s.molar;
      const bool english = s.system == 1;
      SCOPED_TRACE(std::string(english ? "English" : "SI") + " T" + std::to_string(s.temperature) + " P" +
                   std::to_string(s.pressure) + " E" + std::to_string(s.energy) + (s.molar ? " molar" : " mass"));
      const Extended K = base[0].value, kPa = base[1].value;
      Extended T = K;
      // For example, 500 K is 900 R, or 440.33 F.
      if (english) T = s.temperature == 1 ? 1.8L * K : 1.8L * K - 459.67L;
      else if (s.temperature == 0) T = K - 273.15L;
      Extended P = kPa;
      if (english) P = s.pressure == 0 ? kPa / KPaPerPsia : kPa / 101.325L;
      else if (s.pressure == 1) P = kPa / 100;
      else if (s.pressure == 2) P = kPa * 1000;
      else if (s.pressure == 3) P = kPa / 1000;
      // The molar mass turns a volume per kg into one per kmol: 0.002 m3/kg at 100 kg/kmol is 0.2
      // m3/kmol. The English factor below serves both bases, because lbm/lbmol has the same number
      // as kg/kmol.
      Extended v = base[2].value * (s.molar ? M : 1);
      if (english) v = v / M3PerFt3 * KgPerLbm;
      // the Martin-Hou sets compute in English units with the conversion factors of their own
      const Extended wide = english ? 1E-3L : 1E-12L;
      for (bool convert : {true, false}) {
        UnitSettings = units;
        const std::array<TValue, 5> got = All(row, convert);
        // The value checks below are skipped when either side has no answer, so this line is what
        // catches a constant that exists in one unit system and fails in another.
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(got[i].ok, base[i].ok) << "constant " << i;
        if (base[0].ok && got[0].ok) {
          // The tolerance scales with the absolute temperature, not with the expected value, which
          // can lie near zero in C or F and would spoil a ratio.
          EXPECT_NEAR(got[0].value, T, 1E-9L * 1.8L * K) << "T_crit";
        }
        if (base[1].ok && got[1].ok) {
          EXPECT_NEAR(got[1].value / P, 1, wide) << "P_crit";
        }
        // The molar mass must be known too, because the expected molar volume is built from it.
        if (base[2].ok && got[2].ok && base[3].ok) {
          EXPECT_NEAR(got[2].value / v, 1, english ? 1E-6L : 1E-12L) << "v_crit";
        }
        if (base[3].ok && got[3].ok) {
          EXPECT_EQ(got[3].value, M) << "MolarMass";
        }
        if (base[4].ok && got[4].ok) {
          // An absolute difference, since the acentric factor of a simple fluid is close to zero.
          EXPECT_NEAR(got[4].value, base[4].value, 1E-12L) << "AcentricFactor";
        }
      }
    }
  }
  EXPECT_GE(withConstants, 50);
}

}  // namespace
}  // namespace qor
