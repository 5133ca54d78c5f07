#include "core/message_ids.h"
#include "solver/newton_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

void Decompose(TProblem& p) {
  p.Finish();
  SetValuesFromGuesses();
  BlockEquationSets();
  ASSERT_EQ(ErrorNumber, 0);
}

TEST(Newton, LinearBlockConvergesInOneIterationWithoutDamping) {
  TProblem p;
  p.Eq("x y + 3 =");
  p.Eq("x y - 1 =");
  Decompose(p);
  ASSERT_EQ(p.M().BlockCount, 1);
  TNewtonWork work;
  work.Context.Unit = MainModule;
  SolveBlockRange(work, -1, 32766);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(work.LastBlockConverged);
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_EQ(p.M().IterationCount, 1);
  EXPECT_EQ(work.DampingPasses, 1);
  EXPECT_NEAR(static_cast<double>(p.V("x").Value), 2, 1e-15);
  EXPECT_NEAR(static_cast<double>(p.V("y").Value), 1, 1e-15);
}

TEST(Newton, ChangeBasedConvergenceNeedsFourIterations) {
  TProblem p;
  p.Eq("x y + 3 =");
  p.Eq("x y - 1 =");
  Decompose(p);
  StopCriteria.MaxResidual = 0;  // only the change test can end the iteration
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(p.M().IterationCount, 4);
}

TEST(Newton, NonlinearPairFromGuessesOfOne) {
  TProblem p;
  p.Eq("x 2 ^ y 2 ^ + 25 =");
  p.Eq("x y - 1 =");
  Decompose(p);
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(p.V("x").Value), 4, 1e-7);  // residuals below 1E-6 relative
  EXPECT_NEAR(static_cast<double>(p.V("y").Value), 3, 1e-7);
}

TEST(Newton, IterationLimitGives57AfterElevenIterations) {
  TProblem p;
  p.Eq("x x * y + 1 neg =");  // x^2 + y = -1 with y = 1: no real root
  p.Eq("y 1 =");
  p.Eq("z x + y = ");
  Decompose(p);
  StopCriteria.MaxIterations = 10;
  SolveBlockRange(*MainModule, -1, 32766);
  ASSERT_EQ(ErrorNumber, msg::ProblemFailedConvergeAfter);
  EXPECT_EQ(p.M().IterationCount, 11);
  EXPECT_EQ(MessageHelpContext, 418);
  EXPECT_EQ(MessageParams[1], std::to_string(p.M().SolvingBlock));
  EXPECT_EQ(MessageParams[2], MessageTextOf(msg::RecommendedChangeGuessValues));
  EXPECT_EQ(MessageParams[3], "10");
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_TRUE(ResultsAvailable);
}

TEST(Newton, TimeLimitGives50AndBlockZeroGives51) {
  {
    TProblem p;
    p.Eq("x x * 1 neg =");
    Decompose(p);
    platform::Headless().advancePerRead = 700;
    StopCriteria.MaxElapsedTime = 0;
    SolveBlockRange(*MainModule, -1, 32766);
    EXPECT_EQ(ErrorNumber, msg::MaximumTimeSpecifiedStop);
  }
  {
    TProblem p;
    p.Eq("x x * 1 neg =");
    Decompose(p);
    StopCriteria.MaxIterations = 5;
    p.M().RangeFirst = p.M().RangeLast = 1;
    p.M().RangeSize = 1;
    SolveBlockNewton(*MainModule, 0);  // a block without a number: no 57, the iteration diverged
    EXPECT_EQ(ErrorNumber, msg::SolutionSetDivergedProblem);
  }
}

// The time limit counts from the start of the calculation the solve belongs to, as its context's clock
// tells: a clock started long ago stops the block, also in a unit solved from inside the solve; a solve
// outside any calculation has no limit.
TEST(Newton, TimeLimitCountsOnTheClockOfTheCalculation) {
  struct TCase {
    const char* name;
    std::uint32_t startedAgo;  // ms before now; ignored without a clock
    bool withClock;
    bool nested;
    std::int32_t error;
  };
  const TCase cases[] = {
      {"clock started 5 s ago", 5000, true, false, msg::MaximumTimeSpecifiedStop},
      {"clock started just now", 0, true, false, msg::ProblemFailedConvergeAfter},
      {"nested unit on a clock started 5 s ago", 5000, true, true, msg::MaximumTimeSpecifiedStop},
      {"no calculation", 5000, false, false, msg::ProblemFailedConvergeAfter},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProblem p;
    p.Eq("x x * 1 neg =");  // no real root: only the limits end the iteration
    Decompose(p);
    StopCriteria.MaxIterations = 10;
    StopCriteria.MaxElapsedTime = 2;
    platform::Headless().clock = 100000;
    TCalculationClock clock{100000 - c.startedAgo};
    TNewtonWork work;
    if (c.withClock)
      work.Context = c.nested ? TSolveContext::Within(clock, MainModule).ForNestedUnit(MainModule)
                              : TSolveContext::Within(clock, MainModule);
    work.Context.Unit = MainModule;
    SolveBlockRange(work, -1, 32766);
    EXPECT_EQ(ErrorNumber, c.error);
  }
}

