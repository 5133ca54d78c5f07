// Min/Max searches of problems typed as text, run the way the Min/Max command runs them after the
// compile; message boxes are answered from a script.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/problem_records.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "driver/solve_dispatch.h"
#include "platform/headless.h"
#include "solver/minmax.h"
#include "solver/minmax_methods.h"
#include "core/progress_dialog.h"
#include "driver/table_runs.h"
#include "compiler/compile_driver.h"
#include "tables/table_model.h"
#include "solver/solve_drivers.h"
#include "text_problem_fixture.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

// The search the hook runs after the compile, and the state it ended in.
TMinMaxRequest g_request;
TMinMaxSearch g_final;
// Bounds of dependent variables set before the search (name, lower).
std::vector<std::pair<std::string, Extended>> g_lowerLimits;

bool RunRequest(TCalculationClock& clock, const TRunMode& mode) {
  for (const auto& [name, lower] : g_lowerLimits) MainModule->Variable(LookupVariable(*MainModule, name))->Lower = lower;
  return RunMinMaxSearchFor(g_request, clock, &g_final, mode);
}

class MinMax : public TTextProblemTest {
 protected:
  void SetUp() override {
    TTextProblemTest::SetUp();
    DispatchWindows().RunMinMax = &RunRequest;
    MinMaxSettings = TMinMaxSettings{};
    g_request = TMinMaxRequest{};
    g_final = TMinMaxSearch{};
    g_lowerLimits.clear();
  }
  void TearDown() override {
    DispatchWindows().RunMinMax = &RunMinMaxSearch;
    TTextProblemTest::TearDown();
  }

  // Compiles the text and runs the search of g_request; returns ErrorNumber afterwards.
  std::int32_t Search(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSearch({}, commands::ProgramRunMode());
    return ErrorNumber;
  }
  static void Ask(const std::string& objective, std::vector<TMinMaxRequest::TIndependent> independents, int method,
                  bool maximize = false) {
    g_request.Objective = objective;
    g_request.Independents = std::move(independents);
    g_request.Method = static_cast<std::int16_t>(method);
    g_request.Maximize = maximize;
  }
  static Extended Value(const std::string& name) { return MainModule->Variable(LookupVariable(*MainModule, name))->Value; }
  static std::int32_t BoxesOf(const std::vector<platform::MessageBoxRequest>& boxes, std::int32_t id) {
    std::int32_t n = 0;
    for (const auto& box : boxes)
      if (box.text.find(MessageTextOf(id)) != std::string::npos) ++n;
    return n;
  }
  // The unknowns list and the variables' UnknownNo agree, and the independent variables are unknowns
  // again: the search left no half-changed model behind.
  static void ExpectUnknownsRestored(const std::vector<std::string>& independents) {
    const TModuleRecord& m = *MainModule;
    std::int32_t listed = 0;
    for (std::int32_t k = 1; k <= m.VariableCount; ++k) {
      const TVariableInfo* v = m.Variable(k);
      if (v->UnknownNo <= 0) continue;
      ++listed;
      ASSERT_LE(v->UnknownNo, m.UnknownCount) << v->Name;
      EXPECT_EQ(m.Unknowns[static_cast<std::size_t>(v->UnknownNo)], k) << v->Name;
    }
    EXPECT_EQ(listed, m.UnknownCount);
    for (const std::string& name : independents) EXPECT_GT(MainModule->Variable(LookupVariable(*MainModule, name))->UnknownNo, 0) << name;
  }

};

