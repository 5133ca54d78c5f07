#include "commands/macro_interpreter.h"
#include "commands/settings_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "commands/command_server_lines.h"
#include "../headless_commands_for_tests.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "core/services.h"
#include "platform/services.h"
#include "core/external_routines.h"
#include "core/extended.h"
#include "core/number_text.h"
#include "core/plot_records.h"
#include "driver/engine.h"
#include "files/solution_file.h"
#include "platform/headless.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"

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
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    neighbours_->Editor.CharacterLimit = false;
    RegisterHeadlessCommands(registry_, neighbours_->Editor);
    run_.Registry = &registry_;
    run_.Log = &log_;
    run_.SourceName = "test.qmf";
    ErrorNumber = 0;
    test_support::SetProgramSilent(true);
    folder_ = fs::temp_directory_path() / ("qor_macro_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    MacroWindowRunning = false;
    RecordingMacro = false;
    SetMacroRecorder(nullptr);
    DefaultVarInfo = InitialDefaultVarInfo();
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

// A command hands its failure back in its outcome, with no error state set: the macro run stops with its
// message, the log and the run's failure carry it, and the command server answers Error.
TEST_F(MacroInterpreter, ACommandsFailureTravelsInItsOutcome) {
  TCommandRegistry commands;
  TCommandRecord solve;
  solve.Id = "Calculate.Solve";
  solve.Kind = TCommandKind::Solve;
  solve.Run = [](const TCommandRequest&) { return TCommandOutcome::FailedWith(msg::VariableNotExist, "zeta"); };
  commands.Register(solve);
  TCommandRecord check;
  check.Id = "Calculate.Check";
  check.Kind = TCommandKind::Check;
  check.Run = [](const TCommandRequest&) { return TCommandOutcome::Refused(); };
  commands.Register(check);
  run_.Registry = &commands;
  const TUnitSettings units = UnitSettings;

  const TMacroOutcome solved = RunMacroLines({"UNITS K", "SOLVE", "UNITS C"}, run_);
  EXPECT_FALSE(solved.Completed);
  EXPECT_EQ(solved.ErrorLine, 1);
  EXPECT_EQ(solved.Message, "Variable zeta does not exist.");
  EXPECT_NE(log_.str().find("*** Error *** Variable zeta does not exist."), std::string::npos) << log_.str();
  EXPECT_EQ(run_.State.Failure.Diagnostic.MessageId, msg::VariableNotExist);
  EXPECT_EQ(run_.State.Failure.Diagnostic.Params[0], "zeta");
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);  // the line after the failure did not run

  // a command that refuses without a message is named by its line
  EXPECT_EQ(RunLine("CHECK"), "The macro command could not be carried out: CHECK");

  TCommandServerHooks hooks;
  hooks.Macro.Registry = &commands;
  EXPECT_EQ(CarryOutServerLine("SOLVE", hooks), "Error");
  EXPECT_EQ(CarryOutServerLine("[SOLVE]", hooks), "Error");
  EXPECT_EQ(CarryOutServerLine("[UNITS K]", hooks), "CalcsDone");
  UnitSettings = units;
}

// A clean Check of a run without a person leaves its summary pending; that is no failure of the line.
TEST_F(MacroInterpreter, ACleanCheckGoesOnToTheNextLine) {
  neighbours_->Editor.SetText("x = 2\r\ny = x + 1\r\n");
  const TMacroOutcome checked = RunMacroLines({"CHECK", "SOLVE"}, run_);
  EXPECT_TRUE(checked.Completed) << checked.Message;
  EXPECT_EQ(log_.str().find("*** Error ***"), std::string::npos) << log_.str();
  // a problem with too few equations still stops the run with its counts
  neighbours_->Editor.SetText("x = 2\r\ny = x + z\r\n");
  EXPECT_NE(RunLine("CHECK").find("2 equations and 3 variables"), std::string::npos) << log_.str();
}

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
      // the table commands need their table window
      // a run without a person names the table that is not there
      {"SaveTable 'T' out.txt", "Parametric table T does not exist."},
      {"SaveLook 'L9' out.txt", "Lookup table L9 does not exist."},
      {"Parametric['T',1,1]=5", "Parametric table T does not exist."},
      {"AlterValues 'T' x First=1 Last=2", "ALTERVAL macro command cannot be processed;  Parametric table does not exist"},
      {"PRINT EQU", "The macro command PRINT (no command runs it here) is not built yet: the run stops here."},
      // without windows
      {"Show Solution", "The macro command SHOW (no command runs it here) is not built yet: the run stops here."},
      {"COPY SolutionWindow", "COPY SOLUTION needs the Solution window, which this program does not have."},
      {"Copy PlotWindow 1", "The macro command COPY PLOT is not built yet: plots cannot be copied by a macro."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.message) << c.line;
    EXPECT_NE(log_.str().find(std::string("*** Error *** ") + c.message), std::string::npos) << log_.str();
  }
}

// The plot commands build their plots in the model, with no Plot window in the program: the window's
// stand-in hears of each plot shown and deleted.
TEST_F(MacroInterpreter, PlotCommandsBuildPlotsWithoutWindows) {
  CreateMainProgramRecord();
  PlotList.clear();
  PlotCount = 0;
  CurrentPlotNumber = 1;
  const char* names[] = {"x", "y1"};
  for (int i = 0; i < 2; ++i)
    ParametricColumnVars[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(AppendVariable(*MainModule, names[i]));
  TTableForm* form = NewTable(TableParametric, 10, 2);
  ASSERT_NE(form, nullptr);
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
    for (int run = 1; run <= 10; ++run)
      c->Values[static_cast<std::size_t>(run)] = c->VarNo == ParametricColumnVars[0] ? run : run * run;
  FirstRun = 1;
  LastRun = 10;
  neighbours_->Log.clear();

  ASSERT_EQ(RunLine("NEWPLOT TABLE PAR1 X x Y y1 COLOR RED"), "") << log_.str();
  ASSERT_EQ(PlotList.size(), 1u);
  ASSERT_EQ(PlotList[0].Curves.size(), 1u);
  const TPlotCurve& curve = PlotList[0].Curves[0];
  EXPECT_EQ(curve.XValues.size(), 10u);
  EXPECT_EQ(curve.YValues.back(), 100);
  EXPECT_EQ(curve.Color, 2);  // RED
  EXPECT_LE(curve.YMin, 1);
  EXPECT_GE(curve.YMax, 100);

  ASSERT_EQ(RunLine("OVERLAYPLOT 1 TABLE PAR1 X x Y x"), "") << log_.str();
  EXPECT_EQ(PlotList[0].Curves.size(), 2u);
  const TPackedRect before = PlotList[0].Settings.Frame;
  ASSERT_EQ(RunLine("MODIFYPLOT 1 WIDTH 2 CM"), "") << log_.str();
  EXPECT_EQ(PlotList[0].Settings.Frame.Left, before.Left);
  EXPECT_EQ(PlotList[0].Settings.Frame.Right - before.Left, 66);  // 2 cm x 0.875 at 96 pixels per inch

  ASSERT_EQ(RunLine("DELETEPLOT 1"), "") << log_.str();
  EXPECT_TRUE(PlotList.empty());
  const std::vector<std::string>& calls = neighbours_->Log;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Plots.ShowPlot 1"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Plots.PlotDeleted 1"), calls.end());
  PlotList.clear();
}

