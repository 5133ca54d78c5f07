// The solution text file: its lines, the variables it lists in user and in silent runs, replacing and
// appending, and write failures.
#include "files/solution_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/display_attributes.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

class SolutionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    neighbours_ = StartEngine(options).Neighbours;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    MacroWindowRunning = OpenProblemSolution.UncertaintyResult = false;
    dir_ = fs::temp_directory_path() / ("qor_solution_file_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    test_support::SetProgramSilent(false);
    MacroWindowRunning = OpenProblemSolution.UncertaintyResult = false;
    Preferences = InitialPreferences();
    ErrorNumber = 0;
    fs::remove_all(dir_);
  }
  void Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    ASSERT_FALSE(CompileAndSolve(false, commands::ProgramRunMode()).Failed()) << ErrorNumber;
  }
  static TVariableInfo& Var(const std::string& name) {
    return *MainModule->Variable(LookupVariable(*MainModule, name));
  }
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  THeadlessNeighbours* neighbours_ = nullptr;
  fs::path dir_;
};

TEST_F(SolutionFileTest, LinesShowNameValueAndUnits) {
  Solve("T = 25\r\nx = 3\r\nname$ = 'pump'\r\nlabel$ = 'kPa'\r\np = 101.3\r\n"
        "a_rather_long_variable_name_xy = 1");
  Var("T").Format = {StyleFixed, 2};
  Var("T").Units = "C";
  Var("x").Units = "";
  Var("p").Format = {StyleFixed, 1};
  Var("p").Units = "label$";  // units naming a string variable show its text
  EXPECT_EQ(SolutionFileText(commands::ProgramRunMode()),
            "a_rather_long_variable_name_xy=1 \r\n"
            "label$=kPa \r\n"
            "name$=pump \r\n"
            "p=101.3 [kPa]\r\n"
            "T=25.00 [C]\r\n"
            "x=3 \r\n"
            "\r\n");
}

// A variable the solve left without a value reads as not set, in the variable's own format too.
TEST_F(SolutionFileTest, AValueNeverSetReadsAsNotSet) {
  Solve("x = 3\r\ny = 2*x\r\n");
  Var("y").Value = NoValue;
  Var("y").Format = {StyleFixed, 2};
  Var("y").Units = "m";
  EXPECT_EQ(SolutionFileText(commands::ProgramRunMode()), "x=3 \r\ny=???? [m]\r\n\r\n");
}

TEST_F(SolutionFileTest, HiddenAndArrayVariables) {
  Solve("a = 1\r\nb = 2\r\nc[1] = 3\r\nc[2] = 4");
  Var("c[1]").ArrayRow = 1;  // as the Arrays table numbers them
  Var("c[2]").ArrayRow = 2;
  Var("b").DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(2, 0, HighlightHidden, 0));
  struct Case {
    bool silent, macroWindow, arraysWindow, uncertainty;
    const char* text;
  };
  const Case cases[] = {
      {false, false, false, false, "a=1 \r\nc[1]=3 \r\nc[2]=4 \r\n\r\n"},        // a user command: b hidden
      {true, false, false, false, "a=1 \r\nb=2 \r\nc[1]=3 \r\nc[2]=4 \r\n\r\n"},  // a macro file or DDE
      {false, true, false, false, "a=1 \r\nb=2 \r\nc[1]=3 \r\nc[2]=4 \r\n\r\n"},  // the macro window
      {false, false, true, false, "a=1 \r\n\r\n"},                                // arrays in their window
      {false, false, true, true, "a=1 \r\nc[1]=3 \r\nc[2]=4 \r\n\r\n"},          // but listed with uncertainty
  };
  for (const Case& c : cases) {
    test_support::SetProgramSilent(c.silent);
    MacroWindowRunning = c.macroWindow;
    Preferences.SetByte(TPreferences::OffUseArraysWindow, c.arraysWindow ? 1 : 0);
    OpenProblemSolution.UncertaintyResult = c.uncertainty;
    EXPECT_EQ(SolutionFileText(commands::ProgramRunMode()), c.text) << c.silent << c.macroWindow << c.arraysWindow << c.uncertainty;
  }
}

TEST_F(SolutionFileTest, ModuleInstancesShowTheirUnitName) {
  Solve("MODULE twice(x : y)\r\n  y = 2*x\r\nEND\r\nCALL twice(2 : q)");
  const std::string text = SolutionFileText(commands::ProgramRunMode());
  EXPECT_NE(text.find("twice\\1: y=4 \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("q=4 \r\n"), std::string::npos) << text;
}

TEST_F(SolutionFileTest, ReplaceAppendAndFailures) {
  Solve("T = 25");
  const fs::path file = dir_ / "out.txt";
  {
    std::ofstream(file, std::ios::binary) << "old\r\n";
  }
  ASSERT_EQ(SaveSolution(file.string(), true, commands::ProgramRunMode()), 0);
  EXPECT_EQ(ReadAll(file), "old\r\nT=25 \r\n\r\n");
  ASSERT_EQ(SaveSolution(file.string(), false, commands::ProgramRunMode()), 0);
  EXPECT_EQ(ReadAll(file), "T=25 \r\n\r\n");
  EXPECT_EQ(ErrorNumber, 0);

  // A folder that does not exist: no file, and the failure is reported.
  const fs::path missing = dir_ / "missing" / "out.txt";
  EXPECT_NE(SaveSolution(missing.string(), false, commands::ProgramRunMode()), 0);
  EXPECT_EQ(ErrorNumber, msg::TextInMessageText);
  EXPECT_FALSE(fs::exists(missing));
  ErrorNumber = 0;
  // Appending needs an existing file, and says that is what it lacks (not the folder, which is there).
  EXPECT_NE(SaveSolution((dir_ / "new.txt").string(), true, commands::ProgramRunMode()), 0);
  EXPECT_NE(ErrorNumber, 0);
  EXPECT_NE(MessageText.find("there is no such file to add to"), std::string::npos) << MessageText;
  EXPECT_FALSE(fs::exists(dir_ / "new.txt"));
  ErrorNumber = 0;
  // A target that cannot be replaced keeps what it holds.
  fs::create_directories(dir_ / "folder.txt");
  EXPECT_NE(SaveSolution((dir_ / "folder.txt").string(), false, commands::ProgramRunMode()), 0);
  EXPECT_NE(ErrorNumber, 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.txt"));
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_NE(entry.path().filename().string().rfind(".~", 0), 0u) << entry.path();  // no temporary left
}

}  // namespace
}  // namespace qor
