// The Modify Plot dialog: plot-line legends, the spline condition, deleting lines, the x-y exchange,
// and the dialog offscreen (line kind, symbol and colour, carrying changes to the other selected lines,
// the frame size, the data source of a line, Cancel), and as the Plot window opens it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "commands/command_registry.h"
#include "core/display_helpers.h"
#include "core/macro_recording.h"
#include "driver/models/plot_modify.h"
#include "platform/headless.h"
#include "plot_dialogs/auto_plot_data_dialog.h"
#include "plot_dialogs/modify_plot_dialog.h"
#include "plot_dialogs/plot_dialog_widgets.h"
#include "plot_dialogs/plot_edit_commands.h"
#include "plot_item_test_support.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "core/program_settings.h"
#include "core/settings.h"

namespace qor::plot_dialogs {
namespace {

using namespace testing;

TEST(ModifyPlotSteps, PlotLineLegends) {
  const TUnitSettings saved = UnitSettings;
  UnitSettings = TUnitSettings{};  // SI, C, kPa, kJ, mass
  struct TCase {
    const char* Name;
    std::int16_t Number, TableKind;
    std::uint8_t Kind;
    std::int16_t XAxis, YAxis;
    std::int32_t TableNumber;
    Extended Mark;
    const char* Expected;
  };
  const TCase cases[] = {
      {"table curve", 3, 1, 0, 1, 1, 1, 0, "3.  T vs s"},
      {"polynomial fit of it", 4, 1 - 1000, 0, 1, 1, 1, 0, "4.  Poly fit of T vs s"},
      {"right and upper scales", 2, 2, 0, 2, 2, 1, 0, "2.  T (Y2) vs s (X2)"},
      {"integral run", 1, 4, 0, 1, 1, 3, 0, "1.  T vs s   (Run=3)"},
      {"integral without a run", 1, 4, 0, 1, 1, 32766, 0, "1.  T vs s"},
      {"colour bands of a Lookup table", 5, 2, 5, 1, 1, 1, 0, "Contour plot of Lookup table"},
      {"saturated liquid", 1, -11, 0, 1, 1, 0, 0, "1.  Saturated liquid line"},
      {"saturation of a psychrometric chart", 1, -51, 0, 1, 1, 0, 0, "1.  Saturation line"},
      {"isotherm of a P-v plot", 2, -33, 0, 1, 1, 0, 300, "2.  T=300 [C]"},
      {"wet bulb line", 3, -53, 0, 1, 1, 0, 20, "3.  Wetbulb=20 [C]"},
      {"user fit of an isentrope", 6, -26 - 5000, 0, 1, 1, 0, 1.5L, "6.  User fit of s=1.500 [kJ/kg-K]"},
      {"quality line", 2, -14, 0, 1, 1, 0, 0.25L, "2.  x=0.25"},
      {"unknown code", 7, -77, 0, 1, 1, 0, 0, "7.  "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotCurve curve;
    curve.CurveNumber = c.Number;
    curve.TableKind = c.TableKind;
    curve.Kind = c.Kind;
    curve.XAxis = c.XAxis;
    curve.YAxis = c.YAxis;
    curve.TableNumber = c.TableNumber;
    curve.CurveMark = c.Mark;
    curve.XName = "s";
    curve.YName = "T";
    EXPECT_EQ(plots::PlotLineLegend(&curve), c.Expected);
  }
  EXPECT_EQ(plots::PlotLineLegend(nullptr), "");
  // English mass units mark the pound-mass subscript
  UnitSettings.UnitSystem = 1;
  TNumberFormat format;
  EXPECT_EQ(plots::PropertyAxisUnits(5, format), " [Btu/lb\\dm\\-R]");
  EXPECT_EQ(format.Digits, 3);
  EXPECT_EQ(plots::PropertyAxisUnits(2, format), " [psia]");
  UnitSettings = saved;
}

TEST(ModifyPlotSteps, SplineNeedsThreePointsSteppingOneWay) {
  struct TCase {
    const char* Name;
    std::vector<Extended> X;
    bool Expected;
  };
  const TCase cases[] = {
      {"rising", {1, 2, 3}, true},
      {"falling", {3, 2, 1}, true},
      {"two points", {1, 2}, false},
      {"first two equal", {1, 1, 2}, false},
      {"turning back", {1, 3, 2}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotCurve curve;
    curve.XValues = c.X;
    curve.YValues = c.X;
    curve.PointCount = static_cast<std::int16_t>(c.X.size());
    EXPECT_EQ(plots::CanSmoothIt(curve), c.Expected);
  }
}

TEST(ModifyPlotSteps, DeletingLinesTakesTheirLegendsAndChecksTheSides) {
  TPlotRecord plot = SamplePlot(3);
  std::vector<TPlotCurve> deleted;
  std::vector<TPlotTextItem> removed;
  plots::DeletePlotLines(plot, {2}, deleted, removed);
  ASSERT_EQ(plot.Curves.size(), 2u);
  EXPECT_EQ(plot.Curves[1].YName, "y3");
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].Text, "line 2");
  ASSERT_EQ(plot.TextItems.size(), 4u);
  EXPECT_EQ(plot.TextItems[3].Text, "line 3");
  EXPECT_EQ(plot.TextItems[3].LegendCurve, 2);
  // two lines at once are taken from the last to the first
  plot = SamplePlot(3);
  deleted.clear();
  plots::DeletePlotLines(plot, {1, 3}, deleted, removed);
  ASSERT_EQ(plot.Curves.size(), 1u);
  EXPECT_EQ(plot.Curves[0].YName, "y2");
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[0].YName, "y3");
  // the only line of the right scale takes the y2 title with it
  plot = SamplePlot(2);
  plot.Curves[1].YAxis = 2;
  TPlotTextItem y2Title;
  y2Title.TitleOf = 3;
  y2Title.Text = "y2";
  plot.TextItems.push_back(y2Title);
  removed.clear();
  plots::DeletePlotLines(plot, {2}, deleted, removed);
  for (const TPlotTextItem& t : plot.TextItems) EXPECT_NE(t.TitleOf, 3);
  // deleting the first line when the other is on the upper x scale puts that one below
  plot = SamplePlot(2);
  plot.Curves[1].XAxis = 2;
  plot.Settings.LabelOffset[0] = 5;
  plots::DeletePlotLines(plot, {1}, deleted, removed);
  EXPECT_EQ(plot.Curves[0].XAxis, 1);
  EXPECT_EQ(plot.Settings.LabelOffset[0], 0);
}

TEST(ModifyPlotSteps, ExchangeSwapsAxesTitlesAndMirrorsItems) {
  TPlotRecord plot = SamplePlot(1);
  plot.Curves[0].YStyle = StyleHidden;
  plot.Curves[0].XMax = 10;
  plot.Curves[0].YMax = 100;
  // a horizontal item at 20 % of the width and 90 % of the height of the frame 100..400 by 60..260
  TPlotTextItem note;
  note.Text = "ab";
  note.Size = 16;
  note.Bounds = TPackedRect{160, 240, 180, 256};
  plot.TextItems.push_back(note);
  const TPackedRect legend = plot.TextItems[2].Bounds;
  ASSERT_TRUE(plots::ExchangeXY(plot));
  EXPECT_EQ(plot.TextItems[0].Text, "y");
  EXPECT_EQ(plot.TextItems[1].Text, "x");
  EXPECT_EQ(plot.Curves[0].XMax, 100);
  EXPECT_EQ(plot.Curves[0].YMax, 10);
  EXPECT_EQ(plot.Curves[0].XValues[2], 2);  // y = x: the values trade places
  EXPECT_EQ(plot.Curves[0].XStyle, StyleHidden);
  EXPECT_EQ(plot.Curves[0].YStyle, StyleHidden);
  // 10 % of the width and 80 % of the height, then turned vertical
  const TPlotTextItem& moved = plot.TextItems.back();
  EXPECT_EQ(moved.Orientation, 1);
  EXPECT_EQ(moved.Bounds.Left, 100 + 30 - ScreenLineHeight);
  EXPECT_EQ(moved.Bounds.Top, 60 + 160 - ScreenCharWidth * 2);
  EXPECT_NE(plot.TextItems[2].Bounds, legend);  // the legend inside the frame is mirrored too
  TPlotRecord bare;
  bare.Curves.resize(1);
  EXPECT_FALSE(plots::ExchangeXY(bare));
}

class ModifyPlotDialogTest : public ::testing::Test, public ParametricTableFixture {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    saved_ = UnitSettings;
    UnitSettings.UnitSystem = 1;  // English: sizes in inches
    plot_ = SamplePlot(3);
    plot_.Curves[0].Symbol = 4;
    plot_.Curves[1].Symbol = 7;
  }
  void TearDown() override {
    UnitSettings = saved_;
    results::SetModalDialogRunner(nullptr);
    ReleaseTables();
  }
  platform::HeadlessState* headless_ = nullptr;
  TUnitSettings saved_;
  TPlotRecord plot_;
};