// A plot line with a word the command does not know, or a value it cannot take, draws and changes nothing
// and says what is wrong (a run without a person ends with status 1); the recorded forms still play.
TEST_F(MacroInterpreter, PlotLinesWithUnknownPartsChangeNothing) {
  CreateMainProgramRecord();
  PlotList.clear();
  PlotCount = 0;
  CurrentPlotNumber = 1;
  const char* names[] = {"x", "y1"};
  for (int i = 0; i < 2; ++i)
    ParametricColumnVars[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(AppendVariable(*MainModule, names[i]));
  TTableForm* form = NewTable(TableParametric, 4, 2);
  ASSERT_NE(form, nullptr);
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
    for (int run = 1; run <= 4; ++run) c->Values[static_cast<std::size_t>(run)] = run * (c->VarNo == ParametricColumnVars[0] ? 1 : 2);
  FirstRun = 1;
  LastRun = 4;
  // the forms the plot dialogs record
  ASSERT_EQ(RunLine("NewPlot  Table=PAR1  X=x  Y=y1  Rows=1..4  Line=1  Symbol=2  Color=3"), "") << log_.str();
  ASSERT_EQ(RunLine("OverlayPlot 1 Table=PAR1  X=x  Y=x  Rows=1..4  Line=1  Symbol=1  Color=Blue  RIGHT"), "")
      << log_.str();
  ASSERT_EQ(RunLine("ModifyPlot 1 Width=10 cm Height=8 cm"), "") << log_.str();
  ASSERT_EQ(RunLine("ModifyAxis X Plot=1 Min=0 Max=5 Int=1 Size=10 Style=Bold Color=Red Linear Gridlines Format=F2"), "")
      << log_.str();
  ASSERT_EQ(PlotList.size(), 1u) << log_.str();
  ASSERT_EQ(PlotList[0].Curves.size(), 2u);
  const TPlotCurve curve = PlotList[0].Curves[0];
  const TPackedRect frame = PlotList[0].Settings.Frame;
  const std::int16_t labelColor = PlotList[0].Settings.LabelColor[1];

  // the message a line stopped with, else the first one it logged ("" when none)
  const auto failure = [this](const std::string& line) {
    log_.str("");
    const TMacroOutcome outcome = RunMacroLines({line}, run_);
    EXPECT_EQ(MacroExitStatus(outcome), outcome.Clean() ? 0 : 1) << line;
    if (!outcome.Completed) return outcome.Message;
    return outcome.LoggedErrors.empty() ? std::string() : outcome.LoggedErrors.front();
  };
  struct Case {
    const char* line;
    const char* message;  // the start of the message
  };
  const Case cases[] = {
      {"NEWPLOT TABLE PAR1 X x Y y1 JUNK", "NEWPLOT does not know 'JUNK'"},
      {"NEWPLOT TABLE PAR1 X x Y y1 COLOUR RED", "NEWPLOT does not know 'COLOUR'"},
      {"NEWPLOT TABLE PAR1 X x Y y1 COLOR PURPLISH", "NEWPLOT COLOR needs a colour name or number, not 'PURPLISH'"},
      {"NEWPLOT TABLE PAR1 X x Y y1 LINE ABC", "NEWPLOT LINE needs a whole number, not 'ABC'"},
      {"NEWPLOT TABLE PAR1 X x Y y1 SYMBOL", "NEWPLOT SYMBOL needs a whole number, not ''"},
      {"NEWPLOT TABLE PAR1 X x Y y1 SYMBOLSIZE BIG", "NEWPLOT SYMBOLSIZE needs a whole number, not 'BIG'"},
      {"OVERLAYPLOT 1 TABLE PAR1 X x Y y1 SIZE 3", "OVERLAYPLOT does not know 'SIZE'"},
      {"MODIFYPLOT 1", "MODIFYPLOT names nothing to change (WIDTH or HEIGHT)"},
      {"MODIFYPLOT 1 WIDTH 12 CM DEPTH 3", "MODIFYPLOT does not know 'DEPTH'"},
      {"MODIFYPLOT 1 WIDTH 12 FURLONG", "MODIFYPLOT does not know 'FURLONG'"},
      {"MODIFYPLOT 1 WIDTH", "Unrecognized Width"},
      {"MODIFYAXIS X PLOT 1 MIN 0 WIDE", "MODIFYAXIS does not know 'WIDE'"},
      {"MODIFYAXIS X PLOT 1 COLOR PURPLISH", "MODIFYAXIS COLOR needs a colour name or number, not 'PURPLISH'"},
      {"MODIFYAXIS X PLOT 1 SIZE BIG", "MODIFYAXIS SIZE needs a whole number from 1 to 32767, not 'BIG'"},
      {"MODIFYAXIS X PLOT 1 STYLE FANCY", "MODIFYAXIS STYLE is NONE, BOLD, ITALIC or BOLDITALIC, not 'FANCY'"},
      {"MODIFYAXIS X PLOT 1 GRIDS MAYBE", "MODIFYAXIS GRIDS is ON or OFF, not 'MAYBE'"},
      {"MODIFYAXIS X PLOT 1 SHOWSCALE", "MODIFYAXIS SHOWSCALE is ON or OFF, not ''"},
      {"MODIFYAXIS X PLOT 1 FORMAT Q3", "MODIFYAXIS FORMAT needs A, E or F with a digit count or without one, not 'Q3'"},
      {"DELETEPLOT 1 JUNK", "DELETEPLOT does not know 'JUNK'"},
  };
  for (const Case& c : cases) {
    const std::string message = failure(c.line);
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << c.line << "\n" << message;
    // nothing was drawn, changed or deleted
    ASSERT_EQ(PlotList.size(), 1u) << c.line;
    EXPECT_EQ(PlotList[0].Curves.size(), 2u) << c.line;
    EXPECT_EQ(PlotList[0].Curves[0].XMin, curve.XMin) << c.line;
    EXPECT_EQ(PlotList[0].Curves[0].XMax, curve.XMax) << c.line;
    EXPECT_EQ(PlotList[0].Curves[0].XGrid, curve.XGrid) << c.line;
    EXPECT_EQ(PlotList[0].Curves[0].XStyle, curve.XStyle) << c.line;
    EXPECT_EQ(PlotList[0].Settings.Frame.Right, frame.Right) << c.line;
    EXPECT_EQ(PlotList[0].Settings.Frame.Bottom, frame.Bottom) << c.line;
    EXPECT_EQ(PlotList[0].Settings.LabelColor[1], labelColor) << c.line;
  }
  // what works goes on working
  EXPECT_EQ(failure("MODIFYPLOT 1 WIDTH 3 IN HEIGHT 2"), "");
  EXPECT_EQ(failure("MODIFYAXIS Y PLOT 1 GRIDS OFF SHOWSCALE ON FORMAT E STYLE NONE COLOR 4 AUTOSCALE"), "");
  EXPECT_EQ(failure("DELETEPLOT 1"), "");
  EXPECT_TRUE(PlotList.empty());
  PlotList.clear();
}

// SAVE writes the one file its line names: a word left over is refused with nothing written, and the
// line a save records reads back as the same name when the name holds blanks.
TEST_F(MacroInterpreter, SaveWritesTheOneFileItsLineNames) {
  neighbours_->Editor.SetText("x = 2\r\ny = x + 1\r\n");
  run_.Folder = folder_.string();
  for (const char* line : {"SAVE my problem.txt", "SAVE 'my problem.txt' now", "SAVE out.txt EXTRA"}) {
    log_.str("");
    const TMacroOutcome outcome = RunMacroLines({line}, run_);
    EXPECT_FALSE(outcome.Completed) << line;
    EXPECT_NE(outcome.Message.find("SAVE takes one file name"), std::string::npos) << line << "\n" << outcome.Message;
    EXPECT_EQ(MacroExitStatus(outcome), 1) << line;
  }
  EXPECT_TRUE(fs::is_empty(folder_));

  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  ASSERT_TRUE(RunMacroLines({"SAVE 'my problem.txt'"}, run_).Clean()) << log_.str();
  RecordingMacro = false;
  SetMacroRecorder(nullptr);
  ASSERT_TRUE(fs::exists(folder_ / "my problem.txt"));
  ASSERT_FALSE(recorder.Lines.empty());
  const std::string recorded = recorder.Lines.back();
  EXPECT_EQ(recorded, "SAVE '" + (folder_ / "my problem.txt").string() + "'");
  fs::remove(folder_ / "my problem.txt");
  ASSERT_TRUE(RunMacroLines({recorded}, run_).Clean()) << log_.str();
  EXPECT_TRUE(fs::exists(folder_ / "my problem.txt"));
  EXPECT_FALSE(fs::exists(folder_ / "my"));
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
  ASSERT_EQ(RunLine("STOPCRIT It=100 Time=60 Res=1E-8 Var=1E-10"), "");
  EXPECT_EQ(StopCriteria.MaxIterations, 100);
  EXPECT_EQ(StopCriteria.MaxElapsedTime, 60);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.MaxResidual), 1E-8);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.MaxChange), 1E-10);
  // a bad value changes nothing of the line
  EXPECT_NE(RunLine("STOPCRIT IT 5 TIME x"), "");
  EXPECT_EQ(StopCriteria.MaxIterations, 100);
}

// Stop criteria a solve cannot work with are refused with a message that names them, and change nothing.
TEST_F(MacroInterpreter, StopCriteriaOutOfRangeAreRefused) {
  StopCriteria = TStopCriteria{};
  StopCriteria.MaxIterations = 100;
  const TStopCriteria before = StopCriteria;
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"STOPCRIT IT 0 RES -1",
       "STOPCRIT IT 0 is out of range: the number of iterations is a whole number of 1 or more: STOPCRIT IT 0 RES -1"},
      {"STOPCRIT RES -1",
       "STOPCRIT RES -1 is out of range: the relative residual is a number above 0: STOPCRIT RES -1"},
      {"STOPCRIT RES 0", "STOPCRIT RES 0 is out of range: the relative residual is a number above 0: STOPCRIT RES 0"},
      {"STOPCRIT VAR -1E-9",
       "STOPCRIT VAR -1E-9 is out of range: the change in variables is a number of 0 or more: STOPCRIT VAR -1E-9"},
      {"STOPCRIT IT 5 TIME 0",
       "STOPCRIT TIME 0 is out of range: the elapsed time is a whole number of seconds, 1 or more: STOPCRIT IT 5 TIME 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.message) << c.line;
    EXPECT_EQ(StopCriteria.MaxIterations, before.MaxIterations) << c.line;
    EXPECT_EQ(StopCriteria.MaxResidual, before.MaxResidual) << c.line;
    EXPECT_EQ(StopCriteria.MaxElapsedTime, before.MaxElapsedTime) << c.line;
  }
  EXPECT_EQ(RunLine("STOPCRIT IT 1 TIME 1 RES 1E-12 VAR 0"), "");
  EXPECT_EQ(StopCriteria.MaxIterations, 1);
  EXPECT_EQ(StopCriteria.MaxChange, 0);
}

