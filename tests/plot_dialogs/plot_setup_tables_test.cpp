// The plot setup steps on the other tables and options, without the window where it is not needed:
// Lookup headers with units in the axis titles and the recorded table name, Arrays rows shown as
// subscripts, error bars from uncertainties, automatic colours past the last colour, labels of an x
// column of strings, and in the window a bar plot's controls and Ctrl keeping typed numbers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>

#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/models/plot_setup.h"
#include "plot_dialogs/plot_setup_commands.h"
#include "plot_dialogs/plot_setup_dialog.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {
namespace {

// Shared ground for the setup tests. Each test builds a table, fills its cells through Column, and
// passes entries straight to PlotSetupOK along with a plot record, then reads the curves and
// titles back from that record. Tables, plots, the recorder and the problem itself are globals, so
// they are cleared both before and after each test.
class PlotSetupTables : public ::testing::Test {
 protected:
  // The application is made first, then the engine. Tables go before the problem model, and the
  // main program record is made last because the tests append their variables to MainModule.
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    PlotList.clear();
    PlotCount = 0;
  }
  // Runners capture the test's locals by reference and recorders are locals themselves, so both
  // global hooks are dropped here and no later test can reach them. ArraysFirstIndex returns to
  // the 0 that the other tests count on.
  void TearDown() override {
    results::SetModalDialogRunner(nullptr);
    SetMacroRecorder(nullptr);
    RecordingMacro = false;
    ArraysFirstIndex = 0;
    PlotList.clear();
    PlotCount = 0;
    DisposeAllTableWindows();
    ReleaseProblemModel();
  }
  // Walks the linked columns from the first one; position counts from 0. The result is null once
  // the list runs out, and callers use it unchecked, so position must be below the column count
  // given to NewTable.
  static TTableColumn* Column(std::int32_t kind, int position) {
    TTableColumn* c = TableForm(kind)->FirstColumn;
    for (int i = 0; i < position && c != nullptr; ++i) c = c->Next.get();
    return c;
  }
  // Stands in for the dialog's boxes: x and y are positions in the column lists, counted from 0,
  // and the scale limits are text as a user would type them. Rows are not set here, so a test that
  // needs particular rows sets FirstRow and LastRow itself.
  static plots::TSetupEntries Entries(int x, std::vector<int> y, const char* xMax, const char* yMax) {
    plots::TSetupEntries e;
    e.XItem = x;
    e.YItems = std::move(y);
    e.MinX = "0", e.MaxX = xMax, e.IntervalX = "1", e.MinY = "0", e.MaxY = yMax, e.IntervalY = "1";
    return e;
  }
  platform::HeadlessState* headless_ = nullptr;
};

TEST_F(PlotSetupTables, LookupHeaderUnitsGoIntoTheTitlesAndTheRecordedLineNamesTheTable) {
  ASSERT_NE(NewTable(TableLookup, 5, 2), nullptr);
  // The carriage return parts the column name from its unit. SetupColumns gives back only "Area"
  // as the name, while the bracketed unit turns up in the axis title.
  Column(TableLookup, 0)->Header = "Area\r[m^2]";
  Column(TableLookup, 1)->Header = "Flow\r[m^3/s]";
  for (int r = 1; r <= 5; ++r) {
    // Values is indexed by the table row itself, counted from 1, hence no minus one here or in the
    // other filling loops.
    Column(TableLookup, 0)->Values[static_cast<std::size_t>(r)] = r;
    Column(TableLookup, 1)->Values[static_cast<std::size_t>(r)] = 2 * r;
  }
  const std::vector<plots::TSetupColumn> columns = plots::SetupColumns(TableLookup);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].Name, "Area");
  // Key counts columns from 1, unlike the entry positions, so the second column has Key 2 but is
  // chosen as item 1.
  EXPECT_EQ(columns[1].Key, 2);
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  plots::TPlotSetupState s;
  s.TableKind = TableLookup;
  TPlotRecord& plot = CreatePlotRecord();
  plots::TSetupEntries e = Entries(0, {1}, "5", "10");
  e.FirstRow = 1;
  e.LastRow = 5;
  ASSERT_TRUE(plots::PlotSetupOK(s, e, plot).Accepted);
  ASSERT_EQ(plot.TextItems.size(), 2u);
  EXPECT_EQ(plot.TextItems[0].Text, "Area  \\[m\\u2\\]");
  EXPECT_EQ(plot.TextItems[1].Text, "Flow  [m\\u3\\/s]");
  ASSERT_EQ(recorder.Lines.size(), 1u);
  // One curve gives one line, with the table named by kind and number, the columns by header
  // without units, and the rows as entered.
  EXPECT_EQ(recorder.Lines[0], "NewPlot  Table=LOOK1  X=Area  Y=Flow  Rows=1..5  Line=1  Symbol=1  Color=0");
  EXPECT_EQ(plot.Curves[0].TableNumber, 1);
}