TEST_F(MinMax, DegreesOfFreedomOutsideOneToTenAreRefusedWithTheDebugQuestion) {
  struct Case {
    const char* text;
    std::int32_t error;
    const char* count;
  };
  for (const Case& c : {Case{"f = 3\n", msg::NumberDegreesFreedomOptimization, "0"},
                        Case{"f = a+b+c+d+e+g+h+i+j+k+l\n", msg::NumberDegreesFreedomMaximum, "11"}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    int debugWindows = 0;
    static int* counter = nullptr;
    counter = &debugWindows;
    SolveHooks().ShowDebugWindow = [](TModuleRecord*, int) { ++*counter; };
    Ask("f", {{"a", 0, 1, {}}}, 1);
    headless_->scriptedAnswers = {MrYes};
    EXPECT_EQ(Search(c.text), c.error);
    ASSERT_FALSE(headless_->boxes.empty());
    const auto& box = headless_->boxes.front();
    EXPECT_EQ(box.icon, platform::MessageIcon::Error);
    EXPECT_NE(box.buttons & platform::ButtonYes, 0u);
    EXPECT_NE(box.text.find(std::string("degrees of freedom is ") + c.count), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(MessageTextOf(msg::ShowDebugInformation)), std::string::npos);
    EXPECT_EQ(debugWindows, 1);
    EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
    SolveHooks().ShowDebugWindow = nullptr;
    TearDown();
  }
}

TEST_F(MinMax, OneVariableMethodsFindTheMinimumAndTheMaximum) {
  struct Case {
    const char* text;
    bool maximize;
    int method;
    Extended value;
  };
  for (const Case& c : {Case{"f = (x-2)^2 + 1\n", false, 1, 1}, Case{"f = (x-2)^2 + 1\n", false, 2, 1},
                        Case{"f = -(x-2)^2\n", true, 1, 0}, Case{"f = -(x-2)^2\n", true, 2, 0}}) {
    SCOPED_TRACE(std::string(c.text) + " method " + std::to_string(c.method));
    SetUp();
    Ask("f", {{"x", 0, 5, 1}}, c.method, c.maximize);
    g_request.Tolerance = 1E-6L;
    EXPECT_EQ(Search(c.text), 0);
    EXPECT_NEAR(static_cast<double>(Value("x")), 2.0, 1E-6);
    EXPECT_NEAR(static_cast<double>(Value("f")), static_cast<double>(c.value), 1E-10);
    // The golden section leaves the model at its last point, the quadratic search at the best one.
    EXPECT_NEAR(static_cast<double>(g_final.Tally.Best * g_final.Tally.Sign), static_cast<double>(Value("f")), 1E-12);
    EXPECT_TRUE(SolutionCurrent);
    EXPECT_GT(g_final.Tally.Calls, 5);
    EXPECT_TRUE(headless_->boxes.empty());
    ExpectUnknownsRestored({"x"});
    TearDown();
  }
}

// A search inside a table run finds the progress dialog of the run already open: while it runs the
// dialog shows its tally, and when it ends the dialog keeps the final figures without holding on to the
// search's own state.
TEST_F(MinMax, TheProgressDialogOfARunKeepsTheLastSearchsFigures) {
  DispatchWindows().RunMinMax = [](TCalculationClock& clock, const TRunMode& mode) {
    CreateProgressDlg(true);
    // The search of table run 1.
    for (const auto& [name, lower] : g_lowerLimits) MainModule->Variable(LookupVariable(*MainModule, name))->Lower = lower;
    if (!PrepareMinMax(false, mode) || !ApplyMinMaxRequest(g_request) || !CheckIndependentBounds()) return false;
    MinMaxSolve(clock, &g_final, 1, 0, mode);
    return true;
  };
  Ask("f", {{"x", 0, 5, 1}}, 1);
  const std::int32_t error = Search("f = (x-2)^2 + 1\n");
  EXPECT_EQ(error, 0);
  ASSERT_NE(ProgressDlg, nullptr);
  EXPECT_EQ(ProgressDlg->RunningSearch, nullptr);
  EXPECT_GT(g_final.Tally.Calls, 5);
  EXPECT_EQ(ProgressDlg->LastSearch.Calls, g_final.Tally.Calls);
  EXPECT_EQ(ProgressDlg->LastSearch.Best, g_final.Tally.Best);
  EXPECT_EQ(ProgressDlg->LastSearch.Sign, 1);
}

TEST_F(MinMax, EqualBoundsStopTheGoldenSectionAfterItsFirstStep) {
  Ask("f", {{"x", 3, 3, 3}}, 1);
  EXPECT_EQ(Search("f = (x-2)^2 + 1\n"), 0);
  EXPECT_EQ(g_final.Tally.Calls, 3);  // the two interior points and one step
  EXPECT_EQ(Value("x"), 3);
  EXPECT_EQ(Value("f"), 2);
}

TEST_F(MinMax, ZeroToleranceEndsOnlyAtTheCallLimitAndTheAnswersFollow) {
  Ask("f", {{"x", 0, 5, 1}}, 1);
  g_request.Tolerance = 0;
  g_request.MaxFunctionCalls = 20;
  headless_->scriptedAnswers = {MrYes, MrNo};
  EXPECT_EQ(Search("f = (x-2)^2 + 1\n"), 0);
  EXPECT_EQ(BoxesOf(headless_->boxes, msg::ConvergenceNotAttainedWithin), 2);
  EXPECT_EQ(headless_->boxes.front().icon, platform::MessageIcon::Information);
  // The model holds one solution: the search was solved once more at its best point.
  EXPECT_NEAR(static_cast<double>(Value("f")), static_cast<double>((Value("x") - 2) * (Value("x") - 2) + 1), 1E-15);
  EXPECT_EQ(Value("f"), g_final.Tally.Best);
  EXPECT_EQ(MinMaxSettings.MaxFunctionCalls, 40);  // Yes doubled the limit
  EXPECT_EQ(g_final.Tally.Calls, 40);                      // No took back the call past the limit
  EXPECT_TRUE(g_final.Stop);
  EXPECT_FALSE(AbortRequested);  // the stop ended with its search
  EXPECT_TRUE(SolutionCurrent);
  ExpectUnknownsRestored({"x"});
}

TEST_F(MinMax, CallLimitThatCannotGrowEndsWithoutAsking) {
  // The quadratic method: the golden section ends without a tolerance too, where its bracket has no
  // room left for a point (the next test).
  Ask("f", {{"x", 0, 5, 1}}, 2);
  g_request.Tolerance = 0;
  g_request.MaxFunctionCalls = MaxFunctionCallLimit;
  headless_->scriptedAnswers = {MrYes, MrYes, MrYes};
  EXPECT_EQ(Search("f = (x-2)^2 + 1\n"), 0);
  EXPECT_EQ(BoxesOf(headless_->boxes, msg::ConvergenceNotAttainedWithin), 0);
  EXPECT_EQ(g_final.Tally.Calls, MaxFunctionCallLimit);
  EXPECT_TRUE(g_final.Stop);
  EXPECT_FALSE(AbortRequested);  // the stop ended with its search
}

TEST_F(MinMax, TheGoldenSectionEndsWhereItsBracketHasNoRoomLeft) {
  Ask("f", {{"x", 0, 5, 1}}, 1);
  g_request.Tolerance = 0;
  g_request.MaxFunctionCalls = MaxFunctionCallLimit;
  EXPECT_EQ(Search("f = (x-2)^2 + 1\n"), 0);
  EXPECT_EQ(BoxesOf(headless_->boxes, msg::ConvergenceNotAttainedWithin), 0);
  EXPECT_LT(g_final.Tally.Calls, 200);
  EXPECT_NEAR(static_cast<double>(Value("x")), 2.0, 1E-9);
  EXPECT_FALSE(AbortRequested);
}

TEST_F(MinMax, UnconvergedPointsNeverBecomeTheBestPoint) {
  // Below x = 3 the limit g >= 0 leaves g = x - 3 unsatisfied: those points count as the worst value,
  // although f is smaller there.
  g_lowerLimits = {{"g", 0}};
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    Ask("f", {{"x", 0, 5, 4}}, method);
    g_request.Tolerance = 1E-7L;
    EXPECT_EQ(Search("f = (x-2)^2 + 1\ng = x - 3\n"), 0);
    EXPECT_GE(g_final.Tally.Best, 2 - 1E-9L);
    EXPECT_NEAR(static_cast<double>(Value("x")), 3.0, 1E-5);
    EXPECT_NEAR(static_cast<double>(Value("f")), 2.0, 1E-5);
  }
}

