#include "driver/problem_records.h"
#include "driver/table_runs.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "compiler/compile_driver.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "core/write_targets.h"
#include "driver/calculation_time.h"
#include "driver/calculator_line.h"
#include "driver/engine.h"
#include "driver/minmax_services.h"
#include "driver/residual_listing.h"
#include "driver/uncertainty_services.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "tables/table_model.h"
#include "tables/table_text.h"
#include "solver/minmax.h"
#include "solver/structure_cache.h"
#include "../program_mode_for_tests.h"
#include "../child_process.h"

namespace qor {
namespace {

class TableRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    DisposeAllTableWindows();
    ErrorNumber = 0;
    test_support::SetProgramSilent(true);
    RecordingMacro = false;
    StopOnWarning = false;
    UpdateGuessesAfterRun = true;
    // The problem lives in the temporary folder: the files its text names are written there.
    SetProblemFolderOf(::testing::TempDir() + "problem.qor");
    recorder_.Lines.clear();
    SetMacroRecorder(&recorder_);
  }
  void TearDown() override {
    ReleaseProgressDlg();
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    SetProblemFolderOf("");
    RecordingMacro = false;
    SetMacroRecorder(nullptr);
    ReuseSolverStructure = true;
  }

  // Compiles the equations (check) and makes the Parametric table from results-form text.
  void Prepare(const std::string& equations, const std::string& table) {
    neighbours_->Editor.SetText(equations);
    TCompileRequest check;
    check.Mode = commands::ProgramRunMode();
    check.CheckOnly = true;
    ASSERT_FALSE(CompileProgram(OpenProblemRecords, check).Failed());
    ASSERT_TRUE(ReadParametricResultsText(table, "runs.txt")) << ErrorNumber;
  }
  static Extended Cell(std::int32_t row, std::int32_t col) {
    const TTableColumn* c = FindColumn(TableForm(TableParametric)->FirstColumn, col);
    return c != nullptr ? c->Cell(row) : -12345;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  THeadlessMacroRecorder recorder_;
};

// After a table run the Residuals window lists the blocks of the run it shows (the last): as many blocks
// as its equations fall in, and bold only the variables an equation of the listing determines, never the
// table's inputs of that run; a run solved equation by equation is listed as a plain solve of the same
// equations is.
TEST_F(TableRuns, TheResidualsAfterARunShowTheBlocksOfThatRun) {
  const std::string equations = "x = P_c/20\r\ny = 1000*x\r\nz = y + P_c\r\n";
  const auto blocksOf = [](const TResidualSection& s) {
    std::vector<std::int32_t> blocks;
    for (const TResidualEntry& e : s.Entries)
      if (std::find(blocks.begin(), blocks.end(), e.Block) == blocks.end()) blocks.push_back(e.Block);
    return blocks;
  };
  for (const char* table : {"P_c\tx\ty\tz\r\n5\t\t\t\r\n10\t\t\t\r\n20\t\t\t\r\n",
                            "P_c\tx\ty\tz\r\n20\t\t\t\r\n"}) {
    SCOPED_TRACE(table);
    Prepare(equations, table);
    ASSERT_FALSE(SolveTableCommand(1, 1, TableRows[TableParametric], false, commands::ProgramRunMode()).Failed());
    const std::vector<TResidualSection> sections = BuildResidualListing();
    ASSERT_EQ(sections.size(), 1u);
    const TResidualSection& s = sections[0];
    ASSERT_EQ(s.Entries.size(), 3u);
    const std::size_t n = blocksOf(s).size();
    EXPECT_EQ(s.Summary, "There are a total of 3 equations in " + std::to_string(n) + (n == 1 ? " block." : " blocks."));
    for (const TResidualEntry& e : s.Entries) {
      EXPECT_EQ(e.Text.find("\x01P_c\x01"), std::string::npos) << "the run's input is bold: " << e.Text;
      EXPECT_NEAR(static_cast<double>(e.Absolute), 0, 1e-9) << e.Text;
    }
    DisposeAllTableWindows();
  }
  // the same equations solved with P_c = 20 as a known value give the same listing of the three
  neighbours_->Editor.SetText("P_c = 20\r\n" + equations);
  ASSERT_FALSE(CompileAndSolve(false, commands::ProgramRunMode()).Failed());
  const std::vector<TResidualSection> plain = BuildResidualListing();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].Summary, "There are a total of 4 equations in 1 block.");
}