TEST_F(PlotSetupTables, ArraysRowsAreShownAsSubscripts) {
  ASSERT_NE(NewTable(TableArrays, 8, 2), nullptr);
  // With a first index of 0 a subscript is the table row minus 1, so rows 1 to 8 are offered as 0
  // to 7.
  ArraysFirstIndex = 0;
  for (int r = 1; r <= 8; ++r) {
    Column(TableArrays, 0)->Values[static_cast<std::size_t>(r)] = r;
    // Each value is ten times its table row, so a plotted value tells which row it came from; row
    // 5 is left empty for the refusal below.
    Column(TableArrays, 1)->Values[static_cast<std::size_t>(r)] = r == 5 ? NoValue : 10 * r;
  }
  const plots::TSetupRows rows = plots::DefaultSetupRows(TableArrays);
  EXPECT_EQ(rows.First, 0);
  EXPECT_EQ(rows.Last, 7);
  plots::TPlotSetupState s;
  s.TableKind = TableArrays;
  TPlotRecord& plot = CreatePlotRecord();
  plots::TSetupEntries e = Entries(0, {1}, "10", "100");
  // Subscripts 5 to 7 are table rows 6 to 8.
  e.FirstRow = 5;
  e.LastRow = 7;
  ASSERT_TRUE(plots::PlotSetupOK(s, e, plot).Accepted);
  // The curve stores table rows, not subscripts: 5 + 1 = 6 and 7 + 1 = 8.
  EXPECT_EQ(plot.Curves[0].FirstRow, 6);
  EXPECT_EQ(plot.Curves[0].LastRow, 8);
  EXPECT_EQ(plot.Curves[0].TableNumber, 0);
  EXPECT_EQ(plot.Curves[0].YValues, (std::vector<Extended>{60, 70, 80}));
  // The empty table row 5 is reported by its subscript, 4; nothing is added.
  headless_->boxes.clear();
  s.Overlay = true;
  // Subscripts 2 to 6 are table rows 3 to 7, a range with the empty row 5 inside it.
  e.FirstRow = 2;
  e.LastRow = 6;
  EXPECT_EQ(plots::PlotSetupOK(s, e, plot).Field, plots::TSetupField::Curve);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Missing data in row 4");
  // The refused overlay leaves the first curve alone on the plot, even though the rows before the
  // empty one could be read.
  EXPECT_EQ(plot.Curves.size(), 1u);
}

// A curve keeps its rows in 16-bit fields: the dialog refuses rows past 32767 with a message naming the
// limit rather than draw fewer rows than it offered; rows within it are drawn whole.
TEST_F(PlotSetupTables, RowsPastTheCurveLimitAreRefusedWithAMessage) {
  ASSERT_NE(NewTable(TableLookup, 40000, 2), nullptr);
  for (int r = 1; r <= 40000; ++r) {
    Column(TableLookup, 0)->Values[static_cast<std::size_t>(r)] = r;
    Column(TableLookup, 1)->Values[static_cast<std::size_t>(r)] = 2 * r;
  }
  // It is the row number that is limited, not the number of rows: 39990 to 40000 is only 11 rows
  // and is still refused. The last pair goes one row past the limit.
  const std::pair<int, int> refused[] = {{1, 40000}, {39990, 40000}, {1, 32768}};
  for (const auto& [first, last] : refused) {
    headless_->boxes.clear();
    plots::TPlotSetupState s;
    s.TableKind = TableLookup;
    TPlotRecord& plot = CreatePlotRecord();
    plots::TSetupEntries e = Entries(0, {1}, "40000", "80000");
    e.FirstRow = first;
    e.LastRow = last;
    const plots::TSetupOutcome outcome = plots::PlotSetupOK(s, e, plot);
    EXPECT_FALSE(outcome.Accepted) << first << ".." << last;
    EXPECT_EQ(outcome.Field, plots::TSetupField::LastRow);
    EXPECT_TRUE(plot.Curves.empty());
    ASSERT_EQ(headless_->boxes.size(), 1u) << first << ".." << last;
    EXPECT_NE(headless_->boxes[0].text.find("rows 1 to 32767"), std::string::npos) << headless_->boxes[0].text;
  }
  plots::TPlotSetupState s;
  s.TableKind = TableLookup;
  TPlotRecord& plot = CreatePlotRecord();
  plots::TSetupEntries e = Entries(0, {1}, "40000", "80000");
  e.FirstRow = 2;
  // The highest row allowed. From row 2 that makes 32767 - 2 + 1 = 32766 values, so a cut at
  // either end would show in the size.
  e.LastRow = 32767;
  ASSERT_TRUE(plots::PlotSetupOK(s, e, plot).Accepted);
  ASSERT_EQ(plot.Curves.size(), 1u);
  EXPECT_EQ(plot.Curves[0].LastRow, 32767);
  EXPECT_EQ(plot.Curves[0].YValues.size(), 32766u);
}

