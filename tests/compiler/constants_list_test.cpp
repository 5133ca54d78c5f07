/*
 * Exercises the constants list end to end: parsing its tab-separated text, loading and storing it
 * as a file, looking constants up by name, sorting and restoring it in the constants window, and
 * accepting a new constant from typed fields. The tests work on program-wide state (ConstantsList,
 * ProgramFolder, UnitSettings, ErrorNumber, MainModule), so the fixture resets it before a test
 * and cleans up afterwards. The engine runs headless: message boxes are recorded in
 * headless_->boxes for inspection, and a question takes its reply from scriptedAnswers, which must
 * be filled before the call that asks.
 */
#include "core/constants_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/unit_expressions.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The trailing underscore matters: the tests use the global ConstantsList unqualified, and a
// fixture class of the same name would hide it inside every test body.
class ConstantsList_ : public ::testing::Test {
 protected:
  // The units file has to be loaded before a test runs, because "?" values and Factor both go
  // through the unit conversion.
  void SetUp() override {
    headless_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    ASSERT_TRUE(LoadUnitsFile(std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT"));
    // Dropped after start-up and loading, so that a test counts the boxes of its own calls and no
    // earlier ones.
    headless_->boxes.clear();
    ErrorNumber = 0;
    UnitSettings = TUnitSettings{};
    ConstantsList.clear();
    ConstantsWindow = TConstantsWindowState{};
    ConstantsCommandEnabled = true;
    savedFolder_ = ProgramFolder;
    // the user's own list goes to the user's configuration folder, here one of the test's own
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = config;
    ::setenv("XDG_CONFIG_HOME", (TempDir() + "/config").c_str(), 1);
    // Gives the test a fresh main program without compiled equations. AddCompiledEquation writes
    // through MainModule, so the record must exist by then.
    ReleaseProblemModel();
    CreateMainProgramRecord();
  }
  void TearDown() override {
    ReleaseProblemModel();
    ProgramFolder = savedFolder_;
    if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    ConstantsList.clear();
    UnitSettings = TUnitSettings{};
    // SetUp can stop at its ASSERT before TempDir was ever called; the name is then empty and
    // there is no folder to remove.
    if (!tempDir_.empty()) fs::remove_all(tempDir_);
  }

  // Creates the folder on first use and returns the same path afterwards. The process id in the
  // name keeps test processes running at the same time apart; within one process the name repeats
  // from test to test, which works because TearDown removes the folder.
  const std::string& TempDir() {
    if (tempDir_.empty()) {
      tempDir_ = (fs::temp_directory_path() / ("qor_constants_" + std::to_string(::getpid()))).string();
      fs::create_directories(tempDir_);
    }
    return tempDir_;
  }

  // Where StoreConstants writes and LoadConstants looks first while XDG_CONFIG_HOME points into
  // TempDir(). The fixture does not create this folder, so storing has to make it.
  std::string OwnFile() { return TempDir() + "/config/qorvant/Constants.txt"; }

  // Text of the one message box shown, "" when none or several.
  std::string OnlyBox() const { return headless_->boxes.size() == 1 ? headless_->boxes[0].text : std::string(); }

  // Puts one compiled equation into the main program, to see whether a reordering discards it.
  static void AddCompiledEquation() {
    // The tests look at FirstEquation alone, null or not null, so a record with nothing but its
    // text is enough. It replaces whatever equation chain was there.
    auto e = std::make_unique<TEquationRecord>();
    e->Text = "x=R#";
    MainModule->FirstEquation = std::move(e);
  }

  // Multiplier from one unit text to the other: ConvertUnits scales f in place, so starting from 1
  // leaves the bare factor. ErrorNumber is shared and is cleared first, otherwise an older error
  // would be blamed on this conversion. The check is an EXPECT because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  static Extended Factor(const std::string& from, const std::string& to) {
    ErrorNumber = 0;
    Extended f = 1;
    std::string text;
    ConvertUnits(from, to, f, text);
    EXPECT_EQ(ErrorNumber, 0) << from << " -> " << to;
    return f;
  }

  platform::HeadlessState* headless_ = nullptr;
  std::string savedFolder_, tempDir_;
  // Empty when the variable was not set at all, which TearDown must undo with unsetenv rather than
  // by setting an empty value. It holds a copy because the pointer from getenv may not survive the
  // setenv that follows.
  std::optional<std::string> savedConfig_;
};

TEST_F(ConstantsList_, ShippedFileLoadsSortedWithEnglishValuesThatAgreeWithTheUnits) {
  ProgramFolder = QOR_SOURCE_DATA_DIR;
  LoadConstants();
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_TRUE(ConstantsCommandEnabled);
  ASSERT_GE(ConstantsList.size(), 15u);

  // The sort key is the first 30 characters of the description in upper case, so neighbours that
  // differ later or by letter case may stand in either order.
  for (std::size_t i = 1; i < ConstantsList.size(); ++i)
    EXPECT_LE(UpperCase1252(ConstantsList[i - 1].Description.substr(0, 30)),
              UpperCase1252(ConstantsList[i].Description.substr(0, 30)));

  for (const char* name : {"R#", "G#", "SIGMA#", "K#", "N_A#", "H#", "C#", "E#", "F#", "P_ATM#"})
    EXPECT_GE(FindNamedConstant(name), 0) << name;

  // Every English value, written or computed, is the SI value converted between the two units texts.
  for (const TConstantRecord& c : ConstantsList) {
    EXPECT_EQ(c.Name.back(), '#');
    // A "?" in the file asks for a computed value; after loading, the computed text must have
    // taken its place.
    EXPECT_NE(c.ValueText[ConstantEnglish].front(), '?') << c.Name;
    const Extended expected = c.Value[ConstantSI] * Factor(c.Units[ConstantSI], c.Units[ConstantEnglish]);
    // The ratio is compared, not the difference, so that one tolerance suits constants of very
    // different size. Rounding to 7 significant digits shifts a value by at most 5E-7 of itself,
    // which 2E-6 allows for.
    EXPECT_NEAR(static_cast<double>(c.Value[ConstantEnglish] / expected), 1.0, 2E-6) << c.Name;
  }

  const std::int32_t r = FindNamedConstant("r#");
  ASSERT_GE(r, 0);
  EXPECT_EQ(ConstantsList[static_cast<std::size_t>(r)].Units[ConstantSI], "kJ/kmol-K");
  Extended value = 0;
  // The reset UnitSettings select system 0, the SI value; system 1 below selects the English one.
  // Both are compared exactly with the number as written in the file.
  ASSERT_TRUE(NamedConstantValue(r, UnitSettings.UnitSystem, value));
  EXPECT_EQ(value, 8.314462618L);
  UnitSettings.UnitSystem = 1;
  ASSERT_TRUE(NamedConstantValue(r, UnitSettings.UnitSystem, value));
  EXPECT_EQ(value, 1.985875279L);
  std::string units;
  ASSERT_TRUE(NamedConstantUnits(r, 1, units));
  EXPECT_EQ(units, "Btu/lbmol-R");
}

TEST_F(ConstantsList_, ShippedFileIsWindows1252WithCrLfLineEnds) {
  std::ifstream file(std::string(QOR_SOURCE_DATA_DIR) + "/Constants.txt", std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A file that could not be opened also gives an empty string, so this catches a wrong path as
  // well.
  ASSERT_FALSE(data.empty());
  // rfind with start position 0 can match nowhere but at the beginning, which makes it a prefix
  // test.
  EXPECT_EQ(data.rfind(std::string(ConstantsFileHeader) + "\r\n", 0), 0u);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\n') {
      EXPECT_EQ(data[i - 1], '\r') << "line end at " << i;
    }
    const auto byte = static_cast<unsigned char>(data[i]);
    // Bytes that Windows-1252 leaves undefined never occur.
    EXPECT_TRUE(byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D) << i;
  }
  // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
  // the \xB0 escape.
  EXPECT_NE(data.find("0\xB0" "C"), std::string::npos);  // the degree sign as one 1252 byte
}

