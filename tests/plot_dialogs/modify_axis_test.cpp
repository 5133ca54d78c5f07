// The Modify Axis dialog: its steps without the window (refused entries, the range carried to the
// other curves of an axis, the macro line, items following the data position) and the dialog itself
// offscreen (range, log, ticks and format reach the plot; bad entries stay in the dialog marked; axis
// switching; Cancel), opened from the Plot window's double click and from the Plots menu.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "commands/command_registry.h"
#include "core/macro_recording.h"
#include "driver/models/plot_modify.h"
#include "plot_dialogs/modify_axis_dialog.h"
#include "plot_dialogs/plot_dialog_widgets.h"
#include "plot_dialogs/plot_edit_commands.h"
#include "plot_item_test_support.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"

namespace qor::plot_dialogs {
namespace {

using namespace testing;
using plots::TAxisEntries;
using plots::TAxisField;

TAxisEntries Loaded(TPlotRecord& plot, int axis) {
  TAxisEntries e;
  EXPECT_TRUE(plots::LoadAxisEntries(plot, axis, e));
  return e;
}

TEST(ModifyAxisSteps, RefusedEntriesLeaveThePlotAsItWas) {
  struct TCase {
    const char* Name;
    void (*Change)(TAxisEntries&);
    TAxisField Refused;
  };
  const TCase cases[] = {
      {"maximum below the stored minimum", [](TAxisEntries& e) { e.Maximum = "-1", e.MaximumEdited = true; },
       TAxisField::Maximum},
      {"maximum not a number", [](TAxisEntries& e) { e.Maximum = "1O", e.MaximumEdited = true; }, TAxisField::Maximum},
      {"minimum not a number", [](TAxisEntries& e) { e.Minimum = "abc", e.MinimumEdited = true; }, TAxisField::Minimum},
      {"interval equal to the range", [](TAxisEntries& e) { e.Interval = "10"; }, TAxisField::Interval},
      {"interval of 0", [](TAxisEntries& e) { e.Interval = "0"; }, TAxisField::Interval},
      {"log over a minimum of 0", [](TAxisEntries& e) { e.Log = true; }, TAxisField::Minimum},
      {"log over a negative minimum", [](TAxisEntries& e) { e.Log = true, e.Minimum = "-5", e.MinimumEdited = true; },
       TAxisField::Minimum},
      {"negative minor count", [](TAxisEntries& e) { e.MinorDivisions = "-2"; }, TAxisField::MinorDivisions},
      {"fractional minor count", [](TAxisEntries& e) { e.MinorDivisions = "1.5"; }, TAxisField::MinorDivisions},
      {"label size 0", [](TAxisEntries& e) { e.Size = "0"; }, TAxisField::Size},
      {"label size not a number", [](TAxisEntries& e) { e.Size = "big"; }, TAxisField::Size},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotRecord plot = SamplePlot();
    TAxisEntries e = Loaded(plot, 1);
    const TPlotRecord before = plot;
    c.Change(e);
    EXPECT_EQ(plots::ApplyAxisEntries(plot, 1, e), c.Refused);
    EXPECT_EQ(plot, before);
  }
}

TEST(ModifyAxisSteps, AcceptedEntries) {
  // a minimum above the stored maximum is taken when the maximum box was not edited
  TPlotRecord plot = SamplePlot();
  TAxisEntries e = Loaded(plot, 1);
  e.Minimum = "20";
  e.MinimumEdited = true;
  e.Interval = "1";
  e.Log = false;
  // the interval is checked against the new range: 20..10 is empty, so use a log scale instead
  e.Log = true;
  ASSERT_EQ(plots::ApplyAxisEntries(plot, 1, e), TAxisField::None);
  EXPECT_EQ(plot.Curves[0].XMin, 20);
  EXPECT_EQ(plot.Curves[0].XLog, 1);
  // an interval just below the range gives one interval
  plot = SamplePlot();
  e = Loaded(plot, 2);
  e.Interval = "99.99";
  ASSERT_EQ(plots::ApplyAxisEntries(plot, 2, e), TAxisField::None);
  EXPECT_EQ(plot.Curves[0].YIntervalCount, 1);
  // three grid lines per division are stored negated and shown again as three grid lines
  plot = SamplePlot();
  e = Loaded(plot, 1);
  e.Grid = true;
  e.TicksPerDivision = false;
  e.MinorDivisions = "3";
  ASSERT_EQ(plots::ApplyAxisEntries(plot, 1, e), TAxisField::None);
  EXPECT_EQ(plot.Curves[0].XMinorTicks, -3);
  e = Loaded(plot, 1);
  EXPECT_FALSE(e.TicksPerDivision);
  EXPECT_EQ(e.MinorDivisions, "3");
}

TEST(ModifyAxisSteps, RangeGoesToTheOtherCurvesOfTheAxis) {
  TPlotRecord plot = SamplePlot(3);
  plot.Curves[2].YAxis = 2;  // line 3 on the right scale
  plot.Curves[2].YMax = 500;
  TAxisEntries e = Loaded(plot, 2);
  e.Maximum = "200";
  e.MaximumEdited = true;
  e.Interval = "50";
  ASSERT_EQ(plots::ApplyAxisEntries(plot, 2, e), TAxisField::None);
  EXPECT_EQ(plot.Curves[1].YMax, 200);
  EXPECT_EQ(plot.Curves[1].YIntervalCount, 4);
  EXPECT_EQ(plot.Curves[2].YMax, 500);  // the right scale keeps its own range
  // the right scale is edited through its owner, line 3
  e = Loaded(plot, 3);
  e.Minimum = "100";
  e.MinimumEdited = true;
  e.Interval = "100";
  ASSERT_EQ(plots::ApplyAxisEntries(plot, 3, e), TAxisField::None);
  EXPECT_EQ(plot.Curves[2].YMin, 100);
  EXPECT_EQ(plot.Curves[0].YMin, 0);
  // a plot without a right scale has nothing to load for it
  TPlotRecord single = SamplePlot(1);
  EXPECT_FALSE(plots::LoadAxisEntries(single, 3, e));
}

TEST(ModifyAxisSteps, MacroLine) {
  TPlotRecord plot = SamplePlot();
  TAxisEntries e = Loaded(plot, 2);
  e.Minimum = "0";
  e.Maximum = "100";
  e.Interval = "20";
  e.Bold = true;
  e.Grid = true;
  e.FormatLetter = 'F';
  e.Digits = 1;
  e.Color = 1;
  ASSERT_EQ(plots::ApplyAxisEntries(plot, 2, e), TAxisField::None);
  EXPECT_EQ(plots::ModifyAxisMacroLine(plot, 2, 2, e),
            "ModifyAxis Y Plot=2 Min=0 Max=100 Int=20 Size=10 Style=Bold Color=Blue Linear Gridlines Format=F1");
  e.AutoScale = true;
  e.Bold = false;
  e.ShowScale = false;
  e.Log = true;
  e.EveryDigit = true;
  e.Grid = false;
  plot.Curves[0].YMin = 1;
  ASSERT_EQ(plots::ApplyAxisEntries(plot, 2, e), TAxisField::None);
  EXPECT_EQ(plots::ModifyAxisMacroLine(plot, 2, 1, e),
            "ModifyAxis Y Plot=1 AutoScale Size=10 Style=None Color=Blue Log Ticks239 ShowScale=OFF");
}

TEST(ModifyAxisSteps, ItemsKeepTheirDataPosition) {
  TPlotRecord plot = SamplePlot(1);
  // a text item at x = 5 (the middle of the frame), one outside the frame, and an object
  TPlotTextItem inside;
  inside.Text = "mid";
  inside.Bounds = TPackedRect{250, 160, 270, 175};
  TPlotTextItem outside;
  outside.Text = "out";
  outside.Bounds = TPackedRect{20, 20, 40, 35};
  plot.TextItems = {inside, outside};
  TObjectItem line;
  line.Bounds = TPackedRect{250, 160, 300, 200};
  plot.ObjectItems = {line};
  plot.Curves[0].XMax = 20;  // 0..10 becomes 0..20
  plots::MapItemsToScales(plot, 0, 10, 0, 100);
  EXPECT_EQ(plot.TextItems[0].Bounds, (TPackedRect{175, 160, 195, 175}));  // the first quarter
  EXPECT_EQ(plot.TextItems[1].Bounds, outside.Bounds);
  EXPECT_EQ(plot.ObjectItems[0].Bounds, (TPackedRect{175, 160, 225, 200}));
}

class ModifyAxisDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    shell::StartEngineWithData();
    plot_ = SamplePlot();
  }
  void TearDown() override { results::SetModalDialogRunner(nullptr); }
  TPlotRecord plot_;
};

