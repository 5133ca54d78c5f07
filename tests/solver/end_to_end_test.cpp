// Problems typed as text, compiled and solved as a Solve command does it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "solver/solver_numerics.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    ErrorNumber = 0;
    MessageText.clear();
    OpenProblemRecords.LastReported.MessageId = 0;
    OpenProblemRecords.LastReported.Text.clear();
    test_support::SetProgramSilent(false);
    StopCriteria = TStopCriteria{};
    headless_->boxes.clear();
  }
  void TearDown() override {
    ReleaseProgressDlg();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
  }

  // Compiles and solves; returns the error the user would be shown (0 when none).
  std::int32_t Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSolve(false, commands::ProgramRunMode());
    return HasError() ? ErrorNumber : OpenProblemRecords.LastReported.MessageId;
  }
  void Check(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSolve(true, commands::ProgramRunMode());
  }
  Extended Value(const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    EXPECT_GT(k, 0) << name;
    return k > 0 ? MainModule->Variable(k)->Value : NoValue;
  }
  bool BoxSaid(std::int32_t id) const {
    const std::string text = MessageTextOf(id);
    for (const auto& box : headless_->boxes)
      if (box.text.find(text) != std::string::npos) return true;
    return false;
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
};

TEST_F(EndToEnd, NonlinearPair) {
  ASSERT_EQ(Solve("x^2+y^2=25\r\nx-y=1\r\n"), 0);
  EXPECT_NEAR(static_cast<double>(Value("x")), 4, 1e-7);
  EXPECT_NEAR(static_cast<double>(Value("y")), 3, 1e-7);
  EXPECT_TRUE(SolutionCurrent);
}

TEST_F(EndToEnd, ImplicitEquation) {
  StopCriteria.MaxResidual = 1E-15L;
  ASSERT_EQ(Solve("x=exp(-x)\r\n"), 0);
  EXPECT_NEAR(static_cast<double>(Value("x")), 0.56714329040978, 1e-14);
}

TEST_F(EndToEnd, ExplicitChainNeedsNoBlock) {
  ASSERT_EQ(Solve("x=2\r\ny=x^2+1\r\nz=y+1\r\n"), 0);
  EXPECT_EQ(Value("y"), 5);
  EXPECT_EQ(Value("z"), 6);
  EXPECT_EQ(MainModule->BlockCount, 0);
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    EXPECT_LT(e->BlockNo, 0) << e->Text;
}

// In complex mode a name ending _r or _i is the real number its part variable holds wherever it stands;
// the function imag keeps its imaginary value. A real part alone on the left pairs correctly with the
// complex values of its right side.
TEST_F(EndToEnd, ComplexPartNamesAreRealNumbersOnTheRightSide) {
  const std::string text =
      "$COMPLEX ON\r\na = 1 + 3*i\r\nq_i = a_i*2\r\nq_r = 1\r\nz_r = b_i\r\nb = 2 - 5*i\r\nz_i = 7 + a_i\r\n"
      "w = a_r*a_i + conj(a)\r\ny = imag(a) + a_i\r\nm_r = magnitude(a)\r\nm_i = a_r - a_i\r\n";
  ASSERT_EQ(Solve(text), 0);
  EXPECT_EQ(Value("q_i"), 6);
  EXPECT_EQ(Value("z_r"), -5);
  EXPECT_EQ(Value("z_i"), 10);
  EXPECT_EQ(Value("w_r"), 4);
  EXPECT_EQ(Value("w_i"), -3);
  EXPECT_EQ(Value("y_r"), 3);
  EXPECT_EQ(Value("y_i"), 3);
  EXPECT_NEAR(Value("m_r"), std::sqrt(10.0L), 1E-15L);
  EXPECT_EQ(Value("m_i"), -2);
  Preferences.SetComplexMode(false);
}

// An unknown alone on the left of its equation gets its right side's value to the last bit, also when the
// right side calls a user FUNCTION or a SUBPROGRAM (such equations are solved by the Newton iteration).
TEST_F(EndToEnd, AnUnknownAloneOnTheLeftTakesItsRightSideExactly) {
  const std::string text =
      "FUNCTION f(u)\r\n  f := u*2\r\nEND\r\nSUBPROGRAM S(a: b)\r\n  b = 2*a\r\nEND\r\nCALL S(1: r)\r\n"
      "y = 5\r\nz = f(y)\r\nq = S(9, 1)\r\nw = f(y)/3 + 1\r\n2*v = f(y)\r\nx = exp(-x) + f(0)\r\n";
  ASSERT_EQ(Solve(text), 0);
  EXPECT_EQ(Value("z"), 10);
  EXPECT_EQ(Value("q"), 18);
  EXPECT_EQ(Value("w"), 10.0L / 3 + 1);
  EXPECT_NEAR(Value("v"), 5, 1E-12L);  // not alone on its left: left to the iteration
  EXPECT_NEAR(Value("x"), 0.567143290409783873L, 1E-6L);
}

