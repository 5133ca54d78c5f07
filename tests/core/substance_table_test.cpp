// The substance table: the built-in rows, the property functions, the ranks and the registration of user
// property files from the user-library folders.
#include "core/message_ids.h"
#include "core/substance_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/builtin_substances.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/messages.h"
#include "core/services.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The fixture folder supplies two files that get registered, MyFluid.mhe and MYGAS.IDG; the counts
// of 80 and 82 further down depend on that.
const std::string FixtureFolder = std::string(QOR_TEST_DATA_DIR) + "/userlib";

// Gives each test its own scratch folder and points the global ProgramFolder into it, so the scan
// for user files sees only what the test wrote. The process id and the test name in the path keep
// parallel runs apart.
class SubstanceTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer is borrowed from the engine, which keeps the state; tests read the recorded
    // message boxes through it and set the simulated Control key.
    headless_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    savedProgramFolder_ = ProgramFolder;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    scratch_ = fs::temp_directory_path() /
               ("qor_substance_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    // A program folder without a USERLIB folder unless a test makes one.
    ProgramFolder = (scratch_ / "program").string();
    fs::create_directories(ProgramFolder);
  }
  void TearDown() override {
    // The error_code overloads keep a failed clean-up from throwing. ProgramFolder must be
    // restored before the rebuild, because BuildSubstanceTable looks for user files below it, and
    // the rebuild removes this test's rows from the global table.
    std::error_code ec;
    fs::permissions(scratch_, fs::perms::all, fs::perm_options::add, ec);
    fs::remove_all(scratch_, ec);
    ProgramFolder = savedProgramFolder_;
    ErrorNumber = 0;
    BuildSubstanceTable();
  }

  // Writes a file with the given text under the scratch folder and returns its path.
  std::string WriteFile(const std::string& relative, const std::string& text) {
    fs::path path = scratch_ / relative;
    fs::create_directories(path.parent_path());
    // Binary mode keeps "\r\n" exactly as given. The stream is a temporary, so the file is flushed
    // and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  platform::HeadlessState* headless_ = nullptr;
  std::string savedProgramFolder_;
  fs::path scratch_;
};

// One expected row; the row number is the index into SubstanceTable, so the order of the built-in
// list is tested as well.
struct GoldenSubstance {
  int row;
  const char* name;
  int kind;
  int help;
};

