#include "driver/problem_records.h"
#include "commands/calculation_runs.h"
#include "commands/problem_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "compiler/compile_driver.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "driver/solve_dispatch.h"
#include "core/messages.h"
#include "platform/headless.h"
#include "solver/uncertainty.h"
#include "tables/table_model.h"
#include "tables/table_text.h"
#include "../program_mode_for_tests.h"

namespace qor::commands {
namespace {

class CalculationRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    DisposeAllTableWindows();
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    recorder_.Lines.clear();
    SetMacroRecorder(&recorder_);
    RecordingMacro = true;
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    OpenProblemSolution.UncertaintyResult = false;
    OpenProblemSolution.UncertaintyTableResult = false;
    OpenProblemSolution.MinMaxResult = false;
    RecordingMacro = false;
    SetMacroRecorder(nullptr);
  }
  static TCommandRequest Request(TCommandKind kind, bool silent = true) {
    TCommandRequest request;
    request.Kind = kind;
    request.Silent = silent;
    return request;
  }
  static double Value(const std::string& name) {
    return static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, name))->Value);
  }

  THeadlessNeighbours* neighbours_ = nullptr;
  THeadlessMacroRecorder recorder_;
};

TEST_F(CalculationRuns, SolveClearsTheOtherModesRecordsItsLineAndPutsSilentModeBack) {
  neighbours_->Editor.SetText("x = 2\r\ny = x^2 + 1\r\n");
  OpenProblemSolution.MinMaxResult = true;
  OpenProblemSolution.UncertaintyResult = true;
  const TCompileOutcome outcome = RunSolve(Request(TCommandKind::Solve));
  ASSERT_FALSE(outcome.Failed()) << outcome.Text;
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_DOUBLE_EQ(Value("y"), 5);
  EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
  EXPECT_FALSE(OpenProblemSolution.UncertaintyResult);
  EXPECT_FALSE(commands::ProgramMode().Silent);
  // no check mode is left behind: the next compile that asks for none leaves its problem to solve
  EXPECT_TRUE(CompileProgram(OpenProblemRecords, false, false).SolveDue);
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"Solve"});
}

int g_minMaxSearches = 0;
bool CountingSearch(TCalculationClock&, const TRunMode&) {
  ++g_minMaxSearches;
  return false;  // as a cancelled dialog
}

// A Solve refused as underspecified asks its own questions, the Debug offer and then the warnings
// question of the values worked out while compiling: a key meant for the next command lands on that box.
// Once both are answered, the first Min/Max command reaches the search.
TEST_F(CalculationRuns, MinMaxAfterARefusedSolveReachesTheSearch) {
  platform::HeadlessState& headless = platform::InstallHeadless();
  headless.boxes.clear();
  Preferences.SetWarningsEnabled(true);
  neighbours_->Editor.SetText(
      "x = 5 \"[m]\"\r\ny = 2 \"[ft]\"\r\na = x + y \"[m]\"\r\nv = Viscosity(Air, T=2300)\r\nf = (q-2)^2 + 1\r\n");
  headless.scriptedAnswers = {MrNo, MrNo};
  RunSolve(Request(TCommandKind::Solve, false));
  ASSERT_EQ(headless.boxes.size(), 2u);
  EXPECT_NE(headless.boxes[0].text.find(MessageTextOf(msg::ShowDebugInformation)), std::string::npos);
  EXPECT_EQ(headless.boxes[1].text, MessageTextOf(msg::OneMoreWarningMessages));
  auto& search = DispatchWindows().RunMinMax;
  const auto saved = search;
  search = &CountingSearch;
  g_minMaxSearches = 0;
  headless.boxes.clear();
  RunMinMax(Request(TCommandKind::MinMax, false));
  search = saved;
  EXPECT_EQ(g_minMaxSearches, 1);
}

TEST_F(CalculationRuns, CheckCompilesWithoutSolvingAndAnErrorIsItsOutcome) {
  neighbours_->Editor.SetText("x = 2\r\ny = x^2 + 1\r\n");
  ASSERT_FALSE(RunCheck(Request(TCommandKind::Check)).Failed());
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_TRUE(recorder_.Lines.empty());
  // the check mode ends with the Check: the next compile that asks for none leaves its problem to solve
  EXPECT_TRUE(CompileProgram(OpenProblemRecords, false, false).SolveDue);

  neighbours_->Editor.SetText("x = 2\r\ny = (x + 1\r\n");
  const TCompileOutcome failed = RunCheck(Request(TCommandKind::Check));
  EXPECT_TRUE(failed.Failed());
  EXPECT_FALSE(failed.Text.empty());
}

