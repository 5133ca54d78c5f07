// Unit checking of compiled equations: operators, the exceptions for known numbers and "0 = ...", the
// unit rules of built-in and property functions, the Fix Units rewrite and bounded walks.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "compiler/unit_check.h"
#include "compiler_fixture.h"
#include "core/constants_list.h"
#include "core/substance_table.h"
#include "core/units.h"

namespace qor {
namespace {

struct Case {
  const char* equation;
  std::vector<std::pair<std::string, std::string>> units;
  std::int32_t error;
  const char* text;  // the expected problem text ("" when none)
};

class UnitCheckTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    if (UnitList.Empty()) {
      ASSERT_TRUE(LoadUnitsFile(std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT"));
    }
    BuildSubstanceTable();
    UnitSettings = TUnitSettings{};
  }
  void TearDown() override {
    UnitSettings = TUnitSettings{};
    CompilerTest::TearDown();
  }

  // Compiles text, gives the variables their units, checks the first equation and returns ErrorNumber;
  // the problem text is left in text_.
  std::int32_t Check(const std::string& text, const std::vector<std::pair<std::string, std::string>>& units,
                     bool insert = false) {
    EXPECT_EQ(Compile(text), 0) << text << ": " << MessageTextOf(ErrorNumber);
    for (const auto& [name, u] : units) {
      TVariableInfo* v = Var(name);
      EXPECT_NE(v, nullptr) << name;
      if (v != nullptr) v->Units = u;
    }
    ErrorNumber = 0;
    MessageText.clear();
    EnterUnit(compile_, MainModule);
    CheckEquationUnits(MainModule, Equation(0), 0, 0, insert);
    text_ = MessageText;
    return ErrorNumber;
  }
  // Checks each case on a fresh problem; a problem text is compared whenever the case gives one.
  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.equation);
      EXPECT_EQ(Check(c.equation, c.units), c.error) << text_;
      if (c.text[0] != '\0') {
        EXPECT_EQ(text_, c.text);
      }
      TearDown();
      SetUp();
    }
  }
  std::string text_;
};

TEST_F(UnitCheckTest, OperatorsAndOperands) {
  const std::vector<Case> cases = {
      {"x = 5", {{"x", "m"}}, 0, ""},
      {"x = y", {{"x", "m"}, {"y", "m"}}, 0, ""},
      {"x = y", {{"x", "m"}, {"y", "ft"}}, 100, "The units of x [m] and y [ft] differ by a factor of 3.281."},
      {"x = y", {{"x", "m"}, {"y", "s"}}, 100, "The dimensions of x [m] and y [s] are inconsistent."},
      {"0 = x - y", {{"x", "m"}, {"y", "m"}}, 0, ""},
      {"0 = x - y", {{"x", "m"}, {"y", ""}}, 100, "The dimensions of x [m] and y [dimensionless] are inconsistent."},
      {"z = x^2", {{"z", "m^2"}, {"x", "m"}}, 0, ""},
      {"z = x^2", {{"z", "m^2"}, {"x", "ft"}}, 100, "The units of z [m^2] and (x)^2 [ft^2] differ by a factor of 10.76."},
      {"z = x^n", {{"z", "m"}, {"x", "m"}, {"n", "m"}}, 100, "The exponent has units of m but it should be [dimensionless]."},
      {"x = y", {{"x", "rad"}, {"y", ""}}, 0, ""},
      {"x = y", {{"x", "deg"}, {"y", ""}}, 100, "The dimensions of x [deg] and y [dimensionless] are inconsistent."},
      {"y = 3 + x", {{"y", "m"}, {"x", "m"}}, 100, "The dimensions of 3 [dimensionless] and x [m] are inconsistent."},
      {"y = x + 3", {{"y", "m"}, {"x", "m"}}, 0, ""},
      {"v = d/t", {{"v", "m/s"}, {"d", "km"}, {"t", "h"}}, 100,
       "The units of v [m/s] and d/t [km/h] differ by a factor of 3.6."},
      {"a = b*c + d", {{"a", "N"}, {"b", "kg"}, {"c", "m/s^2"}, {"d", "N"}}, 0, ""},
      {"x = y * convert(ft, m)", {{"x", "m"}, {"y", "ft"}}, 0, ""},
      {"x = y", {{"x", "m"}, {"y", "FTT"}}, 346,
       "FTT appearing in variable y is not a recognized unit.  If you wish, you can add this unit definition to the "
       "Units file."},
  };
  RunCases(cases);
}

