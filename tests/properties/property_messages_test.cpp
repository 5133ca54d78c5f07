// What the property functions say about the input they were given: a two-phase state is refused under the
// name of the function asked for; a range message names a range the input lies outside; a small positive
// pressure is never called negative; a transport value that a correlation cannot give (zero or below) is
// refused with its range, and a temperature below absolute zero as a temperature; the states a derivative
// is taken from beside a saturated state add no warning of their own; the compile's check call of a
// derived property refuses no valid pair.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_state.h"
#include "core/settings.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_object.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

// Kind codes under short names, so that a call reads as its pair: {T_, X_} with {T, 0.5L} is a
// state given by temperature and quality, and {T_} with {T} a single input.
constexpr int T_ = KindTemperature, P_ = KindPressure, X_ = KindQuality;

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

// The name is more than a label: the tests compare it with the opening words of the refusal, so it
// has to be spelled as the message spells it. The member pointer is bound to the root type, and
// calling it through an object runs the override of that object's class.
struct TFunction {
  const char* name;
  Operation op;
};

// Starts the engine headless for a test and puts the global state (preferences, units, error
// number, Helmholtz state) back afterwards. A test makes an object from a table row and sends its
// calls through Ask, which turns the global error into a TAnswer. The text of a range refusal then
// goes to ExpectOutsideNamedRange, while the tests on warnings call ClearWarnings first and read
// Warnings after the call.
class PropertyMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the engine starts and before warnings are switched on, so that TearDown
    // restores the preferences that stood before the test.
    savedPreferences_ = Preferences;
    TEngineOptions options = TEngineOptions::HeadlessOnly(false, true);
    options.SubstanceTable = true;
    warnings_ = StartEngine(options).Warnings;
    Preferences.SetWarningsEnabled(true);
    Internal();
    ConvertPropertyUnits = true;
    ErrorNumber = 0;
  }
  void TearDown() override {
    Internal();
    Preferences = savedPreferences_;
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
  // Resets the whole unit record before setting its fields, so nothing of an earlier unit choice
  // survives. Temperatures are then in kelvin and pressures in kPa, which the tests rely on when
  // they scale T_crit() or write a limit as a plain number.
  static void Internal() {
    UnitSettings = TUnitSettings{};
    UnitSettings.UnitSystem = 0;
    UnitSettings.TemperatureUnit = 1;
    UnitSettings.PressureUnit = 0;
    UnitSettings.EnergyUnit = 1;
    UnitSettings.MolarUnits = 0;
  }
  // The rows of the real fluids (the Martin-Hou, steam and Helmholtz substances).
  static std::vector<std::int32_t> RealFluidRows() {
    std::vector<std::int32_t> rows;
    // Rows count from 1 and the last one is included, hence <= and no row 0.
    for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row) {
      const TSubstanceInfo& info = SubstanceTable[static_cast<std::size_t>(row)];
      // Kind 2 and kind -2 both count as real fluids. Ice carries such a kind too and is left out
      // by its name.
      if (std::abs(info.Kind) == 2 && info.Name != "Ice") rows.push_back(row);
    }
    return rows;
  }
  struct TAnswer {
    Extended value = 0;
    std::int32_t error = 0;
    std::string text;
  };
  // Makes one call the way a compiled call would be set up: mode, number of inputs and kinds go
  // into the object, the values go in as the argument. At least one kind is needed, with as many
  // values as kinds; a single input leaves the second kind and value 0, and the third is 0 in
  // either case.
  static TAnswer Ask(TPropertyObject& fluid, Operation op, std::vector<int> kinds, std::vector<Extended> values) {
    ErrorNumber = 0;
    fluid.CheckOnly = 0;  // a new ideal-gas object is left in check mode by its reference set-up
    fluid.InputCount = static_cast<std::int32_t>(kinds.size());
    fluid.InputKinds = {kinds[0], kinds.size() > 1 ? kinds[1] : 0, 0};
    TAnswer a;
    a.value = (fluid.*op)(TPropertyInputs{values[0], values.size() > 1 ? values[1] : 0, 0});
    // Zero and negative error numbers both count as an answer, so a test can take error == 0 to
    // mean that the value is valid.
    a.error = ErrorNumber > 0 ? ErrorNumber : 0;
    // The text is composed at once because the message parameters are global and the next refusal
    // overwrites them.
    if (a.error > 0) a.text = MessageTextOf(a.error);
    ErrorNumber = 0;
    return a;
  }
  // A range message names a range that the value (in the message's unit) lies outside.
  static void ExpectOutsideNamedRange(const std::string& text, const char* quantity, Extended value) {
    // Reads a range such as "200 < T [K] <= 1000" into low 200, sign <, sign <= and high 1000. The
    // space after the sign makes the match take <= whole where < alone would also fit.
    const std::regex range(std::string(R"(([-0-9.E+]+) (<|<=) )") + quantity + R"( \[[A-Za-z]+\] (<|<=) ([-0-9.E+]+))");
    std::smatch m;
    // A message without a range of this form makes no claim that could be compared, so it is left
    // unjudged.
    if (!std::regex_search(text, m, range)) return;
    const Extended low = std::stold(m[1].str()), high = std::stold(m[4].str());
    // The signs decide at the limits: with "200 < T [K] <= 1000" a given 200 lies outside and
    // passes, while a given 1000 lies inside and fails the test.
    const bool aboveLow = m[2] == "<" ? value > low : value >= low;
    const bool belowHigh = m[3] == "<" ? value < high : value <= high;
    EXPECT_FALSE(aboveLow && belowHigh) << text << " (given " << static_cast<double>(value) << ")";
  }
  // Empty lines are dropped, so comparing the result with an empty vector asks whether any warning
  // text was written.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    for (const std::string& line : warnings_->Lines)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
  // Clears the lines and the global flag together, so that neither still speaks of an earlier
  // call.
  void ClearWarnings() {
    warnings_->Lines.clear();
    WarningsIssued = false;
  }
  // Belongs to the engine and is not freed here; it is null until SetUp has started the engine.
  THeadlessWarningsView* warnings_ = nullptr;
  TPreferences savedPreferences_;
};

