// The Edit menu while the calculator window is shown: Cut, Copy, Paste, Delete, Select All and Undo act on
// the calculator's text and leave the Equations text alone; the menu's state follows the calculator.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

#include "commands/command_registry.h"
#include "shell/calculator_window.h"
#include "shell/command_actions.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

class CalculatorEditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    window_ = std::make_unique<TQOR_D>();
    window_->show();
    window_->Equations()->BringToFront();
    window_->Equations()->Memo()->SetText("x = 2\r\n");
    window_->RunCommand("Windows.Calculator");
    ASSERT_NE(CalculatorWindow(), nullptr);
    memo_ = CalculatorWindow()->Memo();
    memo_->clear();
    memo_->setFocus();
    QTest::keyClicks(memo_, QStringLiteral("?2*3"));
  }
  void TearDown() override {
    CloseCalculator();
    window_.reset();
  }
  QAction* Item(const std::string& id) { return MenuAction(*window_->menuBar(), id); }
  void Choose(const std::string& id) {
    QAction* item = Item(id);
    ASSERT_NE(item, nullptr) << id;
    item->trigger();
  }
  bool Enabled(const std::string& id) {
    RefreshMenuState(*window_->menuBar(), commands::Commands());
    return Item(id)->isEnabled();
  }
  QString EquationsText() { return window_->Equations()->Memo()->toPlainText(); }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
  QPlainTextEdit* memo_ = nullptr;
};

TEST_F(CalculatorEditTest, EditCommandsActOnTheCalculatorText) {
  const QString equations = EquationsText();
  // the Equations window has no selection, yet the items are on for the calculator
  EXPECT_TRUE(Enabled("Edit.Cut"));
  EXPECT_TRUE(Enabled("Edit.Copy"));
  EXPECT_TRUE(Enabled("Edit.Delete"));
  EXPECT_TRUE(Enabled("Edit.SelectAll"));
  EXPECT_TRUE(Enabled("Edit.Undo"));  // the typing can be undone
  EXPECT_FALSE(Enabled("Edit.InsertModifyArray"));

  Choose("Edit.SelectAll");
  EXPECT_EQ(memo_->textCursor().selectedText(), QStringLiteral("?2*3"));
  Choose("Edit.Copy");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("?2*3"));
  Choose("Edit.Delete");
  EXPECT_TRUE(memo_->toPlainText().isEmpty());
  Choose("Edit.Undo");
  EXPECT_EQ(memo_->toPlainText(), QStringLiteral("?2*3"));
  // Paste at the end, then Cut a selection out
  memo_->moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QStringLiteral("+1"));
  EXPECT_TRUE(Enabled("Edit.Paste"));
  Choose("Edit.Paste");
  EXPECT_EQ(memo_->toPlainText(), QStringLiteral("?2*3+1"));
  QTextCursor cursor = memo_->textCursor();
  cursor.setPosition(0);
  cursor.setPosition(1, QTextCursor::KeepAnchor);
  memo_->setTextCursor(cursor);
  Choose("Edit.Cut");
  EXPECT_EQ(memo_->toPlainText(), QStringLiteral("2*3+1"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("?"));
  // the line still evaluates with Enter once the "?" is pasted back at its start
  memo_->moveCursor(QTextCursor::Start);
  Choose("Edit.Paste");
  memo_->moveCursor(QTextCursor::End);
  QTest::keyClick(memo_, Qt::Key_Return);
  EXPECT_EQ(memo_->toPlainText(), QStringLiteral("?2*3+1\n7\n"));
  EXPECT_EQ(EquationsText(), equations);
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(CalculatorEditTest, AHiddenCalculatorHandsTheCommandsBackToTheEquations) {
  CloseCalculator();
  ASSERT_EQ(ShownCalculatorMemo(), nullptr);
  EXPECT_FALSE(Enabled("Edit.Cut"));  // nothing selected in the Equations window
  EXPECT_TRUE(Enabled("Edit.InsertModifyArray"));
  Choose("Edit.SelectAll");
  EXPECT_EQ(window_->Equations()->Memo()->textCursor().selectedText(), QStringLiteral("x = 2\u2029"));
  // the Edit menu opened again now offers Copy for the selected equations
  ASSERT_TRUE(Enabled("Edit.Copy"));
  Choose("Edit.Copy");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x = 2\n"));
}

}  // namespace
}  // namespace qor::shell
