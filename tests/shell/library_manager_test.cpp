// The library manager behind Function Information's Auto Load: LibraryManager.txt as a check list (every
// line checked, lines that are no entry reported and kept), written back whole on OK, and the list applied
// to the running program: equation libraries, single-routine libraries and the textbook menu unloaded and
// loaded again, driven by mouse clicks on the dialogs.
#include "commands/library_manager.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "commands/function_info.h"
#include "commands/library_help.h"
#include "core/external_routines.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/textbook_scan.h"
#include "driver/equation_library.h"
#include "printing/print_select.h"
#include "shell/equation_form.h"
#include "shell/function_info_dialog.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/textbook_menus.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A click on the text of a list line (away from its check box).
void ClickLineText(QListWidget* list, int row) {
  QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
}

class LibraryManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    ResetIncludesLibraries = true;
    ResetProblem();
    ResetIncludesLibraries = false;
    savedProgramFolder_ = ProgramFolder;
    savedManager_ = LibraryManagerInUse;
    program_ = fs::temp_directory_path() / ("qor_library_manager_" + std::to_string(::getpid()));
    fs::remove_all(program_);
    userlib_ = program_ / "USERLIB";
    fs::create_directories(userlib_ / "Books");
    ProgramFolder = program_.string();
    FolderList = {"", "", ""};
    headless_->boxes.clear();
    // the user's own list goes to the user's configuration folder, here one of the test's own
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (program_ / "config").c_str(), 1);
    own_ = program_ / "config" / "qorvant" / "LibraryManager.txt";
  }
  void TearDown() override {
    SetModalRunner({});
    headless_->advancePerRead = 0;
    window_.reset();
    ReleaseExternalRoutines();
    ResetIncludesLibraries = true;
    ResetProblem();
    ResetIncludesLibraries = false;
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    StartupTextbookFiles.clear();
    TextbookFilesFound.clear();
    ProgramFolder = savedProgramFolder_;
    LibraryManagerInUse = savedManager_;
    if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(program_, ec);
  }
  std::string Prefix() const { return (userlib_ / "").string(); }
  // Options > Function Info; a click on the library category and on Auto Load; in the chooser a click on
  // `which` ("All" or "None") and OK. listed gets the chooser's lines, shownBefore the example text the
  // category showed before Auto Load.
  void AutoLoad(const char* which, std::vector<std::string>* listed, std::string* shownBefore = nullptr) {
    std::vector<TStep> steps;
    steps.push_back([shownBefore](QDialog& d) {
      auto& info = dynamic_cast<TFuncInfoDlg&>(d);
      info.show();
      EXPECT_TRUE(info.Radio[3]->isEnabled());
      QTest::mouseClick(info.Radio[3], Qt::LeftButton);
      EXPECT_EQ(info.Category(), 3);
      if (shownBefore != nullptr) *shownBefore = info.Example->text().toStdString();
      EXPECT_FALSE(info.AutoLoadBtn->isHidden());
      QTest::mouseClick(info.AutoLoadBtn, Qt::LeftButton);
      EXPECT_EQ(info.Category(), 3);
      info.hide();
      return static_cast<int>(QDialog::Rejected);
    });
    steps.push_back([which, listed](QDialog& d) {
      auto& chooser = dynamic_cast<printing::TPrintSelectDlg&>(d);
      chooser.show();
      for (int i = 0; i < chooser.ListBox->count(); ++i) listed->push_back(chooser.ListBox->item(i)->text().toStdString());
      QTest::mouseClick(std::string(which) == "None" ? chooser.NoneButton : chooser.AllButton, Qt::LeftButton);
      QTest::mouseClick(chooser.OKBtn, Qt::LeftButton);
      return chooser.result();
    });
    RunScriptedDialogs(steps);
    window_->RunCommand("Options.FunctionInfo");
    EXPECT_TRUE(steps.empty());
    SetModalRunner({});
  }

  platform::HeadlessState* headless_ = nullptr;
  std::string savedProgramFolder_;
  bool savedManager_ = false;
  fs::path program_;
  fs::path userlib_;
  fs::path own_;  // the user's own list
  std::optional<std::string> savedConfig_;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(LibraryManagerTest, TheChooserShowsEveryEntryReportsBadLinesAndWritesTheWholeList) {
  const std::string longLine = Prefix() + std::string(260, 'L') + ".LIB Y";
  // the list shipped in USERLIB is read while the user has none of their own
  WriteFile(userlib_ / "LibraryManager.txt",
            Prefix() + "MYLIB.LIB Y\r\n"  // under USERLIB: shown without the folder, checked
            "OTHER.DLL n\r\n"            // written by hand: lower-case flag, no folder
            "\r\n"                       // an empty line holds nothing
            "Q\r\n"                      // too short
            + Prefix() + "BROKEN.LIB Q\r\n"  // no Y or N
            + Prefix() + "NOBLANK.LIBY\r\n"  // no blank before the flag
            "/elsewhere/Abs.dlf Y\r\n"   // outside USERLIB: kept whole
            + longLine + "\r\n");
  std::vector<std::string> shown;
  printing::TPrintSelectDlg chooser(nullptr, printing::TPrintSelectDlg::ModeLibraries);
  EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Indicate files in \\USERLIB that automatically load"));
  for (int i = 0; i < chooser.ListBox->count(); ++i) shown.push_back(chooser.ListBox->item(i)->text().toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"/elsewhere/Abs.dlf", "MYLIB.LIB", "OTHER.DLL"}));
  EXPECT_EQ(chooser.Checks(), (std::vector<bool>{true, true, false}));
  // the four lines that are no entry are reported by their numbers (not the empty line 3)
  ASSERT_EQ(headless_->boxes.size(), 1u);
  const std::string report = headless_->boxes[0].text;
  for (const char* line : {"Lines 4, 5, 6 and 8 of LibraryManager.txt are not"})
    EXPECT_NE(report.find(line), std::string::npos) << line << " in " << report;

  // a click on a line's text toggles it; OK writes every entry with the folder, then the kept lines
  chooser.show();
  ClickLineText(chooser.ListBox, 2);
  ClickLineText(chooser.ListBox, 1);
  EXPECT_EQ(chooser.Checks(), (std::vector<bool>{true, false, true}));
  const std::string shipped = ReadText(userlib_ / "LibraryManager.txt");
  QTest::mouseClick(chooser.OKBtn, Qt::LeftButton);
  EXPECT_TRUE(chooser.LibrariesSaved);
  EXPECT_EQ(chooser.ResultState, printing::SelectionNone);
  EXPECT_EQ(ReadText(userlib_ / "LibraryManager.txt"), shipped) << "the shipped list is never written";
  EXPECT_EQ(ReadText(own_),
            "/elsewhere/Abs.dlf Y\r\n" + Prefix() + "MYLIB.LIB N\r\n" + Prefix() + "OTHER.DLL Y\r\n" + "Q\r\n" +
                Prefix() + "BROKEN.LIB Q\r\n" + Prefix() + "NOBLANK.LIBY\r\n" + longLine + "\r\n");
}