TEST_F(ModifyPlotDialogTest, LineKindSymbolColourAndTheOtherSelectedLines) {
  TModPlot dialog(plot_, 1);
  auto* list = Child<QListWidget>(dialog, "PlotListBox");
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "1.  y1 vs x");
  EXPECT_EQ(dialog.ShownLine(), 2);  // the last line is shown first
  // line 3 alone: kind, symbol and colour
  Child<QComboBox>(dialog, "LineBox")->setCurrentIndex(4);
  Child<QComboBox>(dialog, "SymbolBox")->setCurrentIndex(5);
  Child<QComboBox>(dialog, "ColorBox")->setCurrentIndex(6);
  ASSERT_TRUE(dialog.ApplyClick());
  EXPECT_EQ(plot_.Curves[2].LineCode, 4);
  EXPECT_EQ(plot_.Curves[2].Symbol, 5);
  EXPECT_EQ(plot_.Curves[2].Color, 6);
  // lines 1 and 2 together, line 2 shown: only the colour changes, so line 1 keeps its symbol
  dialog.SelectLines({1, 2});
  EXPECT_EQ(dialog.ShownLine(), 1);
  EXPECT_FALSE(Child<QRadioButton>(dialog, "X1B")->parentWidget()->isEnabled());
  Child<QComboBox>(dialog, "ColorBox")->setCurrentIndex(9);
  ASSERT_TRUE(dialog.ApplyClick());
  EXPECT_EQ(plot_.Curves[1].Color, 9);
  EXPECT_EQ(plot_.Curves[0].Color, 9);
  EXPECT_EQ(plot_.Curves[0].Symbol, 4);
  EXPECT_EQ(plot_.Curves[1].Symbol, 7);
  // a bar symbol turns the line off
  Child<QComboBox>(dialog, "SymbolBox")->setCurrentIndex(16);
  EXPECT_EQ(Child<QComboBox>(dialog, "LineBox")->currentIndex(), 0);
}