TEST(Newton, AlreadySolvedBlockRunsOneIteration) {
  TProblem p;
  p.Eq("x 1 =");
  Decompose(p);
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(p.M().IterationCount, 1);
}

TEST(Newton, SingularBlockIsRestartedThenReported) {
  TProblem p;
  // Not met at the guesses (1, 1): a singular block met there is a solution (the next test).
  p.Eq("x y + 3 =");
  p.Eq("x y + 3 =");
  Decompose(p);
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(ErrorNumber, msg::InconsistencyEncounteredBlockProblem);
  EXPECT_EQ(MessageHelpContext, 362);
  EXPECT_EQ(MessageParams[1], "1");
  EXPECT_EQ(p.M().IterationCount, 2);  // the iteration and the restart
}

TEST(Newton, ABlockMetAtItsGuessesIsSolvedWhereItsMatrixIsSingular) {
  TProblem p;
  // x + y = 2 twice: met at the guesses (1, 1), where the matrix is singular. The guesses are a solution.
  p.Eq("x y + 2 =");
  p.Eq("x y + 2 =");
  Decompose(p);
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(p.V("x").Value, 1);
  EXPECT_EQ(p.V("y").Value, 1);
  EXPECT_EQ(WarningLineCount(), 0);
}

TEST(Newton, AStepBeyondALimitStopsJustInside) {
  TProblem p;
  p.Eq("x 5 =");
  p.Eq("y x + 6 =");
  Decompose(p);
  p.V("x").Upper = 3;
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(ErrorNumber, 0);  // the change test ends it
  EXPECT_EQ(p.V("x").Value, 3);
  EXPECT_NEAR(static_cast<double>(p.V("y").Value), 3, 1e-15);
}

// Passes its argument through and warns about values above 2.
void WarnAboveTwo(TEvaluation& run, std::int32_t) {
  if (run.W > 2) AddWarning("intermediate value " + FormatNumber(TNumberFormat{StyleFixed, 6}, run.W));
}

TEST(Newton, WarningsOfIterationsThatDidNotConvergeAreRemoved) {
  TProblem p;
  {
    const TScopedTokenHandler warning(254, WarnAboveTwo);
    p.Eq("x #254 x * 1 =");  // x^2 = 1 from the guess 10
    p.Finish();
    p.V("x").Guess = 10;
    SetValuesFromGuesses();
    BlockEquationSets();
    SolveBlockRange(*MainModule, -1, 32766);
  }
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(p.V("x").Value), 1, 1e-9);
  EXPECT_GT(p.M().IterationCount, 3);
  // Only the warning of the evaluation at the guess, made before the iterations, is left.
  ASSERT_EQ(WarningLineCount(), 2);
  EXPECT_EQ(WarningsView().Line(0), "intermediate value 10.000000");
}

TEST(Newton, ARowWithoutAnEquationGives322) {
  TProblem p;
  TModuleRecord& m = p.M();
  const std::int32_t x = p.Var("x");
  m.UnknownCount = 1;
  m.Unknowns[1] = static_cast<std::int16_t>(x);
  p.V("x").UnknownNo = 1;
  m.EquationCount = 1;
  m.BlockCount = 1;
  m.BlockEnds[1] = 1;
  AddOccurrence(m, 1, 1, x, nullptr);
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(ErrorNumber, msg::InconsistencyEncounteredSetProblemIll);
  EXPECT_EQ(MessageHelpContext, 362);
  EXPECT_EQ(MessageParams[1], "1");
}

TEST(Newton, NoBlocksReportsOneIteration) {
  TProblem p;
  p.Finish();
  SolveBlockRange(*MainModule, -1, 32766);
  EXPECT_EQ(p.M().IterationCount, 1);
  EXPECT_EQ(p.M().LargestResidual, 0);
}

}  // namespace
}  // namespace qor