TEST_F(UnitCheckTest, FunctionRules) {
  const std::vector<Case> cases = {
      {"z = sin(x)", {{"z", ""}, {"x", "m"}}, 100, "The argument of sin should be [deg] but its units are [m]."},
      {"z = sin(x)", {{"z", ""}, {"x", "rad"}}, 100, "The argument of sin should be [deg] but its units are [rad]."},
      {"z = cos(x)", {{"z", ""}, {"x", "deg"}}, 0, ""},
      {"z = exp(x)", {{"z", ""}, {"x", "m"}}, 100, "The argument of exp should be [dimensionless] but its units are [m]."},
      {"z = exp(x)", {{"z", ""}, {"x", "%"}}, 100,
       "The argument of the exp function (x) has units that differ by a factor of 0.01."},
      {"z = ln(x/y)", {{"z", ""}, {"x", "m"}, {"y", "m"}}, 0, ""},
      {"z = Min(a, b)", {{"z", "m"}, {"a", "m"}, {"b", "s"}}, 100,
       "The argument of Min( ) should be [s] but its units are [m]."},
      {"z = Max(a, b)", {{"z", "m"}, {"a", "m"}, {"b", "m"}}, 0, ""},
      {"z = Bessel_J0(x)", {{"z", ""}, {"x", "m"}}, 100,
       "The argument of J0 should be [dimensionless] but its units are [m]."},
      {"z = sqrt(x)", {{"z", "m"}, {"x", "m^2"}}, 0, ""},
      {"z = abs(x) + y", {{"z", "m"}, {"x", "m"}, {"y", "m"}}, 0, ""},
      {"z = arcsin(x)", {{"z", "deg"}, {"x", ""}}, 0, ""},
      {"z = arcsin(x)", {{"z", "deg"}, {"x", "m"}}, 100,
       "The argument of arcsin should be [dimensionless] but its units are [m]."},
      {"z = sinh(x)", {{"z", ""}, {"x", "s"}}, 100, "The argument of sinh should be [dimensionless] but its units are [s]."},
      {"z = IF(a, b, x, y, w)", {{"z", "m"}, {"a", ""}, {"b", ""}, {"x", "m"}, {"y", "m"}, {"w", "s"}}, 0, ""},
      {"x = Integral(v, t, 0, 10)", {{"x", "m"}, {"v", "m/s"}, {"t", "s"}}, 0, ""},
      {"x = Integral(v, t, 0, 10)", {{"x", "s"}, {"v", "m/s"}, {"t", "s"}}, 100,
       "The dimensions of x [s] and Integral(v,t,0,10) [(m/s)*s] are inconsistent."},
      // The call is quoted whole: its limits and a step given.
      {"x = Integral(v + w, t, a + 1, 10, 0.5)", {{"x", "s"}, {"v", "m/s"}, {"w", "m/s"}, {"t", "s"}, {"a", "s"}}, 100,
       "The dimensions of x [s] and Integral((v+w),t,(a+1),10,0.5) [(m/s)*s] are inconsistent."},
      {"z = MOD(x, y)", {{"z", "m"}, {"x", "m"}, {"y", "m"}}, 0, ""},
  };
  RunCases(cases);
}

TEST_F(UnitCheckTest, MinWithUnitlessArgumentAndRadianSetting) {
  // b has no units while a is a length: b is taken first and a must match it.
  EXPECT_EQ(Check("z = Min(a, b)", {{"z", "m"}, {"a", "m"}, {"b", ""}}), 100);
  EXPECT_EQ(text_, "The argument of Min( ) should be [dimensionless] but its units are [m].");
  TearDown();
  SetUp();
  UnitSettings.AngleUnit = 1;
  UnitSettings.AngleFactor = 1;
  EXPECT_EQ(Check("z = sin(x)", {{"z", ""}, {"x", ""}}), 0) << text_;
}