TEST_F(MinMax, SeveralVariablesFindTheMinimumWithBothMethods) {
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    SetUp();
    Ask("f", {{"x", -5, 5, 3}, {"y", -5, 5, 4}}, method);
    g_request.Tolerance = 1E-8L;
    EXPECT_EQ(Search("f = (x-1)^2 + (y+2)^2\n"), 0);
    EXPECT_NEAR(static_cast<double>(Value("x")), 1.0, 1E-5);
    EXPECT_NEAR(static_cast<double>(Value("y")), -2.0, 1E-5);
    // The model is left solved at the best point.
    const Extended x = Value("x"), y = Value("y");
    EXPECT_NEAR(static_cast<double>(Value("f")), static_cast<double>((x - 1) * (x - 1) + (y + 2) * (y + 2)), 1E-15);
    EXPECT_EQ(Value("f"), g_final.Tally.Best);
    EXPECT_GT(g_final.LineSearches, 0);
    if (method == 2) {
      EXPECT_EQ(g_final.InverseHessian[1], g_final.InverseHessian[MaxIndependentVars]);
    }
    EXPECT_TRUE(SolutionCurrent);
    ExpectUnknownsRestored({"x", "y"});
    TearDown();
  }
}

TEST_F(MinMax, AMinimumOnABoundIsFoundWithBothMethods) {
  struct Case {
    const char* text;
    std::vector<TMinMaxRequest::TIndependent> independents;
    std::vector<double> at;
    double f;
  };
  // The unconstrained minimum lies outside the bounds; the bounded one sits on a bound of one variable
  // (or two) and is a minimum along the others.
  const Case cases[] = {
      {"f = (x-1)^2 + (y+2)^2 + x*y\n", {{"x", -5, 5, 3}, {"y", -1, 5, 4}}, {1.5, -1}, -0.25},
      {"f = (x-2)^2 + (y-3)^2 + (z+4)^2 + x*z\n",
       {{"x", -5, 5, 1}, {"y", -5, 5, 1}, {"z", -2, 5, 1}},
       {3, 3, -2},
       -1},
      {"f = (x+3)^2 + (y-7)^2\n", {{"x", 0, 5, 2}, {"y", -5, 5, 1}}, {0, 5}, 13},
  };
  for (const Case& c : cases) {
    for (int method : {1, 2}) {
      SCOPED_TRACE(std::string(c.text) + " method " + std::to_string(method));
      SetUp();
      Ask("f", c.independents, method);
      g_request.Tolerance = 1E-8L;
      EXPECT_EQ(Search(c.text), 0);
      for (std::size_t i = 0; i < c.at.size(); ++i)
        EXPECT_NEAR(static_cast<double>(Value(c.independents[i].Name)), c.at[i], 1E-4) << c.independents[i].Name;
      EXPECT_NEAR(static_cast<double>(Value("f")), c.f, 1E-6);
      TearDown();
    }
  }
}