TEST_F(PlotSetupTables, ErrorBarsFromARelativeUncertainty) {
  const std::int32_t x = AppendVariable(*MainModule, "x"), y = AppendVariable(*MainModule, "y");
  // The variables are entered here before NewTable runs, so that the new columns stand for them.
  ParametricColumnVars[0] = static_cast<std::int16_t>(x);
  ParametricColumnVars[1] = static_cast<std::int16_t>(y);
  ASSERT_NE(NewTable(TableParametric, 4, 2), nullptr);
  for (int r = 1; r <= 4; ++r) {
    Column(TableParametric, 0)->Values[static_cast<std::size_t>(r)] = r;
    Column(TableParametric, 1)->Values[static_cast<std::size_t>(r)] = 100 * r;
  }
  TVariableInfo* v = MainModule->Variable(y);
  // With the relative flag set, 0.05 means 5 percent of each value rather than a fixed amount.
  v->Uncertainty = 0.05L;
  v->RelativeUncertainty = 1;
  v->UncertaintyVar = 1;
  // The table's own uncertainties are all left without a value, so the errors expected below can
  // only follow from the variable's 5 percent.
  TableForm(TableParametric)->TableUncertainties.assign(6, NoValue);
  EXPECT_TRUE(plots::ErrorBarsAvailable(TableParametric, x, y));
  plots::TPlotSetupState s;
  TPlotRecord& plot = CreatePlotRecord();
  plots::TSetupEntries e = Entries(0, {1}, "4", "400");
  e.LastRow = 4;
  e.ErrorBars = true;
  ASSERT_TRUE(plots::PlotSetupOK(s, e, plot).Accepted);
  const TPlotCurve& c = plot.Curves[0];
  ASSERT_EQ(c.YErrors.size(), 4u);
  // Index 2 is row 3, which holds 300, and 5 percent of that is 15. The comparison allows a tiny
  // difference because 0.05 has no exact binary form.
  EXPECT_NEAR(static_cast<double>(c.YErrors[2]), 15.0, 1E-12);
  // x has no uncertainty: its error values are 0.
  EXPECT_EQ(c.XErrors, (std::vector<Extended>{0, 0, 0, 0}));
}

