// Stored defaults, named constants and the library choices are the user's own: they are written to the
// user's configuration folder and read from there before the copies shipped in the data folder, which is
// never written. With QOR_TEST_DATA_FOLDER set (the read-only installation check runs it so, as a user who
// cannot write there), that folder is the data folder; otherwise a copy of the shipped data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "commands/library_manager.h"
#include "commands/settings_changes.h"
#include "core/constants_list.h"
#include "core/external_routines.h"
#include "core/program_settings.h"
#include "core/settings.h"
#include "core/services.h"
#include "core/user_state.h"
#include "driver/engine.h"
#include "files/defaults_file.h"

namespace fs = std::filesystem;

namespace qor::commands {
namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry under a folder with its size and time of change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    std::error_code ec;
    const std::uintmax_t size = e.is_regular_file(ec) ? e.file_size(ec) : 0;
    entries[e.path().string()] = {size, e.last_write_time(ec)};
  }
  return entries;
}

class UserStateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("qor_user_state_files_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_);
    if (const char* given = std::getenv("QOR_TEST_DATA_FOLDER"); given != nullptr && given[0] != '\0') {
      data_ = given;
    } else {
      data_ = base_ / "data";
      fs::copy(QOR_SOURCE_DATA_DIR, data_, fs::copy_options::recursive);
      fs::create_directories(data_ / "USERLIB");
      std::ofstream(data_ / "USERLIB" / "Twice.lib", std::ios::binary)
          << "FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\n";
      std::ofstream(data_ / "USERLIB" / "LibraryManager.txt", std::ios::binary)
          << (data_ / "USERLIB" / "Twice.lib").string() << " Y\r\n";
      // the user's own folder is one of the test's own here; the installation check gives a home
      if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = config;
      ::setenv("XDG_CONFIG_HOME", (base_ / "config").c_str(), 1);
      ownConfig_ = true;
    }
    savedProgramFolder_ = ProgramFolder;
  }
  void TearDown() override {
    ReleaseExternalRoutines();
    ProgramFolder = savedProgramFolder_;
    if (ownConfig_) {
      if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
      else ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path base_;
  fs::path data_;
  std::optional<std::string> savedConfig_;
  bool ownConfig_ = false;
  std::string savedProgramFolder_;
};

TEST_F(UserStateFiles, StoredDefaultsConstantsAndLibraryChoicesGoToTheUsersFolderAndAreReadBack) {
  ASSERT_TRUE(fs::is_regular_file(data_ / "QOR.DFT"));
  const auto before = Snapshot(data_);
  TEngineOptions options = TEngineOptions::WithData(data_.string());
  options.Constants = true;
  const TEngine& engine = StartEngine(options);
  ASSERT_FALSE(engine.MustEnd);
  ASSERT_TRUE(ConstantsCommandEnabled);
  const fs::path own = UserStateFolder();
  ASSERT_FALSE(own.empty());

  // the defaults of each settings dialog's Store
  UnitSettings.UnitSystem = 1;
  StopCriteria.MaxIterations = 77;
  Preferences.SetWord(TPreferences::OffRecentFileCount, 5);
  EXPECT_TRUE(StoreUnitSettingsAsDefaults());
  EXPECT_TRUE(StoreTolerancesAsDefaults());
  EXPECT_TRUE(StorePreferencesAsDefaults());
  // a constant added in the Constants window and stored
  const std::size_t constants = ConstantsList.size();
  TConstantsList added;
  ASSERT_TRUE(ReadConstantsText("mine#\tMine\t2\tm\t6.56\tft\r\n", added));
  ConstantsList.push_back(added.front());
  EXPECT_TRUE(StoreConstants());
  // the library choices of Auto Load: the shipped library does not load
  TLibraryManagerList list = ReadLibraryManager();
  EXPECT_EQ(list.ReadError, 0);
  list.Entries.clear();
  list.Entries.push_back({"Twice.lib", false});
  EXPECT_EQ(SaveLibraryManager(list), 0);
  ReadExternals();

  EXPECT_EQ(Snapshot(data_), before) << "the data folder was written";
  for (const char* name : {"QOR.DFT", "Constants.txt", "LibraryManager.txt"})
    EXPECT_TRUE(fs::is_regular_file(own / name)) << name;

  // The next start reads the user's own copies.
  UnitSettings = TUnitSettings{};
  StopCriteria = TStopCriteria{};
  ConstantsList.clear();
  StartEngine(options);
  EXPECT_EQ(UnitSettings.UnitSystem, 1);
  EXPECT_EQ(StopCriteria.MaxIterations, 77);
  EXPECT_EQ(Preferences.Word(TPreferences::OffRecentFileCount), 5);
  ASSERT_EQ(ConstantsList.size(), constants + 1);
  EXPECT_GE(FindNamedConstant("MINE#"), 0);
  EXPECT_NE(UpperCase1252(ReadText(own / "LibraryManager.txt")).find("TWICE.LIB N"), std::string::npos)
      << ReadText(own / "LibraryManager.txt");
  EXPECT_EQ(Snapshot(data_), before) << "the data folder was written";

  // What the user stored is theirs alone: put back the shipped state for the tests that follow.
  for (const char* name : {"QOR.DFT", "Constants.txt", "LibraryManager.txt"}) fs::remove(own / name);
  StartEngine(options);
}

}  // namespace
}  // namespace qor::commands
