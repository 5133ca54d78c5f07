// A Plot window shown beside the Equations window follows each solve: a text item that shows a
// variable's value takes the new value with the solve, though the window is not the active one. (The
// offscreen platform repaints every window whole; on an X server only what is asked for is painted.)
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

#include "core/plot_records.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "plots/plot_window.h"
#include "shell/equation_form.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

TPlotRecord PlotWithTextOf(std::int32_t variable) {
  TPlotRecord plot;
  plot.Caption = "Plot 1";
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  plot.Settings.WindowWidth = 560;
  plot.Settings.WindowHeight = 400;
  TPlotCurve c;
  c.CurveNumber = 1;
  c.XMax = 10;
  c.YMax = 10;
  c.XInterval = 2;
  c.YInterval = 2;
  c.XValues = {0, 10};
  c.YValues = {0, 10};
  c.PointCount = 2;
  plot.Curves.push_back(c);
  TPlotTextItem item;
  item.Text = "~";
  item.Variable = variable;
  item.LiveValue = 1;
  item.ShowName = 1;
  item.ShowUnits = 0;
  item.Bounds = TPackedRect{150, 100, 999, 999};
  plot.TextItems.push_back(item);
  return plot;
}

TEST(PlotWindowAfterSolve, AVariableTextItemOfAShownInactivePlotWindowTakesTheNewValue) {
  EnsureApplication();
  StartEngineWithData();
  auto window = std::make_unique<TQOR_D>();
  window->resize(1200, 900);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->Equations()->Show();
  window->Equations()->Memo()->SetText("a = 2\r\n");
  window->RunCommand("Calculate.Solve");
  ASSERT_NE(MainModule, nullptr);
  std::int32_t a = 0;
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
    if (MainModule->Variable(k) != nullptr && MainModule->Variable(k)->Name == "a") a = k;
  ASSERT_GT(a, 0);
  PlotList = {PlotWithTextOf(a)};
  plots::TPlotForm* form = plots::PlotWindow();
  ASSERT_NE(form, nullptr);
  form->SyncTabs();
  QTest::qWait(100);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(PlotList[0].TextItems[0].Text, "a=2");
  // the Plot window apart from the other windows (nothing they do covers or uncovers it), and the
  // Equations window in front
  form->Frame()->setGeometry(700, 450, 460, 360);
  for (QMdiSubWindow* sub : window->findChildren<QMdiSubWindow*>())
    if (sub != form->Frame()) sub->setGeometry(0, 0, 600, 400);
  window->Equations()->Show();
  window->Equations()->Memo()->SetText("a = 7\r\n");
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  window->RunCommand("Calculate.Solve");
  QTest::qWait(100);
  ASSERT_TRUE(form->Frame()->isVisible());
  EXPECT_EQ(PlotList[0].TextItems[0].Text, "a=7");
  window.reset();
  PlotList.clear();
  QApplication::processEvents();
}

}  // namespace
}  // namespace qor::shell