// A well-posed equilibrium pair whose first Newton steps from these guesses pass close to a singular
// Jacobian is solved, not refused as inconsistent.
TEST_F(EndToEnd, EquilibriumPairFromAwkwardGuesses) {
  const std::string text =
      "(e1-e2)*(3*e1+e2)^3/((1-e1)*(3-e1-e2)*(4+2*e1)^2) = 2.0\r\ne2*(3*e1+e2)/((e1-e2)*(3-e1-e2)) = 1.5\r\n";
  Check(text);
  ASSERT_EQ(ErrorNumber, 0);
  for (const auto& [name, guess] : {std::pair<const char*, Extended>{"e1", 0.5L}, {"e2", 0.2L}}) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    ASSERT_GT(k, 0);
    MainModule->Variable(k)->Guess = guess;
  }
  const std::int32_t error = Solve(text);
  ASSERT_EQ(error, 0) << MessageText;
  EXPECT_FALSE(BoxSaid(msg::InconsistencyEncounteredBlockProblem));
  // the residuals kept are those at the solution: no equation is taken for a constrained one
  EXPECT_FALSE(BoxSaid(msg::OneMoreEquationsConstrained));
  EXPECT_NEAR(Value("e1"), 0.8812976332L, 1E-9L);
  EXPECT_NEAR(Value("e2"), 0.4034490257L, 1E-9L);
}

TEST_F(EndToEnd, EquationsThatCannotBeSolved) {
  EXPECT_EQ(Solve("x^2=-1\r\n"), 23);
  SetUp();
  EXPECT_EQ(Solve("x=1\r\ny=2\r\nx+y=3\r\nz=1\r\n"), 22);  // every variable known
  SetUp();
  EXPECT_EQ(Solve("x=1\r\n2=3\r\n"), 21);  // no variable
}

TEST_F(EndToEnd, AVariableHeldAtALimitGives54) {
  const std::string text = "x+y=10\r\nx-y=2\r\n";
  Check(text);
  const std::int32_t k = LookupVariable(*MainModule, "x");
  ASSERT_GT(k, 0);
  MainModule->Variable(k)->Upper = 5;
  EXPECT_EQ(Solve(text), 0);  // the question is answered; nothing is left as an error
  EXPECT_TRUE(BoxSaid(54));
  EXPECT_EQ(Value("x"), 5);
}

TEST_F(EndToEnd, UnbalancedProblemsAreReportedAndNotSolved) {
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Solve("x+y=3\r\n"), 100);
  EXPECT_NE(MessageText.find(MessageTextOf(msg::UnderspecifiedCannotSolved)), std::string::npos) << MessageText;
  SetUp();
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Solve("x+y=3\r\nx-y=1\r\n2*x+y=5\r\n"), 100);
  EXPECT_NE(MessageText.find(MessageTextOf(msg::OverspecifiedCannotSolved)), std::string::npos) << MessageText;
  // With boxes: the summary and the Debug question.
  SetUp();
  Solve("x+y=3\r\n");
  EXPECT_TRUE(BoxSaid(61));
  EXPECT_TRUE(BoxSaid(47));
}

TEST_F(EndToEnd, BlockOfSeveralHundredCoupledEquations) {
  // A tridiagonal nonlinear chain closed into a ring: one block of 300 unknowns.
  std::string text;
  constexpr int n = 300;
  for (int i = 1; i <= n; ++i) {
    const int prev = i == 1 ? n : i - 1, next = i == n ? 1 : i + 1;
    text += "3*u[" + std::to_string(i) + "]+u[" + std::to_string(i) + "]^3/100=u[" + std::to_string(prev) + "]+u[" +
            std::to_string(next) + "]+" + std::to_string(i % 7) + "\r\n";
  }
  ASSERT_EQ(Solve(text), 0);
  std::int32_t block = 0;
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    if (block == 0) block = e->BlockNo;
    EXPECT_EQ(e->BlockNo, block);
    EXPECT_LT(std::fabs(e->RelResidual), StopCriteria.MaxResidual);
  }
  EXPECT_EQ(block, 1);
}

}  // namespace
}  // namespace qor
