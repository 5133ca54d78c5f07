#include "commands/macro_interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "commands/headless_commands.h"
#include "core/globals.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "files/solution_file.h"
#include "tables/table_model.h"

namespace qor::commands {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class MacroInterpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    neighbours_->Editor.CharacterLimit = false;
    RegisterHeadlessCommands(registry_, neighbours_->Editor);
    run_.Registry = &registry_;
    run_.Log = &log_;
    run_.SourceName = "test.qmf";
    ErrorNumber = 0;
    SilentMode = true;
    folder_ = fs::temp_directory_path() / ("qor_macro_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = CurrentModule = nullptr;
    CurrentEquation = nullptr;
    ErrorNumber = 0;
    SilentMode = false;
    MacroWindowRunning = false;
    RecordingMacro = false;
    SetMacroRecorder(nullptr);
    fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Runs one line alone; the message it stopped with ("" when none).
  std::string RunLine(const std::string& line) {
    log_.str("");
    const TMacroOutcome outcome = RunMacroLines({line}, run_);
    return outcome.Completed ? std::string() : outcome.Message;
  }

  THeadlessNeighbours* neighbours_ = nullptr;
  TCommandRegistry registry_;
  TMacroRun run_;
  std::ostringstream log_;
  fs::path folder_;
};

TEST_F(MacroInterpreter, LinesThatStopTheRunNameTheirFault) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"FROBNICATE now", "Unrecognized command: FROBNICATE now."},
      // a blank before the ";" makes it no comment
      {"  ; remark", "Unrecognized command:   ; remark."},
      // NEW must be the whole line
      {"NEW ", "Unrecognized command: NEW ."},
      {"OPEN nowhere/missing.qor", "File nowhere/missing.qor was not found."},
      {"STOPCRIT IT many", "STOPCRIT IT needs a whole number, not 'MANY': STOPCRIT IT MANY"},
      {"STOPCRIT RES small", "STOPCRIT RES needs a number, not 'SMALL': STOPCRIT RES SMALL"},
      {"MINIMIZE nothing x", "Variable nothing does not exist."},
      {"SOLVETABLE 'T' Rows=5..2", "SOLVETABLE runs are not a range of whole numbers: 5..2: SOLVETABLE 'T' Rows=5..2"},
      {"MERGE file.txt /end", "MERGE position is not a whole number: end: MERGE file.txt /end"},
      {"SaveTable 'T' out.txt", "The macro command SAVETABLE is not built yet: the run stops here."},
      {"NewPlot Table=PAR 1", "The macro command NEWPLOT is not built yet: the run stops here."},
      {"Parametric['T',1,1]=5", "The macro command PARAMETRIC[...]= is not built yet: the run stops here."},
      {"PRINT EQU", "The macro command PRINT is not built yet: the run stops here."},
      {"Show Solution", "The macro command SHOW is not built yet: the run stops here."},
      {"COPY SolutionWindow", "The macro command COPY is not built yet: the run stops here."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.message) << c.line;
    EXPECT_NE(log_.str().find(std::string("*** Error *** ") + c.message), std::string::npos) << log_.str();
  }
}

TEST_F(MacroInterpreter, LinesThatDoNothingRaiseNoError) {
  for (const char* line : {"", "   ", "SOLVE // not now", "; a remark for the log"}) {
    EXPECT_EQ(RunLine(line), "") << line;
  }
  EXPECT_NE(log_.str().find("; a remark for the log\n"), std::string::npos);
}

TEST_F(MacroInterpreter, UnitsAndStopCriteriaSetTheirFields) {
  UnitSettings = TUnitSettings{};
  ASSERT_EQ(RunLine("UNITS C F SI kPa molar rad KJ"), "");
  EXPECT_EQ(UnitSettings.UnitSystem, 0);  // KJ comes last and is an SI unit
  EXPECT_EQ(UnitSettings.TemperatureUnit, 0);
  EXPECT_EQ(UnitSettings.PressureUnit, 0);
  EXPECT_EQ(UnitSettings.MolarUnits, 1);
  EXPECT_EQ(UnitSettings.AngleUnit, 1);
  EXPECT_EQ(UnitSettings.EnergyUnit, 1);
  EXPECT_NE(log_.str().find("Setting the Unit Sytem to  C F SI kPa molar rad KJ\n"), std::string::npos);
  ASSERT_EQ(RunLine("UNITS R atm"), "");
  EXPECT_EQ(UnitSettings.UnitSystem, 1);
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);
  EXPECT_EQ(UnitSettings.PressureUnit, 1);

  StopCriteria = TStopCriteria{};
  ASSERT_EQ(RunLine("STOPCRIT It=100 Time=60 Res=1E-8 Var=1E-10 other"), "");
  EXPECT_EQ(StopCriteria.MaxIterations, 100);
  EXPECT_EQ(StopCriteria.MaxElapsedTime, 60);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.MaxResidual), 1E-8);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.MaxChange), 1E-10);
  // a bad value changes nothing of the line
  EXPECT_NE(RunLine("STOPCRIT IT 5 TIME x"), "");
  EXPECT_EQ(StopCriteria.MaxIterations, 100);
}

