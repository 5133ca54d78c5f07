// The textbook files of the start-up library scan: the first .TXB of each scanned folder, the choice
// among several when LibraryManager.txt is not in use (Cancel leaves no menu), and the list's " N" and
// " Y" lines when it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <QListWidget>
#include <QMenu>

#include "core/external_routines.h"
#include "core/program_settings.h"
#include "core/textbook_scan.h"
#include "shell/main_window.h"
#include "shell/textbook_menus.h"
#include "shell_test_support.h"

namespace fs = std::filesystem;

namespace qor::shell {
namespace {

class TextbookStartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    savedProgramFolder_ = ProgramFolder;
    savedManager_ = LibraryManagerInUse;
    program_ = fs::temp_directory_path() / ("qor_textbook_start_" + std::to_string(::getpid()));
    userlib_ = program_ / "USERLIB";
    fs::create_directories(userlib_ / "Thermo");
    fs::create_directories(userlib_ / "Fluids");
    fs::create_directories(userlib_ / "skip.me");
    // the top folder holds two: only the first of a folder counts
    Book(userlib_ / "Alpha.txb", "Alpha Book");
    Book(userlib_ / "Beta.txb", "Beta Book");
    Book(userlib_ / "Thermo" / "Thermo.txb", "Thermo Book");
    Book(userlib_ / "Fluids" / "Fluids.TXB", "Fluids Book");
    // a folder with a dot in its name is not scanned
    Book(userlib_ / "skip.me" / "Hidden.txb", "Hidden Book");
    window_ = std::make_unique<TQOR_D>();
    // the user's own library list goes to a configuration folder of the test's own
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (program_ / "config").c_str(), 1);
  }
  void TearDown() override {
    SetModalRunner({});
    window_.reset();
    ProgramFolder = savedProgramFolder_;
    LibraryManagerInUse = savedManager_;
    if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    StartupTextbookFiles.clear();
    TextbookFilesFound.clear();
    std::error_code ec;
    fs::remove_all(program_, ec);
  }
  static void Book(const fs::path& path, const std::string& caption) {
    std::ofstream(path, std::ios::binary) << caption << "\r\n1\r\nhead\r\n\r\n\r\n\r\n>Chapter 1\r\nP|p.qor|\r\n";
  }
  QString MenuTitle() {
    QMenu* menu = TextbookMenusOf(*window_)->Menu();
    return menu == nullptr ? QString() : menu->title();
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  platform::HeadlessState* headless_ = nullptr;
  std::string savedProgramFolder_;
  bool savedManager_ = false;
  std::optional<std::string> savedConfig_;
  fs::path program_;
  fs::path userlib_;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(TextbookStartupTest, SeveralFilesWithoutTheListOfferTheChoice) {
  LibraryManagerInUse = false;
  StartupTextbookFiles.clear();
  TextbookFilesFound.clear();
  ASSERT_TRUE(LoadLibraryFolder(userlib_.string()));
  // the top folder first, then its subfolders, each with its first file
  const std::vector<std::string> expected = {(userlib_ / "Alpha.txb").string(),
                                             (userlib_ / "Fluids" / "Fluids.TXB").string(),
                                             (userlib_ / "Thermo" / "Thermo.txb").string()};
  EXPECT_EQ(TextbookFilesFound, expected);
  EXPECT_EQ(StartupTextbookFiles, expected);

  // Cancel: no textbook menu at all
  std::vector<TStep> steps = {[](QDialog& dialog) {
    auto& choice = dynamic_cast<TSelTXB&>(dialog);
    EXPECT_EQ(choice.windowTitle(), QStringLiteral("Select .TXB file"));
    EXPECT_EQ(choice.List()->count(), 3);
    EXPECT_EQ(choice.List()->item(0)->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(choice.List()->item(1)->text(), QStringLiteral("Fluids"));
    EXPECT_EQ(choice.List()->currentRow(), 2);  // the last one found
    return static_cast<int>(QDialog::Rejected);
  }};
  RunScriptedDialogs(steps);
  TextbookMenusOf(*window_)->LoadFoundAtStartup(true);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(TextbookMenusOf(*window_)->Menu(), nullptr);
  EXPECT_TRUE(TextbookFilesFound.empty());
  EXPECT_TRUE(StartupTextbookFiles.empty());

  // OK with another file chosen: that file's menu
  ASSERT_TRUE(LoadLibraryFolder(userlib_.string()));
  steps = {[](QDialog& dialog) {
    auto& choice = dynamic_cast<TSelTXB&>(dialog);
    choice.List()->setCurrentRow(1);
    return static_cast<int>(QDialog::Accepted);
  }};
  TextbookMenusOf(*window_)->LoadFoundAtStartup(true);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(MenuTitle(), QStringLiteral("Fluids Book"));
  EXPECT_EQ(TextbookMenusOf(*window_)->TextBookFile(), (userlib_ / "Fluids" / "Fluids.TXB").string());

  // without the choice (a start without the About box) the last one found keeps its menu
  ASSERT_TRUE(LoadLibraryFolder(userlib_.string()));
  TextbookMenusOf(*window_)->LoadFoundAtStartup(false);
  EXPECT_EQ(MenuTitle(), QStringLiteral("Thermo Book"));
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(TextbookStartupTest, TheLibraryListDecidesAndGetsItsLines) {
  ProgramFolder = program_.string();
  const std::string thermo = (userlib_ / "Thermo" / "Thermo.txb").string();
  std::ofstream(userlib_ / "LibraryManager.txt", std::ios::binary) << thermo << " N\r\n";
  ReadExternals();
  ASSERT_TRUE(LibraryManagerInUse);
  // no choice with the list: the files not refused make their menus in turn
  EXPECT_TRUE(TextbookFilesFound.empty());
  const std::vector<std::string> expected = {(userlib_ / "Alpha.txb").string(),
                                             (userlib_ / "Fluids" / "Fluids.TXB").string()};
  EXPECT_EQ(StartupTextbookFiles, expected);
  int shown = 0;
  std::vector<TStep> steps;
  RunScriptedDialogs(steps, &shown);
  TextbookMenusOf(*window_)->LoadFoundAtStartup(true);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(MenuTitle(), QStringLiteral("Fluids Book"));
  // the refused file keeps its line; the loaded ones get upper-case " Y" lines
  // written to the user's own list; the shipped one stays as it was
  EXPECT_EQ(ReadText(userlib_ / "LibraryManager.txt"), thermo + " N\r\n");
  const std::string list = ReadText(program_ / "config" / "qorvant" / "LibraryManager.txt");
  EXPECT_NE(list.find(thermo + " N\r\n"), std::string::npos) << list;
  for (const std::string& file : expected) {
    std::string upper = file;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(list.find(upper + " Y\r\n"), std::string::npos) << list;
  }
  EXPECT_EQ(list.find("BETA.TXB"), std::string::npos) << list;
}

}  // namespace
}  // namespace qor::shell