TEST_F(PropertyMessagesTest, ATwoPhaseStateIsRefusedUnderTheNameOfTheFunctionAskedFor) {
  const TFunction functions[] = {{"SpecHeat", &TPropertyObject::SpecHeat},       {"Cv", &TPropertyObject::Cv},
                                 {"Viscosity", &TPropertyObject::Viscosity},     {"Conductivity", &TPropertyObject::Conductivity},
                                 {"Prandtl", &TPropertyObject::Prandtl},         {"SoundSpeed", &TPropertyObject::SoundSpeed},
                                 {"VolExpCoef", &TPropertyObject::VolExpCoef}};
  for (std::int32_t row : RealFluidRows()) {
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(row);
    SCOPED_TRACE(SubstanceTable[static_cast<std::size_t>(row)].Name);
    // At 0.85 Tc with quality 0.5 the state lies well inside the two-phase region, away from both
    // saturated ends and from the critical point.
    const Extended T = 0.85L * fluid->T_crit();
    for (const TFunction& f : functions) {
      SCOPED_TRACE(f.name);
      const TAnswer a = Ask(*fluid, f.op, {T_, X_}, {T, 0.5L});
      EXPECT_GT(a.error, 0) << "a two-phase state answered";
      // Another error is accepted as a refusal too; the wording is checked just for the two-phase
      // message.
      if (a.error == msg::NotDeterminedTwoPhase) {
        // rfind from position 0 tests how the text begins. A call of Prandtl whose message opened
        // with "Viscosity can not" would fail here.
        EXPECT_EQ(a.text.rfind(std::string(f.name) + " can not", 0), 0u) << a.text;
      }
    }
  }
}