// The warnings listed, one text.
std::string WarningsText() {
  std::string text;
  const TWarningsView& view = WarningsView();
  for (std::int32_t n = 0; n < view.LineCount(); ++n) text += view.Line(n) + "\n";
  return text;
}

TEST_F(MinMax, ADirectSearchEndingAwayFromAStationaryPointSaysSo) {
  Ask("f", {{"x", -5, 5, -1.2L}, {"y", -5, 5, 1}}, 1);
  g_request.MaxFunctionCalls = 75;
  Search("f = 100*(y - x^2)^2 + (1 - x)^2\n");
  // Far from the minimum at (1, 1) the search reports where it stopped.
  const Extended x = Value("x"), y = Value("y");
  if (std::fabs(x - 1) > 1E-2L || std::fabs(y - 1) > 1E-2L)
    EXPECT_NE(WarningsText().find(MessageTextOf(msg::SearchStoppedPointWhere).substr(0, 40)), std::string::npos);
  // A search that reaches the minimum adds no such warning.
  SetUp();
  Ask("f", {{"x", -5, 5, 3}, {"y", -5, 5, 4}}, 1);
  g_request.Tolerance = 1E-8L;
  EXPECT_EQ(Search("f = (x-1)^2 + (y+2)^2\n"), 0);
  EXPECT_EQ(WarningsText().find(MessageTextOf(msg::SearchStoppedPointWhere).substr(0, 40)), std::string::npos);
}