// The Solution window shows the time of the table run that gave the results: from the start of the
// runs to the end of the last, not what an earlier calculation left.
TEST_F(TableRuns, TheTimeShownIsThatOfTheTableRun) {
  Prepare("y = 2*x", "x\ty\r\n1\t\r\n5\t\r\n");
  constexpr std::uint32_t earlierEnd = 10'000'000;
  NoteCalculationTime(TCalculationClock{0, earlierEnd});
  headless_->clock = 50'000;
  headless_->advancePerRead = 3;
  const TTableRunOutcome outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  headless_->advancePerRead = 0;
  ASSERT_FALSE(outcome.Failed()) << outcome.Text;
  EXPECT_GT(CalculationMilliseconds(), 0u);
  EXPECT_LE(CalculationMilliseconds(), earlierEnd - 50'000);
}

TEST_F(TableRuns, PumpCurveOverTwentyRunsEqualsTwentySeparateSolves) {
  const std::string equations = ReadFile(std::string(QOR_SOURCE_DIR) + "/examples/pump_curve.eqn");
  const std::string table = ReadFile(std::string(QOR_SOURCE_DIR) + "/examples/pump_curve_table.txt");
  ASSERT_FALSE(equations.empty());
  // Every run starts from the same guesses as a separate solve does.
  UpdateGuessesAfterRun = false;
  Prepare(equations, table);
  ASSERT_EQ(TableRows[TableParametric], 20);
  const TTableRunOutcome outcome = SolveTableCommand(1, 1, 20, false, commands::ProgramRunMode());
  ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text;
  EXPECT_EQ(outcome.Counters.BlockAnalyses, 2);  // the preparing pass and the first run: same inputs in every run
  std::vector<std::vector<Extended>> table_values;
  for (std::int32_t r = 1; r <= 20; ++r) table_values.push_back({Cell(r, 1), Cell(r, 2), Cell(r, 3), Cell(r, 4)});

  for (std::int32_t r = 1; r <= 20; ++r) {
    const Extended speed = table_values[static_cast<std::size_t>(r - 1)][0];
    EXPECT_EQ(speed, 1000 + 50 * (r - 1));
    DisposeAllTableWindows();
    neighbours_->Editor.SetText(equations + "\r\nN = " + std::to_string(static_cast<int>(speed)));
    ASSERT_FALSE(CompileAndSolve(false, commands::ProgramRunMode()).Failed()) << r;
    for (const auto& [name, col] : std::vector<std::pair<std::string, int>>{{"Q", 1}, {"H", 2}, {"P", 3}}) {
      const Extended single = MainModule->Variable(LookupVariable(*MainModule, name))->Value;
      const Extended run = table_values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(col)];
      EXPECT_NEAR(static_cast<double>(run), static_cast<double>(single), 1e-9 * std::fabs(static_cast<double>(single)))
          << name << " run " << r;
    }
  }
}

TEST_F(TableRuns, TableRunNumberAndTheArraysTableAfterTheRuns) {
  Prepare("y = 2*TableRun# + x\r\nA[1] = y\r\nA[2] = 3*y", "x\ty\r\n1\t\r\n5\t\r\n7\t\r\n");
  RecordingMacro = true;
  const Extended guess = MainModule->Variable(LookupVariable(*MainModule, "y"))->Guess;
  ASSERT_FALSE(SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode()).Failed());
  EXPECT_EQ(Cell(1, 2), 3);
  EXPECT_EQ(Cell(2, 2), 9);
  EXPECT_EQ(Cell(3, 2), 13);
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"SolveTable '' Rows=1..3"});
  // The guesses are those from before the runs; the Arrays table shows the last run.
  EXPECT_EQ(MainModule->Variable(LookupVariable(*MainModule, "y"))->Guess, guess);
  const TTableForm* arrays = TableForm(TableArrays);
  ASSERT_NE(arrays, nullptr);
  EXPECT_EQ(FindColumn(arrays->FirstColumn, 1)->Cell(2), 39);
}

// The runs leave the number of the last one for the Solution window, whose values the variables hold;
// what comes afterwards is part of no run: the warnings of a check carry no run number, the Integral call
// it rewrites marks its equation for recompiling, and TableRun# is 0 on a calculator line.
TEST_F(TableRuns, ACheckAfterTheRunsBelongsToNoRun) {
  Prepare("y = 2*TableRun# + x", "x\ty\r\n1\t\r\n5\t\r\n7\t\r\n");
  ASSERT_FALSE(SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode()).Failed());
  EXPECT_EQ(OpenProblemSolution.TableRun, 3);

  const TPreferences saved = Preferences;
  Preferences.SetWarningsEnabled(true);
  THeadlessWarningsView& warnings = InstallHeadlessWarnings();
  neighbours_->Editor.SetText("y = 2*x\r\n" + std::string(35, 'w') + " = 2\r\nz = Integral(2*t, t, 0, 1)");
  TCompileRequest check;
  check.Mode = commands::ProgramRunMode();
  check.CheckOnly = true;
  const bool failed = CompileProgram(OpenProblemRecords, check).Failed();
  Preferences = saved;
  ASSERT_FALSE(failed) << ErrorNumber;
  ASSERT_FALSE(warnings.Lines.empty());
  EXPECT_EQ(warnings.Lines[0].rfind("Run ", 0), std::string::npos) << warnings.Lines[0];
  const TEquationRecord* integral = MainModule->FirstEquation.get();
  while (integral != nullptr && integral->Text.find("Integral") == std::string::npos) integral = integral->Next.get();
  ASSERT_NE(integral, nullptr);
  EXPECT_EQ(integral->Text.rfind('~', 0), 0U) << integral->Text;
  const TCalculatorResult run = EvaluateCalculatorLine("?TableRun#", commands::ProgramRunMode());
  ASSERT_EQ(run.Outcome, TCalculatorOutcome::Value) << ErrorNumber;
  EXPECT_EQ(run.Value, 0);
  EXPECT_EQ(OpenProblemSolution.TableRun, 3);
}

TEST_F(TableRuns, ARunThatFailsToConvergeIsReportedWithItsNumberAndStopsTheRuns) {
  Prepare("x^2 + 1 = a", "a\tx\r\n4\t\r\n0\t\r\n9\t\r\n");
  const TTableRunOutcome outcome = SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode());
  ASSERT_TRUE(outcome.Failed());
  EXPECT_EQ(outcome.Text.rfind("Run 2", 0), 0U) << outcome.Text;
  EXPECT_NEAR(static_cast<double>(Cell(1, 2)), std::sqrt(3.0), 1e-6);
  EXPECT_EQ(Cell(2, 2), NoValue);
  EXPECT_EQ(Cell(3, 2), NoValue);  // not calculated after the failing run
}