// The line the Tolerances dialog records sets the same stop criteria when it is played (the residual and
// the change rounded to two digits).
TEST_F(MacroInterpreter, TheRecordedStopCriteriaLinePlaysBack) {
  TStopCriteria chosen;
  chosen.MaxIterations = 77;
  chosen.MaxElapsedTime = 12;
  chosen.MaxResidual = 1E-6L;
  chosen.MaxChange = 2.5E-11L;
  const std::string line = StopCriteriaMacroLine(chosen);
  EXPECT_EQ(line, "StopCrit  It=77  Time=12  Res= 1.0E-0006  Var= 2.5E-0011");
  StopCriteria = TStopCriteria{};
  ASSERT_EQ(RunLine(line), "");
  EXPECT_EQ(StopCriteria.MaxIterations, 77);
  EXPECT_EQ(StopCriteria.MaxElapsedTime, 12);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.MaxResidual), 1E-6);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.MaxChange), 2.5E-11);
  chosen.MaxResidual = 0.000996L;
  EXPECT_EQ(StopCriteriaMacroLine(chosen), "StopCrit  It=77  Time=12  Res= 1.0E-0003  Var= 2.5E-0011");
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
  ASSERT_TRUE(registry_.Run(request).Ok);
  request.Kind = TCommandKind::Merge;
  request.File = Path("inputs.txt");
  ASSERT_TRUE(registry_.Run(request).Ok);
  request.Kind = TCommandKind::Solve;
  ASSERT_TRUE(registry_.Run(request).Ok);
  ASSERT_EQ(SaveSolution(Path("hand.txt"), false, commands::ProgramRunMode()), 0);
  request.Kind = TCommandKind::Save;
  request.File = Path("hand.qor");
  ASSERT_TRUE(registry_.Run(request).Ok);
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

TEST_F(MacroInterpreter, FileNamesInQuotesLoseThemAndASaveThatFailsStopsTheRunWithoutABox) {
  WriteWhole(folder_ / "in put.txt", "a = 2\r\nb = a + 1\r\n");
  WriteWhole(folder_ / "more.txt", "c = b*2\r\n");
  platform::HeadlessState& headless = platform::Headless();
  headless.boxes.clear();
  const TMacroOutcome done =
      RunMacroLines({"OPEN '" + Path("in put.txt") + "'", "MERGE '" + Path("more.txt") + "'", "SOLVE",
                     "SAVESOL '" + Path("sol ution.txt") + "'", "SAVE '" + Path("sa ved.qor") + "'",
                     "Save '" + Path("plain.qor") + "'"},
                    run_);
  ASSERT_TRUE(done.Completed) << done.Message;
  EXPECT_TRUE(done.Clean());
  for (const char* name : {"sol ution.txt", "sa ved.qor", "plain.qor"}) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
  EXPECT_NE(ReadWhole(folder_ / "sol ution.txt").find("c=6"), std::string::npos);
  EXPECT_NE(log_.str().find("\nSaving " + Path("sa ved.qor") + "\n"), std::string::npos) << log_.str();
  EXPECT_NE(log_.str().find("\nOpening " + Path("in put.txt") + "\n"), std::string::npos) << log_.str();

  // Lines whose file cannot be taken stop the run with their message, and a silent run shows no box.
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"SAVE '" + Path("half.qor"), "Unmatched quote marks. '" + Path("half.qor")},
      {"SAVE " + Path("it's.qor"), "Unmatched quote marks. " + Path("it's.qor")},
      {"OPEN '" + Path("in put.txt"), "Unmatched quote marks. '" + Path("in put.txt")},
      {"SAVESOL " + Path("x.txt") + "'", "Unmatched quote marks. " + Path("x.txt") + "'"},
      {"SAVE '" + Path("no folder/out.qor") + "'", Path("no folder/out.qor") + " was not written: its folder does not exist"},
  };
  for (const Case& c : cases) {
    const std::string message = RunLine(c.line);
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.line;
  }
  EXPECT_FALSE(fs::exists(folder_ / "half.qor"));
  EXPECT_FALSE(fs::exists(folder_ / "no folder"));
  EXPECT_TRUE(headless.boxes.empty()) << headless.boxes.front().text;
}

// A file found in the run's folder is opened by the name found, even when the folder's name holds a
// quote mark that a macro line could not carry.
TEST_F(MacroInterpreter, OpenTakesTheFileFoundInAFolderWhoseNameHoldsAQuote) {
  const fs::path folder = folder_ / "Bob's problems";
  fs::create_directories(folder);
  WriteWhole(folder / "pump.txt", "a = 3\r\n");
  run_.Folder = folder.string();
  const TMacroOutcome outcome = RunMacroLines({"OPEN pump.txt", "SOLVE", "SAVESOL result.txt"}, run_);
  ASSERT_TRUE(outcome.Completed) << outcome.Message;
  EXPECT_TRUE(outcome.Clean());
  EXPECT_NE(ReadWhole(folder / "result.txt").find("a=3"), std::string::npos);
}

TEST_F(MacroInterpreter, MessagesAFileRunLoggedAndWentOnAfterAreInItsOutcome) {
  const TMacroOutcome outcome = RunMacroLines(
      {"WORD.INSERT 'Title'", "UNITS K", "VARINFO Nowhere/x Guess=2", "WORD.NOSUCHTHING", "STOPCRIT IT 77"}, run_);
  EXPECT_TRUE(outcome.Completed);
  EXPECT_FALSE(outcome.Clean());
  ASSERT_EQ(outcome.LoggedErrors.size(), 3U) << log_.str();
  EXPECT_EQ(outcome.LoggedErrors[0].rfind("WORD must be opened", 0), 0U) << outcome.LoggedErrors[0];
  EXPECT_EQ(outcome.LoggedErrors[1].rfind("Program unit Nowhere does not exist", 0), 0U) << outcome.LoggedErrors[1];
  EXPECT_EQ(outcome.LoggedErrors[2], "Unrecognized WORD command");
  EXPECT_NE(log_.str().find("\nUnrecognized WORD command\n"), std::string::npos) << log_.str();
  // the lines after them ran
  EXPECT_EQ(StopCriteria.MaxIterations, 77);
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);
  // the next run starts without them
  EXPECT_TRUE(RunMacroLines({"UNITS C"}, run_).Clean());
}

// A save line whose file name has 3 characters or fewer (or none) saves nothing. The macro window keeps
// that as the whole of the line; a run without a person logs it as a failure and goes on, and ends without
// success.
TEST_F(MacroInterpreter, ASaveOfANameTooShortToWriteIsAFailureOnlyInARunWithoutAPerson) {
  const std::vector<std::string> setup = {"NEWTABLE 'T' 2 x y", "NEWLOOK 'L' ROWS 2 COLS 2", "SOLVE"};
  const char* const lines[] = {"SAVESOL ab", "SAVESOL", "SAVETABLE 'T' abc", "SAVELOOK 'L' x", "SAVEARR ab",
                               "SAVEARR"};
  run_.Folder = folder_.string();
  for (const bool window : {false, true}) {
    for (const char* line : lines) {
      neighbours_->Editor.SetText("x = 2\r\ny = x + 1\r\n");
      DisposeAllTableWindows();
      std::vector<std::string> macro = setup;
      macro.push_back(line);
      macro.push_back("UNITS K");
      UnitSettings.TemperatureUnit = 0;
      run_.WindowRun = window;
      log_.str("");
      const TMacroOutcome outcome = RunMacroLines(macro, run_);
      EXPECT_TRUE(outcome.Completed) << line << ": " << outcome.Message;
      EXPECT_EQ(UnitSettings.TemperatureUnit, 1) << line;  // the line after it ran
      if (window) {
        EXPECT_TRUE(outcome.Clean()) << line;
      } else {
        ASSERT_EQ(outcome.LoggedErrors.size(), 1U) << line << "\n" << log_.str();
        EXPECT_NE(outcome.LoggedErrors[0].find("nothing was saved"), std::string::npos) << outcome.LoggedErrors[0];
        EXPECT_NE(log_.str().find(outcome.LoggedErrors[0]), std::string::npos) << log_.str();
        EXPECT_EQ(MacroExitStatus(outcome), 1) << line;
      }
      for (const char* name : {"ab", "abc", "x"}) EXPECT_FALSE(fs::exists(folder_ / name)) << line << ": " << name;
    }
  }
  run_.WindowRun = false;
  MacroWindowRunning = false;
  // a name long enough saves
  neighbours_->Editor.SetText("x = 2\r\ny = x + 1\r\n");
  DisposeAllTableWindows();
  const TMacroOutcome saved = RunMacroLines({"NEWTABLE 'T' 2 x y", "SOLVE", "SAVETABLE 'T' abcd", "SAVESOL sol1"}, run_);
  EXPECT_TRUE(saved.Clean()) << saved.Message;
  EXPECT_TRUE(fs::exists(folder_ / "abcd"));
  EXPECT_TRUE(fs::exists(folder_ / "sol1"));
}

