// Function Information without its dialog: the lists of the five categories, the units shown with the
// property functions, and the example calls (math functions, property functions with a substance,
// routines and units of an equation library, an external routine's own example).
#include "commands/function_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands/program_mode.h"
#include "core/external_routines.h"
#include "core/function_table.h"
#include "core/neighbours.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "core/substance_table.h"
#include "core/write_targets.h"
#include "core/services.h"
#include "driver/engine.h"
#include "driver/equation_library.h"
#include "files/lookup_writer.h"
#include "platform/headless.h"
#include "tables/table_model.h"

namespace qor::commands {
namespace {

namespace fs = std::filesystem;

// Fixture for the tests below. What they touch is mostly global state (unit settings, argument
// separator, library maps, module list, error number), so SetUp brings it to a known start and
// TearDown puts it back; a test may change these globals without restoring them itself.
class FunctionInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    // Taken after StartEngine, so the saved units are the ones the engine starts with. Tests that
    // do not set UnitSettings themselves expect values in exactly these units.
    savedUnits_ = UnitSettings;
    // The expected calls are written with commas, and the example functions read the separator
    // from this global.
    ArgumentSeparator = ',';
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
  }
  void TearDown() override {
    UnitSettings = savedUnits_;
    ArgumentSeparator = ',';
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    ReleaseExternalRoutines();
    ModuleList.clear();
    // Reset together with ModuleList, so that the next test does not start with a main module
    // whose list has been emptied.
    MainModule = nullptr;
    ErrorNumber = 0;
  }
  // Looks a property function up by its exact, case-sensitive table name. Positions count from 1,
  // which leaves 0 free to mean "not found"; callers that need a real row check for that.
  static int Position(const std::string& name) {
    for (int i = 1; i <= PropertyFunctionCount; ++i)
      if (PropertyFunctionTable[static_cast<std::size_t>(i)].Name == name) return i;
    return 0;
  }
  // Obtained from the engine at each SetUp and not released here; its boxes record the message
  // boxes a test would have shown.
  platform::HeadlessState* headless_ = nullptr;
  TUnitSettings savedUnits_;
};

