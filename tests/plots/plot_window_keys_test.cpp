// The Plot window's Delete key, tool bar dragging, mouse wheel and new text items, driven offscreen with
// real key, mouse and wheel events: Delete cuts the selected text items (or, with none, the selected
// objects) to the clipboard, the tool bar follows a drag that starts on it and keeps its place with the
// plot, the wheel scrolls a plot taller than the window and clicks then hit what is shown under the
// pointer, and a new text item takes the plot font of the preferences.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "commands/settings_changes.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "driver/models/plot_editing.h"
#include "plots/plot_commands.h"
#include "plots/plot_text_dialog.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::plots {
namespace {

TPlotRecord PlotWithItems(const std::string& caption) {
  TPlotRecord plot;
  plot.Caption = caption;
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  plot.Settings.WindowWidth = 560;
  plot.Settings.WindowHeight = 400;
  TPlotCurve c;
  c.CurveNumber = 1;
  c.XMax = 10;
  c.YMax = 100;
  c.XInterval = 2;
  c.YInterval = 20;
  c.LineCode = 1;
  for (int i = 0; i <= 10; ++i) {
    c.XValues.push_back(i);
    c.YValues.push_back(i * i);
  }
  c.PointCount = 11;
  plot.Curves.push_back(c);
  TPlotTextItem note;
  note.Text = "Hello";
  note.Size = 12;
  note.Bounds = TPackedRect{150, 100, 210, 116};
  plot.TextItems.push_back(note);
  TObjectItem box;
  box.Kind = 1;
  box.Bounds = TPackedRect{320, 180, 380, 220};
  plot.ObjectItems.push_back(box);
  return plot;
}

class PlotWindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    shell::StartEngineWithData();
    savedPreferences_ = Preferences;
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    RegisterPlotCommands(registry_, area_);
    savedNotBuilt_ = TPlotForm::ReportNotBuilt;  // put back in TearDown: the handler points at this fixture
    TPlotForm::ReportNotBuilt = [this](const std::string& what) { notBuilt_.push_back(what); };
    PlotList = {PlotWithItems("Plot 1"), PlotWithItems("Plot 2")};
    form_ = PlotWindow();
    ASSERT_NE(form_, nullptr);
    form_->SyncTabs();
    form_->Frame()->resize(560, 420);
    QApplication::processEvents();
  }
  void TearDown() override {
    TPlotForm::ReportNotBuilt = savedNotBuilt_;
    results::SetModalDialogRunner(nullptr);
    delete area_;
    PlotList.clear();
    Preferences = savedPreferences_;
    QApplication::processEvents();
  }
  TPlotRecord& Plot() { return *form_->Current(); }
  // A point of the plot in the window's client coordinates (the plot scrolled by the window).
  QPoint Client(int x, int y) const { return QPoint(x, y - form_->ScrollY()); }
  void Wheel(int delta) {
    const QPointF at(200, 200);
    QWheelEvent wheel(at, form_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form_, &wheel);
  }
  TPreferences savedPreferences_;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  TPlotForm* form_ = nullptr;
  std::vector<std::string> notBuilt_;
  std::function<void(const std::string&)> savedNotBuilt_;
};

TEST_F(PlotWindowKeys, DeleteCutsTheSelectedTextItemsElseTheObjects) {
  // A text item and the box both selected: Delete takes only the text item, to the clipboard.
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(160, 105));
  QTest::mouseClick(form_, Qt::LeftButton, Qt::ShiftModifier, QPoint(350, 200));
  ASSERT_EQ(SelectedTextCount(Plot()), 1);
  ASSERT_EQ(SelectedObjectCount(Plot()), 1);
  QTest::keyClick(form_, Qt::Key_Delete);
  EXPECT_TRUE(Plot().TextItems.empty());
  ASSERT_EQ(Plot().ObjectItems.size(), 1u);
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->text().trimmed(), "Hello");

  // Pasted into the other plot: the item arrives 10 pixels right and down.
  form_->SelectPlot(2);
  form_->setFocus();
  QTest::keyClick(form_, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Plot().TextItems.size(), 2u);
  EXPECT_EQ(Plot().TextItems[1].Text, "Hello");
  EXPECT_EQ(Plot().TextItems[1].Bounds.Left, 160);
  EXPECT_EQ(Plot().TextItems[1].Bounds.Top, 110);

  // Back on plot 1, only the box selected: Delete cuts the box; Undo brings it back, and the cut box
  // pastes into the other plot.
  form_->SelectPlot(1);
  form_->setFocus();
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(350, 200));
  ASSERT_EQ(SelectedObjectCount(Plot()), 1);
  QTest::keyClick(form_, Qt::Key_Delete);
  EXPECT_TRUE(Plot().ObjectItems.empty());
  QTest::keyClick(form_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Plot().ObjectItems.size(), 1u);
  form_->SelectPlot(2);
  form_->setFocus();
  QTest::keyClick(form_, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Plot().ObjectItems.size(), 2u);
  EXPECT_EQ(Plot().ObjectItems[1].Bounds, (TPackedRect{330, 190, 390, 230}));
}