TEST_F(CalculationRuns, SolveTableRunsTheNamedTableOverTheRequestedRuns) {
  TCommandRequest request = Request(TCommandKind::SolveTable);
  // no Parametric table: the outcome names the missing table and nothing runs
  const TTableRunOutcome none = RunSolveTableRequest(request);
  EXPECT_EQ(none.MessageId, msg::TableExistUseCommand);
  EXPECT_TRUE(recorder_.Lines.empty());

  neighbours_->Editor.SetText("y = 2*x\r\n");
  TCompileRequest check;
  check.Mode = commands::ProgramRunMode();
  check.CheckOnly = true;
  ASSERT_FALSE(CompileProgram(OpenProblemRecords, check).Failed());
  ASSERT_TRUE(ReadParametricResultsText("x\ty\r\n1\t\r\n5\t\r\n7\t\r\n", "runs.txt")) << ErrorNumber;
  const std::string title = TableForm(TableParametric)->TableTitle;

  // a table name that does not exist runs nothing and raises no error
  request.Table = "No such table";
  EXPECT_FALSE(RunSolveTableRequest(request).Failed());
  EXPECT_TRUE(recorder_.Lines.empty());

  request.Table = title;
  request.FirstRun = 2;
  request.LastRun = 3;
  ASSERT_FALSE(RunSolveTableRequest(request).Failed());
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"SolveTable '" + title + "' Rows=2..3"});
  const TTableColumn* y = FindColumn(TableForm(TableParametric)->FirstColumn, 2);
  ASSERT_NE(y, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(y->Cell(2)), 10);
  EXPECT_DOUBLE_EQ(static_cast<double>(y->Cell(3)), 14);
  EXPECT_FALSE(commands::ProgramMode().Silent);
}

// A Solve Table after an Uncertainty Propagation is no propagation: its compile and the solves of its runs
// take UNCERTAINTYOF as any calculation outside a propagation does (0), while the propagation's own
// solves gave the uncertainty entered. The results stay noted as the propagation's until a command clears
// the note.
TEST_F(CalculationRuns, ASolveTableAfterAnUncertaintyPropagationIsNoPropagation) {
  neighbours_->Editor.SetText("x = 3\r\ny = 2*x\r\nz = UncertaintyOf(x)\r\n");
  ASSERT_FALSE(CompileForUncertainty(Request(TCommandKind::Uncertainty)).Failed());
  test_support::SetProgramSilent(true);
  ASSERT_TRUE(RunUncertaintyRequest({"y", {{"x", "0.5", false}}}, commands::ProgramRunMode())) << ErrorNumber;
  EXPECT_DOUBLE_EQ(static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, "y"))->Uncertainty), 1);
  EXPECT_DOUBLE_EQ(Value("z"), 0.5);
  EXPECT_TRUE(OpenProblemSolution.UncertaintyResult);

  // Two runs of z; w, entered by the runs, is no variable of the equations.
  const std::int32_t w = AppendVariable(*MainModule, "w");
  ASSERT_GT(w, 0);
  ParametricColumnVars[0] = static_cast<std::int16_t>(w);
  ParametricColumnVars[1] = static_cast<std::int16_t>(LookupVariable(*MainModule, "z"));
  TTableForm* form = NewTable(TableParametric, 2, 2);
  ASSERT_NE(form, nullptr);
  for (int run = 1; run <= 2; ++run) form->SetmyCell(0, 0, run, run, 1, 1);
  const TTableRunOutcome outcome = RunSolveTableRequest(Request(TCommandKind::SolveTable));
  ASSERT_FALSE(outcome.Failed()) << outcome.Text;
  const TTableColumn* z = FindColumn(TableForm(TableParametric)->FirstColumn, 2);
  ASSERT_NE(z, nullptr);
  for (int run = 1; run <= 2; ++run) EXPECT_EQ(z->Cell(run), 0) << run;
  EXPECT_TRUE(OpenProblemSolution.UncertaintyResult);
}