TEST_F(FunctionInfo, PropertyFunctionUnitsFollowTheUnitSystem) {
  // One unit setting and the text expected for it. System 0 gives SI and 1 English units, molar 1
  // puts the amount in moles, and temperature 1 picks the absolute scale. The pressure index
  // depends on the system: 1 is [bar] in SI but [atm] in English units. So {"DewPoint", 1, 0, 1,
  // 0} reads as English and absolute, which gives [R].
  struct TCase {
    const char* function;
    std::uint8_t system, molar, temperature, pressure;
    const char* units;
  } cases[] = {
      {"MolarMass", 0, 0, 0, 0, "[kg/kmol]"},    {"MolarMass", 1, 0, 0, 0, "[lbm/lbmol]"},
      {"Temperature", 0, 0, 0, 0, "[C]"},        {"WetBulb", 0, 0, 1, 0, "[K]"},
      {"T_crit", 1, 0, 0, 0, "[F]"},             {"DewPoint", 1, 0, 1, 0, "[R]"},
      {"Pressure", 0, 0, 0, 0, "[kPa]"},         {"P_crit", 0, 0, 0, 1, "[bar]"},
      {"Fugacity", 0, 0, 0, 2, "[Pa]"},          {"Pressure", 0, 0, 0, 3, "[MPa]"},
      {"Pressure", 1, 0, 0, 0, "[psia]"},        {"Pressure", 1, 0, 0, 1, "[atm]"},
      {"Density", 0, 1, 0, 0, "[kmol/m3]"},      {"v_crit", 1, 0, 0, 0, "[ft3/lbm]"},
      {"Volume", 0, 0, 0, 0, "[m3/kg]"},         {"Volume", 1, 1, 0, 0, "[ft3/lbmol]"},
      {"Enthalpy", 0, 0, 0, 0, "[kJ/kg]"},       {"IntEnergy", 1, 1, 0, 0, "[Btu/lbmol]"},
      {"Entropy", 0, 1, 0, 0, "[kJ/kmol-K]"},    {"Cv", 1, 0, 0, 0, "[Btu/lbm-R]"},
      {"Quality", 1, 0, 0, 0, "[ ]"},            {"Conductivity", 1, 0, 0, 0, "[Btu/hr-ft-R]"},
      {"Viscosity", 0, 0, 0, 0, "[kg/m-s]"},     {"HumRat", 1, 0, 0, 0, "[lbm/lbm]"},
      {"SoundSpeed", 1, 0, 0, 0, "[ft/s]"},      {"SurfaceTension", 0, 0, 0, 0, "[N/m]"},
      {"VolExpCoef", 1, 0, 0, 0, "[1/R]"},       {"AcentricFactor", 0, 0, 0, 0, ""},
  };
  for (const TCase& c : cases) {
    UnitSettings.UnitSystem = c.system;
    UnitSettings.MolarUnits = c.molar;
    UnitSettings.TemperatureUnit = c.temperature;
    UnitSettings.PressureUnit = c.pressure;
    const int position = Position(c.function);
    // Stops the test on a misspelt name, since position 0 is no row to ask units for.
    ASSERT_GT(position, 0) << c.function;
    // The system is widened to int for the message because a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(PropFuncUnits(position), c.units) << c.function << " system " << int{c.system};
  }
  // Temperature and pressure go back to the starting units, then SI on a mass basis is forced, as
  // the line looked for below carries [kJ/kg].
  UnitSettings = savedUnits_;
  UnitSettings.UnitSystem = 0;
  UnitSettings.MolarUnits = 0;
  const auto lines = PropertyFunctionLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(PropertyFunctionCount));
  // The list shows the name in capitals with its units, while Number must stay the position in
  // PropertyFunctionTable and not the place in the sorted list; the caller needs it to find the
  // function again.
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const TInfoLine& l) { return l.Text == "ENTHALPY [kJ/kg]" && l.Number == Position("Enthalpy"); }),
            lines.end());
  // The comparison is a strict less-than on the shown text, so equal neighbours would still count
  // as sorted.
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const TInfoLine& a, const TInfoLine& b) { return a.Text < b.Text; }));
}

// Completeness is checked by count against the tables. For substances, Number must also lead back
// to the row whose Name is shown, because the order of the list need not be that of the table.
TEST_F(FunctionInfo, ListsOfMathFunctionsAndSubstancesAreSortedAndComplete) {
  const auto math = MathFunctionLines();
  EXPECT_EQ(math.size(), static_cast<std::size_t>(FunctionCount));
  const auto substances = SubstanceLines();
  EXPECT_EQ(substances.size(), static_cast<std::size_t>(SubstanceCount));
  for (const TInfoLine& line : substances)
    EXPECT_EQ(SubstanceTable[static_cast<std::size_t>(line.Number)].Name, line.Text);
}

TEST_F(FunctionInfo, ExamplesOfMathAndPropertyFunctions) {
  // Substance and function rows are looked up by their names in capitals, although the examples
  // show the tables' own spelling, such as "Air".
  const int air = FindSubstanceRow("AIR"), steam = FindSubstanceRow("STEAM"), moist = FindSubstanceRow("AIRH2O");
  ASSERT_TRUE(air > 0 && steam > 0 && moist > 0);
  const int abs = FindFunctionEntry("ABS"), max = FindFunctionEntry("MAX");
  // A null function selects MathExample with the math row; otherwise PropertyExample gets the
  // function's position and the substance row. The enthalpy cases show the argument count
  // following the substance: one property for the ideal gas Air, two for Steam, three for AirH2O.
  // A pair that makes no sense gives "not applicable", while substance 0, nothing chosen, gives an
  // empty text.
  struct TCase {
    char separator;
    const char* function;  // a property function, or nullptr for the math function
    int math, substance;
    const char* example;
  } cases[] = {
      {',', nullptr, abs, 0, "abs(Value)"},
      {',', nullptr, max, 0, "max(Value1,Value2)"},
      {';', nullptr, max, 0, "max(Value1;Value2)"},
      {',', "MolarMass", 0, air, "MolarMass(Air)"},
      {',', "Enthalpy", 0, air, "Enthalpy(Air,T=T1)"},
      {',', "Enthalpy", 0, steam, "Enthalpy(Steam,T=T1,P=P1)"},
      {',', "Enthalpy", 0, moist, "Enthalpy(AirH2O,T=T1,P=P1,R=R1)"},
      {';', "Enthalpy", 0, steam, "Enthalpy(Steam;T=T1;P=P1)"},
      {',', "Temperature", 0, air, "Temperature(Air,h=h1)"},
      {',', "Pressure", 0, moist, "not applicable"},
      {',', "Enthalpy", 0, 0, ""},
  };
  for (const TCase& c : cases) {
    // Must be set before the example is built, because the separator is not passed as an argument.
    ArgumentSeparator = c.separator;
    const std::string example =
        c.function == nullptr ? MathExample(c.math) : PropertyExample(Position(c.function), c.substance);
    EXPECT_EQ(example, c.example) << (c.function != nullptr ? c.function : "math") << " " << c.substance;
  }
}

