#include "shell/calculation_windows.h"
#include "shell/unit_info_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QHeaderView>
#include <QTableWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "compiler/compiling_window.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/unit_info.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "shell_test_support.h"
#include "platform/headless.h"
#include "../program_mode_for_tests.h"

namespace qor::shell {
namespace {

class CalculationWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    test_support::SetProgramSilent(false);
    AbortRequested = false;
    ErrorNumber = 0;
  }
  void TearDown() override {
    AbortRequested = false;
    ErrorNumber = 0;
  }
  platform::HeadlessState* headless_ = nullptr;
};

TEST_F(CalculationWindowsTest, CompilingWindowShowsTheLineAndAbortsOnlyOnItsButton) {
  TCompilingForm form(nullptr);
  const TScopedWindowServices window({.Compiling = &form});
  Compiling().Show();
  EXPECT_TRUE(form.isVisible());
  headless_->clock += 1000;
  Compiling().Update(12);
  EXPECT_EQ(form.LineL->text(), QStringLiteral("12"));
  EXPECT_FALSE(AbortRequested);
  // a click elsewhere in the window does not abort
  QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  headless_->clock += 1000;
  Compiling().Update(13);
  EXPECT_FALSE(AbortRequested);
  // a click on Abort does
  QTest::mouseClick(form.OKBtn, Qt::LeftButton);
  headless_->clock += 1000;
  Compiling().Update(14);
  EXPECT_TRUE(AbortRequested);
  EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
  Compiling().Hide();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(CalculationWindowsTest, ProgressDialogShowsTheFiguresAndWaitsForContinue) {
  TProgressForm form(nullptr);
  form.FormCreate();
  form.Show();
  headless_->clock = form.Clock().Start + 520;  // half a second later: "0.5 sec"
  form.ImmediateRedraw = true;
  form.Draw();
  EXPECT_EQ(form.Seconds->text(), QStringLiteral("0.5 sec"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Abort->isVisible());
  EXPECT_FALSE(form.Continue->isVisible());
  const long redraws = form.RedrawCount;
  form.ImmediateRedraw = false;
  form.Draw();  // no redraw within 500 ms
  EXPECT_EQ(form.RedrawCount, redraws);

  // the completion notice waits for Continue
  form.Finished = true;
  QTimer::singleShot(50, &form, [&form] { QTest::mouseClick(form.Continue, Qt::LeftButton); });
  form.WaitEvent();
  EXPECT_TRUE(form.ContinuePressed);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Calculations Completed"));
  EXPECT_TRUE(form.Summary->isVisible());
  EXPECT_FALSE(form.Abort->isVisible());

  // Abort sets the request the solver loops read
  form.AbortClick();
  EXPECT_TRUE(AbortRequested);
}

// The progress window of a running calculation stays above the main window, Esc in it stops the
// calculation without closing it, and another window taking the focus lets the next redraw bring it back.
TEST_F(CalculationWindowsTest, ProgressDialogStaysOnTopAndTakesEscAsAbort) {
  TProgressForm form(nullptr);
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  form.FormCreate();
  form.Show();
  ASSERT_TRUE(form.isVisible());
  AbortRequested = false;
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(AbortRequested);
  EXPECT_TRUE(form.isVisible());
  AbortRequested = false;
  form.BroughtToFront = true;
  QEvent deactivated(QEvent::ActivationChange);
  QApplication::sendEvent(&form, &deactivated);
  EXPECT_FALSE(form.BroughtToFront);
}

// Every progress window opens centred on the screen (a later one as the first, whatever a window manager
// does with a window that has no parent), as large as what it shows: its grid as high as its rows, and
// the room of a part hidden later (the grid of the integration variables) given back.
TEST_F(CalculationWindowsTest, TheProgressWindowIsCentredAndAsLargeAsWhatItShows) {
  for (const int rows : {0, 3, 0}) {
    SCOPED_TRACE(rows);
    TProgressForm form(nullptr);
    form.FormCreate();
    form.GridKind = rows > 0 ? 1 : 0;
    form.GridRows = rows;
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    EXPECT_NEAR(form.frameGeometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(form.frameGeometry().center().y(), area.center().y(), 2);
    EXPECT_EQ(form.size(), form.sizeHint());
    if (rows > 0) {
      EXPECT_EQ(form.Grid->height(), rows * form.Grid->verticalHeader()->defaultSectionSize() + 4);
      // the calculation goes on without the grid: the window is no higher than the rest
      const int withGrid = form.height();
      form.GridKind = 0;
      form.ImmediateRedraw = true;
      form.Draw();
      QApplication::processEvents();
      EXPECT_LT(form.height(), withGrid - form.Grid->height() + 10);
      EXPECT_EQ(form.size(), form.sizeHint());
    }
  }
}

TEST_F(CalculationWindowsTest, ProgressDialogShowsNothingInSilentMode) {
  TProgressForm form(nullptr);
  form.FormCreate();
  form.Mode.Silent = true;
  form.Show();
  form.ImmediateRedraw = true;
  form.Draw();
  form.WaitEvent();  // returns at once
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.RedrawCount, 0);
}

TEST_F(CalculationWindowsTest, WarningsWindowKeepsTheListShowsItWholeAndCopiesIt) {
  TWarningsForm form(nullptr);
  const TScopedWindowServices window({.Warnings = &form});
  SetupForWarnings();
  EXPECT_FALSE(form.CopyBtn->isEnabled());  // nothing to copy yet
  AddWarning("Value of x is outside the range");
  AddWarning("Value of x is outside the range");  // a repeat is dropped
  AddWarning("Another warning");
  ASSERT_EQ(WarningLineCount(), 4);  // two warnings, each with its separator line
  EXPECT_EQ(form.Line(0), "Value of x is outside the range");
  EXPECT_EQ(form.Line(1), "");
  EXPECT_EQ(form.Line(2), "Another warning");
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Warnings"));
  // A warning longer than the window is wrapped at its edge on the screen, and stays one line of the list.
  const std::string longWarning = "Run 3: " + std::string(40, 'w') + " the value of T_hot " + std::string(60, 'v');
  AddWarning(longWarning);
  EXPECT_EQ(form.HelpMemo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form.Line(4), longWarning);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.HelpMemo->horizontalScrollBar()->maximum(), 0);  // nothing runs past the edge
  // Copy is there whenever the list holds something: the whole list without a selection, else the selection.
  EXPECT_TRUE(form.CopyBtn->isEnabled());
  QApplication::clipboard()->clear();
  form.CopyBtn->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form.HelpMemo->toPlainText());
  QTextCursor cursor(form.HelpMemo->document());
  cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
  form.HelpMemo->setTextCursor(cursor);
  form.CopyBtn->click();
  EXPECT_EQ(QApplication::clipboard()->text(), cursor.selectedText());
  form.hide();
  ClearWarningsAfter(2);
  EXPECT_EQ(WarningLineCount(), 2);
  EXPECT_EQ(form.HelpMemo->toPlainText(), QStringLiteral("Value of x is outside the range\n"));
  ClearWarningsAfter(0);
  EXPECT_EQ(WarningLineCount(), 0);
  EXPECT_FALSE(WarningsIssued);
}

