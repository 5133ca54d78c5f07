// The failures the calculation commands hand back: each outcome carries the message, its parameters, the
// line and range of the Equations text and the equation, so that callers need not read the error state.
#include <gtest/gtest.h>

#include <string>

#include "commands/calculation_runs.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "tables/table_model.h"
#include "tables/table_text.h"
#include "../program_mode_for_tests.h"

namespace qor::commands {
namespace {

// Table windows, ErrorNumber and the silent mode are globals that outlive a test, so they are
// reset both before and after each one. ModuleList and MainModule are cleared only afterwards; a
// test that changes another global has to put it back as well.
class CommandFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    DisposeAllTableWindows();
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
  }
  // Silence is asked for in the request itself, while SetUp leaves the program-wide silent mode
  // off; the tests read the failure from the returned outcome.
  static TCommandRequest Request(TCommandKind kind) {
    TCommandRequest request;
    request.Kind = kind;
    request.Silent = true;
    return request;
  }

  // Borrowed from the engine that SetUp starts and not freed here; the tests put their Equations
  // text in through its Editor.
  THeadlessNeighbours* neighbours_ = nullptr;
};

TEST_F(CommandFailures, ASolveThatFailsCarriesItsMessageParametersLineAndEquation) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t id;
    std::int32_t line;
    const char* param;     // the first parameter ("" for none asserted)
    const char* equation;  // the equation as the compiler keeps it ("" when the failure names none)
  };
  const Case cases[] = {
      {"an undefined function", "x = 1\r\ny = foo(x)\r\n", msg::NotDefined378, 2, "Function foo", "y=foo(x)"},
      {"an evaluation error", "x = -1\r\ny = ln(x)\r\n", msg::EvaluationResultedLogarithmNumber, 2, "", "y=ln(x)"},
      {"an inconsistent block", "x + y = 1\r\nx + y = 2\r\n", msg::InconsistencyEncounteredBlockProblem, 1, "",
       "x+y=1"},
      {"an underspecified problem", "x = 1\r\ny = z\r\n", msg::UnderspecifiedCannotSolved, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    neighbours_->Editor.SetText(c.text);
    // Cleared before each solve so that the error number of the previous case cannot carry over
    // into this one.
    ErrorNumber = 0;
    const TCompileOutcome outcome = RunSolve(Request(TCommandKind::Solve));
    const TDiagnostic& failure = outcome;
    ASSERT_TRUE(failure.Failed());
    EXPECT_EQ(failure.MessageId, c.id) << failure.Text;
    EXPECT_EQ(failure.Line, c.line);
    EXPECT_FALSE(failure.Text.empty());
    if (*c.param != '\0') {
      EXPECT_EQ(failure.Params[0], c.param);
      EXPECT_NE(failure.Text.find(c.param), std::string::npos) << failure.Text;
    }
    EXPECT_EQ(failure.Equation, c.equation);
    if (c.line > 0) {
      EXPECT_LT(failure.Start, failure.End);
    }
    // With position 0, rfind can match only at the very start, so a result of 0 means that the
    // error line begins with "error " and the message number.
    EXPECT_EQ(ErrorLineOf(failure).rfind("error " + std::to_string(c.id), 0), 0U) << ErrorLineOf(failure);
    // the command's outcome keeps the whole record
    const TCommandOutcome command = TCommandOutcome::Of(outcome);
    EXPECT_FALSE(command.Ok);
    EXPECT_EQ(command.MessageId, c.id);
    EXPECT_EQ(command.Diagnostic.Equation, failure.Equation);
    EXPECT_EQ(command.Diagnostic.Line, failure.Line);
  }
}

TEST_F(CommandFailures, ACheckOfABalancedProblemCarriesNoFailure) {
  neighbours_->Editor.SetText("x = 1\r\ny = 2*x\r\n");
  const TCompileOutcome outcome = RunCheck(Request(TCommandKind::Check));
  EXPECT_FALSE(outcome.Failed()) << outcome.Text;
  EXPECT_TRUE(TCommandOutcome::Of(outcome).Ok);
  EXPECT_FALSE(outcome.Summary.empty());
  EXPECT_TRUE(outcome.Equation.empty());
}

TEST_F(CommandFailures, ATableRunThatFailsNamesTheLineAndEquationOfItsFailure) {
  neighbours_->Editor.SetText("y = ln(x)\r\n");
  // the check makes the variables the table's columns name
  RunCheck(Request(TCommandKind::Check));
  ErrorNumber = 0;
  ASSERT_TRUE(ReadParametricResultsText("x\ty\n1\t\n-1\t\n", "runs.txt"));
  TCommandRequest request = Request(TCommandKind::SolveTable);
  const TTableRunOutcome outcome = RunSolveTableRequest(request);
  ASSERT_TRUE(outcome.Failed());
  EXPECT_EQ(outcome.Line, 1);
  EXPECT_EQ(outcome.Equation, "y=ln(x)");
  EXPECT_NE(outcome.Text.find("Run 2"), std::string::npos) << outcome.Text;
}

}  // namespace
}  // namespace qor::commands
