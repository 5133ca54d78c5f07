// The defaults file: the shipped QOR.DFT is the record of the shipped defaults, records round-trip,
// older versions convert, bad files are refused, the file mode follows the program folder, and
// QOR_DFLT.DVI replaces only the defaults in force.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "files/byte_io.h"
#include "files/defaults_file.h"
#include "files/startup_defaults.h"
#include "files/problem_file.h"
#include "platform/headless.h"
#include "../child_process.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string ShippedFile = std::string(QOR_SOURCE_DATA_DIR) + "/QOR.DFT";
constexpr const char* MissingText =
    "The QOR.DFT file is either missing or corrupted.  Copy the QOR.DFT file from your original disk into the QOR "
    "program directory. ";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DefaultsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    savedFolder_ = ProgramFolder;
    folder_ = fs::temp_directory_path() / ("qor_defaults_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ProgramFolder = folder_.string();
    // the user's own copy goes to the user's configuration folder, here one inside the test's folder
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = config;
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    SetShippedDefaults();
    UnitSettings = DefaultUnitSettings;
    Preferences = DefaultPreferences;
    DefaultVarInfo = StoredDefaultVarInfo;
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
    ProgramFolder = savedFolder_;
    if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    SetShippedDefaults();
    UnitSettings = TUnitSettings{};
    StopCriteria = TStopCriteria{};
    Preferences = InitialPreferences();
    DefaultPreferences = InitialPreferences();
    DefaultVarInfo = InitialDefaultVarInfo();
    StoredDefaultVarInfo = InitialDefaultVarInfo();
    IntegrationSettings = TIntegrationSettings{};
    DefaultFileReadOnly = false;
    ErrorNumber = 0;
  }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  std::string Own(const std::string& name) const { return (folder_ / "config" / "qorvant" / name).string(); }

  platform::HeadlessState* headless_ = nullptr;
  std::string savedFolder_;
  std::optional<std::string> savedConfig_;
  fs::path folder_;
};

TEST_F(DefaultsFileTest, ShippedFileIsTheRecordOfTheShippedDefaults) {
  const std::string shipped = ReadBytes(ShippedFile);
  ASSERT_EQ(shipped.size(), DefaultsRecordSize);
  EXPECT_EQ(DefaultsRecord(), shipped);
  // The tool that writes it gives the same bytes.
  const std::string out = File("regenerated.dft");
  const std::string command = std::string("'") + QOR_TOOLS_DIR + "/make-defaults' '" + out + "'";
  ASSERT_EQ(test_support::RunShell(command).status, 0);
  EXPECT_EQ(ReadBytes(out), shipped);
  // Its values are the shipped defaults.
  std::uint8_t version = 0;
  DefaultPreferences = InitialPreferences();  // what follows comes from the file itself
  ASSERT_TRUE(ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(shipped.data()), shipped.size(), true, version));
  EXPECT_EQ(version, 13);
  // the recent-file list is on (8 files), autosave off
  EXPECT_EQ(DefaultPreferences.Word(TPreferences::OffRecentFileCount), 8);
  EXPECT_EQ(DefaultPreferences.Word(TPreferences::OffAutosaveMinutes), 0);
  EXPECT_EQ(DefaultUnitSettings, TUnitSettings{});
  EXPECT_EQ(DefaultStopCriteria, TStopCriteria{});
  EXPECT_EQ(StoredDefaultVarInfo, InitialDefaultVarInfo());
  EXPECT_EQ(StoredDefaultVarInfo[3].Upper, Infinity);
}