TEST_F(ModifyPlotDialogTest, CancelAfterApplyDeleteAndExchangeRestoresThePlot) {
  const TPlotRecord before = plot_;
  TModPlot dialog(plot_, 1);
  dialog.SelectLines({2});
  dialog.DeleteClick();
  ASSERT_EQ(plot_.Curves.size(), 2u);
  EXPECT_EQ(Child<QListWidget>(dialog, "PlotListBox")->item(1)->text(), "2.  y3 vs x");
  Child<QCheckBox>(dialog, "ExchangeCB")->setChecked(true);
  Child<QComboBox>(dialog, "ColorBox")->setCurrentIndex(3);
  Type(Child<QLineEdit>(dialog, "TitleEdit"), "Renamed");
  ASSERT_TRUE(dialog.ApplyClick());
  EXPECT_EQ(plot_.TextItems[0].Text, "y");
  dialog.reject();
  EXPECT_EQ(plot_, before);
}

TEST_F(ModifyPlotDialogTest, ExchangeAppliedTwiceGoesBackButOKExchangesOnce) {
  const TPlotRecord before = plot_;
  {
    TModPlot dialog(plot_, 1);
    auto* exchange = Child<QCheckBox>(dialog, "ExchangeCB");
    exchange->setChecked(true);
    ASSERT_TRUE(dialog.ApplyClick());
    EXPECT_EQ(plot_.Curves[0].XMax, 100);
    exchange->setChecked(false);
    ASSERT_TRUE(dialog.ApplyClick());
    EXPECT_EQ(plot_.Curves, before.Curves);
    dialog.reject();
  }
  TModPlot dialog(plot_, 1);
  auto* exchange = Child<QCheckBox>(dialog, "ExchangeCB");
  exchange->setChecked(true);
  ASSERT_TRUE(dialog.ApplyClick());
  exchange->setChecked(false);
  dialog.OKBtnClick();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(plot_.Curves[0].XMax, 100);
  EXPECT_EQ(plot_.TextItems[0].Text, "y");
  // with a right scale the exchange is not offered
  TPlotRecord twoScales = SamplePlot(2);
  twoScales.Curves[1].YAxis = 2;
  TModPlot other(twoScales, 1);
  EXPECT_FALSE(Child<QCheckBox>(other, "ExchangeCB")->isEnabled());
}