TEST_F(LibraryManagerTest, AMissingListIsEmptyAndAnUnreadableOneIsNeverReplaced) {
  {
    printing::TPrintSelectDlg chooser(nullptr, printing::TPrintSelectDlg::ModeLibraries);
    EXPECT_EQ(chooser.ListBox->count(), 0);
    EXPECT_TRUE(headless_->boxes.empty());
    chooser.OKBtnClick();
    EXPECT_TRUE(chooser.LibrariesSaved);
    EXPECT_EQ(ReadText(own_), "");
  }
  // a folder where the shipped list should be, while the user has none of their own: reported, and OK is off
  fs::remove(own_);
  fs::create_directories(userlib_ / "LibraryManager.txt");
  printing::TPrintSelectDlg chooser(nullptr, printing::TPrintSelectDlg::ModeLibraries);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("LibraryManager.txt"), std::string::npos) << headless_->boxes[0].text;
  EXPECT_FALSE(chooser.OKBtn->isEnabled());
  EXPECT_TRUE(fs::is_directory(userlib_ / "LibraryManager.txt"));
}

TEST_F(LibraryManagerTest, AutoLoadUnloadsAndLoadsLibrariesAndTheTextbookMenu) {
  WriteFile(userlib_ / "Twice.lib",
            "FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\nFUNCTION HALF(x)\r\n  HALF := x/2\r\nEND\r\n");
  WriteFile(userlib_ / "Twice.htm", "<p>twice</p>");
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "EXTSQ.dlf", userlib_ / "EXTSQ.dlf");
  WriteFile(userlib_ / "Books" / "Book.txb", "Book\r\n1\r\nhead\r\n\r\n\r\n\r\n>Chapter 1\r\nP|p.qor|\r\n");
  headless_->advancePerRead = 60000;  // the progress window's wait after a solve ends at once
  window_ = StartMainWindow(ParseCommandLine({}), program_.string());
  QApplication::processEvents();
  ASSERT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  TTextbookMenus* textbook = TextbookMenusOf(*window_);
  ASSERT_NE(textbook->Menu(), nullptr);
  ASSERT_EQ(ExternalFunctions.size(), 1u);
  ASSERT_EQ(LibraryFileList.size(), 1u);
  const auto helpListed = [] {
    const std::vector<std::string> files = commands::LibraryHelpFiles();
    return std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.find("Twice.htm") != std::string::npos; });
  };
  ASSERT_TRUE(helpListed());
  TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->SetText("w = TWICE(21)\r\n");
  ASSERT_TRUE(window_->Registry().Trigger("Calculate.Solve"));
  ASSERT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;

  // Function Info > the library category > Auto Load: the chooser lists what the scan found; None, OK.
  std::vector<std::string> listed;
  AutoLoad("None", &listed);
  EXPECT_EQ(listed, (std::vector<std::string>{"BOOKS/BOOK.TXB", "EXTSQ.DLF", "TWICE.LIB"}));
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  EXPECT_EQ(ReadText(own_),
            Prefix() + "BOOKS/BOOK.TXB N\r\n" + Prefix() + "EXTSQ.DLF N\r\n" + Prefix() + "TWICE.LIB N\r\n");
  EXPECT_TRUE(ExternalFunctions.empty());
  EXPECT_EQ(textbook->Menu(), nullptr);
  EXPECT_EQ(textbook->TextBookFile(), "");
  ASSERT_EQ(LibraryFileList.size(), 1u);
  EXPECT_EQ(LibraryFileList[0].back(), '~');
  EXPECT_FALSE(helpListed());
  EXPECT_FALSE(EquationLibraryLoaded((userlib_ / "Twice.lib").string()));
  // the user's equations stay; the routine is gone, so the solve fails
  EXPECT_EQ(memo->Text(), "w = TWICE(21)\r\n");
  window_->Registry().Trigger("Calculate.Solve");
  EXPECT_FALSE(headless_->boxes.empty());
  headless_->boxes.clear();

  // All, OK: everything is back, the library's entry without its mark. The library category is still
  // there to be chosen although none of its routines is loaded: Auto Load lives in it.
  listed.clear();
  std::string shown;
  AutoLoad("All", &listed, &shown);
  EXPECT_EQ(shown, "There are no QOR library files.");
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  EXPECT_EQ(ExternalFunctions.size(), 1u);
  ASSERT_NE(textbook->Menu(), nullptr);
  EXPECT_EQ(textbook->Menu()->title(), QStringLiteral("Book"));
  ASSERT_EQ(LibraryFileList.size(), 1u);
  EXPECT_NE(LibraryFileList[0].back(), '~');
  EXPECT_TRUE(helpListed());
  ASSERT_TRUE(window_->Registry().Trigger("Calculate.Solve"));
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
}