TEST_F(CalculationWindowsTest, HelpViewerShowsASectionOrAListingWithTheRoutineSelected) {
  const std::string file = (std::filesystem::temp_directory_path() / ("qor_viewer_" + std::to_string(::getpid()) + ".lib")).string();
  std::ofstream(file, std::ios::binary) << "FUNCTION A(x)\r\n{$A Doubles x.}\r\nA = 2*x\r\nEND\r\nFUNCTION Head(Q)\r\n";
  TWarningsForm form(nullptr);
  ASSERT_TRUE(form.SetupWindow(THelpRequest{file, "A", true, true, ""}, false));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Help for A"));
  EXPECT_EQ(form.HelpMemo->toPlainText(), QStringLiteral("Doubles x."));
  ASSERT_TRUE(form.SetupWindow(THelpRequest{file, "HEAD", false, false, "FUNCTION Head"}, true));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Listing of HEAD"));
  EXPECT_EQ(form.HelpMemo->textCursor().selectedText(), QStringLiteral("FUNCTION Head"));
  EXPECT_TRUE(form.CopyBtn->isEnabled());
  std::filesystem::remove(file);
}

TEST_F(CalculationWindowsTest, UnitConversionInformationShowsTheChosenUnitInSI) {
  SelectedDimension = 0;
  TConvertInfoDlg dialog(nullptr);
  ASSERT_GT(dialog.DimensionBox->count(), 3);
  EXPECT_EQ(dialog.DimensionBox->currentRow(), 0);
  EXPECT_EQ(dialog.UnitsBox->item(0)->text(), QStringLiteral("(L)"));
  const QList<QListWidgetItem*> ft = dialog.UnitsBox->findItems(QStringLiteral("ft"), Qt::MatchExactly);
  ASSERT_EQ(ft.size(), 1);
  dialog.UnitsBox->setCurrentItem(ft[0]);
  EXPECT_EQ(dialog.ConvValue->text(), QStringLiteral("1 ft = 0.3048 m"));
  dialog.UnitsBox->setCurrentRow(0);  // the dimension text converts nothing
  EXPECT_TRUE(dialog.ConvValue->text().isEmpty());
  // another section; the choice is kept for the next opening
  dialog.DimensionBox->setCurrentRow(2);
  EXPECT_EQ(SelectedDimension, 2);
  TConvertInfoDlg again(nullptr);
  EXPECT_EQ(again.DimensionBox->currentRow(), 2);
  EXPECT_EQ(again.UnitsBox->count(), dialog.UnitsBox->count());
  SelectedDimension = 0;
}

}  // namespace
}  // namespace qor::shell