TEST_F(MinMax, ASearchMovesOnFromAStartWhereTheSlopeVanishesAlongAVariable) {
  struct Case {
    const char* text;
    std::vector<TMinMaxRequest::TIndependent> independents;
    bool maximize;
    std::vector<double> at;
    double f;
  };
  // Starts at 0, where a variable has no size to measure a step against, or where the objective is flat
  // to first order along a variable (or along all of them), and starts across a narrow valley.
  const Case cases[] = {
      {"f = (x-1)^2 + (y-x)^2*10\n", {{"x", -5, 5, 0}, {"y", -5, 5, 0}}, false, {1, 1}, 0},
      {"f = (x-1)^2 + (y-x)^2*10\n", {{"x", -5, 5, -1}, {"y", -5, 5, 1}}, false, {1, 1}, 0},
      {"f = (x-1)^2 + (y-x)^2*10\n", {{"x", -5, 5, 2}, {"y", -5, 5, 0}}, false, {1, 1}, 0},
      {"f = (x-1)^2 + (y-2)^2 + (z+x)^2*5 + w^2\n",
       {{"x", -5, 5, 0}, {"y", -5, 5, 0}, {"z", -5, 5, 0}, {"w", -5, 5, 0}},
       false,
       {1, 2, -1, 0},
       0},
      {"f = x*y\n", {{"x", 0, 2, 0}, {"y", 0, 3, 0}}, true, {2, 3}, 6},
  };
  for (const Case& c : cases) {
    for (int method : {1, 2}) {
      SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(static_cast<double>(c.independents[0].Guess.value_or(0))) +
                   " method " + std::to_string(method));
      SetUp();
      Ask("f", c.independents, method, c.maximize);
      EXPECT_EQ(Search(c.text), 0);
      for (std::size_t i = 0; i < c.at.size(); ++i)
        EXPECT_NEAR(static_cast<double>(Value(c.independents[i].Name)), c.at[i], 1E-3) << c.independents[i].Name;
      EXPECT_NEAR(static_cast<double>(Value("f")), c.f, 1E-6);
      EXPECT_EQ(WarningsText().find(MessageTextOf(msg::SearchStoppedPointWhere).substr(0, 40)), std::string::npos);
      TearDown();
    }
  }
}