// Units in a bracketed comment go to the variable set on the comment's own line. A comment that no
// equation took (on a line of its own, or beside an equation that is no plain assignment) is forgotten
// with its compile: a later compile whose equation sits on that line number gets no units from it.
TEST_F(CalculationRuns, AUnitsCommentNoEquationTookDoesNotCarryIntoTheNextCompile) {
  const char* const firstTexts[] = {"x = 3\r\n{[m]}\r\n", "x = 3\r\ny = 2*x {[m]}\r\n"};
  for (const char* first : firstTexts) {
    neighbours_->Editor.SetText(first);
    ASSERT_FALSE(RunCheck(Request(TCommandKind::Check)).Failed()) << first;
    neighbours_->Editor.SetText("a = 1\r\nb = 5\r\nc = 4 {[kg]}\r\n");
    ASSERT_FALSE(RunCheck(Request(TCommandKind::Check)).Failed()) << first;
    EXPECT_EQ(MainModule->Variable(LookupVariable(*MainModule, "b"))->Units, "") << first;
    EXPECT_EQ(MainModule->Variable(LookupVariable(*MainModule, "c"))->Units, "kg") << first;  // a comment of its own line still counts
  }
}

}  // namespace
}  // namespace qor::commands

namespace qor::commands {
namespace {

namespace fs = std::filesystem;

// qor-solve run on a file: its exit status and the NAME = VALUE lines it printed (standard error too).
struct TSolveRun {
  int Status = -1;
  std::string Output;
  std::map<std::string, double> Values;
};

TSolveRun RunQorSolve(const fs::path& file) {
  TSolveRun run;
  const std::string command = "timeout 120 '" + std::string(QOR_TOOLS_DIR) + "/qor-solve' --data '" +
                              QOR_SOURCE_DATA_DIR + "' '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.Output.append(buffer.data(), n);
  const int raw = pclose(pipe);
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::size_t start = 0;
  while (start < run.Output.size()) {
    std::size_t end = run.Output.find('\n', start);
    if (end == std::string::npos) end = run.Output.size();
    const std::string line = run.Output.substr(start, end - start);
    if (const std::size_t eq = line.find(" = "); eq != std::string::npos)
      run.Values[line.substr(0, eq)] = std::stod(line.substr(eq + 3));
    start = end + 1;
  }
  return run;
}

// A chemical-equilibrium pair whose guesses (0.5, 0.2) come with the file. From there the first Newton
// steps pass a nearly singular matrix and the block is solved by the line-search retry. The window's
// Solve (boxes shown, a person present) and qor-solve (silent) give the one answer: the solution, with
// no constrained-equation question and no error, as the residuals at the solution are small.
TEST_F(CalculationRuns, OneFileGivesOneAnswerInTheWindowAndInQorSolve) {
  const fs::path folder = fs::temp_directory_path() / ("qor_one_answer_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "pair.var", std::ios::binary)
      << "E1\t0.5\t-infinity\tinfinity\tA3\t0\t\r\nE2\t0.2\t-infinity\tinfinity\tA3\t0\t\r\n";
  const std::string text = "(e1-e2)*(3*e1+e2)^3/((1-e1)*(3-e1-e2)*(4+2*e1)^2) = 2.0\r\n"
                           "e2*(3*e1+e2)/((e1-e2)*(3-e1-e2)) = 1.5\r\n$INCLUDE " + (folder / "pair.var").string() + "\r\n";
  const fs::path textFile = folder / "pair.txt";
  std::ofstream(textFile, std::ios::binary) << text;
  // The same problem as a problem file, whose variable records keep the guesses.
  const fs::path problemFile = folder / "pair.qor";
  const std::string save = "timeout 120 '" + std::string(QOR_TOOLS_DIR) + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                           "' --check --save '" + problemFile.string() + "' '" + textFile.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(save.c_str()), 0);

  const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
  for (const fs::path& file : {textFile, problemFile}) {
    SCOPED_TRACE(file.filename().string());
    // The window's way: the file opened into the editor, Solve with a person in front of it.
    ASSERT_TRUE(ReadProblem(file.string(), engine.Neighbours->Editor));
    engine.Headless->boxes.clear();
    const qor::TCompileOutcome outcome = RunSolve(Request(TCommandKind::Solve, false));
    EXPECT_FALSE(outcome.Failed()) << outcome.Text;
    for (const auto& box : engine.Headless->boxes) ADD_FAILURE() << "box: " << box.text;
    const double e1 = Value("e1"), e2 = Value("e2");
    EXPECT_NEAR(e1, 0.8812976331, 1E-9);
    EXPECT_NEAR(e2, 0.4034490257, 1E-9);

    const TSolveRun cli = RunQorSolve(file);
    EXPECT_EQ(cli.Status, 0) << cli.Output;
    ASSERT_EQ(cli.Values.count("e1"), 1u) << cli.Output;
    EXPECT_NEAR(cli.Values.at("e1"), e1, 1E-12);
    EXPECT_NEAR(cli.Values.at("e2"), e2, 1E-12);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qor::commands