// A cell of the current table of a kind (NoValue when the table is not there).
Extended CellValue(std::int32_t kind, std::int32_t row, std::int32_t col) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return NoValue;
  std::string text;
  std::uint8_t status = 0;
  return form->GetMyCell(form->CurrentTable, row, col, text, 60, status, CellModeAny);
}

void SetCellValue(std::int32_t kind, std::int32_t row, std::int32_t col, Extended value) {
  if (TTableForm* form = TableForm(kind)) form->SetmyCell(form->CurrentTable, 0, value, row, col, 0);
}

// A line longer than 255 characters is taken whole: every word that names a file writes the file it names,
// never the one a cut line would name, in a macro file, a macro run with parameters and a server request.
TEST_F(MacroInterpreter, LongLinesAreRunWholeAndNeverCut) {
  WriteWhole(folder_ / "m.txt", "x = 3\r\ny = x^2\r\n");
  // a folder whose path and "SAVE " take 249 characters: a line cut at 255 names the file "result"
  fs::path deep = folder_;
  const std::size_t length = folder_.string().size();
  ASSERT_LT(length, 200U);
  deep /= std::string(249 - std::string("SAVE ").size() - length - 2, 'd');
  fs::create_directories(deep);
  ASSERT_EQ(("SAVE " + (deep / "").string()).size(), 249U);
  WriteWhole(deep / "result", "kept");
  struct Case {
    std::string word;
    std::string name;
  };
  const Case cases[] = {{"SAVE", "result_v2.qor"},       {"SAVESOL", "result_v2.txt"},
                        {"SAVETABLE 'T'", "result_t.txt"}, {"SAVELOOK 'L'", "result_l.txt"}};
  for (const Case& c : cases) {
    neighbours_->Editor.SetText("x = 3\r\ny = x^2\r\n");
    DisposeAllTableWindows();
    const std::string line = c.word + " " + (deep / c.name).string();
    ASSERT_GT(line.size(), 255U) << line;
    const TMacroOutcome outcome =
        RunMacroLines({"NEWTABLE 'T' 2 x y", "NEWLOOK 'L' ROWS 2 COLS 2", "SOLVE", line}, run_);
    EXPECT_TRUE(outcome.Clean()) << c.word << ": " << outcome.Message << "\n" << log_.str();
    EXPECT_TRUE(fs::exists(deep / c.name)) << c.word;
    EXPECT_EQ(ReadWhole(deep / "result"), "kept") << c.word;
    EXPECT_NE(log_.str().find(deep / c.name), std::string::npos) << log_.str();
  }
  // a parameter that makes the line long
  std::vector<std::string> parameters{(deep / "param_v2.txt").string()};
  run_.Parameters = &parameters;
  EXPECT_TRUE(RunMacroLines({"SAVESOL %%1"}, run_).Clean()) << log_.str();
  run_.Parameters = nullptr;
  EXPECT_TRUE(fs::exists(deep / "param_v2.txt"));
  // a macro file's long line, and a server request: the bracketed line keeps its last character too
  WriteWhole(folder_ / "long.qmf", "SAVESOL " + (deep / "file_v2.txt").string() + "\r\n");
  EXPECT_EQ(MacroExitStatus(RunMacroFile(Path("long.qmf"), "", run_)), 0) << log_.str();
  EXPECT_TRUE(fs::exists(deep / "file_v2.txt"));
  TCommandServerHooks hooks;
  hooks.Macro.Registry = &registry_;
  EXPECT_EQ(CarryOutServerLine("[SAVESOL " + (deep / "server_v2.txt").string() + "]\n", hooks), "CalcsDone");
  EXPECT_TRUE(fs::exists(deep / "server_v2.txt"));
  EXPECT_EQ(CarryOutServerLine("[SAVE " + (deep / "server_v2.qor").string() + "]", hooks), "CalcsDone");
  EXPECT_TRUE(fs::exists(deep / "server_v2.qor"));
  EXPECT_EQ(ReadWhole(deep / "result"), "kept");
  // a long OPEN finds the file it names
  WriteWhole(deep / "open_me_v2.txt", "z = 11\r\n");
  ASSERT_EQ(RunLine("OPEN " + (deep / "open_me_v2.txt").string()), "") << log_.str();
  EXPECT_EQ(neighbours_->Editor.Text(), "z = 11\r\n");
}

// A long name written in quotes (blanks in it), after a tab, or behind other words is taken whole by every
// word that names a file.
TEST_F(MacroInterpreter, LongNamesInQuotesOrAfterTabsAreTakenWhole) {
  fs::path deep = folder_ / std::string(150, 'q') / std::string(100, 'r');
  fs::create_directories(deep);
  const std::string blanks = (deep / "with blanks in it_v2").string();
  ASSERT_GT(blanks.size(), 255U);
  WriteWhole(deep / "merge me_v2.txt", "w = 5\r\n");
  struct Case {
    std::string line;
    fs::path made;  // the file the line writes (empty: none)
  };
  const Case cases[] = {
      {"SAVE\t" + (deep / "tabbed_v2.qor").string(), deep / "tabbed_v2.qor"},
      {"SAVE '" + blanks + ".qor'", blanks + ".qor"},
      {"SAVESOL '" + blanks + ".txt'", blanks + ".txt"},
      {"SAVESOL\t'" + blanks + "_a.txt'\tAPPEND", blanks + "_a.txt"},
      {"SAVETABLE 'T' '" + blanks + "_t.txt'", blanks + "_t.txt"},
      {"SAVELOOK 'L' '" + blanks + "_l.txt'", blanks + "_l.txt"},
      {"MERGE '" + (deep / "merge me_v2.txt").string() + "'", {}},
  };
  for (const Case& c : cases) {
    neighbours_->Editor.SetText("x = 3\r\ny = x^2\r\n");
    DisposeAllTableWindows();
    if (c.line.find("APPEND") != std::string::npos) WriteWhole(c.made, "");
    const TMacroOutcome outcome =
        RunMacroLines({"NEWTABLE 'T' 2 x y", "NEWLOOK 'L' ROWS 2 COLS 2", "SOLVE", c.line}, run_);
    EXPECT_TRUE(outcome.Clean()) << c.line << ": " << outcome.Message << "\n" << log_.str();
    if (!c.made.empty()) {
      EXPECT_TRUE(fs::exists(c.made)) << c.line;
      EXPECT_GT(fs::file_size(c.made), 0U) << c.line;
    } else {
      EXPECT_NE(neighbours_->Editor.Text().find("w = 5"), std::string::npos) << c.line;
    }
  }
  // the server takes the same lines in brackets
  TCommandServerHooks hooks;
  hooks.Macro.Registry = &registry_;
  EXPECT_EQ(CarryOutServerLine("[SAVESOL '" + blanks + "_s.txt']", hooks), "CalcsDone");
  EXPECT_TRUE(fs::exists(blanks + "_s.txt"));
  EXPECT_EQ(CarryOutServerLine("[SAVE\t'" + (deep / "server tab_v2.qor").string() + "']", hooks), "CalcsDone");
  EXPECT_TRUE(fs::exists(deep / "server tab_v2.qor"));
  // a name with a blank and no quotes is no one name: nothing is written under its first part
  EXPECT_EQ(CarryOutServerLine("[SAVE\t" + (deep / "server tab_v3.qor").string() + "]", hooks), "Error");
  EXPECT_FALSE(fs::exists(deep / "server"));
  EXPECT_FALSE(fs::exists(deep / "server tab_v3.qor"));
}

