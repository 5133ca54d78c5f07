// The Integral function and the integration stepping of the solver: the trapezoid rule over the steps,
// Richardson extrapolation, steps that do not divide the range, downward integration, nested integrals,
// the automatic step, the failures, and an ODE with a closed form.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/postfix_code.h"
#include "core/solver_interface.h"
#include "solver/evaluator.h"
#include "solver/integral_function.h"
#include "table_fixture.h"

namespace qor {
namespace {

using testing_support::TableProblem;

class IntegralFunction : public TableProblem {
 protected:
  void TearDown() override {
    SolverInterface().SetupIntegralTable = &solver_defaults::SetupIntegralTable;
    TableProblem::TearDown();
  }
};

// Stands in for the $INTEGRALTABLE directive: an Integral table of t and y with output step 0.25.
void IntegralTableOfTAndY(TCompileState& /*state*/) {
  TTableForm* form = NewTable(TableIntegral, 2, 2);
  TTableColumn* t = form->FirstColumn;
  t->VarNo = LookupVariable(*MainModule, "t");
  t->Next->VarNo = LookupVariable(*MainModule, "y");
  TIntegrationSlot& slot = MainModule->IntegrationSlots[1];
  slot.TableVarCount = 1;
  slot.TableVars[1] = static_cast<std::int16_t>(t->Next->VarNo);
  slot.OutputInterval = 0.25L;
}

TEST_F(IntegralFunction, TrapezoidRichardsonAndTheEndOfTheRange) {
  const struct {
    const char* equations;
    bool richardson;
    Extended expected;
    double tolerance;
  } cases[] = {
      {"y = Integral(2*x, x, 0, 1, 0.1)", false, 1, 1e-15},
      {"y = Integral(2*x, x, 0, 1, 0.1)", true, 1, 1e-15},
      {"y = Integral(x^3, x, 0, 1, 0.25)", true, 0.25L, 1e-13},       // Simpson's value
      {"y = Integral(x^3, x, 0, 1, 0.25)", false, 0.265625L, 1e-13},  // the trapezoid rule
      {"y = Integral(1, x, 0, 1, 0.3)", false, 1, 1e-15},              // the last step ends at 1
      {"y = Integral(x, x, 1, 0, 0.1)", false, -0.5L, 1e-15},          // downwards
      {"y = Integral(exp(t), t, 0, 1)", true, std::exp(1.0L) - 1, 5e-5},     // the automatic step
  };
  // A smooth integrand with the automatic step: the step grows to its largest fraction.
  IntegrationSettings.UseRichardson = 0;
  ASSERT_EQ(Solve("y = Integral(exp(t), t, 0, 1)"), 0);
  EXPECT_EQ(MainModule->IntegrationSlots[1].StepFraction, IntegrationSettings.MaxStepFraction);
  for (const auto& c : cases) {
    IntegrationSettings.UseRichardson = c.richardson ? 1 : 0;
    ASSERT_EQ(Solve(c.equations), 0) << c.equations << " " << MessageText;
    EXPECT_NEAR(static_cast<double>(Value("y")), static_cast<double>(c.expected), c.tolerance)
        << c.equations << " richardson " << c.richardson;
  }
}

TEST_F(IntegralFunction, ADrainingTankAgreesWithItsClosedForm) {
  // dh/dt = -k sqrt(h), h(0) = 1 m: sqrt(h) = 1 - k t / 2, so h(10 s) = 0.25 m for k = 0.1.
  for (const char* step : {"", ", 0.1"}) {
    const std::string text = std::string("k = 0.1\r\ndhdt = -k*sqrt(h)\r\nh = 1 + Integral(dhdt, t, 0, 10") + step + ")";
    ASSERT_EQ(Solve(text), 0) << text << " " << MessageText;
    EXPECT_NEAR(static_cast<double>(Value("h")), 0.25, 1e-4) << text;
    const TIntegrationSlot& slot = MainModule->IntegrationSlots[1];
    EXPECT_EQ(slot.Current, 10);
    if (step[0] == 0) {
      EXPECT_GE(slot.StepFraction, IntegrationSettings.MinStepFraction);
      EXPECT_LE(slot.StepFraction, IntegrationSettings.MaxStepFraction);
    }
  }
}

TEST_F(IntegralFunction, TheIntegralTableAndIntegralValue) {
  SolverInterface().SetupIntegralTable = &IntegralTableOfTAndY;
  IntegrationSettings.UseRichardson = 0;  // steps of 0.1 only, so that 0.25 lies between two of them
  ASSERT_EQ(Solve("y = Integral(2*t, t, 0, 1, 0.1)"), 0) << ErrorNumber;
  const TTableColumn* t = TableForm(TableIntegral)->FirstColumn;
  const TTableColumn* y = t->Next.get();
  // Rows every 0.25; a row between two steps takes the linear interpolation of their values.
  const Extended rows[][2] = {{0, 0}, {0.25L, 0.065L}, {0.5L, 0.25L}, {0.75L, 0.565L}, {1, 1}};
  for (std::int32_t r = 1; r <= 5; ++r) {
    EXPECT_NEAR(static_cast<double>(t->Cell(r)), static_cast<double>(rows[r - 1][0]), 1e-15) << r;
    EXPECT_NEAR(static_cast<double>(y->Cell(r)), static_cast<double>(rows[r - 1][1]), 1e-15) << r;
  }
  Extended value = 0;
  const TSolveContext afterSolve;  // the stepping has ended
  ASSERT_TRUE(IntegralTableValue(afterSolve, 0.3L, y->VarNo, value));
  EXPECT_NEAR(static_cast<double>(value), 0.065 + (0.25 - 0.065) * 0.2, 1e-15);
  EXPECT_FALSE(IntegralTableValue(afterSolve, 2, y->VarNo, value));
  EXPECT_EQ(ErrorNumber, msg::ValueVariableNotDetermined);
  EXPECT_EQ(MessageParams[2], "t");
  ErrorNumber = 0;
  EXPECT_FALSE(IntegralTableValue(afterSolve, 0.5L, LookupVariable(*MainModule, "t") + 100, value));
  EXPECT_EQ(ErrorNumber, msg::VariableNotIntegralTable);
  ErrorNumber = 0;
}

TEST_F(IntegralFunction, EveryIntegralTableRowHoldsTheSolutionAtItsPoint) {
  // With Richardson extrapolation the rows hold the extrapolated integral (exact for a cubic), not the
  // trapezoid sums of the half steps the check takes; a column computed from the integral follows it; the
  // last row is the solution.
  for (const bool richardson : {true, false}) {
    SCOPED_TRACE(richardson ? "richardson" : "trapezoid");
    IntegrationSettings.UseRichardson = richardson ? 1 : 0;
    ASSERT_EQ(Solve("$IntegralTable x:0.25, y, z\r\ny = Integral(x^3, x, 0, 1, 0.25)\r\nz = 2*y + 1"), 0) << MessageText;
    const TTableColumn* x = TableForm(TableIntegral)->FirstColumn;
    ASSERT_NE(x, nullptr);
    const TTableColumn* y = x->Next.get();
    ASSERT_NE(y, nullptr);
    const TTableColumn* z = y->Next.get();
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(TableRows[TableIntegral], 5);
    Extended trapezoid = 0;
    for (std::int32_t r = 1; r <= 5; ++r) {
      const Extended at = 0.25L * (r - 1);
      if (r > 1) {
        const Extended before = at - 0.25L;
        trapezoid += (before * before * before + at * at * at) * 0.25L / 2;
      }
      const Extended expected = richardson ? at * at * at * at / 4 : trapezoid;
      EXPECT_NEAR(static_cast<double>(x->Cell(r)), static_cast<double>(at), 1e-15) << r;
      EXPECT_NEAR(static_cast<double>(y->Cell(r)), static_cast<double>(expected), 1e-15) << r;
      EXPECT_NEAR(static_cast<double>(z->Cell(r)), static_cast<double>(2 * expected + 1), 1e-15) << r;
    }
    EXPECT_EQ(y->Cell(5), Value("y"));
    EXPECT_EQ(z->Cell(5), Value("z"));
  }
}

TEST_F(IntegralFunction, RowsBetweenStepsLieBetweenTheirNeighbouringSteps) {
  // Rows every 0.1 with steps of 0.25 (the trapezoid rule, whose values at the steps are known exactly): a
  // row between two steps is the linear interpolation of those steps' values, not of the row before it and
  // the next step. With Richardson extrapolation the rows at the steps hold the extrapolated values (exact
  // for a cubic).
  for (const bool richardson : {false, true}) {
    SCOPED_TRACE(richardson ? "richardson" : "trapezoid");
    IntegrationSettings.UseRichardson = richardson ? 1 : 0;
    ASSERT_EQ(Solve("$IntegralTable x:0.1, y\r\ny = Integral(x^3, x, 0, 1, 0.25)"), 0) << MessageText;
    const TTableColumn* x = TableForm(TableIntegral)->FirstColumn;
    ASSERT_NE(x, nullptr);
    const TTableColumn* y = x->Next.get();
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(TableRows[TableIntegral], 11);
    // The integral at the steps 0, 0.25, .., 1.
    Extended atStep[5] = {0, 0, 0, 0, 0};
    for (int k = 1; k <= 4; ++k) {
      const Extended a = 0.25L * (k - 1), b = 0.25L * k;
      atStep[k] = richardson ? b * b * b * b / 4 : atStep[k - 1] + (a * a * a + b * b * b) * 0.25L / 2;
    }
    for (std::int32_t r = 1; r <= 11; ++r) {
      const Extended at = 0.1L * (r - 1);
      EXPECT_NEAR(static_cast<double>(x->Cell(r)), static_cast<double>(at), 1e-15) << r;
      const int k = std::min(3, static_cast<int>(at / 0.25L + 1E-9L));
      const Extended expected = atStep[k] + (atStep[k + 1] - atStep[k]) * (at - 0.25L * k) / 0.25L;
      if (!richardson || r == 1 || r == 6 || r == 11)
        EXPECT_NEAR(static_cast<double>(y->Cell(r)), static_cast<double>(expected), 1e-15) << r;
    }
    EXPECT_EQ(y->Cell(11), Value("y"));
  }
}

TEST_F(IntegralFunction, IntegralValueBesideItsIntegral) {
  // The equation is solved with the stepping and once more at its end: the interpolated value, never the
  // not-set value. Beyond the end of the integration it is message 610.
  for (const char* extra : {"", " + 0*y"}) {
    const std::string text = std::string("y = Integral(2*t, t, 0, 1, 0.05)\r\n$IntegralTable t:0.25, y\r\n") +
                             "yv = IntegralValue(0.5, 'y')" + extra;
    ASSERT_EQ(Solve(text), 0) << text << " " << MessageText;
    EXPECT_NEAR(static_cast<double>(Value("yv")), 0.25, 1e-12) << text;
  }
  EXPECT_EQ(Solve("y = Integral(2*t, t, 0, 1, 0.05)\r\n$IntegralTable t:0.25, y\r\nyv = IntegralValue(1.5, 'y')"),
            msg::ValueVariableNotDetermined);
}

TEST_F(IntegralFunction, NestedIntegralsStepTheInnerOneFully) {
  // The inner integral over s is x/2 at every x; the outer one gives the integral of x/2 from 0 to 2.
  ASSERT_EQ(Solve("y = Integral(w, x, 0, 2, 0.5)\r\nw = Integral(x*s, s, 0, 1, 0.25)"), 0) << ErrorNumber;
  EXPECT_NEAR(static_cast<double>(Value("y")), 1, 1e-14);
  EXPECT_NEAR(static_cast<double>(Value("w")), 1, 1e-14);
}

TEST_F(IntegralFunction, AnIntegralInsideAnotherIsSteppedInsideItWhateverTheLineOrder) {
  // The integral whose integrand reads the other's variable (directly or through an equation) is made
  // again at each point of the other, in every order of the lines.
  const struct {
    std::vector<std::string> lines;
    double b;
  } cases[] = {
      {{"a = Integral(x*t, x, 0, 1, 0.25)", "b = Integral(a, t, 0, 2, 0.5)"}, 1},
      {{"a = Integral(x*t^2, x, 0, 3, 0.25)", "b = Integral(a, t, 0, 1, 0.125)"}, 1.5},
      {{"c = x*t", "a = Integral(c, x, 0, 1, 0.25)", "b = Integral(a, t, 0, 2, 0.5)"}, 1},
      {{"c = x^2", "a = Integral(c*t, x, 0, 1, 0.125)", "b = Integral(a, t, 0, 3, 0.5)"}, 1.5},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = c.lines;
    std::sort(lines.begin(), lines.end());
    do {
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      ASSERT_EQ(Solve(text), 0) << text << ErrorNumber;
      EXPECT_NEAR(static_cast<double>(Value("b")), c.b, 1E-9) << text;
    } while (std::next_permutation(lines.begin(), lines.end()));
  }
  // Each integrand reads the other's variable: no order steps both right.
  for (const char* text : {"a = Integral(x*t, x, 0, 1)\r\nb = Integral(a*x, t, 0, 2)",
                           "b = Integral(a*x, t, 0, 2)\r\na = Integral(x*t, x, 0, 1)"})
    EXPECT_EQ(Solve(text), msg::IntegralsImproperlyNestedCheck) << text;
}

TEST_F(IntegralFunction, AnIntegratingUnitCalledFromTheStepsLeavesTheOuterStepping) {
  // The subprogram integrates on its own at every step of the main program's integration; its
  // integration must not move the range of blocks the main program's steps solve. g = x/2 at every x,
  // so y is the integral of x/2 from 0 to 2 and the extra block after the call follows g.
  const std::string text =
      "SUBPROGRAM Half(a : b)\r\n  b = Integral(a*s, s, 0, 1, 0.25)\r\nEND\r\n"
      "y = Integral(g, x, 0, 2, 0.5)\r\nCALL Half(x : g)\r\nh = 2*g";
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text << " " << MessageText;
  EXPECT_NEAR(static_cast<double>(Value("y")), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(Value("g")), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(Value("h")), 2, 1e-12);
}

TEST_F(IntegralFunction, IntegralValueStillWaitsAfterAnIntegratingUnitSolvedInsideTheSteps) {
  // At every step of the main program's integration a subprogram with an Integral of its own is solved,
  // from the equations or from a procedure. Its stepping ends at each of those solves; the main
  // program's goes on, so INTEGRALVALUE at 0.5 takes the point reached until the steps get there,
  // instead of failing with message 610 at the first step after the unit's solve.
  const std::string half = "SUBPROGRAM Half(a : b)\r\n  b = Integral(a*s, s, 0, 1, 0.25)\r\nEND\r\n";
  const char* calls[] = {
      "CALL Half(t : g)",
      "PROCEDURE P(a : b)\r\n  CALL Half(a : c)\r\n  b := c\r\nEND\r\nCALL P(t : g)",
  };
  for (const char* call : calls) {
    SetUp();
    const std::string text = half + call +
                             "\r\ny = Integral(2*t, t, 0, 1, 0.05)\r\n$IntegralTable t:0.25, y\r\n"
                             "yv = IntegralValue(0.5, 'y')";
    ASSERT_EQ(Solve(text), 0) << call << ": " << OpenProblemRecords.LastReported.Text << " " << MessageText;
    EXPECT_NEAR(static_cast<double>(Value("yv")), 0.25, 1e-12) << call;
    EXPECT_NEAR(static_cast<double>(Value("g")), 0.5, 1e-12) << call;
    EXPECT_NEAR(static_cast<double>(Value("y")), 1, 1e-12) << call;
  }
}

TEST_F(IntegralFunction, AnIntegrandThatNeverSettlesStillEnds) {
  // An integrand that jumps at every point keeps the step at its floor; the time limit ends the work.
  IntegrationSettings.UseRichardson = 0;
  ASSERT_EQ(Solve("y = Integral(sin(1E6*x), x, 0, 1)"), 0);
  const Extended fraction = MainModule->IntegrationSlots[1].StepFraction;
  EXPECT_GE(fraction, IntegrationSettings.MinStepFraction / 2);
  EXPECT_LT(fraction, IntegrationSettings.MaxStepFraction / 2);  // the step shrank
  StopCriteria.MaxElapsedTime = -1;
  EXPECT_EQ(Solve("y = Integral(sin(1E6*x), x, 0, 1)"), msg::MaximumTimeSpecifiedStop);
}

TEST_F(IntegralFunction, IntegralsOverTheSameVariableEachKeepTheirOwnValue) {
  // The step-size check of the slot takes back the steps of every term over the variable, not only the
  // last one's: each integral is its own, and their ratio is exact.
  // The trapezoid rule with the given step 0.5 and no extrapolation is 0.0204 above ln(1000).
  const struct {
    bool richardson;
    const char* step;
    double tolerance;
  } cases[] = {{true, "", 0.01}, {false, "", 0.02}, {true, ", 0.5", 2e-4}, {false, ", 0.5", 0.021}};
  for (const auto& c : cases) {
    IntegrationSettings.UseRichardson = c.richardson ? 1 : 0;
    const std::string text = std::string("a = Integral(1/x, x, 1, 1000") + c.step + ")\r\nb = Integral(2/x, x, 1, 1000" +
                             c.step + ")\r\nc = Integral(x, x, 1, 1000" + c.step + ")";
    ASSERT_EQ(Solve(text), 0) << text << " " << MessageText;
    EXPECT_NEAR(static_cast<double>(Value("b") / Value("a")), 2, 1e-15) << text;
    EXPECT_NEAR(static_cast<double>(Value("a")), std::log(1000.0), c.tolerance) << text;
    // An automatic step that could not reach the accuracy says so.
    if (c.step[0] == 0 && std::fabs(static_cast<double>(Value("a")) - std::log(1000.0)) > 1e-3) {
      EXPECT_FALSE(warnings_->Lines.empty()) << text;
    }
    EXPECT_NEAR(static_cast<double>(Value("c")), (1000.0 * 1000.0 - 1) / 2, 1e-6) << text;
  }
}

TEST_F(IntegralFunction, ASteepIntegrandIsRightOrTheLimitIsNamed) {
  // 1/x from 1 to 1000 with the automatic step: a check that fails takes the whole interval back, so no
  // coarse half step stays in the sum. Where the smallest step is still too coarse (near x = 1) the value
  // is close and a warning names the Integral; with a smaller floor it is right and nothing is said.
  const Extended exact = std::log(1000.0L);
  ASSERT_EQ(Solve("a = Integral(1/x, x, 1, 1000)"), 0) << MessageText;
  EXPECT_NEAR(static_cast<double>(Value("a")), static_cast<double>(exact), 0.01);
  ASSERT_NE(warnings_, nullptr);
  ASSERT_FALSE(warnings_->Lines.empty());
  EXPECT_NE(warnings_->Lines[0].find("The Integral over x in the equation a=Integral(1/x,x,1,1000)"), std::string::npos)
      << warnings_->Lines[0];
  IntegrationSettings.MinStepFraction = 1E-6L;
  ASSERT_EQ(Solve("a = Integral(1/x, x, 1, 1000)"), 0) << MessageText;
  EXPECT_NEAR(static_cast<double>(Value("a") / exact), 1, 1E-3);
  EXPECT_TRUE(warnings_->Lines.empty()) << warnings_->Lines[0];
}

TEST_F(IntegralFunction, Failures) {
  const struct {
    const char* equations;
    std::int32_t error;
  } cases[] = {
      {"y = Integral(x, x, 0, 1) + Integral(x, x, 0, 2)", msg::AllIntegralsSameIntegration},
      // Other limits are reported before the second integrand is evaluated at a point of the first
      // integration, where it has no value.
      {"a = Integral(1/t, t, 1, 2)\r\nb = Integral(1/(t - 1), t, 1, 3)", msg::AllIntegralsSameIntegration},
      {"a = Integral(1/t, t, lo, 2)\r\nlo = 1\r\nb = Integral(ln(t - 1), t, lo, hi)\r\nhi = 5",
       msg::AllIntegralsSameIntegration},
      {"y = Integral(x, x)", msg::SecondArgumentIntegralFunctionVariable},  // no Parametric table
      {"y = IntegralValue(1, y)", msg::IntegralvalueFunctionOnlyUsed},
      {"y = Integral(a, a, 0, 1) + Integral(b, b, 0, 1) + Integral(c, c, 0, 1) + Integral(d, d, 0, 1) + "
       "Integral(e, e, 0, 1) + Integral(f, f, 0, 1) + Integral(g, g, 0, 1)",
       msg::AttemptsExceedLimitIntegration},
  };
  for (const auto& c : cases) EXPECT_EQ(Solve(c.equations), c.error) << c.equations;

  // An Integral call whose term is not among its equation's terms.
  ASSERT_EQ(Solve("y = Integral(2*x, x, 0, 1, 0.1)"), 0);
  TEquationRecord* e = MainModule->FirstEquation.get();
  ASSERT_NE(e->IntegralTerms, nullptr);
  e->IntegralTerms->Key = layout::IntegralLastKey;
  EXPECT_EQ(EvaluateEquation(e, 0, MainModule), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::IntegralsImproperlyNestedCheck);
  ErrorNumber = 0;

  // The table-based form outside a table run.
  ASSERT_EQ(Solve("x = 1"), 0);
  ParametricColumnVars[0] = static_cast<std::int16_t>(LookupVariable(*MainModule, "x"));
  TTableForm* form = NewTable(TableParametric, 3, 1);
  form->Tabs.back() = "Table 1";
  // Outside a table run the problem is underspecified (x comes from the table); evaluated, the call says
  // why it cannot give a value.
  Solve("z = 2\r\ny = Integral(z, x)");
  TEquationRecord* tableBased = MainModule->FirstEquation->Next.get();
  ASSERT_NE(tableBased, nullptr);
  ASSERT_NE(tableBased->IntegralTerms, nullptr);
  ErrorNumber = 0;
  EXPECT_EQ(EvaluateEquation(tableBased, 0, MainModule), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::TableBasedIntegralFunction);
  ErrorNumber = 0;
}

}  // namespace
}  // namespace qor