TEST_F(TableRuns, InputErrorsStopTheRunsNamingTheRun) {
  // A column of a variable the equations set: 44 in the first run with an entry.
  Prepare("x = 3\r\ny = 2*x", "x\ty\r\n\t\r\n1\t\r\n");
  TTableRunOutcome outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  EXPECT_EQ(outcome.MessageId, msg::SetValueWorksheetRun);
  EXPECT_EQ(outcome.Text, "x is set to a value in the worksheet and in run 2 of the Parametric Table.");

  // A run with one input too many: "Error in Run n: " and the check summary.
  DisposeAllTableWindows();
  Prepare("y = 2*x", "x\ty\r\n1\t\r\n1\t2\r\n");
  outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  EXPECT_EQ(outcome.MessageId, msg::TextInMessageText);
  EXPECT_EQ(outcome.Text.rfind("Error in Run 2: ", 0), 0U) << outcome.Text;
  EXPECT_EQ(Cell(1, 2), 2);
}

// A column that the runs would leave empty is refused with message 2065 naming it: a calculated column of
// a variable no equation uses any more (a name of complex mode, x_r, after complex mode was turned off).
// A column entered in every run of the range needs no equation.
TEST_F(TableRuns, AColumnThatNoEquationCalculatesIsNamedNotLeftEmpty) {
  Prepare("y = 2*x\r\nz = 1", "x\ty\tz\r\n1\t\t\r\n2\t\t\r\n");
  neighbours_->Editor.SetText("y = 2*x");  // z is no longer in the equations
  TTableRunOutcome outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  EXPECT_EQ(outcome.MessageId, msg::ParametricTableColumnNot);
  EXPECT_NE(outcome.Text.find("The Parametric table column z is not a variable of the equations."), std::string::npos)
      << outcome.Text;
  EXPECT_EQ(Cell(1, 2), NoValue);  // no run was solved

  // entered in every run: an input the equations do not use, the runs go on
  DisposeAllTableWindows();
  Prepare("y = 2*x\r\nw = 1", "x\ty\tw\r\n1\t\t5\r\n2\t\t6\r\n");
  neighbours_->Editor.SetText("y = 2*x");
  outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  EXPECT_FALSE(outcome.Failed()) << outcome.Text;
  EXPECT_EQ(Cell(2, 2), 4);
}

// A check that refuses the runs before any of them is solved keeps what the last table run calculated;
// a run's calculated cells go only when that run is solved anew.
TEST_F(TableRuns, RunsThatAreRefusedKeepTheResultsOfTheLastTableRun) {
  Prepare("y = 2*x", "x\ty\r\n1\t\r\n2\t\r\n3\t\r\n");
  ASSERT_FALSE(SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode()).Failed());
  ASSERT_EQ(Cell(3, 2), 6);
  // an entered column the equations now set: refused in the first run
  neighbours_->Editor.SetText("x = 5\r\ny = 2*x");
  EXPECT_EQ(SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode()).MessageId, msg::SetValueWorksheetRun);
  EXPECT_EQ(Cell(1, 2), 2);
  EXPECT_EQ(Cell(2, 2), 4);
  EXPECT_EQ(Cell(3, 2), 6);
  // equations that do not compile
  neighbours_->Editor.SetText("y = 2*(x");
  EXPECT_TRUE(SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode()).Failed());
  EXPECT_EQ(Cell(2, 2), 4);
  // a run solved anew that fails leaves its cells empty; the runs before it have their new results, and
  // the runs after it, not reached, keep nothing of the other equations' results
  neighbours_->Editor.SetText("y = 3*x/(x - 2)");
  EXPECT_TRUE(SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode()).Failed());
  EXPECT_EQ(Cell(1, 2), -3);
  EXPECT_EQ(Cell(2, 2), NoValue);
  EXPECT_EQ(Cell(3, 2), NoValue);
}

// The progress dialog of a table run: made once for all the runs, shown unless the run is silent,
// redrawn as each run starts, released when the runs end. Its Abort button is pressed as run 5 starts.
class TRecordingProgress : public TProgressDlg {
 public:
  static inline int Made = 0, Shown = 0, AbortAt = 0;
  static inline std::vector<std::int32_t> Runs;
  static inline std::vector<std::string> Captions;
  static std::unique_ptr<TProgressDlg> Make() {
    ++Made;
    return std::make_unique<TRecordingProgress>();
  }
  void Show() override {
    ++Shown;
    TProgressDlg::Show();
    ShownCaption = Caption;
  }
  static inline std::string ShownCaption;

 protected:
  void ProcessMessages() override {
    if (Runs.empty() || Runs.back() != Run) {
      Runs.push_back(Run);
      Captions.push_back(Caption);
    }
    if (AbortAt > 0 && Run == AbortAt) AbortClick();
    TProgressDlg::ProcessMessages();
  }
};

