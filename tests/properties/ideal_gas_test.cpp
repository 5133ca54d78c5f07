// Air, the built-in ideal gases and the .IDG gases: reference states, inverse temperature iterations,
// the input checks of the compile-time call and of evaluation, range warnings, transport and critical
// data, unit systems, user files and the property-plot curves.
#include "core/message_ids.h"
#include "driver/engine.h"
#include "properties/ideal_gas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "platform/headless.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

// Air's gas constant per kilogram.
constexpr Extended AirR = 8.31434L / 28.9669L;

// An input list such as {T, P} names the kinds in the order of the values that follow it, so {300,
// 100} then means 300 as the temperature and 100 as the pressure.
constexpr int T = KindTemperature, P = KindPressure, H = KindEnthalpy, U = KindInternalEnergy, S = KindEntropy,
              V = KindSpecificVolume, X = KindQuality;

// The leading and trailing spaces belong to the text: a full warning is the gas name, this string
// and the range, as in "Air" + Message146 + "100<T<3500 K".
const std::string Message146 = " property correlations may not be accurate for temperatures outside of the range ";

// Calls one operation as the evaluator (check-only clear) or as the compiler's check (flag set).
Extended Call(TPropertyObject& object, Operation operation, std::initializer_list<int> kinds,
              std::initializer_list<Extended> values, bool checkOnly = false) {
  // A new object has its check-only flag set, so the flag is written on each call; without that,
  // an evaluation right after construction would be answered as a compile-time check. The flag,
  // the count and the kinds stay on the object afterwards, and some tests read them back.
  object.CheckOnly = checkOnly ? 1 : 0;
  object.InputCount = static_cast<std::int32_t>(kinds.size());
  // The operation receives bare values and learns their meaning from these kinds. Unused slots are
  // set to 0 so that a one-input call after a two-input call leaves no old kind behind. There are
  // three slots, so a caller may pass at most three kinds and three values.
  object.InputKinds = {0, 0, 0};
  std::size_t i = 0;
  for (int kind : kinds) object.InputKinds[i++] = kind;
  TPropertyInputs inputs{0, 0, 0};
  i = 0;
  for (Extended value : values) inputs[i++] = value;
  return (object.*operation)(inputs);
}

// A unit system under test, as the codes that ApplyUnits copies into UnitSettings. The tables fill
// it by position, so the field order must not change. With system 0 the temperature code 0 is
// Celsius and 1 is kelvin, and the pressure codes 0 to 3 are kPa, bar, Pa and MPa; with system 1
// the same codes mean other units, such as psia for pressure 0.
struct UnitCase {
  const char* name;
  std::uint8_t system, molar, temperature, pressure, energy;
};
// The baseline of the fixture. Expected values written as plain numbers are in these units unless
// a test changes UnitSettings first.
constexpr UnitCase SI_K{"SI K kPa kJ mass", 0, 0, 1, 0, 1};

void ApplyUnits(const UnitCase& u) {
  // Starting from a default-constructed value resets the settings that UnitCase does not carry, so
  // nothing is left over from the unit system applied before.
  UnitSettings = TUnitSettings{};
  UnitSettings.UnitSystem = u.system;
  UnitSettings.MolarUnits = u.molar;
  UnitSettings.TemperatureUnit = u.temperature;
  UnitSettings.PressureUnit = u.pressure;
  UnitSettings.EnergyUnit = u.energy;
}

