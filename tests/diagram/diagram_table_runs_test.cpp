// Solve Table with the Diagram window shown: whether the runs take the Diagram's inputs, the message when
// the table sets a variable that a Diagram input sets too, and the values the Diagram's outputs show
// after the runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "commands/command_requests.h"
#include "commands/macro_interpreter.h"
#include "core/macro_recording.h"
#include "core/diagram_outputs.h"
#include "core/diagram_records.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_window.h"
#include "driver/models/diagram_painting.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "table_windows/table_dialogs.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"
#include "../program_mode_for_tests.h"

namespace qor::diagram {
namespace {

class DiagramTableRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    DisposeAllTableWindows();
    ClearDiagram();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
  }
  void TearDown() override {
    results::SetModalDialogRunner({});
    window_.reset();
    DisposeAllTableWindows();
    ClearDiagram();
  }
  std::int16_t Var(const char* name) const { return static_cast<std::int16_t>(LookupVariable(*MainModule, name)); }
  // The equations, the Diagram with input x (5) and output y, solved from the menu (when the input is
  // all they need); then a Parametric table 'Study' of three runs over the columns given, the column
  // filled given 1, 2, 3.
  void Prepare(const std::string& equations, const std::string& columns, const std::string& filled) {
    window_->Equations()->Memo()->SetText(equations);
    window_->Registry().Trigger("Calculate.Check");
    ASSERT_GT(Var("x"), 0);
    TDiagramItem input;
    input.Kind = DiagramInput;
    input.VarIndex = Var("x");
    input.Bounds = {20, 40, UnmeasuredEdge, UnmeasuredEdge};
    input.FontSize = 10;
    input.Text = "5";
    input.Value = 5;
    DiagramModel().TextItems.push_back(input);
    TDiagramItem output;
    output.Kind = DiagramOutput;
    output.VarIndex = Var("y");
    output.Bounds = {20, 80, UnmeasuredEdge, UnmeasuredEdge};
    output.FontSize = 10;
    DiagramModel().TextItems.push_back(output);
    window_->Registry().Trigger("Windows.Diagram");
    ASSERT_NE(DiagramWindow(), nullptr);
    window_->Registry().Trigger("Calculate.Solve");
    for (const std::string& line : {"NEWTABLE 'Study' 3 " + columns, "ALTERVAL 'Study' " + filled + " FIRST 1 INC 1"}) {
      commands::TParsedMacroLine parsed = commands::ParseMacroLine(line);
      ASSERT_TRUE(parsed.Parsed()) << line;
      parsed.Request.Silent = true;
      ASSERT_TRUE(window_->Registry().Run(parsed.Request).Ok) << line;
    }
    ASSERT_NE(TableForm(TableParametric), nullptr);
  }
  // Solve Table from the menu; the dialog is answered OK, after check (when set) is given its box.
  void SolveTableFromDialog(bool* offered, std::optional<bool> check = std::nullopt) {
    results::SetModalDialogRunner([offered, check](QDialog& dialog) {
      auto* solve = dynamic_cast<table_windows::TSolveTableDlg*>(&dialog);
      if (solve == nullptr) return static_cast<int>(QDialog::Rejected);
      if (offered != nullptr) *offered = solve->UseDiagramBox()->isChecked();
      EXPECT_TRUE(solve->UseDiagramBox()->isEnabled());
      if (check) solve->UseDiagramBox()->setChecked(*check);
      solve->accept();
      return static_cast<int>(QDialog::Accepted);
    });
    headless_->boxes.clear();
    window_->Registry().Trigger("Calculate.SolveTable");
  }
  std::string Output() const {
    bool stale = false;
    return OutputText(DiagramModel().TextItems[1], SolutionCurrent, stale);
  }
  double Cell(std::int32_t run, std::int32_t column) const {
    std::string text;
    std::uint8_t status = 0;
    return static_cast<double>(TableForm(TableParametric)->GetMyCell(0, run, column, text, 0, status, 0));
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
};

// The table sets x, which the Diagram's input sets too: the box starts off, the runs take x from the
// table, and the Diagram's output goes on showing the value its input x = 5 produced (y = 10), not the
// last run's (y = 6).
TEST_F(DiagramTableRuns, ATableThatSetsADiagramInputRunsWithoutItAndTheDiagramKeepsItsSolution) {
  Prepare("y = 2*x", "x y", "x");
  ASSERT_TRUE(SolutionCurrent);
  ASSERT_EQ(Output(), "y=10");
  bool offered = true;
  SolveTableFromDialog(&offered);
  EXPECT_FALSE(offered);
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  EXPECT_DOUBLE_EQ(Cell(1, 2), 2);
  EXPECT_DOUBLE_EQ(Cell(3, 2), 6);
  // the variables hold the last run, which the Solution window shows; the Diagram shows its own inputs'
  // solution, grey: it is not the solution shown (on screen, in print and in the report alike, which
  // all draw through OutputText)
  EXPECT_DOUBLE_EQ(static_cast<double>(MainModule->Variable(Var("y"))->Value), 6);
  EXPECT_EQ(Output(), "y=10");
  bool stale = false;
  OutputText(DiagramModel().TextItems[1], SolutionCurrent, stale);
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_TRUE(stale);
  // the next calculation shows the variables again
  window_->Registry().Trigger("Calculate.Solve");
  EXPECT_EQ(Output(), "y=10");
  MainModule->Variable(Var("y"))->Value = 12;
  EXPECT_EQ(Output(), "y=12");
}

// After the runs the Diagram's input box keeps the value its outputs came from (x = 5 beside y = 10), on
// the screen when the window is activated, in the drawing that the print and the report take, and a
// problem saved and read again shows one run's input beside that run's outputs. A value typed into the
// input then greys the kept outputs.
TEST_F(DiagramTableRuns, TheInputBoxKeepsTheInputItsOutputsCameFrom) {
  Prepare("y = 2*x", "x y", "x");
  SolveTableFromDialog(nullptr);
  ASSERT_DOUBLE_EQ(static_cast<double>(MainModule->Variable(Var("x"))->Value), 3);
  DiagramWindow()->FormActivate();
  EXPECT_EQ(DiagramModel().TextItems[0].Text, "5");
  EXPECT_EQ(Output(), "y=10");
  // saved and read again: the variables hold the last run, the boxes show that run whole
  const std::string file = ::testing::TempDir() + "/table_runs_diagram.qor";
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  window_->ProblemFile().OpenFileName(file);
  DiagramWindow()->FormActivate();
  ASSERT_EQ(DiagramModel().TextItems.size(), 2u);
  const std::string input = DiagramModel().TextItems[0].Text;
  EXPECT_TRUE((input == "3" && Output() == "y=6") || (input == "5" && Output() == "y=10"))
      << input << " beside " << Output();
  // the next calculation takes the value the box shows
  window_->Registry().Trigger("Calculate.Solve");
  DiagramWindow()->FormActivate();
  EXPECT_EQ(DiagramModel().TextItems[0].Text, input);
  EXPECT_EQ(Output(), input == "3" ? "y=6" : "y=10");
  std::remove(file.c_str());
}

TEST_F(DiagramTableRuns, ATypedInputGreysTheKeptOutputs) {
  Prepare("y = 2*x", "x y", "x");
  SolveTableFromDialog(nullptr);
  ASSERT_EQ(ReadBackInput(DiagramModel().TextItems[0], "7"), 0);
  bool stale = false;
  OutputText(DiagramModel().TextItems[1], SolutionCurrent, stale);
  EXPECT_TRUE(stale);
}

// Checked by hand all the same, the runs stop at the first one with the message that names the Diagram.
TEST_F(DiagramTableRuns, TheDoublySetVariableIsReportedAsSetInTheDiagram) {
  Prepare("y = 2*x", "x y", "x");
  SolveTableFromDialog(nullptr, true);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text,
            "x is set to a value in the Diagram window and in run 1 of the Parametric Table.  Solve the table "
            "without the Diagram's inputs (Diagram=No on a SolveTable line) to take the table's values.");
}

