// Default Variable Information: OK gives the changed rows to the variables that exist (and to new ones),
// records DEFVARINFO lines, Cancel puts the table back, bad entries are refused, and .DVI files round-trip
// while damaged ones are refused whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include "commands/default_var_info.h"
#include "core/error_state.h"
#include "core/file_dialogs.h"
#include "core/user_state.h"
#include "files/defaults_file.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "settings_dialogs/default_info_dialog.h"
#include "../program_mode_for_tests.h"
#include "../shell/shell_test_support.h"

namespace qor {
namespace {

using settings_dialogs::TDVarInfoDlg;

int RowOf(char letter) { return letter - 'A'; }

class DefaultInfoDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    test_support::SetProgramSilent(false);
    headless_->boxes.clear();
    SetMacroRecorder(&recorder_);
    DefaultVarInfo = InitialDefaultVarInfo();
    folder_ = std::filesystem::temp_directory_path() / ("qor_dvi_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    RecordingMacro = false;
    SetMacroRecorder(nullptr);
    DefaultVarInfo = InitialDefaultVarInfo();
    std::filesystem::remove_all(folder_);
  }
  void Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    ErrorNumber = 0;
    CompileAndSolve(false, commands::ProgramRunMode());
  }
  TVariableInfo& Var(const std::string& name) {
    for (std::int32_t k = 1; MainModule != nullptr && k <= MainModule->VariableCount; ++k)
      if (TVariableInfo* v = MainModule->Variable(k); v != nullptr && v->Name == name) return *v;
    ADD_FAILURE() << "no variable " << name;
    static TVariableInfo none;
    return none;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  THeadlessMacroRecorder recorder_;
  std::filesystem::path folder_;
};

// The dialog opens at a size that shows its headers ("First Letter", "Display", "Units") and every
// cell whole, also with long units and limits.
TEST_F(DefaultInfoDialog, HeadersAndCellsShowWholeAtTheFirstSize) {
  {
    TDVarInfoDlg dialog(nullptr);
    shell::ExpectGridShownWhole(dialog, *dialog.Grid, "Default Info");
  }
  DefaultVarInfo[static_cast<std::size_t>(RowOf('P') + 1)].Units = "kJ/kg-K";
  DefaultVarInfo[static_cast<std::size_t>(RowOf('P') + 1)].Lower = -1.2345678E+123L;
  TDVarInfoDlg dialog(nullptr);
  shell::ExpectGridShownWhole(dialog, *dialog.Grid, "Default Info with long entries");
}

TEST_F(DefaultInfoDialog, OkGivesOnlyTheChangedFieldsToTheVariablesOfThatLetter) {
  Solve("t1 = 2\nT2 = t1 + 1\nx = 3\n");
  ASSERT_EQ(ErrorNumber, 0);
  Var("t1").Guess = 5;
  Var("T2").Units = "m";
  Var("x").Guess = 7;
  RecordingMacro = true;
  {
    TDVarInfoDlg dialog(nullptr);
    EXPECT_TRUE(dialog.EnterCell(RowOf('T'), TDVarInfoDlg::ColGuess, "300"));
    dialog.SetRowStyle(RowOf('P'), StyleHidden);
    EXPECT_TRUE(dialog.EnterCell(RowOf('X'), TDVarInfoDlg::ColLower, "-inf"));
    EXPECT_TRUE(dialog.EnterCell(RowOf('X'), TDVarInfoDlg::ColUnits, "kPa"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // Both letter cases of T take the new guess, even over a guess the user set; the units of T2 stay.
  EXPECT_EQ(Var("t1").Guess, 300);
  EXPECT_EQ(Var("T2").Guess, 300);
  EXPECT_EQ(Var("T2").Units, "m");
  // X: only units changed (the lower limit stayed -infinity); its guess stays.
  EXPECT_EQ(Var("x").Guess, 7);
  EXPECT_EQ(Var("x").Units, "kPa");
  EXPECT_EQ(DefaultVarInfo[20].Guess, 300);
  ASSERT_EQ(recorder_.Lines.size(), 3u);
  EXPECT_EQ(recorder_.Lines[0], "DEFVARINFO P   DISPLAY=H0");
  EXPECT_EQ(recorder_.Lines[1], "DEFVARINFO T  GUESS=300");
  EXPECT_EQ(recorder_.Lines[2], "DEFVARINFO X  UNITS='kPa'");

  // A variable created afterwards takes the new defaults of its letter.
  Solve("t1 = 2\nT2 = t1 + 1\nx = 3\nxnew = 4\n");
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Var("xnew").Units, "kPa");

  // Changing nothing changes no variable and records nothing.
  recorder_.Lines.clear();
  Var("t1").Guess = 5;
  {
    TDVarInfoDlg dialog(nullptr);
    dialog.accept();
  }
  EXPECT_TRUE(recorder_.Lines.empty());
  EXPECT_EQ(Var("t1").Guess, 5);
}

TEST_F(DefaultInfoDialog, CancelAndBadEntriesLeaveTheTableAsItWas) {
  Solve("a = 1\n");
  ASSERT_EQ(ErrorNumber, 0);
  const TDefaultVarInfoBlock before = DefaultVarInfo;
  {
    TDVarInfoDlg dialog(nullptr);
    dialog.EnterCell(RowOf('A'), TDVarInfoDlg::ColGuess, "12");
    dialog.EnterCell(RowOf('A'), TDVarInfoDlg::ColUnits, "kg");
    dialog.SetRowDigits(RowOf('A'), 6);
    dialog.reject();
  }
  EXPECT_EQ(DefaultVarInfo, before);
  EXPECT_EQ(Var("a").Guess, 1);

  TDVarInfoDlg dialog(nullptr);
  struct Case {
    int column;
    const char* text;
    bool message;  // refused with the limits message (else the cell waits for a number)
  };
  const Case cases[] = {
      {TDVarInfoDlg::ColGuess, "twelve", false},
      {TDVarInfoDlg::ColLower, "abc", false},
      {TDVarInfoDlg::ColLower, "5", true},    // above the guess 1
      {TDVarInfoDlg::ColUpper, "-5", true},   // below the guess 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    headless_->boxes.clear();
    EXPECT_FALSE(dialog.EnterCell(RowOf('B'), c.column, c.text));
    EXPECT_EQ(DefaultVarInfo, before);
    EXPECT_EQ(headless_->boxes.size(), c.message ? 1u : 0u);
    EXPECT_EQ(dialog.HasPendingCell(), !c.message);
    if (!c.message) {
      // OK keeps the dialog open while a cell waits for a number; a number then clears it.
      dialog.accept();
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(dialog.EnterCell(RowOf('B'), c.column, "0"));
      EXPECT_FALSE(dialog.HasPendingCell());
      EXPECT_TRUE(dialog.EnterCell(RowOf('B'), c.column, c.column == TDVarInfoDlg::ColGuess ? "1" : "-inf"));
    }
  }
  dialog.reject();
  EXPECT_EQ(DefaultVarInfo, before);
}

TEST_F(DefaultInfoDialog, DviFilesRoundTripAndDamagedFilesAreRefusedWhole) {
  Solve("g = 1\n");
  ASSERT_EQ(ErrorNumber, 0);
  const std::string file = Path("mine.dvi");
  {
    TDVarInfoDlg dialog(nullptr);
    dialog.EnterCell(RowOf('G'), TDVarInfoDlg::ColGuess, "9.81");
    dialog.EnterCell(RowOf('G'), TDVarInfoDlg::ColUnits, "m/s^2");
    dialog.SetRowStyle(RowOf('Z'), StyleFixed);
    dialog.SetRowDigits(RowOf('Z'), 2);
    dialog.EnterCell(RowOf('Z'), TDVarInfoDlg::ColUpper, "100");
    ASSERT_TRUE(dialog.StoreFile(file));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // Store also applied the rows to the existing variables.
  EXPECT_EQ(Var("g").Units, "m/s^2");
  EXPECT_EQ(DefaultVarInfoFileName, file);
  const TDefaultVarInfoBlock stored = DefaultVarInfo;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 11u + 26u * 64u);
  EXPECT_EQ(bytes.substr(0, 11), std::string("\x05" "DVI_1\0\0\0\0\0", 11));
  EXPECT_EQ(bytes, commands::DviFileBytes(stored));

  DefaultVarInfo = InitialDefaultVarInfo();
  {
    TDVarInfoDlg dialog(nullptr);
    ASSERT_TRUE(dialog.LoadFile(file));
    EXPECT_EQ(DefaultVarInfo, stored);
    // Cancel after Load puts back the table the dialog opened with.
    dialog.reject();
  }
  EXPECT_EQ(DefaultVarInfo, InitialDefaultVarInfo());

  // Damaged files: the message names the file, and nothing of the file is taken.
  std::string badStyle = bytes;
  badStyle[11 + 3 * 64 + 30] = 7;  // row D: no such style
  std::string badHeader = bytes;
  badHeader[1] = 'X';
  const struct {
    const char* name;
    std::string content;
  } damaged[] = {{"short.dvi", bytes.substr(0, 1000)}, {"header.dvi", badHeader}, {"style.dvi", badStyle}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    const std::string path = Path(d.name);
    std::ofstream(path, std::ios::binary) << d.content;
    headless_->boxes.clear();
    TDVarInfoDlg dialog(nullptr);
    EXPECT_FALSE(dialog.LoadFile(path));
    EXPECT_EQ(DefaultVarInfo, InitialDefaultVarInfo());
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_NE(headless_->boxes[0].text.find(d.name), std::string::npos) << headless_->boxes[0].text;
    dialog.reject();
  }
  // A file that cannot be written keeps the dialog open and the table as edited.
  {
    TDVarInfoDlg dialog(nullptr);
    dialog.EnterCell(RowOf('H'), TDVarInfoDlg::ColGuess, "2");
    headless_->boxes.clear();
    EXPECT_FALSE(dialog.StoreFile(Path("no_such_folder/x.dvi")));
    EXPECT_EQ(headless_->boxes.size(), 1u);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.reject();
  }
  EXPECT_EQ(DefaultVarInfo, InitialDefaultVarInfo());
}

// The defaults the program ships with lie in its own folder, which an installed copy cannot write: Store
// proposes the user's own QOR_DFLT.DVI in the configuration folder, and the next start reads that one in
// place of the shipped one. A file the user loaded from elsewhere is proposed as it is.
TEST_F(DefaultInfoDialog, StoreProposesTheUsersOwnCopyWhichTheNextStartReads) {
  const std::string savedFolder = ProgramFolder;
  ProgramFolder = folder_.string();
  TDefaultVarInfoBlock shipped = InitialDefaultVarInfo();
  shipped[RowOf('P')].Guess = 100;
  ASSERT_TRUE(commands::WriteDviFile(Path("QOR_DFLT.DVI"), shipped));
  ReadDefaultVarInfo();
  EXPECT_EQ(DefaultVarInfo[RowOf('P')].Guess, 100);
  const std::string own = UserStateFile("QOR_DFLT.DVI");
  ASSERT_FALSE(own.empty());

  const struct {
    const char* read;  // the file the dialog's name stands for
    std::string proposed;
  } cases[] = {{"QOR_DFLT.DVI", own}, {"mine/elsewhere.dvi", Path("mine/elsewhere.dvi")}};
  std::filesystem::create_directories(folder_ / "mine");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    DefaultVarInfoFileName = Path(c.read);
    THeadlessFileDialogs& dialogs = InstallHeadlessFileDialogs();
    TDVarInfoDlg dialog(nullptr);
    dialog.StoreBtn->click();
    ASSERT_EQ(dialogs.Requests.size(), 1u);
    EXPECT_EQ(dialogs.Requests[0].InitialName, c.proposed);
    dialog.reject();
  }

  TDefaultVarInfoBlock mine = InitialDefaultVarInfo();
  mine[RowOf('P')].Guess = 300;
  ASSERT_TRUE(commands::WriteDviFile(own, mine));
  DefaultVarInfo = InitialDefaultVarInfo();
  ReadDefaultVarInfo();
  EXPECT_EQ(DefaultVarInfo[RowOf('P')].Guess, 300);
  EXPECT_EQ(DefaultVarInfoFileName, own);
  ProgramFolder = savedFolder;
}

}  // namespace
}  // namespace qor
