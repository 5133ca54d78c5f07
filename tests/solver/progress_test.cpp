#include "core/progress_dialog.h"

#include <gtest/gtest.h>

#include "core/problem_state.h"
#include "platform/headless.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

TEST(ProgressDialog, DrawIsRateLimitedUnlessAskedForARedraw) {
  TProblem p;
  platform::HeadlessState& h = platform::Headless();
  TProgressDlg dialog;
  dialog.FormCreate();
  h.clock = 1000;
  dialog.Show();  // the clock starts: the first Draw always redraws
  EXPECT_EQ(dialog.Clock().Start, 1000u);
  p.M().SolvingBlock = 3;
  p.M().IterationCount = 7;
  p.M().LargestResidual = 1.5E-3L;
  h.clock = 1200;
  dialog.Draw();
  EXPECT_EQ(dialog.RedrawCount, 1);
  EXPECT_EQ(dialog.BlockText, "3   ");
  EXPECT_EQ(dialog.IterationText, "7");
  EXPECT_EQ(dialog.SecondsText, "0.2 sec");
  h.clock = 1400;  // 200 ms after the last redraw
  dialog.Draw();
  EXPECT_EQ(dialog.RedrawCount, 1);
  dialog.ImmediateRedraw = true;
  dialog.Draw();
  EXPECT_EQ(dialog.RedrawCount, 2);
  dialog.ImmediateRedraw = false;
  h.clock = 13340;
  dialog.Draw();
  EXPECT_EQ(dialog.SecondsText, "12.3 sec");
  dialog.Mode.Silent = true;
  h.clock = 20000;
  dialog.Draw();
  EXPECT_EQ(dialog.RedrawCount, 3);
}

// The dialog shows the clock of the calculation that lent it and starts it again at every activation,
// so that the calculation's time limit and the dialog's elapsed time agree.
TEST(ProgressDialog, ShowsAndRestartsTheClockOfItsCalculation) {
  TProblem p;
  platform::HeadlessState& h = platform::Headless();
  TCalculationClock clock{200};
  TProgressDlg dialog;
  dialog.FormCreate();
  dialog.UseClock(clock);
  h.clock = 1000;
  dialog.Show();
  EXPECT_EQ(clock.Start, 1000u);
  h.clock = 3500;
  dialog.ImmediateRedraw = true;
  dialog.Draw();
  EXPECT_EQ(dialog.SecondsText, "2.5 sec");
  clock.Start = 3000;  // the calculation starts its clock again (a Min/Max search does)
  dialog.Draw();
  EXPECT_EQ(dialog.SecondsText, "0.5 sec");
  h.clock = 4000;
  dialog.FormActivate();  // a re-activation
  EXPECT_EQ(clock.Start, 4000u);
}

TEST(ProgressDialog, CompletionNoticeWaitsForContinueOrTenSeconds) {
  TProblem p;
  platform::HeadlessState& h = platform::Headless();
  TProgressDlg dialog;
  dialog.Show();
  h.clock = 5000;
  dialog.Finished = true;
  dialog.WaitEvent();
  EXPECT_EQ(dialog.Clock().End, 5000u);
  EXPECT_EQ(dialog.Caption, "Calculations Completed");
  EXPECT_TRUE(dialog.ContinueVisible);
  EXPECT_FALSE(dialog.AbortVisible);
  EXPECT_TRUE(dialog.SummaryVisible);
  EXPECT_FALSE(dialog.ImmediateRedraw);

  // Nobody presses Continue: the wait ends after 10 seconds of the clock.
  TProgressDlg waiting;
  waiting.AnswerContinueAtOnce = false;
  waiting.Show();
  h.advancePerRead = 1000;
  waiting.WaitEvent();
  EXPECT_GT(waiting.MessagePumps, 9);

  // Silent runs and uncertainty propagation do not wait.
  TProgressDlg silent;
  silent.AnswerContinueAtOnce = false;
  h.advancePerRead = 0;
  h.clock = 9000;
  silent.Mode.Silent = true;
  silent.WaitEvent();
  EXPECT_EQ(silent.Clock().End, 9000u);
  EXPECT_EQ(silent.MessagePumps, 0);
  silent.Mode.Silent = false;
  silent.ShowsUncertainty = true;
  silent.WaitEvent();
  EXPECT_TRUE(silent.SummaryVisible);
  EXPECT_EQ(silent.MessagePumps, 2);  // the redraw and the one pass before the wait
}

TEST(ProgressDialog, Summary) {
  {
    TProblem p;
    p.Eq("x 1 =")->BlockNo = 1;
    p.M().BlockCount = 1;
    EXPECT_EQ(SummaryText(p.M()), "1 equation in 1 block ");
  }
  {
    TProblem p;
    p.Eq("x 1 =")->BlockNo = -1;
    p.Eq("y 1 =")->BlockNo = -2;
    EXPECT_EQ(SummaryText(p.M()), "2 equations in 1 block ");
  }
  {
    TProblem p;
    p.Eq("x 1 =")->BlockNo = 1;
    p.Eq("y 1 =")->BlockNo = 2;
    p.Eq("z 1 =")->BlockNo = -1;
    p.M().BlockCount = 2;
    EXPECT_EQ(SummaryText(p.M()), "3 equations in 3 blocks");
  }
}

TEST(ProgressDialog, MinMaxCaptionAndFigures) {
  TProblem p;
  const std::int32_t f = p.Var("f");
  MinMaxSettings.ObjectiveVar = static_cast<std::int16_t>(f);
  const TMinMaxTally tally{12, -2.5L, -1};  // the running search's count, best value and sign
  TProgressDlg dialog;
  dialog.Run = 4;  // the table run the search belongs to
  dialog.RunningSearch = &tally;
  dialog.ShowsSearch = true;
  dialog.FormCreate();
  dialog.Show();
  EXPECT_EQ(dialog.Caption, "Maximization of f");
  EXPECT_EQ(dialog.MinMaxVarText, "f = ");
  dialog.ImmediateRedraw = true;
  dialog.Draw();
  EXPECT_EQ(dialog.Caption, "Maximization of f in Run 4");
  EXPECT_EQ(dialog.FuncCallsText, "12 ");
  EXPECT_EQ(dialog.MinMaxValText, FormatNumber(p.V("f").Format, 2.5L) + " ");
  MinMaxSettings = TMinMaxSettings{};
}

}  // namespace
}  // namespace qor
