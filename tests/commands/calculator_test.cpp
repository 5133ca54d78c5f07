// The Calculator's lines against a solved problem: values of "?" lines, definitions kept for later lines,
// and the refusals (undefined names, variables of the equations, syntax errors) that change nothing.
#include "commands/calculator.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/calculation_runs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/settings.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "driver/calculator_line.h"
#include "driver/engine.h"
#include "driver/window_services.h"
#include "platform/headless.h"
#include "../program_mode_for_tests.h"

namespace qor::commands {
namespace {

class Calculator : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    engine.Neighbours->Editor.SetText("x = 2\r\ny = x^2 + 1\r\n");
    TCommandRequest request;
    request.Kind = TCommandKind::Solve;
    request.Silent = true;
    ASSERT_FALSE(RunSolve(request).Failed());
    test_support::SetProgramSilent(false);
    firstOwn_ = CalculatorActivated();
    headless_->boxes.clear();
  }
  void TearDown() override {
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
  }
  std::string LastBox() const { return headless_->boxes.empty() ? std::string() : headless_->boxes.back().text; }

  platform::HeadlessState* headless_ = nullptr;
  std::int32_t firstOwn_ = 0;
};

TEST_F(Calculator, QuestionLinesAnswerWithTheValueOfTheirExpression) {
  // angles in radians, as the problem's unit system says
  const TUnitSettings saved = UnitSettings;
  UnitSettings.AngleUnit = 1;
  UnitSettings.AngleFactor = 1;
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {{"? sin(pi/6)", "0.5"}, {"?pi", "3.142"}, {"? (x+y)/2", "3.5"}, {"?  y*2 - x", "8"}};
  for (const auto& c : cases) {
    const auto answer = CalculatorEnter(c.line);
    ASSERT_TRUE(answer.has_value()) << c.line << ": " << LastBox();
    EXPECT_EQ(*answer, c.answer) << c.line;
  }
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_FALSE(CalculatorEnter("   ").has_value());
  EXPECT_TRUE(headless_->boxes.empty());
  // in degrees the same functions take degrees
  UnitSettings = saved;
  UnitSettings.AngleUnit = 0;
  UnitSettings.AngleFactor = 3.14159265358979323846264338327950288L / 180.0L;
  EXPECT_EQ(CalculatorEnter("?sin(30)"), "0.5");
  UnitSettings = saved;
}

// The lines read the results shown: UNCERTAINTYOF gives the uncertainty entered only while the results
// are a propagation's, until the next Solve.
TEST_F(Calculator, UncertaintyOfGivesTheUncertaintiesOfAPropagationsResults) {
  MainModule->Variable(LookupVariable(*MainModule, "x"))->Uncertainty = 0.25L;
  EXPECT_EQ(CalculatorEnter("?UncertaintyOf(x)"), "0");
  TCommandRequest request;
  request.Kind = TCommandKind::Uncertainty;
  request.Silent = true;
  ASSERT_FALSE(CompileForUncertainty(request).Failed());
  EXPECT_EQ(CalculatorEnter("?UncertaintyOf(x)"), "0.25");
  request.Kind = TCommandKind::Solve;
  ASSERT_FALSE(RunSolve(request).Failed());
  EXPECT_EQ(CalculatorEnter("?UncertaintyOf(x)"), "0");
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
}

TEST_F(Calculator, ADefinitionIsKeptForLaterLinesAndCanBeRedefined) {
  EXPECT_FALSE(CalculatorEnter("a = 2").has_value());
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  EXPECT_EQ(CalculatorEnter("?a*3"), "6");
  EXPECT_FALSE(CalculatorEnter("a = a + x*10").has_value());
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  EXPECT_EQ(CalculatorEnter("?a"), "22");
  // a second calculator variable built on the first
  EXPECT_FALSE(CalculatorEnter("b=a/4").has_value());
  EXPECT_EQ(CalculatorEnter("?b"), "5.5");
  const TVariableInfo* a = MainModule->Variable(LookupVariable(*MainModule, "a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->UnknownNo, CalculatorVariableMark);
}

TEST_F(Calculator, RefusalsShowTheirBoxAndChangeNothing) {
  const double y = static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, "y"))->Value);
  const struct {
    const char* line;
    const char* box;
  } cases[] = {
      {"?z+1", "z has not been defined."},
      {"c = q*2", "q has not been defined."},
      {"y = 7", "y is an existing QOR variable and its value cannot be redefined."},
  };
  for (const auto& c : cases) {
    headless_->boxes.clear();
    EXPECT_FALSE(CalculatorEnter(c.line).has_value()) << c.line;
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.line;
    EXPECT_EQ(headless_->boxes[0].text, c.box);
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, "y"))->Value), y);
  // a syntax error is reported as an equation error; no line is added
  headless_->boxes.clear();
  EXPECT_FALSE(CalculatorEnter("?(x+").has_value());
  EXPECT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(ErrorNumber, 0);
}

