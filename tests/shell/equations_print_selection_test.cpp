// The Equations window's pop-up Print Selection: the selected lines, and only they, printed as a job of
// their own under the page header of an untitled problem; a cancelled printer dialog prints nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

#include "../printing/pdf_reading.h"
#include "core/problem_state.h"
#include "shell/equation_form.h"
#include "shell/equations_print_selection.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class EquationsPrintSelectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<TQOR_D>();
    window_->show();
    window_->Equations()->Show();
    Memo().SetText("alpha_first = 1\r\nbeta_second = alpha_first + 2\r\ngamma_third = 3\r\n");
  }
  void TearDown() override { window_.reset(); }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }

  platform::HeadlessState* headless_ = nullptr;
  QTemporaryDir dir_;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(EquationsPrintSelectionTest, TheSelectedLinesPrintOnTheirOwn) {
  // the first two lines, chosen through the pop-up menu's item
  Memo().SetSelection(0, 46);
  ASSERT_TRUE(Memo().textCursor().selectedText().endsWith(QStringLiteral("alpha_first + 2")));
  const QString pdf = dir_.filePath(QStringLiteral("selection.pdf"));
  std::unique_ptr<QMenu> menu(Memo().CreatePopupMenu());
  QAction* item = menu->findChild<QAction*>(QStringLiteral("Printselection1"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  PrintEquationsSelection(Memo(), [&pdf](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  EXPECT_FALSE(Printing);
  const std::string text = printing::pdf_reading::PdfText(pdf);
  EXPECT_THAT(text, HasSubstr("(Untitled)"));
  EXPECT_THAT(text, HasSubstr("alpha_first = 1"));
  EXPECT_THAT(text, HasSubstr("beta_second = alpha_first + 2"));
  EXPECT_THAT(text, Not(HasSubstr("gamma_third")));

  // a cancelled printer dialog prints nothing
  const QString none = dir_.filePath(QStringLiteral("none.pdf"));
  PrintEquationsSelection(Memo(), [&none](QPrinter& printer) {
    printer.setOutputFileName(none);
    return false;
  });
  EXPECT_FALSE(QFile::exists(none));
  EXPECT_TRUE(headless_->boxes.empty());
}

}  // namespace
}  // namespace qor::shell