TEST_F(PlotWindowKeys, TheToolBarFollowsADragStartedOnItAndKeepsItsPlaceWithThePlot) {
  form_->SetToolBarVisible(true);
  QWidget* bar = form_->ToolBar();
  ASSERT_TRUE(bar->isVisible());
  const QPoint start = bar->pos();
  // A press on the bar's own surface (beside the close button), not on a button. The pointer's way is
  // given in the window's coordinates, as the screen sees it while the bar moves under it.
  const QPoint grip(4, 6);
  ASSERT_EQ(bar->childAt(grip), nullptr);
  const auto drag = [&](QPoint from, QPoint to) {
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFrom(form_, from));
    QTest::mouseMove(bar, bar->mapFrom(form_, (from + to) / 2));
    QTest::mouseMove(bar, bar->mapFrom(form_, to));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(form_, to));
  };
  drag(start + grip, start + grip + QPoint(40, 30));
  EXPECT_EQ(bar->pos(), start + QPoint(40, 30));
  EXPECT_EQ(Plot().Settings.ToolBarLeft, start.x() + 40);
  EXPECT_EQ(Plot().Settings.ToolBarTop, start.y() + 30);
  EXPECT_FALSE(ProblemUnchanged);
  // Not past the window's left edge.
  const QPoint at = bar->pos();
  drag(at + grip, at + grip - QPoint(at.x() + 50, 0));
  EXPECT_EQ(bar->x(), 0);
  // The place travels with the plot: another plot's tab and back.
  const QPoint kept = bar->pos();
  form_->SelectPlot(2);
  form_->SetToolBarVisible(true);
  form_->SelectPlot(1);
  EXPECT_EQ(bar->pos(), kept);
  // A button still works: "Add line" is pressed in, not dragged.
  auto* line = bar->findChild<QToolButton*>(QStringLiteral("lineButton"));
  ASSERT_NE(line, nullptr);
  QTest::mouseClick(line, Qt::LeftButton);
  EXPECT_TRUE(line->isChecked());
  EXPECT_EQ(bar->pos(), kept);
}

TEST_F(PlotWindowKeys, TheWheelScrollsATallPlotAndClicksHitWhatIsShown) {
  // Nothing to scroll while the plot fits the window.
  Wheel(-120);
  EXPECT_EQ(form_->ScrollY(), 0);
  // A text item far below the window's bottom makes the plot taller.
  TPlotTextItem low;
  low.Text = "Low";
  low.Bounds = TPackedRect{150, 900, 190, 912};
  Plot().TextItems.push_back(low);
  form_->SelectPlot(1);
  const int range = form_->ScrollRange();
  ASSERT_GT(range, 240);
  // One notch down is 120 pixels.
  Wheel(-120);
  EXPECT_EQ(form_->ScrollY(), 120);
  auto* bar = form_->findChild<QScrollBar*>(QStringLiteral("PlotScrollBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 120);
  // The box at plot (320..380, 180..220) is now 120 pixels higher in the window.
  QTest::mouseClick(form_, Qt::LeftButton, {}, Client(350, 200));
  EXPECT_EQ(Plot().ObjectItems[0].Selected, 1);
  // A drag of the box moves it in plot coordinates.
  QTest::mousePress(form_, Qt::LeftButton, {}, Client(350, 200));
  QTest::mouseMove(form_, Client(360, 210));
  QTest::mouseRelease(form_, Qt::LeftButton, {}, Client(360, 210));
  EXPECT_EQ(Plot().ObjectItems[0].Bounds, (TPackedRect{330, 190, 390, 230}));
  // Never beyond the range, never above 0.
  for (int i = 0; i < 20; ++i) Wheel(-120);
  EXPECT_EQ(form_->ScrollY(), form_->ScrollRange());
  for (int i = 0; i < 20; ++i) Wheel(120);
  EXPECT_EQ(form_->ScrollY(), 0);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(PlotWindowKeys, ANewTextItemTakesThePlotFontOfThePreferences) {
  commands::SetPlotFont(Preferences, {3, 14, true, false});  // Courier New, 14 points, bold
  // "Add text": the Format Text Item dialog accepts the new item as it comes.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* format = dynamic_cast<TPlotTextDlg*>(&dialog);
    EXPECT_NE(format, nullptr);
    if (format != nullptr) format->OKBtnClick();
    return dialog.result();
  });
  auto* text = form_->ToolBar()->findChild<QToolButton*>(QStringLiteral("TextButton"));
  ASSERT_NE(text, nullptr);
  form_->SetToolBarVisible(true);
  QTest::mouseClick(text, Qt::LeftButton);
  ASSERT_EQ(Plot().TextItems.size(), 2u);
  const TPlotTextItem& added = Plot().TextItems.back();
  EXPECT_EQ(added.Font, 3);
  EXPECT_EQ(added.Size, 10);  // the size of a new item stays 10
  EXPECT_EQ(added.Style, 0);
  EXPECT_EQ(added.Color, 0);
  EXPECT_EQ(added.Visibility, 0);
  // With three items or more the last item's look is copied instead.
  form_->AddTextItem("Second");
  Plot().TextItems.back().Font = 5;
  Plot().TextItems.back().Size = 18;
  form_->AddTextItem("Third");
  EXPECT_EQ(Plot().TextItems.back().Font, 5);
  EXPECT_EQ(Plot().TextItems.back().Size, 18);
}

}  // namespace
}  // namespace qor::plots
