// The Residuals window after the equations were edited and checked again (Check Units compiles the
// changed equations): nothing is shown as a current result until the next solve.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTextCursor>

#include <memory>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/problem_model.h"
#include "core/problem_state.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::debug {
namespace {

class ResidualsAfterEdit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    shell::StartEngineWithData();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
  }
  void TearDown() override {
    results::SetModalDialogRunner({});
    window_.reset();
  }
  bool ResidualsOffered() {
    const commands::TCommandRecord* r = window_->Registry().Find("Windows.Residuals");
    return r != nullptr && (!r->Enabled || r->Enabled());
  }
  std::unique_ptr<shell::TQOR_D> window_;
};

TEST_F(ResidualsAfterEdit, ResidualsWaitForTheNextSolve) {
  window_->Equations()->Memo()->SetText("x = 2\r\nt = x + 1\r\n");
  window_->Registry().Trigger("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_TRUE(ResidualsOffered());
  // typed at the end of the text, as by hand
  shell::TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->moveCursor(QTextCursor::End);
  memo->insertPlainText(QStringLiteral("p = t + x*2\n"));
  QApplication::processEvents();
  ASSERT_FALSE(EquationsChecked);
  window_->Registry().Trigger("Calculate.CheckUnits");
  EXPECT_FALSE(ResidualsOffered());
  // the shortcut does nothing either
  window_->Registry().Trigger("Windows.Residuals");
  TResidualForm* residuals = ResidualsWindow();
  ASSERT_NE(residuals, nullptr);
  EXPECT_FALSE(residuals->Frame()->isVisible());
  // the next solve shows the new problem whole
  window_->Registry().Trigger("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_TRUE(ResidualsOffered());
  window_->Registry().Trigger("Windows.Residuals");
  EXPECT_TRUE(residuals->Frame()->isVisible());
  // a solve of another problem never leaves the lines of the one before on view
  window_->Equations()->Memo()->selectAll();
  window_->Equations()->Memo()->insertPlainText(QStringLiteral("a = 1\nb = a + 5\n"));
  QApplication::processEvents();
  window_->Registry().Trigger("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_FALSE(residuals->Frame()->isVisible());
}

}  // namespace
}  // namespace qor::debug