TEST_F(DefaultsFileTest, RecordRoundTripsExceptTheReservedByte) {
  DefaultUnitSettings.UnitSystem = 1;
  DefaultUnitSettings.PressureUnit = 1;
  DefaultUnitSettings.AngleUnit = 1;
  DefaultUnitSettings.AngleFactor = 1;
  DefaultUnitSettings.Reserved[3] = 77;
  DefaultStopCriteria.MaxIterations = 99;
  StoredDefaultVarInfo[20].Units = "kPa";
  StoredDefaultVarInfo[20].Guess = 101.325L;
  StoredDefaultVarInfo[20].Digits = 5;
  DefaultPreferences.SetWord(200, 1234);
  ProgramFolderWritable = true;
  StartupNoticeCount = 2;
  StartupNoticeIds[0] = 560;
  StartupNoticeIds[1] = 396;
  std::string bytes = DefaultsRecord();
  ASSERT_EQ(bytes.size(), 2020u);
  bytes[DefaultsReservedOffset] = 9;  // ignored when read

  SetShippedDefaults();
  std::uint8_t version = 0;
  ASSERT_TRUE(ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true, version));
  EXPECT_EQ(StoredDefaultVarInfo[20].Units, "kPa");
  EXPECT_EQ(StartupNoticeCount, 2);
  const std::string back = DefaultsRecord();
  ASSERT_EQ(back.size(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != DefaultsReservedOffset) {
      EXPECT_EQ(back[i], bytes[i]) << "offset " << i;
    }
  }
  EXPECT_EQ(back[DefaultsReservedOffset], 0);

  // Written to the user's own copy (the program folder's shipped one is left as it is) and read at
  // start-up before the shipped one, the values become current.
  WriteBytes(File("QOR.DFT"), ReadBytes(ShippedFile));
  ASSERT_TRUE(WriteDefaultsFile());
  EXPECT_EQ(ReadBytes(Own("QOR.DFT")), back);
  EXPECT_EQ(ReadBytes(File("QOR.DFT")), ReadBytes(ShippedFile));
  SetShippedDefaults();
  ASSERT_TRUE(ReadDefaults());
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(UnitSettings.UnitSystem, 1);
  EXPECT_EQ(StopCriteria.MaxIterations, 99);
  EXPECT_EQ(DefaultVarInfo[20].Units, "kPa");
  EXPECT_EQ(Preferences.Word(124), 1);  // comment colours blue and red whatever the file held
  EXPECT_EQ(Preferences.Word(126), 2);
  EXPECT_FALSE(DefaultFileReadOnly);
}

// A file of an older version built from the current record: the head, the version byte, then the blocks
// that version has.
std::string OldRecord(std::uint8_t version, const std::string& current) {
  std::string bytes = current.substr(0, 1707);
  bytes += static_cast<char>(version);
  const std::string prefs = current.substr(1740, 254);
  if (version > 4)
    bytes += prefs;
  else
    bytes += prefs.substr(0, 33);
  bytes += '\0';      // reserved
  bytes += '\0';      // program folder writable
  bytes += std::string(24, '\0');
  return bytes;
}