// Gives a test a headless engine, SI units in kelvin, warnings switched on and no loaded gas data,
// then restores the global settings. Units, error number, message parameters and substance rows
// are globals, so whatever a test changes there would otherwise reach the next one.
class IdealGasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the engine starts, so that TearDown restores what was in force ahead of this
    // test.
    savedUnits_ = UnitSettings;
    savedPreferences_ = Preferences;
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(false, true));
    // Taken from the engine that StartEngine returns. The fixture reads and clears this view but
    // does not delete it.
    warnings_ = engine.Warnings;
    Preferences.SetWarningsEnabled(true);
    ApplyUnits(SI_K);
    ConvertPropertyUnits = true;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    for (std::string& p : MessageParams) p.clear();
    // Loaded file data is kept on the substance rows between objects, so it is released here to
    // make a test's first gas read its file.
    ReleaseIdealGasData();
  }
  void TearDown() override {
    // The release comes before the rows are reset, because LoadedData sits in the row and an empty
    // TSubstanceInfo would overwrite it.
    ReleaseIdealGasData();
    for (int row : rowsUsed_) SubstanceTable[static_cast<std::size_t>(row)] = TSubstanceInfo{};
    UnitSettings = savedUnits_;
    Preferences = savedPreferences_;
    ConvertPropertyUnits = false;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    // The path stays empty unless the test called TempFile, so most of the tests have no directory
    // to remove.
    if (!tempDir_.empty()) fs::remove_all(tempDir_);
  }

  // The warnings listed, without the empty separator lines.
  std::vector<std::string> Warnings() const {
    // Returns a copy, so a result taken earlier does not change when later calls add lines.
    std::vector<std::string> lines;
    for (const std::string& line : warnings_->Lines)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
  void ClearWarnings() {
    // The list and the issued flag are reset together, so the next call starts as if nothing had
    // been warned about.
    warnings_->Lines.clear();
    WarningsIssued = false;
  }

  // Registers a user ideal-gas row for the file at path.
  int UseRow(int row, const std::string& name, const std::string& path) {
    // The row must be filled before a TIDGFileGas is built on it, since the constructor finds the
    // file through the row. UpperName receives the name unchanged, so callers pass names already
    // in capitals. The row is noted for TearDown, and its number is returned so that it can be
    // handed straight to the constructor.
    TSubstanceInfo& info = SubstanceTable[static_cast<std::size_t>(row)];
    info = TSubstanceInfo{};
    info.Name = name;
    info.UpperName = name;
    info.Kind = 1;
    info.FilePath = path;
    rowsUsed_.push_back(row);
    return row;
  }
  static std::string Fixture(const char* name) { return std::string(QOR_TEST_DATA_DIR) + "/idg/" + name; }
  std::string TempFile(const std::string& name, const std::string& text) {
    // The directory is made on the first call and shared by later calls in the same test. Its name
    // holds the random seed and the test name, which keeps the files of different tests apart.
    if (tempDir_.empty()) {
      tempDir_ = fs::temp_directory_path() / ("qor_idg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
      fs::create_directories(tempDir_);
    }
    const fs::path path = tempDir_ / name;
    // Binary mode keeps the line ends exactly as given in text. The stream is a temporary, so the
    // file is flushed and closed at the end of this statement, before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  THeadlessWarningsView* warnings_ = nullptr;
  // Rows that UseRow has overwritten; TearDown sets them back to empty entries.
  std::vector<int> rowsUsed_;
  fs::path tempDir_;
  TUnitSettings savedUnits_;
  TPreferences savedPreferences_;
};

// ---- Air ---------------------------------------------------------------------------------------------------

TEST_F(IdealGasTest, AirReferenceStateOnMassAndMolarBasis) {
  TAir air;
  EXPECT_EQ(air.CheckOnly, 1);  // construction leaves the check-only flag set, the compiler clears it
  EXPECT_NEAR(Call(air, &TPropertyObject::Enthalpy, {T}, {300}), 300.43L, 1E-10L);
  EXPECT_NEAR(Call(air, &TPropertyObject::Entropy, {T, P}, {300, 100}), 5.7016L, 1E-6L);
  // A second point far from the 300 K reference, so a wrong specific-heat integral shows up even
  // though the reference value itself is met.
  EXPECT_NEAR(Call(air, &TPropertyObject::Enthalpy, {T}, {1000}), 1046.078L, 5E-4L);
  EXPECT_EQ(ErrorNumber, 0);

  // Set before the next object is built, which then answers per kilomole. The expected values are
  // the mass values times the molar mass: 300.43 * 28.9669 = 8702.525767 and 5.7016 * 28.9669 =
  // 165.157677.
  UnitSettings.MolarUnits = 1;
  TAir molar;
  EXPECT_NEAR(Call(molar, &TPropertyObject::Enthalpy, {T}, {300}), 8702.525767L, 1E-8L);
  EXPECT_NEAR(Call(molar, &TPropertyObject::Entropy, {T, P}, {300, 100}), 165.157677L, 1E-9L);
  EXPECT_NEAR(Call(molar, &TPropertyObject::Enthalpy, {T}, {1000}), 1046.078L * 28.9669L, 0.02L);
  EXPECT_EQ(ErrorNumber, 0);
  // Construction leaves the caller's conversion flag as it was.
  EXPECT_TRUE(ConvertPropertyUnits);
}

TEST_F(IdealGasTest, AirTemperatureFromEnthalpyAndInternalEnergy) {
  TAir air;
  for (Extended t : {150.0L, 300.0L, 500.0L, 1200.0L, 3000.0L}) {
    SCOPED_TRACE(static_cast<double>(t));
    const Extended h = Call(air, &TPropertyObject::Enthalpy, {T}, {t});
    EXPECT_NEAR(Call(air, &TPropertyObject::Temperature, {H}, {h}), t, 1E-7L);
    const Extended u = Call(air, &TPropertyObject::IntEnergy, {T}, {t});
    // For an ideal gas u = h - R T. At 300 K, R T is 0.287029 * 300 = 86.109, so u is 300.43 -
    // 86.109 = 214.321 kJ/kg.
    EXPECT_NEAR(u, h - AirR * t, 1E-10L);
    EXPECT_NEAR(Call(air, &TPropertyObject::Temperature, {U}, {u}), t, 1E-7L);
    // Going from u to h passes through the temperature found by iteration, so the tolerance is
    // wider than for the direct relation u = h - R T above.
    EXPECT_NEAR(Call(air, &TPropertyObject::Enthalpy, {U}, {u}), h, 1E-6L);
    EXPECT_NEAR(Call(air, &TPropertyObject::IntEnergy, {H}, {h}), u, 1E-6L);
    EXPECT_EQ(ErrorNumber, 0);
  }
}

TEST_F(IdealGasTest, AirStateFromEveryPairRecoversTheState) {
  TAir air;
  for (Extended t : {150.0L, 300.0L, 700.0L, 1500.0L, 3000.0L}) {
    for (Extended p : {10.0L, 100.0L, 1000.0L, 10000.0L}) {
      SCOPED_TRACE(std::to_string(static_cast<double>(t)) + " K, " + std::to_string(static_cast<double>(p)) + " kPa");
      const Extended s = Call(air, &TPropertyObject::Entropy, {T, P}, {t, p});
      const Extended v = Call(air, &TPropertyObject::Volume, {T, P}, {t, p});
      const Extended h = Call(air, &TPropertyObject::Enthalpy, {T}, {t});
      // The ideal-gas law in internal units: 0.287029 * 300 / 100 gives 0.861087 m3/kg at 300 K
      // and 100 kPa. The tolerance is scaled by v because the volumes of this grid span several
      // powers of ten.
      EXPECT_NEAR(v, 8.31434L / 28.9669L * t / p, 1E-12L * v);
      // The pair is given in both orders here and in the next call, since the inputs must be
      // matched by kind and not by position.
      EXPECT_NEAR(Call(air, &TPropertyObject::Temperature, {P, S}, {p, s}), t, 1E-7L);
      EXPECT_NEAR(Call(air, &TPropertyObject::Temperature, {S, P}, {s, p}), t, 1E-7L);
      EXPECT_NEAR(Call(air, &TPropertyObject::Temperature, {S, V}, {s, v}), t, 1E-7L);
      // From P and v the temperature follows directly as P v / R, so this tolerance is tighter
      // than for the pairs that contain s.
      EXPECT_NEAR(Call(air, &TPropertyObject::Temperature, {V, P}, {v, p}), t, 1E-9L);
      EXPECT_NEAR(Call(air, &TPropertyObject::Pressure, {T, S}, {t, s}), p, 1E-9L * p);
      EXPECT_NEAR(Call(air, &TPropertyObject::Pressure, {S, V}, {s, v}), p, 1E-7L * p);
      EXPECT_NEAR(Call(air, &TPropertyObject::Pressure, {H, V}, {h, v}), p, 1E-7L * p);
      EXPECT_NEAR(Call(air, &TPropertyObject::Entropy, {H, V}, {h, v}), s, 1E-9L);
      EXPECT_NEAR(Call(air, &TPropertyObject::Entropy, {P, V}, {p, v}), s, 1E-9L);
      EXPECT_NEAR(Call(air, &TPropertyObject::Volume, {S, P}, {s, p}), v, 1E-7L * v);
      EXPECT_NEAR(Call(air, &TPropertyObject::Volume, {T, S}, {t, s}), v, 1E-9L * v);
      EXPECT_NEAR(Call(air, &TPropertyObject::Enthalpy, {P, S}, {p, s}), h, 1E-6L);
      EXPECT_NEAR(Call(air, &TPropertyObject::Enthalpy, {V, S}, {v, s}), h, 1E-6L);
      EXPECT_EQ(ErrorNumber, 0);
      // The caller's header and conversion flag come back unchanged from the nested calls.
      EXPECT_EQ(air.InputCount, 2);
      // These kinds are those of the last call above, {V, S}. A call added after it would have to
      // change both expectations.
      EXPECT_EQ(air.InputKinds[0], V);
      EXPECT_EQ(air.InputKinds[1], S);
      EXPECT_TRUE(ConvertPropertyUnits);
    }
  }
}

// Records the temperatures at which s0 is evaluated.
class RecordingAir : public TAir {
 public:
  // The temperature search evaluates s0 through this virtual method, so its trial temperatures are
  // recorded before the call is forwarded unchanged to the base.
  Extended Entropy0OfT(Extended t) override {
    temperatures.push_back(t);
    return TAir::Entropy0OfT(t);
  }
  std::vector<Extended> temperatures;
};

TEST_F(IdealGasTest, PressureEntropyIterationRestartsOutsideTenTo5000Kelvin) {
  struct Case {
    const char* name;
    Extended t;      // temperature of the state sought
    Extended p;      // its pressure
    Extended limit;  // an iterate beyond this is replaced
    Extended restart;
  };
  // Both states lie close to a bound, at 12 K above the 10 K limit and at 4900 K below the 5000 K
  // limit, so that an iterate can overshoot it. The search is then expected to go on from 100 K or
  // from 10000 K.
  const Case cases[] = {
      {"below 10 K", 12, 1, 10, 100},
      {"above 5000 K", 4900, 1E5L, 5000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingAir air;
    const Extended s = Call(air, &TPropertyObject::Entropy, {T, P}, {c.t, c.p});
    // Computing s above has already evaluated s0, so those entries are dropped; what remains after
    // the next call comes from the search alone.
    air.temperatures.clear();
    ClearWarnings();
    Call(air, &TPropertyObject::Temperature, {P, S}, {c.p, s});
    // The iteration went on from the restart temperature.
    bool restarted = false;
    // Exact comparison works because the restart temperatures are whole numbers that are assigned
    // and not computed. A temperature that merely came near 100 K would not count.
    for (Extended t : air.temperatures) restarted = restarted || t == c.restart;
    EXPECT_TRUE(restarted);
    // The test asks whether the restart happened, not how the search ended, so the temperature
    // found is ignored and the error number is cleared for the next case.
    ErrorNumber = 0;
  }
}

// ---- CO2 and the consistency of all eighteen built-in gases ---------------------------------------------------

TEST_F(IdealGasTest, CarbonDioxideFormationEnthalpyAndAbsoluteEntropy) {
  // The basis is fixed before the gas is built, so the molar and the mass checks each use an
  // object of their own.
  UnitSettings.MolarUnits = 1;
  TCO2 molar;
  EXPECT_NEAR(Call(molar, &TPropertyObject::Enthalpy, {T}, {298.15L}), -393520, 1E-8L);
  EXPECT_NEAR(Call(molar, &TPropertyObject::Entropy, {T, P}, {298.15L, 100}), 213.685L, 1E-10L);
  UnitSettings.MolarUnits = 0;
  TCO2 mass;
  // The molar value divided by the molar mass: -393520 / 44.01 is about -8941.6 kJ/kg, which the
  // next check repeats as a plain number.
  EXPECT_NEAR(Call(mass, &TPropertyObject::Enthalpy, {T}, {298.15L}), -393520 / 44.01L, 1E-9L);
  EXPECT_NEAR(Call(mass, &TPropertyObject::Enthalpy, {T}, {298.15L}), -8941.6L, 0.05L);
  // The per-kilomole specific heat near 37.1 kJ/kmol-K.
  EXPECT_NEAR(Call(mass, &TPropertyObject::SpecHeat, {T}, {298.15L}) * 44.01L, 37.1L, 0.3L);
  EXPECT_EQ(ErrorNumber, 0);
}

// A built-in gas with the limits of its fit and the endings of its two range warnings. The endings
// are compared letter for letter and differ in spacing, in the unit and in the final period from
// gas to gas, so they must not be made uniform here.
struct GasCase {
  const char* name;
  std::function<std::unique_ptr<TAir>()> make;
  Extended fitTMin, fitTMax;
  const char* enthalpyRange;
  const char* entropyRange;
};

// Yields a factory and not a gas, because the tests change the unit settings first and build the
// gas under them.
template <class Gas>
std::function<std::unique_ptr<TAir>()> Maker() {
  return [] { return std::make_unique<Gas>(); };
}

// The unit-system test picks entries 5 and 15, CO2 and C8H18, by index, so a gas inserted ahead of
// them would change what that test covers.
std::vector<GasCase> BuiltInGases() {
  return {
      {"CH4", Maker<TCH4>(), 250, 3500, "250 K < T < 3500 K.", "250<T<3500"},
      {"C2H6", Maker<TC2H6>(), 250, 1500, "250 K < T < 1500 K.", "250<T<1500"},
      {"C3H8", Maker<TC3H8>(), 250, 1500, "250<T<1500", "250<T<1500"},
      {"C4H10", Maker<TC4H10>(), 250, 1500, "250<T<1500", "250<T<1500 K"},
      {"CO", Maker<TCO>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"CO2", Maker<TCO2>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"H2", Maker<TH2>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"H2O", Maker<TH2O>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"N2", Maker<TN2>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"NO2", Maker<TNO2>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"O2", Maker<TO2>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"SO2", Maker<TSO2>(), 250, 1500, "250<T<1500 K", "250<T<1500 K"},
      {"NO", Maker<TNO>(), 250, 3500, "250<T<3500 K", "250<T<3500 K"},
      {"C2H4", Maker<TC2H4>(), 270, 2000, "270<T<2000", "270<T<2000"},
      {"C2H2", Maker<TC2H2>(), 100, 750, "100 K < T < 750 K.", "100 K < T < 750 K."},
      {"C8H18", Maker<TC8H18>(), 200, 1000, "200<T<1000 K", "200<T<1000 K"},
      {"C6H14", Maker<TC6H14>(), 200, 1000, "200<T<1000 K", "200<T<1000 K"},
      {"C2H5OH", Maker<TC2H5OH>(), 270, 1000, "270 K < T < 1000 K.", "270 K < T < 1000 K."},
  };
}

TEST_F(IdealGasTest, PowerFitTablesGiveThePublishedEnthalpyAndEntropyForms) {
  // The power-series gases are coefficient tables of cp run through the integrator of the user gas
  // files. h(1000 K) - h(300 K) and s0(1000 K) - s0(300 K) in kJ/kmol from the published h(theta) and
  // s0(theta) forms of each gas (theta = T/100 K; SO2 in T), evaluated at 25 digits.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TAir>()> make;
    // Differences from 300 K to 1000 K per kilomole, the entropy difference at constant pressure.
    Extended dh, ds;
  };
  const Case cases[] = {
      {"CH4", Maker<TCH4>(), 38112.21879755207544257313L, 61.12211493509436152592316L},
      {"C2H6", Maker<TC2H6>(), 64400.938L, 102.3534391524939956601338L},
      {"C3H8", Maker<TC3H8>(), 92674.12058333333982L, 147.1576519249145667178189L},
      {"C4H10", Maker<TC4H10>(), 120887.6655L, 192.5441884683047509148303L},
      {"CO", Maker<TCO>(), 21663.04823493219830231901L, 36.7362327900038111167813L},
      {"CO2", Maker<TCO2>(), 33284.58910399958762912616L, 55.20631896089999637734883L},
      {"H2O", Maker<TH2O>(), 25957.85500175292942851884L, 43.70869989277423140316783L},
      {"C2H4", Maker<TC2H4>(), 50509.57502342582107895181L, 80.70050362078167109822497L},
      {"H2", Maker<TH2>(), 20609.96589876789277070774L, 35.32104251489291664569492L},
      {"N2", Maker<TN2>(), 21443.88720849411448547386L, 36.42276852035024288723273L},
      {"O2", Maker<TO2>(), 22645.60897706572459226086L, 38.25090647415820247789408L},
      {"NO2", Maker<TNO2>(), 32237.8253542366417325548L, 53.56332432474350856843132L},
      {"NO", Maker<TNO>(), 22198.68843307436383290175L, 37.63706590660419872389871L},
      {"SO2", Maker<TSO2>(), 34185.224033333333982L, 57.0519775621892965889144L},
  };
  UnitSettings.MolarUnits = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TAir> gas = c.make();
    const Extended p = gas->RefPressure;
    // Taking a difference removes the gas's reference enthalpy, so only the integral of cp from
    // 300 K to 1000 K is compared.
    const Extended dh = Call(*gas, &TPropertyObject::Enthalpy, {T}, {1000}) - Call(*gas, &TPropertyObject::Enthalpy, {T}, {300});
    // Both states have the same pressure, so the pressure term of the entropy drops out and the
    // difference is that of s0.
    const Extended ds = Call(*gas, &TPropertyObject::Entropy, {T, P}, {1000, p}) -
                        Call(*gas, &TPropertyObject::Entropy, {T, P}, {300, p});
    // The ratio makes the tolerance relative: for CH4, 1E-12 of 38112 kJ/kmol is about 4E-8
    // kJ/kmol.
    EXPECT_NEAR(dh / c.dh, 1, 1E-12L);
    EXPECT_NEAR(ds / c.ds, 1, 1E-12L);
  }
}

TEST_F(IdealGasTest, EveryBuiltInGasIsConsistentAcrossItsRange) {
  for (std::uint8_t molar : {0, 1}) {
    UnitSettings.MolarUnits = molar;
    for (const GasCase& gas : BuiltInGases()) {
      SCOPED_TRACE(std::string(gas.name) + (molar ? " molar" : " mass"));
      std::unique_ptr<TAir> object = gas.make();
      ASSERT_FALSE(object->Unusable);
      // The reference state holds exactly.
      EXPECT_NEAR(Call(*object, &TPropertyObject::Enthalpy, {T}, {object->RefTemperature}),
                  object->RefEnthalpy, 1E-9L * (1 + std::fabs(object->RefEnthalpy)));
      EXPECT_NEAR(Call(*object, &TPropertyObject::Entropy, {T, P}, {object->RefTemperature, object->RefPressure}),
                  object->RefEntropy, 1E-12L * object->RefEntropy);
      for (int i = 0; i <= 4; ++i) {
        // Five temperatures at 5, 27.5, 50, 72.5 and 95 percent of the fit range. For CH4 they run
        // from 412.5 K to 3337.5 K. Staying off the ends keeps t - d and t + d inside the range,
        // which the check for no warnings below relies on.
        const Extended t = gas.fitTMin + (gas.fitTMax - gas.fitTMin) * (0.05L + 0.225L * i);
        const Extended p = 250;
        SCOPED_TRACE(static_cast<double>(t));
        ErrorNumber = 0;
        constexpr Extended d = 0.01L;
        const Extended cp = Call(*object, &TPropertyObject::SpecHeat, {T}, {t});
        const Extended h1 = Call(*object, &TPropertyObject::Enthalpy, {T}, {t - d});
        const Extended h2 = Call(*object, &TPropertyObject::Enthalpy, {T}, {t + d});
        const Extended s1 = Call(*object, &TPropertyObject::Entropy, {T, P}, {t - d, p});
        const Extended s2 = Call(*object, &TPropertyObject::Entropy, {T, P}, {t + d, p});
        // The slope of h over 0.02 K must equal cp, which ties the enthalpy integral to the
        // specific heat the gas reports. The central difference cancels the first-order error of
        // the step.
        EXPECT_NEAR((h2 - h1) / (2 * d), cp, 1E-6L * cp);
        // At constant pressure ds/dT is cp / T, so the entropy is tied to the same specific heat
        // as the enthalpy.
        EXPECT_NEAR((s2 - s1) / (2 * d), cp / t, 1E-6L * cp / t);
        const Extended h = Call(*object, &TPropertyObject::Enthalpy, {T}, {t});
        const Extended s = Call(*object, &TPropertyObject::Entropy, {T, P}, {t, p});
        const Extended u = Call(*object, &TPropertyObject::IntEnergy, {T}, {t});
        const Extended v = Call(*object, &TPropertyObject::Volume, {T, P}, {t, p});
        EXPECT_NEAR(Call(*object, &TPropertyObject::Temperature, {H}, {h}), t, 1E-7L);
        EXPECT_NEAR(Call(*object, &TPropertyObject::Temperature, {P, S}, {p, s}), t, 1E-7L);
        EXPECT_NEAR(Call(*object, &TPropertyObject::Temperature, {U}, {u}), t, 1E-7L);
        EXPECT_NEAR(Call(*object, &TPropertyObject::Temperature, {S, V}, {s, v}), t, 1E-7L);
        EXPECT_EQ(ErrorNumber, 0);
        // Inside the range nothing warns, whatever temperatures the iterations passed through.
        EXPECT_EQ(Warnings(), std::vector<std::string>{});
      }
    }
  }
}

// ---- Input checks ------------------------------------------------------------------------------------------

TEST_F(IdealGasTest, RefusedInputsAtCompileTimeAndAtEvaluation) {
  // One refused call, run once as the compiler's check and once as an evaluation, with the error
  // number expected from each.
  struct Case {
    const char* name;
    Operation operation;
    std::vector<int> kinds;
    std::vector<Extended> values;  // for the evaluation (the check call gets 1, 1, 1)
    std::int32_t checkError;       // 0: the check call cannot see the fault (it depends on the values)
    std::int32_t evalError;
    std::int32_t helpContext;  // -1: not set
    const char* param;         // MessageParams[1], or nullptr
  };
  // A property asked from itself gives 101, as for T from {T, P} or s from {S, P}. Pairs that do
  // not fix a state give 107: two pressures, or T with h or u, which depend on T alone in an ideal
  // gas. Rows with 0 as the check error have acceptable kinds and fail by their values: -5 K, or P
  // v = 1E3000 * 1E3000, whose product of 1E6000 is too large although both factors fit.
  const std::vector<Case> cases = {
      {"T from P", &TPropertyObject::Temperature, {P}, {100}, 104, 104, -1, nullptr},
      {"T from P, P", &TPropertyObject::Temperature, {P, P}, {100, 200}, 107, 107, -1, nullptr},
      {"T from T, P", &TPropertyObject::Temperature, {T, P}, {300, 100}, 101, 101, 129, nullptr},
      {"T from h, P", &TPropertyObject::Temperature, {H, P}, {300, 100}, 102, 102, 129, nullptr},
      {"T from T", &TPropertyObject::Temperature, {T}, {300}, 101, 101, -1, nullptr},
      {"T from s", &TPropertyObject::Temperature, {S}, {5}, 105, 105, -1, nullptr},
      {"T from v", &TPropertyObject::Temperature, {V}, {1}, 106, 106, -1, nullptr},
      {"T from three", &TPropertyObject::Temperature, {T, P, S}, {300, 100, 5}, 102, 102, -1, nullptr},
      {"P from one", &TPropertyObject::Pressure, {T}, {300}, 201, 201, 129, nullptr},
      {"P from three", &TPropertyObject::Pressure, {T, S, V}, {300, 5, 1}, 201, 201, 129, nullptr},
      {"P from P, T", &TPropertyObject::Pressure, {P, T}, {100, 300}, 101, 101, -1, nullptr},
      {"P from T, h", &TPropertyObject::Pressure, {T, H}, {300, 300}, 107, 107, -1, nullptr},
      {"v from one", &TPropertyObject::Volume, {T}, {300}, 201, 201, 129, nullptr},
      {"v from v, T", &TPropertyObject::Volume, {V, T}, {1, 300}, 101, 101, -1, nullptr},
      {"s from one", &TPropertyObject::Entropy, {T}, {300}, 107, 107, -1, nullptr},
      {"s from s, P", &TPropertyObject::Entropy, {S, P}, {5, 100}, 101, 101, -1, nullptr},
      {"s from T, u", &TPropertyObject::Entropy, {T, U}, {300, 200}, 107, 107, -1, nullptr},
      {"s from T, x", &TPropertyObject::Entropy, {T, X}, {300, 0.5}, 103, 103, -1, nullptr},
      {"h from P", &TPropertyObject::Enthalpy, {P}, {100}, 109, 109, -1, nullptr},
      {"h from s", &TPropertyObject::Enthalpy, {S}, {5}, 111, 111, -1, nullptr},
      {"h from v", &TPropertyObject::Enthalpy, {V}, {1}, 112, 112, -1, nullptr},
      {"h from T, P", &TPropertyObject::Enthalpy, {T, P}, {300, 100}, 102, 102, -1, nullptr},
      {"u from P", &TPropertyObject::IntEnergy, {P}, {100}, 113, 113, -1, nullptr},
      {"u from h, v", &TPropertyObject::IntEnergy, {H, V}, {300, 1}, 102, 102, -1, nullptr},
      {"cp from T, P", &TPropertyObject::SpecHeat, {T, P}, {300, 100}, 136, 136, 139, "ideal gas SpecHeat"},
      {"cv from P", &TPropertyObject::Cv, {P}, {100}, 136, 136, 365, "Cv (ideal gas)"},
      {"viscosity from T, P", &TPropertyObject::Viscosity, {T, P}, {300, 100}, 136, 136, 144, "ideal gas viscosity"},
      {"quality", &TPropertyObject::Quality, {T, P}, {300, 100}, 103, 103, -1, nullptr},
      {"h below 0 K", &TPropertyObject::Enthalpy, {T}, {-5}, 0, 143, -1, nullptr},
      {"cp below 0 K", &TPropertyObject::SpecHeat, {T}, {-5}, 0, 143, -1, nullptr},
      {"T overflows", &TPropertyObject::Temperature, {P, V}, {1E3000L, 1E3000L}, 0, 48, -1, "The Temperature"},
      {"surface tension", &TPropertyObject::SurfaceTension, {T}, {300}, 216, 216, 261, "Surface tension"},
  };
  TAir air;
  // Gives the object a recognisable help context, which the surface-tension row expects to find in
  // MessageHelpContext.
  air.HelpContext = 261;
  for (const Case& c : cases) {
    for (bool check : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (check ? " (check)" : " (evaluation)"));
      ErrorNumber = 0;
      // Preset to -1, which the table uses for "not set", so a context left by an earlier case
      // cannot pass for one set by this call.
      MessageHelpContext = -1;
      MessageParams[1].clear();
      air.CheckOnly = check ? 1 : 0;
      air.InputCount = static_cast<std::int32_t>(c.kinds.size());
      air.InputKinds = {0, 0, 0};
      // The check call keeps these ones, since only the kinds matter to it; the evaluation
      // replaces them with the values of the case.
      TPropertyInputs in{1, 1, 1};
      for (std::size_t i = 0; i < c.kinds.size(); ++i) {
        air.InputKinds[i] = c.kinds[i];
        if (!check) in[i] = c.values[i];
      }
      const Extended result = (air.*c.operation)(in);
      const std::int32_t expected = check ? c.checkError : c.evalError;
      EXPECT_EQ(ErrorNumber, expected);
      // Applies to accepted calls as well: a refused or unfinished result must still be an
      // ordinary number.
      EXPECT_FALSE(std::isnan(result));
      // Without an error there is no message, so the help context and the parameter are not
      // compared.
      if (expected == 0) continue;
      EXPECT_EQ(MessageHelpContext, c.helpContext);
      if (c.param != nullptr) {
        EXPECT_EQ(MessageParams[1], c.param);
      }
    }
  }
  ErrorNumber = 0;
  // The critical data that Air lacks: 334 whenever asked.
  for (bool check : {true, false}) {
    air.CheckOnly = check ? 1 : 0;
    ErrorNumber = 0;
    EXPECT_EQ(air.v_crit(), -999);
    EXPECT_EQ(ErrorNumber, msg::CriticalPropertiesNotAvailable);
  }
  ErrorNumber = 0;
}