TEST_F(MinMax, ASearchStartedOnABoundMovesAwayFromIt) {
  struct Case {
    const char* text;
    std::vector<TMinMaxRequest::TIndependent> independents;
    bool maximize;
    std::vector<double> at;
    double f;
  };
  // Starts with variables on their upper bounds (or lower ones), the minimum inside the bounds: the first
  // step along such a variable runs into its bound, and the search goes the other way.
  const Case cases[] = {
      {"f = (x-2)^2 + (y+1)^2\n", {{"x", -5, 5, 5}, {"y", -5, 5, 5}}, false, {2, -1}, 0},
      {"f = (x-2)^2 + (y+1)^2\n", {{"x", -5, 5, 5}, {"y", -5, 5, -5}}, false, {2, -1}, 0},
      {"f = (x-1)^2 + (y-x)^2*10\n", {{"x", -5, 5, -5}, {"y", -5, 5, 5}}, false, {1, 1}, 0},
      {"f = 4 - (x-1)^2 - (y-1)^2\n", {{"x", 0, 3, 3}, {"y", 0, 3, 0}}, true, {1, 1}, 4},
      // flat far from the peak: the start's corner, a millionth of the peak, is no answer
      {"f = exp(-((x-1)^2 + (y-2)^2))\n", {{"x", -5, 5, 5}, {"y", -5, 5, 5}}, true, {1, 2}, 1},
      {"f = (x-0.5)^2 + (y-0.5)^2 + (z-0.5)^2\n", {{"x", 0, 1, 1}, {"y", 0, 1, 1}, {"z", 0, 1, 1}}, false,
       {0.5, 0.5, 0.5}, 0},
  };
  for (const Case& c : cases) {
    for (int method : {1, 2}) {
      SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(static_cast<double>(c.independents[0].Guess.value_or(0))) +
                   " method " + std::to_string(method));
      SetUp();
      Ask("f", c.independents, method, c.maximize);
      EXPECT_EQ(Search(c.text), 0);
      for (std::size_t i = 0; i < c.at.size(); ++i)
        EXPECT_NEAR(static_cast<double>(Value(c.independents[i].Name)), c.at[i], 1E-3) << c.independents[i].Name;
      EXPECT_NEAR(static_cast<double>(Value("f")), c.f, 1E-6);
      EXPECT_EQ(WarningsText().find(MessageTextOf(msg::SearchStoppedPointWhere).substr(0, 40)), std::string::npos);
      TearDown();
    }
  }
}

TEST_F(MinMax, CoupledObjectiveAndDependentVariables) {
  // A minimum on a limit (y = 1) of an objective that is reached through an implicit equation.
  Ask("cost", {{"x", -3, 3, 0.5}, {"y", 1, 4, 2}}, 2);
  g_request.Tolerance = 1E-8L;
  EXPECT_EQ(Search("z^3 + z = x + 2*y\ncost = (x-1)^2 + (x-y)^2 + z\n"), 0);
  EXPECT_NEAR(static_cast<double>(Value("y")), 1.0, 1E-6);
  ExpectUnknownsRestored({"x", "y"});
}

TEST_F(MinMax, ZeroSearchDirectionIsMessage51) {
  TMinMaxSearch s;
  s.Count = 2;
  Extended f = 0;
  ErrorNumber = 0;
  LineMinimize(s, f);
  EXPECT_EQ(ErrorNumber, msg::SolutionSetDivergedProblem);
  ErrorNumber = 0;
}

TEST_F(MinMax, RelativeTrialPointsAndTransferSign) {
  EXPECT_EQ(RelativeTrialPoint(-1E-4L, 0, -1, 1), -1E-4L);
  EXPECT_EQ(RelativeTrialPoint(1E-4L, 2, -5, 5), 2 * (1 + 1E-4L));
  EXPECT_EQ(RelativeTrialPoint(1E-4L, 5, -5, 5), 5 - 1E-20L);
  EXPECT_EQ(RelativeTrialPoint(-1E-4L, 0, 0, 1), 0 + 1E-20L);
  EXPECT_EQ(TransferSign(-3, 0), 3);
  EXPECT_EQ(TransferSign(3, -1), -3);
}

