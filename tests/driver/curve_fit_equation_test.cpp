// The user equation of a curve fit compiled in the main program, analysed and fitted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "commands/program_mode.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "driver/curve_fit_equation.h"
#include "driver/engine.h"
#include "fitting/curve_fit.h"
#include "platform/headless.h"

namespace qor {
namespace {

// Solves a two-line problem in the headless engine so that T and P exist in the main program, then
// compiles fit equations against them. One test follows an equation from compilation through its
// coefficient guesses to a fit on generated data; the other feeds in equations that must be
// refused. Both need the MainModule that the solve in SetUp leaves behind.
class CurveFitEquation : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    engine.Neighbours->Editor.SetText("T = 2\nP = 3*T\n");
    ErrorNumber = 0;
    CompileAndSolve(false, commands::ProgramRunMode());
    ASSERT_NE(MainModule, nullptr);
  }
};

TEST_F(CurveFitEquation, FitsThroughTheCompiledEquation) {
  TCurveFitEquation equation;
  const TCurveFitEquationCheck check = CompileCurveFitEquation("P = a0*exp(-A1*T) + a2", "T", "P", equation);
  ASSERT_EQ(check.Error, 0) << check.Params[0];
  EXPECT_EQ(equation.Numbers, (std::vector<int>{0, 1, 2}));
  std::vector<Extended> x, y;
  for (int i = 0; i < 30; ++i) {
    x.push_back(0.1L * i);
    // The term (i % 3) - 1 cycles through -1, 0, 1, so the points scatter by 0.01 about the curve;
    // thirty points make ten whole cycles, and the offsets sum to zero.
    y.push_back(2.5L * std::exp(-1.3L * x.back()) + 0.4L + 0.01L * ((i % 3) - 1));
  }
  std::vector<TFitCoefficientSetting> settings = CurveFitCoefficientSettings(equation);
  ASSERT_EQ(settings.size(), 3u);
  EXPECT_EQ(settings[0].Guess, 1);  // the default guess of a new variable
  settings[2].Guess = 0;
  // The vector is a local copy and the fit below reads the settings anew from equation, so a
  // changed guess counts only once written back here.
  SetCurveFitCoefficient(equation, settings[2]);
  EXPECT_EQ(CurveFitCoefficientSettings(equation)[2].Guess, 0);

  TCurveFit fit;
  fit.SetData(x, y);
  const TUserEquation evaluate = CurveFitEvaluator(equation);
  const TFitOutcome outcome = fit.FitUser(CurveFitCoefficientSettings(equation), evaluate);
  ASSERT_EQ(outcome.Error, 0);
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(0)), 2.5, 0.05);
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(1)), 1.3, 0.05);
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(2)), 0.4, 0.02);
  TMessageId error = 0;
  EXPECT_NEAR(static_cast<double>(evaluate(1, TFitVector{2, 1, 1}, error)), 2 * std::exp(-1.0) + 1, 1e-15);
  EXPECT_EQ(error, 0);
  // The problem's own variables keep their names: the coefficients are separate variables.
  EXPECT_EQ(fit.CoefficientNumber(1), 1);
}

TEST_F(CurveFitEquation, RefusesEquationsThatCannotBeFitted) {
  struct TCase {
    const char* Text;
    TMessageId Error;
    std::string Param;
  };
  const std::vector<TCase> cases = {
      {"P = 3*T + 2", msg::NoParametersParameterNames, ""},
      {"P = a0 + a1*Q", msg::UnrecognizedVariable, "Q"},
      {"P = a0 + a1", msg::NotUseIndependentVariable, "T"},
      {"a0 + a1*T = 0", msg::FormFNotReferenced, "P"},
      {"P = a0 + (a1*T", 0, ""},
  };
  for (const TCase& c : cases) {
    TCurveFitEquation equation;
    const TCurveFitEquationCheck check = CompileCurveFitEquation(c.Text, "T", "P", equation);
    // A zero in the table means that some error is required but not which one, as for the unclosed
    // parenthesis.
    if (c.Error == 0) {
      EXPECT_NE(check.Error, 0) << c.Text;
    } else {
      EXPECT_EQ(check.Error, c.Error) << c.Text;
      EXPECT_EQ(check.Params[0], c.Param) << c.Text;
    }
    // A refusal must leave no record in equation and must not disturb the global error number.
    EXPECT_FALSE(equation.Record) << c.Text;
    EXPECT_EQ(ErrorNumber, 0) << c.Text;
  }
}

}  // namespace
}  // namespace qor