TEST_F(MacroInterpreter, ParametersAreSubstitutedUntilANumberOutsideTheList) {
  const std::vector<std::string> parameters{"5", "x"};
  struct Case {
    std::string line, expected;
    bool ok;
  };
  const Case cases[] = {
      {"X=%%1,Y=%%2", "X=5,Y=x", true},
      {"A=%%3 B=%%1", "A=%%3 B=%%1", true},
      {"A=%%1x", "", false},
      {"SOLVE // %%1", " ", true},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    std::string problem;
    EXPECT_EQ(PrepareMacroLine(line, &parameters, problem), c.ok) << c.line;
    if (c.ok) EXPECT_EQ(line, c.expected);
    else EXPECT_FALSE(problem.empty());
  }
  // a parameter that names itself is bounded
  const std::vector<std::string> looping{"%%1"};
  std::string line = "%%1";
  std::string problem;
  EXPECT_FALSE(PrepareMacroLine(line, &looping, problem));
}

TEST_F(MacroInterpreter, QuitEndsAFileRunButNotAWindowRun) {
  int quits = 0;
  run_.Quit = [&] { ++quits; };
  TMacroOutcome outcome = RunMacroLines({"QUIT", "FROBNICATE"}, run_);
  EXPECT_TRUE(outcome.Quit);
  EXPECT_TRUE(outcome.Completed);
  EXPECT_EQ(quits, 1);

  run_.WindowRun = true;
  int shown = -1;
  run_.ShowError = [&](int line, const std::string&) { shown = line; };
  outcome = RunMacroLines({"QUIT", "UNITS K", "FROBNICATE"}, run_);
  EXPECT_FALSE(outcome.Quit);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(outcome.ErrorLine, 2);
  EXPECT_EQ(shown, 2);
}

TEST_F(MacroInterpreter, AHeadlessMacroGivesTheSameFilesAsTheStepsByHand) {
  WriteWhole(folder_ / "problem.txt", "c = a + b\r\nd = c^2\r\n");
  WriteWhole(folder_ / "inputs.txt", "a = 2\r\nb = 3\r\n");
  WriteWhole(folder_ / "study.qmf", "; a small study\r\nOPEN " + Path("problem.txt") + "\r\nMERGE " +
                                        Path("inputs.txt") + "\r\nSolve\r\nSaveSolution " + Path("macro.txt") +
                                        "\r\nSAVE " + Path("macro.qor") + "\r\n");
  run_.SourceName.clear();
  const TMacroOutcome outcome = RunMacroFile(Path("study.qmf"), folder_.string(), run_);
  ASSERT_TRUE(outcome.Completed) << outcome.Message;
  const std::string log = ReadWhole(folder_ / "QORMacro.log");
  EXPECT_EQ(log.rfind("Starting execution of " + Path("study.qmf") + " at: ", 0), 0u) << log;
  EXPECT_NE(log.find("; a small study\nOpening " + Path("problem.txt") + "\nMerging " + Path("inputs.txt") +
                     "\nSolving \nSaving Solution Window to file " + Path("macro.txt") + "\nSaving " +
                     Path("macro.qor") + "\nStopping at: "),
            std::string::npos)
      << log;
  EXPECT_NE(ReadWhole(folder_ / "macro.txt").find("d=25"), std::string::npos) << ReadWhole(folder_ / "macro.txt");

  // the same steps through the commands by hand
  TCommandRequest request;
  request.Silent = true;
  request.Kind = TCommandKind::Open;
  request.File = Path("problem.txt");
  ASSERT_TRUE(registry_.Run(request));
  request.Kind = TCommandKind::Merge;
  request.File = Path("inputs.txt");
  ASSERT_TRUE(registry_.Run(request));
  request.Kind = TCommandKind::Solve;
  ASSERT_TRUE(registry_.Run(request));
  ASSERT_EQ(SaveSolution(Path("hand.txt"), false), 0);
  request.Kind = TCommandKind::Save;
  request.File = Path("hand.qor");
  ASSERT_TRUE(registry_.Run(request));
  EXPECT_EQ(ReadWhole(folder_ / "macro.txt"), ReadWhole(folder_ / "hand.txt"));
  EXPECT_EQ(ReadWhole(folder_ / "macro.qor").size(), ReadWhole(folder_ / "hand.qor").size());
}

TEST_F(MacroInterpreter, AFailingLineStopsTheRunAndNothingAfterItIsSaved) {
  WriteWhole(folder_ / "study.qmf", "OPEN " + Path("missing.txt") + "\r\nSAVE " + Path("out.qor") + "\r\n");
  const TMacroOutcome outcome = RunMacroFile(Path("study.qmf"), folder_.string(), run_);
  EXPECT_FALSE(outcome.Completed);
  EXPECT_EQ(outcome.ErrorLine, 0);
  EXPECT_FALSE(fs::exists(folder_ / "out.qor"));
  EXPECT_NE(ReadWhole(folder_ / "QORMacro.log").find("*** Error *** File " + Path("missing.txt") + " was not found."),
            std::string::npos);
}

TEST_F(MacroInterpreter, ASecondRunIsRefusedWhileOneIsGoing) {
  TMacroRun inner = run_;
  std::string second;
  run_.AfterLine = [&] {
    const TMacroOutcome nested = RunMacroLines({"UNITS K"}, inner);
    second = nested.Message;
    return true;
  };
  EXPECT_TRUE(RunMacroLines({"UNITS C"}, run_).Completed);
  EXPECT_EQ(second, "A macro is already running; test.qmf was not started.");
  EXPECT_FALSE(MacroRunActive());
}

}  // namespace
}  // namespace qor::commands
