/*
 * Checks the in-place conversion of property values between the user's units and two internal
 * sets, SI and English, and the unit names shown for them. The routines take a kind number for the
 * quantity but no units: they read the global UnitSettings, which each case fills through Apply
 * before calling. The SI pair also depends on the ConvertPropertyUnits flag, while the English
 * pair works without it. Range errors come back through the global ErrorNumber, so the fixture
 * puts these globals in order around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"

namespace qor {
namespace {

// Unit settings of one case.
struct Units {
  // The same number means another unit in each system: pressure 1 is bar under SI and atm under
  // English, temperature 0 is C or F. Energy 1 is kJ and 0 is J.
  std::uint8_t system = 0, molar = 0, temperature = 0, pressure = 0, energy = 1;
};
// The values are positional: system, molar, temperature, pressure, energy. A field inserted in the
// middle of Units would silently shift all these rows.
constexpr Units SI_C{0, 0, 0, 0, 1};
constexpr Units SI_K{0, 0, 1, 0, 1};
constexpr Units SI_J{0, 0, 0, 0, 0};
constexpr Units SI_Bar{0, 0, 0, 1, 1};
constexpr Units SI_Pa{0, 0, 0, 2, 1};
constexpr Units SI_MPa{0, 0, 0, 3, 1};
constexpr Units SI_MolarKJ{0, 1, 0, 0, 1};
constexpr Units SI_MolarJ{0, 1, 0, 0, 0};
constexpr Units EN_F{1, 0, 0, 0, 1};
constexpr Units EN_R{1, 0, 1, 0, 1};
constexpr Units EN_Atm{1, 0, 0, 1, 1};
constexpr Units EN_Molar{1, 1, 0, 0, 1};

// Selects the routine for a table row; a failure message prints it as a number, 0 for ToInt up to
// 3 for FromEng.
enum Routine { ToInt, FromInt, ToEng, FromEng };

// Starts from a default TUnitSettings, so that no setting of the previous case survives in the
// fields not assigned here.
void Apply(const Units& u) {
  UnitSettings = TUnitSettings{};
  UnitSettings.UnitSystem = u.system;
  UnitSettings.MolarUnits = u.molar;
  UnitSettings.TemperatureUnit = u.temperature;
  UnitSettings.PressureUnit = u.pressure;
  UnitSettings.EnergyUnit = u.energy;
}

// Saves the unit settings and restores them afterwards. The conversion flag is not saved but set
// to false, so a test that needs it must switch it on itself.
class PropertyUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitSettings;
    ErrorNumber = 0;
  }
  void TearDown() override {
    UnitSettings = saved_;
    ConvertPropertyUnits = false;
    ErrorNumber = 0;
  }
  TUnitSettings saved_;
};

// A negative kind selects a variant: with ToEng, kind 1 gives Rankine and -1 Fahrenheit, so 100 C
// becomes 212. With FromEng, kind 9 takes an SI value to the user's units, while -9 takes an
// English one.
TEST_F(PropertyUnitsTest, ConversionTable) {
  struct Case {
    Routine routine;
    Units units;
    int kind;
    Extended in;
    Extended out;
    int error = 0;
    // Matters for molar units only: 2000 kJ/kmol at molar mass 2 is 1000 kJ/kg, which gives 429.92
    // Btu/lb_m.
    Extended molarMass = 1;
  };
  // The SI and English routines have constants of their own: psi to kPa is 6.894758 in one, kPa to
  // psi 0.145084 in the other, whose inverse is about 6.8926. Deriving one from the other would
  // miss the tolerance. Rows with an error still expect the converted value: -300 C gives -48.33 R
  // together with 143.
  const Case cases[] = {
      // SI internal units: temperature.
      {ToInt, SI_C, 1, 25, 298.15L},
      {FromInt, SI_C, 1, 298.15L, 25},
      {ToInt, SI_C, 11, 0, 273.15L},
      {FromInt, SI_C, 12, 273.15L, 0},
      {ToInt, SI_K, 1, 300, 300},
      {ToInt, EN_F, 1, 32, 491.67L / 1.8L},
      {FromInt, EN_F, 1, 273.15L, 273.15L * 1.8L - 459.67L},
      {ToInt, EN_R, 1, 540, 300},
      {FromInt, EN_R, 1, 300, 540},
      // Pressure.
      {ToInt, EN_F, 2, 1, 6.894758L},
      {FromInt, EN_F, 2, 6.894758L, 1},
      {FromInt, EN_Atm, 2, 101.325L, 1},
      {ToInt, EN_Atm, 2, 1, 101.325L},
      {ToInt, SI_C, 2, 100, 100},
      {ToInt, SI_Bar, 2, 1, 100},
      {FromInt, SI_Bar, 2, 100, 1},
      {ToInt, SI_Pa, 2, 1000, 1},
      {FromInt, SI_Pa, 2, 1, 1000},
      {ToInt, SI_MPa, 2, 1, 1000},
      {FromInt, SI_MPa, 2, 1000, 1},
      // Energy, entropy and specific heat: J and kJ.
      {ToInt, SI_J, 3, 2500, 2.5L},
      {ToInt, SI_J, 4, 2500, 2.5L},
      {ToInt, SI_J, 5, 2500, 2.5L},
      {ToInt, SI_C, 3, 2500, 2500},
      {FromInt, SI_J, 4, 2.5L, 2500},
      {FromInt, SI_J, 5, 2.5L, 2500},
      {FromInt, SI_J, 8, 2.5L, 2.5L},
      {ToInt, SI_J, 8, 2.5L, 2.5L},
      {ToInt, EN_F, 3, 1, 2.326L},
      {FromInt, EN_F, 3, 2.326L, 1},
      {ToInt, EN_F, 5, 1, 4.18689L},
      {FromInt, EN_F, 8, 4.18689L, 1},
      // Volume, density, transport, surface tension, velocity.
      {ToInt, EN_F, 6, 1, 0.06242797L},
      {FromInt, EN_F, 6, 0.06242797L, 1},
      {ToInt, EN_F, 15, 0.06242797L, 1},
      {FromInt, EN_F, 15, 1, 0.06242797L},
      {ToInt, EN_F, 16, 0.06852176L, 1},
      {FromInt, EN_F, 16, 1, 0.06852176L},
      {ToInt, EN_F, 18, 1, 0.3048L},
      {FromInt, EN_F, 18, 0.3048L, 1},
      {FromInt, EN_F, 9, 1, 2419.1L},
      {FromInt, EN_F, 10, 1, 0.57782L},
      {ToInt, EN_F, 9, 1, 1},
      {ToInt, EN_F, 7, 0.5L, 0.5L},
      {ToInt, EN_F, 19, 5, 5},
      {FromInt, SI_C, -1, 5, 5},
      // English internal units.
      {ToEng, SI_C, 1, 25, 25 * 1.8L + 32 + 459.67L},
      {ToEng, SI_K, 1, 300, 540},
      {ToEng, EN_F, 1, 0, 459.67L},
      {ToEng, EN_R, 1, 540, 540},
      {ToEng, SI_C, -1, 100, 212},
      {ToEng, SI_K, -1, 300, 300 * 1.8L - 459.67L},
      {ToEng, EN_R, -1, 400, 400 - 459.67L},
      {ToEng, SI_C, 1, -300, -300 * 1.8L + 32 + 459.67L, 143},
      {ToEng, SI_K, -1, -1, -1.8L - 459.67L, 143},
      {ToEng, SI_C, 2, 100, 14.5084L},
      {ToEng, SI_Bar, 2, -1, -14.5084L, 144},
      {ToEng, SI_Pa, 2, 1000, 0.145084L},
      {ToEng, SI_MPa, 2, 1, 145.084L},
      {ToEng, EN_F, 2, 14.7L, 14.7L},
      {ToEng, EN_Atm, 2, 1, 14.697L},
      {ToEng, SI_C, -2, 1, 0.145084L},
      {ToEng, SI_C, 3, 1, 0.42992L},
      {ToEng, SI_J, 4, 1000, 0.42992L},
      {ToEng, SI_MolarKJ, 3, 2000, 1000 * 0.42992L, 0, 2},
      {ToEng, SI_MolarJ, 5, 2000, 0.238846L, 0, 2},
      {ToEng, SI_C, 6, 1, 16.01846L},
      {ToEng, EN_Molar, 6, 10, 5, 0, 2},
      {ToEng, SI_C, 18, 0.3048L, 1},
      {ToEng, SI_C, 7, 0.5L, 0.5L},
      {FromEng, SI_C, 1, 540, 540 / 1.8L - 273.15L},
      {FromEng, SI_K, 1, 540, 300},
      {FromEng, EN_F, 1, 459.67L, 0},
      {FromEng, SI_C, -1, 212, 100},
      {FromEng, SI_K, -1, 32, 273.15L},
      {FromEng, EN_R, -1, 0, 459.67L},
      {FromEng, EN_F, -1, 70, 70},
      {FromEng, SI_C, 2, 0.145084L, 1},
      {FromEng, SI_Bar, 2, 14.5084L, 1},
      {FromEng, EN_Atm, 2, 14.697L, 1},
      {FromEng, SI_MolarJ, 3, 0.42992L, 2000, 0, 2},
      {FromEng, SI_C, 5, 0.238846L, 1},
      {FromEng, SI_C, 6, 16.01846L, 1},
      {FromEng, EN_Molar, 6, 5, 10, 0, 2},
      {FromEng, SI_C, 18, 1, 0.3048L},
      {FromEng, SI_C, 9, 7, 7},
      {FromEng, EN_F, 9, 1, 2419.1L},
      {FromEng, SI_C, -9, 2419.1L, 1},
      {FromEng, EN_F, -9, 7, 7},
      {FromEng, EN_F, 10, 1, 0.5778L},
      {FromEng, SI_C, -10, 0.5778L, 1},
      {FromEng, SI_C, 10, 7, 7},
  };
  // Without the flag the ToInt and FromInt rows would return their input unchanged.
  ConvertPropertyUnits = true;
  for (const Case& c : cases) {
    Apply(c.units);
    // Cleared for each row, or one expecting 0 could see the 143 left by the row before.
    ErrorNumber = 0;
    Extended x = c.in;
    switch (c.routine) {
      case ToInt: ToInternalUnits(c.kind, x); break;
      case FromInt: FromInternalUnits(c.kind, x); break;
      case ToEng: ToEnglishUnits(c.kind, x, c.molarMass); break;
      case FromEng: FromEnglishUnits(c.kind, x, c.molarMass); break;
    }
    // Relative above 1 and absolute below it: about 3e-15 for 298.15. This is finer than double
    // precision, so the expected values need their L suffix and a step rounded to double would
    // usually fail.
    const Extended tolerance = 1e-17L * std::fmax(1.0L, std::fabs(c.out));
    EXPECT_LE(std::fabs(x - c.out), tolerance)
        << "routine " << c.routine << " kind " << c.kind << " in " << static_cast<double>(c.in) << " gave "
        << static_cast<double>(x) << ", expected " << static_cast<double>(c.out);
    EXPECT_EQ(ErrorNumber, c.error) << "routine " << c.routine << " kind " << c.kind;
  }
}

// The comparison is exact because the value must not be touched at all; that is also why x can go
// through both routines without being reset.
TEST_F(PropertyUnitsTest, InternalConversionsWaitForTheFlag) {
  ConvertPropertyUnits = false;
  for (const Units& u : {SI_C, SI_J, SI_Pa, EN_F, EN_Atm}) {
    Apply(u);
    for (int kind = 0; kind <= 18; ++kind) {
      Extended x = 12.5L;
      ToInternalUnits(kind, x);
      EXPECT_EQ(x, 12.5L) << kind;
      FromInternalUnits(kind, x);
      EXPECT_EQ(x, 12.5L) << kind;
    }
  }
  // The English routines do not wait for it.
  Apply(SI_C);
  // The flag is still false here: 25 * 1.8 + 32 + 459.67 = 536.67 R.
  Extended x = 25;
  ToEnglishUnits(1, x, 1);
  EXPECT_NEAR(static_cast<double>(x), 536.67, 1e-12);
}

// The text follows the settings alone, and the flag is not set here. Kinds without a unit give an
// empty text, as do 0 and 19.
TEST_F(PropertyUnitsTest, UnitsText) {
  const struct {
    Units units;
    int kind;
    const char* text;
  } cases[] = {
      {SI_C, 1, "C"},         {SI_K, 11, "K"},          {EN_F, 12, "F"},
      {EN_R, 1, "R"},         {SI_C, 2, "kPa"},         {SI_Bar, 2, "bar"},
      {SI_Pa, 2, "Pa"},       {SI_MPa, 2, "MPa"},       {EN_F, 2, "psia"},
      {EN_Atm, 2, "atm"},     {SI_C, 3, "kJ/kg"},       {SI_J, 4, "J/kg"},
      {SI_MolarKJ, 3, "kJ/kmol"}, {SI_MolarJ, 4, "J/kmol"}, {EN_F, 3, "Btu/lb_m"},
      {EN_Molar, 4, "Btu/lbmol"}, {SI_C, 5, "kJ/kg-K"},  {SI_J, 5, "J/kg-K"},
      {SI_MolarKJ, 5, "kJ/kmol-K"}, {SI_MolarJ, 5, "J/kmol-K"}, {EN_F, 5, "Btu/lb_m-R"},
      {EN_Molar, 5, "Btu/lbmol-R"}, {SI_C, 6, "m^3/kg"}, {SI_MolarKJ, 6, "m^3/kmol"},
      {EN_F, 6, "ft^3/lb_m"},  {EN_Molar, 6, "ft^3/lbmol"}, {SI_C, 9, "kg/m-s"},
      {EN_F, 9, "lb_m/ft-hr"}, {SI_C, 10, "W/m-K"},     {EN_F, 10, "Btu/hr-ft-R"},
      {SI_C, 15, "kg/m^3"},   {SI_MolarKJ, 15, "kmol/m^3"}, {EN_F, 15, "lb_m/ft^3"},
      {EN_Molar, 15, "lbmol/ft^3"}, {SI_C, 16, "N/m"},  {EN_F, 16, "lb_f/ft"},
      {SI_C, 17, "kg/kmol"},  {EN_F, 17, "lb_m/lbmol"}, {SI_C, 18, "m/s"},
      {EN_F, 18, "ft/s"},     {SI_C, 7, ""},            {SI_C, 8, ""},
      {EN_F, 13, ""},         {EN_F, 14, ""},           {SI_C, 0, ""},
      {SI_C, 19, ""},
  };
  for (const auto& c : cases) {
    Apply(c.units);
    EXPECT_EQ(UnitsText(c.kind), c.text) << c.kind;
  }
}

}  // namespace
}  // namespace qor
