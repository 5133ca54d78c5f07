// The user's own lists and settings live in the user's configuration folder; a copy shipped in the data
// folder is read until the user has one.
#include "core/user_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qor {
namespace {

TEST(UserState, TheUsersOwnCopyIsWrittenInTheConfigurationFolderAndReadBeforeTheShippedOne) {
  const fs::path base = fs::temp_directory_path() / ("qor_user_state_" + std::to_string(::getpid()));
  fs::create_directories(base / "data");
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);

  EXPECT_EQ(UserStateFolder(), (base / "config" / "qorvant").string());
  EXPECT_TRUE(fs::is_directory(base / "config" / "qorvant"));
  EXPECT_EQ(UserStateFile("QOR.FNL"), (base / "config" / "qorvant" / "QOR.FNL").string());
  // neither: nothing to read; the shipped one (any letter case) until the user has one
  EXPECT_EQ(StateFileToRead("QOR_TEX.ini", (base / "data").string()), "");
  std::ofstream(base / "data" / "qor_tex.INI") << "shipped";
  EXPECT_EQ(StateFileToRead("QOR_TEX.ini", (base / "data").string()), (base / "data" / "qor_tex.INI").string());
  std::ofstream(UserStateFile("QOR_TEX.ini")) << "own";
  EXPECT_EQ(StateFileToRead("QOR_TEX.ini", (base / "data").string()), UserStateFile("QOR_TEX.ini"));

  // a relative XDG_CONFIG_HOME is not a place: the home's .config is
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    EXPECT_EQ(UserStateFolder(), (fs::path(home) / ".config" / "qorvant").string());
  }

  if (saved != nullptr) ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
}  // namespace qor