// Lines that would do less than they ask fail with a message that names what is wrong: a cell assignment
// without "=" or with more than one value, a reversed row range, plot rows the table does not have.
TEST_F(MacroInterpreter, LinesThatWouldDoLessThanAskedFail) {
  neighbours_->Editor.SetText("x = 2\r\ny = x + 1\r\n");
  ASSERT_TRUE(RunMacroLines({"NEWTABLE 'T' 4 x y", "NEWLOOK 'L1' ROWS 2 COLS 2", "SOLVE"}, run_).Clean())
      << log_.str();
  for (std::int32_t run = 1; run <= 4; ++run)
    for (std::int32_t col = 1; col <= 2; ++col) SetCellValue(TableParametric, run, col, run * col);
  PlotList.clear();
  PlotCount = 0;
  CurrentPlotNumber = 1;
  struct Case {
    const char* line;
    const char* message;  // the start of the message
  };
  const Case cases[] = {
      {"LOOKUP['L1',1,1]", "The cell assignment has no \"=\" and no value"},
      {"PARAMETRIC['T',1,1]", "The cell assignment has no \"=\" and no value"},
      {"LOOKUP['L1',1,1]=9 junk", "The cell assignment has more than one value after \"=\" (JUNK is left over)"},
      {"PARAMETRIC['T',2,1] = 4 5", "The cell assignment has more than one value after \"=\" (5 is left over)"},
      {"ALTERVAL 'T' x FIRST 7 LAST 9 ROWS 3..2", "ALTERVAL rows 3..2 are not a range"},
      {"ALTERVAL 'T' x FIRST 7 LAST 9 ROWS 0..2", "ALTERVAL rows 0..2 are not a range"},
      {"NEWPLOT TABLE PAR1 X X Y Y 1..99999", "Row 99999 is outside the range of the Parametric table."},
      {"NEWPLOT 1..7 TABLE PAR1 X X Y Y", "Row 7 is outside the range of the Parametric table."},
      {"NEWPLOT TABLE PAR1 X X Y Y 3..2", "The rows 3..2 of the plot line are not a range"},
      // every missing or unknown part of a line: nothing is done and the line says what is wrong
      {"ALTERVAL 'T' x FIRST 7", "ALTERVAL needs LAST, INC, MULT or CLEAR; nothing was changed"},
      {"ALTERVAL 'T' x FIRST 7 LAST 9 STEP 2", "ALTERVAL does not know 'STEP'; nothing was changed"},
      {"ALTERVAL 'T' x FIRST", "Unrecognized command: ALTERVAL 'T' x FIRST"},
      {"UNITS Q", "UNITS does not know the unit word 'Q'; the unit system was not changed"},
      {"UNITS", "UNITS needs unit words"},
      {"VARINFO y GUESS", "VARINFO GUESS needs a value; nothing was set"},
      {"VARINFO y DISPLAY", "VARINFO DISPLAY needs F, E"},
      {"VARINFO y", "VARINFO y names nothing to set"},
      {"DEFVARINFO Q LOWER", "DEFVARINFO LOWER needs a value; nothing was set"},
      {"STOPCRIT FOO 3", "STOPCRIT does not know 'FOO'"},
      {"STOPCRIT", "STOPCRIT needs IT, TIME, RES or VAR with a value"},
      {"NEWLOOK 'L2' ROWS 3 COLS 2 WIDE", "NEWLOOK does not know 'WIDE'"},
      {"SAVESOL result.txt EXTRA", "SAVESOL takes a file name and /APPEND; 'EXTRA' is left over"},
      {"SAVETABLE 'T' table.txt NOW", "SAVETABLE takes a table name, a file name and /APPEND; 'NOW' is left over"},
      {"LOADLIB lib.so more", "LOADLIB takes one file name"},
      {"OPENLOOK look.lkt more", "OPENLOOK takes one file name"},
      {"PASTE LOOKUP 'L1' R1 C1 X9", "PASTE does not know 'X9'"},
      {"PRINTSETUP", "PRINTSETUP needs PRINTER, ORIENTATION or COPIES"},
      {"PRINTSETUP DUPLEX", "PRINTSETUP does not know 'DUPLEX'"},
      {"LOOKUP['NOSUCH',1,1]=3", "Lookup table NOSUCH does not exist."},
      {"SHOW SOLUTION NOW", "SHOW takes a window and the name of its table or plot; 'NOW' is left over"},
      {"SHOW LOOKUP 'L1' R1", "SHOW takes a window and the name of its table or plot; 'R1' is left over"},
      {"SAVE out.txt EXTRA", "SAVE takes one file name (in single quotes when it holds blanks); 'EXTRA' is left over"},
      {"COPY PARAMETRICTABLE 'NOSUCH'", "Parametric table NOSUCH does not exist."},
      {"COPY LOOKUPTABLE 'L9' R1", "Lookup table L9 does not exist."},
      {"COPY SOLUTION NOW", "COPY SOLUTION takes no other words; 'NOW' is left over"},
      {"COPY PLOT 1 NOW", "COPY PLOT takes one plot number; 'NOW' is left over"},
      {"VARINFO y UNITS", "VARINFO UNITS needs the units ('' for none); nothing was set"},
      {"DEFVARINFO Y GUESS 2 UNITS =", "DEFVARINFO UNITS needs the units ('' for none); nothing was set"},
      {"VARINFO y UNITS 'kJ/kg-K per unit of something long'",
       "VARINFO UNITS has 34 characters, more than the 30 units may have; nothing was set"},
      {"DEFVARINFO Y UNITS m/s per unit of something longer", "DEFVARINFO UNITS has 32 characters, more than the 30"},
  };
  const TUnitSettings units = UnitSettings;
  const TStopCriteria stop = StopCriteria;
  for (const Case& c : cases) {
    SetCellValue(TableLookup, 1, 1, 1.5L);
    const std::string message = RunLine(c.line);
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << c.line << "\n" << message;
    // nothing was stored, drawn or set
    EXPECT_EQ(CellValue(TableLookup, 1, 1), 1.5L) << c.line;
    EXPECT_TRUE(PlotList.empty() || PlotList[0].Curves.empty()) << c.line;
    EXPECT_EQ(UnitSettings.TemperatureUnit, units.TemperatureUnit) << c.line;
    EXPECT_EQ(StopCriteria.MaxIterations, stop.MaxIterations) << c.line;
  }
  // a file run logs what a command could not do and goes on, and ends without success (status 1)
  for (const char* line : {"DELETEPLOT 7", "PROPPLOT"}) {
    log_.str("");
    const TMacroOutcome outcome = RunMacroLines({line, "UPDATEGUESS"}, run_);
    EXPECT_TRUE(outcome.Completed) << line;
    EXPECT_FALSE(outcome.LoggedErrors.empty()) << line << "\n" << log_.str();
    EXPECT_EQ(MacroExitStatus(outcome), 1) << line;
  }
  // the server answers Error for the same lines
  TCommandServerHooks hooks;
  hooks.Macro.Registry = &registry_;
  EXPECT_EQ(CarryOutServerLine("[LOOKUP['L1',1,1]]", hooks), "Error");
  EXPECT_EQ(CarryOutServerLine("[ALTERVAL 'T' x FIRST 7 LAST 9 ROWS 3..2]", hooks), "Error");
  // what works goes on working: an explicit empty value empties the cell, a blank before the "=" is taken
  EXPECT_EQ(RunLine("LOOKUP['L1',1,1]=7"), "");
  EXPECT_EQ(CellValue(TableLookup, 1, 1), 7.0L);
  EXPECT_EQ(RunLine("LOOKUP['L1',1,1] = 8"), "");
  EXPECT_EQ(CellValue(TableLookup, 1, 1), 8.0L);
  EXPECT_EQ(RunLine("LOOKUP['L1',1,1]="), "");
  EXPECT_EQ(CellValue(TableLookup, 1, 1), NoValue);
  EXPECT_EQ(RunLine("NEWPLOT TABLE PAR1 X X Y Y 2..4"), "") << log_.str();
  PlotList.clear();
}

// The messages of files that cannot be read or written say what happened: a file not there, a folder.
TEST_F(MacroInterpreter, FileFailuresAreToldAsWhatHappened) {
  fs::create_directories(folder_ / "afolder");
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"MERGE " + Path("missing"), "File " + Path("missing") + " was not found."},
      {"SAVE " + Path("afolder"), Path("afolder") + " was not written: the name is that of a folder, not of a file."},
      {"SAVESOL " + Path("afolder"), Path("afolder") + " was not written: the name is that of a folder, not of a file."},
      {"SAVE /dev/null", "/dev/null was not written: the name is that of a device, a pipe or a socket, not of a regular file."},
  };
  for (const Case& c : cases) {
    neighbours_->Editor.SetText("x = 2\r\n");
    if (c.line.rfind("SAVESOL", 0) == 0) ASSERT_EQ(RunLine("SOLVE"), "");  // a solution to write
    const std::string message = RunLine(c.line);
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.line << "\n" << message;
  }
  // a macro file that is a folder runs nothing and fails, saying so
  const TMacroOutcome folder = RunMacroFile(Path("afolder"), "", run_);
  EXPECT_NE(MacroExitStatus(folder), 0);
  EXPECT_NE(folder.Message.find("is that of a folder"), std::string::npos) << folder.Message;
  // the server's PLAY and RUN of a folder say it is one
  TCommandServerHooks hooks;
  hooks.Macro.Registry = &registry_;
  for (const char* word : {"PLAY ", "RUN "}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CarryOutServerLine(word + Path("afolder"), hooks), "Error");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("is that of a folder"), std::string::npos) << word << told;
    EXPECT_EQ(told.find("was not found"), std::string::npos) << word << told;
  }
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


// The value of a variable of the main program (NoValue when there is none).
TVariableInfo* MainVariable(const std::string& name) {
  if (MainModule == nullptr) return nullptr;
  const std::int32_t k = LookupVariable(*MainModule, name);
  return MainModule->Variable(k);
}