TEST_F(DefaultsFileTest, OlderVersionsConvert) {
  DefaultStopCriteria.MaxChange = 1E-6L;
  StoredDefaultVarInfo[1].Style = 1;
  DefaultPreferences.SetWord(162, 0);           // autosave
  DefaultPreferences.SetAutoCheckUnits(false);  // check units automatically
  DefaultPreferences.SetByte(15, 0);            // show function values
  WriteExtended10(0.001L, &DefaultPreferences.Bytes[84]);
  DefaultPreferences.SetWord(160, 7);
  const std::string current = DefaultsRecord();

  struct Case {
    std::uint8_t version;
    std::size_t size;
  };
  for (const Case c : {Case{9, 1988}, Case{3, 1767}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    const std::string old = OldRecord(c.version, current);
    ASSERT_EQ(old.size(), c.size);
    WriteBytes(File("QOR.DFT"), old);
    SetShippedDefaults();
    ASSERT_TRUE(ReadDefaults());
    EXPECT_TRUE(headless_->boxes.empty());
    EXPECT_EQ(Preferences.Word(162), 10);
    EXPECT_TRUE(Preferences.AutoCheckUnits());
    EXPECT_EQ(Preferences.Byte(15), 1);
    if (c.version == 9) {
      EXPECT_EQ(IntegrationSettings.MinStepFraction, 0.001L);  // from the preferences block
      EXPECT_EQ(IntegrationSettings.StepCheckInterval, 7);
      EXPECT_EQ(StopCriteria.MaxChange, 1E-6L);
      EXPECT_EQ(DefaultVarInfo[1].Style, 1);
    } else {
      EXPECT_EQ(IntegrationSettings.MinStepFraction, 0.0005L);
      EXPECT_EQ(IntegrationSettings.StepCheckInterval, 5);
      EXPECT_EQ(StopCriteria.MaxChange, 1E-9L);
      EXPECT_EQ(DefaultVarInfo[1].Style, StyleAutomatic);
      EXPECT_EQ(Preferences.Word(33), 300);  // old-version defaults
      EXPECT_EQ(Preferences.Word(76), -1);
      EXPECT_EQ(Preferences.Byte(150), 2);
    }
  }

  // No version byte: the byte read as the version starts the preferences; the folder flag is one byte.
  std::string v2 = current.substr(0, 1707);
  v2 += '\x01';                                       // preferences byte 0 (and "version" 1)
  std::string firstPrefs(17, '\0');
  firstPrefs[9] = static_cast<char>(2500 & 0xFF);     // the 16-bit value at offset 10
  firstPrefs[10] = static_cast<char>(2500 >> 8);
  v2 += firstPrefs;
  v2 += '\0';                                         // reserved
  v2 += '\x03';                                       // writable flag 3
  ASSERT_EQ(v2.size(), 1727u);
  std::uint8_t version = 0;
  ASSERT_TRUE(ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(v2.data()), v2.size(), true, version));
  EXPECT_EQ(version, 1);
  EXPECT_EQ(DefaultPreferences.Word(10), 500);
  EXPECT_EQ(DefaultPreferences.Byte(17), 1);
  EXPECT_EQ(DefaultPreferences.Word(35), 200);
  EXPECT_TRUE(ProgramFolderWritable);
}

TEST_F(DefaultsFileTest, BadFilesAreRefusedAndTheShippedDefaultsUsed) {
  const std::string good = ReadBytes(ShippedFile);
  std::string unknown = good;
  unknown[1707] = 14;
  std::string wrongSize = good + '\0';
  std::string tooShort = good.substr(0, 2019);
  std::string headOnly = good.substr(0, 100);
  for (const std::string* bad : {&unknown, &wrongSize, &tooShort, &headOnly}) {
    SCOPED_TRACE(bad->size());
    std::uint8_t version = 0;
    DefaultStopCriteria.MaxIterations = 42;
    EXPECT_FALSE(ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(bad->data()), bad->size(), true, version));
    EXPECT_EQ(DefaultStopCriteria.MaxIterations, 42);  // nothing taken from a refused record

    WriteBytes(File("QOR.DFT"), *bad);
    headless_->boxes.clear();
    EXPECT_TRUE(ReadDefaults());
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, MissingText);
    EXPECT_EQ(StopCriteria.MaxIterations, 250);
  }
  // A record inside a larger file (a distributable program) is read without the size test.
  std::uint8_t version = 0;
  EXPECT_TRUE(ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(wrongSize.data()), wrongSize.size(), false, version));
}