TEST_F(IdealGasTest, AnObjectStaysUsableAfterAnError) {
  TAir air;
  Call(air, &TPropertyObject::Temperature, {P}, {100});
  EXPECT_EQ(ErrorNumber, msg::TemperatureIdealGasCannot);
  // The error number is global and stays set until someone clears it. The object itself needs no
  // reset: the same instance then gives the reference enthalpy.
  ErrorNumber = 0;
  EXPECT_NEAR(Call(air, &TPropertyObject::Enthalpy, {T}, {300}), 300.43L, 1E-10L);
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- Warnings --------------------------------------------------------------------------------------------------

TEST_F(IdealGasTest, AirRangeAndTransportWarnings) {
  TAir air;
  ClearWarnings();
  // The constant that the object adds to its enthalpies, read from the object so that the expected
  // value at 5 K rests on the 0.005 alone.
  const Extended offset = air.EnthalpyOffset;
  EXPECT_NEAR(Call(air, &TPropertyObject::Enthalpy, {T}, {5}), 0.005L + offset, 1E-12L);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0], "Air" + Message146 + "100<T<3500 K");
  // The text in the list is also left in the global MessageText, while the error number stays 0
  // because a range warning does not stop the calculation.
  EXPECT_EQ(MessageText, Warnings()[0]);
  EXPECT_EQ(ErrorNumber, 0);

  ClearWarnings();
  Call(air, &TPropertyObject::Entropy, {T, P}, {4000, 100});
  ASSERT_EQ(Warnings().size(), 1u);
  // The entropy warning has its own ending, here without the " K" of the enthalpy warning above.
  EXPECT_EQ(Warnings()[0], "Air" + Message146 + "100<T<3500");

  ClearWarnings();
  // A transport warning carries the object's help context, which is checked below through
  // MessageHelpContext.
  air.HelpContext = 261;
  Call(air, &TPropertyObject::Viscosity, {T}, {2500});
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0],
            "Temperature is out of range for Viscosity of Air.  The allowable range is 80 < T [K] < 2000. "
            "The temperature provided to this function is 2500 K.");
  EXPECT_EQ(MessageParams[1], "80 < T [K] < 2000");
  EXPECT_EQ(MessageParams[3], " for Viscosity of Air");
  EXPECT_EQ(MessageHelpContext, 261);
  EXPECT_EQ(ErrorNumber, 0);

  ClearWarnings();
  // 1600 K lies inside the viscosity range, which ends at 2000 K, but above the conductivity limit
  // of 1500 K, so the two limits are shown to be separate.
  Call(air, &TPropertyObject::Conductivity, {T}, {1600});
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0],
            "Temperature is out of range for Conductivity of Air.  The allowable range is 80 < T [K] < 1500. "
            "The temperature provided to this function is 1600 K.");
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(IdealGasTest, EveryBuiltInGasWarnsWithItsOwnTexts) {
  for (const GasCase& gas : BuiltInGases()) {
    SCOPED_TRACE(gas.name);
    std::unique_ptr<TAir> object = gas.make();
    // One temperature below the fit and one above it: 230 K and 4000 K for CH4, 80 K and 1250 K
    // for C2H2.
    for (Extended t : {gas.fitTMin - 20, gas.fitTMax + 500}) {
      ClearWarnings();
      Call(*object, &TPropertyObject::Enthalpy, {T}, {t});
      Call(*object, &TPropertyObject::Entropy, {T, P}, {t, 100});
      Call(*object, &TPropertyObject::SpecHeat, {T}, {t});
      // Three calls give at most two lines, because the specific heat adds no text of its own and
      // a repeated text is listed once. CH4 gives two lines, since its endings differ; C3H8 gives
      // one, since both endings are "250<T<1500".
      std::vector<std::string> expected{gas.name + Message146 + gas.enthalpyRange};
      if (std::string(gas.entropyRange) != gas.enthalpyRange) expected.push_back(gas.name + Message146 + gas.entropyRange);
      EXPECT_EQ(Warnings(), expected);
      EXPECT_EQ(ErrorNumber, 0);
    }
    // Inside the range: nothing.
    ClearWarnings();
    Call(*object, &TPropertyObject::Enthalpy, {T}, {(gas.fitTMin + gas.fitTMax) / 2});
    Call(*object, &TPropertyObject::Entropy, {T, P}, {(gas.fitTMin + gas.fitTMax) / 2, 100});
    EXPECT_TRUE(Warnings().empty());

    // The check call computes h from (P, v) but warns of nothing; neither does anything with warnings off.
    const Extended vFar = object->GasConstant * (gas.fitTMax + 500) / 100;
    // Enthalpy from P and v has to work out the temperature first. vFar is chosen so that this
    // temperature is 500 K above the fit, 4000 K for CH4, which would warn in an evaluation.
    Call(*object, &TPropertyObject::Enthalpy, {P, V}, {100, vFar}, true);
    Preferences.SetWarningsEnabled(false);
    Call(*object, &TPropertyObject::Enthalpy, {T}, {gas.fitTMax + 500});
    Call(*object, &TPropertyObject::Entropy, {T, P}, {gas.fitTMax + 500, 100});
    // Switched on again before the loop goes on, since the next gas expects its warnings to
    // appear.
    Preferences.SetWarningsEnabled(true);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(ErrorNumber, 0);
  }
}

