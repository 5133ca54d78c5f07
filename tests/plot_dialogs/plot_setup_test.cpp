// The New Plot and Overlay Plot dialog: the scales it proposes, the curves it makes from table columns
// (driven offscreen through its boxes and buttons), what Cancel leaves behind, and the refused entries
// that keep it open with the offending box marked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/models/plot_painting.h"
#include "driver/models/plot_setup.h"
#include "plot_dialogs/plot_setup_commands.h"
#include "plot_dialogs/plot_setup_dialog.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"
#include "window_kit/painter_canvas.h"

namespace qor::plot_dialogs {
namespace {

// A painter target that notes where each text is drawn and how high it is.
class TTextPlaces : public TPainterCanvas {
 public:
  // One text as drawn. Top + Height is its lower edge, since y grows downwards.
  struct TPlace {
    std::string Text;
    std::int32_t Top = 0, Height = 0;
  };
  explicit TTextPlaces(QPainter& painter) : TPainterCanvas(painter, {.Aliased = true}) {}
  using TPainterCanvas::Text;
  // Notes the place and then draws as usual, so the picture is unchanged. The using line above
  // keeps any other Text overloads of the base visible, which this override would otherwise hide.
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override {
    Places.push_back({text, y, TextHeight(text)});
    TPainterCanvas::Text(x, y, text, color);
  }
  std::vector<TPlace> Places;
};

using plots::TScaleProposal;

// ---- Proposed scales -------------------------------------------------------------------------------

TEST(PlotSetupScale, ProposalsForDataRanges) {
  // One data range with the scale expected from ScaleOfRange: its two ends, the number of
  // intervals and the decimals shown.
  struct TCase {
    const char* Name;
    Extended Min, Max;
    bool Log;
    Extended ScaleMin, ScaleMax;
    int Intervals, Digits;
  };
  // Linear ends move out to whole steps: -3.2 to 47.5 becomes -10 to 50, six steps of 10, and 1234
  // to 5678 becomes 1000 to 6000, five of 1000. Logarithmic ends move out to powers of ten, so 3
  // to 450 becomes 1 to 1000.
  const TCase cases[] = {
      {"0.3 to 9.2", 0.3L, 9.2L, false, 0, 10, 5, 1},
      {"0.37 to 8.2", 0.37L, 8.2L, false, 0, 9, 9, 1},
      {"-3.2 to 47.5", -3.2L, 47.5L, false, -10, 50, 6, 0},
      {"1234 to 5678", 1234, 5678, false, 1000, 6000, 5, 0},
      {"0.012 to 0.093: trimming raises the minimum", 0.012L, 0.093L, false, 0.01L, 0.1L, 9, 3},
      {"2 to 2.0000001: the data values stay", 2, 2.0000001L, false, 2, 2.0000001L, 5, 4},
      {"log 3 to 450", 3, 450, true, 1, 1000, 5, 0},
      {"log 0.05 to 20", 0.05L, 20, true, 0.01L, 100, 5, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TScaleProposal p = plots::ScaleOfRange(c.Min, c.Max, c.Log, TNumberFormat{StyleFixed, 3});
    EXPECT_FALSE(p.NoData);
    // The tolerance grows with the expected value but never falls below 1E-9, so an expected 0
    // works too. For the range 2 to 2.0000001 it is about 3E-9, still far finer than the range
    // itself.
    EXPECT_NEAR(static_cast<double>(p.Min), static_cast<double>(c.ScaleMin), 1E-9 * (1 + std::fabs(static_cast<double>(c.ScaleMin))));
    EXPECT_NEAR(static_cast<double>(p.Max), static_cast<double>(c.ScaleMax), 1E-9 * (1 + std::fabs(static_cast<double>(c.ScaleMax))));
    EXPECT_EQ(p.IntervalCount, c.Intervals);
    EXPECT_EQ(p.Digits, c.Digits);
  }
  // A logarithmic axis over data that reach 0 starts at the first power of ten not above 1E-99.
  const TScaleProposal zero = plots::ScaleOfRange(0, 50, true, TNumberFormat{});
  EXPECT_LE(zero.Min, 1E-99L);
  // Together the two bounds leave room for a tiny positive start but not for 0, which has no
  // logarithm.
  EXPECT_GT(zero.Min, 1E-101L);
  // No data at all.
  EXPECT_TRUE(plots::ScaleOfRange(NoValue, -NoValue, false, TNumberFormat{}).NoData);
}

TEST(PlotSetupTexts, UnitsMarkupAndMacroColourNames) {
  struct TCase {
    const char* Units;
    const char* Marked;
  };
  const TCase cases[] = {
      {"m^2/s", "m\\u2\\/s"}, {"kJ/kg", "kJ/kg"}, {"[m^2]", "[m\\u2\\]"}, {"x_1 y", "x\\d1\\ y"}, {"m^2^3", "m\\u2\\u3"},
  };
  for (const TCase& c : cases) EXPECT_EQ(plots::UnitsMarkup(c.Units), c.Marked) << c.Units;
  EXPECT_EQ(plots::ColorNameOfIndex(0), "Black");
  EXPECT_EQ(plots::ColorNameOfIndex(2), "Red");
  EXPECT_EQ(plots::ColorNameOfIndex(15), "ltGray");
  // An index outside the colour list falls back to the name of index 0.
  EXPECT_EQ(plots::ColorNameOfIndex(99), "Black");
}

// ---- The dialog on a Parametric table ------------------------------------------------------------

class PlotSetupDialogTest : public ::testing::Test {
 protected:
  // Builds a fresh problem with one Parametric table of 20 runs and six columns. The old tables
  // and model go first, then the variables are made, and only then the table whose columns refer
  // to them.
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    PlotList.clear();
    PlotCount = 0;
    CurrentPlotNumber = 1;
    area_ = new QMdiArea;
    area_->resize(900, 700);
    plots::RegisterPlotCommands(registry_, area_);
    // x, y1 = x^2, y2 = 100 - x, an empty column, a column with a zero in run 7 and a string column.
    const char* names[] = {"x", "y1", "y2", "empty", "z", "label"};
    // vars_ keeps the variable numbers because Set finds a column by its variable, not by its
    // place.
    for (int i = 0; i < 6; ++i) {
      vars_[i] = AppendVariable(*MainModule, names[i]);
      ParametricColumnVars[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(vars_[i]);
    }
    MainModule->Variable(vars_[1])->Units = "m^2";
    MainModule->Variable(vars_[5])->IsString = 1;
    TTableForm* form = NewTable(TableParametric, 20, 6);
    ASSERT_NE(form, nullptr);
    // Columns 3 and 5 are deliberately not filled: the tests count on "empty" having no data. The
    // zero in run 7 of z is there for the logarithmic axis.
    for (int run = 1; run <= 20; ++run) {
      Set(0, run, run);
      Set(1, run, static_cast<Extended>(run) * run);
      Set(2, run, 100 - run);
      Set(4, run, run == 7 ? 0 : run);
    }
    FirstRun = 1;
    LastRun = 20;
  }
  // The runner and recorder of a finished test refer to its locals, so they are unhooked before
  // anything else is taken down. The area is deleted while the plots and tables still exist.
  void TearDown() override {
    results::SetModalDialogRunner(nullptr);
    SetMacroRecorder(nullptr);
    RecordingMacro = false;
    delete area_;
    PlotList.clear();
    PlotCount = 0;
    DisposeAllTableWindows();
    ReleaseProblemModel();
    QApplication::processEvents();
  }
  // Writes one cell, with column counted from 0 and run from 1. The column is looked up by
  // variable number, so vars_ and the table must be in place; a variable without a column changes
  // nothing.
  void Set(int column, int run, Extended value) {
    for (TTableColumn* c = TableForm(TableParametric)->FirstColumn; c != nullptr; c = c->Next.get())
      if (c->VarNo == vars_[column]) c->Values[static_cast<std::size_t>(run)] = value;
  }
  template <typename T>
  static T* Find(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    // A missing box is reported by name. ASSERT cannot be used here because it returns without a
    // value, which only a void function allows.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Selects rows of the y list, counted from 0, one after the other. It adds to what is already
  // selected and clears nothing.
  static void ChooseY(QDialog& d, std::initializer_list<int> rows) {
    auto* list = Find<QListWidget>(d, "ListBoxY");
    for (int r : rows) list->item(r)->setSelected(true);
  }
  static void ClickOK(QDialog& d) { Find<QPushButton>(d, "OKBtn")->click(); }
  // The texts of the message boxes in the order they came, from the last time the headless list
  // was cleared.
  std::vector<std::string> MessagesShown() const {
    std::vector<std::string> texts;
    for (const auto& box : headless_->boxes) texts.push_back(box.text);
    return texts;
  }

  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  std::int32_t vars_[6] = {};
};

TEST_F(PlotSetupDialogTest, NewPlotWithTwoYColumnsThenARightScaleOverlay) {
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  int asked = 0;
  results::SetModalDialogRunner([&](QDialog& d) {
    // The same runner serves two dialogs: clicking OK in the setup dialog opens a text question
    // for the y title, which arrives here as a nested call. The type tells them apart, and asked
    // proves the question came once.
    if (auto* query = qobject_cast<QInputDialog*>(&d)) {
      ++asked;
      // With two y columns the proposed title joins both names, as neither one alone would
      // describe the axis.
      EXPECT_EQ(query->textValue().toStdString(), "y1,  y2");
      query->setTextValue(QStringLiteral("Both curves"));
      return static_cast<int>(QDialog::Accepted);
    }
    EXPECT_EQ(d.windowTitle().toStdString(), "New Plot Setup");
    // The proposal for x (1 to 20) is written as soon as the dialog opens, in the automatic format of
    // four significant digits of the largest value.
    EXPECT_EQ(Find<QLineEdit>(d, "MinXV")->text().toStdString(), "0.00");
    EXPECT_EQ(Find<QLineEdit>(d, "MaxXV")->text().toStdString(), "20.00");
    // The proposed x scale runs from 0 to 20 in five steps of 4.
    EXPECT_EQ(Find<QLineEdit>(d, "IntervalVX")->text().toStdString(), "4.00");
    ChooseY(d, {1, 2});
    // Two y columns offer and choose "Auto" symbols and colours.
    EXPECT_EQ(Find<QComboBox>(d, "SymbolBox")->currentText().toStdString(), "Auto");
    EXPECT_EQ(Find<QComboBox>(d, "ColorBox")->currentText().toStdString(), "Auto");
    EXPECT_EQ(Find<QLineEdit>(d, "MinYV")->text().toStdString(), "0.0");
    // The scale has to hold both columns: y1 reaches 20 * 20 = 400, while y2 stays below 100. With
    // 400 as the largest value, four digits leave one decimal.
    EXPECT_EQ(Find<QLineEdit>(d, "MaxYV")->text().toStdString(), "400.0");
    ClickOK(d);
    // The result is the dialog's own, so a refused OK would leave it at 0 and make RunNewPlot fail
    // below.
    return d.result();
  });
  ASSERT_TRUE(RunNewPlot(area_, false));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(PlotList.size(), 1u);
  const TPlotRecord& plot = PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 2u);
  // Curve numbers and automatic symbols count from 1 but colours from 0, hence k + 1 for the first
  // two and plain k for the colour.
  for (int k = 0; k < 2; ++k) {
    const TPlotCurve& c = plot.Curves[static_cast<std::size_t>(k)];
    SCOPED_TRACE(k);
    EXPECT_EQ(c.CurveNumber, k + 1);
    EXPECT_EQ(c.Symbol, k + 1);
    EXPECT_EQ(c.Color, k);
    EXPECT_EQ(c.PointCount, 20);
    EXPECT_EQ(c.FirstRow, 1);
    EXPECT_EQ(c.LastRow, 20);
    EXPECT_EQ(c.TableKind, TableParametric);
    EXPECT_EQ(c.TableNumber, 1);
    EXPECT_EQ(c.YAxis, 1);
    EXPECT_EQ(c.XValues.size(), 20u);
    EXPECT_EQ(c.XMin, 0);
    EXPECT_EQ(c.XMax, 20);
    EXPECT_EQ(c.YMin, 0);
    EXPECT_EQ(c.YMax, 400);
  }
  // The second curve shares the first one's scale, its interval count included.
  EXPECT_EQ(plot.Curves[1].YIntervalCount, plot.Curves[0].YIntervalCount);
  // Eight steps of 50 from 0 to 400.
  EXPECT_EQ(plot.Curves[0].YIntervalCount, 8);
  // Index 19 is run 20, where y1 is 400; index 0 is run 1, where y2 is 100 - 1 = 99.
  EXPECT_EQ(plot.Curves[0].YValues[19], 400);
  EXPECT_EQ(plot.Curves[1].YValues[0], 99);
  // The titles: the x title bold below the frame, the y title vertical left of it with the label typed.
  ASSERT_GE(plot.TextItems.size(), 2u);
  // TitleOf tells which axis a text belongs to: 1 is the x axis, 2 the left y axis and 3, further
  // down, the right one.
  EXPECT_EQ(plot.TextItems[0].TitleOf, 1);
  EXPECT_EQ(plot.TextItems[0].Style, 1);
  {
    // Drawn as a picture at 200 dpi, the x title lies wholly below the tick labels of the x scale.
    TPlotRecord drawn = plot;
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    // Drawing coordinates are 96 to the inch, so this factor makes the 1600 by 1200 pixels an area
    // of 768 by 576 units.
    painter.scale(200.0 / 96, 200.0 / 96);
    TTextPlaces target(painter);
    plots::TPlotDrawOptions options;
    options.CopyDrawing = true;
    // A copy of the record is drawn because plot is constant here. The frame is read from that
    // copy afterwards, so it is the one the texts were placed by.
    plots::DisplayPlot(target, drawn, options);
    const std::int32_t frameBottom = drawn.Settings.Frame.Bottom;
    // Starting values for a maximum and a minimum: 0 shows that no label was found, and 1 << 20
    // lies below any text on this picture.
    std::int32_t labelsBottom = 0, titleTop = 1 << 20;
    for (const TTextPlaces::TPlace& t : target.Places) {
      // Texts that start above the lower edge of the frame are not part of the x axis.
      if (t.Top < frameBottom) continue;
      // A text made only of digits and points is a tick label; anything else below the frame
      // counts as the title.
      if (t.Text.find_first_not_of("0123456789.") == std::string::npos) labelsBottom = std::max(labelsBottom, t.Top + t.Height);
      else titleTop = std::min(titleTop, t.Top);
    }
    ASSERT_GT(labelsBottom, 0);
    EXPECT_GE(titleTop, labelsBottom);
  }
  EXPECT_EQ(plot.TextItems[1].TitleOf, 2);
  EXPECT_EQ(plot.TextItems[1].Orientation, 1);
  EXPECT_EQ(plot.TextItems[1].Text, "Both curves");
  ASSERT_EQ(recorder.Lines.size(), 2u);
  // A recorded line carries one curve, so the two y columns give a NewPlot line and then an
  // OverlayPlot line on the same plot.
  EXPECT_EQ(recorder.Lines[0], "NewPlot  Table=PAR1  X=x  Y=y1  Rows=1..20  Line=1  Symbol=1  Color=0");
  EXPECT_EQ(recorder.Lines[1], "OverlayPlot 1 Table=PAR1  X=x  Y=y2  Rows=1..20  Line=1  Symbol=2  Color=Blue");
  // Emptied so that the count further down covers the overlay alone.
  recorder.Lines.clear();
  // The plot is shown in the Plot window.
  plots::TPlotForm* form = plots::PlotWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Tabs()->count(), 1);

  // An overlay of y2 on a new right scale.
  results::SetModalDialogRunner([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Setup Overlay on Plot 1");
    // The lower x scale exists: shown, not proposed, and read-only.
    EXPECT_FALSE(Find<QLineEdit>(d, "MinXV")->isEnabled());
    auto* scale = Find<QComboBox>(d, "YScaleBox");
    scale->setCurrentIndex(1);
    // Qt sends activated only when a user picks an item, not for setCurrentIndex, so the test
    // sends it itself. It comes before the column is chosen because a scale is proposed only for
    // an axis that is new.
    Q_EMIT scale->activated(1);
    EXPECT_TRUE(Find<QLineEdit>(d, "MinYV")->isEnabled());
    ChooseY(d, {2});
    // y2 runs from 80 in run 20 to 99 in run 1, which gives 80 to 100. The largest value is 99, so
    // four digits leave two decimals.
    EXPECT_EQ(Find<QLineEdit>(d, "MinYV")->text().toStdString(), "80.00");
    EXPECT_EQ(Find<QLineEdit>(d, "MaxYV")->text().toStdString(), "100.00");
    ClickOK(d);
    return d.result();
  });
  ASSERT_TRUE(RunOverlayPlot(area_));
  const TPlotRecord& after = PlotList[0];
  ASSERT_EQ(after.Curves.size(), 3u);
  const TPlotCurve& right = after.Curves[2];
  EXPECT_EQ(right.YAxis, 2);
  EXPECT_EQ(right.CurveNumber, 3);
  EXPECT_EQ(right.YMin, 80);
  EXPECT_EQ(right.YMax, 100);
  // The lower x scale is taken over from the curves already there, while the right y scale is the
  // overlay's own.
  EXPECT_EQ(right.XMin, 0);
  EXPECT_EQ(right.XMax, 20);
  EXPECT_EQ(after.TextItems.back().TitleOf, 3);
  ASSERT_EQ(recorder.Lines.size(), 1u);
  // The first 25 characters are the command, the plot number and the table name; the right axis is
  // looked for separately.
  EXPECT_EQ(recorder.Lines[0].substr(0, 25), "OverlayPlot 1 Table=PAR1 ");
  EXPECT_NE(recorder.Lines[0].find("  RIGHT"), std::string::npos);
}

TEST_F(PlotSetupDialogTest, CancelLeavesThePlotsAsTheyWere) {
  // A plot to overlay on, made without the dialog.
  TPlotRecord& first = CreatePlotRecord();
  first.Curves.resize(1);
  // The remaining fields keep their defaults; the limits are what an overlay reads as the existing
  // scales.
  first.Curves[0].XMax = 20;
  first.Curves[0].YMax = 400;
  first.Curves[0].YIntervalCount = 4;
  TPlotCurve upper = first.Curves[0];
  upper.XAxis = 2;
  upper.XMin = 5;
  first.Curves.push_back(upper);
  upper.XMin = 7;  // a later upper-scale curve with its own minimum: opening must not touch it
  first.Curves.push_back(upper);
  // The records were made directly in the list, so the window has to be brought in step before an
  // overlay can work on the shown plot.
  plots::PlotWindow()->SyncTabs();
  const std::vector<TPlotRecord> before = PlotList;
  const std::int32_t current = CurrentPlotNumber;
  // The new plot is cancelled first. Were its record left behind, the comparison would fail and
  // the overlay would no longer meet the single plot it expects.
  for (bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "overlay" : "new plot");
    results::SetModalDialogRunner([&](QDialog& d) {
      ChooseY(d, {1});
      // A column chosen and a limit typed, so that Cancel has something to discard.
      Find<QLineEdit>(d, "MinYV")->setText(QStringLiteral("-5"));
      return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_FALSE(overlay ? RunOverlayPlot(area_) : RunNewPlot(area_, false));
    // Whole records are compared, so a scale adjusted while the dialog was opening is noticed as
    // well as an added curve.
    EXPECT_EQ(PlotList, before);
    EXPECT_EQ(CurrentPlotNumber, current);
    EXPECT_EQ(PlotCount, 1);
  }
}

TEST_F(PlotSetupDialogTest, AnOverlayOpensOnTheScalesThePlotHas) {
  // Plot 2 of 3 has a logarithmic x axis and a right-scale curve.
  for (int i = 0; i < 3; ++i) CreatePlotRecord();
  // The reference is taken after all three records exist, because a growing vector may move its
  // elements.
  TPlotRecord& plot = PlotList[1];
  TPlotCurve left;
  left.TableKind = TableParametric;
  left.XColumn = static_cast<std::int16_t>(vars_[0]);
  left.XLog = 1;
  left.XMin = 1;
  left.XMax = 100;
  left.YMax = 400;
  left.YIntervalCount = 4;
  // Copied from the left curve, so both lie on the same logarithmic x scale and differ only in
  // their y axis.
  TPlotCurve right = left;
  right.YAxis = 2;
  right.YMin = 80;
  right.YMax = 100;
  right.YInterval = 5;
  right.YStyle = 1;
  right.YDigits = 1;
  plot.Curves = {left, right};
  plots::PlotWindow()->SyncTabs();
  // The overlay works on the plot shown, so plot 2 is selected once the tabs match the list.
  plots::PlotWindow()->SelectPlot(2);
  results::SetModalDialogRunner([&](QDialog& d) {
    EXPECT_TRUE(Find<QRadioButton>(d, "LogX")->isChecked());
    // The kind of an existing scale is shown but cannot be changed, as the curves already drawn
    // depend on it.
    EXPECT_FALSE(Find<QRadioButton>(d, "LogX")->isEnabled());
    EXPECT_EQ(Find<QListWidget>(d, "ListBoxX")->currentRow(), 0);
    // Item 1 is the right scale, the one used by the last curve of this plot.
    EXPECT_EQ(Find<QComboBox>(d, "YScaleBox")->currentIndex(), 1);
    // One decimal, from the YDigits of 1 stored with the right-scale curve.
    EXPECT_EQ(Find<QLineEdit>(d, "MinYV")->text().toStdString(), "80.0");
    EXPECT_EQ(Find<QLineEdit>(d, "MaxYV")->text().toStdString(), "100.0");
    EXPECT_FALSE(Find<QLineEdit>(d, "MinYV")->isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_FALSE(RunOverlayPlot(area_));
  // Cancel on a new plot made while plot 2 was shown brings plot 2 back.
  results::SetModalDialogRunner([&](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  EXPECT_FALSE(RunNewPlot(area_, false));
  EXPECT_EQ(PlotList.size(), 3u);
  EXPECT_EQ(plots::PlotWindow()->PlotNumber(), 2);
  EXPECT_EQ(CurrentPlotNumber, 2);
}

TEST_F(PlotSetupDialogTest, OverlayAddsACurveToTheShownPlotAndUndoTakesItAway) {
  results::SetModalDialogRunner([&](QDialog& d) {
    ChooseY(d, {1});
    ClickOK(d);
    return d.result();
  });
  ASSERT_TRUE(RunNewPlot(area_, false));
  results::SetModalDialogRunner([&](QDialog& d) {
    ChooseY(d, {4});
    Find<QComboBox>(d, "LineBox")->setCurrentIndex(4);
    Find<QCheckBox>(d, "LegendBox")->setChecked(true);
    ClickOK(d);
    return d.result();
  });
  // This copy holds the plot with its first curve only: the runner set above does not act until
  // RunOverlayPlot opens the dialog.
  const TPlotRecord one = PlotList[0];
  ASSERT_TRUE(RunOverlayPlot(area_));
  ASSERT_EQ(PlotList[0].Curves.size(), 2u);
  const TPlotCurve& c = PlotList[0].Curves[1];
  EXPECT_EQ(c.YName, "z");
  EXPECT_EQ(c.LineCode, 4);
  EXPECT_EQ(c.CurveNumber, 2);
  // The existing left scale is shared; no new titles, one legend item for curve 2.
  EXPECT_EQ(c.YMin, one.Curves[0].YMin);
  EXPECT_EQ(c.YMax, one.Curves[0].YMax);
  // The new item is the legend, so a repeated axis title would make the count one too high.
  EXPECT_EQ(PlotList[0].TextItems.size(), one.TextItems.size() + 1);
  EXPECT_EQ(PlotList[0].TextItems.back().LegendCurve, 2);
  EXPECT_EQ(PlotList[0].TextItems.back().Bounds.Top, PlotList[0].Settings.Frame.Top + 24);
  // A single undo step has to take back both the curve and its legend item for the records to be
  // equal again.
  plots::PlotWindow()->Undo().undo();
  EXPECT_EQ(PlotList[0], one);
}

TEST_F(PlotSetupDialogTest, RefusedEntriesKeepTheDialogOpenWithTheBoxMarked) {
  // Fill works the open dialog into a state that OK must refuse. Marked is the object name of the
  // box expected to be marked, and Message the text of the message box.
  struct TCase {
    const char* Name;
    std::function<void(QDialog&)> Fill;
    const char* Marked;
    const char* Message;  // "" none
  };
  const std::vector<TCase> cases = {
      {"a column with no values proposes no scale",
       [](QDialog& d) {
         ChooseY(d, {3});
         // The words stand where a number belongs, so OK stops at this box before it looks at any
         // cell.
         EXPECT_EQ(Find<QLineEdit>(d, "MinYV")->text().toStdString(), "No data");
       },
       "MinYV", ""},
      {"a column with no values and a typed scale",
       [](QDialog& d) {
         ChooseY(d, {3});
         // A complete typed scale gets past the checks of the boxes, so the refusal now comes from
         // the cells, starting with row 1, and marks the column list.
         Find<QLineEdit>(d, "MinYV")->setText(QStringLiteral("0"));
         Find<QLineEdit>(d, "MaxYV")->setText(QStringLiteral("10"));
         Find<QLineEdit>(d, "IntervalVY")->setText(QStringLiteral("2"));
       },
       "ListBoxY", "Missing data in row 1"},
      {"a log axis over a zero",
       [](QDialog& d) {
         ChooseY(d, {4});
         Find<QRadioButton>(d, "LogY")->click();
         // The typed minimum of 1 is valid for a logarithmic axis, which lets the check go on to
         // the data and find the zero in run 7.
         Find<QLineEdit>(d, "MinYV")->setText(QStringLiteral("1"));
       },
       "ListBoxY", "Log of zero or negative number in row 7"},
      {"a log axis with a minimum of 0",
       [](QDialog& d) {
         ChooseY(d, {1});
         Find<QRadioButton>(d, "LogY")->click();
         // The data of y1 are all positive, so only the typed minimum can be the reason for the
         // refusal.
         Find<QLineEdit>(d, "MinYV")->setText(QStringLiteral("0"));
       },
       "MinYV", ""},
      {"the last run before the first",
       [](QDialog& d) {
         ChooseY(d, {1});
         Find<QSpinBox>(d, "SpinFirst")->setValue(5);
         Find<QSpinBox>(d, "SpinLast")->setValue(3);
       },
       "SpinLast", ""},
      {"an interval wider than the range",
       [](QDialog& d) {
         ChooseY(d, {1});
         // The x scale proposed is 0 to 20, and a step of 30 does not fit into it.
         Find<QLineEdit>(d, "IntervalVX")->setText(QStringLiteral("30"));
       },
       "IntervalVX", ""},
      {"a maximum not above the minimum",
       [](QDialog& d) {
         ChooseY(d, {1});
         // The proposed minimum is 0 as well, so this shows that equal limits are refused, not
         // just reversed ones.
         Find<QLineEdit>(d, "MaxXV")->setText(QStringLiteral("0"));
       },
       "MaxXV", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    headless_->boxes.clear();
    std::vector<TPlotRecord> opened;
    results::SetModalDialogRunner([&](QDialog& d) {
      // Copied once the dialog is open, so anything RunNewPlot did to the list beforehand belongs
      // to the state that a refused OK must keep.
      opened = PlotList;
      c.Fill(d);
      ClickOK(d);
      // Still open: no result, the box marked, and nothing of the plot changed.
      EXPECT_EQ(d.result(), 0);
      // The cast holds because each case is refused before another dialog, such as the title
      // question, could open.
      auto* dialog = static_cast<TPlotSetupDlg*>(&d);
      EXPECT_EQ(dialog->MarkedBox() != nullptr ? dialog->MarkedBox()->objectName().toStdString() : "", c.Marked);
      EXPECT_EQ(PlotList, opened);
      // A refused OK leaves the dialog waiting, so the runner closes it the way a user would.
      // After that the list must be empty again.
      Find<QPushButton>(d, "CancelBtn")->click();
      return d.result();
    });
    EXPECT_FALSE(RunNewPlot(area_, false));
    EXPECT_TRUE(PlotList.empty());
    const std::vector<std::string> shown = MessagesShown();
    if (*c.Message == '\0') {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.Message);
    }
  }
}

TEST_F(PlotSetupDialogTest, AStringColumnCannotBeChosenForY) {
  results::SetModalDialogRunner([&](QDialog& d) {
    headless_->clock += 5000;  // past the one-beep-a-second limit
    const long beeps = headless_->beeps;
    auto* list = Find<QListWidget>(d, "ListBoxY");
    list->item(5)->setSelected(true);
    // The dialog takes the selection back at once, which leaves no y column chosen and therefore
    // OK disabled.
    EXPECT_FALSE(list->item(5)->isSelected());
    EXPECT_GT(headless_->beeps, beeps);
    EXPECT_FALSE(Find<QPushButton>(d, "OKBtn")->isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_FALSE(RunNewPlot(area_, false));
  EXPECT_TRUE(PlotList.empty());
}

TEST_F(PlotSetupDialogTest, RowsAreCheckedAgainstTheTableWithoutTheWindow) {
  plots::TPlotSetupState s;
  s.TableKind = TableParametric;
  TPlotRecord& plot = CreatePlotRecord();
  plots::TSetupEntries e;
  e.XItem = 0;
  e.YItems = {1};
  e.MinX = "0", e.MaxX = "20", e.IntervalX = "5", e.MinY = "0", e.MaxY = "400", e.IntervalY = "100";
  // The first run lies beyond the 20 in the table, so no row is left to plot. Only a last run that
  // is too high can be cut.
  e.FirstRow = 25;
  e.LastRow = 30;
  EXPECT_EQ(plots::PlotSetupOK(s, e, plot).Field, plots::TSetupField::FirstRow);
  EXPECT_TRUE(plot.Curves.empty());
  // A last run beyond the table is cut to its last run.
  e.FirstRow = 3;
  e.LastRow = 99;
  const plots::TSetupOutcome ok = plots::PlotSetupOK(s, e, plot);
  ASSERT_TRUE(ok.Accepted);
  ASSERT_EQ(plot.Curves.size(), 1u);
  EXPECT_EQ(plot.Curves[0].FirstRow, 3);
  EXPECT_EQ(plot.Curves[0].LastRow, 20);
  // Runs 3 to 20 are 20 - 3 + 1 = 18 points, and x equals the run, so the first x is 3.
  EXPECT_EQ(plot.Curves[0].PointCount, 18);
  EXPECT_EQ(plot.Curves[0].XValues.front(), 3);
}

TEST_F(PlotSetupDialogTest, SplineNeedsAStrictlyMonotonicXAndTrailingEmptyRunsAreNotProposed) {
  // SplineAllowed counts columns from 1 while Set counts them from 0, so 1 here is the x column
  // and 3 is y2.
  EXPECT_TRUE(plots::SplineAllowed(TableParametric, 1, false));   // x rises throughout
  EXPECT_TRUE(plots::SplineAllowed(TableParametric, 3, false));   // y2 falls throughout
  EXPECT_FALSE(plots::SplineAllowed(TableParametric, 1, true));   // never for a bar plot
  Set(0, 3, 2);  // x runs 1, 2, 2, 4, ...
  EXPECT_FALSE(plots::SplineAllowed(TableParametric, 1, false));
  // Run 9 holds 91 and run 11 holds 89, so 95 in place of 90 breaks the steady fall.
  Set(2, 10, 95);  // y2 steps back up
  EXPECT_FALSE(plots::SplineAllowed(TableParametric, 3, false));
  // Every column is emptied from run 8 on, which makes run 7 the last with data; its zero in z is
  // a value like any other.
  for (int run = 8; run <= 20; ++run)
    for (int col = 0; col < 6; ++col) Set(col, run, NoValue);
  const plots::TSetupRows rows = plots::DefaultSetupRows(TableParametric);
  EXPECT_EQ(rows.First, 1);
  EXPECT_EQ(rows.Last, 7);
  // The highest row that can be chosen is still the size of the table; only the proposed last row
  // is shortened.
  EXPECT_EQ(rows.High, 20);
}

// ---- Delete Plot Window --------------------------------------------------------------------------

TEST_F(PlotSetupDialogTest, DeletePlotWindowDeletesTheChosenPlotsAndRecordsThem) {
  // Five plots allow a choice from the middle, with neighbours on both sides that must stay.
  for (int i = 0; i < 5; ++i) CreatePlotRecord();
  plots::PlotWindow()->SyncTabs();
  // The plot shown is the one the dialog has selected when it opens, here the fifth item.
  plots::PlotWindow()->SelectPlot(5);
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  // Cancel changes nothing.
  const std::vector<TPlotRecord> before = PlotList;
  results::SetModalDialogRunner([&](QDialog& d) {
    auto* list = Find<QListWidget>(d, "PlotListBox");
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(4)->text().toStdString(), " Plot 5");
    EXPECT_TRUE(list->item(4)->isSelected());
    list->item(1)->setSelected(true);
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_FALSE(RunDeletePlot(area_));
  EXPECT_EQ(PlotList, before);
  EXPECT_TRUE(recorder.Lines.empty());
  // Plots 2 and 4 go; the lines are recorded from the last down.
  results::SetModalDialogRunner([&](QDialog& d) {
    auto* list = Find<QListWidget>(d, "PlotListBox");
    // Plot 5 is selected to begin with and has to be released. Items count from 0, so 1 and 3 are
    // plots 2 and 4.
    list->item(4)->setSelected(false);
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    Find<QPushButton>(d, "Delete")->click();
    return d.result();
  });
  // Set just before the run, so that finding it false afterwards shows the deletion itself marked
  // the problem as changed.
  ProblemUnchanged = true;
  EXPECT_TRUE(RunDeletePlot(area_));
  ASSERT_EQ(PlotList.size(), 3u);
  EXPECT_EQ(PlotList[0].Caption, "Plot 1");
  EXPECT_EQ(PlotList[1].Caption, "Plot 3");
  // Captions stay with their plots and are not numbered anew: Plot 5 is now third in the list.
  EXPECT_EQ(PlotList[2].Caption, "Plot 5");
  // Going from the last down keeps the places of plots still to be deleted. With plot 2 removed
  // first, the fourth would have moved to third place.
  EXPECT_EQ(recorder.Lines, (std::vector<std::string>{"DeletePlot 4", "DeletePlot 2"}));
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(plots::PlotWindow()->PlotNumber(), 1);
  EXPECT_EQ(plots::PlotWindow()->Tabs()->count(), 3);
  // Deleting every plot closes the Plot window.
  results::SetModalDialogRunner([&](QDialog& d) {
    auto* list = Find<QListWidget>(d, "PlotListBox");
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(true);
    Find<QPushButton>(d, "Delete")->click();
    return d.result();
  });
  EXPECT_TRUE(RunDeletePlot(area_));
  EXPECT_TRUE(PlotList.empty());
  // The window object is still there to be asked; only its frame is hidden.
  EXPECT_TRUE(plots::PlotWindow()->Frame()->isHidden());
}

}  // namespace
}  // namespace qor::plot_dialogs
