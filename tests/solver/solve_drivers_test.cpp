#include "core/message_ids.h"
#include "solver/solve_drivers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "platform/headless.h"
#include "solver/block_decomposition.h"
#include "core/progress_dialog.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

// What a Solve does after the compile, for a balanced main program.
void SolveAll() {
  SolveSingleEquations(*MainModule, true);
  if (HasError()) return;
  SetValuesFromGuesses();
  if (HasError()) return;
  BlockEquationSets();
  if (HasError()) return;
  SolveProgramUnit(*MainModule);
}

TEST(OneUnknownPass, ExplicitChainIsSolvedEquationByEquation) {
  for (bool reversed : {false, true}) {
    TProblem p;
    p.Known("x", 2);
    TEquationRecord* ey = nullptr;
    TEquationRecord* ez = nullptr;
    if (reversed) {
      ez = p.Eq("z y 1 + =");
      ey = p.Eq("y x 2 ^ 1 + =");
    } else {
      ey = p.Eq("y x 2 ^ 1 + =");
      ez = p.Eq("z y 1 + =");
    }
    p.Finish();
    SolveSingleEquations(*MainModule, false);
    ASSERT_EQ(ErrorNumber, 0);
    EXPECT_NEAR(static_cast<double>(p.V("y").Value), 5, 1e-12);
    EXPECT_NEAR(static_cast<double>(p.V("z").Value), 6, 1e-12);
    EXPECT_EQ(ey->BlockNo, -1);  // in the order they were solved
    EXPECT_EQ(ez->BlockNo, -2);
    EXPECT_EQ(p.M().UnknownCount, 0);
    EXPECT_EQ(p.M().EquationCount, 0);
    EXPECT_EQ(p.V("y").UnknownNo, -1);
    EXPECT_TRUE(ey->SolvedAtCompile && ez->SolvedAtCompile);
  }
}

TEST(OneUnknownPass, ImplicitEquation) {
  // The secant iteration stops at the first point whose relative residual is below MaxResidual: with
  // the shipped 1E-6 that point is 4.5E-9 from the root; a tighter criterion gives the root itself.
  for (Extended tolerance : {1E-6L, 1E-15L}) {
    TProblem p;
    StopCriteria.MaxResidual = tolerance;
    TEquationRecord* e = p.Eq("x x neg exp =");
    p.Finish();
    SolveSingleEquations(*MainModule, false);
    ASSERT_EQ(ErrorNumber, 0);
    EXPECT_LT(std::fabs(e->RelResidual), tolerance);
    EXPECT_NEAR(static_cast<double>(p.V("x").Value), 0.56714329040978, tolerance == 1E-6L ? 1e-8 : 1e-14);
  }
}

// A chain written in reverse order needs one pass per equation; the solve order, the block numbers and
// the equation left as the problem equation are those of the passes, with mixed chains and an equation
// that stays unsolved (two unknowns) in between.
TEST(OneUnknownPass, ReversedChainsAreSolvedInThePassOrder) {
  constexpr int n = 400;
  TProblem p;
  std::vector<TEquationRecord*> chain(n + 1), forward(n + 1);
  p.Eq("u w + 3 =");  // never solved: two unknowns
  for (int k = n; k >= 1; --k)
    chain[k] = k == 1 ? p.Eq("x1 1 =") : p.Eq("x" + std::to_string(k) + " 0.5 x" + std::to_string(k - 1) + " * 1 + =");
  for (int k = 1; k <= 3; ++k)
    forward[k] = k == 1 ? p.Eq("y1 2 =") : p.Eq("y" + std::to_string(k) + " y" + std::to_string(k - 1) + " 1 + =");
  p.Finish();
  SolveSingleEquations(*MainModule, false);
  ASSERT_EQ(ErrorNumber, 0);
  // Pass 1 solves x1 (near the end of the list), then y1, y2, y3 after it; every later pass one x.
  EXPECT_EQ(chain[1]->BlockNo, -1);
  EXPECT_EQ(forward[1]->BlockNo, -2);
  EXPECT_EQ(forward[3]->BlockNo, -4);
  for (int k = 2; k <= n; ++k) ASSERT_EQ(chain[k]->BlockNo, -3 - k) << k;
  Extended x = 1;
  for (int k = 2; k <= n; ++k) x = 0.5L * x + 1;
  EXPECT_NEAR(static_cast<double>(p.V("x" + std::to_string(n)).Value), static_cast<double>(x), 1e-12);
  EXPECT_EQ(p.M().UnknownCount, 2);
  // The last pass reached only the unsolved equation at the head of the list.
  EXPECT_EQ(p.M().ProblemEquation, p.M().FirstEquation.get());
}

TEST(OneUnknownPass, FailuresAndTheirMessages) {
  {
    TProblem p;  // no real root: 23 also after the 8 restarts
    p.Eq("x 2 ^ 1 neg =");
    p.Finish();
    SolveSingleEquations(*MainModule, false);
    EXPECT_EQ(ErrorNumber, msg::ConvergenceNotObtainedAttempting);
    EXPECT_EQ(MessageHelpContext, 389);
    EXPECT_EQ(MessageParams[1], "x");
    EXPECT_TRUE(ResultsAvailable);
  }
  {
    TProblem p;  // every variable known
    p.Known("a", 1);
    p.Known("b", 2);
    p.Eq("a b =");
    p.Finish();
    SolveSingleEquations(*MainModule, false);
    EXPECT_EQ(ErrorNumber, msg::ResetsValuePreviouslyDefined);
  }
  {
    TProblem p;  // no variable
    p.Eq("2 3 =");
    p.Finish();
    SolveSingleEquations(*MainModule, false);
    EXPECT_EQ(ErrorNumber, msg::NotContainVariable);
  }
  {
    TProblem p;  // a residual that does not depend on the unknown
    p.Eq("x 0 * 1 =");
    p.Finish();
    SolveSingleEquations(*MainModule, false);
    EXPECT_EQ(ErrorNumber, msg::HighlightedEitherSingularNot);
    EXPECT_EQ(MessageHelpContext, 362);
    EXPECT_EQ(MessageParams[1], "x");
  }
}