TEST_F(IdealGasTest, AirWarnsNothingWhenWarningsAreOffOrInTheCheckCall) {
  TAir air;
  ClearWarnings();
  // The two calls that follow are outside their ranges and warn in the test above, so an empty
  // list here is due to the preference. The calls after them run with warnings on and stay silent
  // because of the check flag.
  Preferences.SetWarningsEnabled(false);
  Call(air, &TPropertyObject::Enthalpy, {T}, {5});
  Call(air, &TPropertyObject::Viscosity, {T}, {2500});
  Preferences.SetWarningsEnabled(true);
  Call(air, &TPropertyObject::Viscosity, {T}, {2500}, true);
  Call(air, &TPropertyObject::Enthalpy, {P, V}, {100, 20}, true);  // 6970 K
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- Transport and constants -------------------------------------------------------------------------------

TEST_F(IdealGasTest, TransportAndConstants) {
  TAir air;
  EXPECT_NEAR(Call(air, &TPropertyObject::Viscosity, {T}, {300}), 1.857E-05L, 5E-9L);
  const Extended k = Call(air, &TPropertyObject::Conductivity, {T}, {300});
  EXPECT_NEAR(k, 0.0256476L, 1E-7L);
  const Extended cp = Call(air, &TPropertyObject::SpecHeat, {T}, {300});
  EXPECT_NEAR(cp, 1.0047L, 0.002L);
  // The Prandtl number is cp mu / k, with 1000 turning kJ into J: 1.0047 * 1000 * 1.857E-05 /
  // 0.0256476 is about 0.727.
  EXPECT_NEAR(Call(air, &TPropertyObject::Prandtl, {T}, {300}), cp * 1000 * 1.857E-05L / k, 0.001L);
  EXPECT_NEAR(Call(air, &TPropertyObject::Cv, {T}, {300}), cp - AirR, 1E-12L);
  // The speed of sound is sqrt(cp / cv * R T), with R in J/kg-K. At 300 K this is sqrt(1.40 *
  // 287.03 * 300), about 347 m/s.
  EXPECT_NEAR(Call(air, &TPropertyObject::SoundSpeed, {T}, {300}), std::sqrt(cp / (cp - AirR) * AirR * 1000 * 300),
              1E-9L);
  EXPECT_EQ(air.MolarMass(), 28.9669L);
  EXPECT_EQ(air.IsIdealGas(), 1);
  EXPECT_EQ(ErrorNumber, 0);

  TNO no;
  EXPECT_NEAR(Call(no, &TPropertyObject::Viscosity, {T}, {300}), 1.92E-05L, 5E-9L);
  TCH4 methane;
  // Critical constants are compared exactly, because in kelvin, kPa and mass units they come back
  // as they are stored.
  EXPECT_EQ(methane.T_crit(), 190.564L);
  EXPECT_EQ(methane.P_crit(), 4599.2L);
  EXPECT_EQ(methane.v_crit(), 0.0061477929L);
  EXPECT_EQ(methane.AcentricFactor(), 0.007L);
  TO2 oxygen;  // correlation form 3, in reduced temperature
  EXPECT_NEAR(Call(oxygen, &TPropertyObject::Viscosity, {T}, {300}), 2.07E-05L, 2E-7L);
  EXPECT_NEAR(Call(oxygen, &TPropertyObject::Conductivity, {T}, {300}), 0.0266L, 5E-4L);
  TH2 hydrogen;  // form 5, in the square root of T
  EXPECT_NEAR(Call(hydrogen, &TPropertyObject::Viscosity, {T}, {300}), 8.9E-06L, 2E-7L);
  EXPECT_EQ(ErrorNumber, 0);

  TNO2 dioxide;
  // This gas carries no acentric factor, so the value is -999 with an error, unlike methane above.
  EXPECT_EQ(dioxide.AcentricFactor(), -999);
  EXPECT_EQ(ErrorNumber, msg::CriticalPropertiesNotAvailable);
  ErrorNumber = 0;

  UnitSettings.TemperatureUnit = 0;  // Celsius
  // In Celsius the critical temperature becomes 190.564 - 273.15 = -82.586.
  EXPECT_NEAR(methane.T_crit(), 190.564L - 273.15L, 1E-12L);
  {
    // the constants are asked for outside the property calls that switch the conversion on: they convert
    // all the same (T_crit(CH4) came back as 190.564 under C), and leave the switch as it was
    const bool savedConvert = ConvertPropertyUnits;
    const TUnitSettings savedUnits = UnitSettings;
    ConvertPropertyUnits = false;
    UnitSettings.PressureUnit = 1;  // bar
    UnitSettings.MolarUnits = 1;
    EXPECT_NEAR(methane.T_crit(), 190.564L - 273.15L, 1E-12L);
    // 4599.2 kPa is 45.992 bar. The critical volume in the next check is multiplied by the molar
    // mass, as the basis is now molar.
    EXPECT_NEAR(methane.P_crit(), 45.992L, 1E-12L);
    EXPECT_NEAR(methane.v_crit(), 0.0061477929L * methane.MolarMass(), 1E-15L);
    EXPECT_FALSE(ConvertPropertyUnits);
    // Puts back the settings saved inside this block, which still have Celsius selected; the calls
    // below depend on that.
    UnitSettings = savedUnits;
    ConvertPropertyUnits = savedConvert;
  }
  // The expansion coefficient of an ideal gas is 1 / T in absolute temperature, so 25 C gives 1 /
  // 298.15 and not 1 / 25.
  EXPECT_EQ(Call(air, &TPropertyObject::VolExpCoef, {T}, {25}), 1 / 298.15L);
  // Here the temperature comes from P and v: 100 * 0.861 / 0.287029 is about 299.97 K.
  EXPECT_NEAR(Call(air, &TPropertyObject::VolExpCoef, {P, V}, {100, 0.861L}), 1 / (100 * 0.861L / AirR), 1E-12L);
  EXPECT_EQ(Call(air, &TPropertyObject::VolExpCoef, {T}, {25}, true), -999);
  // The fugacity of an ideal gas is its pressure. A pressure among the inputs comes back exactly,
  // whatever the other input is.
  EXPECT_EQ(Call(air, &TPropertyObject::Fugacity, {T, P}, {25, 123.4L}), 123.4L);
  EXPECT_EQ(Call(air, &TPropertyObject::Fugacity, {P, S}, {321.5L, 7}), 321.5L);
  // No pressure is given, so it is computed: 26.85 C is 300 K, and 0.287029 * 300 / 0.3 is about
  // 287.03 kPa.
  const Extended p = Call(air, &TPropertyObject::Fugacity, {T, V}, {26.85L, 0.3L});
  EXPECT_NEAR(p, AirR * 300 / 0.3L, 1E-9L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(IdealGasTest, HyperbolicGasesHaveAnAnalyticSpecificHeat) {
  TC8H18 octane;
  const Extended t = 300;
  const Extended cp = Call(octane, &TPropertyObject::SpecHeat, {T}, {t});
  // The slope of h over 0.2 K around 300 K, an independent value for the specific heat that the
  // gas computes from its formula.
  const Extended slope =
      (Call(octane, &TPropertyObject::Enthalpy, {T}, {300.1L}) - Call(octane, &TPropertyObject::Enthalpy, {T}, {299.9L})) /
      0.2L;
  EXPECT_NEAR(cp, slope, 1E-7L * cp);
  // Multiplying by the molar mass gives the per-kilomole value; 188.9 kJ/kmol-K corresponds to
  // about 1.654 kJ/kg-K.
  EXPECT_NEAR(cp * 114.23L, 188.9L, 1.5L);  // kJ/kmol-K near room temperature
  // The specific heat of an ideal gas takes the temperature alone, so a pressure given with it is
  // refused instead of ignored.
  EXPECT_EQ(Call(octane, &TPropertyObject::SpecHeat, {T, P}, {300, 100}), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOnlyArgumentAside);
  EXPECT_EQ(MessageHelpContext, 139);
  ErrorNumber = 0;
  // As a compile-time check the call answers 1 in place of a specific heat.
  EXPECT_EQ(Call(octane, &TPropertyObject::SpecHeat, {T}, {300}, true), 1);
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- Unit systems ----------------------------------------------------------------------------------------------

TEST_F(IdealGasTest, EveryUnitSystemGivesTheSameStates) {
  // Between them the rows cover both systems, both bases and both energy codes, so a conversion
  // missed in one place shows up in at least one of them.
  const UnitCase units[] = {
      {"SI C bar J mass", 0, 0, 0, 1, 0},   {"SI K MPa kJ molar", 0, 1, 1, 3, 1}, {"SI C Pa J molar", 0, 1, 0, 2, 0},
      {"English F psia mass", 1, 0, 0, 0, 1}, {"English R atm molar", 1, 1, 1, 1, 1},
  };
  const Extended t = 500;
  const Extended p = 300;
  // CO2, C8H18 and air. The range and the warning texts of the air entry are left blank because
  // this test reads only the name and the factory.
  for (const GasCase& gas : {BuiltInGases()[5], BuiltInGases()[15], GasCase{"Air", Maker<TAir>(), 0, 0, "", ""}}) {
    SCOPED_TRACE(gas.name);
    // The inner loop leaves its last unit system in force, so the baseline is applied again before
    // the reference values of the next gas are computed.
    ApplyUnits(SI_K);
    std::unique_ptr<TAir> reference = gas.make();
    const Extended h = Call(*reference, &TPropertyObject::Enthalpy, {T}, {t});
    const Extended u = Call(*reference, &TPropertyObject::IntEnergy, {T}, {t});
    const Extended s = Call(*reference, &TPropertyObject::Entropy, {T, P}, {t, p});
    const Extended v = Call(*reference, &TPropertyObject::Volume, {T, P}, {t, p});
    const Extended cp = Call(*reference, &TPropertyObject::SpecHeat, {T}, {t});
    const Extended cv = Call(*reference, &TPropertyObject::Cv, {T}, {t});
    const Extended c = Call(*reference, &TPropertyObject::SoundSpeed, {T}, {t});
    const Extended pr = Call(*reference, &TPropertyObject::Prandtl, {T}, {t});
    const Extended mu = Call(*reference, &TPropertyObject::Viscosity, {T}, {t});
    // The molar mass is kept from the reference object to turn its mass-based values into molar
    // ones for the molar unit systems.
    const Extended mw = reference->MolWeight;
    ASSERT_EQ(ErrorNumber, 0);
    for (const UnitCase& unit : units) {
      SCOPED_TRACE(unit.name);
      ApplyUnits(unit);
      std::unique_ptr<TAir> object = gas.make();
      // The user's value of an internal mass-basis value.
      auto user = [&](int kind, Extended value) {
        // The order matters: the basis is changed while the value is still in internal units, and
        // then the units are converted. For a specific heat in J the factor 1000 is applied here,
        // so 1.0047 kJ/kg-K becomes 1004.7 J/kg-K. Temperature, pressure, velocity and viscosity
        // do not depend on the basis and skip the molar mass.
        if (unit.molar && (kind == H || kind == U || kind == S || kind == V || kind == KindSpecificHeat)) value *= mw;
        FromInternalUnits(kind, value);
        if (kind == KindSpecificHeat && unit.system == 0 && unit.energy == 0) value *= 1000;
        return value;
      };
      auto near = [](Extended actual, Extended expected) {
        // A relative tolerance plus a small absolute one, so that an expected value close to zero
        // does not demand an exact match.
        EXPECT_NEAR(actual, expected, 1E-9L * std::fabs(expected) + 1E-9L);
      };
      const Extended tu = user(T, t);
      const Extended pu = user(P, p);
      near(Call(*object, &TPropertyObject::Enthalpy, {T}, {tu}), user(H, h));
      near(Call(*object, &TPropertyObject::IntEnergy, {T}, {tu}), user(U, u));
      near(Call(*object, &TPropertyObject::Entropy, {T, P}, {tu, pu}), user(S, s));
      near(Call(*object, &TPropertyObject::Volume, {T, P}, {tu, pu}), user(V, v));
      near(Call(*object, &TPropertyObject::SpecHeat, {T}, {tu}), user(KindSpecificHeat, cp));
      near(Call(*object, &TPropertyObject::Cv, {T}, {tu}), user(KindSpecificHeat, cv));
      near(Call(*object, &TPropertyObject::SoundSpeed, {T}, {tu}), user(KindVelocity, c));
      // The English factors of viscosity and conductivity agree with those of energy to 7E-5.
      EXPECT_NEAR(Call(*object, &TPropertyObject::Prandtl, {T}, {tu}), pr, 1E-4L * pr);
      near(Call(*object, &TPropertyObject::Viscosity, {T}, {tu}), user(KindViscosity, mu));
      // The expected values are fed back as inputs, which tests the conversion of the inputs as
      // well as that of the results.
      EXPECT_NEAR(Call(*object, &TPropertyObject::Temperature, {H}, {user(H, h)}), tu, 1E-6L);
      EXPECT_NEAR(Call(*object, &TPropertyObject::Temperature, {S, P}, {user(S, s), pu}), tu, 1E-6L);
      EXPECT_NEAR(Call(*object, &TPropertyObject::Pressure, {T, V}, {tu, user(V, v)}), pu, 1E-9L * pu);
      EXPECT_EQ(ErrorNumber, 0);
    }
  }
}

// ---- .IDG files -----------------------------------------------------------------------------------------------

TEST_F(IdealGasTest, IdgPowerSeriesWithConstantSpecificHeat) {
  const int row = UseRow(130, "CP29", Fixture("CP29.IDG"));
  // Chosen before the gas is built, so the values below are per kilomole, as in the constant
  // specific heat of 29 kJ/kmol-K.
  UnitSettings.MolarUnits = 1;
  TIDGFileGas gas(row);
  ASSERT_FALSE(gas.Unusable);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(gas.DataNumber, row);
  EXPECT_EQ(gas.MolWeight, 29);
  EXPECT_EQ(gas.PlotTMin, 200);
  EXPECT_EQ(gas.PlotTMax, 1000);
  for (Extended t : {250.0L, 400.0L, 900.0L}) {
    EXPECT_NEAR(Call(gas, &TPropertyObject::SpecHeat, {T}, {t}), 29, 1E-9L);
  }
  const Extended h1 = Call(gas, &TPropertyObject::Enthalpy, {T}, {300});
  const Extended h2 = Call(gas, &TPropertyObject::Enthalpy, {T}, {700});
  // With a constant specific heat the enthalpy rises by 29 * 400 = 11600 kJ/kmol.
  EXPECT_NEAR(h2 - h1, 29 * 400, 1E-8L);
  const Extended s1 = Call(gas, &TPropertyObject::Entropy, {T, P}, {300, 100});
  const Extended s2 = Call(gas, &TPropertyObject::Entropy, {T, P}, {700, 100});
  // At equal pressure the entropy rises by cp ln(T2 / T1): 29 * ln(700 / 300) is about 24.57
  // kJ/kmol-K.
  EXPECT_NEAR(s2 - s1, 29 * std::log(700.0L / 300.0L), 1E-10L);
  EXPECT_NEAR(Call(gas, &TPropertyObject::Enthalpy, {T}, {298.15L}), 0, 1E-9L);
  EXPECT_NEAR(Call(gas, &TPropertyObject::Entropy, {T, P}, {298.15L, 100}), 200, 1E-10L);
  EXPECT_NEAR(Call(gas, &TPropertyObject::Temperature, {H}, {h2}), 700, 1E-7L);
  EXPECT_NEAR(Call(gas, &TPropertyObject::Viscosity, {T}, {500}), 1.8E-05L, 1E-15L);
  EXPECT_EQ(ErrorNumber, 0);
  // Without critical data the gas reports 334 for all four.
  EXPECT_EQ(gas.T_crit(), -999);
  EXPECT_EQ(ErrorNumber, msg::CriticalPropertiesNotAvailable);
  ErrorNumber = 0;
  EXPECT_EQ(gas.AcentricFactor(), -999);
  EXPECT_EQ(ErrorNumber, msg::CriticalPropertiesNotAvailable);
  ErrorNumber = 0;

  // Below the fit's range: one warning ending with message 626; the entropy warns of nothing.
  ClearWarnings();
  // The entropy is asked first, while the list is empty; after the enthalpy call its silence could
  // no longer be told apart.
  Call(gas, &TPropertyObject::Entropy, {T, P}, {150, 100});
  EXPECT_TRUE(Warnings().empty());
  Call(gas, &TPropertyObject::Enthalpy, {T}, {150});
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0], "CP29" + Message146 + "200<T<1000 K.  " + MessageTextOf(msg::MessageSuppressedUnselectingDisplay));
}

TEST_F(IdealGasTest, IdgTermsOfExponentMinusOneAndZero) {
  // h gains a s ln(T/s) from b = -1; s0 gains a ln(T/s) from b = 0.
  std::string text = "LNGAS\n10\n500\n100\n2000\n";
  // Two terms that carry a coefficient and an exponent. A power term integrates to a power divided
  // by the raised exponent, which would be zero for exponent -1 in h and for exponent 0 in s0, so
  // these two need logarithms.
  text += "3 -1\n7 0\n";
  // Eight empty terms bring the list to ten, so that the values after it are read from the right
  // lines.
  for (int i = 0; i < 8; ++i) text += "0 0\n";
  text += "300\n100\n0\n0\n0\n0\n100\n2000\n1E-5\n0\n0\n0\n0\n0\n100\n2000\n0.02\n0\n0\n0\n0\n0\n";
  const int row = UseRow(131, "LNGAS", TempFile("lngas.idg", text));
  UnitSettings.MolarUnits = 1;
  TIDGFileGas gas(row);
  ASSERT_FALSE(gas.Unusable);
  const Extended hA = gas.EnthalpyOfT(400) - gas.EnthalpyOfT(300);
  // With the scale of 500 this is 500 * (3 * ln(4/3) + 7 * 0.2), about 1131.5 kJ/kmol. The methods
  // are called directly, so no input header or unit conversion takes part.
  EXPECT_NEAR(hA, 500 * (3 * std::log(400.0L / 300.0L) + 7 * (400.0L - 300.0L) / 500), 1E-9L);
  const Extended sA = gas.Entropy0OfT(400) - gas.Entropy0OfT(300);
  // In s0 the roles change over: the term with exponent -1 stays a power and the term with
  // exponent 0 becomes the logarithm. The result is 3 * (1.6667 - 1.25) + 7 * 0.28768, about 3.264
  // kJ/kmol-K.
  EXPECT_NEAR(sA, 3 * (std::pow(400.0L / 500, -1) - std::pow(300.0L / 500, -1)) / -1 + 7 * std::log(400.0L / 300.0L),
              1E-10L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(IdealGasTest, IdgHyperbolicFitCriticalDataAndCarbonDioxideViscosity) {
  const int row = UseRow(132, "HYPCO2", Fixture("HYPCO2.IDG"));
  UnitSettings.MolarUnits = 1;
  TIDGFileGas gas(row);
  ASSERT_FALSE(gas.Unusable);
  for (Extended t : {250.0L, 298.15L, 600.0L, 1000.0L}) {
    const Extended x1 = 1428 / t;
    const Extended x2 = 588 / t;
    // The hyperbolic form written out by hand, with 1000 turning J into kJ. At 298.15 K, x1 is
    // 4.79 and x2 is 1.97, which gives about 37.2 kJ/kmol-K.
    const Extended cp = (29370 + 34540 * std::pow(x1 / std::sinh(x1), 2) + 26400 * std::pow(x2 / std::cosh(x2), 2)) / 1000;
    EXPECT_NEAR(Call(gas, &TPropertyObject::SpecHeat, {T}, {t}), cp, 1E-6L * cp);
  }
  EXPECT_NEAR(Call(gas, &TPropertyObject::Enthalpy, {T}, {298.15L}), -393520, 1E-8L);
  EXPECT_NEAR(Call(gas, &TPropertyObject::Entropy, {T, P}, {298.15L, 100}), 213.685L, 1E-10L);
  EXPECT_EQ(gas.T_crit(), 304.128L);
  EXPECT_EQ(gas.P_crit(), 7377.3L);
  EXPECT_EQ(gas.AcentricFactor(), 0.225L);
  // The zero-density viscosity of carbon dioxide at 300 K is about 15.0 micropascal-seconds.
  EXPECT_NEAR(Call(gas, &TPropertyObject::Viscosity, {T}, {300}), 1.50E-05L, 1E-7L);
  EXPECT_EQ(ErrorNumber, 0);
  // Transport warnings name the substance.
  ClearWarnings();
  // 1500 K is outside the viscosity range of this file, and the warning must carry the name of the
  // user's gas.
  Call(gas, &TPropertyObject::Viscosity, {T}, {1500});
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings()[0].find(" for Viscosity of HYPCO2"), std::string::npos);
}

TEST_F(IdealGasTest, IdgReadingErrors) {
  // A file that cannot be used, with the error expected and the two message parameters: for a bad
  // file the gas name and the number of the line at fault, for a missing file a code and the path.
  struct Case {
    const char* name;
    std::string path;
    std::int32_t error;
    std::string param1;
    std::string param2;
  };
  std::string complete = "ZERO|scale 0\n29\n0\n200\n1000\n";
  // The directory is not created either, so the file cannot be opened.
  const std::string missing = (fs::temp_directory_path() / "qor_no_such_dir" / "NOGAS.IDG").string();
  const std::vector<Case> cases = {
      {"ends after line 8", Fixture("ENDS8.IDG"), 336, "ENDS8|ends after line 8", "8"},
      {"molar mass not a number", Fixture("BADMASS.IDG"), 336, "BADMASS|molar mass is text", "2"},
      {"missing file", missing, 355, "2", missing},
      {"fit scale 0", TempFile("zero.idg", complete), 336, "ZERO|scale 0", "3"},
      {"only comments", TempFile("empty.idg", "// nothing\n"), 336, "", "1"},
  };
  // Each case takes the next row, 133 to 137, so no case can meet data left on a row by another.
  int row = 133;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorNumber = 0;
    UseRow(row, "BAD", c.path);
    TIDGFileGas gas(row);
    EXPECT_TRUE(gas.Unusable);
    EXPECT_EQ(ErrorNumber, c.error);
    // An empty param1 marks the file that holds only comments: no gas name could be read, so the
    // message names the path instead.
    if (!c.param1.empty()) {
      EXPECT_EQ(MessageParams[1], c.param1);
    } else {
      EXPECT_EQ(MessageParams[1], c.path);
    }
    EXPECT_EQ(MessageParams[2], c.param2);
    // A failed read must leave nothing on the row, or a later gas on that row would take it for
    // loaded data.
    EXPECT_EQ(SubstanceTable[static_cast<std::size_t>(row)].LoadedData, nullptr);
    // The object stays inert: it computes nothing and reports the reading error again.
    ErrorNumber = 0;
    // Cleared so that the second report has to be produced again by the call, and cannot be the
    // one left by the constructor.
    MessageParams[1].clear();
    EXPECT_EQ(Call(gas, &TPropertyObject::Enthalpy, {T}, {300}), -999);
    EXPECT_EQ(ErrorNumber, c.error);
    EXPECT_EQ(MessageParams[2], c.param2);
    ErrorNumber = 0;
    EXPECT_EQ(gas.MolarMass(), -999);
    EXPECT_EQ(ErrorNumber, c.error);
    ErrorNumber = 0;
    std::int32_t status = 0;
    // A start value that no real curve count takes. It must still be there afterwards, which shows
    // that the plot call returned without writing a result.
    std::int32_t count = -1;
    std::array<Extended, PlotLineValueCount> values{};
    std::vector<Extended> xs, ys;
    gas.PropertyPlotCurves(13, status, values, count, xs, ys);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(ErrorNumber, c.error);
    ++row;
  }
  ErrorNumber = 0;
}

TEST_F(IdealGasTest, IdgFileIsReadOncePerRun) {
  std::ifstream source(Fixture("CP29.IDG"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  // The fixture file is copied to a temporary one, because the test deletes the file after the
  // first read.
  const std::string path = TempFile("cp29.idg", text);
  const int row = UseRow(138, "CP29", path);
  TIDGFileGas first(row);
  ASSERT_FALSE(first.Unusable);
  ASSERT_NE(SubstanceTable[static_cast<std::size_t>(row)].LoadedData, nullptr);
  // With the file gone, the second gas can be built only from the data that the first one left on
  // the row.
  fs::remove(path);
  TIDGFileGas second(row);
  EXPECT_FALSE(second.Unusable);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(second.PlotTMin, first.PlotTMin);
  EXPECT_EQ(second.PlotTMax, first.PlotTMax);
  EXPECT_NE(second.GasData, first.GasData);  // each object owns its copy
  // Exact equality is right here: both objects run the same arithmetic on equal coefficients.
  EXPECT_EQ(Call(second, &TPropertyObject::Enthalpy, {T}, {500}), Call(first, &TPropertyObject::Enthalpy, {T}, {500}));
}

// ---- Plot curves ----------------------------------------------------------------------------------------------

struct PlotResult {
  // For a line, status is the one-based number of the entry in values that the line belongs to, so
  // 2 selects values[1]. For a request for default values it returns how many were filled in.
  std::int32_t status = 0;
  std::array<Extended, PlotLineValueCount> values{};
  // No call returns -7 as a count, so finding it afterwards means that the call did not touch the
  // results.
  std::int32_t count = -7;
  std::vector<Extended> x, y;
};

// The same r may serve several calls: status and values set by one call or by the test are the
// input of the next.
void Plot(TAir& gas, std::int32_t kind, PlotResult& r) { gas.PropertyPlotCurves(kind, r.status, r.values, r.count, r.x, r.y); }

TEST_F(IdealGasTest, PlotDefaultLineValues) {
  TAir air;
  PlotResult r;
  Plot(air, 1, r);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.values[0], 28.9669L);

  // Switched off to show that a plot call turns the conversion on and leaves it on, as checked
  // after the call.
  ConvertPropertyUnits = false;
  UnitSettings.PressureUnit = 0;
  Plot(air, 10, r);
  EXPECT_TRUE(ConvertPropertyUnits);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(std::vector<Extended>(r.values.begin(), r.values.begin() + 4), (std::vector<Extended>{100, 200, 500, 1000}));
  UnitSettings.PressureUnit = 1;  // bar
  Plot(air, 60, r);
  // The same four isobars in the user's unit: 100, 200, 500 and 1000 kPa are 1, 2, 5 and 10 bar.
  EXPECT_EQ(std::vector<Extended>(r.values.begin(), r.values.begin() + 4), (std::vector<Extended>{1, 2, 5, 10}));

  // Isotherms across the plot range of C6H14 (200 to 1000 K), in Celsius.
  UnitSettings.PressureUnit = 0;
  UnitSettings.TemperatureUnit = 0;
  TC6H14 hexane;
  Plot(hexane, 30, r);
  EXPECT_EQ(r.status, 6);
  const Extended expected[6] = {-73.15L, 86.85L, 246.85L, 406.85L, 566.85L, 726.85L};
  // The lines are 160 K apart, 200, 360 and so on up to 1000 K, each less 273.15 for Celsius.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(r.values[static_cast<std::size_t>(k)], expected[k], 1E-12L);
  EXPECT_EQ(hexane.CheckOnly, 0);

  // Isentropes of the P-v diagram: six values a rounded step apart.
  UnitSettings.TemperatureUnit = 1;
  Plot(air, 35, r);
  EXPECT_EQ(r.status, 6);
  const Extended step = r.values[1] - r.values[0];
  // The remainder of ten times the step against 1 is zero when the step is a whole number of
  // tenths, so the plotted lines carry short labels. A step of 0 would pass too, which is why the
  // next check excludes it.
  EXPECT_NEAR(std::remainder(step * 10, 1.0L), 0, 1E-9L);
  EXPECT_NE(step, 0);
  for (int k = 1; k < 6; ++k) EXPECT_NEAR(r.values[k] - r.values[k - 1], step, 1E-12L);
  EXPECT_NEAR(std::remainder(r.values[0] * 10, 1.0L), 0, 1E-9L);

  // Isochores of the T-s diagram: logarithmic between the two corner volumes.
  Plot(air, 15, r);
  EXPECT_EQ(r.status, 6);
  // The smallest volume belongs to the lowest temperature and the highest pressure, 0.287029 *
  // 273.15 / 1000 = 0.0784 m3/kg; the largest to 3000 K and 10 kPa, about 86.1 m3/kg. Equal ratios
  // between neighbours show the logarithmic spacing.
  EXPECT_NEAR(r.values[0], AirR * 273.15L / 1000, 1E-15L);
  EXPECT_NEAR(r.values[5], AirR * 3000 / 10, 1E-12L);
  EXPECT_NEAR(r.values[2] / r.values[1], r.values[1] / r.values[0], 1E-12L);

  // Isentropes of the T-v diagram: from the large-volume corner towards the small-volume one.
  Plot(air, 25, r);
  EXPECT_EQ(r.status, 6);
  const Extended tvStep = r.values[1] - r.values[0];
  // The large-volume corner has the higher entropy, so the values fall from line to line.
  EXPECT_LT(tvStep, 0);
  EXPECT_NEAR(std::remainder(tvStep * 10, 1.0L), 0, 1E-9L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(IdealGasTest, PlotLinesOfTheDiagrams) {
  TAir air;
  PlotResult r;
  // Selects the second line value, which is the 500 kPa set below; the remaining calls of this
  // test keep that choice.
  r.status = 2;
  r.values[1] = 500;  // kPa
  Plot(air, 13, r);
  ASSERT_EQ(r.count, 48);
  ASSERT_EQ(r.x.size(), 48u);
  EXPECT_EQ(r.y.front(), 273.15L);
  EXPECT_EQ(r.y.back(), 3000);
  // A point in the middle is recomputed from its own temperature and the pressure of the line, so
  // x and y are shown to belong to the same state.
  EXPECT_NEAR(r.x[10], Call(air, &TPropertyObject::Entropy, {T, P}, {r.y[10], 500}), 1E-15L);

  Plot(air, 16, r);  // isochore, falling temperatures
  ASSERT_EQ(r.count, 48);
  EXPECT_EQ(r.y.front(), 3000);
  EXPECT_EQ(r.y.back(), 273.15L);

  Plot(air, 63, r);
  // The 48 points make 47 equal steps, so point 5 lies at 273.15 + 5 * 2726.85 / 47, about 563.24
  // K.
  EXPECT_NEAR(r.y[5], Call(air, &TPropertyObject::Enthalpy, {T}, {273.15L + 5 * (3000 - 273.15L) / 47}), 1E-9L);

  r.values[1] = 400;  // K
  Plot(air, 43, r);
  ASSERT_EQ(r.count, 48);
  // The enthalpy of an ideal gas depends on the temperature alone, so an isotherm has one x value
  // over the whole pressure range.
  for (Extended x : r.x) EXPECT_EQ(x, r.x[0]);
  EXPECT_NEAR(r.y.front(), 10, 1E-12L);
  EXPECT_NEAR(r.y.back(), 1000, 1E-9L);
  Plot(air, 33, r);
  EXPECT_NEAR(r.y[1] / r.y[0], r.y[2] / r.y[1], 1E-12L);  // logarithmic spacing

  // Saturation lines: none. A quality line: nothing touched.
  for (std::int32_t kind : {11, 12, 21, 22, 31, 32, 41, 42, 61, 62}) {
    PlotResult sat;
    // Filled beforehand, so that the check below proves that the vectors were emptied and not
    // merely left empty.
    sat.x.assign(3, 1);
    Plot(air, kind, sat);
    EXPECT_EQ(sat.count, 0);
    EXPECT_TRUE(sat.x.empty() && sat.y.empty());
  }
  // Count, status and x start with values that a written result would change, and all three must
  // survive the call.
  PlotResult quality;
  quality.status = 3;
  quality.x.assign(2, 5);
  Plot(air, 14, quality);
  EXPECT_EQ(quality.count, -7);
  EXPECT_EQ(quality.status, 3);
  EXPECT_EQ(quality.x.size(), 2u);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(IdealGasTest, PlotIsentropesKeepOnlyPointsInsideThePlotRange) {
  UnitSettings.TemperatureUnit = 0;  // Celsius
  TAir air;
  PlotResult r;
  r.status = 1;
  // The isentrope through 300 K and 100 kPa falls below 273.15 K, the plot range's lower limit, under
  // about 72 kPa.
  r.values[0] = Call(air, &TPropertyObject::Entropy, {T, P}, {300 - 273.15L, 100});
  // The same isentrope on two pressure grids from 10 to 1000 kPa: kind 46 in equal ratios with
  // enthalpy as x, kind 36 in equal steps with volume as x.
  for (std::int32_t kind : {46, 36}) {
    SCOPED_TRACE(kind);
    Plot(air, kind, r);
    std::vector<Extended> kept;
    // Builds the expected points independently: the full grid of 48 pressures, less those whose
    // temperature leaves the plot range. The linear grid starts with 10, 31.1, 52.1 and 73.2 kPa,
    // and the first three of these are too cold.
    for (int i = 0; i < 48; ++i) {
      const Extended p = kind == 46 ? std::exp(std::log(10.0L) + i / 47.0L * (std::log(1000.0L) - std::log(10.0L)))
                                    : 10 + i / 47.0L * 990;
      // The call answers in Celsius, so 273.15 is added before comparing with the limits in
      // kelvin.
      const Extended t = Call(air, &TPropertyObject::Temperature, {S, P}, {r.values[0], p}) + 273.15L;
      if (t >= 273.15L && t <= 3000) kept.push_back(p);
    }
    ASSERT_EQ(r.count, static_cast<std::int32_t>(kept.size()));
    EXPECT_GT(r.count, 0);
    // Together with the check above this ensures that the line was really cut: some points stay
    // and some are dropped.
    EXPECT_LT(r.count, 48);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_NEAR(r.y[i], kept[i], 1E-9L * kept[i]);
      TPropertyInputs in{r.values[0], kept[i], 0};
      // The header is set by hand because the methods are called directly; the kinds must follow
      // the order of in, entropy first.
      air.InputCount = 2;
      air.InputKinds = {S, P, 0};
      EXPECT_NEAR(r.x[i], kind == 46 ? air.Enthalpy(in) : air.Volume(in), 1E-12L);
    }
  }
  // A line whose temperatures all lie below the plot range.
  r.values[0] = Call(air, &TPropertyObject::Entropy, {T, P}, {150 - 273.15L, 1000});
  // At 1000 kPa, the highest pressure of the grid, this isentrope is at 150 K, and it gets colder
  // as the pressure falls. No point qualifies, and the result is an empty curve.
  Plot(air, 46, r);
  EXPECT_EQ(r.count, 0);
  ErrorNumber = 0;
}

}  // namespace
}  // namespace qor
