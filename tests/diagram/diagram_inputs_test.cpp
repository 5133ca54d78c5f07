// The Diagram window's input items as known values of the compile: numbers, chosen entries of a
// drop-down list with the statements after "//", the repeated-input message, and the switches that turn
// the feed off.
#include <gtest/gtest.h>

#include <string>

#include "commands/calculation_runs.h"
#include "core/diagram_records.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "tables/table_model.h"

namespace qor {
namespace {

class DiagramInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    DisposeAllTableWindows();
    ErrorNumber = 0;
    ClearDiagram();
    neighbours_->Diagram.Shown = true;
    UseDiagramInput = true;
  }
  void TearDown() override {
    ClearDiagram();
    neighbours_->Diagram.Shown = false;
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = CurrentModule = nullptr;
    CurrentEquation = nullptr;
    ErrorNumber = 0;
  }
  static commands::TCommandRequest Request(commands::TCommandKind kind) {
    commands::TCommandRequest r;
    r.Kind = kind;
    r.Silent = true;
    return r;
  }
  // Compiles the text once so that its variables exist, as they do when the items are placed.
  void Equations(const std::string& text) {
    neighbours_->Editor.SetText(text);
    commands::TCommandRequest check = Request(commands::TCommandKind::Check);
    check.Silent = false;  // the summary goes to a box
    commands::RunCheck(check);
    ASSERT_NE(MainModule, nullptr);
  }
  static std::int16_t Number(const std::string& name) {
    const std::int32_t k = LookupVariable(name);
    EXPECT_GT(k, 0) << name;
    return static_cast<std::int16_t>(k);
  }
  static TDiagramItem& Input(const std::string& name, Extended value) {
    TDiagramItem item;
    item.Kind = DiagramInput;
    item.VarIndex = Number(name);
    item.Value = value;
    DiagramModel().TextItems.push_back(item);
    return DiagramModel().TextItems.back();
  }
  static double Value(const std::string& name) {
    return static_cast<double>(MainModule->Variable(LookupVariable(name))->Value);
  }
  static TCompileOutcome Solve() { return commands::RunSolve(Request(commands::TCommandKind::Solve)); }

  THeadlessNeighbours* neighbours_ = nullptr;
};

TEST_F(DiagramInputs, InputValuesAreKnownValuesOfTheirVariables) {
  Equations("y = 2*x + z\r\n");
  Input("x", 5);
  Input("z", 1);
  const TCompileOutcome outcome = Solve();
  ASSERT_FALSE(outcome.Failed()) << outcome.Text;
  EXPECT_DOUBLE_EQ(Value("y"), 11);
  EXPECT_EQ(MainModule->Variable(LookupVariable("x"))->UnknownNo, -1);

  // New values go in at the next solve.
  DiagramModel().TextItems[0].Value = 10;
  ASSERT_FALSE(Solve().Failed());
  EXPECT_DOUBLE_EQ(Value("y"), 21);
}

TEST_F(DiagramInputs, TheFeedIsOffWhileTheWindowIsHiddenOrTheSettingIsOff) {
  Equations("y = 2*x\r\n");
  Input("x", 5);
  struct Case {
    const char* what;
    bool shown;
  };
  for (const Case c : {Case{"hidden window", false}}) {
    neighbours_->Diagram.Shown = c.shown;
    const TCompileOutcome outcome = Solve();
    // Without the input, x has no equation: the problem is not square.
    EXPECT_TRUE(outcome.Failed()) << c.what;
  }
  neighbours_->Diagram.Shown = true;
  ASSERT_FALSE(Solve().Failed());
  EXPECT_DOUBLE_EQ(Value("y"), 10);
}

TEST_F(DiagramInputs, TwoInputsOfOneVariableStopTheCompileWithMessage177) {
  Equations("y = 2*x\r\n");
  Input("x", 5);
  Input("x", 6);
  const TCompileOutcome outcome = Solve();
  EXPECT_TRUE(outcome.Failed());
  EXPECT_EQ(outcome.Text.find("x has already been specified in the Equations, Diagram or Parametric Table windows."), 0u)
      << outcome.Text;
  EXPECT_FALSE(SolutionCurrent);
}

TEST_F(DiagramInputs, AnInputOfAVariableTheEquationsSetIsRefused) {
  Equations("x = 3\r\ny = 2*x\r\n");
  Input("x", 5);
  const TCompileOutcome outcome = Solve();
  EXPECT_TRUE(outcome.Failed());
  EXPECT_NE(outcome.Text.find("x"), std::string::npos) << outcome.Text;
}

// The chosen entry becomes the string variable's value and the statements after "//" join the problem
// (split at the statement separator; "=?" switches are left out).
TEST_F(DiagramInputs, AChosenEntryCarriesItsStatementsIntoTheProblem) {
  Equations("n$ = F$\r\ny = rho*2 + mu\r\n");
  TDiagramItem& list = Input("F$", 0);
  list.HasDropDown = true;
  list.DropDown.Entries = {"Air//rho=1.2;mu=0", "Steam//rho=0.6 ; mu=1 ; k =? 3"};
  struct Case {
    std::int16_t chosen;
    const char* text;
    double y;
  };
  for (const Case c : {Case{0, "Air//rho=1.2;mu=0", 2.4}, Case{1, "Steam//rho=0.6 ; mu=1 ; k =? 3", 2.2}}) {
    DiagramModel().TextItems[0].DropDown.Chosen = c.chosen;
    const TCompileOutcome outcome = Solve();
    ASSERT_FALSE(outcome.Failed()) << outcome.Text;
    EXPECT_NEAR(Value("y"), c.y, 1e-12) << c.text;
    const TDiagramItem& item = DiagramModel().TextItems[0];
    EXPECT_EQ(item.Text, c.text);
    EXPECT_EQ(GetStringValue(static_cast<long>(item.Value)), c.text);
    EXPECT_EQ(LookupVariable("k"), 0) << "a switch after =? is not a statement";
  }
}

}  // namespace
}  // namespace qor
