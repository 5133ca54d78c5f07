// Help for External Libraries: the help files of the loaded libraries (sorted, each once, routines without
// one left out), their menu captions, the item's state, and the help window that shows one.
#include "shell/library_help_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "commands/library_help.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "driver/equation_library.h"
#include "shell/command_actions.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

namespace fs = std::filesystem;

// Writes small libraries and help files into a temporary folder, loads them into the engine and
// checks what the Help menu offers for them. The loader's lists of files and origins are globals,
// so the fixture empties them before and after a test; otherwise one test's entries would show up
// in the next. A library's path goes from Write to Load, and the outcome is read back through
// LibraryHelpFiles, the menu item and the help window.
class LibraryHelpTest : public ::testing::Test {
 protected:
  // The application object must exist before SetUp builds the main window, as Qt widgets need one.
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    // The process id keeps test processes running side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("qor_library_help_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    window_ = std::make_unique<TQOR_D>();
  }
  void TearDown() override {
    // Scripted steps hold references to a test's local variables, so no runner may outlive the
    // test.
    SetModalRunner({});
    window_.reset();
    ReleaseExternalRoutines();
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the \r\n as given, and the temporary stream closes with this statement, so
    // the file is complete before its path is used.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  void Load(const std::string& path) {
    // The error number is global; cleared first, a nonzero value afterwards comes from this load.
    ErrorNumber = 0;
    LoadLibraryFile(path, true);
    ASSERT_EQ(ErrorNumber, 0) << MessageText;
  }
  bool ItemEnabled() {
    // The enabled state is only brought up to date by a refresh. A missing item counts as off.
    RefreshMenuState(*window_->menuBar(), window_->Registry());
    QAction* item = MenuAction(*window_->menuBar(), "Help.ExternalLibraries");
    return item != nullptr && item->isEnabled();
  }

  platform::HeadlessState* headless_ = nullptr;
  fs::path dir_;
  std::unique_ptr<TQOR_D> window_;
};

TEST(LibraryHelpNames, CaptionsAndNamesOfHelpFiles) {
  struct TCase {
    const char* file;
    const char* caption;
    const char* name;
  } cases[] = {
      {"/lib/Halves.htm", "Halves", "/lib/Halves.htm"},
      {"C:\\USERLIB\\STEAM.HLP", "STEAM", "C:\\USERLIB\\STEAM.HLP"},
      {"/lib/R&D notes.HTM", "R&D notes", "/lib/RD notes.HTM"},
      {"/lib/readme.txt", "readme.txt", "/lib/readme.txt"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(commands::LibraryHelpCaption(c.file), c.caption) << c.file;
    EXPECT_EQ(commands::LibraryHelpFileName(c.file), c.name) << c.file;
  }
}

TEST_F(LibraryHelpTest, TheItemFollowsTheLoadedHelpFilesAndShowsTheChosenOne) {
  // a library without a help file: "$", not listed
  Load(Write("Plain.lib", "FUNCTION PLAIN(x)\r\n  PLAIN := x\r\nEND\r\n"));
  EXPECT_TRUE(commands::LibraryHelpFiles().empty());
  EXPECT_FALSE(ItemEnabled());
  // a library with an HTML help file next to it
  Write("Halves.htm", "<html><body><h1>Halves</h1><p>HALF(x) is x/2.</p></body></html>");
  Load(Write("Halves.lib", "FUNCTION HALF(x)\r\n  HALF := x/2\r\nEND\r\n\r\nFUNCTION QUARTER(x)\r\n  QUARTER := x/4\r\nEND\r\n"));
  const std::vector<std::string> files = commands::LibraryHelpFiles();
  ASSERT_EQ(files.size(), 1u);  // two routines, one help file
  EXPECT_EQ(fs::path(files[0]).filename(), "Halves.htm");
  EXPECT_TRUE(ItemEnabled());

  // the item's menu lists it; choosing it shows the file
  QString shown, title;
  std::vector<TStep> steps = {[&shown, &title](QDialog& d) -> int {
    auto& help = dynamic_cast<TLibraryHelpDlg&>(d);
    shown = help.Browser()->toPlainText();
    title = help.windowTitle();
    return QDialog::Rejected;
  }};
  RunScriptedDialogs(steps);
  QStringList listed;
  // Queued before the command runs, because the popup menu holds control until it closes; the
  // timer fires inside its event loop. Without a popup, listed stays empty and the comparison
  // below fails.
  QTimer::singleShot(0, [&listed] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* a : menu->actions()) listed << a->text();
    if (!menu->actions().isEmpty()) menu->actions().front()->trigger();
    menu->close();
  });
  window_->RunCommand("Help.ExternalLibraries");
  EXPECT_EQ(listed, QStringList{QStringLiteral("Halves")});
  // An empty list means the scripted step was used, so the help dialog did open.
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(shown.contains(QStringLiteral("HALF(x) is x/2."))) << shown.toStdString();
  EXPECT_EQ(title, QStringLiteral("Help for Halves"));
}

TEST_F(LibraryHelpTest, HelpFilesThatCannotBeShownSaySo) {
  headless_->boxes.clear();
  ShowLibraryHelp(window_.get(), (dir_ / "Gone.htm").string());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "File " + (dir_ / "Gone.htm").string() + " was not found.");
  headless_->boxes.clear();
  // This file does not exist either, yet the message is about WinHelp: the ending is judged before
  // the file is looked for.
  ShowLibraryHelp(window_.get(), (dir_ / "OLD.HLP").string());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("WinHelp"), std::string::npos) << headless_->boxes[0].text;
}

}  // namespace
}  // namespace qor::shell