// Pins names, kinds and help numbers by position. The order is not alphabetical (R123 stands
// before R13), and several rows may share a help number, as 26, 36, 42 and 77 do with 295.
TEST_F(SubstanceTableTest, BuiltInRowsWithoutUserFiles) {
  BuildSubstanceTable();
  const std::vector<GoldenSubstance> golden = {
      {0, "DEFER", 0, 0},
      {1, "Air", 1, 261},
      {2, "AirH2O", 3, 262},
      {3, "Ammonia_mh", 2, 263},
      {4, "CH4", 1, 264},
      {5, "C2H6", 1, 265},
      {6, "C3H8", 1, 266},
      {7, "C4H10", 1, 267},
      {8, "CO", 1, 268},
      {9, "CO2", 1, 269},
      {10, "H2", 1, 270},
      {11, "H2O", 1, 271},
      {12, "N2", 1, 272},
      {13, "NO2", 1, 273},
      {14, "O2", 1, 274},
      {15, "R11", 2, 275},
      {16, "R12", 2, 276},
      {17, "R123", -2, 279},
      {18, "R13", 2, 277},
      {19, "R134a_mh", 2, 280},
      {20, "R14", 2, 278},
      {21, "R22_mh", 2, 281},
      {22, "R114", 2, 282},
      {23, "R500", 2, 283},
      {24, "R502", 2, 284},
      {25, "SO2", 1, 285},
      {26, "Steam", 2, 295},
      {27, "NO", 1, 287},
      {28, "Nitrogen", -2, 288},
      {29, "CarbonDioxide", -2, 289},
      {30, "Water", 2, 286},
      {31, "Oxygen", -2, 290},
      {32, "Propane_mh", 2, 291},
      {33, "Helium", -2, 292},
      {34, "Ethylene", -2, 346},
      {35, "n-pentane", -2, 294},
      {36, "Steam_NBS", 2, 295},
      {37, "R32", 2, 296},
      {38, "R141b", 2, 297},
      {39, "R290", 2, 291},
      {40, "R600", 2, 316},
      {41, "R717", 2, 263},
      {42, "R718", 2, 295},
      {43, "R744", 2, 298},
      {44, "R407C", 2, 299},
      {45, "R410A", 2, 300},
      {46, "R404A", 2, 301},
      {47, "R134a", -2, 302},
      {48, "Ethane", -2, 303},
      {49, "R23", -2, 345},
      {50, "Ammonia", -2, 304},
      {51, "Methane", -2, 305},
      {52, "Propane", -2, 313},
      {53, "Isobutane", -2, 314},
      {54, "n-Butane", -2, 316},
      {55, "Neon", -2, 317},
      {56, "Steam_IAPWS", -2, 331},
      {57, "R22", -2, 340},
      {58, "R152a", -2, 341},
      {59, "Argon", -2, 342},
      {60, "Isopentane", -2, 348},
      {61, "Propylene", -2, 349},
      {62, "RC318", -2, 354},
      {63, "R507A", 2, 352},
      {64, "Methanol", -2, 353},
      {65, "Hydrogen", -2, 363},
      {66, "C2H4", 1, 369},
      {67, "CarbonMonoxide", -2, 372},
      {68, "n-Hexane", -2, 373},
      {69, "C2H2", 1, 374},
      {70, "C8H18", 1, 375},
      {71, "C6H14", 1, 376},
      {72, "C2H5OH", 1, 386},
      {73, "R125", -2, 404},
      {74, "Air_ha", -2, 405},
      {75, "Xenon", -2, 406},
      {76, "R508B", 2, 410},
      {77, "Ice", 2, 295},
      {78, "Cyclohexane", 2, 417},
  };
  // There are 79 entries but SubstanceCount is 78: it is the last row in use, and row 0, "DEFER",
  // is not counted.
  ASSERT_EQ(golden.size(), 79u);
  EXPECT_EQ(SubstanceCount, 78);
  for (const GoldenSubstance& g : golden) {
    SCOPED_TRACE(g.row);
    const TSubstanceInfo& info = SubstanceTable[g.row];
    EXPECT_EQ(info.Name, g.name);
    EXPECT_EQ(info.Kind, g.kind);
    EXPECT_EQ(info.HelpContext, g.help);
    EXPECT_TRUE(info.FilePath.empty());
    EXPECT_EQ(info.LoadedData, nullptr);
    EXPECT_EQ(info.ReferenceState, 0);
    EXPECT_EQ(info.EnthalpyOffset, 0);
    EXPECT_EQ(info.EntropyOffset, 0);
  }
  EXPECT_EQ(SubstanceTable[26].UpperName, "STEAM");
  EXPECT_EQ(SubstanceTable[35].UpperName, "N-PENTANE");
  // Rank 0 keeps row 0 out of the ordering, whose ranks run from 1 to SubstanceCount.
  EXPECT_EQ(SubstanceTable[0].Rank, 0);
  // The rest of the block is there, empty, from the start.
  EXPECT_EQ(SubstanceTable.size(), 140u);
  EXPECT_TRUE(SubstanceTable[139].Name.empty());
  EXPECT_TRUE(FluidInfoFiles.empty());
  EXPECT_TRUE(headless_->boxes.empty());
}

// One expected function. The token is compared with Opcode and resultKind with Usage, which holds
// the number as text.
struct GoldenPropertyFunction {
  int number;
  const char* name;
  int token;
  int subCode;
  int help;
  const char* resultKind;
};