TEST_F(PropertyMessagesTest, ASmallPositivePressureIsNeverCalledNegativeNorHeldByTheRangeNamed) {
  const TFunction functions[] = {{"Enthalpy", &TPropertyObject::Enthalpy},
                                 {"Viscosity", &TPropertyObject::Viscosity},
                                 {"Conductivity", &TPropertyObject::Conductivity},
                                 {"Prandtl", &TPropertyObject::Prandtl},
                                 {"SoundSpeed", &TPropertyObject::SoundSpeed},
                                 {"Fugacity", &TPropertyObject::Fugacity}};
  struct TPressureUnit {
    const char* name;
    std::int16_t system, code;
    // Multiplies a pressure in kPa into the user's unit: 1E-3 kPa becomes 1E-6 MPa, 1 Pa or about
    // 1.45E-4 psia.
    Extended perKPa;  // user units per kPa
  };
  const TPressureUnit units[] = {{"kPa", 0, 0, 1}, {"MPa", 0, 3, 1E-3L}, {"Pa", 0, 2, 1000}, {"psia", 1, 0, 1 / 6.894758L}};
  for (std::int32_t row : RealFluidRows()) {
    SCOPED_TRACE(SubstanceTable[static_cast<std::size_t>(row)].Name);
    for (const TPressureUnit& unit : units) {
      SCOPED_TRACE(unit.name);
      // Back to kelvin and kPa before T_crit() is read, since the previous pass left its own units
      // set; the unit under test is switched on after that.
      Internal();
      std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(row);
      const Extended Tc = fluid->T_crit();
      UnitSettings.UnitSystem = unit.system;
      UnitSettings.PressureUnit = unit.code;
      // Unit system 1 takes the temperature in degrees Rankine, 1.8 times the kelvin value: a Tc
      // of 300 K gives 390 K, passed as 702. Staying above Tc keeps the state clear of saturation
      // at these pressures.
      const Extended T = unit.system == 1 ? 1.3L * 1.8L * Tc : 1.3L * Tc;
      for (Extended kPa : {1E-3L, 1E-5L, 1E-7L, 1E-9L}) {
        for (const TFunction& f : functions) {
          SCOPED_TRACE(f.name);
          const TAnswer a = Ask(*fluid, f.op, {T_, P_}, {T, kPa * unit.perKPa});
          EXPECT_NE(a.error, msg::AbsolutePressureSuppliedProperty) << a.text;
          EXPECT_NE(a.error, msg::AbsoluteTemperatureSuppliedProperty) << a.text;
          // The range is compared in kPa whichever unit the call used, so the unconverted pressure
          // is passed here and not the value given to Ask.
          if (a.error == msg::PressureOutRangeAllowable) ExpectOutsideNamedRange(a.text, "P", kPa);
        }
      }
    }
  }
}

// The transport correlations (and the fits of h(T) behind cp) of an ideal gas, used far outside their
// ranges, give a positive value with a warning, or are refused: with the correlation's range, or as no
// data for the conditions under the function's own name.
TEST_F(PropertyMessagesTest, IdealGasTransportAndHeatCapacityGiveAPositiveValueOrARefusal) {
  for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row) {
    if (SubstanceTable[static_cast<std::size_t>(row)].Kind != 1) continue;
    std::unique_ptr<TPropertyObject> gas = CreateSubstanceObject(row);
    SCOPED_TRACE(SubstanceTable[static_cast<std::size_t>(row)].Name);
    for (const TFunction& f :
         {TFunction{"Viscosity", &TPropertyObject::Viscosity}, TFunction{"Conductivity", &TPropertyObject::Conductivity},
          TFunction{"Prandtl", &TPropertyObject::Prandtl}, TFunction{"SpecHeat", &TPropertyObject::SpecHeat},
          TFunction{"Cv", &TPropertyObject::Cv}, TFunction{"SoundSpeed", &TPropertyObject::SoundSpeed}}) {
      SCOPED_TRACE(f.name);
      // Starts at exactly 0, which is not below absolute zero: the branches below accept a value,
      // missing data or a range refusal for it, but not the message for a negative absolute
      // temperature.
      for (Extended T : {0.0L, 1.0L, 5.0L, 20.0L, 50.0L, 100.0L, 300.0L, 1000.0L, 2500.0L, 4000.0L, 6000.0L, 10000.0L}) {
        SCOPED_TRACE(static_cast<double>(T));
        const TAnswer a = Ask(*gas, f.op, {T_}, {T});
        if (a.error == 0) {
          // Zero counts as a failure as well, because a transport value or heat capacity of zero
          // is no answer.
          EXPECT_GT(a.value, 0);
          EXPECT_TRUE(std::isfinite(static_cast<double>(a.value)));
        } else if (a.error == msg::DataNotAvailableConditions) {
          EXPECT_EQ(a.text, std::string(f.name) + " data are not available for these conditions.");
        } else {
          EXPECT_EQ(a.error, msg::TemperatureOutRangeAllowable) << a.text;
          ExpectOutsideNamedRange(a.text, "T", T);
        }
      }
      // below absolute zero: the temperature is what is wrong
      EXPECT_EQ(Ask(*gas, f.op, {T_}, {-5}).error, msg::AbsoluteTemperatureSuppliedProperty);
    }
  }
}

