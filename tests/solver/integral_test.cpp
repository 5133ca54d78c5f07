// The Integral function and the integration stepping of the solver: the trapezoid rule over the steps,
// Richardson extrapolation, steps that do not divide the range, downward integration, nested integrals,
// the automatic step, the failures, and an ODE with a closed form.
#include <cmath>

#include "table_fixture.h"

namespace qor {
namespace {

using testing_support::TableProblem;

class IntegralFunction : public TableProblem {};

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

TEST_F(IntegralFunction, Failures) {
  const struct {
    const char* equations;
    std::int32_t error;
  } cases[] = {
      {"y = Integral(x, x, 0, 1) + Integral(x, x, 0, 2)", msg::AllIntegralsSameIntegration},
      {"y = Integral(x, x)", msg::SecondArgumentIntegralFunctionVariable},  // no Parametric table
      {"y = IntegralValue(1, y)", msg::IntegralvalueFunctionOnlyUsed},
      {"y = Integral(a, a, 0, 1) + Integral(b, b, 0, 1) + Integral(c, c, 0, 1) + Integral(d, d, 0, 1) + "
       "Integral(e, e, 0, 1) + Integral(f, f, 0, 1) + Integral(g, g, 0, 1)",
       msg::AttemptsExceedLimitIntegration},
  };
  for (const auto& c : cases) EXPECT_EQ(Solve(c.equations), c.error) << c.equations;
}

}  // namespace
}  // namespace qor