TEST_F(UnitCheckTest, PropertyInputs) {
  const std::vector<Case> cases = {
      {"h = Enthalpy(Steam, T=t, P=p)", {{"h", "kJ/kg"}, {"t", "C"}, {"p", "kPa"}}, 0, ""},
      {"h = Enthalpy(Steam, T=t, P=p)", {{"h", "kJ/kg"}, {"t", "F"}, {"p", "kPa"}}, 100,
       "Enthalpy expects a temperature input with units of [C] but the units are [F]."},
      {"h = Enthalpy(Steam, T=t, P=p)", {{"h", "kJ/kg"}, {"t", "K"}, {"p", "kPa"}}, 100,
       "Enthalpy expects a temperature input with units of [C] but the units are [K]."},
      {"h = Enthalpy(Steam, T=t, P=p)", {{"h", "kJ/kg"}, {"t", "C"}, {"p", "bar"}}, 100,
       "Enthalpy expects a pressure input with units of [KPA] but the units are [bar]."},
      {"h = Enthalpy(Steam, T=100, P=p)", {{"h", "kJ/kg"}, {"p", "kPa"}}, 0, ""},
      {"h = Enthalpy(Steam, T=t, P=p)", {{"h", "J/kg"}, {"t", "C"}, {"p", "kPa"}}, 100,
       "The units of h [J/kg] and Enthalpy [kJ/kg] differ by a factor of 0.001."},
  };
  RunCases(cases);
}

TEST_F(UnitCheckTest, UserFunctionResultTakesTheUnitsOfItsName) {
  const std::string text = "FUNCTION f(a)\n  f := 2*a\nEND\nx = f(y)\n";
  ASSERT_EQ(Compile(text), 0) << MessageTextOf(ErrorNumber);
  RoutineTable[1]->FirstLocal->Units = "m";
  Var("x")->Units = "s";
  Var("y")->Units = "m";
  ErrorNumber = 0;
  EnterUnit(compile_, MainModule);
  CheckEquationUnits(MainModule, Equation(0), 0, 0, false);
  EXPECT_EQ(ErrorNumber, 100);
  EXPECT_EQ(MessageText, "The dimensions of x [s] and f [m] are inconsistent.");
}

TEST_F(UnitCheckTest, CheckFlagAndModuleCount) {
  ASSERT_EQ(Compile("x = y\na = b\nc = d"), 0);
  Var("x")->Units = "m";
  Var("y")->Units = "ft";
  Var("a")->Units = "m";
  Var("b")->Units = "s";
  Equation(1)->CheckUnits = 0;  // Disable Unit Checking
  std::vector<std::string> seen;
  ErrorNumber = 0;
  const std::int32_t n = CheckModuleUnits(
      *MainModule, [](const TEquationRecord&, const std::string& text, void* ctx) {
        static_cast<std::vector<std::string>*>(ctx)->push_back(text);
      }, &seen);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "The units of x [m] and y [ft] differ by a factor of 3.281.");
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Equation(0)->UnitCheckResult, 100);
  EXPECT_EQ(Equation(2)->UnitCheckResult, 0);
  EXPECT_EQ(UnitProblemSummary(1), "1 potential unit problem detected.");
  EXPECT_EQ(UnitProblemSummary(2), "2 potential unit problems detected.");
  EXPECT_EQ(UnitProblemSummary(0), "No unit consistency or conversion problems were detected.");
}

