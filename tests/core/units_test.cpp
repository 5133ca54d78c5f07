/*
 * Checks how the unit table is loaded, stored and searched. Text files go through LoadUnitsFile or
 * ReadUnitsFile into the global UnitList, WriteUnitsBlock and ReadUnitsBlock carry a list through
 * its binary form, and FindUnit and DimensionText work on names and exponents. Errors come back
 * through globals and through message boxes that the headless platform records, so the fixture
 * resets that state around each test and gives each one its own temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

using platform::HeadlessState;
using platform::MessageIcon;

const std::string ShippedUnitsFile = std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT";

// The whole text is compared, and MissingFileGivesTheNoticeAndAnEmptyList also pins its length at
// 164 characters, so a change of wording or spacing must be made here too.
const std::string MissingFileNotice =
    "The UNITS.TXT file was not found.  The Unit Conversions Info command and Convert function will be "
    "disabled. Be sure that the UNITS.TXT file is in the QOR directory.";

// Builds an exponent vector from letters: the position of a letter in DimensionLetters is its
// index, and letters not named stay 0. Each letter must occur in DimensionLetters, because the
// strchr result is used unchecked. Dims({}) is the dimensionless vector.
TDimensionVector Dims(std::map<char, Extended> exponents) {
  TDimensionVector v{};
  for (auto [letter, e] : exponents) v[static_cast<std::size_t>(std::strchr(DimensionLetters, letter) - DimensionLetters)] = e;
  return v;
}

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    // Saved after the engine has started, so TearDown puts back the folder that was current then.
    // Tests that redirect ProgramFolder to their own folder depend on this.
    savedProgramFolder_ = ProgramFolder;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    for (auto& p : MessageParams) p.clear();
    DistributableMode = false;
    // The process id and the test name keep test processes that run at the same time out of each
    // other's files.
    folder_ = fs::temp_directory_path() /
              ("qor_units_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that ended early could hold a units file and change the
    // result, so the test starts from an empty one.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    // UnitList is global and outlives the fixture; without this the next test would start with
    // this test's units.
    UnitList.Clear();
    DistributableMode = false;
    ErrorNumber = 0;
    ProgramFolder = savedProgramFolder_;
    UnitsBlockFile.clear();
    UnitsBlockOffset = 0;
  }

  // Writes a fixture file into the test's folder and returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    // Binary mode keeps \r and \r\n as given, which FileGrammar needs. The temporary stream closes
    // at the end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Belongs to the engine, not to the fixture. Its boxes list collects the message boxes that
  // would have been shown, and tests count and read them.
  HeadlessState* headless_ = nullptr;
  fs::path folder_;
  std::string savedProgramFolder_;
};

// ---- The shipped file -------------------------------------------------------------------------

TEST_F(UnitsTest, ShippedFileHasEverySectionInOrder) {
  ASSERT_TRUE(LoadUnitsFile(ShippedUnitsFile));
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(UnitList.Count(), 184u);

  struct Section {
    const char* name;
    TDimensionVector dims;
    std::size_t units;
  };
  // The counts are of consecutive units and add up to the 184 checked above. The trailing blank
  // belongs to each name, since the name runs up to the opening parenthesis.
  const std::vector<Section> expected = {
      {"Length ", Dims({{'L', 1}}), 26},
      {"Mass ", Dims({{'M', 1}}), 12},
      {"Moles ", Dims({{'N', 1}}), 10},
      {"Time ", Dims({{'T', 1}}), 10},
      {"Inverse Time ", Dims({{'T', -1}}), 6},
      {"Temp. Difference ", Dims({{'D', 1}}), 6},
      {"Velocity ", Dims({{'L', 1}, {'T', -1}}), 2},
      {"Area ", Dims({{'L', 2}}), 3},
      {"Volume ", Dims({{'L', 3}}), 9},
      {"Volumetric flow ", Dims({{'L', 3}, {'T', -1}}), 3},
      {"Force ", Dims({{'L', 1}, {'M', 1}, {'T', -2}}), 5},
      {"Pressure ", Dims({{'L', -1}, {'M', 1}, {'T', -2}}), 22},
      {"Energy ", Dims({{'L', 2}, {'M', 1}, {'T', -2}}), 20},
      {"Power ", Dims({{'L', 2}, {'M', 1}, {'T', -3}}), 11},
      {"Viscosity-dynamic ", Dims({{'L', -1}, {'M', 1}, {'T', -1}}), 4},
      {"Viscosity-kinematic ", Dims({{'L', 2}, {'T', -1}}), 2},
      {"Angles ", Dims({{'A', 1}}), 11},
      {"Angular Speed ", Dims({{'T', -1}, {'A', 1}}), 3},
      {"Charge ", Dims({{'C', 1}}), 3},
      {"Current ", Dims({{'T', -1}, {'C', 1}}), 2},
      {"Electrical Resistance ", Dims({{'L', 2}, {'M', 1}, {'T', -1}, {'C', -2}}), 2},
      {"Electromotive Force ", Dims({{'L', 2}, {'M', 1}, {'T', -2}, {'C', -1}}), 4},
      {"Cost ", Dims({{'$', 1}}), 2},
      {"Non Dimensional ", Dims({}), 6},
  };
  // k runs on across the sections: Length covers 0 to 25, Mass 26 to 37, and so on. One unit too
  // many or too few in a section therefore shows up as a wrong name at the next boundary.
  std::size_t k = 0;
  for (const Section& s : expected) {
    for (std::size_t i = 0; i < s.units; ++i, ++k) {
      // Stops before Items() is indexed past its end when the file holds fewer units than the
      // table expects.
      ASSERT_LT(k, UnitList.Count());
      const TUnitDefinition& u = UnitList.Items()[k];
      EXPECT_EQ(u.DimensionName, s.name) << u.Name;
      EXPECT_EQ(u.Exponents, s.dims) << u.Name;
    }
  }
  EXPECT_EQ(k, UnitList.Count());
}

TEST_F(UnitsTest, ShippedFileFactorsAndSpecialNames) {
  ASSERT_TRUE(LoadUnitsFile(ShippedUnitsFile));
  struct Case {
    const char* name;
    Extended factor;
    const char* dimension;
  };
  // The degree sign is written as its own literal because a hex escape takes in all hex digits
  // that follow, and C and F are hex digits. The micro sign needs no split, since m is not one.
  const Case cases[] = {
      {"m", 1.0L, "Length "},           {"Angstrom", 1e-10L, "Length "},
      {"ft", 0.3048L, "Length "},       {"\xB5m", 1e-06L, "Length "},
      {"mile", 1609.344L, "Length "},   {"lbm", 0.453592374L, "Mass "},
      {"amu", 1.660531e-27L, "Mass "},  {"ci", 3.7e10L, "Inverse Time "},
      {"\xB0"
       "C",
       1.0L, "Temp. Difference "},
      {"\xB0"
       "F",
       0.55555556L, "Temp. Difference "},
      {"Bu", 0.03523007016688L, "Volume "},
      {"psia", 6894.75788958L, "Pressure "},
      {"ksi", 6894757.88958L, "Pressure "},
      {"in.H2O", 249.088L, "Pressure "},
      {"MMBtu", 1055056000.0L, "Energy "},
      {"ev", 1.60207e-19L, "Energy "},
      {"rad/s", 1.0L, "Angular Speed "},
      {"Faraday", 96517.844L, "Charge "},
      {"$", 1.0L, "Cost "},
      {"%", 0.01L, "Non Dimensional "},
      {"persons", 1.0L, "Non Dimensional "},
  };
  for (const Case& c : cases) {
    // Names are searched in upper case, yet the record keeps the spelling of the file, which the
    // next checks compare. The argument false asks for the first match from the front of the list.
    const TUnitDefinition* u = UnitList.Find(UpperCaseName(c.name), false);
    ASSERT_NE(u, nullptr) << c.name;
    EXPECT_EQ(u->Name, c.name);
    EXPECT_EQ(u->Factor, c.factor) << c.name;  // read exactly as the literal
    EXPECT_EQ(u->DimensionName, c.dimension) << c.name;
  }
  // The last unit of the file and the names defined twice.
  EXPECT_EQ(UnitList.Tail()->Name, "persons");
  EXPECT_EQ(UnitList.Head()->Name, "m");
  int cps = 0;
  for (const TUnitDefinition& u : UnitList.Items()) cps += u.Name == "cps";
  // A repeated name is kept as a second entry and not merged, which is what gives the two search
  // directions different answers.
  EXPECT_EQ(cps, 2);
}

// ---- Units block ------------------------------------------------------------------------------

TEST_F(UnitsTest, UnitsBlockRoundTripsTheShippedList) {
  ASSERT_TRUE(LoadUnitsFile(ShippedUnitsFile));
  const std::vector<std::uint8_t> block = WriteUnitsBlock(UnitList);
  // Two bytes of count, low byte first, are followed by 180 bytes per unit: 2 + 180 * 184 = 33122.
  ASSERT_EQ(block.size(), 2 + 180 * 184u);
  EXPECT_EQ(block[0] | (block[1] << 8), 184);

  // Record layout, checked on the record of psia.
  std::size_t k = 0;
  while (UnitList.Items()[k].Name != "psia") ++k;
  // Offsets in a record: name length at 0, 40 name characters from 1, the factor in ten bytes from
  // 41, eight exponents of ten bytes from 51, section name length at 131, its 40 characters from
  // 132, and the link fields from 172 to 179.
  const std::uint8_t* r = block.data() + 2 + 180 * k;
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 1), 4), "psia");
  // psia fills bytes 1 to 4, and the rest of the name field must be zero, so equal lists give
  // equal blocks with no leftover bytes.
  for (int i = 5; i <= 40; ++i) EXPECT_EQ(r[i], 0);
  EXPECT_EQ(ReadExtended10(r + 41), 6894.75788958L);
  EXPECT_EQ(ReadExtended10(r + 51 + 10 * DimLength), -1.0L);
  EXPECT_EQ(ReadExtended10(r + 51 + 10 * DimMass), 1.0L);
  EXPECT_EQ(ReadExtended10(r + 51 + 10 * DimTime), -2.0L);
  EXPECT_EQ(r[131], 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 132), 9), "Pressure ");

  // Link fields are zero in every record.
  for (std::size_t i = 0; i < 184; ++i) {
    const std::uint8_t* rec = block.data() + 2 + 180 * i;
    for (int b = 172; b < 180; ++b) ASSERT_EQ(rec[b], 0) << "record " << i;
  }

  TUnitList back;
  ASSERT_TRUE(ReadUnitsBlock(block.data(), block.size(), back));
  ASSERT_EQ(back.Count(), UnitList.Count());
  for (std::size_t i = 0; i < back.Count(); ++i) {
    const TUnitDefinition& a = UnitList.Items()[i];
    const TUnitDefinition& b = back.Items()[i];
    EXPECT_EQ(b.Name, a.Name);
    // Compares just the ten bytes a record stores. On x86 a long double takes more room than that,
    // and the bytes beyond are padding with no defined content.
    EXPECT_EQ(std::memcmp(&b.Factor, &a.Factor, 10), 0) << a.Name;
    EXPECT_EQ(b.Exponents, a.Exponents) << a.Name;
    EXPECT_EQ(b.DimensionName, a.DimensionName) << a.Name;
  }
  // Lookups in the list read back keep both search directions.
  EXPECT_EQ(back.Find("OZ", false)->DimensionName, "Mass ");
  EXPECT_EQ(back.Find("OZ", true)->DimensionName, "Volume ");
}

TEST_F(UnitsTest, UnitsBlockWithACountThatDoesNotFitIsRefused) {
  TUnitList list;
  list.Append({"ft", 0.3048L, Dims({{'L', 1}}), "Length "});
  list.Append({"s", 1.0L, Dims({{'T', 1}}), "Time "});
  // Two records make 2 + 2 * 180 = 362 bytes, the size from which the bad lengths and counts below
  // depart.
  std::vector<std::uint8_t> block = WriteUnitsBlock(list);

  TUnitList out;
  // One byte short of the second record.
  EXPECT_FALSE(ReadUnitsBlock(block.data(), block.size() - 1, out));
  EXPECT_TRUE(out.Empty());
  // A count larger than the records present, and a negative count.
  std::vector<std::uint8_t> big = block;
  // Three records would need 542 bytes, but 362 are there. The count is checked against the length
  // given, not simply followed.
  big[0] = 3;
  EXPECT_FALSE(ReadUnitsBlock(big.data(), big.size(), out));
  // As a signed 16-bit number these bytes are -1.
  big[0] = 0xFF, big[1] = 0xFF;
  EXPECT_FALSE(ReadUnitsBlock(big.data(), big.size(), out));
  // One byte is too short even for the count.
  EXPECT_FALSE(ReadUnitsBlock(block.data(), 1, out));
  EXPECT_TRUE(out.Empty());
  // A length byte larger than the field is held to the field's 40 characters.
  std::vector<std::uint8_t> longName = block;
  // Byte 2 is the first byte after the count, so it is the length byte of the first unit's name.
  longName[2] = 200;
  ASSERT_TRUE(ReadUnitsBlock(longName.data(), longName.size(), out));
  EXPECT_EQ(out.Items()[0].Name.size(), 40u);
  // Trailing bytes after the block are allowed.
  block.push_back(0x55);
  ASSERT_TRUE(ReadUnitsBlock(block.data(), block.size(), out));
  // The list already held two units from the read before; 2 and not 4 shows that a read replaces
  // the content of the list.
  EXPECT_EQ(out.Count(), 2u);
}

TEST_F(UnitsTest, DistributableProgramReadsItsUnitsBlock) {
  TUnitList list;
  list.Append({"ft", 0.3048L, Dims({{'L', 1}}), "Length "});
  list.Append({"oz", 0.028349523L, Dims({{'M', 1}}), "Mass "});
  const std::vector<std::uint8_t> block = WriteUnitsBlock(list);
  const std::string program(100, 'x');
  const std::string tail(20, 'y');
  // The block lies between 100 bytes before it and 20 after it, so the read must start at
  // UnitsBlockOffset and must accept a file that goes on after the block.
  const std::string whole = program + std::string(block.begin(), block.end()) + tail;

  DistributableMode = true;
  UnitsBlockFile = WriteFile("program", whole);
  UnitsBlockOffset = 100;
  ReadUnitsFile();
  ASSERT_EQ(UnitList.Count(), 2u);
  EXPECT_EQ(UnitList.Items()[1].Name, "oz");
  EXPECT_TRUE(headless_->boxes.empty());

  // The file ends inside the block: refused with the I/O-error box, no units.
  UnitsBlockFile = WriteFile("cut", program + std::string(block.begin(), block.end() - 1));
  ReadUnitsFile();
  // UnitList held two units from the read before, so an empty list shows that a failed read also
  // drops the old units.
  EXPECT_TRUE(UnitList.Empty());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].icon, MessageIcon::Error);

  // An offset past the end and a missing file: a beep at most, no units.
  UnitsBlockFile = WriteFile("program2", whole);
  // The file has 100 + 362 + 20 = 482 bytes, which puts the offset at 492, past the end.
  UnitsBlockOffset = static_cast<std::int64_t>(whole.size()) + 10;
  ReadUnitsFile();
  EXPECT_TRUE(UnitList.Empty());
  UnitsBlockFile = (folder_ / "absent").string();
  UnitsBlockOffset = 0;
  ReadUnitsFile();
  EXPECT_TRUE(UnitList.Empty());
  // Still the one box from the cut file: neither of these two cases adds another.
  EXPECT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- File grammar -----------------------------------------------------------------------------

TEST_F(UnitsTest, FileGrammar) {
  // Lines before the first section are skipped, as are blank lines and lines starting with a
  // closing brace. A leading # lets a unit name begin with $, which would otherwise open a
  // section. Lines may end in \n, \r\n or a lone \r, all mixed in one file.
  const std::string text =
      "free text before the first section\n"
      "ft 0.3048\n"
      "$Cost ($)\n"
      "#$ 1\n"
      "\n"
      "   } a closing line\n"
      "$Acceleration (L/T^2)\r\n"
      "   gee   9.80665\r\n"
      "$Odd (M/L/T)\r"
      "odd 2\r"
      "$Twelve (L^12)\n"
      "tw 1\n"
      "$Doubled (L-L-T^x)\n"
      "dd 1\n"
      "$ 1\n"
      "plain 1 2 . 5\n"
      "$No parenthesis\n"
      "np 7\n";
  const std::string path = WriteFile("units.txt", text);
  ASSERT_TRUE(LoadUnitsFile(path));
  EXPECT_TRUE(headless_->boxes.empty());

  struct Expected {
    const char* name;
    Extended factor;
    TDimensionVector dims;
    const char* dimension;
  };
  // Each slash changes sides, so T in (M/L/T) is back at +1. A power is one digit, so L^12 counts
  // as 1, and a repeated letter adds up, so L-L gives 2. Blanks inside a factor are dropped: 1 2 .
  // 5 reads as 12.5. A section line without a parenthesis is all name and has no dimensions.
  const Expected expected[] = {
      {"$", 1, Dims({{'$', 1}}), "Cost "},
      {"gee", 9.80665L, Dims({{'L', 1}, {'T', -2}}), "Acceleration "},
      {"odd", 2, Dims({{'M', 1}, {'L', -1}, {'T', 1}}), "Odd "},
      {"tw", 1, Dims({{'L', 1}}), "Twelve "},
      {"dd", 1, Dims({{'L', 2}}), "Doubled "},  // T^x: a non-digit power is 0
      {"plain", 12.5L, Dims({}), " 1"},
      {"np", 7, Dims({}), "No parenthesis"},
  };
  ASSERT_EQ(UnitList.Count(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TUnitDefinition& u = UnitList.Items()[i];
    EXPECT_EQ(u.Name, expected[i].name);
    EXPECT_EQ(u.Factor, expected[i].factor) << u.Name;
    EXPECT_EQ(u.Exponents, expected[i].dims) << u.Name;
    EXPECT_EQ(u.DimensionName, expected[i].dimension) << u.Name;
  }
}

TEST_F(UnitsTest, LongLinesAndNamesAreCut) {
  // The "(L)" stands beyond character 255 and is not read; the section name keeps 40 characters.
  const std::string section = "$Long" + std::string(260, ' ') + "(L)\n";
  const std::string unit = std::string(45, 'u') + " 3\n";
  ASSERT_TRUE(LoadUnitsFile(WriteFile("UNITS.TXT", section + unit)));
  ASSERT_EQ(UnitList.Count(), 1u);
  EXPECT_EQ(UnitList.Items()[0].Name, std::string(40, 'u'));
  // The four letters of Long and 36 of the blanks make up the 40 characters.
  EXPECT_EQ(UnitList.Items()[0].DimensionName, "Long" + std::string(36, ' '));
  // With (L) cut off the line, the section counts as dimensionless, and this is not reported as an
  // error.
  EXPECT_EQ(UnitList.Items()[0].Exponents, Dims({}));
}

TEST_F(UnitsTest, BadLinesStopTheReadingAndKeepEarlierUnits) {
  struct Case {
    const char* text;
    const char* box;
    std::size_t kept;
  };
  // The last column counts the units before the bad line, which stay; the units after it are not
  // read. A tab does not separate name and factor, so m, tab and 1 together are taken as a name
  // without a factor. The # is already removed when $ appears in the message.
  const Case cases[] = {
      {"$Length (L)\nm 1\nft 0.3048 feet\nin 0.0254\n",
       "0.3048 feet can not be converted into a number.  Please check the equation ft 0.3048 feet", 1},
      {"$Length (L)\nm 1\nmm 0.001\nft\nin 0.0254\n", "Improper format in Conversions files for ft.", 2},
      {"$Cost ($)\n#$\n", "Improper format in Conversions files for $.", 0},
      {"$Length (L)\nm\t1\n", "Improper format in Conversions files for m\t1.", 0},
      // A factor must be a positive finite number; INFO is no infinity.
      {"$Length (L)\nm 1\nft 0\n", "0 can not be converted into a number.  Please check the equation ft 0", 1},
      {"$Length (L)\nm 1\nft -0.3048\n",
       "-0.3048 can not be converted into a number.  Please check the equation ft -0.3048", 1},
      {"$Length (L)\nm 1\nft INF\n", "INF can not be converted into a number.  Please check the equation ft INF", 1},
      {"$Length (L)\nm 1\nft INFO\n", "INFO can not be converted into a number.  Please check the equation ft INFO", 1},
  };
  for (const Case& c : cases) {
    // Boxes pile up in the headless state, so they are cleared for each case to let the count of 1
    // below refer to this file alone.
    headless_->boxes.clear();
    EXPECT_FALSE(LoadUnitsFile(WriteFile("UNITS.TXT", c.text))) << c.text;
    // The counts do not add up from case to case, because each load starts from an empty list.
    EXPECT_EQ(UnitList.Count(), c.kept) << c.text;
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.text;
    EXPECT_EQ(headless_->boxes[0].text, c.box);
    EXPECT_EQ(headless_->boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(ErrorNumber, 0);  // shown, not left pending
  }
}

TEST_F(UnitsTest, MissingFileGivesTheNoticeAndAnEmptyList) {
  // The list is filled first, so that the empty list below is the work of the failed read and not
  // just the starting state.
  ASSERT_TRUE(LoadUnitsFile(ShippedUnitsFile));
  ProgramFolder = folder_.string();
  ReadUnitsFile();
  EXPECT_TRUE(UnitList.Empty());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MissingFileNotice);
  EXPECT_EQ(headless_->boxes[0].text.size(), 164u);
  EXPECT_EQ(ErrorNumber, 0);

  TDimensionVector e;
  // An unknown unit yields the factor 1 along with the error number, so a caller must look at
  // ErrorNumber to tell it from a real factor of 1.
  EXPECT_EQ(FindUnit("M", e), 1.0L);
  EXPECT_EQ(ErrorNumber, msg::NotRecognizedUnitWish);
  EXPECT_EQ(MessageParams[1], "M");
}

TEST_F(UnitsTest, AFolderInPlaceOfTheFileGivesTheNotice) {
  // The name exists but cannot be read as a file. ReadUnitsFile must treat it like a missing file,
  // and LoadUnitsFile must return false for it.
  std::filesystem::create_directory(folder_ / "UNITS.TXT");
  ProgramFolder = folder_.string();
  ReadUnitsFile();
  EXPECT_TRUE(UnitList.Empty());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MissingFileNotice);
  EXPECT_FALSE(LoadUnitsFile((folder_ / "UNITS.TXT").string()));
}

TEST_F(UnitsTest, ReadUnitsFileFindsTheFileWhateverItsLetterCase) {
  WriteFile("Units.Txt", "$Length (L)\nft 0.3048\n");
  ProgramFolder = folder_.string();
  ReadUnitsFile();
  ASSERT_EQ(UnitList.Count(), 1u);
  EXPECT_TRUE(headless_->boxes.empty());
  // The path returned has the spelling found on disk, which matters where file names are
  // case-sensitive.
  EXPECT_EQ(FindUnitsFile(ProgramFolder), (folder_ / "Units.Txt").string());
}

// ---- Lookup -----------------------------------------------------------------------------------

TEST_F(UnitsTest, FindUnitDirectionsAndFailures) {
  ASSERT_TRUE(LoadUnitsFile(ShippedUnitsFile));
  struct Case {
    const char* name;
    bool backward;
    Extended factor;
    TDimensionVector dims;
    int error;
  };
  // Blanks around a name are ignored. OZ and TON stand twice in the file, so the direction
  // decides: forward gives the mass, backward the volume for OZ and the power for TON. A name with
  // an operator in it, such as KG*M, gets a different error from a plain unknown name.
  const Case cases[] = {
      {"KPA", false, 1000, Dims({{'L', -1}, {'M', 1}, {'T', -2}}), 0},
      {"  FT ", false, 0.3048L, Dims({{'L', 1}}), 0},
      {"OZ", false, 0.028349523L, Dims({{'M', 1}}), 0},
      {"OZ", true, 2.9572702e-05L, Dims({{'L', 3}}), 0},
      {"TON", false, 907.184749L, Dims({{'M', 1}}), 0},
      {"TON", true, 3516.852L, Dims({{'L', 2}, {'M', 1}, {'T', -3}}), 0},
      {"\xB5M", false, 1e-06L, Dims({{'L', 1}}), 0},
      {"\xB0" "F", false, 0.55555556L, Dims({{'D', 1}}), 0},
      {"$", false, 1, Dims({{'$', 1}}), 0},
      {"DIMENSIONLESS", false, 1, Dims({}), 0},
      {"kPa", false, 1, Dims({}), 346},  // callers pass upper case
      {"FTT", false, 1, Dims({}), 346},
      {"KG*M", false, 1, Dims({}), 347},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    TDimensionVector e;
    // Filled with 7 so that an exponent FindUnit left untouched would show. Failed lookups must
    // give all zeros as well.
    e.fill(7);
    EXPECT_EQ(FindUnit(c.name, e, c.backward), c.factor) << c.name;
    EXPECT_EQ(e, c.dims) << c.name;
    EXPECT_EQ(ErrorNumber, c.error) << c.name;
    if (c.error != 0) {
      EXPECT_EQ(MessageParams[1], c.name);
      EXPECT_EQ(MessageHelpContext, 182);
    }
  }
}

TEST_F(UnitsTest, DimensionText) {
  struct Case {
    TDimensionVector dims;
    const char* text;
  };
  // Positive exponents stand before a single slash and negative ones after it, and a power is
  // written only above 1. Halves go to the even neighbour: 1.5 and 2.5 both give 2. The side comes
  // from the exponent before rounding, so 0.5 rounds to 0 but L still appears, without a power.
  const Case cases[] = {
      {Dims({{'L', 1}, {'M', 1}, {'T', -2}}), "(L-M/T^2)"},
      {Dims({{'L', -1}, {'M', 1}, {'T', -2}}), "(M/L-T^2)"},
      {Dims({{'T', -1}}), "(/T)"},
      {Dims({}), "()"},
      {Dims({{'L', 0.5L}}), "(L)"},
      {Dims({{'L', 1.5L}}), "(L^2)"},
      {Dims({{'L', 2.5L}}), "(L^2)"},
      {Dims({{'L', -1.5L}}), "(/L^2)"},
      {Dims({{'L', 2}, {'M', 1}, {'T', -2}, {'D', -1}}), "(L^2-M/T^2-D)"},
      {Dims({{'L', 2}, {'M', 1}, {'T', -1}, {'C', -2}}), "(L^2-M/T-C^2)"},
      {Dims({{'A', 1}, {'N', 12}, {'$', -3}}), "(A-N^12/$^3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DimensionText(c.dims), c.text);
}

}  // namespace
}  // namespace qor