TEST_F(MinMax, EveryWayOutRestoresTheUnknowns) {
  // An abort (Esc) during the search.
  Ask("f", {{"x", -5, 5, 3}, {"y", -5, 5, 4}}, 1);
  headless_->advancePerRead = 300;
  for (int i = 0; i < 20; ++i) headless_->keyQueue.push_back({platform::Key::Escape, false, false});
  headless_->keyQueue.push_back({platform::Key::Escape, true, true});
  EXPECT_EQ(Search("f = (x-1)^2 + (y+2)^2\n"), msg::CalculationsCancelledUser);
  EXPECT_FALSE(AbortRequested);  // the cancel ended with its search
  EXPECT_FALSE(SolutionCurrent);
  ExpectUnknownsRestored({"x", "y"});
  // The independent values are those of the last solve.
  const Extended x = Value("x"), y = Value("y");
  EXPECT_NEAR(static_cast<double>(Value("f")), static_cast<double>((x - 1) * (x - 1) + (y + 2) * (y + 2)), 1E-9);
  TearDown();

  // A solve that fails during the search (no real root for x below 3): the warning, then 58.
  SetUp();
  Ask("f", {{"x", 0, 5, 4}}, 2);
  headless_->scriptedAnswers = {MrCancel};
  EXPECT_EQ(Search("f = (x-2)^2 + 1 + g\ng^2 = x - 3\n"), msg::CalculationsCancelledUser);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes.front().icon, platform::MessageIcon::Warning);
  EXPECT_NE(headless_->boxes.front().buttons & platform::ButtonCancel, 0u);
  EXPECT_FALSE(SolutionCurrent);
  ExpectUnknownsRestored({"x"});
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Min/Max over the runs of a Parametric table gives, run by run, what a single Min/Max gives with the
// run's inputs set in the equations.
TEST_F(MinMax, TableRunsGiveWhatSingleSearchesGive) {
  const std::string model = "y = (x - a)^2 + 3 + 0.5*sin(x)\n";
  struct TSingle {
    Extended x, y;
  };
  std::vector<TSingle> singles;
  for (int run = 1; run <= 10; ++run) {
    SetUp();
    Ask("y", {{"x", -20, 20, std::nullopt}}, run % 2 == 0 ? 1 : 2);
    ASSERT_EQ(Search("a = " + std::to_string(run) + "\n" + model), 0) << run;
    singles.push_back({Value("x"), Value("y")});
  }

  for (const int method : {1, 2}) {
    SCOPED_TRACE(method);
    SetUp();
    neighbours_->Editor.SetText(model);
    TCompileRequest check;
    check.Mode = commands::ProgramRunMode();
    check.CheckOnly = true;
    CompileProgram(OpenProblemRecords, check);
    ASSERT_EQ(ErrorNumber, 0);
    const std::int32_t a = LookupVariable(*MainModule, "a"), x = LookupVariable(*MainModule, "x"), y = LookupVariable(*MainModule, "y");
    ParametricColumnVars[0] = static_cast<std::int16_t>(a);
    ParametricColumnVars[1] = static_cast<std::int16_t>(x);
    ParametricColumnVars[2] = static_cast<std::int16_t>(y);
    TTableForm* form = NewTable(TableParametric, 10, 3);
    ASSERT_NE(form, nullptr);
    for (int run = 1; run <= 10; ++run) form->SetmyCell(0, 0, run, run, 1, 1);
    Ask("y", {{"x", -20, 20, std::nullopt}}, method);
    ASSERT_TRUE(ApplyMinMaxRequest(g_request));
    UpdateGuessesAfterRun = false;
    FirstRun = 1;
    LastRun = 10;
    test_support::SetProgramSilent(true);
    const TTableRunOutcome outcome = RunSolveTable(true, false, commands::ProgramRunMode());
    test_support::SetProgramSilent(false);
    ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text << " " << MessageText;
    for (int run = 1; run <= 10; ++run) {
      // the odd runs of the singles used method 2, the even ones method 1; both find the same minimum
      const TSingle& single = singles[static_cast<std::size_t>(run - 1)];
      EXPECT_NEAR(static_cast<double>(FindColumn(form->FirstColumn, 2)->Cell(run)), static_cast<double>(single.x), 1E-3)
          << "run " << run;
      EXPECT_NEAR(static_cast<double>(FindColumn(form->FirstColumn, 3)->Cell(run)), static_cast<double>(single.y), 1E-6)
          << "run " << run;
      EXPECT_EQ(FindColumn(form->FirstColumn, 1)->Cell(run), run);  // the inputs stay
    }
    DisposeAllTableWindows();
  }
}

}  // namespace
}  // namespace qor