// The module check walks an equation without the sub-expression texts first and again with them only
// when it has a problem: every equation gets the result and the text that checking it alone gives,
// the "0 = ..." exception (decided on those texts) included.
TEST_F(UnitCheckTest, ModuleCheckGivesEachEquationItsOwnResultAndText) {
  struct TModuleCase {
    const char* equation;
    std::vector<std::pair<std::string, std::string>> units;
  };
  const std::vector<TModuleCase> cases = {
      {"a1 = b1*c1 + 2.5", {{"a1", "m"}, {"b1", "m"}, {"c1", "s"}}},
      {"0 = x2 - y2", {{"x2", "m"}, {"y2", "m"}}},
      {"0 = x3 - y3", {{"x3", "m"}}},
      {"z4 = x4^2", {{"z4", "m^2"}, {"x4", "m"}}},
      {"z5 = x5^n5", {{"z5", "m"}, {"x5", "m"}, {"n5", "m"}}},
      {"y6 = 3 + x6", {{"y6", "m"}, {"x6", "m"}}},
      {"a7 = b7/2.5 + c7^3*d7", {{"a7", "m"}, {"b7", "ft"}, {"c7", "m"}, {"d7", "1/m^2"}}},
      {"4*t8 - u8 + 2E-09*(t8^4 - 8.1E9) = 5*v8", {{"t8", "K"}, {"u8", "K"}, {"v8", "kg"}}},
      {"p9 = -q9*(r9 - s9)/w9", {{"p9", "m"}, {"q9", "m"}, {"r9", "s"}, {"s9", "s"}, {"w9", "s"}}},
  };
  std::string text;
  for (const TModuleCase& c : cases) text += std::string(c.equation) + "\n";
  ASSERT_EQ(Compile(text), 0) << MessageTextOf(ErrorNumber);
  for (const TModuleCase& c : cases)
    for (const auto& [name, u] : c.units) Var(name)->Units = u;
  EnterUnit(compile_, MainModule);
  std::vector<std::pair<std::int32_t, std::string>> alone;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ErrorNumber = 0;
    MessageText.clear();
    MessageParams = {};
    CheckEquationUnits(MainModule, Equation(static_cast<int>(i)), 0, 0, false);
    alone.emplace_back(ErrorNumber, ErrorNumber > 0 ? MessageText : "");
  }
  std::vector<std::pair<const TEquationRecord*, std::string>> seen;
  ErrorNumber = 0;
  const std::int32_t n = CheckModuleUnits(
      *MainModule, [](const TEquationRecord& e, const std::string& t, void* ctx) {
        static_cast<std::vector<std::pair<const TEquationRecord*, std::string>>*>(ctx)->emplace_back(&e, t);
      }, &seen);
  std::int32_t expected = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].equation);
    const TEquationRecord* e = Equation(static_cast<int>(i));
    EXPECT_EQ(e->UnitCheckResult, alone[i].first);
    if (alone[i].first <= 0) continue;
    ++expected;
    ASSERT_LT(next, seen.size());
    EXPECT_EQ(seen[next].first, e);
    EXPECT_EQ(seen[next].second, alone[i].second);
    ++next;
  }
  EXPECT_EQ(n, expected);
  EXPECT_EQ(seen.size(), next);
  // The texts are those of the whole sub-expressions, constants written as the messages write them.
  EXPECT_EQ(alone[0].second, "The dimensions of a1 [m] and b1*c1+2.5 [m*s] are inconsistent.");
  EXPECT_EQ(alone[1].first, 0);
  EXPECT_EQ(alone[3].first, 0);
}

TEST_F(UnitCheckTest, FixUnitsRewritesTheLine) {
  EXPECT_EQ(Check("a = b", {{"a", "m"}, {"b", "ft"}}, true), 100);
  EXPECT_EQ(neighbours_->Editor.Line(0), "a = (b)*convert(ft,m)");

  struct Rewrite {
    const char* line;
    const char* expected;
  };
  const Rewrite rewrites[] = {
      {"a = ab + b", "a = ab + (b)*convert(ft,m)"},  // "ab" is not the operand b
      {"A = B", "A = (B)*convert(ft,m)"},            // letter case ignored, kept as written
      {"a = bb", "(a)*convert(m,ft) = bb"},          // no whole-word b: the other side is converted
      {"q = r", "q = r"},                            // neither found: unchanged
  };
  for (const Rewrite& r : rewrites) {
    std::string line = r.line;
    ConvertCorrectionLine(line, "a", "b", "ft", "m", ',');
    EXPECT_EQ(line, r.expected) << r.line;
  }
  std::string semicolon = "a = b";
  ConvertCorrectionLine(semicolon, "a", "b", "ft", "m", ';');
  EXPECT_EQ(semicolon, "a = (b)*convert(ft;m)");
}

TEST_F(UnitCheckTest, DeepExpressionsEndWithoutProblem) {
  // More than 50 pending operands: the walk stops at the full stack and reports nothing.
  std::string rhs = "y";
  for (int i = 0; i < 60; ++i) rhs = "y+(" + rhs + ")";
  std::string text = "x = " + rhs;
  EXPECT_EQ(Check(text, {{"x", "s"}, {"y", "m"}}), 0);
  // Deeply nested unit texts are refused by the unit parser, not by the stack.
  TearDown();
  SetUp();
  std::string deep(5000, '(');
  deep += "m";
  deep += std::string(5000, ')');
  const std::int32_t e = Check("x = y", {{"x", "m"}, {"y", deep}});
  EXPECT_NE(e, 0);
}