// A table that does not set the Diagram's input: the box starts on, as last chosen, and every run
// takes x = 5 from the Diagram.
TEST_F(DiagramTableRuns, ATableBesideTheDiagramInputsTakesThem) {
  Prepare("y = 2*x + z", "z y", "z");
  bool offered = false;
  SolveTableFromDialog(&offered);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  EXPECT_DOUBLE_EQ(Cell(1, 2), 11);
  EXPECT_DOUBLE_EQ(Cell(3, 2), 13);
}

// F3 with "Use input from Diagram" left unchecked records that choice in its line. Replayed after the
// problem's setting went back on (as opening the file again does), the line runs as it was done, and it
// reads back as the same request. A line written without the choice keeps its old meaning: the problem's
// setting holds (here on, so the runs stop on x set twice). Checked, the line says so.
TEST_F(DiagramTableRuns, ARecordedSolveTableReplaysWithTheDiagramChoiceItWasMadeWith) {
  Prepare("y = 2*x", "x y", "x");
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  SolveTableFromDialog(nullptr);
  RecordingMacro = false;
  SetMacroRecorder(nullptr);
  ASSERT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  const std::string line = "SolveTable 'STUDY' Rows=1..3 Diagram=No";
  ASSERT_EQ(recorder.Lines, std::vector<std::string>{line});
  const commands::TParsedMacroLine parsed = commands::ParseMacroLine(line);
  ASSERT_TRUE(parsed.Parsed()) << parsed.Problem;
  EXPECT_EQ(parsed.Request.UseDiagram, std::optional<bool>(false));
  EXPECT_EQ(commands::MacroLineOf(parsed.Request), line);

  // replayed as a macro file runs it, without a person
  test_support::SetProgramSilent(true);
  commands::TMacroRun run;
  run.Registry = &window_->Registry();
  run.Flags.Silent = true;
  UseDiagramInput = true;
  ASSERT_TRUE(commands::RunMacroLines({"ALTERVAL 'Study' x FIRST 2 INC 1"}, run).Clean());
  const commands::TMacroOutcome replayed = commands::RunMacroLines({line}, run);
  EXPECT_TRUE(replayed.Clean()) << replayed.Message;
  EXPECT_DOUBLE_EQ(Cell(1, 2), 4);
  EXPECT_DOUBLE_EQ(Cell(3, 2), 8);
  EXPECT_FALSE(UseDiagramInput);

  // the line as recorded before: the problem's setting (on) holds
  UseDiagramInput = true;
  const commands::TMacroOutcome old = commands::RunMacroLines({"SolveTable 'STUDY' Rows=1..3"}, run);
  EXPECT_FALSE(old.Completed);
  EXPECT_NE(old.Message.find("x is set to a value in the Diagram window and in run 1 of the Parametric Table."),
            std::string::npos)
      << old.Message;
  test_support::SetProgramSilent(false);

  // checked in the dialog: the line says Diagram=Yes
  SetMacroRecorder(&recorder);
  recorder.Lines.clear();
  RecordingMacro = true;
  SolveTableFromDialog(nullptr, true);
  RecordingMacro = false;
  SetMacroRecorder(nullptr);
  EXPECT_EQ(recorder.Lines, std::vector<std::string>{"SolveTable 'STUDY' Rows=1..3 Diagram=Yes"});
}