TEST_F(ModifyAxisDialogTest, RangeLogTicksAndFormatReachThePlot) {
  TModAxisDlg dialog(plot_, 1, 1);
  dialog.show();
  Type(Child<QLineEdit>(dialog, "MaxEdit"), "20");
  Type(Child<QLineEdit>(dialog, "IntervalEdit"), "4");
  Child<QCheckBox>(dialog, "GridBox")->setChecked(true);
  Type(Child<QLineEdit>(dialog, "MinorEdit"), "3");
  Child<QComboBox>(dialog, "StyleBox")->setCurrentIndex(2);  // exponential
  Child<QComboBox>(dialog, "DigitBox")->setCurrentIndex(2);
  Type(Child<QLineEdit>(dialog, "SizeEdit"), "14");
  Child<QCheckBox>(dialog, "ItalicCB")->setChecked(true);
  Child<QComboBox>(dialog, "ColorBox")->setCurrentIndex(2);
  dialog.OKBtnClick();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const TPlotCurve& c = plot_.Curves[0];
  EXPECT_EQ(c.XMax, 20);
  EXPECT_EQ(c.XInterval, 4);
  EXPECT_EQ(c.XIntervalCount, 5);
  EXPECT_EQ(c.XGrid, 1);
  EXPECT_EQ(c.XMinorTicks, 3);
  EXPECT_EQ(c.XStyle, 0);
  EXPECT_EQ(c.XDigits, 2);
  EXPECT_EQ(plot_.Curves[1].XMax, 20);  // the other line on the lower x scale follows
  EXPECT_EQ(plot_.Settings.LabelSize[1], 14);
  EXPECT_EQ(plot_.Settings.LabelStyle[1], 2);
  EXPECT_EQ(plot_.Settings.LabelColor[1], 2);
  // the y axis becomes a log scale from 1 to 1000
  TModAxisDlg logDialog(plot_, 1, 2);
  logDialog.show();
  Type(Child<QLineEdit>(logDialog, "MinEdit"), "1");
  Type(Child<QLineEdit>(logDialog, "MaxEdit"), "1000");
  Child<QRadioButton>(logDialog, "LogBox")->click();
  EXPECT_FALSE(Child<QRadioButton>(logDialog, "LinearBox")->isChecked());
  EXPECT_FALSE(Child<QLineEdit>(logDialog, "IntervalEdit")->isVisible());
  EXPECT_TRUE(Child<QCheckBox>(logDialog, "EveryDigitCB")->isVisible());
  logDialog.OKBtnClick();
  ASSERT_EQ(logDialog.result(), QDialog::Accepted);
  EXPECT_EQ(plot_.Curves[0].YLog, 1);
  EXPECT_EQ(plot_.Curves[0].YMin, 1);
  EXPECT_EQ(plot_.Curves[0].YMax, 1000);
  EXPECT_EQ(plot_.Curves[1].YLog, 1);
}