TEST_F(PropertyMessagesTest, AnIdealGasRefusesANegativeAbsoluteTemperatureOrPressureAsSuch) {
  std::unique_ptr<TPropertyObject> air = CreateSubstanceObject(1);
  struct TCase {
    const char* what;
    Operation op;
    std::vector<int> kinds;
    std::vector<Extended> values;
    std::int32_t error;
  };
  // Covers pairs and a single input, and puts the bad value beside a valid one, so the error has
  // to name the quantity that is wrong: 300 K with -100 kPa is a pressure error, -5 K with 100 kPa
  // a temperature error.
  const TCase cases[] = {
      {"Volume at -100 kPa", &TPropertyObject::Volume, {T_, P_}, {300, -100}, msg::AbsolutePressureSuppliedProperty},
      {"Entropy at -100 kPa", &TPropertyObject::Entropy, {T_, P_}, {300, -100}, msg::AbsolutePressureSuppliedProperty},
      {"Volume at -5 K", &TPropertyObject::Volume, {T_, P_}, {-5, 100}, msg::AbsoluteTemperatureSuppliedProperty},
      {"Pressure at -5 K", &TPropertyObject::Pressure, {T_, KindSpecificVolume}, {-5, 1}, msg::AbsoluteTemperatureSuppliedProperty},
      {"Fugacity at -5 K", &TPropertyObject::Fugacity, {T_, P_}, {-5, 100}, msg::AbsoluteTemperatureSuppliedProperty},
      {"VolExpCoef at -5 K", &TPropertyObject::VolExpCoef, {T_}, {-5}, msg::AbsoluteTemperatureSuppliedProperty},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Ask(*air, c.op, c.kinds, c.values).error, c.error);
  }
  // -300 C lies below absolute zero too
  UnitSettings.TemperatureUnit = 0;
  // -300 C is -26.85 K, so the check has to work on the converted temperature and not on the sign
  // or size of the number given.
  EXPECT_EQ(Ask(*air, &TPropertyObject::Viscosity, {T_}, {-300}).error, msg::AbsoluteTemperatureSuppliedProperty);
}

TEST_F(PropertyMessagesTest, TheStatesBesideASaturatedStateAddNoWarningOfTheirOwn) {
  const TFunction functions[] = {{"SpecHeat", &TPropertyObject::SpecHeat},   {"Cv", &TPropertyObject::Cv},
                                 {"SoundSpeed", &TPropertyObject::SoundSpeed}, {"VolExpCoef", &TPropertyObject::VolExpCoef},
                                 {"Viscosity", &TPropertyObject::Viscosity}, {"Prandtl", &TPropertyObject::Prandtl}};
  int saturated = 0;
  for (std::int32_t row : RealFluidRows()) {
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(row);
    SCOPED_TRACE(SubstanceTable[static_cast<std::size_t>(row)].Name);
    const Extended T = 0.7L * fluid->T_crit();
    for (Extended x : {0.0L, 1.0L}) {
      for (const TFunction& f : functions) {
        SCOPED_TRACE(std::string(f.name) + (x == 0 ? " of the saturated liquid" : " of the saturated vapour"));
        // The list is emptied before the call, so a line found afterwards comes from this function
        // at this quality.
        ClearWarnings();
        const TAnswer a = Ask(*fluid, f.op, {T_, X_}, {T, x});
        // Counts the answered calls; a refused one must stay without warnings too.
        if (a.error == 0) ++saturated;
        EXPECT_EQ(Warnings(), std::vector<std::string>{});
      }
    }
  }
  // Keeps the test from passing on refusals alone. A fluid adds at most 12 answers (2 qualities
  // times 6 functions), so more than 100 takes at least nine fluids.
  EXPECT_GT(saturated, 100);
}

TEST_F(PropertyMessagesTest, TheCompileAcceptsEveryPairOfADerivedPropertyOfARealFluid) {
  // token 216: 1 SpecHeat, 2 Viscosity, 3 Conductivity, 4 Prandtl
  for (std::int32_t row : RealFluidRows()) {
    SCOPED_TRACE(SubstanceTable[static_cast<std::size_t>(row)].Name);
    for (std::int32_t sub = 1; sub <= 4; ++sub) {
      // Temperature with pressure and temperature with quality; kinds[1] tells the two apart
      // below.
      for (const std::vector<std::int32_t>& kinds : {std::vector<std::int32_t>{T_, P_}, std::vector<std::int32_t>{T_, X_}}) {
        ClearWarnings();
        // The exception hangs on the class of the object and not on the row, so a throwaway object
        // is made to ask for its class name.
        if (sub == 4 && kinds[1] == X_ && std::string(CreateSubstanceObject(row)->ClassName()) == "TSteamNBS")
          continue;  // the steam objects' Prandtl number takes T and P only
        // Asks the compile's check and not the property itself, so no input values are given, just
        // their kinds.
        EXPECT_TRUE(PropertyCallAccepted(row, 216, sub, kinds)) << "sub-code " << sub << " with " << kinds[1];
        EXPECT_EQ(Warnings(), std::vector<std::string>{});
      }
    }
  }
}

}  // namespace
}  // namespace qor
