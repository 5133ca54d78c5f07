// Problems whose answer depends on how the solver treats rounding (equations met only where a term is
// lost, residuals too large for the usual derivative step) and on string values (their letter case,
// their place in arithmetic), typed as text and solved as the Solve command does it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "text_problem.h"

namespace qor {
namespace {

class RoundingAndStrings : public testing_support::TTextProblemTest {
 protected:
  std::string Text(const std::string& name) { return GetStringValue(std::lround(static_cast<double>(Value(name)))); }
};

TEST_F(RoundingAndStrings, EquationsWithoutASolutionAreRefusedNotMetByRounding) {
  // Each holds only far out, where rounding loses its constant next to the other terms.
  for (const char* text : {"x = x + 1\r\n", "2*x = 2*x + 3\r\n", "x^2 = x^2 + 1\r\n", "exp(x) = exp(x) + 1\r\n",
                           "y = 2\r\nx + y = x + 5\r\n", "x^3 = x^3 + 7\r\n", "5*x - 2 = 5*x + 4\r\n",
                           "sqrt(x^2 + 1) = sqrt(x^2 + 1) + 0.5\r\n"}) {
    SCOPED_TRACE(text);
    SetUp();
    EXPECT_EQ(Solve(text), msg::HighlightedEitherSingularNot);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, EquationsWhoseRootIsFarOutOrFlatAreStillSolved) {
  struct Case {
    const char* text;
    double x;
  };
  for (const Case& c : {Case{"x*1E-20 = 5\r\n", 5E20}, Case{"x/1E25 = 3\r\n", 3E25}, Case{"round(x) = 3\r\n", 3},
                        Case{"(x - 1)^2 = 0\r\n", 1}, Case{"x + 1E20 = 3E20\r\n", 2E20}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_NEAR(static_cast<double>(Value("x")), c.x, std::fabs(c.x) * 2E-3 + 1E-3);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, BlocksWithResidualsAboveTheDerivativeStepAreSolved) {
  struct Case {
    std::string text;
    const char* name;
    double value;
  };
  const Case cases[] = {
      {"P = 2e21\r\nP = a + b\r\na = 3*b\r\n", "b", 5E20},
      {"moles = 0.0025\r\nN_A = 6.02214076E23\r\nN_tot = moles*N_A\r\nN_tot = N_1 + N_2\r\nN_1 = 3*N_2\r\n", "N_2",
       0.0025 * 6.02214076E23 / 4},
      {"FUNCTION f(x)\r\n f := 10^21*x\r\nEND\r\ny = f(1)\r\ny = 2*z\r\n", "z", 5E20},
      {"Q = 7e30\r\nQ = u*v\r\nu = 2*v\r\n", "v", std::sqrt(3.5E30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_NEAR(static_cast<double>(Value(c.name)) / c.value, 1.0, 1E-6);
    EXPECT_EQ(WarningLineCount(), 0);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, EquationsMetAtTheirGuessAreSolvedThere) {
  // Each is met at the default guess 1 of its unknown, where its residual does not move: the guess is the
  // answer, before any slope is asked of it.
  struct Case {
    const char* text;
    const char* name;
  };
  for (const Case& c : {Case{"N = round(L/0.5)\r\nN = 2\r\n", "L"}, Case{"n = round(d*10)\r\nn = 10\r\n", "d"},
                        Case{"y = round(x)\r\ny = 1\r\n", "x"}, Case{"round(x + 0.3) = 1\r\n", "x"},
                        Case{"max(x, 3) = 3\r\n", "x"}, Case{"min(x, 0.5) = 0.5\r\n", "x"}, Case{"step(x) = 1\r\n", "x"},
                        Case{"abs(x) - x = 0\r\n", "x"}, Case{"trunc(x/2) = 0\r\n", "x"},
                        Case{"IF(x, 5, 2, 2, 3) = 2\r\n", "x"}, Case{"mod(x, 3) = 1\r\n", "x"},
                        Case{"x - trunc(x) = 0\r\n", "x"}, Case{"max(x, 3)*1.1 = 3.3\r\n", "x"}, Case{"max(x, 1E20) = 1E20\r\n", "x"},
                        Case{"IF(x, 5, 1E20, 1E20, 3) = 1E20\r\n", "x"}, Case{"y = 1E20\r\nmin(x, 2)*y = y\r\n", "x"},
                        Case{"FUNCTION f(x)\r\n IF (x < 2) THEN f := 3 ELSE f := 4\r\nEND\r\nf(x) = 3\r\n", "x"},
                        // In a block of two: the matrix is singular at the guesses.
                        Case{"y + round(x) = 2\r\nmax(x, 3) + y = 4\r\n", "x"},
                        Case{"x + y = 2\r\n2*x + 2*y = 4\r\n", "y"}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(Value(c.name), 1);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, CancellationsInsideOneSideAreRefusedNotMetByRounding) {
  // The constant cancels inside one side, so that the two sides do not show it; far out rounding loses
  // it. A block, a DUPLICATE and units do the same.
  for (const char* text :
       {"(x + 1) - x = 0\r\n", "(x + 1)^2 - x^2 - 2*x = 0\r\n", "y = (x + 3) - x\r\ny = 0\r\n",
        "(x + 1) - (x + 2) = 0\r\n", "y = 2\r\nx + y = x + 5\r\n", "0 = x - (x - 4)\r\n",
        "(2*x + 1)/2 - x = 0\r\n", "x*(x + 1) - x^2 - x + 1 = 0\r\n", "exp(x) + 1 - exp(x) = 0\r\n",
        "L = 2 \"[m]\"\r\n(x + L) - x = 0 \"[m]\"\r\n", "DUPLICATE i=1,3\r\n (z[i] + i) - z[i] = 0\r\nEND\r\n",
        "x*y = 2\r\n(x + y) - x = y + 1\r\n"}) {
    SCOPED_TRACE(text);
    SetUp();
    test_support::SetProgramSilent(true);  // no question after message 19
    const std::int32_t error = Solve(text);
    EXPECT_TRUE(error == msg::HighlightedEitherSingularNot || error == msg::InconsistencyEncounteredBlockProblem) << error;
    TearDown();
  }
}

TEST_F(RoundingAndStrings, TermsLostNextToLargerOnesAreSolvedWhereTheirRootIs) {
  // At every value near the guess the unknown's term is lost next to the larger ones, so the residual
  // rounded to nearest is 0 and does not move; these equations still have a root, found on the residual
  // with what rounding takes from each operation carried along. The right side 1E20 + 5 rounds to
  // 1E20 + 8 in long double (its last unit is 8), but its two constants are carried apart and their sum
  // keeps the 5 exactly: x = 5 to the last bit, as are the other roots of sums of whole numbers.
  struct Case {
    const char* text;
    const char* name;
    long double value;
    long double tolerance;
  };
  for (const Case& c :
       {Case{"x + 1E20 = 1E20 + 5\r\n", "x", 5, 0}, Case{"x + 1E20 = 1E20\r\n", "x", 0, 0},
        Case{"y = 1E22\r\nx + y = y + 3\r\n", "x", 3, 0}, Case{"2*x + 1E20 = 1E20 + 7\r\n", "x", 3.5L, 0},
        // 1E-25 is not exact in binary: the root is 1E20 times the constant as held, to its last digits.
        Case{"y = 1E-25\r\nx + 1E20 = 1E20*(1 + y)\r\n", "x", 1E-5L, 1E-17L},
        Case{"L = 1E21 \"[m]\"\r\nx + L = L + 2 \"[m]\"\r\n", "x", 2, 0},
        Case{"Q = 1E20 \"[W]\"\r\nx^2 + Q = Q + 16 \"[W]\"\r\n", "x", 4, 1E-15L},
        Case{"exp(x) + 1E20 = 1E20 + 7\r\n", "x", 1.94591014905531330510535274344318L, 1E-15L},
        Case{"x^2 + 1E22 = 1E22 + 9\r\n", "x", 3, 1E-15L},
        // Angles in degrees: sin 30 = 0.5, tan 3 = 0.0524...
        Case{"sin(x) + 1E20 = 1E20 + 0.5\r\n", "x", 30, 1E-12L},
        Case{"arctan(x)*1 + 1E25 = 1E25 + 3\r\n", "x", 0.0524077792830412040388058244740L, 1E-15L},
        Case{"DUPLICATE k=1,3\r\n x[k] + 1E20 = 1E20 + 4*k\r\nEND\r\n", "x[3]", 12, 0},
        Case{"DUPLICATE k=1,3\r\n x[k]^2 + 1E20 = 1E20 + 4*k\r\nEND\r\n", "x[2]", 2.82842712474619009760337744842L,
             1E-15L},
        // Blocks whose first equation loses x and y next to the large constants.
        Case{"x + 1E20 = y + 1E20 + 5\r\nx + y = 3\r\n", "x", 4, 1E-15L},
        Case{"x + 1E20 = y + 1E20 + 5\r\nx + y = 2\r\n", "y", -1.5L, 1E-15L},
        Case{"x^2 + 1E22 = y + 1E22 + 5\r\nx + y = 7\r\n", "y", 4, 1E-14L},
        Case{"exp(x) + 1E20 = y + 1E20\r\ny = 3 + z\r\nz*x = 1\r\n", "x", 1.32327491646784L, 1E-13L},
        // With an equation of a two-argument function, evaluated as usual.
        Case{"sin(x) + 1E20 = y + 1E20\r\ny = min(0.5, x)\r\n", "x", 30, 1E-12L},
        Case{"x + 1E20 = y + 1E20 + 5\r\nmax(x, y) = 7\r\n", "y", 2, 0},
        // A long chain closed by a row that reads every variable: each column moves only its own rows.
        Case{"N = 120\r\nDUPLICATE i=1,N-1\r\n x[i] + 1E20 = x[i+1] + 1E20 + 1\r\nEND\r\n"
             "SUM(x[i], i=1,N) = 0\r\n",
             "x[1]", 59.5L, 1E-15L}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_LE(std::fabs(Value(c.name) - c.value), c.tolerance) << static_cast<double>(Value(c.name));
    TearDown();
  }
  // A periodic term: any root will do, cos x = 0.3.
  ASSERT_EQ(Solve("cos(x) + 1E25 = 1E25 + 0.3\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(std::cos(Value("x") * 3.14159265358979323846L / 180)), 0.3, 1E-12);
}

TEST_F(RoundingAndStrings, TermsLostNextToLargerOnesAreSolvedThroughCalls) {
  // A call that the carried evaluation has no rule for (a built-in of several arguments, a FUNCTION, a
  // property function) is evaluated as usual and its value taken as exact: an equation holding one is
  // solved on its carried residual like any other, alone or in a block.
  struct Case {
    const char* text;
    const char* name;
    long double value;
    long double tolerance;
  };
  for (const Case& c :
       {Case{"x + 1E20 = 1E20 + min(5, 7)\r\n", "x", 5, 0},
        Case{"x + 1E20 = max(2, 3)*1E20 + 6 - 2E20\r\n", "x", 6, 0},
        Case{"FUNCTION g(a)\r\n g := 2*a\r\nEND\r\nx + 1E20 = g(3) + 1E20\r\n", "x", 6, 0},
        Case{"FUNCTION g(a)\r\n g := 2*a\r\nEND\r\ng(x) + 1E20 = 1E20 + 8\r\n", "x", 4, 1E-15L},
        Case{"x + 1E20 = y + 1E20 + max(5, 1)\r\nx + y = 3\r\n", "x", 4, 1E-15L},
        Case{"T = 150\r\nh + 1E20 = enthalpy(Water, T=T, P=100) + 1E20\r\nh_0 = enthalpy(Water, T=T, P=100)\r\n"
             "d = h - h_0\r\n",
             "d", 0, 1E-12L},
        // A block whose first equation loses h next to the large constants: h = enthalpy/0.999.
        Case{"T = 150\r\nh + 1E20 = enthalpy(Water, T=T, P=100) + 1E20 + y\r\ny = h/1000\r\n"
             "h_0 = enthalpy(Water, T=T, P=100)\r\nd = 0.999*h - h_0\r\n",
             "d", 0, 1E-9L}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_LE(std::fabs(Value(c.name) - c.value), c.tolerance) << static_cast<double>(Value(c.name));
    TearDown();
  }
}

TEST_F(RoundingAndStrings, TermsLostNextToLargerOnesAreSolvedWithinTheLimits) {
  // x^2 = 9 has two roots: the search stays within the limits, which hold one of them.
  struct Case {
    long double guess, lower, upper, x;
  };
  for (const Case& c : {Case{1, 0, 10, 3}, Case{-1, -10, 0, -3}, Case{-50, -100, -1, -3}, Case{8, 2.5L, 10, 3},
                        Case{0.1L, -1, 1E6, 3}}) {
    SCOPED_TRACE(static_cast<double>(c.guess));
    SetUp();
    const std::string text = "x^2 + 1E22 = 1E22 + 9\r\n";
    neighbours_->Editor.SetText(text);
    CompileAndSolve(true, commands::ProgramRunMode());
    ASSERT_EQ(ErrorNumber, 0);
    TVariableInfo* x = MainModule->Variable(LookupVariable(*MainModule, "x"));
    ASSERT_NE(x, nullptr);
    x->Guess = c.guess;
    x->Lower = c.lower;
    x->Upper = c.upper;
    ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_NEAR(static_cast<double>(Value("x")), static_cast<double>(c.x), 1E-12);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, TermsLostNextToLargerOnesWithNoRootAreRefused) {
  // The unknown's term is lost next to the large constants wherever it is, so the residual is 0 at every
  // value; evaluated with what rounding takes carried along it is not met, and no value meets it (a cosine
  // is never 2, exp(-x^2) never 3, x^2 never -9; the block needs x - y to be 5 and 3).
  struct Case {
    const char* text;
    std::int32_t error;
  };
  for (const Case& c : {Case{"cos(x) + 1E20 = 1E20 + 2\r\n", msg::HighlightedEitherSingularNot},
                        Case{"exp(-x^2) + 1E20 = 1E20 + 3\r\n", msg::HighlightedEitherSingularNot},
                        Case{"abs(sin(x)) + 1E21 = 1E21 + 4\r\n", msg::HighlightedEitherSingularNot},
                        Case{"x^2 + 1E22 = 1E22 - 9\r\n", msg::HighlightedEitherSingularNot},
                        Case{"x + 1E20 = y + 1E20 + 5\r\nx - y = 3\r\n", msg::InconsistencyEncounteredBlockProblem},
                        Case{"x + 1E20 = y + 1E20 + 5\r\nx - max(y, -100) = 3\r\n",
                             msg::InconsistencyEncounteredBlockProblem},
                        // Calls evaluated as usual that cancel, or that never reach the value needed.
                        Case{"max(x, 0) + 1E20 - max(x, 0) = 1E20 + 3\r\n", msg::HighlightedEitherSingularNot},
                        Case{"min(x^2, 50) + 1E20 = 1E20 - 2\r\n", msg::HighlightedEitherSingularNot}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    test_support::SetProgramSilent(true);
    EXPECT_EQ(Solve(c.text), c.error);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, CancellationsInsideRoutineBodiesAreRefusedAsInTheMainProgram) {
  // The term that cancels sits in a routine's body: its statements are the same arithmetic, carried with
  // what rounding takes from each operation, so the equations have no solution here as they have none
  // written in the main program (far out the 2 is lost next to a^2 and the call gives 0).
  const std::string function = "FUNCTION g(a)\r\n g := (a^2 + 2) - a^2\r\nEND\r\n";
  const std::string square = "FUNCTION g(a)\r\n g := (a + 1)^2 - a^2 - 2*a\r\nEND\r\n";
  const std::string procedure =
      "PROCEDURE p(a : r)\r\n IF (a > -1E30) THEN\r\n  r := (a^2 + 2) - a^2\r\n ELSE\r\n  r := 5\r\n ENDIF\r\nEND\r\n";
  const std::string subprogram = "SUBPROGRAM s(a : r)\r\n r = (a^2 + 2) - a^2\r\nEND\r\n";
  for (const std::string& text :
       {function + "y = g(x)\r\ny = 0\r\n", function + "g(x) = 0\r\n", square + "g(x) = 0\r\n",
        square + "y = g(x)\r\ny = 0\r\n", procedure + "CALL p(x : y)\r\ny = 0\r\n",
        // A FUNCTION calling a PROCEDURE that calls a FUNCTION.
        function + "PROCEDURE q(a : r)\r\n r := 3*g(a)\r\nEND\r\nCALL q(x : y)\r\ny = 0\r\n",
        subprogram + "CALL s(x : y)\r\ny = 0\r\n", subprogram + "y = s(x, 1)\r\ny = 0\r\n",
        function + "MODULE m(a : r)\r\n r = g(a)\r\nEND\r\nCALL m(x : y)\r\ny = 0\r\n",
        function + "DUPLICATE i=1,3\r\n y[i] = g(x[i])\r\n y[i] = 0\r\nEND\r\n",
        // The same cancelling by a constant far below the unknown: an identity only where it meets its own
        // right side.
        std::string("FUNCTION h(a)\r\n h := (a + 1E-20) - a\r\nEND\r\nh(x) = 2E-20\r\n")}) {
    SCOPED_TRACE(text);
    SetUp();
    test_support::SetProgramSilent(true);
    const std::int32_t error = Solve(text);
    EXPECT_TRUE(error == msg::HighlightedEitherSingularNot || error == msg::InconsistencyEncounteredBlockProblem)
        << error << " x = " << static_cast<double>(Value(text.find("x[") != std::string::npos ? "x[1]" : "x"));
    TearDown();
  }
}

TEST_F(RoundingAndStrings, TermsLostInsideRoutineBodiesAreSolvedWhereTheirRootIs) {
  // v + 1E20 inside the routine loses the unknown's digits at every value near the guess; carried through
  // the body, the root is the one of the main program's form: 6 where the right side 1E20 + 6 is in the
  // same equation (its two constants carried apart keep the 6), 8 where it passes through a variable y,
  // which holds it as long double does, 1E20 + 8.
  const std::string function = "FUNCTION big(v)\r\n big := v + 1E20\r\nEND\r\n";
  struct Case {
    std::string text;
    const char* name;
    long double value;
  };
  const Case cases[] = {
      {"x + 1E20 = 1E20 + 6\r\n", "x", 6},
      {"y = x + 1E20\r\ny - 1E20 = 6\r\n", "x", 8},
      {function + "big(x) = 1E20 + 6\r\n", "x", 6},
      {"PROCEDURE p(v : r, t)\r\n t := 2\r\n IF (v < 1E30) THEN r := v + 1E20 ELSE r := 0\r\nEND\r\n"
       "CALL p(x : y, z)\r\ny - 1E20 = 6\r\n",
       "x", 8},
      {"SUBPROGRAM s(v : r)\r\n r = v + 1E20\r\nEND\r\nCALL s(x : y)\r\ny - 1E20 = 6\r\n", "x", 8},
      {"SUBPROGRAM s(v : r)\r\n r = v + 1E20\r\nEND\r\ns(x, 1) = 1E20 + 6\r\n", "x", 6},
      {function + "MODULE m(v : r)\r\n r = big(v)\r\nEND\r\nCALL m(x : y)\r\ny - 1E20 = 6\r\n", "x", 8},
      {function + "DUPLICATE k=1,3\r\n big(x[k]) = 1E20 + 4*k\r\nEND\r\n", "x[3]", 12},
      // A FUNCTION whose body loops: the sum of its passes keeps every digit.
      {"FUNCTION tower(v)\r\n s := 1E20\r\n k := 0\r\n10: s := s + v\r\n k := k + 1\r\n IF (k < 3) THEN GOTO 10\r\n"
       " tower := s\r\nEND\r\ntower(x) = 1E20 + 9\r\n",
       "x", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_LE(std::fabs(Value(c.name) - c.value), 1E-15L) << static_cast<double>(Value(c.name));
    TearDown();
  }
}

TEST_F(RoundingAndStrings, IdentitiesMeetTheirOwnRightSide) {
  // The constant is below the rounding of x, so the left side loses it and the relative residual is
  // small; carried, the left side is 1E-20 wherever x is: it meets 1E-20 (IdentitiesAndVariablesGivenDirectly-
  // AreAnswered), never 2E-20 or 3E-20.
  for (const char* text : {"(x + 1E-20) - x = 2E-20\r\n", "y = 3E-20\r\n(x + 1E-20) - x = y\r\n"}) {
    SCOPED_TRACE(text);
    SetUp();
    test_support::SetProgramSilent(true);
    EXPECT_EQ(Solve(text), msg::HighlightedEitherSingularNot) << static_cast<double>(Value("x"));
    TearDown();
  }
}

TEST_F(RoundingAndStrings, ResidualsWithinTheRoundingOfTheirOwnTermsAreMet) {
  // Long discretised problems whose far rows have right sides below what the values of their left sides
  // resolve (fins radiating to the ambient temperature, a tiny source, chains relaxing to a constant):
  // their residuals there lie within the rounding of their own terms, so they are met, and the values are
  // those mpmath gives at 40 digits (scripts/reference/long_chain_reference.py).
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/long_chains/references.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.rfind("CASE\t", 0) != 0) continue;
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    ASSERT_EQ(fields.size(), 4u) << line;
    std::string text = fields[2];
    for (std::size_t at = text.find(';'); at != std::string::npos; at = text.find(';', at)) text.replace(at, 1, "\r\n");
    text += "\r\n";
    SCOPED_TRACE(fields[1]);
    SetUp();
    ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
    std::stringstream checks(fields[3]);
    std::string check;
    while (checks >> check) {
      const std::size_t eq = check.find('=');
      const long double expected = std::stold(check.substr(eq + 1));
      const Extended got = Value(check.substr(0, eq));
      EXPECT_LE(std::fabs(got - expected), 1E-13L * std::fabs(expected))
          << check << " got " << std::setprecision(20) << static_cast<double>(got);
    }
    TearDown();
    ++cases;
  }
  EXPECT_GT(cases, 0);
}

TEST_F(RoundingAndStrings, ResidualsTheSameAtEveryValueThatTheSearchCannotMeetAreRefused) {
  // Evaluated with what rounding takes carried along the residual is -1 (-3) wherever x is; the arithmetic
  // without it jumps about and the search does not converge. Equations with no real root that do move
  // stay reported as not converged.
  struct Case {
    const char* text;
    std::int32_t error;
  };
  for (const Case& c : {Case{"1E10*x - 1E10*(x - 1E-10) = 2\r\n", msg::HighlightedEitherSingularNot},
                        Case{"2E12*x - 2E12*(x - 1E-12) = 5\r\n", msg::HighlightedEitherSingularNot},
                        Case{"x^2 + 1 = 0\r\n", msg::ConvergenceNotObtainedAttempting},
                        // The same near the guess but not beyond a fold far out, where the root is: not
                        // converged, never "no solution".
                        Case{"abs(x + 5000) - x = 5002\r\n", msg::ConvergenceNotObtainedAttempting},
                        Case{"sqrt((x - 7000)^2) + x = 6000\r\n", msg::ConvergenceNotObtainedAttempting}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    test_support::SetProgramSilent(true);
    EXPECT_EQ(Solve(c.text), c.error);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, AnEquationLeftAboveTheToleranceIsNamedInTheRunWithoutBoxes) {
  // A change test that stops at once leaves the step's jump unmet: message 54, and a run without boxes (a
  // macro, qor-solve) reports the message the check worded, naming the equation, as the box would.
  StopCriteria.MaxChange = 1E10L;
  test_support::SetProgramSilent(true);
  ASSERT_EQ(Solve("x + y + 0.1*step(x - 2) = 4.05\r\nx - y = 0\r\n"), msg::OneMoreEquationsConstrained);
  EXPECT_EQ(OpenProblemRecords.LastReported.Text.rfind("Equation x+y+0.1*step(x-2)=4.05 could not be solved to the "
                                                       "specified tolerance: its relative residual is ", 0),
            0u)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("and no variable in it is at a limit."), std::string::npos)
      << OpenProblemRecords.LastReported.Text;
}

TEST_F(RoundingAndStrings, IdentitiesAndVariablesGivenDirectlyAreAnswered) {
  // True for every x (taken at the guess 1), or x computed from known values: never "no solution".
  struct Case {
    const char* text;
    long double x;
  };
  for (const Case& c : {Case{"(x + 1E-20) - x = 1E-20\r\n", 1}, Case{"sin(x)^2 + cos(x)^2 = 1\r\n", 1},
                        Case{"y = 1\r\nx = (1E20 + y) - 1E20\r\n", 0}, Case{"y = 1\r\n(1E20 + y) - 1E20 = x\r\n", 0},
                        Case{"y = 2\r\nx = 1E20 + (y - 1E20)\r\n", 0}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(Value("x"), c.x);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, ARightSideNearZeroJudgesTheResidualAgainstTheSides) {
  // x*y = 1E-16 is not 1E-30: the residual is as large as the equation's own terms.
  ASSERT_EQ(Solve("x*y = 1E-30\r\nx = 1E-15*y^0\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("y")), 1E-15, 1E-20);
}

TEST_F(RoundingAndStrings, BlocksWhoseRootIsFarBelowOneAreNotStoppedByTheChangeTest) {
  // From the guess 1 the Newton steps halve the variables on their way to a root near 1E-15: their
  // changes fall below the change tolerance long before the root, where the residuals are not yet met.
  struct Case {
    const char* text;
    const char* name;
    long double value;
  };
  for (const Case& c : {Case{"x*y = 1E-30\r\nx = 2*y\r\n", "y", 7.07106781186547524400844362105E-16L},
                        Case{"a*b = 1E-31\r\na = b\r\n", "a", 3.16227766016837933199889354443E-16L},
                        Case{"u*v = 3E-28\r\nu = 5*v\r\n", "v", 7.74596669241483377035853079956E-15L}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_LE(std::fabs(Value(c.name) / c.value - 1), 1E-6L) << static_cast<double>(Value(c.name));
    TearDown();
  }
}

TEST_F(RoundingAndStrings, ALeftSideThatCameOutZeroIsSolvedOnToItsTinyRightSide) {
  // The Newton step from the guess loses the tiny right side and lands where the left side is exactly 0;
  // the residual there is as small as the tolerance allows, but the root is where the left side equals
  // the right side. Alone or in a block, and with a variable given alone on a left side.
  struct Case {
    const char* text;
    const char* name;
    long double value;
  };
  for (const Case& c : {Case{"y = 1E-16\r\nx/y = 1E-31\r\n", "x", 1E-47L},
                        Case{"y = 4E-10\r\nx/y = 1E-35\r\n", "x", 4E-45L},
                        Case{"x + y = 1E-31\r\nx - y = 1E-32\r\n", "y", 4.5E-32L},
                        Case{"x + 2*y = 1E-25\r\n3*x - y = 0\r\n", "y", 3E-25L / 7},
                        Case{"x*y = 1E-40\r\nx = 1E-20*y^0\r\n", "y", 1E-20L},
                        Case{"x*y = 1E-36\r\nx = 2E-18 + 0*y\r\n", "y", 5E-19L}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_LE(std::fabs(Value(c.name) - c.value), 1E-6L * c.value) << static_cast<double>(Value(c.name));
    TearDown();
  }
}

TEST_F(RoundingAndStrings, RootsAmongLargeTermsAndTermsThatCancelAtTheRootAreSolved) {
  struct Case {
    const char* text;
    long double x;
    long double tolerance;
  };
  for (const Case& c : {Case{"x - 1E20 = 0\r\n", 1E20L, 0}, Case{"x^2 - 4 = 0\r\n", 2, 1E-9L},
                        Case{"x - 1E20/3 = 0\r\n", 1E20L / 3, 1E6L}, Case{"3*x = 1E20\r\n", 1E20L / 3, 1E6L},
                        Case{"x^2 - x^2/2 = 8\r\n", 4, 1E-8L}, Case{"(x + 1E10) - 1E10 = 5\r\n", 5, 1E-6L},
                        Case{"x*(x + 1) - x*x = 2*x + 3\r\n", -3, 1E-9L},
                        Case{"y = x - 1E21\r\ny = 0\r\n", 1E21L, 0},
                        // Met by the tolerance (a residual below 1E-6), with nothing lost in rounding.
                        Case{"sqrt(x^2 + 1) - x = 0\r\n", 653341.07L, 1}}) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_LE(std::fabs(Value("x") - c.x), c.tolerance);
    TearDown();
  }
}

TEST_F(RoundingAndStrings, StringsKeepTheLetterCaseTheyWereWrittenIn) {
  ASSERT_EQ(Solve(testing_support::Lines({"b$ = 'Hello World'", "e$ = uppercase$(b$)", "a$ = 'abc'", "c$ = 'ABC'",
                                          "f$ = 't1.csv'", "g$ = 'T1.CSV'", "h$ = lowercase$('MiXeD')",
                                          "k$ = 'mixed'"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Text("b$"), "Hello World");
  EXPECT_EQ(Text("e$"), "HELLO WORLD");
  EXPECT_EQ(Text("a$"), "abc");
  EXPECT_EQ(Text("c$"), "ABC");
  EXPECT_EQ(Text("f$"), "t1.csv");
  EXPECT_EQ(Text("g$"), "T1.CSV");
  EXPECT_EQ(Text("h$"), "mixed");
  EXPECT_EQ(Text("k$"), "mixed");
}

TEST_F(RoundingAndStrings, StringComparisonsIgnoreLetterCase) {
  ASSERT_EQ(Solve(testing_support::Lines({"FUNCTION same(a$, b$)", " IF (a$ = b$) THEN same := 1 ELSE same := 0", "END",
                                          "FUNCTION differ(a$)", " IF (a$ <> 'Steam') THEN differ := 1 ELSE differ := 0",
                                          "END", "x1 = same('abc', 'ABC')", "x2 = same('abc', 'abd')",
                                          "x3 = differ('STEAM')", "x4 = differ('water')", "x5 = same(uppercase$('q'), 'q')"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("x1"), 1);
  EXPECT_EQ(Value("x2"), 0);
  EXPECT_EQ(Value("x3"), 0);
  EXPECT_EQ(Value("x4"), 1);
  EXPECT_EQ(Value("x5"), 1);
}

TEST_F(RoundingAndStrings, AStringResultInANumericPlaceIsRefused) {
  for (const char* text : {"a = copy$('hello',1,2)*3\r\n", "a = string$(5)\r\n", "a = 2 + uppercase$('x')\r\n",
                           "a = -lowercase$('X')\r\n", "a = copy$('hello',1,2)/2 + 1\r\n"}) {
    SCOPED_TRACE(text);
    SetUp();
    EXPECT_EQ(Solve(text), msg::IllegalOperationStringVariable);
    TearDown();
  }
  // A string function inside a numeric function's arguments, or assigned to a string, stays.
  SetUp();
  EXPECT_EQ(Solve("n = StringLen(copy$('hello',1,2))\r\ns$ = copy$('hello',2,3)\r\n"), 0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("n"), 2);
}

}  // namespace
}  // namespace qor