// Runs that Abort (or Esc) keeps the table run from reaching show no results: every calculated cell of
// the range is cleared once the runs start, whatever an earlier table run left there; entered cells and
// the runs outside the range keep theirs.
TEST_F(TableRuns, TheRunsShowTheirProgressAndRunsNotReachedShowNoOldResults) {
  std::string table = "x\ty\r\n";
  for (int r = 1; r <= 12; ++r) table += std::to_string(r) + "\t\r\n";
  Prepare("y = 2*x", table);
  ASSERT_FALSE(SolveTableCommand(1, 1, 12, false, commands::ProgramRunMode()).Failed());
  ASSERT_EQ(Cell(12, 2), 24);
  SetProgressDlgFactory(&TRecordingProgress::Make);
  struct TCase {
    const char* Name;
    bool Silent;
    int AbortAt;
  };
  for (const TCase& c : {TCase{"shown, aborted in run 5", false, 5}, TCase{"silent", true, 0}}) {
    SCOPED_TRACE(c.Name);
    TRecordingProgress::Made = TRecordingProgress::Shown = 0;
    TRecordingProgress::Runs.clear();
    TRecordingProgress::Captions.clear();
    TRecordingProgress::AbortAt = c.AbortAt;
    test_support::SetProgramSilent(c.Silent);
    neighbours_->Editor.SetText(c.Silent ? "y = 4*x" : "y = 3*x");
    const TTableRunOutcome outcome = SolveTableCommand(1, 2, 11, false, commands::ProgramRunMode());
    test_support::SetProgramSilent(true);
    EXPECT_EQ(TRecordingProgress::Made, 1);
    EXPECT_EQ(ProgressDlg, nullptr) << "the dialog outlives the runs";
    if (c.Silent) {
      EXPECT_FALSE(outcome.Failed()) << outcome.Text;
      EXPECT_EQ(TRecordingProgress::Shown, 0);
      for (std::int32_t r = 2; r <= 11; ++r) EXPECT_EQ(Cell(r, 2), 4 * r) << r;
      continue;
    }
    EXPECT_EQ(outcome.MessageId, msg::CalculationsCancelledUser) << outcome.Text;
    EXPECT_EQ(TRecordingProgress::Shown, 1);
    EXPECT_EQ(TRecordingProgress::ShownCaption, "Table Solution Progress");
    EXPECT_EQ(TRecordingProgress::Runs, (std::vector<std::int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(TRecordingProgress::Captions.back(), "Calculation progress in Run 4");  // as run 5 begins
    // (the caption is set after the dialog is shown)
    for (std::int32_t r = 2; r <= 11; ++r) {
      EXPECT_EQ(Cell(r, 1), r);
      EXPECT_EQ(Cell(r, 2), r < 5 ? 3 * r : NoValue) << r;
    }
    EXPECT_EQ(Cell(1, 2), 2);
    EXPECT_EQ(Cell(12, 2), 24);
  }
  SetProgressDlgFactory(nullptr);
}

TEST_F(TableRuns, EquationsThatNoLongerCompileReportTheCompileAndTheNextRunStandsOnItsOwn) {
  // The compile's report, with its line, is the outcome; the runs are not tried. Once the equations
  // compile again, the next Solve Table reports its own runs.
  Prepare("y = 2*x", "x\ty\r\n1\t\r\n2\t\r\n");
  neighbours_->Editor.SetText("y = 2*x\r\nz = (y");
  const TTableRunOutcome failed = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  ASSERT_TRUE(failed.Failed());
  EXPECT_EQ(failed.Line, 2) << failed.MessageId << " " << failed.Text;
  EXPECT_EQ(Cell(1, 2), NoValue);
  neighbours_->Editor.SetText("y = 2*x");
  const TTableRunOutcome solved = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  ASSERT_FALSE(solved.Failed()) << solved.MessageId << " " << solved.Text;
  EXPECT_EQ(solved.Line, 0);
  EXPECT_EQ(Cell(2, 2), 4);
}

TEST_F(TableRuns, AChangingInputPatternRepeatsTheBlockAnalysis) {
  // Run 2 gives y instead of x: its equations are solved one by one, and run 3 analyses its blocks again.
  Prepare("y + w = x\r\ny - w = 1", "x\ty\r\n3\t\r\n\t5\r\n7\t\r\n");
  const TTableRunOutcome outcome = SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode());
  ASSERT_FALSE(outcome.Failed());
  EXPECT_NEAR(static_cast<double>(Cell(1, 2)), 2, 1e-9);
  EXPECT_NEAR(static_cast<double>(Cell(2, 1)), 9, 1e-9);
  EXPECT_NEAR(static_cast<double>(Cell(3, 2)), 4, 1e-9);
  EXPECT_EQ(outcome.Counters.BlockAnalyses, 3);  // the preparing pass, run 1 and run 3
}

// A plate of 15 x 15 nodes with conduction and radiation (one block of 225 unknowns, solved through the
// sparse LU) heated by q, and s the temperature of a corner node.
std::string HeatedPlate() {
  constexpr int side = 15;
  std::string text;
  for (int i = 1; i <= side; ++i)
    for (int j = 1; j <= side; ++j) {
      auto node = [&](int a, int b, const char* boundary) {
        return (a >= 1 && a <= side && b >= 1 && b <= side) ? "T[" + std::to_string(a) + "," + std::to_string(b) + "]"
                                                            : std::string(boundary);
      };
      const std::string t = node(i, j, "");
      text += "4*" + t + " - " + node(i - 1, j, "400") + " - " + node(i + 1, j, "300") + " - " + node(i, j - 1, "300") +
              " - " + node(i, j + 1, "300") + " + 2E-9*(" + t + "^4 - 8.1E9) = q\r\n";
    }
  return text + "s = T[1,1]\r\n";
}

// The orderings the sparse LUs the main program keeps have computed.
std::int64_t KeptLUOrderings() {
  std::int64_t orderings = 0;
  if (const TStructureCache* cache = FindStructureCache(*MainModule))
    for (const auto& lu : cache->BlockFactors)
      if (lu) orderings += lu->Orderings();
  return orderings;
}

TEST_F(TableRuns, RunsOfOnePatternKeepTheLUAnalysisAndAChangedPatternIsAnalysedAgainWithTheSameResults) {
  struct TCase {
    const char* name;
    const char* table;
    std::int64_t orderings;  // by the sparse LU over the three runs
  };
  const std::vector<TCase> cases = {
      {"q given in every run", "q\ts\r\n5\t\r\n6\t\r\n7\t\r\n", 1},
      // Run 2 solves q as well: a block of another pattern, analysed for itself; run 3 has run 1's pattern
      // again, which its block's LU still holds.
      {"s given in run 2", "q\ts\r\n5\t\r\n\t310\r\n7\t\r\n", 2},
  };
  UpdateGuessesAfterRun = false;
  for (const TCase& c : cases) {
    std::vector<Extended> cells[2];
    for (const bool reuse : {false, true}) {
      ReuseSolverStructure = reuse;
      DisposeAllTableWindows();
      Prepare(HeatedPlate(), c.table);
      const std::int64_t before = KeptLUOrderings();
      const TTableRunOutcome outcome = SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode());
      ASSERT_FALSE(outcome.Failed()) << c.name << " " << outcome.MessageId << " " << outcome.Text;
      if (reuse) {
        EXPECT_EQ(KeptLUOrderings() - before, c.orderings) << c.name;
      }
      for (std::int32_t r = 1; r <= 3; ++r)
        for (std::int32_t col = 1; col <= 2; ++col) cells[reuse ? 1 : 0].push_back(Cell(r, col));
    }
    ReuseSolverStructure = true;
    ASSERT_EQ(cells[0].size(), cells[1].size());
    for (std::size_t k = 0; k < cells[0].size(); ++k)
      EXPECT_EQ(std::memcmp(&cells[0][k], &cells[1][k], 10), 0) << c.name << " cell " << k;
  }
}

