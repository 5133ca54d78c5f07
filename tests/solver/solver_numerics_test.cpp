#include "core/message_ids.h"
#include "solver/solver_numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/warnings.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

using testing_support::DenseSolve;
using testing_support::TMatrixBlock;

// The reference elimination of the current range of the problem's unit as block 1; these tests do not
// look at its last pivot.
void Eliminate(Extended* v) {
  Extended lastPivot = 0;
  SolveLinearBlock(*MainModule, v, 1, lastPivot);
}

TEST(SparseSolve, MatchesDenseSolveAndRestoresOrder) {
  std::mt19937_64 random(20240611);
  for (std::int32_t n : {50, 137, 300, 500}) {
    TProblem p;
    TMatrixBlock block(p, n);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_int_distribution<std::int32_t> index(1, n);
    // A random permutation keeps the block structurally non-singular; a few more entries per row.
    std::vector<std::int32_t> perm(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) perm[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(perm.begin(), perm.end(), random);
    for (std::int32_t r = 1; r <= n; ++r) {
      block.Set(r, perm[static_cast<std::size_t>(r - 1)], 0.5L + value(random));
      for (int extra = 0; extra < 4; ++extra) block.Set(r, index(random), value(random));
    }
    // Where each original node is now.
    std::map<const TOccurrenceNode*, std::pair<std::int32_t, std::int32_t>> places;
    for (std::int32_t r = 1; r <= n; ++r)
      for (TOccurrenceNode* node = p.M().RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
        places[node] = {node->Row, node->Column};

    std::vector<Extended> rhs(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 1; i <= n; ++i) rhs[static_cast<std::size_t>(i)] = value(random);
    const std::vector<Extended> reference =
        DenseSolve(block.dense, std::vector<Extended>(rhs.begin() + 1, rhs.end()), n);

    for (int iteration = 0; iteration < 2; ++iteration) {
      block.Reload();
      std::vector<Extended> v = rhs;
      Eliminate(v.data());
      ASSERT_EQ(ErrorNumber, 0) << "n = " << n;
      Extended largest = 0, error = 0;
      for (std::int32_t i = 1; i <= n; ++i) {
        largest = std::max(largest, std::fabs(reference[static_cast<std::size_t>(i - 1)]));
        error = std::max(error, std::fabs(v[static_cast<std::size_t>(i)] - reference[static_cast<std::size_t>(i - 1)]));
      }
      EXPECT_LT(static_cast<double>(error / largest), 1e-12) << "n = " << n;
      for (const auto& [node, place] : places) {
        ASSERT_EQ(node->Row, place.first);
        ASSERT_EQ(node->Column, place.second);
      }
      for (std::int32_t r = 1; r <= n; ++r)
        for (TOccurrenceNode* node = p.M().RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
          ASSERT_EQ(node->Row, r);
    }
  }
}

TEST(SparseSolve, FillInIsKeptAcrossFactorisations) {
  TProblem p;
  // A 6 x 6 grid with the five-point stencil: no pivot order avoids fill-in.
  constexpr std::int32_t side = 6, n = side * side;
  TMatrixBlock block(p, n);
  for (std::int32_t i = 0; i < side; ++i)
    for (std::int32_t j = 0; j < side; ++j) {
      const std::int32_t r = i * side + j + 1;
      block.Set(r, r, 4 + 0.01L * r);
      if (i > 0) block.Set(r, r - side, -1);
      if (i < side - 1) block.Set(r, r + side, -1);
      if (j > 0) block.Set(r, r - 1, -1);
      if (j < side - 1) block.Set(r, r + 1, -1);
    }
  std::vector<Extended> v(n + 1, 1);
  Eliminate(v.data());
  ASSERT_EQ(ErrorNumber, 0);
  const std::int64_t fill = CountFillIn(p.M());
  EXPECT_GT(fill, 0);
  block.Reload();
  for (std::int32_t r = 1; r <= n; ++r)
    for (TOccurrenceNode* node = p.M().RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      if (node->VarIndex == 0) {
        ASSERT_EQ(node->Derivative, 0);
      }
  std::vector<Extended> w(n + 1, 1);
  Eliminate(w.data());
  EXPECT_EQ(CountFillIn(p.M()), fill);  // no new nodes: the structure stopped growing
  for (std::int32_t i = 1; i <= n; ++i)
    EXPECT_NEAR(static_cast<double>(v[static_cast<std::size_t>(i)]), static_cast<double>(w[static_cast<std::size_t>(i)]), 1e-15);
}

TEST(SparseSolve, PivotIsTheShortestColumnAmongLargeEnoughCandidates) {
  TProblem p;
  TMatrixBlock block(p, 3);
  // Every row has two entries; the row inserted last (row 3) is picked first. Its candidates 4 (column 2,
  // three entries) and 2 (column 3, two entries) both pass the 0.1 threshold: column 3 is the pivot.
  block.Set(1, 1, 1);
  block.Set(1, 2, 5);
  block.Set(2, 2, 3);
  block.Set(2, 3, 1);
  block.Set(3, 2, 4);
  block.Set(3, 3, 2);
  std::vector<Extended> v{0, 6, 4, 6};
  Eliminate(v.data());
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(block.Node(3, 3)->Derivative, 0.5L);  // reciprocal of the pivot 2
  EXPECT_EQ(block.Node(3, 2)->Derivative, 2);     // 4 scaled by the reciprocal
  const std::vector<Extended> x = DenseSolve(block.dense, {6, 4, 6}, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(static_cast<double>(v[static_cast<std::size_t>(i)]), static_cast<double>(x[static_cast<std::size_t>(i - 1)]), 1e-15);
}

TEST(SparseSolve, SingularBlocksAreReported) {
  {
    TProblem p;
    TMatrixBlock block(p, 1);
    block.Set(1, 1, 1);
    block.Node(1, 1)->Derivative = 0;
    std::vector<Extended> v{0, 1};
    Eliminate(v.data());
    EXPECT_EQ(ErrorNumber, msg::HighlightedEitherSingularNot);
    EXPECT_EQ(MessageHelpContext, 362);
    EXPECT_EQ(MessageParams[1], "1");
  }
  {
    TProblem p;
    TMatrixBlock block(p, 2);
    block.Set(1, 1, 1);
    block.Set(1, 2, 2);
    block.Set(2, 1, 1);
    block.Set(2, 2, 2);  // two identical rows
    std::vector<Extended> v{0, 1, 1};
    Eliminate(v.data());
    EXPECT_EQ(ErrorNumber, msg::InconsistencyEncounteredBlockProblem);
    for (std::int32_t r = 1; r <= 2; ++r)
      for (TOccurrenceNode* node = p.M().RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
        EXPECT_EQ(node->Row, r);
  }
}

TEST(NumericalDerivativeTest, StepRules) {
  TProblem p;
  TEquationRecord* square = p.Eq("x x * 4 =");
  TEquationRecord* flat = p.Eq("x 1e-30 * 1 =", "flat=1");
  p.Finish();
  TVariableInfo& x = p.V("x");
  const std::int32_t xi = p.Var("x");
  auto derivative = [&](TEquationRecord* e) {
    TSolveContext context;
    context.Unit = MainModule;
    e->Residual = EvaluateResidual(e, 0, context);
    return NumericalDerivative(xi, e, context);
  };
  // Free: a forward step of 1E-5 relative.
  x.Value = 2;
  EXPECT_NEAR(static_cast<double>(derivative(square)), 4.00002, 1e-9);
  EXPECT_EQ(x.Value, 2);  // restored
  // At the upper limit the step goes downwards.
  x.Upper = 2;
  EXPECT_NEAR(static_cast<double>(derivative(square)), 3.99998, 1e-9);
  // Equal limits: 1.
  x.Lower = 2;
  EXPECT_EQ(derivative(square), 1);
  x.Lower = -Infinity;
  x.Upper = Infinity;
  // x0 = 0: the first step is +1E-5.
  x.Value = 0;
  EXPECT_NEAR(static_cast<double>(derivative(square)), 1e-5, 1e-12);
  // A residual that does not move: six tenfold steps, then warning 178.
  x.Value = 1;
  EXPECT_EQ(derivative(flat), 0);
  ASSERT_EQ(WarningLineCount(), 2);  // the warning and its separator line
  EXPECT_EQ(MessageParams[1], "x");
  EXPECT_EQ(MessageParams[2], "flat=1");
}

// A single lane, with its effects applied, leaves every result, message and effect on the equation,
// the unit and the context that the evaluator's own run leaves, for the runs the lane takes; a run it
// refuses (a message on the way, a function token, an end word, a warning of the equation's own)
// changes nothing and is the evaluator's to make.
TEST(EvaluateLanesTest, ASingleLaneLeavesWhatTheEvaluatorsRunLeaves) {
  const std::vector<const char*> cases = {
      "x 2 =",
      "x 0 =",
      "x y * z / 1.5 - y 3 ^ + 2 =",
      "x neg 2 ^ y 4 ^ - z 0.5 ^ * 7 =",
      "x y +",
      "1 x 3 - / 2 =",
      "y 0.5 ^ 1 =",
      "0 x ^ 1 =",
      "0 x neg ^ 1 =",
      "x y",
      "+ x 1 =",
      "x sin 0.5 =",
      "x 2 = #-21 y",
      "0 x 3 - =",
  };
  struct TOutcome {
    Extended result = 0, lhs = 0, relative = 0, rightSide = 0;
    std::int32_t error = 0, help = 0;
    const TEquationRecord* problem = nullptr;
    const TEquationRecord* errorEquation = nullptr;
  };
  int laneRuns = 0;
  // Each case with no warning pending, and after a warning of the equation itself (which its run drops).
  for (const char* postfix : cases)
    for (const bool ownWarning : {false, true}) {
      SCOPED_TRACE(postfix);
      SCOPED_TRACE(ownWarning);
      TProblem p;
      TEquationRecord* e = p.Eq(postfix);
      p.Finish();
      p.V("x").Value = 3;
      p.V("y").Value = -2;
      p.V("z").Value = 0.25L;
      auto run = [&](bool throughLane) {
        ErrorNumber = 0;
        MessageHelpContext = 77;
        ErrorEquation = ownWarning ? e : nullptr;
        e->LhsValue = 4;
        e->RelResidual = -5;
        p.M().ProblemEquation = nullptr;
        TSolveContext context;
        context.Unit = MainModule;
        context.LastRightSide = -6;
        TOutcome o;
        TLaneRuns single;
      single.Count = 1;
      single.Variables[0] = 0;  // names no variable
      if (!throughLane) {
        o.result = EvaluateEquation(e, 0, context);
      } else if (EvaluateLanes(*e, MainModule, single)) {
        ++laneRuns;
        ApplyLaneRun(*e, single, 0, context);
        o.result = single.Results[0];
      } else {
        EXPECT_EQ(ErrorNumber, 0);
        EXPECT_EQ(e->RelResidual, -5);
        EXPECT_EQ(context.LastRightSide, -6);
        o.result = EvaluateEquation(e, 0, context);
      }
        o.lhs = e->LhsValue;
        o.relative = e->RelResidual;
        o.rightSide = context.LastRightSide;
        o.error = ErrorNumber;
        o.help = MessageHelpContext;
        o.problem = p.M().ProblemEquation;
        o.errorEquation = ErrorEquation;
        return o;
      };
      const TOutcome evaluator = run(false);
      const TOutcome residual = run(true);  // through a lane where it takes the run
      EXPECT_EQ(residual.result, evaluator.result);
      EXPECT_EQ(residual.lhs, evaluator.lhs);
      EXPECT_EQ(residual.relative, evaluator.relative);
      EXPECT_EQ(residual.rightSide, evaluator.rightSide);
      EXPECT_EQ(residual.error, evaluator.error);
      EXPECT_EQ(residual.help, evaluator.help);
      EXPECT_EQ(residual.problem, evaluator.problem);
      EXPECT_EQ(residual.errorEquation, evaluator.errorEquation);
    }
  ErrorNumber = 0;
  EXPECT_EQ(laneRuns, 5);  // the cases of plain arithmetic with positive bases and no pending warning
}

// The Jacobian takes the runs of a row's derivatives together where it can; every derivative, warning
// and effect of the last run on the equation and the context is what the derivatives taken one by one
// give. The rows cover the cases that leave the runs one by one: function tokens, a base that is not
// positive in one lane, a zero difference (larger steps, warning 178), variables whose limits block the
// step, fill-in nodes amid a row and rows of more nodes than one run takes.
TEST(NumericalDerivativeTest, JacobianRowsGiveTheDerivativesTakenOneByOne) {
  struct TRow {
    const char* postfix;
    std::vector<const char*> variables;  // the row's nodes in list order ("" a fill-in node)
  };
  const std::vector<TRow> rows = {
      {"4 a * b - c - 2e-9 a 4 ^ 8.1e9 - * + 5 =", {"a", "b", "c"}},
      {"a b / c neg + 1 =", {"a", "b", "", "c"}},
      {"a 1e-30 * b + 1 =", {"a", "b"}},
      {"c 3 - 2 ^ a + 1 =", {"c", "a"}},
      {"a sin b * 0.5 =", {"a", "b"}},
      {"d e * a + 7 =", {"d", "e", "a"}},
      {"a b + c + d + e + f + g + h + k + l + 1 =", {"a", "b", "c", "d", "e", "f", "g", "h", "k", "l"}},
      {"a b c 4 - / + 2 =", {"a", "b", "c"}},
      {"a b * c d / - a =", {"a", "b", "c", "d"}},
  };
  auto setUp = [&](TProblem& p, std::vector<TEquationRecord*>& equations) {
    for (const TRow& r : rows) equations.push_back(p.Eq(r.postfix));
    p.Finish();
    const std::map<std::string, Extended> values = {{"a", 1.5L}, {"b", -2.25L}, {"c", 3}, {"d", 4},
                                                    {"e", 0.75L}, {"f", 0}, {"g", 1E-7L}, {"h", -8},
                                                    {"k", 1E6L}, {"l", 2}};
    for (const auto& [name, value] : values) p.V(name).Value = value;
    p.V("d").Lower = p.V("d").Upper = 4;  // no step at all: 1.0
    p.V("e").Upper = 0.75L;               // a step downwards
    TModuleRecord& m = p.M();
    m.RangeFirst = 1;
    m.RangeLast = static_cast<std::int16_t>(rows.size());
    for (std::size_t r = rows.size(); r-- > 0;)
      for (std::size_t i = rows[r].variables.size(); i-- > 0;) {
        const std::string name = rows[r].variables[i];
        const std::int32_t v = name.empty() ? 0 : p.Var(name);
        AddOccurrence(m, static_cast<std::int32_t>(r) + 1, name.empty() ? 11 : v, v, name.empty() ? nullptr : equations[r]);
      }
    TSolveContext context;
    context.Unit = MainModule;
    for (TEquationRecord* e : equations) e->Residual = EvaluateResidual(e, 0, context);
    ASSERT_EQ(ErrorNumber, 0);
  };
  struct TState {
    std::vector<Extended> derivatives, lhs, relative;
    Extended rightSide = 0;
    std::int32_t warnings = 0;
  };
  auto stateOf = [&](TProblem& p, const std::vector<TEquationRecord*>& equations, const TSolveContext& context) {
    TState s;
    for (std::int32_t r = 1; r <= static_cast<std::int32_t>(rows.size()); ++r)
      for (TOccurrenceNode* n = p.M().RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow)
        s.derivatives.push_back(n->Derivative);
    for (const TEquationRecord* e : equations) {
      s.lhs.push_back(e->LhsValue);
      s.relative.push_back(e->RelResidual);
    }
    s.rightSide = context.LastRightSide;
    s.warnings = WarningLineCount();
    return s;
  };

  TState oneByOne;
  {
    TProblem p;
    std::vector<TEquationRecord*> equations;
    setUp(p, equations);
    TSolveContext context;
    context.Unit = MainModule;
    for (std::int32_t r = 1; r <= static_cast<std::int32_t>(rows.size()); ++r)
      for (TOccurrenceNode* n = p.M().RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow)
        n->Derivative = n->VarIndex >= 1 ? NumericalDerivative(p.M(), n->VarIndex, n->Equation, context) : 0;
    ASSERT_EQ(ErrorNumber, 0);
    oneByOne = stateOf(p, equations, context);
  }
  TProblem p;
  std::vector<TEquationRecord*> equations;
  setUp(p, equations);
  TSolveContext context;
  context.Unit = MainModule;
  BuildJacobian(p.M(), context);
  ASSERT_EQ(ErrorNumber, 0);
  const TState together = stateOf(p, equations, context);
  ASSERT_EQ(together.derivatives.size(), oneByOne.derivatives.size());
  for (std::size_t i = 0; i < together.derivatives.size(); ++i)
    EXPECT_EQ(together.derivatives[i], oneByOne.derivatives[i]) << "node " << i;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(together.lhs[i], oneByOne.lhs[i]) << rows[i].postfix;
    EXPECT_EQ(together.relative[i], oneByOne.relative[i]) << rows[i].postfix;
  }
  EXPECT_EQ(together.rightSide, oneByOne.rightSide);
  EXPECT_EQ(together.warnings, oneByOne.warnings);
  EXPECT_GT(together.warnings, 0);  // the zero difference of the third row
  EXPECT_EQ(together.derivatives[13], 1);  // d, whose limits leave no step
}

// The trial values kept from one Jacobian to the next are those of the values as they are: after the
// values moved, the second Jacobian through the same storage equals one with storage of its own.
TEST(NumericalDerivativeTest, TrialValuesKeptBetweenJacobiansFollowTheValues) {
  TProblem p;
  std::vector<TEquationRecord*> equations = {p.Eq("x x * y + 1 ="), p.Eq("y y * z x * + 2 ="), p.Eq("z x / y - 3 =")};
  p.Finish();
  TModuleRecord& m = p.M();
  // The trials are kept by variable where the block is not small against the unit's variables.
  m.Variables.resize(static_cast<std::size_t>(m.VariableCount) + 1);
  m.RangeFirst = 1;
  m.RangeLast = 3;
  const std::vector<std::vector<const char*>> rows = {{"x", "y"}, {"x", "y", "z"}, {"x", "y", "z"}};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (const char* name : rows[r]) AddOccurrence(m, static_cast<std::int32_t>(r) + 1, p.Var(name), p.Var(name), equations[r]);
  TSolveContext context;
  context.Unit = MainModule;
  auto jacobian = [&](Extended x, Extended y, Extended z, TJacobianTrials* trials) {
    p.V("x").Value = x;
    p.V("y").Value = y;
    p.V("z").Value = z;
    for (TEquationRecord* e : equations) e->Residual = EvaluateResidual(e, 0, context);
    BuildJacobian(m, context, nullptr, trials);
    EXPECT_EQ(ErrorNumber, 0);
    std::vector<Extended> derivatives;
    for (std::int32_t r = 1; r <= 3; ++r)
      for (const TOccurrenceNode* n = m.RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow)
        derivatives.push_back(n->Derivative);
    return derivatives;
  };
  TJacobianTrials kept;
  const std::vector<Extended> first = jacobian(2, 3, 5, &kept);
  EXPECT_EQ(first, jacobian(2, 3, 5, nullptr));
  const std::vector<Extended> second = jacobian(7, 11, 13, &kept);
  EXPECT_EQ(second, jacobian(7, 11, 13, nullptr));
  EXPECT_NE(second, first);
  EXPECT_GT(kept.Size(), 0U);
}

// A division by 0 in one lane gives its message at that lane's derivative, as one by one: the
// derivatives before it are taken, it gets -999 and the nodes after it are not reached.
TEST(NumericalDerivativeTest, JacobianReportsALaneFaultAtItsOwnNode) {
  TProblem p;
  TEquationRecord* e = p.Eq("x y 1e-5 - / z + 1 =");
  p.Finish();
  p.V("x").Value = 2;
  p.V("y").Value = 0;  // its trial value is 1E-5: the y lane divides by 0
  p.V("z").Value = 3;
  TModuleRecord& m = p.M();
  m.RangeFirst = m.RangeLast = 1;
  for (const char* name : {"z", "y", "x"}) AddOccurrence(m, 1, p.Var(name), p.Var(name), e)->Derivative = -7;
  TSolveContext context;
  context.Unit = MainModule;
  e->Residual = EvaluateResidual(e, 0, context);
  ASSERT_EQ(ErrorNumber, 0);
  BuildJacobian(m, context);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
  const TOccurrenceNode* x = m.RowHeads[1];
  const TOccurrenceNode* y = x->NextInRow;
  const TOccurrenceNode* z = y->NextInRow;
  EXPECT_NEAR(static_cast<double>(x->Derivative), -1E5, 1E-3);
  EXPECT_EQ(y->Derivative, NotAvailable);
  EXPECT_EQ(z->Derivative, -7);  // not reached
  EXPECT_EQ(p.V("y").Value, 0);
}

TEST(ClampToLimitsTest, TrialValuesStayJustInside) {
  TProblem p;
  p.Eq("x 1 =");
  p.Finish();
  TVariableInfo& x = p.V("x");
  x.Lower = 1;
  x.Upper = 3;
  bool clamped = false;
  Extended t = 5;
  ClampToLimits(p.M(), p.Var("x"), t, clamped);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(t, 3);  // 1E-100 is lost at this magnitude
  x.Lower = 0;
  t = -1;
  ClampToLimits(p.M(), p.Var("x"), t, clamped);
  EXPECT_EQ(t, 1E-100L);
  t = 2;
  ClampToLimits(p.M(), p.Var("x"), t, clamped);
  EXPECT_FALSE(clamped);
}

}  // namespace
}  // namespace qor