TEST_F(PlotSetupTables, AutomaticColoursGoOnFromTheLastOneAndWrapAround) {
  const std::int32_t x = AppendVariable(*MainModule, "x");
  ParametricColumnVars[0] = static_cast<std::int16_t>(x);
  for (int k = 1; k <= 3; ++k) ParametricColumnVars[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(AppendVariable(*MainModule, "y" + std::to_string(k)));
  ASSERT_NE(NewTable(TableParametric, 3, 4), nullptr);
  for (int col = 0; col < 4; ++col)
    for (int r = 1; r <= 3; ++r) Column(TableParametric, col)->Values[static_cast<std::size_t>(r)] = r + col;
  TPlotRecord& plot = CreatePlotRecord();
  // Fifteen curves already on the plot bring the next ones to the end of the 16 colours. Their
  // limits of 10 give the overlay an existing scale to read.
  plot.Curves.resize(15);
  for (TPlotCurve& c : plot.Curves) c.XMax = c.YMax = 10;
  plots::TPlotSetupState s;
  s.Overlay = true;
  s.NewPlot = false;
  // Must run before PlotSetupOK, which takes the existing scales and the next curve number from
  // this state: 15 curves give number 16.
  plots::ReadExistingScales(s, plot);
  EXPECT_EQ(s.NextCurveNumber, 16);
  plots::TSetupEntries e = Entries(0, {1, 2, 3}, "10", "10");
  e.LastRow = 3;
  e.ColorItem = 16;   // "Auto"
  e.SymbolItem = 22;  // "Auto"
  e.XScaleItem = 0;
  e.YScaleItem = 0;
  ASSERT_TRUE(plots::PlotSetupOK(s, e, plot).Accepted);
  ASSERT_EQ(plot.Curves.size(), 18u);
  // The colour is the curve number minus 1, starting over after 15: curve 16 gets 15, curve 17
  // gets 0 and curve 18 gets 1.
  EXPECT_EQ(plot.Curves[15].Color, 15);
  EXPECT_EQ(plot.Curves[16].Color, 0);
  EXPECT_EQ(plot.Curves[17].Color, 1);
  // Automatic symbols stay among the 15 plot symbols (16 and up are bar fills).
  EXPECT_EQ(plot.Curves[15].Symbol, 1);
  // Symbols start over after 15 and count from 1: curve 16 gets 1 and curve 17 gets 2.
  EXPECT_EQ(plot.Curves[16].Symbol, 2);
  EXPECT_EQ(plot.Curves[17].CurveNumber, 18);
}

TEST_F(PlotSetupTables, AnXColumnOfStringsGetsItsLabelsAlongTheAxis) {
  const std::int32_t name = AppendVariable(*MainModule, "name"), y = AppendVariable(*MainModule, "y");
  MainModule->Variable(name)->IsString = 1;
  ParametricColumnVars[0] = static_cast<std::int16_t>(name);
  ParametricColumnVars[1] = static_cast<std::int16_t>(y);
  ASSERT_NE(NewTable(TableParametric, 4, 2), nullptr);
  // The string list is global and the fixture does not reset it, so the old one is put back at the
  // end of the test.
  const std::vector<std::string> savedStrings = StringValues;
  StringValues = {"Mon", "Tue", "Wed", "Thu"};  // a string cell holds its text's place in the list, from 1
  for (int r = 1; r <= 4; ++r) {
    Column(TableParametric, 0)->Values[static_cast<std::size_t>(r)] = r;
    Column(TableParametric, 1)->Values[static_cast<std::size_t>(r)] = r * r;
  }
  plots::TPlotSetupState s;
  TPlotRecord& plot = CreatePlotRecord();
  plots::TSetupEntries e = Entries(0, {1}, "4", "16");
  e.LastRow = 4;
  e.AxisLabelsShown = true;
  // Without a window the test supplies the text measure itself: 8 units a character, so "Mon" is
  // 24 wide.
  e.LabelWidth = [](const std::string& text) { return static_cast<int>(text.size()) * 8; };
  int asked = 0;
  e.AskLabelSkip = [&asked](int) {
    ++asked;
    return 0;
  };
  ASSERT_TRUE(plots::PlotSetupOK(s, e, plot).Accepted);
  EXPECT_EQ(asked, 0);  // four short labels fit the frame
  const TPlotCurve& c = plot.Curves[0];
  EXPECT_EQ(c.XValues, (std::vector<Extended>{1, 2, 3, 4}));
  // Half a step is added outside the first and last string, 1 - 0.5 and 4 + 0.5, in place of the
  // typed 0 and 4.
  EXPECT_EQ(c.XMin, 0.5L);
  EXPECT_EQ(c.XMax, 4.5L);
  EXPECT_EQ(c.XInterval, 1);
  EXPECT_EQ(c.XStyle, StyleHidden);
  EXPECT_EQ(c.XMinorTicks, 0);
  std::vector<std::string> labels;
  // Axis titles carry a TitleOf above 0, so this picks out the string labels, in the order they
  // were added.
  for (const TPlotTextItem& t : plot.TextItems)
    if (t.TitleOf == 0) labels.push_back(t.Text);
  EXPECT_EQ(labels, (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu"}));
  // Many wide labels ask for a skip; a cancelled skip keeps the dialog open.
  e.LabelWidth = [](const std::string&) { return 200; };
  e.AskLabelSkip = [&asked](int proposed) {
    ++asked;
    EXPECT_GE(proposed, 1);
    // A negative answer means the question was cancelled; 0 or more would be the skip to use.
    return -1;
  };
  TPlotRecord& second = CreatePlotRecord();
  plots::TPlotSetupState s2;
  EXPECT_EQ(plots::PlotSetupOK(s2, e, second).Field, plots::TSetupField::Labels);
  EXPECT_EQ(asked, 1);
  StringValues = savedStrings;
}

// ---- In the window ---------------------------------------------------------------------------------

class PlotSetupWindow : public PlotSetupTables {
 protected:
  // The base fixture runs first because it empties the problem that the variables and the table
  // are then added to.
  void SetUp() override {
    PlotSetupTables::SetUp();
    area_ = new QMdiArea;
    plots::RegisterPlotCommands(registry_, area_);
    const std::int32_t x = AppendVariable(*MainModule, "x"), y = AppendVariable(*MainModule, "y");
    ParametricColumnVars[0] = static_cast<std::int16_t>(x);
    ParametricColumnVars[1] = static_cast<std::int16_t>(y);
    ASSERT_NE(NewTable(TableParametric, 5, 2), nullptr);
    for (int r = 1; r <= 5; ++r) {
      Column(TableParametric, 0)->Values[static_cast<std::size_t>(r)] = r;
      Column(TableParametric, 1)->Values[static_cast<std::size_t>(r)] = 3 * r;
    }
    FirstRun = 1;
    LastRun = 5;
  }
  void TearDown() override {
    headless_->controlDown = false;
    // The area belongs to this fixture and goes before the plots and tables are cleared. Events
    // still queued are handled last.
    delete area_;
    PlotSetupTables::TearDown();
    QApplication::processEvents();
  }
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
};

TEST_F(PlotSetupWindow, ABarPlotOffersBarFillsAndNoSplineOrErrorBars) {
  // The runner takes the user's place: it is handed the dialog, works its boxes, and its return
  // value ends the dialog.
  results::SetModalDialogRunner([&](QDialog& d) {
    // isHidden tells whether the box itself was hidden, whereas isVisible would also be false just
    // because the dialog is not on screen.
    EXPECT_TRUE(d.findChild<QComboBox*>("SymbolBox")->isHidden());
    EXPECT_FALSE(d.findChild<QComboBox*>("BarBox")->isHidden());
    EXPECT_TRUE(d.findChild<QComboBox*>("LineBox")->isHidden());
    EXPECT_TRUE(d.findChild<QCheckBox*>("SmoothingBox")->isHidden());
    EXPECT_TRUE(d.findChild<QCheckBox*>("ErrorBarsCB")->isHidden());
    d.findChild<QComboBox*>("BarBox")->setCurrentIndex(2);
    d.findChild<QListWidget*>("ListBoxY")->item(1)->setSelected(true);
    d.findChild<QPushButton*>("OKBtn")->click();
    return d.result();
  });
  ASSERT_TRUE(RunNewPlot(area_, true));
  ASSERT_EQ(PlotList.size(), 1u);
  // Bar fills follow the plot symbols from 16 on, so the third fill, item 2, is stored as 16 + 2 =
  // 18.
  EXPECT_EQ(PlotList[0].Curves[0].Symbol, 18);
  EXPECT_EQ(PlotList[0].Curves[0].LineCode, 0);
  EXPECT_EQ(PlotList[0].Curves[0].SplineFit, 0);
}

TEST_F(PlotSetupWindow, HoldingCtrlKeepsTheNumbersTyped) {
  results::SetModalDialogRunner([&](QDialog& d) {
    auto* minY = d.findChild<QLineEdit*>("MinYV");
    minY->setText(QStringLiteral("-7"));
    headless_->controlDown = true;
    // Choosing a y column normally writes a newly proposed scale into the boxes; with Ctrl down
    // the typed -7 has to survive it.
    d.findChild<QListWidget*>("ListBoxY")->item(1)->setSelected(true);
    EXPECT_EQ(minY->text().toStdString(), "-7");
    headless_->controlDown = false;
    // Without Ctrl the proposal is written again. All values in both columns are positive, so it
    // cannot happen to be -7.
    d.findChild<QListWidget*>("ListBoxY")->item(0)->setSelected(true);
    EXPECT_NE(minY->text().toStdString(), "-7");
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_FALSE(RunNewPlot(area_, false));
  EXPECT_TRUE(PlotList.empty());
}

}  // namespace
}  // namespace qor::plot_dialogs
