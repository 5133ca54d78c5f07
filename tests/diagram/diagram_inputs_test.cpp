// The Diagram window's input items as known values of the compile: numbers, chosen entries of a
// drop-down list with the statements after "//", the repeated-input message, and the switches that turn
// the feed off.
#include <gtest/gtest.h>

#include <string>

#include "commands/calculation_runs.h"
#include "commands/program_mode.h"
#include "core/diagram_records.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/number_text.h"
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
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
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
    MainModule = nullptr;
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
    const std::int32_t k = LookupVariable(*MainModule, name);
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
    return static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, name))->Value);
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
  EXPECT_EQ(MainModule->Variable(LookupVariable(*MainModule, "x"))->UnknownNo, -1);

  // New values go in at the next solve.
  DiagramModel().TextItems[0].Value = 10;
  ASSERT_FALSE(Solve().Failed());
  EXPECT_DOUBLE_EQ(Value("y"), 21);
}

// An input saved with the problem is its input whether or not the Diagram window was ever shown: the check
// (F2) counts it and the solve takes it.
TEST_F(DiagramInputs, AnInputCountsWhetherOrNotItsWindowWasShown) {
  Equations("y = 2*x\r\n");
  Input("x", 5);
  for (const bool shown : {false, true}) {
    neighbours_->Diagram.Shown = shown;
    const TCompileOutcome checked = commands::RunCheck(Request(commands::TCommandKind::Check));
    EXPECT_FALSE(checked.Failed()) << "shown " << shown << ": " << checked.Text;
    const TCompileOutcome solved = Solve();
    ASSERT_FALSE(solved.Failed()) << "shown " << shown << ": " << solved.Text;
    EXPECT_DOUBLE_EQ(Value("y"), 10) << "shown " << shown;
    EXPECT_DOUBLE_EQ(Value("x"), 5) << "shown " << shown;
  }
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
    EXPECT_EQ(LookupVariable(*MainModule, "k"), 0) << "a switch after =? is not a statement";
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// An input the window cannot take stops every calculation before it compiles anything.
TEST_F(DiagramInputs, ARefusedInputStopsEveryCalculation) {
  Equations("y = 2*x\r\n");
  Input("x", 5);
  neighbours_->Diagram.UnloadResult = msg::IllegalInput;
  MessageParams[1] = "x";
  MainModule->Variable(LookupVariable(*MainModule, "y"))->Value = 123;
  const TCompileOutcome solve = Solve();
  EXPECT_TRUE(solve.Failed());
  EXPECT_EQ(solve.Text, "Illegal input for x.");
  EXPECT_DOUBLE_EQ(Value("y"), 123) << "nothing solved";
  EXPECT_TRUE(commands::RunMinMax(Request(commands::TCommandKind::MinMax)).Failed());
  EXPECT_TRUE(commands::CompileForUncertainty(Request(commands::TCommandKind::Uncertainty)).Failed());
  EXPECT_EQ(commands::RunSolveTableRequest(Request(commands::TCommandKind::SolveTable)).MessageId, msg::IllegalInput);
  neighbours_->Diagram.UnloadResult = 0;
  ASSERT_FALSE(Solve().Failed());
  EXPECT_DOUBLE_EQ(Value("y"), 10);
}

// Reading back typed text: numbers within the limits (the limits themselves too), strings, and the
// refusals with their messages.
TEST_F(DiagramInputs, TypedTextIsReadBackIntoTheVariable) {
  Equations("y = 2*x\r\nn$ = F$\r\n");
  TVariableInfo& x = *MainModule->Variable(LookupVariable(*MainModule, "x"));
  x.Lower = 0;
  x.Upper = 10;
  struct Case {
    const char* typed;
    std::int32_t message;
    double value;
  };
  const Case cases[] = {
      {" 2.5 ", 0, 2.5}, {"0", 0, 0}, {"10", 0, 10}, {"10.5", msg::ValueBetween, 0},
      {"-1", msg::ValueBetween, 0}, {"abc", msg::IllegalInput, 0}, {"INF", msg::ValueBetween, 0},
  };
  for (const Case& c : cases) {
    TDiagramItem item;
    item.Kind = DiagramInput;
    item.VarIndex = Number("x");
    item.Text = "old";
    x.Value = 7;
    EXPECT_EQ(ReadBackInput(item, c.typed), c.message) << c.typed;
    if (c.message == 0) {
      EXPECT_DOUBLE_EQ(static_cast<double>(x.Value), c.value) << c.typed;
      EXPECT_DOUBLE_EQ(static_cast<double>(item.Value), c.value) << c.typed;
      EXPECT_EQ(item.Text, InputTextOfVariable(item)) << c.typed;
    } else {
      EXPECT_DOUBLE_EQ(static_cast<double>(x.Value), 7) << c.typed;
      EXPECT_EQ(item.Text, "old") << c.typed;
      EXPECT_EQ(MessageParams[1], "x");
    }
  }
  x.Upper = Infinity;
  TDiagramItem unbounded;
  unbounded.Kind = DiagramInput;
  unbounded.VarIndex = Number("x");
  EXPECT_EQ(ReadBackInput(unbounded, "INF"), 0);

  TDiagramItem text;
  text.Kind = DiagramInput;
  text.VarIndex = Number("F$");
  MainModule->Variable(text.VarIndex)->IsString = 1;
  EXPECT_EQ(ReadBackInput(text, "Water"), 0);
  EXPECT_EQ(text.Text, "Water");
  EXPECT_EQ(GetStringValue(static_cast<long>(text.Value)), "Water");
  EXPECT_EQ(InputTextOfVariable(text), "Water");
}

// An input without a value (its variable has none either) shows the not-set text, and Calculate refuses
// that text as it stands rather than taking a stand-in number for the value.
TEST_F(DiagramInputs, AnInputWithoutAValueShowsNotSetAndIsRefused) {
  Equations("y = 2*x\r\n");
  TVariableInfo& x = *MainModule->Variable(LookupVariable(*MainModule, "x"));
  x.Value = NoValue;
  TDiagramItem item;
  item.Kind = DiagramInput;
  item.VarIndex = Number("x");
  item.Value = NoValue;
  item.Text = InputTextOfVariable(item);
  EXPECT_EQ(item.Text, NotSetText);
  EXPECT_EQ(ReadBackInput(item, item.Text), msg::IllegalInput);
  EXPECT_EQ(x.Value, NoValue);
}

}  // namespace
}  // namespace qor