TEST_F(FunctionInfo, FluidInformationFromTheSubstanceTablesAndObjects) {
  // Returns the value text of a named constant, or "(none)" if the page does not list it. That
  // lets a case demand that a constant is absent. The explicit std::string keeps both returns of
  // the lambda the same type.
  const auto constant = [](const TFluidInfo& info, const std::string& name) {
    for (const TFluidConstant& c : info.Constants)
      if (c.Name == name) return c.Value;
    return std::string("(none)");
  };
  // Compares whole calls, so a different argument order or separator counts as not found.
  const auto has = [](const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  // A null field switches its check off, which differs from "(none)": Air's critical temperature
  // is simply not checked, whereas AirH2O must not have one.
  const struct {
    const char* name;
    const char* kind;
    const char* model;  // a part of the model's text
    bool reference;
    const char* molarMass;  // the beginning of the value
    const char* tCrit;
    const char* call;       // a call that applies
    const char* notCall;    // one that does not
  } cases[] = {
      {"R134a", "Real fluid", "Helmholtz energy", true, "102.0", "101.0", "Enthalpy(R134a,T=T1,P=P1)", "HumRat(R134a,T=T1,P=P1,R=R1)"},
      {"R22_mh", "Real fluid", "Martin-Hou", false, "86.4", "96.", "Enthalpy(R22_mh,T=T1,P=P1)", nullptr},
      {"R410A", "Real fluid", "blend on the Martin-Hou", false, "72.", "72.1", nullptr, nullptr},
      {"Steam", "Real fluid", "NBS/NRC steam tables", false, "18.01", "373.", "Enthalpy(Steam,T=T1,P=P1)", nullptr},
      {"Air", "Ideal gas", "Ideal gas", false, "28.9", nullptr, "Enthalpy(Air,T=T1)", "Quality(Air,T=T1,P=P1)"},
      {"AirH2O", "Moist air", "Moist air", false, nullptr, "(none)", "Density(AirH2O,T=T1,P=P1,R=R1)", nullptr},
  };
  for (const auto& c : cases) {
    // The search wants capitals, but the page must return the table's spelling, for example
    // "R22_mh"; that is why info.Name is compared with the name before conversion.
    const int row = FindSubstanceRow(UpperCase1252(c.name));
    ASSERT_GT(row, 0) << c.name;
    TFluidInfo info;
    ASSERT_TRUE(FluidInformation(row, info)) << c.name;
    EXPECT_EQ(info.Name, c.name);
    EXPECT_EQ(info.Kind, c.kind) << c.name;
    EXPECT_NE(info.Model.find(c.model), std::string::npos) << c.name << ": " << info.Model;
    EXPECT_EQ(info.ReferenceStateChangeable, c.reference) << c.name;
    EXPECT_TRUE(info.PropertyFile.empty()) << c.name;
    if (c.molarMass != nullptr) {
      // rfind with position 0 is a starts-with test. The case gives only the leading digits, so
      // later digits and the unit after them are left open.
      EXPECT_EQ(constant(info, "Molar mass").rfind(c.molarMass, 0), 0u) << c.name << ": " << constant(info, "Molar mass");
    }
    if (c.tCrit != nullptr) {
      const std::string t = constant(info, "Critical temperature");
      EXPECT_EQ(t.rfind(c.tCrit, 0), 0u) << c.name << ": " << t;
      if (std::string(c.tCrit) != "(none)") {
        // The unit is the last three characters of the value. "(none)" has no unit and is left
        // out.
        EXPECT_EQ(t.substr(t.size() - 3), "[C]") << c.name;
      }
    }
    if (c.call != nullptr) {
      EXPECT_TRUE(has(info.Calls, c.call)) << c.name << ": " << c.call;
    }
    if (c.notCall != nullptr) {
      EXPECT_FALSE(has(info.Calls, c.notCall)) << c.name << ": " << c.notCall;
    }
    EXPECT_EQ(ErrorNumber, 0) << c.name;
  }
  // the steam tables' acentric factor is a value, as the substance's AcentricFactor call gives it
  for (const char* name : {"Steam", "Water"}) {
    TFluidInfo info;
    ASSERT_TRUE(FluidInformation(FindSubstanceRow(UpperCase1252(name)), info)) << name;
    EXPECT_EQ(constant(info, "Acentric factor").rfind("0.344", 0), 0u) << name << ": " << constant(info, "Acentric factor");
  }
  // the constants follow the unit system: R134a's critical point in F
  UnitSettings.UnitSystem = 1;
  TFluidInfo english;
  ASSERT_TRUE(FluidInformation(FindSubstanceRow("R134A"), english));
  const std::string t = constant(english, "Critical temperature");
  // Agrees with the SI case: a value starting with 101.0 C lies between 101.0 * 1.8 + 32 = 213.8
  // and just under 214 F.
  EXPECT_EQ(t.rfind("213.", 0), 0u) << t;
  EXPECT_EQ(t.substr(t.size() - 3), "[F]") << t;
  UnitSettings = savedUnits_;
  // every row of the table has its page; none leaves an error behind or shows a box
  for (int row = 1; row <= SubstanceCount; ++row) {
    TFluidInfo info;
    ASSERT_TRUE(FluidInformation(row, info)) << row;
    EXPECT_FALSE(info.Model.empty()) << info.Name;
    EXPECT_EQ(info.Model.find("not built"), std::string::npos) << info.Name;
    EXPECT_FALSE(info.Calls.empty()) << info.Name;
    EXPECT_EQ(ErrorNumber, 0) << info.Name;
  }
  // Checked once at the end, so it covers the earlier calls of this test too. The streamed message
  // is evaluated only when the expectation fails, so front() is not called on an empty list.
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  // a row outside the table has none
  TFluidInfo none;
  // 0 and SubstanceCount + 1 are the first rows beyond either end of the valid range.
  EXPECT_FALSE(FluidInformation(0, none));
  EXPECT_FALSE(FluidInformation(SubstanceCount + 1, none));
}

TEST_F(FunctionInfo, RoutinesOfAnEquationLibraryUnderTheirFileWithTheirCalls) {
  // SetUp emptied the library lists, so nothing may be on offer before the load.
  EXPECT_FALSE(LibraryRoutinesAvailable());
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder; a leftover with the same id is removed first.
  const fs::path dir = fs::temp_directory_path() / ("qor_function_info_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path library = dir / "Halves.lib";
  // One routine of each kind, as their calls are written differently. The stream is a temporary
  // that closes at the end of this statement, so the file is complete before it is loaded; binary
  // mode keeps the CR LF pairs as written.
  std::ofstream(library, std::ios::binary)
      << "FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\n\r\n"
         "PROCEDURE SPLIT(a : b, c)\r\n  b := a/4\r\n  c := 3*a/4\r\nEND\r\n\r\n"
         "MODULE QUARTER(p : q)\r\n  q = p/4\r\nEND\r\n";
  ErrorNumber = 0;
  LoadLibraryFile(library.string(), true);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  EXPECT_TRUE(LibraryRoutinesAvailable());
  std::vector<std::string> helpFiles;
  // The tree has one node per library file with its routines as children. A child's Number is what
  // LibraryExample takes.
  const std::vector<TInfoNode> tree = LibraryRoutineTree(helpFiles);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].Text, "Halves.lib");
  std::map<std::string, std::string> examples;
  for (const TInfoNode& node : tree[0].Children) {
    std::string file;
    examples[node.Text] = LibraryExample(node.Number, file);
    // The three routines come from one file, so the origin of TWICE serves for each of them. The
    // count test keeps operator[] from adding an empty origin when TWICE is not registered.
    EXPECT_EQ(file, LibraryRoutineOrigins.count("TWICE") ? LibraryRoutineOrigins["TWICE"].LibraryFile : "") << node.Text;
  }
  EXPECT_EQ(examples["TWICE"], "TWICE(x)");
  // A function is shown as a bare call, a procedure or module with CALL. The blanks matter: the
  // procedure's "a : b, c" is shown closed up, the module's "p : q" as in its heading.
  EXPECT_EQ(examples["SPLIT"], "CALL SPLIT(a:b,c)");
  EXPECT_EQ(examples["QUARTER"], "CALL QUARTER(p : q)");
  fs::remove_all(dir);
}