// Functions that share an opcode are told apart by SubCode: 216 uses 1 to 10 and 217 uses 1 to 6,
// so a new function under either needs an unused one.
TEST_F(SubstanceTableTest, PropertyFunctionTable) {
  BuildSubstanceTable();
  const std::vector<GoldenPropertyFunction> golden = {
      {1, "MolarMass", 217, 1, 180, "-1"},
      {2, "Temperature", 209, 0, 140, "1"},
      {3, "Pressure", 210, 0, 136, "2"},
      {4, "Density", 223, 0, 142, "15"},
      {5, "Volume", 214, 0, 141, "6"},
      {6, "Enthalpy", 211, 0, 132, "3"},
      {7, "IntEnergy", 212, 0, 135, "4"},
      {8, "Entropy", 213, 0, 133, "5"},
      {9, "Quality", 215, 0, 137, "7"},
      {10, "Conductivity", 216, 3, 130, "10"},
      {11, "SpecHeat", 216, 1, 139, "8"},
      {12, "Viscosity", 216, 2, 144, "9"},
      {13, "WetBulb", 219, 0, 143, "11"},
      {14, "DewPoint", 220, 0, 131, "12"},
      {15, "HumRat", 221, 0, 134, "13"},
      {16, "RelHum", 222, 0, 138, "14"},
      {17, "T_crit", 217, 2, 198, "-1"},
      {18, "P_crit", 217, 3, 199, "-1"},
      {19, "v_crit", 217, 4, 200, "-1"},
      {20, "isIdealGas", 217, 5, 327, "-1"},
      {21, "Prandtl", 216, 4, 326, "8"},
      {22, "SoundSpeed", 216, 5, 367, "8"},
      {23, "SurfaceTension", 216, 6, 333, "16"},
      {24, "VolExpCoef", 216, 7, 347, "8"},
      {25, "Cp", 216, 8, 366, "8"},
      {26, "Cv", 216, 9, 365, "8"},
      {27, "AcentricFactor", 217, 6, 394, "-1"},
      {28, "Fugacity", 216, 10, 407, "8"},
  };
  ASSERT_EQ(golden.size(), 28u);
  for (const GoldenPropertyFunction& g : golden) {
    SCOPED_TRACE(g.number);
    const TFunctionInfo& entry = PropertyFunctionTable[g.number];
    EXPECT_EQ(entry.Name, g.name);
    std::string upper = g.name;
    // Capitals are made here by hand, for a to z only, so the expected name does not depend on the
    // program's own conversion.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(entry.UpperName, upper);
    EXPECT_EQ(entry.Opcode, g.token);
    EXPECT_EQ(entry.SubCode, g.subCode);
    EXPECT_EQ(entry.HelpContext, g.help);
    EXPECT_EQ(entry.Usage, g.resultKind);
    EXPECT_EQ(entry.ArgumentCount, 0);
    EXPECT_EQ(entry.FormatClass, 0);
  }
}

TEST_F(SubstanceTableTest, RanksFollowTheCharacterCodesOfUpperCaseNames) {
  BuildSubstanceTable();
  // "H" sorts before "_": Air, AirH2O, Air_ha follow one another.
  EXPECT_EQ(SubstanceTable[1].Rank + 1, SubstanceTable[2].Rank);
  EXPECT_EQ(SubstanceTable[2].Rank + 1, SubstanceTable[74].Rank);
  // Turns the table round, from rank to row. Index 0 is unused and a value of 0 means the rank has
  // not been seen, which is how a rank given twice is noticed.
  std::vector<int> byRank(SubstanceCount + 1, 0);
  for (int row = 1; row <= SubstanceCount; ++row) {
    const int rank = SubstanceTable[row].Rank;
    ASSERT_GE(rank, 1);
    ASSERT_LE(rank, SubstanceCount);
    EXPECT_EQ(byRank[rank], 0) << "rank used twice: " << rank;
    byRank[rank] = row;
  }
  // Strictly rising neighbours prove the whole order, and also that no two rows have the same
  // upper-case name.
  for (int rank = 2; rank <= SubstanceCount; ++rank) {
    EXPECT_LT(SubstanceTable[byRank[rank - 1]].UpperName, SubstanceTable[byRank[rank]].UpperName);
  }
  // Digits and "-" come before letters: C2H2 before CARBONDIOXIDE, N-BUTANE before N2.
  EXPECT_LT(SubstanceTable[69].Rank, SubstanceTable[29].Rank);
  EXPECT_LT(SubstanceTable[54].Rank, SubstanceTable[12].Rank);
}