TEST_F(DefaultsFileTest, FieldsOutOfRangeRefuseTheRecord) {
  const std::string good = ReadBytes(ShippedFile);
  // Offsets in the version-13 record: 15 stop criteria, 43 the row of A, 1708 unit settings, 1740
  // preferences, 1995 the writable flag, 1998 the notice ids.
  const auto word = [](std::int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const auto int32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const std::string nan10("\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x7F", 10);
  const std::string minusOne10("\x00\x00\x00\x00\x00\x00\x00\x80\xFF\xBF", 10);
  const std::string huge10("\x00\x00\x00\x00\x00\x00\x00\x80\x3F\x7F", 10);  // above the upper limit
  const struct {
    const char* what;
    std::size_t offset;
    std::string bytes;
  } cases[] = {
      {"unit system 7", 1708, "\x07"},
      {"temperature unit 9", 1710, "\x09"},
      {"pressure unit 200", 1711, "\xC8"},
      {"relative residual NaN", 15, nan10},
      {"largest change -1", 25, minusOne10},
      {"iterations 0", 35, int32(0)},
      {"time limit -5", 39, int32(-5)},
      {"guess of A NaN", 43, nan10},
      {"lower limit of A above its upper limit", 43 + 10, huge10},
      {"style of A 77", 43 + 30, "\x4D"},
      {"digits of A 300", 43 + 31, word(300)},
      {"complex-mode flag 5", 1740 + 146, "\x05"},
      {"autosave minutes -3", 1740 + 162, word(-3)},
      {"smallest step fraction -1", 1740 + 84, minusOne10},
      {"step-check interval 0", 1740 + 160, word(0)},
      {"writable flag 9", 1995, "\x09"},
      {"notice id -2", 1998, word(-2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    bad.replace(c.offset, c.bytes.size(), c.bytes);
    ASSERT_NE(bad, good);
    std::uint8_t version = 0;
    DefaultStopCriteria.MaxIterations = 42;
    EXPECT_FALSE(ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), true, version));
    EXPECT_EQ(DefaultStopCriteria.MaxIterations, 42);
    // The program says so and starts with the shipped defaults.
    WriteBytes(File("QOR.DFT"), bad);
    headless_->boxes.clear();
    EXPECT_TRUE(ReadDefaults());
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, MissingText);
    EXPECT_EQ(StopCriteria.MaxIterations, 250);
  }
}

TEST_F(DefaultsFileTest, MissingFileEndsTheProgramCleanly) {
  headless_->boxes.clear();
  EXPECT_FALSE(ReadDefaults());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MissingText);

  TEngineOptions options;
  options.DataFolder = folder_.string();
  const TEngine& engine = StartEngine(options);
  EXPECT_TRUE(engine.MustEnd);
}

TEST_F(DefaultsFileTest, UnwritableProgramFolderMakesFilesReadOnly) {
  WriteBytes(File("QOR.DFT"), ReadBytes(ShippedFile));
  ASSERT_TRUE(ReadDefaults());
  EXPECT_TRUE(ProgramFolderWritable);  // the test-open succeeded
  EXPECT_FALSE(DefaultFileReadOnly);

  ::chmod(File("QOR.DFT").c_str(), 0444);
  ::chmod(folder_.c_str(), 0555);
  // The superuser may write anything: the check runs in a child that gives up that right.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
        const bool read = ReadDefaults();
        std::_Exit(read && DefaultFileReadOnly && !ProgramFolderWritable ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DefaultsFileTest, DefaultVariableInfoFileReplacesTheDefaultsInForce) {
  WriteBytes(File("QOR.DFT"), ReadBytes(ShippedFile));
  TDefaultVarInfoBlock rows = InitialDefaultVarInfo();
  rows[16].Guess = 300;  // P
  rows[16].Units = "kPa";
  TByteWriter w;
  w.ShortString("DVI_1", 10);
  WriteDefaultVarInfoRows(w, rows);
  WriteBytes(File("QOR_DFLT.DVI"), w.Bytes());
  ASSERT_TRUE(ReadDefaults());
  ReadDefaultVarInfo();
  EXPECT_EQ(DefaultVarInfo[16].Guess, 300);
  EXPECT_EQ(DefaultVarInfo[16].Units, "kPa");
  EXPECT_EQ(StoredDefaultVarInfo[16].Guess, 1);
  EXPECT_EQ(StoredDefaultVarInfo[16].Units, "");
  EXPECT_EQ(DefaultVarInfoFileName, File("QOR_DFLT.DVI"));

  // A file too short for its block changes nothing and is reported.
  WriteBytes(File("QOR_DFLT.DVI"), w.Bytes().substr(0, 500));
  DefaultVarInfo = StoredDefaultVarInfo;
  headless_->boxes.clear();
  ReadDefaultVarInfo();
  EXPECT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(DefaultVarInfo[16].Guess, 1);
}

}  // namespace
}  // namespace qor