TEST_F(TableRuns, SaveLookupAndTheIntegralTableAfterATableRun) {
  // A Lookup table named by $SaveLookup is written once, after all runs; $INTEGRALTABLE builds the
  // Integral table and each run keeps a copy of its rows.
  ASSERT_NE(NewTable(TableLookup, 2, 2), nullptr);
  TTableForm* lookup = TableForm(TableLookup);
  lookup->Record(1)->Title = lookup->Tabs[0] = lookup->TableTitle = "Props";
  lookup->FirstColumn->Header = "T\r[C]";
  lookup->SetmyCell(1, 0, 10, 1, 1, 1);
  lookup->SetmyCell(1, 0, 20, 2, 1, 1);
  lookup->SetmyCell(1, 0, 1.5L, 1, 2, 1);
  lookup->SetmyCell(1, 0, 2.5L, 2, 2, 1);
  const std::string csv = ::testing::TempDir() + "table_run_props.csv";
  std::remove(csv.c_str());
  Prepare("$SaveLookup 'Props' '" + csv + "'\r\n$INTEGRALTABLE t:0.5 y\r\ny = Integral(a*t, t, 0, 1, 0.25)",
          "a\ty\r\n1\t\r\n2\t\r\n4\t\r\n");
  const TTableRunOutcome outcome = SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode());
  ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text;
  EXPECT_NEAR(static_cast<double>(Cell(3, 2)), 2, 1e-12);
  EXPECT_EQ(ReadFile(csv), "T [C],Column2\r\n1.00000000E+01,1.50000000E+00\r\n2.00000000E+01,2.50000000E+00\r\n");
  const TTableForm* integral = TableForm(TableIntegral);
  ASSERT_NE(integral, nullptr);
  ASSERT_EQ(integral->Tabs, (std::vector<std::string>{"Run 1", "Run 2", "Run 3"}));
  const TTableColumn* y = integral->FirstColumn->Next.get();
  ASSERT_EQ(y->RunSnapshots.size(), 3U);
  // Row 3 is t = 1: y = a/2 in each run.
  EXPECT_NEAR(static_cast<double>(y->RunSnapshots[1][3]), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(y->RunSnapshots[2][3]), 2, 1e-12);
  std::remove(csv.c_str());
}