// A line compiles the same whatever compile ran before it: the check mode of an earlier check does not
// reach the calculator's compile. Integral(y, t) over the Parametric table needs that table.
TEST_F(Calculator, ALineIsRefusedTheSameWayAfterASolveAndAfterAnImplicitCheck) {
  const struct {
    const char* before;
    void (*run)();
  } cases[] = {
      {"a Solve", [] {}},
      {"a quick check", [] { CheckEquationsIfChanged(commands::ProgramRunMode(), false); }},
      {"a full implicit check", [] {
         EquationsChecked = false;
         CheckEquationsIfChanged(commands::ProgramRunMode(), true, true);
       }},
  };
  for (const auto& c : cases) {
    c.run();
    ASSERT_EQ(ErrorNumber, 0) << c.before;
    headless_->boxes.clear();
    EXPECT_FALSE(CalculatorEnter("?Integral(y, t)").has_value()) << c.before;
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.before;
    EXPECT_NE(headless_->boxes[0].text.find("pre-defined values in the Parametric Table"), std::string::npos)
        << c.before << ": " << headless_->boxes[0].text;
    EXPECT_EQ(ErrorNumber, 0) << c.before;
  }
}

TEST_F(Calculator, ClosingRemovesOnlyTheVariablesDefinedSinceActivation) {
  const std::int32_t problemCount = MainModule->VariableCount;
  EXPECT_EQ(firstOwn_, problemCount);
  ASSERT_FALSE(CalculatorEnter("a = 2").has_value());
  ASSERT_GT(MainModule->VariableCount, problemCount);
  CalculatorClosed(firstOwn_);
  EXPECT_EQ(MainModule->VariableCount, problemCount);
  EXPECT_EQ(LookupVariable(*MainModule, "a"), 0);
  EXPECT_NE(LookupVariable(*MainModule, "x"), 0);
  // after closing, the name is new again and can be defined once more
  firstOwn_ = CalculatorActivated();
  ASSERT_FALSE(CalculatorEnter("a = 5").has_value());
  EXPECT_EQ(CalculatorEnter("?a+x"), "7");
}

// A problem of its own for each fixture below: solved first, the calculator then activated on it.
class CalculatorOn : public ::testing::Test {
 protected:
  void Open(const std::string& equations) {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    engine.Neighbours->Editor.SetText(equations);
    TCommandRequest request;
    request.Kind = TCommandKind::Solve;
    request.Silent = true;
    ASSERT_FALSE(RunSolve(request).Failed()) << MessageText;
    test_support::SetProgramSilent(false);
    CalculatorActivated();
    headless_->boxes.clear();
  }
  void TearDown() override {
    Preferences.SetComplexMode(false);
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
  }
  std::string LastBox() const { return headless_->boxes.empty() ? std::string() : headless_->boxes.back().text; }
  double ValueOf(const char* name) const {
    const TVariableInfo* v = MainModule->Variable(LookupVariable(*MainModule, name));
    return v != nullptr ? static_cast<double>(v->Value) : -1e300;
  }

  platform::HeadlessState* headless_ = nullptr;
};

TEST_F(CalculatorOn, AFunctionThatCallsASubprogramIsEvaluatedAfterTheSolve) {
  // The solve has released the structure it solved with; a line whose inputs differ from the ones the
  // solve used must solve the subprogram again.
  Open("SUBPROGRAM Twice(a : b)\r\n  b = 2*c\r\n  c = a\r\nEND\r\n"
       "FUNCTION viaSub(x)\r\n  CALL Twice(x : t)\r\n  viaSub := t + 1\r\nEND\r\n"
       "y = viaSub(3)\r\n");
  ASSERT_DOUBLE_EQ(ValueOf("y"), 7);
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {{"?viaSub(5)", "11"}, {"?viaSub(3)", "7"}, {"?viaSub(y) - y", "8"}, {"?viaSub(-2)", "-3"}};
  for (const auto& c : cases) {
    const auto answer = CalculatorEnter(c.line);
    ASSERT_TRUE(answer.has_value()) << c.line << ": " << LastBox();
    EXPECT_EQ(*answer, c.answer) << c.line;
  }
  EXPECT_FALSE(CalculatorEnter("w = viaSub(10)").has_value());
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  EXPECT_EQ(CalculatorEnter("?w"), "21");
  // the problem's own values are untouched
  EXPECT_DOUBLE_EQ(ValueOf("y"), 7);
}

