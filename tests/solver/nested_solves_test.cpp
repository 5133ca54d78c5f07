// Solves nested inside solves: routine bodies running inside the solve of a subprogram that a routine
// called, chains of subprograms each solving the next, and values assigned by routine statements and
// calculator lines. Each nested solve must count on from the one that encloses it and leave that one's
// state as it was.
#include <gtest/gtest.h>

#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "driver/calculator_line.h"
#include "text_problem.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

class NestedSolves : public testing_support::TTextProblemTest {};

using testing_support::Lines;

// FUNCTION <prefix>1(a) := a, then <prefix>k(a) := <prefix>(k-1)(a) + 1 up to <prefix>n.
std::string FunctionChain(const std::string& prefix, int n, const std::string& first = "") {
  std::string text = "FUNCTION " + prefix + "1(a)\r\n" + first + prefix + "1 := " + (first.empty() ? "a" : "b") +
                     "\r\nEND\r\n";
  for (int k = 2; k <= n; ++k)
    text += "FUNCTION " + prefix + std::to_string(k) + "(a)\r\n" + prefix + std::to_string(k) + " := " + prefix +
            std::to_string(k - 1) + "(a) + 1\r\nEND\r\n";
  return text;
}

// SUBPROGRAM S1(a : b) with b = a + 1, then Sk(a : b) calling S(k-1) and adding 1, up to Sn.
std::string SubprogramChain(int n) {
  std::string text = "SUBPROGRAM S1(a : b)\r\n  b = a + 1\r\nEND\r\n";
  for (int k = 2; k <= n; ++k)
    text += "SUBPROGRAM S" + std::to_string(k) + "(a : b)\r\n  CALL S" + std::to_string(k - 1) +
            "(a : c)\r\n  b = c + 1\r\nEND\r\n";
  return text;
}

TEST_F(NestedSolves, RoutineCallsCountOnThroughTheSolveOfASubprogram) {
  // y = f<outer>(0): the innermost f calls subprogram Sub, whose own solve runs a chain of g. The routine
  // bodies running at once are those of both chains, so 40 of them work and 41 are cut off; the limit is
  // that of the routines on the machine stack, whichever solve runs them.
  const struct {
    int outer, inner;
    bool cutOff;
  } cases[] = {{20, 20, false}, {39, 1, false}, {1, 39, false}, {20, 21, true}, {39, 2, true}, {2, 39, true}};
  for (const auto& c : cases) {
    SetUp();
    const std::string text = FunctionChain("g", c.inner) + "SUBPROGRAM Sub(a : b)\r\n  b = g" +
                             std::to_string(c.inner) + "(a)\r\nEND\r\n" +
                             FunctionChain("f", c.outer, "CALL Sub(a : b)\r\n") + "y = f" + std::to_string(c.outer) +
                             "(0)\r\n";
    const std::string label = std::to_string(c.outer) + " + " + std::to_string(c.inner);
    if (c.cutOff) {
      test_support::SetProgramSilent(true);
      EXPECT_EQ(Solve(text), msg::TextInMessageText) << label;
      EXPECT_NE(MessageText.find("40 levels deep"), std::string::npos) << label << ": " << MessageText;
    } else {
      ASSERT_EQ(Solve(text), 0) << label << ": " << OpenProblemRecords.LastReported.Text << " " << MessageText;
      EXPECT_NEAR(static_cast<double>(Value("y")), c.outer + c.inner - 2, 1e-9) << label;
    }
  }
}

TEST_F(NestedSolves, ChainsOfSubprogramsAreCutOffAfterTwentyLevels) {
  // Main calls S<n>, which solves S<n-1> inside its own solve, and so on: 20 levels are solved, the 21st
  // is refused with message 38 instead of running the machine stack out.
  for (const int n : {1, 20, 21}) {
    SetUp();
    test_support::SetProgramSilent(n > 20);
    const std::int32_t error = Solve(SubprogramChain(n) + "CALL S" + std::to_string(n) + "(0 : y)\r\n");
    if (n > 20) {
      EXPECT_EQ(error, msg::RecursionNotSupportedFunctions) << n;
    } else {
      ASSERT_EQ(error, 0) << n << ": " << OpenProblemRecords.LastReported.Text;
      EXPECT_NEAR(static_cast<double>(Value("y")), n, 1e-9) << n;
    }
  }
}

TEST_F(NestedSolves, NestedSolvesLeaveTheLevelsOfTheEnclosingSolveAsTheyWere) {
  // Thirty solves of a 19-level chain one after the other, each also inside a call of a 38-level chain
  // of functions: none of them takes a level away from the calls and solves after it.
  std::string text = SubprogramChain(19) + FunctionChain("f", 38, "CALL S19(a : b)\r\n");
  text += "DUPLICATE k = 1, 30\r\n  CALL S19(k : z[k])\r\n  w[k] = f38(k)\r\nEND\r\n";
  text += "CALL S19(100 : last)\r\nv = f38(100)\r\n";
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text << " " << MessageText;
  EXPECT_NEAR(static_cast<double>(Value("z[30]")), 49, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("w[30]")), 30 + 19 + 37, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("last")), 119, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("v")), 100 + 19 + 37, 1e-9);
}

TEST_F(NestedSolves, AssignmentsTakeTheRightSideOfTheirOwnStatement) {
  // The statements of a called routine, and of a subprogram solved inside it, assign right sides of
  // their own in between: each statement, and the calculator's line, keeps the value of its own "=".
  const std::string text = Lines({"SUBPROGRAM Twice(a : b)", "  b = 2*a", "END", "FUNCTION plain(x)", "  big := 1000",
                                  "  plain := 2*x + big", "END", "FUNCTION inner(x)", "  big := 1000",
                                  "  CALL Twice(x : t)", "  inner := t + big", "END", "PROCEDURE outer(x : p, q)",
                                  "  p := inner(x) + 1", "  q := p - inner(x)", "END", "CALL outer(3 : p, q)",
                                  "r = inner(4)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text << " " << MessageText;
  // the subprogram's output to the solver's tolerance
  EXPECT_NEAR(static_cast<double>(Value("p")), 1007, 1e-6);
  EXPECT_NEAR(static_cast<double>(Value("q")), 1, 1e-6);
  EXPECT_NEAR(static_cast<double>(Value("r")), 1008, 1e-6);
  const TCalculatorResult defined = EvaluateCalculatorLine("c = plain(5) - 1", commands::ProgramRunMode());
  ASSERT_EQ(defined.Outcome, TCalculatorOutcome::Defined) << ErrorNumber << " " << MessageText;
  EXPECT_EQ(defined.Value, 1009);
  EXPECT_EQ(Value("c"), 1009);
}

TEST_F(NestedSolves, AUnitSolvedInsideABlockLeavesThatBlocksPivotAlone) {
  // x, y and b form one block whose rows add up to 0 = 2: its Jacobian is singular to rounding, and its
  // steps throw the variables far out, where the relative residuals look converged. The subprogram
  // called from the block solves a healthy block of its own at every evaluation; the enclosing block
  // must still judge itself by its own last pivot and report the inconsistency, not a solution.
  test_support::SetProgramSilent(true);
  const std::string text = Lines({"SUBPROGRAM Sub(a : b)", "  b + c = 2*a", "  b - c = 0", "END", "CALL Sub(x : b)",
                                  "y = b + 1", "x = y + 1"});
  EXPECT_EQ(Solve(text), msg::InconsistencyEncounteredBlockProblem) << OpenProblemRecords.LastReported.Text;
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("Block 1."), std::string::npos)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_FALSE(SolutionCurrent);
}

}  // namespace
}  // namespace qor