TEST_F(SubstanceTableTest, UserLibraryFolderRegistersItsFiles) {
  BuildSubstanceTable(FixtureFolder);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(headless_->boxes.empty());
  // 78 built-in rows plus the two fixture files.
  ASSERT_EQ(SubstanceCount, 80);
  // The .MHE files come first; the extension's letter case does not matter; other files are ignored.
  const TSubstanceInfo& fluid = SubstanceTable[79];
  EXPECT_EQ(fluid.Name, "MyFluid");
  EXPECT_EQ(fluid.UpperName, "MYFLUID");
  EXPECT_EQ(fluid.Kind, 2);
  EXPECT_EQ(fluid.HelpContext, 0);
  EXPECT_EQ(fs::path(fluid.FilePath), fs::path(FixtureFolder) / "MyFluid.mhe");
  // Comment lines before the name line are skipped; the description is kept.
  const TSubstanceInfo& gas = SubstanceTable[80];
  EXPECT_EQ(gas.Name, "MYGAS");
  EXPECT_EQ(gas.Kind, 1);
  // A negative help number points to the description: -1 stands for FluidInfoFiles[0], -2 for
  // FluidInfoFiles[1]. A file without a description gets 0, as the fluid above does.
  EXPECT_EQ(gas.HelpContext, -1);
  EXPECT_EQ(gas.LoadedData, nullptr);
  EXPECT_EQ(fs::path(gas.FilePath), fs::path(FixtureFolder) / "MYGAS.IDG");
  ASSERT_EQ(FluidInfoFiles.size(), 1u);
  EXPECT_EQ(FluidInfoFiles[0], "My test gas");
  // The user rows take part in the ranking.
  std::set<int> ranks;
  for (int row = 1; row <= SubstanceCount; ++row) ranks.insert(SubstanceTable[row].Rank);
  EXPECT_EQ(ranks.size(), 80u);
  EXPECT_EQ(*ranks.begin(), 1);
  EXPECT_EQ(*ranks.rbegin(), 80);
  // The lookup expects a name already in capitals, so "Steam" is not found. The answer 0 means not
  // found and is also what "DEFER" gives.
  EXPECT_EQ(FindSubstanceRow("MYGAS"), 80);
  EXPECT_EQ(FindSubstanceRow("STEAM"), 26);
  EXPECT_EQ(FindSubstanceRow("DEFER"), 0);
  EXPECT_EQ(FindSubstanceRow("Steam"), 0);
}