TEST_F(ModifyPlotDialogTest, FrameSizeRefusedUnlessLargeEnough) {
  struct TCase {
    const char* Width;
    bool Accepted;
  };
  const TCase cases[] = {{"0.5", false}, {"wide", false}, {"", false}, {"0.6", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    TPlotRecord plot = SamplePlot(2);
    const TPlotRecord before = plot;
    TModPlot dialog(plot, 1);
    dialog.show();
    Child<QComboBox>(dialog, "ColorBox")->setCurrentIndex(5);
    Type(Child<QLineEdit>(dialog, "WidthEdit"), QString::fromLatin1(c.Width));
    EXPECT_EQ(dialog.ApplyClick(), c.Accepted);
    if (c.Accepted) {
      // 0.6 in shown is 0.6 x 0.875 in on the screen at 96 pixels per inch
      EXPECT_EQ(plot.Settings.Frame.Right, 100 + 50);
      // OK records the size while a macro is recorded
      THeadlessMacroRecorder recorder;
      TMacroRecorder* previous = MacroRecorder();
      SetMacroRecorder(&recorder);
      RecordingMacro = true;
      dialog.OKBtnClick();
      RecordingMacro = false;
      SetMacroRecorder(previous);
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(recorder.Lines, std::vector<std::string>{"ModifyPlot 1 Width=0.6 in Height=2.38 in"});
    } else {
      EXPECT_TRUE(IsMarkedRefused(Child<QLineEdit>(dialog, "WidthEdit")));
      EXPECT_EQ(plot, before);
      dialog.OKBtnClick();
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(dialog.isVisible());
    }
  }
  // in SI a frame 300 pixels wide shows 9.1 cm
  UnitSettings.UnitSystem = 0;
  TModPlot dialog(plot_, 1);
  EXPECT_EQ(Child<QLineEdit>(dialog, "WidthEdit")->text(), "9.1");
}

TEST_F(ModifyPlotDialogTest, DataSourceChangesRebuildAtApplyAndGoBackOtherwise) {
  MakeTable({{1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}, {-1, -2, -3, -4, -5, -6}});
  TPlotRecord plot = SamplePlot(3);
  for (std::size_t k = 0; k < 3; ++k) {
    TPlotCurve& c = plot.Curves[k];
    c.AutoUpdate = 1;
    c.XColumn = static_cast<std::int16_t>(vars_[0]);
    c.YColumn = static_cast<std::int16_t>(vars_[k == 2 ? 2 : 1]);
    c.FirstRow = 1;
    c.LastRow = 6;
  }
  const TPlotRecord before = plot;
  // the data dialog asks for rows 2 to 4
  const auto rows2to4 = [](QDialog& d) {
    auto* dialog = qobject_cast<THotWirePropDlg*>(&d);
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    dialog->findChild<QSpinBox*>(QStringLiteral("SpinFirst"))->setValue(2);
    dialog->findChild<QSpinBox*>(QStringLiteral("SpinLast"))->setValue(4);
    dialog->OKBtnClick();
    return dialog->result();
  };
  results::SetModalDialogRunner(rows2to4);
  {
    TModPlot dialog(plot, 1);
    dialog.SelectLines({1});
    dialog.HotWirePropsBClick();
    EXPECT_EQ(plot.Curves[0].FirstRow, 2);
    // another line clicked before Apply: the rows go back
    dialog.SelectLines({2});
    EXPECT_EQ(plot.Curves[0].FirstRow, 1);
    EXPECT_EQ(plot.Curves[0].PointCount, 11);
    dialog.SelectLines({1});
    dialog.HotWirePropsBClick();
    ASSERT_TRUE(dialog.ApplyClick());
    EXPECT_EQ(plot.Curves[0].PointCount, 3);
    EXPECT_EQ(plot.Curves[0].XValues, (std::vector<Extended>{2, 3, 4}));
    EXPECT_EQ(plot.Curves[0].YValues, (std::vector<Extended>{20, 30, 40}));
    dialog.reject();
    EXPECT_EQ(plot, before);
  }
  {
    // three lines of the table, line 3 shown: the other two follow at once with their own columns,
    // the shown one at Apply
    TModPlot dialog(plot, 1);
    dialog.SelectLines({1, 2, 3});
    ASSERT_EQ(dialog.ShownLine(), 2);
    dialog.HotWirePropsBClick();
    EXPECT_EQ(plot.Curves[0].YValues, (std::vector<Extended>{20, 30, 40}));
    EXPECT_EQ(plot.Curves[1].YValues, (std::vector<Extended>{20, 30, 40}));
    EXPECT_EQ(plot.Curves[2].PointCount, 11);
    ASSERT_TRUE(dialog.ApplyClick());
    EXPECT_EQ(plot.Curves[2].YValues, (std::vector<Extended>{-2, -3, -4}));
    dialog.reject();
  }
  // a column gone from the table: message 482, the line's automatic update is off, the dialog stays
  TModPlot dialog(plot, 1);
  dialog.show();
  dialog.SelectLines({1});
  dialog.HotWirePropsBClick();
  for (TTableColumn* c = table_->FirstColumn.get(); c != nullptr; c = c->Next.get())
    if (c->VarNo == vars_[1]) c->VarNo = 999;
  headless_->boxes.clear();
  dialog.OKBtnClick();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "The data needed to update the plot could not be found.  Sorry...");
  EXPECT_EQ(plot.Curves[0].AutoUpdate, 0);
  EXPECT_FALSE(Child<QCheckBox>(dialog, "AutoUpdateCB")->isChecked());
  EXPECT_EQ(plot.Curves[0].XValues, before.Curves[0].XValues);
}

class ModifyPlotInWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    shell::StartEngineWithData();
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    plots::RegisterPlotCommands(registry_, area_);
    RegisterPlotEditCommands(registry_);
    PlotList = {SamplePlot(2), SamplePlot(2)};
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

TEST_F(ModifyPlotInWindowTest, DoubleClickInTheFrameAndDeletingEveryLine) {
  // a double click in the frame opens the dialog; the title and a colour are kept with one undo step
  results::SetModalDialogRunner([](QDialog& d) {
    auto* dialog = qobject_cast<TModPlot*>(&d);
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    Type(dialog->findChild<QLineEdit*>(QStringLiteral("TitleEdit")), "Pressure");
    dialog->findChild<QComboBox*>(QStringLiteral("ColorBox"))->setCurrentIndex(4);
    dialog->OKBtnClick();
    return dialog->result();
  });
  const TPlotRecord before = PlotList[0];
  QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(250, 200));
  EXPECT_EQ(PlotList[0].Caption, "Pressure");
  EXPECT_EQ(PlotList[0].Curves[1].Color, 4);
  EXPECT_EQ(form_->Tabs()->tabText(0), "Pressure");
  form_->Undo().undo();
  EXPECT_EQ(PlotList[0], before);
  // every line deleted and OK: the plot is released
  results::SetModalDialogRunner([](QDialog& d) {
    auto* dialog = qobject_cast<TModPlot*>(&d);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    dialog->SelectLines({1, 2});
    dialog->DeleteClick();
    dialog->OKBtnClick();
    return dialog->result();
  });
  ASSERT_TRUE(registry_.Trigger("Plots.Modify"));
  EXPECT_EQ(PlotList.size(), 1u);
}

}  // namespace
}  // namespace qor::plot_dialogs