TEST_F(LibraryManagerTest, LibrariesThatDoNotLoadAtStartCanBeLoadedThroughAutoLoad) {
  WriteFile(userlib_ / "Twice.lib",
            "FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\nFUNCTION HALF(x)\r\n  HALF := x/2\r\nEND\r\n");
  WriteFile(userlib_ / "LibraryManager.txt", Prefix() + "TWICE.LIB N\r\n");
  headless_->advancePerRead = 60000;  // the progress window's wait after a solve ends at once
  window_ = StartMainWindow(ParseCommandLine({}), program_.string());
  QApplication::processEvents();
  ASSERT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  ASSERT_TRUE(LibraryFileList.empty());
  ASSERT_FALSE(commands::LibraryRoutinesAvailable());
  std::vector<std::string> listed;
  std::string shown;
  AutoLoad("All", &listed, &shown);
  EXPECT_EQ(listed, (std::vector<std::string>{"TWICE.LIB"}));
  EXPECT_EQ(shown, "There are no QOR library files.");
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  EXPECT_EQ(ReadText(own_), Prefix() + "TWICE.LIB Y\r\n");
  EXPECT_TRUE(commands::LibraryRoutinesAvailable());
  window_->Equations()->Memo()->SetText("w = TWICE(21)\r\n");
  ASSERT_TRUE(window_->Registry().Trigger("Calculate.Solve"));
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
}

}  // namespace
}  // namespace qor::shell