TEST_F(SubstanceTableTest, RegisteringClearsThePropertyCachesOfTheNewRow) {
  BuildSubstanceTable();
  // These addresses only serve as recognisable non-null values; the test compares them and never
  // reads through them.
  auto* stale = reinterpret_cast<TIdealGasData*>(&headless_);
  auto* staleSet = reinterpret_cast<TMHCoefficients*>(&headless_);
  SubstanceData[79] = stale;
  MHCoefficientTable[79] = staleSet;
  SubstanceData[80] = stale;
  // The file takes row 79, the first free one, so exactly that row's cache entries must be
  // emptied.
  RegisterPropertyFile(WriteFile("a.idg", "GasA\n"));
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(SubstanceData[79], nullptr);
  EXPECT_EQ(MHCoefficientTable[79], nullptr);
  EXPECT_EQ(SubstanceData[80], stale);  // not a row in use
  // The cache is global, so the made-up pointer must not stay behind after the test.
  SubstanceData[80] = nullptr;
  // A row added after start-up ranks after every other row until the next sort.
  EXPECT_EQ(SubstanceTable[79].Rank, 79);
  RankSubstances();
  EXPECT_EQ(SubstanceTable[79].Rank, SubstanceTable[34].Rank + 1);  // after ETHYLENE, before H2
  EXPECT_EQ(SubstanceTable[10].Rank, SubstanceTable[79].Rank + 1);
}

TEST_F(SubstanceTableTest, DuplicateNamesInAnyLetterCaseAreRefused) {
  BuildSubstanceTable(FixtureFolder);
  // The four names clash with a user gas, two built-in rows and a user fluid, each in a different
  // letter case. The last one also shows that the description after "|" takes no part in the
  // comparison.
  const std::string names[] = {"mygas", "STEAM", "air_HA", "myfluid|another description"};
  for (const std::string& header : names) {
    SCOPED_TRACE(header);
    ErrorNumber = 0;
    RegisterPropertyFile(WriteFile("dup.idg", "// copy\n" + header + "\n"));
    EXPECT_EQ(ErrorNumber, msg::AttemptedDuplicationPropertyData);
    // Without a "|", find gives npos and substr returns the whole header. The message is expected
    // to show the name in the file's own spelling.
    const std::string name = header.substr(0, header.find('|'));
    EXPECT_EQ(MessageParams[1], name);
    EXPECT_EQ(MessageTextOf(msg::AttemptedDuplicationPropertyData), "Attempted duplication of property data for fluid " + name +
                                      ".  Please remove this file from USERLIB folder.");
    // A refused file leaves nothing behind: no row, and no description even though the last header
    // carries one.
    EXPECT_EQ(SubstanceCount, 80);
    EXPECT_EQ(FluidInfoFiles.size(), 1u);
  }
}

TEST_F(SubstanceTableTest, FullBlockRefusesFurtherFiles) {
  BuildSubstanceTable();
  // Rows 79 to 139 take 61 files. Row 0 is one of the 140 places, so the next file is refused with
  // the count at 139.
  for (int i = 79; i <= 139; ++i) {
    RegisterPropertyFile(WriteFile("gas" + std::to_string(i) + ".idg", "G" + std::to_string(i) + "\n"));
    ASSERT_EQ(ErrorNumber, 0) << i;
  }
  EXPECT_EQ(SubstanceCount, 139);
  RegisterPropertyFile(WriteFile("one_more.idg", "OneMore\n"));
  EXPECT_EQ(ErrorNumber, msg::MaximumSubstancesSupportedRemove);
  EXPECT_EQ(MessageTextOf(msg::MaximumSubstancesSupportedRemove), "A maximum of 140 substances is supported.  Remove unneeded property files.");
  EXPECT_EQ(SubstanceCount, 139);
  EXPECT_EQ(FindSubstanceRow("ONEMORE"), 0);
}