// The problem text is whole however long the names and units are: the Debug window lists it as it is.
TEST_F(UnitCheckTest, LongProblemTextsAreNotCut) {
  // names of 30 characters, the longest a variable name can be
  const auto name = [](char c) { return std::string("v_") + std::string(28, c); };
  const std::string equation = name('x') + " = " + name('a') + " * " + name('b') + " / " + name('c') + " + " +
                               name('d') + " * " + name('e') + " / " + name('f');
  EXPECT_EQ(Check(equation, {{name('x'), "kg*m^2*mol/s^3-K"}, {name('a'), "m"}, {name('b'), "s"}, {name('c'), "K"},
                             {name('d'), "m"}, {name('e'), "s"}, {name('f'), "K"}}),
            100)
      << text_;
  EXPECT_GT(text_.size(), 255u) << text_;
  EXPECT_NE(text_.find(name('f') + " [m*(s/K)] are inconsistent."), std::string::npos) << text_;
}

// Equations whose operands have no units: the texts that ^, * and / give such operands ("dimensionless",
// which an exponent may have, and what it may not), exponents that are zero or not finite, and the
// operands and functions that bring units in: a variable with units, a constant with units, a function
// or a conversion of string arguments, a property call. Checked alone and in the module check, which
// must agree.
TEST_F(UnitCheckTest, EquationsWithoutUnitsAndWhatBringsUnitsIn) {
  struct TPlainCase {
    const char* equation;
    std::vector<std::pair<std::string, std::string>> units;
    std::vector<std::pair<std::string, Extended>> guesses;
    std::int32_t error;
    const char* text;
  };
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const std::vector<TPlainCase> cases = {
      {"4*t - 400 - u - v - w + 2e-09*(t^4 - 8.1E9) = 5", {}, {}, 0, ""},
      {"x = -y/z + 2*(y - z)^2 - 3/z", {}, {}, 0, ""},
      {"x = y/z + w", {}, {{"z", 0}}, 0, ""},
      {"0 = x - y", {}, {}, 0, ""},
      {"x = y + z", {{"y", "  "}}, {}, 0, ""},
      {"x = y^0 + z", {}, {}, 0, ""},
      {"x = y^z + w", {}, {{"z", 0}}, 0, ""},
      {"x = (y^2)^3 + z", {}, {}, 0, ""},
      {"x = y^(z^2/w)", {}, {}, 0, ""},
      // products, quotients and powers of powers of values without units have no units either
      {"x = y^(z^2*w^2)", {}, {}, 0, ""},
      {"x = y^(z/w^2)", {}, {}, 0, ""},
      {"x = y^((z^2)^2)*w", {}, {}, 0, ""},
      // an exponent computed from a power: zero makes the base's units empty again
      {"x = v^(y^(z^2 - 1)*w^2)", {}, {{"z", 1}}, 0, ""},
      {"x = v^(y^(z^2 - 1)*w^2)", {}, {{"z", 2}}, 0, ""},
      // a dimensionless power times a value with units keeps those units
      {"x = y^2*z/w^3", {{"x", "m"}, {"z", "m"}}, {}, 0, ""},
      {"x = y^(w^2*z)", {{"z", "m"}}, {}, 100, "The exponent has units of m but it should be [dimensionless]."},
      {"x = y^(w^2/z)", {{"z", "m"}}, {}, 100, "The exponent has units of 1/m but it should be [dimensionless]."},
      {"x = y^z + w", {}, {{"z", inf}}, 100,
       "The dimensions of (y)^inf [dimensionless] and w [dimensionless] are inconsistent."},
      {"x = y^2 + z", {{"y", "m"}}, {}, 100, "The dimensions of (y)^2 [m^2] and z [dimensionless] are inconsistent."},
      {"x = y*g# + z", {}, {}, 100, "The dimensions of y*g# [(m/s^2)] and z [dimensionless] are inconsistent."},
      {"x = arcsin(y) + z", {}, {}, 100, "The dimensions of arcsin(y) [deg] and z [dimensionless] are inconsistent."},
      {"x = y*convert(ft, m) + z", {}, {}, 100,
       "The units of y*0.3048 [(m/ft)] and z [dimensionless] differ by a factor of 3.281."},
      {"x = Enthalpy(Steam, T=y, P=z)", {}, {}, 100,
       "Enthalpy expects a pressure input with units of [KPA] but the units are [dimensionless]."},
  };
  const std::vector<TConstantRecord> savedConstants = ConstantsList;
  for (const TPlainCase& c : cases) {
    SCOPED_TRACE(c.equation);
    ConstantsList.clear();
    ASSERT_TRUE(ReadConstantsText("g#\tGravity\t9.80665\tm/s^2\t32.174\tft/s^2\r\n", ConstantsList));
    ASSERT_EQ(Compile(c.equation), 0) << MessageTextOf(ErrorNumber);
    for (const auto& [name, u] : c.units) Var(name)->Units = u;
    for (const auto& [name, g] : c.guesses) Var(name)->Guess = g;
    EnterUnit(compile_, MainModule);
    ErrorNumber = 0;
    MessageText.clear();
    CheckEquationUnits(MainModule, Equation(0), 0, 0, false);
    EXPECT_EQ(ErrorNumber, c.error) << MessageText;
    if (c.error > 0) {
      EXPECT_EQ(MessageText, c.text);
    }
    std::vector<std::string> seen;
    ErrorNumber = 0;
    const std::int32_t n = CheckModuleUnits(
        *MainModule, [](const TEquationRecord&, const std::string& t, void* ctx) {
          static_cast<std::vector<std::string>*>(ctx)->push_back(t);
        }, &seen);
    EXPECT_EQ(Equation(0)->UnitCheckResult, c.error);
    EXPECT_EQ(n, c.error > 0 ? 1 : 0);
    if (c.error > 0 && !seen.empty()) {
      EXPECT_EQ(seen[0], c.text);
    }
    TearDown();
    SetUp();
  }
  ConstantsList = savedConstants;
}