// Two legend items (the lines of both y axes), not yet measured, under an x scale made logarithmic: each
// keeps its own line and its place at the left of the frame, read on the linear scale it was put on.
TEST_F(ModifyAxisDialogTest, LegendItemsKeepTheirPlacesWhenTheXScaleBecomesLogarithmic) {
  plot_.Curves[1].YAxis = 2;
  TPlotTextItem eta, w;
  eta.Text = "eta_th";
  eta.LegendCurve = 1;
  eta.Bounds = TPackedRect{130, 72, 999, 999};  // x = 1 on the 0..10 scale
  w.Text = "W";
  w.LegendCurve = 2;
  w.Bounds = TPackedRect{130, 90, 999, 999};
  plot_.TextItems = {eta, w};
  TModAxisDlg dialog(plot_, 1, 1);
  dialog.show();
  Type(Child<QLineEdit>(dialog, "MinEdit"), "0.1");
  Child<QRadioButton>(dialog, "LogBox")->click();
  dialog.OKBtnClick();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(plot_.Curves[0].XLog, 1);
  const TPackedRect& a = plot_.TextItems[0].Bounds;
  const TPackedRect& b = plot_.TextItems[1].Bounds;
  // x = 1 on a log scale from 0.1 to 10: the middle of the frame
  EXPECT_EQ(a.Left, 250);
  EXPECT_EQ(b.Left, 250);
  EXPECT_EQ(a.Top, 72);
  EXPECT_EQ(b.Top, 90);
  EXPECT_EQ(a.Right, 999);
  EXPECT_EQ(b.Bottom, 999);
}

TEST_F(ModifyAxisDialogTest, BadEntriesStayInTheDialogMarked) {
  struct TCase {
    const char* Name;
    const char* Field;
    const char* Text;
    bool Log;
    const char* Marked;
  };
  const TCase cases[] = {
      {"a non-number in Maximum", "MaxEdit", "12a", false, "MaxEdit"},
      {"a log scale over a minimum of 0", "MaxEdit", "50", true, "MinEdit"},
      {"a non-number in Interval", "IntervalEdit", "two", false, "IntervalEdit"},
      {"a label size below 1", "SizeEdit", "0", false, "SizeEdit"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPlotRecord before = plot_;
    TModAxisDlg dialog(plot_, 1, 2);
    dialog.show();
    dialog.setResult(QDialog::Rejected);
    Type(Child<QLineEdit>(dialog, c.Field), QString::fromLatin1(c.Text));
    if (c.Log) Child<QRadioButton>(dialog, "LogBox")->click();
    dialog.OKBtnClick();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(IsMarkedRefused(Child<QLineEdit>(dialog, c.Marked)));
    EXPECT_EQ(Child<QLineEdit>(dialog, c.Marked)->selectedText(), Child<QLineEdit>(dialog, c.Marked)->text());
    EXPECT_EQ(plot_, before);
    // switching to another axis is refused too: the dialog stays on the left y axis
    EXPECT_FALSE(dialog.SwitchAxis(1));
    EXPECT_EQ(dialog.SelectedAxis(), 2);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "YAxis1B")->isChecked());
    dialog.reject();
    EXPECT_EQ(plot_, before);
  }
}