TEST_F(TableRuns, TheTableBasedIntegralIsTheTrapezoidOverTheRuns) {
  // Integral(f, x) with x a column: the runs are the steps. 2x integrates exactly; x^2 gives the
  // trapezoid sums over steps of 0.25. A second Solve Table starts again from 0.
  Prepare("y = Integral(2*x, x)\r\nw = Integral(x^2, x)",
          "x\ty\tw\r\n0\t\t\r\n0.25\t\t\r\n0.5\t\t\r\n0.75\t\t\r\n1\t\t\r\n");
  const Extended y[] = {0, 0.0625L, 0.25L, 0.5625L, 1};
  const Extended w[] = {0, 0.0078125L, 0.046875L, 0.1484375L, 0.34375L};
  for (int pass = 1; pass <= 2; ++pass) {
    const TTableRunOutcome outcome = SolveTableCommand(1, 1, 5, false, commands::ProgramRunMode());
    ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text;
    for (std::int32_t r = 1; r <= 5; ++r) {
      EXPECT_NEAR(static_cast<double>(Cell(r, 2)), static_cast<double>(y[r - 1]), 1e-12) << "run " << r << " pass " << pass;
      EXPECT_NEAR(static_cast<double>(Cell(r, 3)), static_cast<double>(w[r - 1]), 1e-12) << "run " << r << " pass " << pass;
    }
  }
  // A range that starts at run 2 starts the integrals there.
  ASSERT_FALSE(SolveTableCommand(1, 2, 5, false, commands::ProgramRunMode()).Failed());
  for (std::int32_t r = 2; r <= 5; ++r) {
    EXPECT_NEAR(static_cast<double>(Cell(r, 2)), static_cast<double>(y[r - 1] - y[1]), 1e-12) << "run " << r;
    EXPECT_NEAR(static_cast<double>(Cell(r, 3)), static_cast<double>(w[r - 1] - w[1]), 1e-12) << "run " << r;
  }
  // The variable of the integral must be a column of the table.
  DisposeAllTableWindows();
  Prepare("y = Integral(2*x, z)", "x\ty\r\n1\t\r\n2\t\r\n");
  const TTableRunOutcome outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  EXPECT_EQ(outcome.MessageId, msg::SecondArgumentIntegralFunctionVariable) << outcome.Text;
  // An equation-based integral over a variable with a column is solved in each run; the column shows
  // where the integration ended.
  DisposeAllTableWindows();
  Prepare("y = Integral(2*x, x, 0, u)", "u\ty\tx\r\n1\t\t\r\n2\t\t\r\n");
  ASSERT_FALSE(SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode()).Failed());
  EXPECT_NEAR(static_cast<double>(Cell(2, 2)), 4, 1e-12);
  EXPECT_EQ(Cell(2, 3), 2);
}

TEST_F(TableRuns, ColumnsSetCommonVariablesAndTableNameNamesTheTable) {
  // A $COMMON variable of a subprogram given by the table in each run: no message 333, and a new value
  // of it solves the subprogram again although its arguments stay the same.
  Prepare("SUBPROGRAM S(a: b)\r\n$COMMON c\r\nb = a*c\r\nEND\r\nCALL S(2: w)", "c\tw\r\n1\t\r\n3\t\r\n");
  TTableRunOutcome outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text;
  EXPECT_NEAR(static_cast<double>(Cell(1, 2)), 2, 1e-9);
  EXPECT_NEAR(static_cast<double>(Cell(2, 2)), 6, 1e-9);
  // TABLENAME$ is the name of the Parametric table, so TableValue finds it.
  DisposeAllTableWindows();
  Prepare("v = x + TableValue(TableName$, 1, 1)", "x\tv\r\n7\t\r\n3\t\r\n");
  outcome = SolveTableCommand(1, 1, 2, false, commands::ProgramRunMode());
  ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text;
  EXPECT_EQ(Cell(1, 2), 14);
  EXPECT_EQ(Cell(2, 2), 10);
}

TEST_F(TableRuns, QorSolveWritesTheSolvedTable) {
  const std::string out = ::testing::TempDir() + "pump_solved.txt";
  const std::string command = std::string("'") + QOR_TOOLS_DIR + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                              "' --table '" + QOR_SOURCE_DIR + "/examples/pump_curve_table.txt' --table-out '" + out +
                              "' '" + QOR_SOURCE_DIR + "/examples/pump_curve.eqn'";
  ASSERT_EQ(test_support::RunShell(command).status, 0);
  const std::string solved = ReadFile(out);
  EXPECT_EQ(solved.rfind("N\tQ\tH\tP\r\n 1.00000E+0003\t 1.94890E+0001\t", 0), 0U) << solved.substr(0, 80);
  EXPECT_NE(solved.find(" 1.45000E+0003\t 3.77964E+0001\t"), std::string::npos);
  std::remove(out.c_str());
}

// A run that fails leaves its row's calculated cells empty in the written table (and the runs after it,
// which were not solved): the not-set marker is never written as a result.
TEST_F(TableRuns, QorSolveLeavesTheCellsOfAFailedRunEmpty) {
  const std::string dir = ::testing::TempDir() + "qor_table_failed_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "runs.txt", std::ios::binary) << "x\ty\r\n4\t\r\n-1\t\r\n9\t\r\n";
  std::ofstream(dir + "prob.eqn", std::ios::binary) << "y = sqrt(x)\r\n";
  const std::string command = "cd '" + dir + "' && '" + QOR_TOOLS_DIR + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                              "' --table runs.txt --table-out solved.txt prob.eqn 2>/dev/null";
  EXPECT_EQ(test_support::RunShell(command).status, 1);
  EXPECT_EQ(ReadFile(dir + "solved.txt"),
            "x\ty\r\n 4.00000E+0000\t 2.00000E+0000\r\n-1.00000E+0000\t\r\n 9.00000E+0000\t\r\n");
  std::filesystem::remove_all(dir);
}