TEST_F(CalculatorOn, ComplexModeAssignmentsDefineTheValueOfTheirRightSide) {
  Open("$COMPLEX ON\r\nz = 3 + 4*i\r\n");
  const struct {
    const char* line;
    double re, im;
  } cases[] = {{"a = 2", 2, 0}, {"a = 2+3*i", 2, 3}, {"b = z*2", 6, 8}, {"b = -i", 0, -1}};
  for (const auto& c : cases) {
    headless_->boxes.clear();
    EXPECT_FALSE(CalculatorEnter(c.line).has_value()) << c.line;
    EXPECT_TRUE(headless_->boxes.empty()) << c.line << ": " << LastBox();
    const std::string name(1, c.line[0]);
    EXPECT_DOUBLE_EQ(ValueOf((name + "_r").c_str()), c.re) << c.line;
    EXPECT_DOUBLE_EQ(ValueOf((name + "_i").c_str()), c.im) << c.line;
  }
  // a left side of the equations is refused and keeps both parts
  headless_->boxes.clear();
  EXPECT_FALSE(CalculatorEnter("z = 1").has_value());
  EXPECT_EQ(LastBox(), "z_r is an existing QOR variable and its value cannot be redefined.");
  EXPECT_DOUBLE_EQ(ValueOf("z_r"), 3);
  EXPECT_DOUBLE_EQ(ValueOf("z_i"), 4);
  // later lines read the parts that were defined
  const struct {
    const char* line;
    const char* answer;
  } questions[] = {{"?a_r*10", "20"}, {"?b_r + a_r", "2"}};
  for (const auto& q : questions) EXPECT_EQ(CalculatorEnter(q.line), q.answer) << q.line << ": " << LastBox();
}

TEST_F(CalculatorOn, ComplexModeQuestionLinesShowTheComplexValue) {
  Open("$COMPLEX ON\r\nz = 3 + 4*i\r\n");
  ASSERT_FALSE(CalculatorEnter("a = 2+3*i").has_value());
  ASSERT_FALSE(CalculatorEnter("b = -0.5*i").has_value());
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      // both parts, as the Solution window writes a complex value
      {"?z", "3 + 4 i"},
      {"?a", "2 + 3 i"},
      {"?z*i", "-4 + 3 i"},
      {"?conj(z)", "3 - 4 i"},
      {"?z*conj(z)", "25"},   // an imaginary part of 0 is left out
      {"?i", "1 i"},          // and so is a real part of 0
      {"?b", "- 0.5 i"},
      {"?magnitude(z)", "5"},
      // a line that begins with a part name is that part, a real number
      {"?a_i", "3"},
      {"?a_i*2", "6"},
      {"?z_r", "3"},
      {"?z_i", "4"},
      // elsewhere too a part name is the real number its part holds, as in the equations
      {"?1 + z_r", "4"},
      {"?2*a_i", "6"},
  };
  for (const auto& c : cases) {
    headless_->boxes.clear();
    const auto answer = CalculatorEnter(c.line);
    ASSERT_TRUE(answer.has_value()) << c.line << ": " << LastBox();
    EXPECT_EQ(*answer, c.answer) << c.line;
    EXPECT_TRUE(headless_->boxes.empty()) << c.line << ": " << LastBox();
  }
  // the j preference writes the imaginary unit as j
  const std::string unit = ImaginaryUnit;
  ImaginaryUnit = "j";
  EXPECT_EQ(CalculatorEnter("?z"), "3 + 4 j");
  ImaginaryUnit = unit;
  // nothing of the problem changed
  EXPECT_DOUBLE_EQ(ValueOf("z_r"), 3);
  EXPECT_DOUBLE_EQ(ValueOf("z_i"), 4);
  EXPECT_DOUBLE_EQ(ValueOf("a_i"), 3);
}

}  // namespace
}  // namespace qor::commands