// Each bad file must raise the I/O message with its code: "2" for a missing path, "5" for a folder
// or a file that may not be read, "100" when no name can be found.
TEST_F(SubstanceTableTest, UnreadableFilesAndFilesWithoutANameAreRefused) {
  BuildSubstanceTable();
  struct Case {
    std::string path;
    const char* code;
  };
  // The folder entry uses the comma operator: the folder is created first and its path becomes the
  // value. In the "noname" case the description must not be stored either, which the check on
  // FluidInfoFiles covers.
  std::vector<Case> cases = {
      {(scratch_ / "missing.idg").string(), "2"},
      {(fs::create_directories(scratch_ / "folder.idg"), (scratch_ / "folder.idg").string()), "5"},
      {WriteFile("empty.idg", ""), "100"},
      {WriteFile("comments.idg", "// only\r\n// comments\r\n"), "100"},
      {WriteFile("noname.idg", "|a description and no name\n"), "100"},
      {WriteFile("blank.idg", "   \n"), "100"},
  };
  if (::geteuid() != 0) {  // the superuser reads every file
    std::string locked = WriteFile("locked.idg", "Locked\n");
    fs::permissions(locked, fs::perms::none);
    cases.push_back({locked, "5"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ErrorNumber = 0;
    // The text is cleared for each case so that a message left by the previous one cannot satisfy
    // the check.
    MessageText.clear();
    RegisterPropertyFile(c.path);
    EXPECT_EQ(ErrorNumber, msg::IOErrorEncounteredWhile);
    // Message parameters have a limited length, so a long scratch path appears cut to
    // MessageParamLength characters and the expected text is cut the same way.
    EXPECT_EQ(MessageText, std::string("IO error ") + c.code + " encountered while trying to read file " +
                               c.path.substr(0, MessageParamLength) + ".");
    EXPECT_EQ(SubstanceCount, 78);
    EXPECT_TRUE(FluidInfoFiles.empty());
  }
}

TEST_F(SubstanceTableTest, HeaderNamesAreTrimmedAndCutToThirtyCharacters) {
  BuildSubstanceTable();
  // The name loses its two leading blanks and is then cut from 36 to 30 characters, 26 letters
  // plus "0123". The description keeps its blanks and loses only the line end, including the "\r".
  RegisterPropertyFile(WriteFile("long.MHE", "  ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789|  desc  \r\n"));
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(SubstanceTable[79].Name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(SubstanceTable[79].Kind, 2);
  ASSERT_EQ(FluidInfoFiles.size(), 1u);
  EXPECT_EQ(FluidInfoFiles[0], "  desc  ");
  // Blanks inside a name are kept, and the mixed-case extension still gives kind 1.
  RegisterPropertyFile(WriteFile("plain.Idg", "Plain Gas\n"));
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(SubstanceTable[80].Name, "Plain Gas");
  EXPECT_EQ(SubstanceTable[80].Kind, 1);
  EXPECT_EQ(SubstanceTable[80].HelpContext, 0);
  // A name without a final line end.
  RegisterPropertyFile(WriteFile("last.idg", "// c\nLastLine"));
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(SubstanceTable[81].Name, "LastLine");
}

// The fixture folder fills rows 79 and 80, then the program's folder fills 81 and 82. The folder
// is written here as "userlib" and elsewhere as "USERLIB"; both must be found.
TEST_F(SubstanceTableTest, UserLibFolderOfTheProgramIsScannedAfterTheUserLibraryFolder) {
  WriteFile("program/userlib/ProgA.MHE", "ProgA\n");
  WriteFile("program/userlib/ProgB.idg", "ProgB|program gas\n");
  BuildSubstanceTable(FixtureFolder);
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_EQ(SubstanceCount, 82);
  EXPECT_EQ(SubstanceTable[81].Name, "ProgA");
  EXPECT_EQ(SubstanceTable[82].Name, "ProgB");
  // ProgB has the second description in the list, so its help number is -2; ProgA has none and
  // adds nothing to FluidInfoFiles.
  EXPECT_EQ(SubstanceTable[82].HelpContext, -2);
  EXPECT_EQ(FluidInfoFiles, (std::vector<std::string>{"My test gas", "program gas"}));
}

TEST_F(SubstanceTableTest, MissingUserLibraryFolderIsPassedOver) {
  WriteFile("program/USERLIB/ProgA.MHE", "ProgA\n");
  // A folder that does not exist is no error: no box appears and the scan goes on to the program's
  // own folder.
  BuildSubstanceTable((scratch_ / "no such folder").string());
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(headless_->boxes.empty());
  ASSERT_EQ(SubstanceCount, 79);
  EXPECT_EQ(SubstanceTable[79].Name, "ProgA");
}

// The clash in a.mhe skips both b.mhe and c.idg, so here the error also stops the ideal gas files
// of the folder. The program's folder is still scanned and its files get rows 79 and 80.
TEST_F(SubstanceTableTest, ErrorInTheUserLibraryFolderEndsThatFolderOnly) {
  const std::string userFolder = (scratch_ / "mine").string();
  WriteFile("mine/a.mhe", "Steam\n");       // duplicate: ends this folder's files
  WriteFile("mine/b.mhe", "MineB\n");
  WriteFile("mine/c.idg", "MineC\n");
  WriteFile("program/USERLIB/p.mhe", "ProgP\n");
  WriteFile("program/USERLIB/q.idg", "ProgQ\n");
  BuildSubstanceTable(userFolder);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text,
            "Attempted duplication of property data for fluid Steam.  Please remove this file from USERLIB "
            "folder.");
  EXPECT_EQ(headless_->boxes[0].icon, platform::MessageIcon::Error);
  // Once the box has been shown the error is cleared; a pending one would otherwise still be set
  // when the next folder is scanned.
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_EQ(SubstanceCount, 80);
  EXPECT_EQ(SubstanceTable[79].Name, "ProgP");
  EXPECT_EQ(SubstanceTable[80].Name, "ProgQ");
}

// Differs from the user library folder: in the program's folder an error among the .mhe files ends
// only those files, and the .idg files still follow.
TEST_F(SubstanceTableTest, IdealGasFilesOfUserLibAreRegisteredAfterAnErrorAmongItsRealFluids) {
  WriteFile("program/USERLIB/a.mhe", "First\n");
  WriteFile("program/USERLIB/b.mhe", "first\n");   // duplicate of a.mhe
  WriteFile("program/USERLIB/c.mhe", "Third\n");   // skipped after the error
  WriteFile("program/USERLIB/d.idg", "Fourth\n");
  BuildSubstanceTable();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  // The box names "first", the spelling in the refused file, and not "First" from the row already
  // registered.
  EXPECT_NE(headless_->boxes[0].text.find("fluid first."), std::string::npos);
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_EQ(SubstanceCount, 80);
  EXPECT_EQ(SubstanceTable[79].Name, "First");
  EXPECT_EQ(SubstanceTable[80].Name, "Fourth");
  EXPECT_EQ(FindSubstanceRow("THIRD"), 0);
}

TEST_F(SubstanceTableTest, FullBlockDuringTheScanShowsOneMessage) {
  // 65 files meet 61 free rows. Gas100 to Gas160 fit, Gas161 raises the message, and the remaining
  // files must not raise it again. Gas160 in row 139 also shows that the files are taken in order
  // of name.
  for (int i = 0; i < 65; ++i) {
    WriteFile("program/USERLIB/g" + std::to_string(100 + i) + ".idg", "Gas" + std::to_string(100 + i) + "\n");
  }
  BuildSubstanceTable();
  EXPECT_EQ(SubstanceCount, 139);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text,
            "A maximum of 140 substances is supported.  Remove unneeded property files.");
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(SubstanceTable[139].Name, "Gas160");
}

TEST_F(SubstanceTableTest, UserLibraryFolderThatIsUserLibIsScannedOnce) {
  WriteFile("program/USERLIB/p.mhe", "ProgP\n");
  // A second scan of the same folder would find ProgP already registered and show a duplicate
  // message, so the absence of boxes proves there was only one.
  BuildSubstanceTable((scratch_ / "program" / "USERLIB").string());
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(SubstanceCount, 79);
  std::int16_t count = 0;
  // With true as its first argument the call only counts files, and it too must count the shared
  // folder once.
  RegisterUserPropertyFiles(true, count, (scratch_ / "program" / "USERLIB").string());
  EXPECT_EQ(count, 1);
}

// Control held down leaves the user files out of the table, but the counting call still reports 3:
// two fixture files and p.mhe.
TEST_F(SubstanceTableTest, HoldingControlSkipsTheUserFilesButNotTheirCount) {
  WriteFile("program/USERLIB/p.mhe", "ProgP\n");
  headless_->controlDown = true;
  BuildSubstanceTable(FixtureFolder);
  EXPECT_EQ(SubstanceCount, 78);
  EXPECT_TRUE(FluidInfoFiles.empty());
  // Starting at -1 makes sure the 3 was written by the call.
  std::int16_t count = -1;
  RegisterUserPropertyFiles(true, count, FixtureFolder);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(SubstanceCount, 78);
  headless_->controlDown = false;
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The README tells which substance names give which formulation of water: the names it lists for the
// 1984 NBS/NRC formulation are the substances the program computes with it (and all of them), and the
// same for IAPWS-95.
TEST(ReadmeSubstances, TheWaterNamesOfTheReadmeGiveTheirFormulation) {
  // Maps each built-in name, in capitals, to the text of the class that computes it. The row macro
  // is defined only for this one expansion, where #cls turns the class name into a string, so the
  // expected sets follow the built-in list without a second copy here.
  std::map<std::string, std::string> classOf;
#define QOR_ROW(name, kind, help, cls) classOf[UpperCase1252(name)] = #cls;
  QOR_BUILT_IN_SUBSTANCES(QOR_ROW)
#undef QOR_ROW
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/README.md", std::ios::binary);
  std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(readme.empty());
  // one line of words: the README wraps its sentences anywhere
  std::string text;
  // Line ends become blanks and runs of blanks shrink to one, so the phrases searched for below
  // match wherever the README breaks its lines.
  for (const char c : readme) {
    const char blank = c == '\n' || c == '\r' ? ' ' : c;
    if (blank == ' ' && !text.empty() && text.back() == ' ') continue;
    text.push_back(blank);
  }
  // Collects the names in backquotes between two phrases. If the first phrase is missing the set
  // is empty and the comparison fails; if the second is missing the search runs to the end of the
  // text. Rewording the README around these phrases therefore means changing them here as well.
  const auto namesIn = [&text](const std::string& from, const std::string& to) {
    std::set<std::string> names;
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return names;
    const std::size_t end = text.find(to, start + from.size());
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (std::size_t open = part.find('`'); open != std::string::npos; open = part.find('`', open)) {
      const std::size_t close = part.find('`', open + 1);
      if (close == std::string::npos) break;
      names.insert(UpperCase1252(part.substr(open + 1, close - open - 1)));
      // Continues behind the closing backquote, which would otherwise be taken as the opening one
      // of the next name.
      open = close + 1;
    }
    return names;
  };
  const std::set<std::string> nbs = namesIn("on the 1984 NBS/NRC formulation under the names", "IAPWS-95");
  // This list ends at the first comma after the phrase, so names placed behind a comma would not
  // be seen.
  const std::set<std::string> iapws = namesIn("on IAPWS-95 under the name", ",");
  std::set<std::string> wantNbs, wantIapws;
  for (const auto& [name, cls] : classOf) {
    // Ice is computed by its own class but belongs to the NBS names, so the README has to list it
    // there.
    if (cls == "TSteamNBS" || cls == "TIceOfSteamNBS") wantNbs.insert(name);
    if (cls == "TSteam_IAPWS") wantIapws.insert(name);
  }
  // Equal sets work both ways: a name missing from the README fails, and so does one listed under
  // the wrong formulation.
  EXPECT_EQ(nbs, wantNbs);
  EXPECT_EQ(iapws, wantIapws);
  EXPECT_TRUE(nbs.count("WATER") == 1 && iapws.count("WATER") == 0);
}

}  // namespace
}  // namespace qor