TEST_F(TableRuns, QorSolveTableRunOpensAndSavesALookupTable) {
  // $OpenLookup reads a file into the Lookup table, the runs read it, $SaveLookup writes it after them.
  const std::string dir = ::testing::TempDir() + "qor_table_lookup_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "steam.txt", std::ios::binary) << "2 -2\r\nA3 T [C]\r\nA3 p\r\n10 1.5\r\n20 2.5\r\n";
  std::ofstream(dir + "prob.eqn", std::ios::binary)
      << "$OpenLookup 'steam.txt'\r\n$SaveLookup 'steam' 'saved.csv'\r\ny = 2*x + Lookup('steam', 2, 'p')\r\n";
  std::ofstream(dir + "runs.txt", std::ios::binary) << "x\ty\r\n1\t\r\n2\t\r\n";
  const std::string command = "cd '" + dir + "' && '" + QOR_TOOLS_DIR + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                              "' --table runs.txt --table-out solved.txt prob.eqn";
  ASSERT_EQ(test_support::RunShell(command).status, 0);
  EXPECT_NE(ReadFile(dir + "solved.txt").find(" 2.00000E+0000\t 6.50000E+0000"), std::string::npos);
  EXPECT_EQ(ReadFile(dir + "saved.csv"), "T [C],p\r\n1.00000000E+01,1.50000000E+00\r\n2.00000000E+01,2.50000000E+00\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The progress window of every calculation that shows one: Abort is pressed at its first redraw.
class TAbortingProgress : public TProgressDlg {
 public:
  static inline int Aborts = 0;
  static std::unique_ptr<TProgressDlg> Make() { return std::make_unique<TAbortingProgress>(); }

 protected:
  void ProcessMessages() override {
    if (!AbortRequested) {
      ++Aborts;
      AbortClick();
    }
    TProgressDlg::ProcessMessages();
  }
};

// A cancel ends with the calculation it stops, whatever the calculation: a solve, a table run, a Min/Max
// search, a Min/Max table and an uncertainty propagation, each cancelled with its progress window's Abort.
// Afterwards nothing stands that cancels the next thing the user does: the Calculator evaluates its lines
// (a definition included), and a solve runs to its end.
TEST_F(TableRuns, EveryCancelledCalculationEndsWithItsCancel) {
  const std::string equations = "x^2 + y = 11*a/2\r\nx + y^2 = 7\r\n";
  test_support::SetProgramSilent(false);
  SetProgressDlgFactory(&TAbortingProgress::Make);
  struct TCase {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<TCase> cases = {
      {"solve",
       [&] {
         neighbours_->Editor.SetText(equations + "a = 2\r\n");
         CompileAndSolve(false, commands::ProgramRunMode());
       }},
      {"table run",
       [&] {
         DisposeAllTableWindows();
         Prepare(equations, "a\tx\ty\r\n2\t\t\r\n2.5\t\t\r\n3\t\t\r\n");
         SolveTableCommand(1, 1, 3, false, commands::ProgramRunMode());
       }},
      {"min/max",
       [&] {
         neighbours_->Editor.SetText("f = (x - 2)^2 + 1\r\n");
         TMinMaxRequest search;
         search.Objective = "f";
         search.Independents.push_back({"x", -10, 10, Extended{1}});
         CompileAndSearchFor(search, nullptr, commands::ProgramRunMode());
       }},
      {"min/max table",
       [&] {
         DisposeAllTableWindows();
         Prepare("f = (x - a)^2 + 1\r\n", "a\tx\tf\r\n1\t\t\r\n2\t\t\r\n3\t\t\r\n");
         TMinMaxRequest search;
         search.Objective = "f";
         search.Independents.push_back({"x", -10, 10, Extended{1}});
         FirstRun = 1;
         std::int32_t freedom = 0;
         ASSERT_TRUE(PrepareMinMaxSearch(true, freedom, commands::ProgramRunMode()));
         ASSERT_TRUE(ApplyMinMaxRequest(search));
         FirstRun = 1;
         LastRun = 3;
         RunSolveTable(true, false, commands::ProgramRunMode());
       }},
      {"uncertainty propagation",
       [&] {
         neighbours_->Editor.SetText("a = 2\r\nx^2 + y = 11*a/2\r\nx + y^2 = 7\r\n");
         TUncertaintyRequest propagation;
         propagation.Calculated = "y";
         propagation.Measured.push_back({"a", "0.01", false});
         TCompileRequest compile;
         compile.SolveCommand = true;
         compile.Uncertainty = true;
         compile.Mode = commands::ProgramRunMode();
         ASSERT_FALSE(CompileAndSolve(compile).Failed());
         PropagateUncertaintyRequest(propagation, compile.Mode);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAbortingProgress::Aborts = 0;
    headless_->clock = 1000;
    headless_->advancePerRead = 0;
    ErrorNumber = 0;
    c.Run();
    EXPECT_GE(TAbortingProgress::Aborts, 1) << "the calculation showed no progress to cancel";
    EXPECT_FALSE(AbortRequested) << "the cancel outlived its calculation";
    // the next lines of the Calculator poll the keyboard as any evaluation does
    ErrorNumber = 0;
    headless_->advancePerRead = 300;
    TCalculatorResult sum = EvaluateCalculatorLine("?2+3", commands::ProgramRunMode());
    EXPECT_EQ(sum.Outcome, TCalculatorOutcome::Value) << ErrorNumber;
    EXPECT_EQ(sum.Value, 5);
    TCalculatorResult defined = EvaluateCalculatorLine("n4 = 3", commands::ProgramRunMode());
    EXPECT_EQ(defined.Outcome, TCalculatorOutcome::Defined) << ErrorNumber;
    TCalculatorResult twice = EvaluateCalculatorLine("?n4*2", commands::ProgramRunMode());
    EXPECT_EQ(twice.Outcome, TCalculatorOutcome::Value) << ErrorNumber << " " << twice.Name;
    EXPECT_EQ(twice.Value, 6);
    headless_->advancePerRead = 0;
  }
  // and a solve after them all runs to its end
  SetProgressDlgFactory(nullptr);
  ErrorNumber = 0;
  neighbours_->Editor.SetText(equations + "a = 2\r\n");
  headless_->advancePerRead = 300;
  EXPECT_FALSE(CompileAndSolve(false, commands::ProgramRunMode()).Failed()) << ErrorNumber;
  headless_->advancePerRead = 0;
  test_support::SetProgramSilent(true);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A warning given in a run (a property outside its range) stops the runs after that run's results when
// "Stop if warning occurs" is on, its text the report; with the box off every run is calculated and the
// runs with warnings are told after them, with the offer to see the list, as after a solve. The runs
// are no failure then. So for every kind of table run: a Solve Table, a Min/Max Table (whose search
// meets the warning many times in its run) and a table run of qor-solve.
TEST_F(TableRuns, AWarningOfARunStopsTheRunsWhenAskedAndIsToldOtherwise) {
  const TPreferences saved = Preferences;
  Preferences.SetWarningsEnabled(true);
  InstallHeadlessWarnings();
  test_support::SetProgramSilent(false);
  const std::string temperatures[] = {"100", "200", "5000", "300", "400"};
  struct TCase {
    const char* Name;
    std::int32_t Column;  // the calculated column of the table
    std::function<TTableRunOutcome()> Run;
  };
  const std::vector<TCase> cases = {
      {"solve table", 2,
       [&] {
         std::string table = "T\th\r\n";
         for (const std::string& t : temperatures) table += t + "\t\r\n";
         Prepare("h = Enthalpy(Air, T=T)\r\n", table);
         return SolveTableCommand(1, 1, 5, false, commands::ProgramRunMode());
       }},
      {"min/max table", 3,
       [&] {
         std::string table = "T\tx\tf\r\n";
         for (const std::string& t : temperatures) table += t + "\t\t\r\n";
         Prepare("h = Enthalpy(Air, T=T)\r\nf = (x - 2)^2 + h/1000\r\n", table);
         TMinMaxRequest search;
         search.Objective = "f";
         search.Independents.push_back({"x", -10, 10, Extended{1}});
         FirstRun = 1;
         std::int32_t freedom = 0;
         EXPECT_TRUE(PrepareMinMaxSearch(true, freedom, commands::ProgramRunMode()));
         EXPECT_TRUE(ApplyMinMaxRequest(search));
         FirstRun = 1;
         LastRun = 5;
         return RunSolveTable(true, false, commands::ProgramRunMode());
       }},
  };
  for (const TCase& c : cases) {
    for (const bool stop : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (stop ? ": stop if warning occurs" : ": go on"));
      DisposeAllTableWindows();
      StopOnWarning = stop;
      headless_->boxes.clear();
      headless_->scriptedAnswers = {MrNo};  // not now, the list of warnings
      const TTableRunOutcome outcome = c.Run();
      for (std::int32_t r = 1; r <= 5; ++r) {
        if (stop && r > 3) {
          EXPECT_EQ(Cell(r, c.Column), NoValue) << "run " << r << " after the warning";
        } else {
          EXPECT_NE(Cell(r, c.Column), NoValue) << "run " << r;
        }
      }
      std::vector<std::string> boxes;
      for (const platform::MessageBoxRequest& box : headless_->boxes) boxes.push_back(box.text);
      if (stop) {
        ASSERT_TRUE(outcome.Failed());
        EXPECT_EQ(outcome.Text.rfind("Run 3: ", 0), 0u) << outcome.Text;
        EXPECT_NE(outcome.Text.find("may not be accurate"), std::string::npos) << outcome.Text;
      } else {
        EXPECT_FALSE(outcome.Failed()) << outcome.Text;
        ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0], "Calculation warnings occurred in runs 3.") << boxes[0];
        EXPECT_EQ(boxes[1], MessageTextOf(msg::OneMoreWarningMessages));
      }
    }
  }
  StopOnWarning = false;
  Preferences = saved;
  test_support::SetProgramSilent(true);

  // qor-solve's table run, whose runs stop at a warning as the setting's default asks: the runs up to
  // the warned one are written, the warning is the error it ends with
  const std::string dir = ::testing::TempDir() + "qor_table_warning_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  std::string table = "T\th\r\n";
  for (const std::string& t : temperatures) table += t + "\t\r\n";
  std::ofstream(dir + "runs.txt", std::ios::binary) << table;
  std::ofstream(dir + "prob.eqn", std::ios::binary) << "h = Enthalpy(Air, T=T)\r\n";
  const std::string command = "cd '" + dir + "' && '" + QOR_TOOLS_DIR + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                              "' --table runs.txt --table-out solved.txt prob.eqn 2>&1";
  const test_support::ShellRun run = test_support::RunShell(command);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Run 3: Air property correlations may not be accurate"), std::string::npos) << run.out;
  const std::string solved = ReadFile(dir + "solved.txt");
  EXPECT_NE(solved.find(" 5.00000E+0003\t 6.53106E+0003\r\n 3.00000E+0002\t\r\n"), std::string::npos) << solved;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qor
