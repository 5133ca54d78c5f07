// A problem that could not be solved: the Print dialog offers no Solution (there are only guesses), and
// the Formatted Equations page still shows the equations, whatever the answer to the Debug offer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "formatted/formatted_form.h"
#include "pdf_reading.h"
#include "platform/headless.h"
#include "printing/print_dialog.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::printing {
namespace {

class PrintUnsolved : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
  }
  void TearDown() override {
    results::SetModalDialogRunner({});
    window_.reset();
  }
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
};

// 7 is No to the Debug offer, 6 Yes.
TEST_P(PrintUnsolved, NoSolutionIsOfferedAndTheFormattedPageKeepsTheEquations) {
  window_->Equations()->Memo()->SetText("x1 + x2 = 3");
  headless_->scriptedAnswers.push_back(GetParam());
  window_->Registry().Trigger("Calculate.Solve");
  ASSERT_FALSE(SolutionCurrent);
  window_->Registry().Trigger("Windows.FormattedEquations");
  formatted::TFormattedForm* form = formatted::TFormattedForm::Of(window_->Area());
  ASSERT_NE(form, nullptr);
  form->FormActivate();
  form->RenderPage();
  EXPECT_FALSE(form->Page().SelRecs.empty());

  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = dir.filePath(QStringLiteral("unsolved.pdf"));
  printer.setOutputFileName(pdf);
  TPrintDlg dialog(nullptr, ProgramPrintSources(), printer);
  EXPECT_FALSE(dialog.Solution->isEnabled());
  EXPECT_FALSE(dialog.Choices().Solution);
  // what is printed holds no solution block, and the formatted page's equation
  dialog.Equations->setChecked(false);
  dialog.Formatted->setEnabled(true);
  dialog.Formatted->setChecked(true);
  dialog.PrintTo(printer);
  const std::string text = pdf_reading::PdfText(pdf, 1);
  EXPECT_EQ(text.find("SOLUTION"), std::string::npos) << text;
  EXPECT_NE(text.find("= 3"), std::string::npos) << text;
}

// A solve of other equations never leaves the Formatted Equations page of the ones before on view.
TEST_F(PrintUnsolved, ASolveHidesTheFormattedPageOfTheEquationsBefore) {
  window_->Equations()->Memo()->SetText("x1 + x2 = 3\r\nx1 = 1\r\n");
  window_->Registry().Trigger("Calculate.Solve");
  window_->Registry().Trigger("Windows.FormattedEquations");
  formatted::TFormattedForm* form = formatted::TFormattedForm::Of(window_->Area());
  ASSERT_TRUE(form->Shown());
  window_->Equations()->Memo()->SetText("a = 1\r\nb = 2*a\r\n");
  window_->Registry().Trigger("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_FALSE(form->Shown());
}

INSTANTIATE_TEST_SUITE_P(DebugOffer, PrintUnsolved, ::testing::Values(7, 6));

}  // namespace
}  // namespace qor::printing