TEST(OneUnknownPass, EquationsLeftForTheBlockSolve) {
  TProblem p;
  TEquationRecord* guessed = p.Eq("x 3 =");
  TEquationRecord* tableRun = p.Eq("y #-6 =");
  TEquationRecord* pair = p.Eq("u v + 1 =");
  p.Finish();
  p.V("x").GuessVar = static_cast<std::int16_t>(p.Var("u"));
  SolveSingleEquations(*MainModule, false);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_FALSE(guessed->SolvedAtCompile);
  EXPECT_FALSE(tableRun->SolvedAtCompile);
  EXPECT_FALSE(pair->SolvedAtCompile);
}

TEST(OneUnknownPass, GuessZeroAtALowerLimitOfZero) {
  TProblem p;
  p.Eq("x x * 4 =");
  p.Finish();
  p.V("x").Guess = 0;
  p.V("x").Lower = 0;
  SolveSingleEquations(*MainModule, false);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(p.V("x").Value), 2, 1e-9);  // the positive root
}

TEST(SolveDriver, NonlinearPairSolvesThroughTheBlocks) {
  TProblem p;
  p.Eq("x 2 ^ y 2 ^ + 25 =");
  p.Eq("x y - 1 =");
  p.Finish();
  SolveAll();
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(p.V("x").Value), 4, 1e-7);
  EXPECT_NEAR(static_cast<double>(p.V("y").Value), 3, 1e-7);
  EXPECT_TRUE(SolutionCurrent);
  // The dialog was made, shown the completion notice, and released; the lists are released too.
  EXPECT_EQ(ProgressDlg, nullptr);
  EXPECT_EQ(p.M().RowHeads[1], nullptr);
  CheckConstrainedEquations(false);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(platform::Headless().boxes.empty());
}

void RecordDebugUnit(TModuleRecord* unit, int mode) { MessageText = "debug " + std::to_string(mode) + " " + unit->Name; }

TEST(SolveDriver, AVariableHeldAtALimitGives54) {
  TProblem p;
  p.Eq("x y + 10 =");
  p.Eq("x y - 2 =");
  p.Finish();
  p.V("x").Upper = 5;  // the solution needs x = 6
  SolveAll();
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(p.V("x").Value, 5);
  CheckConstrainedEquations(true);
  EXPECT_EQ(ErrorNumber, msg::OneMoreEquationsConstrained);
  ErrorNumber = 0;
  SolveHooks().ShowDebugWindow = RecordDebugUnit;
  platform::Headless().scriptedAnswers.push_back(MrYes);
  SolutionCurrent = true;
  CheckConstrainedEquations(false);
  SolveHooks().ShowDebugWindow = nullptr;
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_EQ(platform::Headless().boxes.size(), 1u);
  EXPECT_EQ(platform::Headless().boxes[0].text, MessageTextOf(msg::OneMoreEquationsConstrained));
  EXPECT_EQ(MessageText, "debug 1 " + p.M().Name);
  EXPECT_FALSE(SolutionCurrent);
}

TEST(SolveDriver, AnEquationAboveTheToleranceWithNoVariableAtALimitSaysWhatFailed) {
  // Nothing constrains x or y: the message names the equation and its residual, not a constraint. With a
  // variable of it on a limit, the message is the constrained one again.
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited);
    TProblem p;
    TEquationRecord* sum = p.Eq("x y + 10 =", "x+y=10");
    p.Eq("x y - 2 =", "x-y=2");
    p.Finish();
    SolveAll();
    ASSERT_EQ(ErrorNumber, 0);
    p.V("x").Value += 0.5;
    if (limited) p.V("x").Upper = p.V("x").Value;
    TSolveContext context;
    context.Unit = MainModule;
    for (TEquationRecord* e = p.M().FirstEquation.get(); e != nullptr; e = e->Next.get())
      e->Residual = EvaluateResidual(e, 0, context);
    ASSERT_GT(std::fabs(sum->RelResidual), StopCriteria.MaxResidual);
    CheckConstrainedEquations(true);
    EXPECT_EQ(ErrorNumber, msg::OneMoreEquationsConstrained);
    if (limited) {
      EXPECT_EQ(MessageText, MessageTextOf(msg::OneMoreEquationsConstrained));
    } else {
      EXPECT_NE(MessageText.find("Equation x+y=10 could not be solved to the specified tolerance: its relative residual "
                                 "is 5.000E-02, above the tolerance of 1.000E-06, and no variable in it is at a limit."),
                std::string::npos)
          << MessageText;
    }
    ErrorNumber = 0;
  }
}

TEST(SolveDriver, TooManyUnknownsGive26) {
  TProblem p;
  p.M().UnknownCount = 10001;
  SolveProgramUnit(*MainModule);
  EXPECT_EQ(ErrorNumber, msg::MaximumPossibleNumberEquations);
  p.M().UnknownCount = 0;
}

TEST(SolveDriver, CancelDuringTheOneUnknownPassGives58) {
  TProblem p;
  p.Eq("x 2 ^ 1 neg =");
  p.Finish();
  platform::Headless().advancePerRead = 300;
  platform::Headless().keyQueue.push_back({platform::Key::Escape, true, true});
  SolveSingleEquations(*MainModule, false);
  EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
  EXPECT_EQ(p.M().ProblemEquation, nullptr);
}

}  // namespace
}  // namespace qor