TEST_F(MacroInterpreter, VariableInformationLinesSetTheirItemsAndLogThem) {
  WriteWhole(folder_ / "problem.txt", "x^2 = 4\r\n");
  ASSERT_EQ(RunLine("OPEN " + Path("problem.txt")), "");
  ASSERT_EQ(RunLine("VARINFO X GUESS=5 LOWER=0 UPPER=INF DISPLAY=F3 UNITS='m / s'"), "");
  EXPECT_NE(log_.str().find("Setting VarInfo for X:Guess=5  Lower=0  Upper=INF  Format=F3  Units=m / s\n"),
            std::string::npos)
      << log_.str();
  TVariableInfo* x = MainVariable("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Guess, 5);
  EXPECT_EQ(x->Lower, 0);
  EXPECT_EQ(x->Upper, Infinity);
  EXPECT_EQ(x->Format.Style, StyleFixed);
  EXPECT_EQ(x->Format.Digits, 3);
  EXPECT_EQ(x->Units, "m / s");
  // the positive root, because the lower limit is 0
  ASSERT_EQ(RunLine("SOLVE"), "");
  EXPECT_NEAR(static_cast<double>(MainVariable("X")->Value), 2.0, 1E-6);

  // a line with a fault changes nothing, not even the items before the fault
  EXPECT_EQ(RunLine("VARINFO X GUESS=7 LOWER=low"), "Numerical conversion error in VarInfo statement: VARINFO X GUESS=7 LOWER=low.");
  EXPECT_EQ(MainVariable("X")->Guess, 5);
  // a variable that does not exist yet is made
  ASSERT_EQ(RunLine("VARINFO NewOne 3"), "");
  ASSERT_NE(MainVariable("NEWONE"), nullptr);
  EXPECT_EQ(MainVariable("NEWONE")->Guess, 3);
  // a program unit that does not exist takes nothing, and the log says so
  ASSERT_EQ(RunLine("VARINFO Nowhere/X GUESS=9"), "");
  EXPECT_NE(log_.str().find("Program unit Nowhere does not exist; nothing was set"), std::string::npos);
  EXPECT_EQ(MainVariable("X")->Guess, 5);
}

TEST_F(MacroInterpreter, DefaultInformationAndResetGuesses) {
  WriteWhole(folder_ / "problem.txt", "q = 2*p\r\np = 4\r\n");
  ASSERT_EQ(RunLine("OPEN " + Path("problem.txt")), "");
  ASSERT_EQ(RunLine("DEFVARINFO q GUESS=7 LOWER=-1 UNITS='kPa' DISPLAY=E2"), "");
  EXPECT_NE(log_.str().find("Setting Default VarInfo for Q  Guess=7  Lower=-1  Units=kPa"), std::string::npos)
      << log_.str();
  const TDefaultVarInfo& d = DefaultVarInfo[static_cast<std::size_t>(DefaultVarInfoRow("Q"))];
  EXPECT_EQ(d.Guess, 7);
  EXPECT_EQ(d.Lower, -1);
  EXPECT_EQ(d.Units, "kPa");
  EXPECT_EQ(d.Style, StyleExponential);
  EXPECT_EQ(d.Digits, 2);
  ASSERT_EQ(RunLine("SOLVE"), "");
  ASSERT_EQ(RunLine("UpdateGuesses"), "");
  EXPECT_EQ(MainVariable("Q")->Guess, 8);
  // RESETGUESS takes the guesses and limits back to the defaults of each initial letter
  ASSERT_EQ(RunLine("ResetGuesses"), "");
  EXPECT_NE(log_.str().find("Reseting guess values\n"), std::string::npos);
  EXPECT_EQ(MainVariable("Q")->Guess, 7);
  EXPECT_EQ(MainVariable("Q")->Lower, -1);
  EXPECT_EQ(MainVariable("P")->Guess, 1);
}

TEST_F(MacroInterpreter, LoadLibLoadsALibraryFoundOnThePath) {
  ReleaseExternalRoutines();
  EXPECT_EQ(RunLine("LOADLIB " + Path("none.dlf")), "Could not load library file " + Path("none.dlf") + ".");
  const std::string library = std::string(QOR_EXTERNAL_TEST_DIR) + "/EXTSQ.dlf";
  ASSERT_EQ(RunLine("LoadLib " + library), "");
  EXPECT_NE(log_.str().find("Loading library file " + library + "\n"), std::string::npos) << log_.str();
  WriteWhole(folder_ / "problem.txt", "y = EXTSQ(3)\r\n");
  ASSERT_EQ(RunLine("OPEN " + Path("problem.txt")), "");
  ASSERT_EQ(RunLine("SOLVE"), "");
  EXPECT_NEAR(static_cast<double>(MainVariable("Y")->Value), 9.0, 1E-12);
  ReleaseExternalRoutines();
}

// A macro that opens a problem, makes and fills a Parametric table, runs it and saves the table gives
// the same files as the same requests made by hand.
TEST_F(MacroInterpreter, TableLinesBuildFillRunAndSaveATable) {
  WriteWhole(folder_ / "problem.txt", "y = 2*a + b\r\n");
  WriteWhole(folder_ / "table.qmf", "OPEN " + Path("problem.txt") +
                                        "\r\nNewTable 'Runs'  Runs=4 a b y\r\n"
                                        "AlterValues  'Runs'  a  Rows=1..4  First=1 Last=4\r\n"
                                        "ALTERVAL 'Runs' b FIRST 10 INC 10\r\n"
                                        "Parametric['Runs',2,2]=100\r\n"
                                        "AlterValues 'Runs' z First=1 Last=2\r\n"
                                        "SolveTable 'Runs'\r\n"
                                        "SaveTable 'Runs' " + Path("macro.txt") + "\r\n");
  run_.SourceName.clear();
  const TMacroOutcome outcome = RunMacroFile(Path("table.qmf"), folder_.string(), run_);
  ASSERT_TRUE(outcome.Completed) << outcome.Message;
  const std::string log = ReadWhole(folder_ / "QORMacro.log");
  EXPECT_NE(log.find("Creating Parametric Table 'RUNS' with 4 rows and variables A B Y\n"
                     "Altering values for A  1..4  First=1  Last=4  \n"
                     "Altering values for B  First=10  Inc=10  \n"
                     "\nVariable Z is not in the Parametric table. AlterValues 'Runs' z First=1 Last=2\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Saving Parametric Table to file " + Path("macro.txt")), std::string::npos) << log;
  TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  // the columns are named as the line and the equations write their variables, not in capitals
  std::vector<std::string> names;
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    std::string name, units;
    form->HeaderInfo(*c, name, TableHeaderLength, units, TableHeaderLength);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "y"}));
  std::string text;
  std::uint8_t status = 0;
  const Extended expected[] = {12, 104, 36, 48};
  for (std::int32_t row = 1; row <= 4; ++row)
    EXPECT_NEAR(static_cast<double>(form->GetMyCell(form->CurrentTable, row, 3, text, 40, status, 0)),
                static_cast<double>(expected[row - 1]), 1E-9)
        << row;
  const std::string saved = ReadWhole(folder_ / "macro.txt");
  EXPECT_NE(saved.find("1.04000E+0002"), std::string::npos) << saved;

  // the same requests by hand
  DisposeAllTableWindows();
  TCommandRequest q;
  q.Silent = true;
  q.Kind = TCommandKind::Open;
  q.File = Path("problem.txt");
  ASSERT_TRUE(registry_.Run(q).Ok);
  q = {};
  q.Kind = TCommandKind::NewTable;
  q.Table = "RUNS";
  q.Rows = 4;
  q.Variables = {"a", "b", "y"};
  ASSERT_TRUE(registry_.Run(q).Ok);
  for (const char* line : {"AlterValues  'Runs'  a  Rows=1..4  First=1 Last=4", "ALTERVAL 'Runs' b FIRST 10 INC 10",
                           "Parametric['Runs',2,2]=100", "SolveTable 'Runs'"}) {
    const TParsedMacroLine parsed = ParseMacroLine(line);
    ASSERT_TRUE(parsed.Parsed()) << line;
    ASSERT_TRUE(registry_.Run(parsed.Request).Ok) << line << ": " << MessageText;
  }
  q = {};
  q.Kind = TCommandKind::SaveTable;
  q.Table = "Runs";
  q.File = Path("hand.txt");
  ASSERT_TRUE(registry_.Run(q).Ok);
  EXPECT_EQ(ReadWhole(folder_ / "hand.txt"), saved);
}

TEST_F(MacroInterpreter, CopyAndPasteGoThroughTheClipboard) {
  platform::Services& services = platform::CurrentServices();
  WriteWhole(folder_ / "problem.txt", "y = 2*a\r\nb = 3\r\n");
  ASSERT_EQ(RunLine("OPEN " + Path("problem.txt")), "");
  ASSERT_EQ(RunLine("COPY Equations L2 C1:L2 C3"), "");
  EXPECT_EQ(services.clipboardText(), "b =");
  ASSERT_EQ(RunLine("COPY EquationWindow"), "");
  EXPECT_EQ(services.clipboardText(), "y = 2*a\r\nb = 3\r\n");
  EXPECT_EQ(RunLine("COPY Equations Lx"), "COPY EQUATIONS does not know the place 'LX'.");

  EXPECT_EQ(RunLine("Copy ParametricTable 'T' R1 C1"), "The Parametric table does not exist; nothing was copied.");
  ASSERT_EQ(RunLine("NEWTABLE 'T' 3 a y"), "");
  ASSERT_EQ(RunLine("ALTERVAL 'T' a FIRST 1 INC 1"), "");
  // the range is cut to the table's size
  ASSERT_EQ(RunLine("Copy ParametricTable 'T' R2 C1:R9 C1"), "");
  const std::string copied = services.clipboardText();
  EXPECT_NE(copied.find('2'), std::string::npos) << copied;
  EXPECT_NE(copied.find('3'), std::string::npos) << copied;
  EXPECT_EQ(copied.find('1'), std::string::npos) << copied;

  ASSERT_TRUE(CopyTextToClipboard("7\t8"));
  ASSERT_EQ(RunLine("Paste Parametric 'T' R3 C1"), "");
  TTableForm* form = TableForm(TableParametric);
  std::string text;
  std::uint8_t status = 0;
  EXPECT_EQ(form->GetMyCell(form->CurrentTable, 3, 1, text, 40, status, 0), 7);
  EXPECT_EQ(form->GetMyCell(form->CurrentTable, 3, 2, text, 40, status, 0), 8);
  EXPECT_EQ(RunLine("Paste Lookup R1 C1"), "The Lookup table does not exist; nothing was pasted.");
}

