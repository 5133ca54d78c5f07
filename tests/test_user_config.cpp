// Linked into every test program: the program keeps a user configuration folder of its own
// (XDG_CONFIG_HOME), emptied after each test. The tests neither read nor change the lists and settings of
// the user who runs them, and no test meets what another one stored there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

void Empty(const fs::path& folder) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

class TEmptyAfterEachTest : public testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const testing::TestInfo&) override { Empty(Folder()); }
};

struct TOwnConfigFolder {
  TOwnConfigFolder() {
    std::error_code ec;
    Folder() = fs::temp_directory_path(ec) / ("qor_test_config_" + std::to_string(::getpid()));
    fs::remove_all(Folder(), ec);
    fs::create_directories(Folder(), ec);
    ::setenv("XDG_CONFIG_HOME", Folder().c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new TEmptyAfterEachTest);
  }
  ~TOwnConfigFolder() {
    std::error_code ec;
    fs::remove_all(Folder(), ec);
  }
};

const TOwnConfigFolder ownConfigFolder;

}  // namespace