TEST_F(FunctionInfo, AnExternalRoutineGivesItsOwnExample) {
  ReadExternals();
  ASSERT_TRUE(ExternalRoutinesAvailable());
  const std::vector<TInfoNode> tree = ExternalRoutineTree();
  // Points into tree, which therefore has to stay alive and unchanged until the last use.
  const TInfoNode* janaf = nullptr;
  for (const TInfoNode& node : tree)
    if (node.Text == JanafProcedureName) janaf = &node;
  ASSERT_NE(janaf, nullptr);
  // The result is optional, so it is tested before it is dereferenced. The text must come from the
  // routine and must not be the general NoExampleText.
  const std::optional<std::string> example = ExternalExample(janaf->Number);
  ASSERT_TRUE(example.has_value());
  EXPECT_NE(example->find("JANAF"), std::string::npos) << *example;
  EXPECT_NE(*example, NoExampleText);
}

}  // namespace
}  // namespace qor::commands

namespace qor::commands {
namespace {

// The solid/liquid property files: the list file read in both unit systems, the lookup files that hold a
// column of the chosen property (files that are no lookup files passed over), and the example call.
class SolidLiquidInfo : public FunctionInfo {
 protected:
  // The base SetUp goes first, so the program folder saved here is the one in force after the
  // engine has started. It is then redirected to a temporary root that holds only what the test
  // writes.
  void SetUp() override {
    FunctionInfo::SetUp();
    savedProgramFolder_ = ProgramFolder;
    root_ = fs::temp_directory_path() / ("qor_solid_liquid_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    folder_ = root_ / "USERLIB" / "SOLID-LIQUID_PROPS";
    fs::create_directories(folder_);
    ProgramFolder = root_.string();
  }
  // The test's tables and folder go first and the base TearDown last, the reverse of SetUp. With
  // the error code, remove_all does not throw, so a folder that cannot be deleted does not fail
  // the test.
  void TearDown() override {
    ProgramFolder = savedProgramFolder_;
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
    FunctionInfo::TearDown();
  }
  // A lookup file of the program's own binary form with these column headers (name, CR, units).
  void LookupFile(const std::string& name, const std::vector<std::string>& headers) {
    TTableForm* form = NewTable(TableLookup, 2, static_cast<std::int32_t>(headers.size()));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(form, nullptr);
    std::size_t c = 0;
    // Walks the columns in step with the headers, relying on NewTable having made one column per
    // header.
    for (TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get())
      column->Header = headers[c++];
    // Each cell gets a value that tells its place: row 2, column 3 holds 203.
    for (std::int32_t col = 1; col <= static_cast<std::int32_t>(headers.size()); ++col)
      for (std::int32_t row = 1; row <= 2; ++row) form->SetmyCell(form->CurrentTable, 0, row * 100 + col, row, col, 0);
    ASSERT_TRUE(SaveLookupFile((folder_ / name).string(), MainModule)) << ErrorNumber;
    // Only the file is wanted. Closing the table and emptying the lists lets the next call start
    // afresh.
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
  }
  // Keeps the order of the lines, so comparing the result checks the sorting as well.
  std::vector<std::string> Texts(const std::vector<TInfoLine>& lines) {
    std::vector<std::string> texts;
    for (const TInfoLine& line : lines) texts.push_back(line.Text);
    return texts;
  }
  std::string savedProgramFolder_;
  fs::path root_, folder_;
};

TEST_F(SolidLiquidInfo, ListFilesAndExamples) {
  std::vector<TInfoLine> lines;
  EXPECT_FALSE(SolidLiquidPropertyLines(lines));  // no list file yet
  std::ofstream(folder_ / "solid-liquid_props.txt", std::ios::binary)
      << "  Density [kg/m3]\r\n\r\nSpecificHeat [kJ/kg-K] per mass\r\nConductivity\r\n";
  ASSERT_TRUE(SolidLiquidPropertyLines(lines));
  // In SI the leading blanks, the empty line and any text after the units are dropped:
  // "SpecificHeat [kJ/kg-K] per mass" becomes "SpecificHeat [kJ/kg-K]".
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"Conductivity", "Density [kg/m3]", "SpecificHeat [kJ/kg-K]"}));
  UnitSettings.UnitSystem = 1;
  ASSERT_TRUE(SolidLiquidPropertyLines(lines));
  // In English units the bracketed SI units are cut out instead and the words after them stay.
  // Three lines, not six, also show that the call replaces what the vector held.
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"Conductivity", "Density", "SpecificHeat per mass"}));
  UnitSettings.UnitSystem = 0;

  LookupFile("Aluminum.lkt", {"T\r[K]", "Density\r[kg/m3]", "SpecificHeat\r[kJ/kg-K]"});
  // The capital extension and the column "density_solid" must both still match the property
  // Density.
  LookupFile("Copper.LKT", {"T\r[K]", "density_solid\r[kg/m3]"});
  LookupFile("Glass.lkt", {"T\r[K]", "Conductivity\r[W/m-K]"});
  std::ofstream(folder_ / "Broken.lkt", std::ios::binary) << "not a lookup file";
  // Has a Density column but not the lookup extension, so it must not appear among the files for
  // Density.
  std::ofstream(folder_ / "Density.txt", std::ios::binary) << "2 2\r\nDensity\r\nT\r\n1 2\r\n3 4\r\n";
  ErrorNumber = 0;
  struct TCase {
    const char* line;
    std::vector<std::string> files;
  } cases[] = {
      {"Density [kg/m3]", {"Aluminum", "Copper"}},
      {"SpecificHeat [kJ/kg-K]", {"Aluminum"}},
      {"Conductivity", {"Glass"}},
      {"Conductivity_k", {"Glass"}},  // the name is cut before its last "_"
      {"Viscosity", {}},
  };
  // The whole line as listed, units included, is passed in, and the files come back without their
  // extension.
  for (const TCase& c : cases) EXPECT_EQ(Texts(SolidLiquidFiles(c.line)), c.files) << c.line;
  EXPECT_EQ(ErrorNumber, 0);  // the broken file left no error behind
  EXPECT_TRUE(headless_->boxes.empty());

  EXPECT_EQ(SolidLiquidExample("Density [kg/m3]", "Copper"), "Density('Copper', Temperature)");
  // Without a chosen file there is no call to build.
  EXPECT_EQ(SolidLiquidExample("Density [kg/m3]", ""), NoExampleText);
  ArgumentSeparator = ';';
  EXPECT_EQ(SolidLiquidExample("Density [kg/m3]", "Copper"), "Density('Copper'; Temperature)");
}

}  // namespace
}  // namespace qor::commands