TEST_F(MacroInterpreter, TableLinesThatCannotBeCarriedOutStopTheRun) {
  WriteWhole(folder_ / "problem.txt", "y = 2*a\r\n");
  ASSERT_EQ(RunLine("OPEN " + Path("problem.txt")), "");
  ASSERT_EQ(RunLine("NEWTABLE 'T' 3 a y"), "");
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"Parametric['T',4,1]=1", "Row 4 is outside the range of the Parametric table."},
      {"Parametric['T',1,3]=1", "Column 3 is outside the range of the Parametric table."},
      {"Parametric['T',1,1]=one", "A non-numeric value was encountered in row 1, column 1 of the Parametric table."},
      {"Parametric['Other',1,1]=1", "Parametric table OTHER does not exist."},
      {"ALTERVAL 'Other' a FIRST 1 LAST 2", "ALTERVAL macro command cannot be processed;  Parametric table does not exist"},
      {"ALTERVAL 'T' a 2..9 FIRST 1 INC 1", "Row 9 is outside the range of the Parametric table."},
      // a run without a person names the table that is not there
      {"SaveLookup 'L' out.txt", "Lookup table L does not exist."},
      {"SaveArrays out.txt", "The Arrays table does not exist; nothing was saved."},
      {"OpenLookup missing.lkt", "A Lookup table or file with name MISSING.LKT was not found."},
      {"NEWLOOK 'T2' ROWS 2", "NEWLOOK needs a table name, ROWS and COLS: NEWLOOK 'T2' ROWS 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLine(c.line), c.message) << c.line;

  // a table of the same name is made anew; a new Lookup table takes cells of its own
  ASSERT_EQ(RunLine("NEWTABLE 'T' ROWS 5 a y"), "");
  EXPECT_EQ(TableCount(TableParametric), 1);
  EXPECT_EQ(TableRows[TableParametric], 5);
  ASSERT_EQ(RunLine("NewLookup 'Steel'  Rows=2  Cols=2"), "");
  EXPECT_NE(log_.str().find("New Lookup Table 'STEEL' with 2 rows and 2 columns."), std::string::npos);
  ASSERT_EQ(RunLine("Lookup['Steel',2,1]=7.5"), "");
  TTableForm* lookup = TableForm(TableLookup);
  ASSERT_NE(lookup, nullptr);
  std::string text;
  std::uint8_t status = 0;
  EXPECT_EQ(lookup->GetMyCell(lookup->CurrentTable, 2, 1, text, 40, status, 0), 7.5L);
  // blanks around the "=" store the value written after it; an "=" with nothing after it empties the cell
  ASSERT_EQ(RunLine("Lookup['Steel', 2, 1] = 8"), "");
  EXPECT_EQ(lookup->GetMyCell(lookup->CurrentTable, 2, 1, text, 40, status, 0), 8.0L);
  ASSERT_EQ(RunLine("Lookup['Steel',2,1] ="), "");
  EXPECT_EQ(lookup->GetMyCell(lookup->CurrentTable, 2, 1, text, 40, status, 0), NoValue);
  EXPECT_EQ(RunLine("NewLookup 'steel' Rows=2 Cols=2"),
            "The table name provided is either illegal or it duplicates an existing Lookup Table name.");
}

// A table run that cannot start stops the macro with its message; the runs' log line comes first, and
// the program started with the macro ends with a failure status.
TEST_F(MacroInterpreter, ASolveTableThatCannotRunStopsTheRunWithItsMessage) {
  WriteWhole(folder_ / "problem.txt", "P_b = 8000\r\neta = P_b/10000\r\n");
  WriteWhole(folder_ / "study.qmf", "OPEN " + Path("problem.txt") +
                                        "\r\nNEWTABLE 'Study' 3 P_b eta\r\n"
                                        "ALTERVAL 'Study' P_b FIRST 1000 INC 1000\r\n"
                                        "SOLVETABLE 'Study'\r\n"
                                        "SAVE " + Path("after.qor") + "\r\n");
  const TMacroOutcome outcome = RunMacroFile(Path("study.qmf"), folder_.string(), run_);
  EXPECT_FALSE(outcome.Completed);
  EXPECT_EQ(outcome.ErrorLine, 3);
  EXPECT_EQ(outcome.Message, "P_b is set to a value in the worksheet and in run 1 of the Parametric Table.");
  EXPECT_EQ(MacroExitStatus(outcome), 1);
  const std::string log = ReadWhole(folder_ / "QORMacro.log");
  EXPECT_NE(log.find("\nSolving Table 'STUDY'  Runs 1..3\n*** Error *** P_b is set to a value in the worksheet and "
                     "in run 1 of the Parametric Table.\nStopping at: "),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(folder_ / "after.qor"));

  // a run range and a failure in a later run: the line names the runs, and the run stops there too
  WriteWhole(folder_ / "problem.txt", "y = sqrt(x)\r\n");
  const std::vector<std::string> lines = {"OPEN " + Path("problem.txt"), "NEWTABLE 'T' 3 x y",
                                          "PARAMETRIC['T',1,1]=4", "PARAMETRIC['T',2,1]=-1",
                                          "PARAMETRIC['T',3,1]=9", "SolveTable 'T' Rows=1..3", "UNITS K"};
  log_.str("");
  const TMacroOutcome later = RunMacroLines(lines, run_);
  EXPECT_FALSE(later.Completed);
  EXPECT_EQ(later.ErrorLine, 5);
  EXPECT_NE(log_.str().find("Solving Table 'T'  Runs 1..3\n*** Error *** "), std::string::npos) << log_.str();
  EXPECT_EQ(MacroExitStatus(later), 1);
  // without the Parametric window (a damaged file brought none) the line names the table that is missing
  DisposeAllTableWindows();
  EXPECT_EQ(RunLine("SOLVETABLE 'T'"), "Parametric table T does not exist.");
  EXPECT_EQ(RunLine("SOLVETABLE"), "A Parametric table must exist to use this command.");
  // so does a table name that is none of the tabs, in a run without a person
  ASSERT_EQ(RunLine("NEWTABLE 'T' 2 x y"), "");
  EXPECT_EQ(RunLine("SolveTable 'Table 1' Rows=1..2"), "Parametric table Table 1 does not exist.");
  EXPECT_EQ(log_.str().find("Solving Table"), std::string::npos) << log_.str();
  // runs beyond the table's last, in a run without a person, stop it with the first of them
  EXPECT_EQ(RunLine("SolveTable 'T' Rows=1..12"), "Row 12 is outside the range of the Parametric table.");
  EXPECT_EQ(log_.str().find("Solving Table"), std::string::npos) << log_.str();
  // so does the save of a table that is not there, which the macro window takes for the table shown
  EXPECT_EQ(RunLine("SAVETABLE 'T9' " + Path("t9.txt")), "Parametric table T9 does not exist.");
  EXPECT_FALSE(fs::exists(folder_ / "t9.txt"));
  // in the macro window such a name runs nothing, raises nothing and writes no log line
  run_.WindowRun = true;
  EXPECT_EQ(RunLine("SOLVETABLE 'Other'"), "");
  EXPECT_EQ(log_.str().find("Solving Table"), std::string::npos) << log_.str();
  run_.WindowRun = false;
}

// A server request has no box: its messages go to standard error. A SAVE refused because the file was
// changed on disk by another program says so there, and is answered Error.
TEST_F(MacroInterpreter, AServerSaveRefusedTellsWhyOnStandardError) {
  WriteWhole(folder_ / "problem.txt", "y = 2\r\n");
  ASSERT_EQ(RunLine("OPEN " + Path("problem.txt")), "");
  const std::string file = Path("f.qor");
  TCommandServerHooks hooks;
  hooks.Macro.Registry = &registry_;
  ASSERT_EQ(CarryOutServerLine("[SAVE " + file + "]", hooks), "CalcsDone");
  WriteWhole(file, "written by another program\r\n");
  ::testing::internal::CaptureStderr();
  const auto answer = CarryOutServerLine("[SAVE " + file + "]", hooks);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, "Error");
  EXPECT_NE(told.find("was changed by another program since it was opened or saved, so it was not replaced."),
            std::string::npos)
      << told;
  EXPECT_EQ(ReadWhole(file), "written by another program\r\n");
}

