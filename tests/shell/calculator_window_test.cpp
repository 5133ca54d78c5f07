// The Calculator window in the program's frame: opened from Windows > Calculator, lines typed and ended
// with Enter, the value inserted on the next line, definitions kept for later lines, refusals shown in a
// box, and the window's own variables gone when it closes.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include <memory>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "core/variable_lookup.h"
#include "shell/calculator_window.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

class CalculatorWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    savedUnits_ = UnitSettings;
    window_ = std::make_unique<TQOR_D>();
    window_->show();
    window_->Equations()->Memo()->SetText("x = 2\r\ny = x^2 + 1\r\n");
    window_->RunCommand("Calculate.Solve");
    ASSERT_TRUE(SolutionCurrent);
    UnitSettings.AngleUnit = 1;
    UnitSettings.AngleFactor = 1;
    headless_->boxes.clear();
  }
  void TearDown() override {
    CloseCalculator();
    window_.reset();
    UnitSettings = savedUnits_;
  }
  // Types the line at the end of the memo and presses Enter.
  static void Enter(QPlainTextEdit* memo, const QString& line) {
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, line);
    QTest::keyClick(memo, Qt::Key_Return);
  }

  platform::HeadlessState* headless_ = nullptr;
  TUnitSettings savedUnits_;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(CalculatorWindowTest, EnterEvaluatesTheLineAndKeepsDefinitionsUntilTheWindowCloses) {
  const int opened = CalculatorOpenCount;
  window_->RunCommand("Windows.Calculator");
  TCalculator* calculator = CalculatorWindow();
  ASSERT_NE(calculator, nullptr);
  EXPECT_TRUE(calculator->isVisible());
  EXPECT_EQ(calculator->windowTitle(), QStringLiteral("Calculator"));
  EXPECT_EQ(CalculatorOpenCount, opened + 1);
  QPlainTextEdit* memo = calculator->Memo();
  memo->clear();
  Enter(memo, QStringLiteral("? sin(pi/6)"));
  Enter(memo, QStringLiteral("a = 2"));
  Enter(memo, QStringLiteral("?a*3 + y"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("? sin(pi/6)\n0.5\na = 2\n?a*3 + y\n11\n"));
  EXPECT_TRUE(headless_->boxes.empty());
  // a variable of the equations cannot be redefined: a warning, and no line is added
  Enter(memo, QStringLiteral("x = 4"));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "x is an existing QOR variable and its value cannot be redefined.");
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("? sin(pi/6)\n0.5\na = 2\n?a*3 + y\n11\nx = 4\n"));
  // Enter in the middle of the text evaluates the caret's line and puts the value right after it
  QTextCursor cursor(memo->document()->findBlockByNumber(0));
  cursor.movePosition(QTextCursor::EndOfBlock);
  memo->setTextCursor(cursor);
  calculator->EvaluateCaretLine();
  EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("? sin(pi/6)\n0.5\n0.5\na = 2")));

  // closing takes the window's variable out of the problem and empties it
  EXPECT_NE(LookupVariable(*MainModule, "a"), 0);
  CloseCalculator();
  QCoreApplication::processEvents();
  EXPECT_EQ(CalculatorWindow(), nullptr);
  EXPECT_EQ(LookupVariable(*MainModule, "a"), 0);
  EXPECT_NE(LookupVariable(*MainModule, "y"), 0);
  // opened again: an empty window
  window_->RunCommand("Windows.Calculator");
  ASSERT_NE(CalculatorWindow(), nullptr);
  EXPECT_TRUE(CalculatorWindow()->Memo()->toPlainText().isEmpty());
}

TEST_F(CalculatorWindowTest, ASolveClosesTheCalculatorFirst) {
  window_->RunCommand("Windows.Calculator");
  ASSERT_NE(CalculatorWindow(), nullptr);
  Enter(CalculatorWindow()->Memo(), QStringLiteral("b = 3"));
  window_->RunCommand("Calculate.Solve");
  QCoreApplication::processEvents();
  EXPECT_EQ(CalculatorWindow(), nullptr);
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_EQ(LookupVariable(*MainModule, "b"), 0);
}

}  // namespace
}  // namespace qor::shell