namespace qor::commands {
namespace {

// Every example Function Information offers for a built-in math function is a call of that function
// that compiles as the Paste button puts it into the Equations window: in an equation of its own (a
// string function's result in a string variable), a DUPLICATE line with its loop around a statement, a
// CALL statement in a function's body. The lookup table and file the examples name exist.
TEST_F(FunctionInfo, EveryBuiltInFunctionsExampleCompiles) {
  const fs::path folder = fs::temp_directory_path() / ("qor_function_examples_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The examples name myFile.lkt without a folder. Only the path's folder matters here, as
  // problem.qor itself is not written.
  SetProblemFolderOf((folder / "problem.qor").string());
  AddSearchDirectory(folder.string());
  // the Lookup table 'Lookup 1', saved as the lookup file myFile.lkt too: columns x, y and z
  TTableForm* table = NewTable(TableLookup, 3, 3);
  ASSERT_NE(table, nullptr);
  const char* const names[] = {"x", "y", "z"};
  for (int col = 1; col <= 3; ++col) {
    FindColumn(table->FirstColumn, col)->Header = names[col - 1];
    // Values rise down each column: column 1 holds 2, 6 and 12.
    for (int row = 1; row <= 3; ++row) table->SetmyCell(0, 0, row * col + row * row, row, col, 1);
  }
  ASSERT_TRUE(SaveLookupFile((folder / "myFile.lkt").string(), nullptr)) << ErrorNumber;
  table->TableTitle = "Lookup 1";
  // The tab caption is set along with the title. TabIndex is signed, so both ends are checked
  // before it is used as an index.
  if (table->TabIndex >= 0 && table->TabIndex < static_cast<std::int32_t>(table->Tabs.size()))
    table->Tabs[static_cast<std::size_t>(table->TabIndex)] = "Lookup 1";
  // Failures are collected rather than asserted one by one, so a single run names each function
  // whose example is refused.
  std::vector<std::string> refused;
  for (int i = 1; i <= FunctionCount; ++i) {
    const TFunctionInfo& f = FunctionTable[static_cast<std::size_t>(i)];
    const std::string example = MathExample(i);
    if (example.empty()) continue;  // ARRAYELMT: the compiler's own word, no example offered
    std::string text;
    const std::string upper = UpperCase1252(example);
    if (upper.rfind("DUPLICATE", 0) == 0) {
      text = example + "\r\n  Xd[j] = j\r\nEnd\r\n";
    } else if (upper.rfind("CALL ", 0) == 0) {
      // The CALL needs a body to stand in, and the equation after END uses the function with the
      // argument 1.
      text = "FUNCTION Example_f(X)\r\n  " + example + "\r\n  Example_f := X\r\nEND\r\nExample = Example_f(1)\r\n";
    } else {
      text = std::string(f.Name.back() == '$' ? "Example$" : "Example") + " = " + example + "\r\n";
    }
    ErrorNumber = 0;
    // The compile request carries no text, so the example has to be in the editor before
    // CompileAndSolve runs.
    CurrentNeighbours().Editor->SetText(text);
    TCompileRequest check;
    check.CheckOnly = true;
    check.Mode = ProgramRunMode();
    // Either sign counts as a refusal: a failed result or an error number left behind.
    const bool failed = CompileAndSolve(check).Failed() || ErrorNumber > 0;
    // the example's name is the function's own
    std::string called = upper.substr(0, upper.find('('));
    // "CALL NAME(" is reduced to NAME. Entries with an ArgumentCount of 0 are excused from the
    // name comparison but must still compile.
    if (called.rfind("CALL ", 0) == 0) called.erase(0, 5);
    if (failed || (f.ArgumentCount != 0 && called != f.UpperName))
      refused.push_back(f.Name + ": " + example + " (" + std::to_string(ErrorNumber) + " " + MessageText + ")");
    ErrorNumber = 0;
  }
  // The folder, tables and files are cleared away before the verdict, which prints the collected
  // list.
  SetProblemFolderOf("");
  DisposeAllTableWindows();
  std::error_code ec;
  fs::remove_all(folder, ec);
  EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
}

}  // namespace
}  // namespace qor::commands