// WORD.FILESAVEAS and WORD.FILEOPEN take a relative name in the run's folder (the macro file's), as
// every other word that names a file does, not in the program's working folder.
TEST_F(MacroInterpreter, WordDocumentsTakeRelativeNamesInTheRunsFolder) {
  const fs::path working = fs::current_path();
  ASSERT_FALSE(fs::exists(working / "rep.odt"));
  run_.Folder = folder_.string();
  const TMacroOutcome saved = RunMacroLines({"WORD.FILENEW", "WORD.INSERT('first')", "WORD.FILESAVEAS('rep.odt')",
                                             "WORD.QUIT", "WORD.FILEOPEN('rep.odt')", "WORD.INSERT('second')",
                                             "WORD.FILESAVEAS('rep2.odt')"},
                                            run_);
  const bool inWorking = fs::exists(working / "rep.odt") || fs::exists(working / "rep2.odt");
  std::error_code ignored;
  fs::remove(working / "rep.odt", ignored);
  fs::remove(working / "rep2.odt", ignored);
  EXPECT_FALSE(inWorking) << "a document was written into the working folder";
  EXPECT_TRUE(saved.Clean()) << saved.Message << (saved.LoggedErrors.empty() ? "" : saved.LoggedErrors[0]);
  EXPECT_TRUE(fs::exists(folder_ / "rep.odt"));
  EXPECT_TRUE(fs::exists(folder_ / "rep2.odt"));
  run_.Folder.clear();
}

// A run of many OPEN lines keeps nothing per OPEN: after 1,500 opens the engine holds what it held after
// 100 (the problem, the search path, the strings, the plots, the record of the headless services' calls).
TEST_F(MacroInterpreter, OpeningAProblemAgainAndAgainKeepsNothingPerOpen) {
  WriteWhole(folder_ / "ex.eqn", "T_1 = 300\r\nP_1 = 200\r\nv_1 = 0.287*T_1/P_1\r\nx^2 + y^2 = 25\r\nx - y = 1\r\n");
  run_.Folder = folder_.string();
  const auto held = [this] {
    return std::vector<std::size_t>{neighbours_->Log.size(), SearchPath.size(), ModuleList.size(),
                                    StringValues.size(), PlotList.size(), CommentList.size(),
                                    MainModule != nullptr ? static_cast<std::size_t>(MainModule->VariableCount) : 0};
  };
  const auto open = [this](int times) {
    const std::vector<std::string> lines(static_cast<std::size_t>(times), "OPEN ex.eqn");
    log_.str("");
    return RunMacroLines(lines, run_).Clean();
  };
  ASSERT_TRUE(open(100));
  const std::vector<std::size_t> after100 = held();
  ASSERT_TRUE(open(1400));
  const std::vector<std::size_t> after1500 = held();
  // the call record keeps the latest calls only
  EXPECT_LE(after1500[0], MaxHeadlessCalls);
  for (std::size_t i = 1; i < after100.size(); ++i) EXPECT_EQ(after1500[i], after100[i]) << "container " << i;
  run_.Folder.clear();
}

// NEWTABLE keeps the New Parametric Table dialog's maximum of 99999 runs, from a macro line and from a
// command-server line, with a message; nothing is made.
TEST_F(MacroInterpreter, NewTableKeepsTheDialogsMaximumOfRuns) {
  WriteWhole(folder_ / "problem.txt", "y = 2*x\r\n");
  ASSERT_EQ(RunLine("OPEN " + Path("problem.txt")), "");
  EXPECT_EQ(RunLine("NEWTABLE 'Big' 100000000 x y"),
            "A Parametric table has from 1 to 99999 runs: 100000000 runs cannot be made.");
  EXPECT_EQ(RunLine("NewTable 'Big'  Runs=100000 x y"),
            "A Parametric table has from 1 to 99999 runs: 100000 runs cannot be made.");
  EXPECT_EQ(TableForm(TableParametric), nullptr);
  TCommandServerHooks hooks;
  hooks.Macro.Registry = &registry_;
  EXPECT_EQ(CarryOutServerLine("[NEWTABLE 'Big' ROWS 99999999999 x y]", hooks), "Error");
  EXPECT_EQ(TableForm(TableParametric), nullptr);
  // the maximum itself is made
  ASSERT_EQ(RunLine("NEWTABLE 'Most' 99999 x y"), "");
  EXPECT_EQ(TableRows[TableParametric], 99999);
  TCommandRequest q;
  q.Kind = TCommandKind::NewTable;
  q.Table = "Big";
  q.Variables = {"X"};
  q.Rows = 100000;
  EXPECT_EQ(MacroLineOf(q), std::nullopt);
}

// A run without a person shows no box, whatever its lines do: every macro word, those that work and those
// that fail, runs with a box service that fails the test when it is called. What a box would have said
// is in the log.
TEST_F(MacroInterpreter, ASilentRunOfEveryCommandShowsNoBox) {
  platform::Services& services = platform::CurrentServices();
  const auto saved = services.showMessageBox;
  std::string current;
  services.showMessageBox = [&current](const platform::MessageBoxRequest& box) {
    ADD_FAILURE() << "a box during the line " << current << ": " << box.text;
    return static_cast<int>(platform::ResultOK);
  };
  // the Integral table this problem asks for cannot be made: the solve tells it in a box of its own
  WriteWhole(folder_ / "problem.txt", "$INTEGRALTABLE q:0.5 x\r\nx = 2\r\ny = x^2 + a\r\n");
  WriteWhole(folder_ / "more.txt", "z = y + 1\r\n");
  WriteWhole(folder_ / "look.lkt", "");
  const std::vector<std::string> lines = {
      "OPEN problem.txt", "UNITS K KPA", "CHECK", "SOLVE", "SAVESOL sol.txt",
      "NEWTABLE 'T' 3 a y", "ALTERVAL 'T' a FIRST 1 INC 1", "SOLVETABLE 'T'", "SAVETABLE 'T' table.txt",
      "NEWLOOK 'L' ROWS 2 COLS 2", "LOOKUP['L',1,1]=3", "PARAMETRIC['T',1,1]=5", "SAVELOOK 'L' look.txt",
      "SAVEARR arrays.txt", "VARINFO x GUESS 2 LOWER 0", "DEFVARINFO A GUESS 1", "LOADLIB nosuch.lib",
      "PRINT EQU SOL", "SAVE saved.qor", "MERGE more.txt", "PASTE PARAMETRIC 'T' R1 C1", "UPDATEGUESS",
      "RESETGUESS", "PRINTSETUP COPIES=1", "STOPCRIT IT 50", "OPENLOOK look.lkt", "OPENLOOK nosuch.lkt",
      "NEWPLOT TABLE PAR1 X a Y y", "OVERLAYPLOT 5 X a Y y", "MODIFYAXIS X MIN 0", "MODIFYPLOT 1 WIDTH 5 CM",
      "PROPPLOT STEAM TS 0 0", "DELETEPLOT 1", "COPY EQUATIONS", "COPY SOLUTIONWINDOW", "SHOW SOLUTION",
      "WORD.INSERT 'x'", "MINIMIZE y a", "MAXIMIZE nosuch a", "SOLVE //", "FROBNICATE", "NEW", "QUIT"};
  run_.Folder = folder_.string();
  std::string log;
  for (const std::string& line : lines) {
    current = line;
    RunLine(line);
    log += log_.str();
  }
  services.showMessageBox = saved;
  EXPECT_NE(log.find("q must be an integration variable in the equation-based integral. An Integral Table will not be "
                     "created."),
            std::string::npos)
      << log;
  // the lines with relative names took them in the run's folder; the SOLVE before SAVESOL did not solve
  // (y and a are both unknown), so SAVESOL wrote no guesses as a solution
  EXPECT_FALSE(fs::exists(folder_ / "sol.txt"));
  EXPECT_NE(log.find("sol.txt was not written: the problem has no solution to save"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(folder_ / "table.txt"));
}

// Relative names in a run's lines are taken in its folder (the macro file's), whatever the working
// folder: OPEN finds the file there and the problem is named by its whole path.
TEST_F(MacroInterpreter, RelativeNamesAreTakenInTheFolderOfTheRun) {
  fs::create_directories(folder_ / "job");
  WriteWhole(folder_ / "job" / "m.txt", "x = 3\r\ny = x^2\r\n");
  WriteWhole(folder_ / "job" / "m.qmf", "OPEN m.txt\r\nSOLVE\r\nSAVESOL out.txt\r\nSAVE m.qor\r\n");
  run_.SourceName.clear();
  run_.Folder = (folder_ / "job").string();
  const TMacroOutcome outcome = RunMacroFile(Path("job/m.qmf"), (folder_ / "job").string(), run_);
  ASSERT_TRUE(outcome.Clean()) << outcome.Message;
  EXPECT_NE(ReadWhole(folder_ / "job" / "out.txt").find("y=9"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "job" / "m.qor"));
  EXPECT_EQ(ProblemFolder, (folder_ / "job").string());
}

}  // namespace
}  // namespace qor::commands