TEST_F(ModifyAxisDialogTest, CancelPutsThePlotBackAfterSwitchedAxes) {
  plot_.Curves[0].YGrid = 1;
  plot_.Curves[0].YMinorTicks = -2;  // grid lines per division, shown positive while the dialog is open
  const TPlotRecord before = plot_;
  TModAxisDlg dialog(plot_, 1, 1);
  dialog.show();
  Type(Child<QLineEdit>(dialog, "MaxEdit"), "50");
  Type(Child<QLineEdit>(dialog, "IntervalEdit"), "10");
  Child<QCheckBox>(dialog, "AutoRescaleCB")->setChecked(true);
  Child<QRadioButton>(dialog, "YAxis1B")->click();  // applies the x axis
  EXPECT_EQ(dialog.SelectedAxis(), 2);
  EXPECT_EQ(plot_.Curves[0].XMax, 50);
  EXPECT_EQ(Child<QPushButton>(dialog, "GridsorTicksC")->text(), "# Grids/Division");
  Type(Child<QLineEdit>(dialog, "SizeEdit"), "20");
  dialog.reject();
  EXPECT_EQ(plot_, before);
}

TEST_F(ModifyAxisDialogTest, SwitchingRecordsOneLineForTheAxisShownAtOK) {
  THeadlessMacroRecorder recorder;
  TMacroRecorder* previous = MacroRecorder();
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  TModAxisDlg dialog(plot_, 3, 1);
  dialog.show();
  Type(Child<QLineEdit>(dialog, "MaxEdit"), "30");
  EXPECT_TRUE(dialog.SwitchAxis(2));
  dialog.OKBtnClick();
  RecordingMacro = false;
  SetMacroRecorder(previous);
  ASSERT_EQ(recorder.Lines.size(), 1u);
  EXPECT_EQ(recorder.Lines[0].rfind("ModifyAxis Y Plot=3 Min=", 0), 0u) << recorder.Lines[0];
}

// The dialog reached from the Plot window and the menu, as the program wires it.
class ModifyAxisInWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    shell::StartEngineWithData();
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    plots::RegisterPlotCommands(registry_, area_);
    RegisterPlotEditCommands(registry_);
    PlotList = {SamplePlot(3)};
    PlotList[0].Curves[2].YAxis = 2;
    form_ = plots::PlotWindow();
    form_->SyncTabs();
    QApplication::processEvents();
  }
  void TearDown() override {
    results::SetModalDialogRunner(nullptr);
    delete area_;
    PlotList.clear();
    QApplication::processEvents();
  }
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  plots::TPlotForm* form_ = nullptr;
};

TEST_F(ModifyAxisInWindowTest, DoubleClicksOpenTheAxisUnderThePointer) {
  struct TCase {
    QPoint At;
    int Axis;
  };
  const TCase cases[] = {{{250, 270}, 1}, {{80, 150}, 2}, {{420, 150}, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Axis);
    int shown = -1;
    results::SetModalDialogRunner([&shown](QDialog& d) {
      auto* dialog = qobject_cast<TModAxisDlg*>(&d);
      if (dialog != nullptr) shown = dialog->SelectedAxis();
      d.reject();
      return static_cast<int>(QDialog::Rejected);
    });
    QTest::mouseDClick(form_, Qt::LeftButton, {}, c.At);
    EXPECT_EQ(shown, c.Axis);
  }
}

TEST_F(ModifyAxisInWindowTest, MenuCommandChangesTheShownPlotWithOneUndoStep) {
  results::SetModalDialogRunner([](QDialog& d) {
    auto* dialog = qobject_cast<TModAxisDlg*>(&d);
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    EXPECT_EQ(dialog->SelectedAxis(), 1);
    Type(dialog->findChild<QLineEdit*>(QStringLiteral("MaxEdit")), "40");
    Type(dialog->findChild<QLineEdit*>(QStringLiteral("IntervalEdit")), "8");
    dialog->OKBtnClick();
    return dialog->result();
  });
  const TPlotRecord before = PlotList[0];
  ASSERT_TRUE(registry_.Trigger("Plots.ModifyAxes"));
  EXPECT_EQ(PlotList[0].Curves[0].XMax, 40);
  form_->Undo().undo();
  EXPECT_EQ(PlotList[0], before);
}

}  // namespace
}  // namespace qor::plot_dialogs