// An expression is quoted with the parentheses its meaning needs: a divisor that is a product or a quotient
// keeps them.
TEST_F(UnitCheckTest, QuotedExpressionsKeepTheParenthesesOfTheirDivisors) {
  const std::vector<Case> cases = {
      {"n = P_0*V/(R*T_0)", {{"n", "kg"}, {"P_0", "kPa"}, {"V", "m^3"}, {"R", "kJ/kmol-K"}, {"T_0", "K"}}, 100,
       "The dimensions of n [kg] and P_0*V/(R*T_0) [kPa*(m^3)/((kJ/kmol-K)*K)] are inconsistent."},
      {"x = a/(b*c)", {{"x", "m"}, {"a", "m"}, {"b", "s"}, {"c", "s"}}, 100,
       "The dimensions of x [m] and a/(b*c) [m/(s*s)] are inconsistent."},
      {"x = a/(b/c)", {{"x", "m"}, {"a", "m"}, {"b", "s"}, {"c", "kg"}}, 100,
       "The dimensions of x [m] and a/(b/c) [m/(s/kg)] are inconsistent."},
      {"x = a*b/c", {{"x", "m"}, {"a", "m"}, {"b", "s"}, {"c", "kg"}}, 100,
       "The dimensions of x [m] and a*b/c [m*(s/kg)] are inconsistent."},
      {"x = a/(b^2*c)", {{"x", "m"}, {"a", "m"}, {"b", "s"}, {"c", "kg"}}, 100,
       "The dimensions of x [m] and a/((b)^2*c) [m/((s^2)*kg)] are inconsistent."},
  };
  RunCases(cases);
}

TEST(UnitCheckText, Parenthesizing) {
  EXPECT_EQ(ParenthesizeUnits("m/s"), "(m/s)");
  EXPECT_EQ(ParenthesizeUnits("(m/s)"), "(m/s)");
  EXPECT_EQ(ParenthesizeUnits("-2"), "(-2)");
  EXPECT_EQ(ParenthesizeUnits("m"), "m");
  EXPECT_EQ(ParenthesizeSum("a+b"), "(a+b)");
  EXPECT_EQ(ParenthesizeSum("a*b"), "a*b");
  TDimensionVector zero{}, angle{};
  angle[DimAngle] = 1;
  EXPECT_TRUE(SameDimensionsForInput(zero, angle));
  EXPECT_TRUE(SameDimensionsForInput(angle, zero));
  TDimensionVector length{};
  length[DimLength] = 1;
  EXPECT_FALSE(SameDimensionsForInput(zero, length));
}

}  // namespace
}  // namespace qor
