/*
 * Chooses the path of a settings file, preferring the user's folder over the shipped one. Each
 * call works the folder out again from the environment, and an empty string stands for failure
 * throughout.
 */
#include "core/user_state.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/services.h"

namespace fs = std::filesystem;

namespace qor {

std::string UserStateFolder() {
  fs::path base;
  // A relative or empty XDG_CONFIG_HOME is ignored and HOME is tried instead.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = fs::path(home) / ".config";
  } else {
    return {};
  }
  const fs::path folder = base / "qorvant";
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Tests the result itself, so a plain file in the folder's place also counts as failure.
  if (!fs::is_directory(folder, ec)) return {};
  return folder.string();
}

std::string UserStateFile(const std::string& name) {
  const std::string folder = UserStateFolder();
  if (folder.empty()) return {};
  return (fs::path(folder) / name).string();
}

std::string StateFileToRead(const std::string& name, const std::string& shippedFolder) {
  std::error_code ec;
  if (const std::string own = UserStateFile(name); !own.empty() && fs::is_regular_file(own, ec)) return own;
  if (shippedFolder.empty()) return {};
  return FindFileNoCase(shippedFolder, name);
}

}  // namespace qor