// A recorded "Diagram=Yes" line replays as it was recorded from a run without a person, the Diagram window
// not shown (closed, or never opened since the program started): the runs take the Diagram's input x = 5.
TEST_F(DiagramTableRuns, ADiagramYesLineReplaysWithTheDiagramWindowNotShown) {
  Prepare("y = 2*x + t", "t y", "t");
  DiagramWindow()->Hide();
  ASSERT_FALSE(DiagramWindow()->Shown());
  test_support::SetProgramSilent(true);
  commands::TMacroRun run;
  run.Registry = &window_->Registry();
  run.Flags.Silent = true;
  UseDiagramInput = true;
  const commands::TMacroOutcome replayed = commands::RunMacroLines({"SolveTable 'STUDY' Rows=1..3 Diagram=Yes"}, run);
  test_support::SetProgramSilent(false);
  EXPECT_TRUE(replayed.Clean()) << replayed.Message;
  for (std::int32_t r = 1; r <= 3; ++r) EXPECT_DOUBLE_EQ(Cell(r, 2), 2 * 5 + r) << r;
  // the box still shows what the user gave
  DiagramWindow()->FormActivate();
  EXPECT_EQ(DiagramModel().TextItems[0].Text, "5");
}

}  // namespace
}  // namespace qor::diagram
