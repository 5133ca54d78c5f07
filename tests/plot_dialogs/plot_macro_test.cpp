// The macro commands that make and change plots: colour names, NEWPLOT and OVERLAYPLOT against the
// plot the New Plot dialog's steps make from the same choices, MODIFYAX against the Modify Axis steps,
// MODIFYPLOT and DELETEPLOT, the lines they refuse, and the picture of a plot a macro made.
#include <gtest/gtest.h>

#include <QMdiArea>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "commands/macro_interpreter.h"
#include "commands/plot_macro_commands.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/models/plot_modify.h"
#include "driver/models/plot_setup.h"
#include "plots/plot_commands.h"
#include "plots/plot_save.h"
#include "tables/table_model.h"

namespace qor::plot_dialogs {
namespace {

// Names are matched in upper case only, so "Green" gives 0. Zero is the answer both for BLACK and
// for text that is no colour, which includes a number with trailing letters such as "3X"; a caller
// cannot tell these apart by the index.
TEST(PlotMacroColours, NamesAndNumbers) {
  struct TCase {
    const char* Text;
    int Index;
  };
  const TCase cases[] = {{"BLACK", 0}, {"BLUE", 1}, {"GREEN", 3}, {"3", 3}, {"LTGRAY", 15}, {"WHITE", 16},
                         {"16", 16}, {"PINK", 0}, {"3X", 0}, {"", 0}, {"Green", 0}};
  for (const TCase& c : cases) EXPECT_EQ(commands::ColorIndexOfName(c.Text), c.Index) << c.Text;
  // every recorded name reads back as its index
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(commands::ColorIndexOfName(UpperCase1252(plots::ColorNameOfIndex(i))), i) << i;
}

// Gives each test an empty plot list and a Parametric table of 20 runs with x = run, y1 = run
// squared and y2 = 100 - run. Run() feeds lines to the macro interpreter, and DialogPlot() builds
// a plot by the dialog's route for comparison.
class PlotMacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    // Tables, the problem model and the plot list are global, so whatever an earlier test left is
    // cleared before the new model is made.
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    PlotList.clear();
    PlotCount = 0;
    CurrentPlotNumber = 1;
    area_ = new QMdiArea;
    area_->resize(900, 700);
    plots::RegisterPlotCommands(registry_, area_);
    const char* names[] = {"x", "y1", "y2"};
    for (int i = 0; i < 3; ++i) {
      vars_[i] = AppendVariable(*MainModule, names[i]);
      // The column variables are set before NewTable, as in the shared table fixture. Set() later
      // finds a column by this variable number.
      ParametricColumnVars[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(vars_[i]);
    }
    TTableForm* form = NewTable(TableParametric, 20, 3);
    ASSERT_NE(form, nullptr);
    for (int run = 1; run <= 20; ++run) {
      Set(0, run, run);
      Set(1, run, static_cast<Extended>(run) * run);
      Set(2, run, 100 - run);
    }
    FirstRun = 1;
    LastRun = 20;
  }
  void TearDown() override {
    delete area_;
    PlotList.clear();
    PlotCount = 0;
    DisposeAllTableWindows();
    ReleaseProblemModel();
  }
  // Values is indexed by run number, starting at 1. If no column has the variable, nothing is
  // written and no failure is reported.
  void Set(int column, int run, Extended value) {
    for (TTableColumn* c = TableForm(TableParametric)->FirstColumn; c != nullptr; c = c->Next.get())
      if (c->VarNo == vars_[column]) c->Values[static_cast<std::size_t>(run)] = value;
  }
  // Runs the lines as a macro file runs them; the log is kept.
  commands::TMacroOutcome Run(const std::vector<std::string>& lines, bool windowRun = false) {
    // The log is emptied on each call, so Log() shows only the latest run. Checks on the text have
    // to come before the next Run().
    log_.str("");
    commands::TMacroRun run;
    run.SourceName = "test.qmf";
    // Tells a run from the macro window from a file run. It matters for refused lines: a bad
    // MODIFYAX stops a window run but is only logged in a file run.
    run.WindowRun = windowRun;
    run.Log = &log_;
    run.Registry = &registry_;
    return commands::RunMacroLines(lines, run);
  }
  // The plot the New Plot dialog's steps make from the same choices as a NEWPLOT line.
  TPlotRecord DialogPlot(int firstRow, int lastRow, int yItem, int line, int symbol, int color) {
    // a plot as a new tab starts (the frame of a new plot)
    TPlotRecord plot = CreatePlotRecord();
    // CreatePlotRecord also enters the plot in PlotList. The entry is taken out again and the
    // count set to match, so that the macro under test starts with no plots; the local copy is
    // kept.
    PlotList.pop_back();
    PlotCount = static_cast<std::int32_t>(PlotList.size());
    plot.Caption = "Plot 1";
    plots::TPlotSetupState s;
    s.TableKind = TableParametric;
    s.PlotNumber = 1;
    plots::TSetupEntries e;
    e.FirstRow = firstRow;
    e.LastRow = lastRow;
    e.XItem = 0;
    e.YItems = {yItem};
    const plots::TScaleProposal px = plots::ScaleMinMax(TableParametric, {0}, false);
    const plots::TScaleProposal py = plots::ScaleMinMax(TableParametric, {yItem}, false);
    // Cuts a value to a whole number before making text of it. This fits the scales proposed for
    // the columns used here; data whose proposed limits or intervals have decimals would need
    // another conversion.
    const auto text = [](Extended v) { return std::to_string(static_cast<long long>(v)); };
    e.MinX = text(px.Min);
    e.MaxX = text(px.Max);
    // The proposal gives a number of intervals while the entry wants their length, hence the
    // division.
    e.IntervalX = text((px.Max - px.Min) / px.IntervalCount);
    e.MinY = text(py.Min);
    e.MaxY = text(py.Max);
    e.IntervalY = text((py.Max - py.Min) / py.IntervalCount);
    e.GridX = e.GridY = false;
    e.XStyle = e.YStyle = 'A';
    e.XDigits = e.YDigits = 3;
    e.LineItem = line;
    e.SymbolItem = symbol;
    e.ColorItem = color;
    // A refusal is reported but the plot is still returned, so a comparison that fails later may
    // have its cause here.
    EXPECT_TRUE(plots::PlotSetupOK(s, e, plot).Accepted);
    return plot;
  }
  std::string Log() const { return log_.str(); }

  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  std::int32_t vars_[3] = {};
  std::ostringstream log_;
};

TEST_F(PlotMacroTest, NewPlotEqualsTheDialogsPlotAndOverlayGoesOnTheRightAxis) {
  const TPlotRecord dialog = DialogPlot(1, 10, 1, 1, 0, 1);
  ASSERT_TRUE(Run({"NEWPLOT TABLE PAR1 X x Y y1 1..10 LINE 1 SYMBOL 0 COLOR BLUE SYMBOLSIZE 20"}).Completed) << Log();
  ASSERT_EQ(PlotList.size(), 1u);
  EXPECT_EQ(CurrentPlotNumber, 1);
  const TPlotRecord& made = PlotList[0];
  ASSERT_EQ(made.Curves.size(), 1u);
  const TPlotCurve& c = made.Curves[0];
  EXPECT_EQ(c.Color, 1);
  EXPECT_EQ(c.SymbolSize, 6);  // 20 is outside 4 to 18
  EXPECT_EQ(c.PointCount, 10);
  EXPECT_EQ(c.XName, "x");
  EXPECT_EQ(c.YName, "y1");
  // Whole curves are compared, so fields the test does not name must agree too. That includes the
  // symbol size, where the macro's refused 20 must end up as the size the dialog's steps give.
  EXPECT_EQ(made.Curves, dialog.Curves);
  EXPECT_EQ(made.TextItems, dialog.TextItems);
  // The log shows the names in upper case and repeats the row range for both X and Y, although the
  // macro line gave it once.
  EXPECT_NE(Log().find("NEWXYPlot   TABLE=PAR1  X=X  Y=Y1 1..10  1..10  LINE=1  SYMBOL=0  COLOR=BLUE"), std::string::npos)
      << Log();

  // The recorded form of an overlay replays; RIGHT puts the curve on its own right scale.
  ASSERT_TRUE(Run({"OverlayPlot 1 Table=PAR1  X=x  Y=y2  Rows=1..20  Line=2  Symbol=3  Color=Red  RIGHT"}).Completed) << Log();
  ASSERT_EQ(PlotList[0].Curves.size(), 2u);
  const TPlotCurve& right = PlotList[0].Curves[1];
  EXPECT_EQ(right.YAxis, 2);
  EXPECT_EQ(right.Color, 2);
  EXPECT_EQ(right.PointCount, 20);
  EXPECT_EQ(right.XMin, c.XMin);
  EXPECT_EQ(right.XMax, c.XMax);
  // Item 2 is the y2 column. The right scale is the one proposed for that column alone, not one
  // shared with y1.
  const plots::TScaleProposal py = plots::ScaleMinMax(TableParametric, {2}, false);
  EXPECT_EQ(right.YMin, py.Min);
  EXPECT_EQ(right.YMax, py.Max);
  // COLOR 3 and COLOR GREEN give one colour
  ASSERT_TRUE(Run({"OVERLAYPLOT 0 X=x Y=y1 COLOR 3", "OVERLAYPLOT 1 X=x Y=y1 COLOR GREEN"}).Completed) << Log();
  ASSERT_EQ(PlotList[0].Curves.size(), 4u);
  EXPECT_EQ(PlotList[0].Curves[2].Color, 3);
  EXPECT_EQ(PlotList[0].Curves[3].Color, 3);
  EXPECT_EQ(PlotList[0].Curves[2].YAxis, 1);
  EXPECT_EQ(PlotList[0].Curves[2].YMin, c.YMin);
}

TEST_F(PlotMacroTest, ModifyAxisMatchesTheModifyAxisStepsAndLeavesTheOtherSide) {
  ASSERT_TRUE(Run({"NEWPLOT TABLE PAR1 X x Y y1", "OVERLAYPLOT 1 X x Y y2 RIGHT"}).Completed) << Log();
  // Copied before the macro changes the axis, so that the dialog's steps further down start from
  // the same plot as the macro did.
  TPlotRecord byDialog = PlotList[0];
  const TPlotCurve rightBefore = PlotList[0].Curves[1];
  // The line mixes the "NAME=value" and "NAME value" forms on purpose; both must be read within
  // one command.
  ASSERT_TRUE(Run({"MODIFYAXIS Y PLOT=1 MIN=0 MAX=100 INT=20 GRIDS ON SIZE 14 COLOR GREEN STYLE BOLD FORMAT F2"}).Completed)
      << Log();
  const TPlotCurve& left = PlotList[0].Curves[0];
  EXPECT_EQ(left.YMin, 0);
  EXPECT_EQ(left.YMax, 100);
  // The count follows from the limits and the interval: (100 - 0) / 20 = 5.
  EXPECT_EQ(left.YIntervalCount, 5);
  EXPECT_EQ(left.YGrid, 1);
  // FORMAT F2 is stored in two parts, style 1 for the letter F and 2 digits. The E10 used below
  // gives style 0 and 10 digits.
  EXPECT_EQ(left.YStyle, 1);
  EXPECT_EQ(left.YDigits, 2);
  EXPECT_EQ(PlotList[0].Curves[1], rightBefore);
  // Index 2 of the label settings is the left y side, the same number the Modify Axis steps take
  // for that axis. Index 3, used below, is the right y side.
  EXPECT_EQ(PlotList[0].Settings.LabelSize[2], 14);
  EXPECT_EQ(PlotList[0].Settings.LabelColor[2], 3);
  EXPECT_EQ(PlotList[0].Settings.LabelStyle[2], PackFontStyle(true, false, false));

  // The Modify Axis dialog's steps with the same entries give the left curve the same scale.
  plots::TAxisEntries e;
  // Loading first fills every entry from the plot, so only the entries that differ have to be set
  // afterwards.
  ASSERT_TRUE(plots::LoadAxisEntries(byDialog, 2, e));
  e.Minimum = "0";
  e.Maximum = "100";
  // No field is typed into here, so the marks that tell an edited limit are set by hand.
  e.MinimumEdited = e.MaximumEdited = true;
  e.Interval = "20";
  e.Grid = true;
  e.FormatLetter = 'F';
  e.Digits = 2;
  // None means that no entry was refused.
  ASSERT_EQ(plots::ApplyAxisEntries(byDialog, 2, e), plots::TAxisField::None);
  const TPlotCurve& d = byDialog.Curves[0];
  EXPECT_EQ(d.YMin, left.YMin);
  EXPECT_EQ(d.YMax, left.YMax);
  EXPECT_EQ(d.YIntervalCount, left.YIntervalCount);
  EXPECT_EQ(d.YInterval, left.YInterval);
  EXPECT_EQ(d.YGrid, left.YGrid);
  EXPECT_EQ(d.YStyle, left.YStyle);
  EXPECT_EQ(d.YDigits, left.YDigits);

  // Y2 changes only the right curve; X every curve; TICKS239 counts only after LOG.
  ASSERT_TRUE(Run({"MODIFYAX Y2 MIN 50 MAX 150", "MODIFYAX X TICKS239 LOG FORMAT E10", "MODIFYAX X LINEAR TICKS239"}).Completed)
      << Log();
  EXPECT_EQ(PlotList[0].Curves[0].YMin, 0);
  EXPECT_EQ(PlotList[0].Curves[1].YMin, 50);
  EXPECT_EQ(PlotList[0].Curves[1].YMax, 150);
  // Both curves are checked because the x axis is shared between the left and the right scale.
  for (const TPlotCurve& c : PlotList[0].Curves) {
    EXPECT_EQ(c.XLog, 0);
    EXPECT_EQ(c.XLogEveryDigit, 0);
    EXPECT_EQ(c.XStyle, 0);
    EXPECT_EQ(c.XDigits, 10);
  }
  // After AUTOSCALE for Y2, a Y2 change reaches the left curve too.
  ASSERT_TRUE(Run({"MODIFYAX Y2 AUTOSCALE MIN 1"}).Completed) << Log();
  EXPECT_EQ(PlotList[0].Settings.AutoScale[3], 1);
  EXPECT_EQ(PlotList[0].Curves[0].YMin, 1);
  // A recorded Modify Axis line replays, grid lines among its items.
  ASSERT_TRUE(Run({"ModifyAxis X Plot=1 Min=0 Max=40 Int=10 Size=10 Style=None Color=Blue Linear Gridlines Format=A3"})
                  .Completed)
      << Log();
  EXPECT_EQ(PlotList[0].Curves[0].XMax, 40);
  // 40 / 10 gives 4 intervals.
  EXPECT_EQ(PlotList[0].Curves[0].XIntervalCount, 4);
  EXPECT_EQ(PlotList[0].Curves[0].XGrid, 1);
}

TEST_F(PlotMacroTest, ModifyPlotSizesTheFrameAndDeletePlotRemovesPlots) {
  ASSERT_TRUE(Run({"NEWPLOT X x Y y1", "NEWPLOT X x Y y2"}).Completed) << Log();
  ASSERT_EQ(PlotList.size(), 2u);
  EXPECT_EQ(CurrentPlotNumber, 2);
  const TPackedRect before = PlotList[0].Settings.Frame;
  // Only the right and bottom edges move; the upper left corner stays. The height follows the same
  // rule as the width: 5 x 0.875 / 2.54 x 96 is 165.35, stored as 165.
  ASSERT_TRUE(Run({"MODIFYPLOT 1 WIDTH 8 CM HEIGHT=5 CM"}).Completed) << Log();
  const TPackedRect f = PlotList[0].Settings.Frame;
  EXPECT_EQ(f.Left, before.Left);
  EXPECT_EQ(f.Top, before.Top);
  EXPECT_EQ(f.Right - f.Left, 265);  // 8 x 0.875 / 2.54 inches at 96 pixels per inch
  EXPECT_EQ(f.Bottom - f.Top, 165);
  // A size the line does not give stays.
  ASSERT_TRUE(Run({"MODIFYPLOT 1 WIDTH 4"}).Completed) << Log();
  EXPECT_EQ(PlotList[0].Settings.Frame.Right - PlotList[0].Settings.Frame.Left, 336);
  EXPECT_EQ(PlotList[0].Settings.Frame.Bottom - PlotList[0].Settings.Frame.Top, 165);

  // A whole number that names no plot is not an error. The run completes and the log says that
  // nothing was deleted, unlike "1X", which stops the run.
  ASSERT_TRUE(Run({"DELETEPLOT 9"}).Completed) << Log();
  EXPECT_EQ(PlotList.size(), 2u);
  EXPECT_NE(Log().find("nothing was deleted"), std::string::npos);
  CurrentPlotNumber = 2;
  // Without a number the current plot is deleted. It is set to 2 just before, so the y1 plot must
  // be the one left.
  ASSERT_TRUE(Run({"DELETEPLOT"}).Completed) << Log();
  ASSERT_EQ(PlotList.size(), 1u);
  EXPECT_EQ(PlotList[0].Curves[0].YName, "y1");
}

TEST_F(PlotMacroTest, RefusedLinesStopTheRunWithTheirMessages) {
  ASSERT_TRUE(Run({"NEWPLOT X x Y y1"}).Completed);
  const TPlotRecord plotBefore = PlotList[0];
  struct TCase {
    const char* Line;
    const char* Message;
    bool Window;
  };
  // The expected texts are in upper case where the message quotes the macro line, whatever case
  // the line was written in. The last column picks a window run for the MODIFYAX, MODIFYPLOT and
  // DELETEPLOT rows.
  const TCase cases[] = {
      {"OVERLAYPLOT 5 X x Y y1", "Plot Window 5 does not currently exist.", false},
      {"OVERLAYPLOT one X x Y y1", "Plot Window ONE does not currently exist.", false},
      {"OVERLAYPLOT 1 TABLE SHEET1 X x Y y1", "Unrecognized plot option: OVERLAYPLOT 1 TABLE SHEET1 X X Y Y1.", false},
      {"OVERLAYPLOT 1 X x Y nosuch", "NOSUCH is not in the Parametric table.", false},
      {"OVERLAYPLOT 1 TABLE LOOK1 X a Y b", "A is not in the Lookup table.", false},
      {"OVERLAYPLOT 1 TABLE LOOK1", "Can not plot because Lookup table does not exist.", false},
      {"OVERLAYPLOT 1 TABLE PAR2 X x Y y1", "Can not plot because Parametric 2 table does not exist.", false},
      {"OVERLAYPLOT 1 TABLE PARX X x Y y1", "The table number of TABLE PARX is not a whole number", false},
      {"OVERLAYPLOT 1 X x", "The plot line names no Y column", false},
      {"MODIFYAX Z MIN 0", "Unrecognized AXIS=Z", true},
      {"MODIFYAX Y MIN 0 MAX abc", "Illegal MAX=ABC", true},
      {"MODIFYAX Y PLOT 4", "PLOT 4 is not defined.", true},
      {"MODIFYPLOT 3 WIDTH 2", "PLOT 3 is not defined", true},
      {"MODIFYPLOT WIDTH 2x5 CM", "Unrecognized Width 2X5", true},
      {"MODIFYPLOT WIDTH 1E300", "The plot size is out of range", true},
      {"MODIFYPLOT HEIGHT -1E300 CM", "The plot size is out of range", true},
      {"MODIFYPLOT WIDTH 1E12 CM", "The plot size is out of range", true},
      {"DELETEPLOT 1X", "DELETEPLOT 1X: the plot number is not a whole number.", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    // The second line would add a plot if the run went on after the refusal, so a list that still
    // holds one plot shows that it stopped.
    const commands::TMacroOutcome out = Run({c.Line, "NEWPLOT X x Y y2"}, c.Window);
    EXPECT_FALSE(out.Completed);
    // Lines are counted from 0, so this is the refused line.
    EXPECT_EQ(out.ErrorLine, 0);
    EXPECT_NE(out.Message.find(c.Message), std::string::npos) << out.Message;
    EXPECT_EQ(PlotList.size(), 1u);
    EXPECT_EQ(PlotList[0], plotBefore);
  }
  // In a file run a MODIFYAX message is a log line and the run goes on.
  const commands::TMacroOutcome goesOn = Run({"MODIFYAX Y MIN 0 MAX abc", "NEWPLOT X x Y y2"});
  EXPECT_TRUE(goesOn.Completed);
  EXPECT_NE(Log().find("Illegal MAX=ABC"), std::string::npos);
  EXPECT_EQ(PlotList.size(), 2u);
  EXPECT_EQ(PlotList[0], plotBefore);
  // A name that is no variable: 369 is logged before 372 stops the run.
  Run({"NEWPLOT X x Y nosuch"});
  const std::string log = Log();
  // This finds the first occurrence of the text, which the error line contains as well. Standing
  // before the start of the error line proves a separate, earlier entry; text found only inside
  // the error line would lie after its start and fail.
  const std::size_t at369 = log.find("NOSUCH is not in the Parametric table.");
  ASSERT_NE(at369, std::string::npos) << log;
  EXPECT_LT(at369, log.find("*** Error *** NOSUCH is not in the Parametric table."));
}

TEST_F(PlotMacroTest, APlotMadeByAMacroSavesItsPicture) {
  ASSERT_TRUE(Run({"NEWPLOT TABLE PAR1 X x Y y1 COLOR RED", "MODIFYAX Y MIN 0 MAX 500 INT 100"}).Completed) << Log();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qor_plot_macro_picture";
  std::filesystem::create_directories(dir);
  // The same plot is written under three file name extensions, and each must succeed.
  for (const char* name : {"plot.png", "plot.jpg", "plot.svg"}) {
    const std::filesystem::path file = dir / name;
    // Removes a file that an interrupted earlier run may have left, which could otherwise satisfy
    // the size check.
    std::filesystem::remove(file);
    std::string problem;
    ASSERT_TRUE(plots::WritePlotPicture(PlotList[0], file.string(), true, 0, &problem)) << problem;
    // Shows only that something of more than 100 bytes was written; the picture itself is not
    // compared.
    EXPECT_GT(std::filesystem::file_size(file), 100u) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qor::plot_dialogs