TEST_F(ConstantsList_, QuestionMarkComputesTheEnglishValueInExponentialForm) {
  TConstantsList list;
  EXPECT_TRUE(ReadConstantsText("  g#\t Gravity  \t 9.80665 \t m/s^2 \t?\t ft/s^2 \r\n", list));
  ASSERT_EQ(list.size(), 1u);
  const TConstantRecord& g = list[0];
  EXPECT_EQ(g.Name, "g#");
  EXPECT_EQ(g.Description, " Gravity");  // blanks go at the end only
  EXPECT_EQ(g.ValueText[ConstantSI], "9.80665");
  EXPECT_EQ(g.Units[ConstantSI], "m/s^2");
  EXPECT_EQ(g.Units[ConstantEnglish], "ft/s^2");
  EXPECT_EQ(g.ValueText[ConstantEnglish], "3.217405E+01");
  // Value keeps the full result of 9.80665 / 0.3048 = 32.174048556, while the text is rounded to
  // 3.217405E+01. Parsing that text back would be off by about 1.4E-6 and fail this tolerance.
  EXPECT_NEAR(static_cast<double>(g.Value[ConstantEnglish]), 32.174048556, 1E-8);
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(ConstantsList_, QuestionMarkWithUnitsThatDoNotConvertKeepsTheSIValueQuietly) {
  TConstantsList list;
  ErrorNumber = 0;
  EXPECT_TRUE(ReadConstantsText("x#\tOdd\t2.5\tm\t?\tkg\n", list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Value[ConstantEnglish], 2.5L);
  EXPECT_EQ(list[0].ValueText[ConstantEnglish], "2.5");
  // The whole English side falls back to SI, units included: keeping "kg" would label 2.5 m as 2.5
  // kg.
  EXPECT_EQ(list[0].Units[ConstantEnglish], "m");
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(ConstantsList_, CommentsBlankLinesAndLineEndsAreSkippedAndTheListIsSortedByDescription) {
  TConstantsList list;
  const std::string text =
      "//Name [tab] header\r\n"
      "b#\tZeta thing\t2\tm\t2\tm\r\n"
      "\r\n"
      "   // an indented comment\n"
      "a#\talpha\t1\tm\t1\tm\n"
      "c#\tMiddle\t3\tm\t3\tm";  // no line end at the end of the file
  EXPECT_TRUE(ReadConstantsText(text, list));
  ASSERT_EQ(list.size(), 3u);
  // Shows that letter case is ignored: by plain byte order "Middle" and "Zeta thing" would both
  // come before "alpha".
  EXPECT_EQ(list[0].Name, "a#");
  EXPECT_EQ(list[1].Name, "c#");
  EXPECT_EQ(list[2].Name, "b#");
  EXPECT_TRUE(headless_->boxes.empty());
}

// A line the reader must refuse, with the number of the message it must show.
struct BadLine {
  const char* line;
  int message;
};

TEST_F(ConstantsList_, ABadLineEndsTheReadingWithItsMessageAndKeepsTheConstantsBefore) {
  const std::string longName(31, 'N');
  const BadLine cases[] = {
      {"noHash\tSecond\t1\tm\t1\tm", 492},
      {"x#\tfive fields\t1\tm\t1", 491},
      {"no tab at all", 491},
      {"x#\tbad SI\t1.2.3\tm\t1\tm", 491},
      {"x#\tbad English\t1\tm\tabc\tm", 491},
      {"x#\tempty English\t1\tm\t\tm", 491},
  };
  for (const BadLine& c : cases) {
    // Box and parameter are cleared for each case, so that what the previous case left behind
    // cannot satisfy the checks below.
    headless_->boxes.clear();
    MessageParams[1].clear();
    TConstantsList list;
    // The bad line stands between two good ones. A list holding just z# proves both halves of the
    // rule: what came before is kept, and a# after it is not read.
    const std::string text = std::string("z#\tFirst\t1\tm\t1\tm\r\n") + c.line + "\r\na#\tAfter\t1\tm\t1\tm\r\n";
    EXPECT_FALSE(ReadConstantsText(text, list)) << c.line;
    ASSERT_EQ(list.size(), 1u) << c.line;
    EXPECT_EQ(list[0].Name, "z#");
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.line;
    EXPECT_EQ(headless_->boxes[0].icon, platform::MessageIcon::Warning);
    if (c.message == 491) {
      EXPECT_EQ(OnlyBox(), MessageTextOf(msg::FormatErrorEncounteredWhile)) << c.line;
      EXPECT_EQ(MessageParams[1], c.line);
    } else {
      EXPECT_EQ(OnlyBox(), MessageTextOf(msg::ConstantNamesBeginLetter));
    }
  }
  // A name longer than 30 characters cannot keep its "#": refused with the line.
  TConstantsList list;
  headless_->boxes.clear();
  EXPECT_FALSE(ReadConstantsText(longName + "#\tLong\t1\tm\t1\tm\n", list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(headless_->boxes.size(), 1u);
}

TEST_F(ConstantsList_, TheOffendingLineIsCutTo120Characters) {
  TConstantsList list;
  const std::string line = "x#\t" + std::string(200, 'd');
  EXPECT_FALSE(ReadConstantsText(line, list));
  // The line has 3 + 200 characters and too few fields; the message parameter keeps "x#", the tab
  // and 117 of the d's.
  EXPECT_EQ(MessageParams[1], line.substr(0, 120));
}

TEST_F(ConstantsList_, MissingFileDisablesTheCommandWithoutAMessage) {
  ProgramFolder = TempDir();
  // A leftover entry, to show that loading empties the list even when there is no file to read.
  ConstantsList.push_back(TConstantRecord{});
  LoadConstants();
  EXPECT_FALSE(ConstantsCommandEnabled);
  EXPECT_TRUE(ConstantsList.empty());
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(ConstantsList_, AFolderNamedLikeTheFileGivesTheIOMessage) {
  ProgramFolder = TempDir();
  // The name exists but cannot be read as a file, which must be reported, unlike a missing file,
  // which is passed over quietly.
  fs::create_directory(TempDir() + "/Constants.txt");
  LoadConstants();
  EXPECT_TRUE(ConstantsList.empty());
  EXPECT_EQ(OnlyBox(), "IO error 5 encountered while trying to read file " + TempDir() + "/Constants.txt.");
}

TEST_F(ConstantsList_, FileNameLetterCaseIsIgnored) {
  ProgramFolder = TempDir();
  std::ofstream(TempDir() + "/CONSTANTS.TXT", std::ios::binary) << "q#\tQ\t1\tm\t1\tm\r\n";
  LoadConstants();
  EXPECT_TRUE(ConstantsCommandEnabled);
  ASSERT_EQ(ConstantsList.size(), 1u);
  EXPECT_EQ(ConstantsList[0].Name, "q#");
}

TEST_F(ConstantsList_, LookupComparesUpperCaseAndTakesTheFirstEntry) {
  TConstantsList list;
  // Both names are AB# in upper case. Sorting by description puts "One" at index 0, and the lookup
  // stops there.
  ASSERT_TRUE(ReadConstantsText("Ab#\tOne\t1\tm\t10\tm\naB#\tTwo\t2\tm\t20\tm\n", list));
  ConstantsList = list;
  EXPECT_EQ(FindNamedConstant("AB#"), 0);
  EXPECT_EQ(FindNamedConstant("ab#"), 0);
  // The "#" is part of the name, so leaving it out finds nothing.
  EXPECT_EQ(FindNamedConstant("AB"), -1);
  EXPECT_EQ(FindNamedConstant("ZZ#"), -1);
  EXPECT_EQ(FindNamedConstant(""), -1);
  Extended v = 0;
  EXPECT_TRUE(NamedConstantValue(1, 1, v));
  EXPECT_EQ(v, 20);
  // Out-of-range arguments return false: index 2 is one past the end, -1 is what a failed lookup
  // gives, and unit systems are 0 or 1.
  EXPECT_FALSE(NamedConstantValue(2, 0, v));
  EXPECT_FALSE(NamedConstantValue(-1, 0, v));
  EXPECT_FALSE(NamedConstantValue(0, 2, v));
  std::string text;
  EXPECT_TRUE(NamedConstantValueText(0, 1, text));
  EXPECT_EQ(text, "10");
}

TEST_F(ConstantsList_, StoreWritesTheHeaderAndTheConstantsInListOrder) {
  ProgramFolder = TempDir();
  const std::string shipped = "s#\tShipped\t5\tm\t16.4\tft\r\n";
  std::ofstream(TempDir() + "/Constants.txt", std::ios::binary) << shipped;
  TConstantsList list;
  ASSERT_TRUE(ReadConstantsText("b#\tBeta\t2\tm\t?\tft\na#\tAlpha\t1\tm\t3.28\tft\n", list));
  ConstantsList = list;
  // Reading had sorted Alpha before Beta; after the swap Beta comes first, and the file must show
  // that order. The local list keeps the sorted order for the comparison further down.
  std::swap(ConstantsList[0], ConstantsList[1]);  // the order shown is kept, not re-sorted
  ASSERT_TRUE(StoreConstants());

  // into the user's own list; the one shipped in the program folder stays as it was
  std::ifstream file(OwnFile(), std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::ifstream kept(TempDir() + "/Constants.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), shipped);
  EXPECT_EQ(data, std::string(ConstantsFileHeader) +
                      "\r\n"
                      "b#\tBeta\t2\tm\t6.561680E+00\tft\r\n"
                      "a#\tAlpha\t1\tm\t3.28\tft\r\n");
  // Read back, the list has the same constants; a computed value comes back as its 7 written digits.
  TConstantsList back;
  // Reading sorts again, so back is in the order of list, not in that of the file.
  EXPECT_TRUE(ReadConstantsText(data, back));
  ASSERT_EQ(back.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back[i].Name, list[i].Name);
    EXPECT_EQ(back[i].ValueText, list[i].ValueText);
    EXPECT_EQ(back[i].Units, list[i].Units);
  }
  EXPECT_EQ(back[0].Value[ConstantEnglish], 3.28L);
  // 2 m is 6.56167979... ft, written as 6.561680E+00; the digits beyond that are lost on the way
  // through the file.
  EXPECT_EQ(back[1].Value[ConstantEnglish], 6.56168L);
  // the next start reads the user's own list, not the shipped one
  LoadConstants();
  EXPECT_EQ(ConstantsList.size(), 2u);
  EXPECT_GE(FindNamedConstant("B#"), 0);
  EXPECT_LT(FindNamedConstant("S#"), 0);
}

TEST_F(ConstantsList_, StoreIntoAFolderThatCannotBeWrittenShowsTheIOError) {
  ProgramFolder = TempDir();
  // a configuration folder that cannot be made: a file stands where its parent should be
  std::ofstream(TempDir() + "/plain", std::ios::binary) << "x";
  ::setenv("XDG_CONFIG_HOME", (TempDir() + "/plain/config").c_str(), 1);
  EXPECT_FALSE(StoreConstants());
  EXPECT_EQ(headless_->boxes.size(), 1u);
}

TEST_F(ConstantsList_, SortingByAColumnTogglesTheDirectionAndDiscardsCompiledEquations) {
  // The English values rise and fall with the SI values, so sorting by value gives the same order
  // whichever of the two is used.
  ASSERT_TRUE(ReadConstantsText("a#\tOne\t3\tm\t30\tft\nb#\tTwo\t1\tm\t10\tft\nc#\tThree\t2\tm\t20\tft\n",
                                ConstantsList));
  BeginConstantsWindow();
  auto names = [] {
    std::string s;
    for (const auto& c : ConstantsList) s += c.Name;
    return s;
  };
  ASSERT_EQ(names(), "a#c#b#");  // One, Three, Two

  AddCompiledEquation();
  // The values are a# 3, b# 1 and c# 2, so ascending order is b#, c#, a#. Compiled equations
  // depend on positions in the list, so a sort that moves entries has to discard them.
  SortConstantsByColumn(2);  // by value, ascending
  EXPECT_EQ(names(), "b#c#a#");
  EXPECT_EQ(MainModule->FirstEquation, nullptr);

  SortConstantsByColumn(2);  // the same column again: descending
  EXPECT_EQ(names(), "a#c#b#");
  EXPECT_EQ(ConstantsWindow.SortDirection, -1);

  SortConstantsByColumn(0);  // another column: ascending
  EXPECT_EQ(names(), "a#b#c#");
  EXPECT_EQ(ConstantsWindow.SortDirection, 1);

  AddCompiledEquation();
  // All units are "m", so the sort must be stable. Because no position changes, the compiled
  // equation has to survive.
  SortConstantsByColumn(3);  // equal units keep their order: nothing moves
  EXPECT_EQ(names(), "a#b#c#");
  EXPECT_NE(MainModule->FirstEquation, nullptr);

  // Done restores the order of the opening (and discards what was compiled against the other order).
  RestoreConstantsBackup();
  EXPECT_EQ(names(), "a#c#b#");
  EXPECT_EQ(MainModule->FirstEquation, nullptr);
  EXPECT_FALSE(ConstantsWindow.BackupHeld);
}

TEST_F(ConstantsList_, CancelAfterAnAdditionDropsItAndPasteKeepsTheList) {
  ASSERT_TRUE(ReadConstantsText("a#\tOne\t1\tm\t1\tm\n", ConstantsList));
  BeginConstantsWindow();
  TConstantRecord added;
  added.Name = "n#";
  ConstantsList.push_back(added);
  AddCompiledEquation();
  RestoreConstantsBackup();
  ASSERT_EQ(ConstantsList.size(), 1u);
  EXPECT_NE(MainModule->FirstEquation, nullptr);  // positions did not change

  BeginConstantsWindow();
  ConstantsList.push_back(added);
  // Ends the session the other way: the backup is given up and the added constant stays.
  DropConstantsBackup();
  EXPECT_EQ(ConstantsList.size(), 2u);
}

TEST_F(ConstantsList_, AddNewConstantConvertsAMissingValue) {
  // The fields are name, description, SI value, SI units, English value and English units. Here
  // the English value is missing and is to be computed from the SI one.
  TNewConstantFields fields{"g#", "Gravity", " 9.81 ", "m/s^2", "", "ft/s^2"};
  EXPECT_TRUE(ConvertEnabled(fields));
  TConstantRecord record;
  TConstantField bad = TConstantField::None;
  ASSERT_TRUE(AcceptNewConstant(fields, record, bad));
  EXPECT_EQ(record.Name, "g#");
  EXPECT_EQ(record.ValueText[ConstantSI], "9.81");
  // The computed text is written back into the fields as well as into the record: 9.81 / 0.3048 =
  // 32.18504, in exponential form with 7 digits.
  EXPECT_EQ(fields.EngValue, "3.218504E+01");
  EXPECT_EQ(record.ValueText[ConstantEnglish], "3.218504E+01");
  EXPECT_NEAR(static_cast<double>(record.Value[ConstantEnglish]), 9.81 / 0.3048, 1E-9);
  EXPECT_TRUE(headless_->boxes.empty());

  // The conversion also runs from English to SI: 1 ft gives 0.3048 m.
  TNewConstantFields reverse{"x#", "", "", "m", "1", "ft"};
  ASSERT_TRUE(ApplyConstantConvert(reverse, record, bad));
  EXPECT_EQ(reverse.SIValue, "3.048000E-01");
}

TEST_F(ConstantsList_, AddNewConstantAsksWhenTheTwoValuesDisagree) {
  TConstantRecord record;
  TConstantField bad = TConstantField::None;
  // 9.81 m/s^2 is 32.18504 ft/s^2; 32.19 differs by about 0.015 %, so no question is asked. The 33
  // below is about 2.5 % off and does raise it.
  TNewConstantFields close{"g#", "", "9.81", "m/s^2", "32.19", "ft/s^2"};  // within 0.1 %
  EXPECT_TRUE(AcceptNewConstant(close, record, bad));
  EXPECT_TRUE(headless_->boxes.empty());

  TNewConstantFields distant{"g#", "", "9.81", "m/s^2", "33", "ft/s^2"};
  headless_->scriptedAnswers.push_back(platform::ResultNo);
  EXPECT_FALSE(AcceptNewConstant(distant, record, bad));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MessageTextOf(msg::NumericalValuesSIEnglish));
  EXPECT_NE(headless_->boxes[0].buttons & platform::ButtonYes, 0u);

  headless_->scriptedAnswers.push_back(platform::ResultYes);
  EXPECT_TRUE(AcceptNewConstant(distant, record, bad));
  // After Yes the typed 33 is kept; it is not replaced by the converted value.
  EXPECT_EQ(record.Value[ConstantEnglish], 33);
  EXPECT_EQ(ErrorNumber, 0);
}

// One set of typed fields that must be refused, with the expected message and the field reported
// as the one in error.
struct RefusedConstant {
  TNewConstantFields fields;
  int message;  // 0: refused without a box
  TConstantField field;
};

TEST_F(ConstantsList_, AddNewConstantRefusals) {
  // Makes "used#" below a duplicate although its letter case differs.
  ConstantsList.push_back(TConstantRecord{"Used#", "", {"1", "1"}, {1, 1}, {"", ""}, 0});
  const RefusedConstant cases[] = {
      {{"   ", "", "1", "", "", ""}, 0, TConstantField::Name},
      {{"abc", "", "1", "", "", ""}, 492, TConstantField::Name},
      {{"1abc#", "", "1", "", "", ""}, 492, TConstantField::Name},
      {{"used#", "", "1", "", "", ""}, 493, TConstantField::Name},
      {{"n#", "", "1x", "m", "", "ft"}, 2, TConstantField::SIValue},
      {{"n#", "", "1", "m", "y", "ft"}, 2, TConstantField::EngValue},
      {{"n#", "", "1", "", "", "ft"}, 495, TConstantField::SIUnits},
      {{"n#", "", "1", "m", "", ""}, 495, TConstantField::EngUnits},
      {{"n#", "", "1", "m", "", "kg"}, 352, TConstantField::None},
  };
  for (const RefusedConstant& c : cases) {
    headless_->boxes.clear();
    // A copy, because AcceptNewConstant may fill in the missing value and the table of cases is
    // const.
    TNewConstantFields fields = c.fields;
    TConstantRecord record;
    TConstantField bad = TConstantField::None;
    EXPECT_FALSE(AcceptNewConstant(fields, record, bad)) << c.fields.Name;
    // Units that do not convert, such as m to kg, are no single field's mistake, so that case
    // reports None.
    EXPECT_EQ(bad, c.field) << c.fields.Name;
    EXPECT_EQ(ErrorNumber, 0);
    if (c.message == 0) {
      EXPECT_TRUE(headless_->boxes.empty());
    } else {
      ASSERT_EQ(headless_->boxes.size(), 1u) << c.fields.Name;
      EXPECT_EQ(headless_->boxes[0].icon, platform::MessageIcon::Warning);
      std::string param;
      if (c.message == 2) param = c.field == TConstantField::SIValue ? "1x" : "y";
      if (c.message == 495) param = c.field == TConstantField::SIUnits ? "SI" : "English";
      if (!param.empty()) {
        // The expected text is built with the same parameter the refusal should have used: the
        // unreadable number for message 2, the name of the unit system for 495.
        MessageParams[1] = param;
        EXPECT_EQ(headless_->boxes[0].text, MessageTextOf(c.message)) << c.fields.Name;
      } else if (c.message == 352) {
        EXPECT_NE(headless_->boxes[0].text.find("(M)"), std::string::npos);  // the conversion's own message
      } else {
        EXPECT_EQ(headless_->boxes[0].text, MessageTextOf(c.message)) << c.fields.Name;
      }
    }
  }
}

TEST_F(ConstantsList_, ConvertIsEnabledWhenExactlyOneValueIsGiven) {
  EXPECT_FALSE(ConvertEnabled({"", "", "", "", "", ""}));
  EXPECT_FALSE(ConvertEnabled({"", "", "1", "", "2", ""}));
  EXPECT_TRUE(ConvertEnabled({"", "", "", "", "2", ""}));
  // A field of blanks counts as empty, so there is no value here to convert from.
  EXPECT_FALSE(ConvertEnabled({"", "", "  ", "", " ", ""}));
}

}  // namespace
}  // namespace qor
