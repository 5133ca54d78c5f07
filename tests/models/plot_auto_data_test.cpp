// Automatic plot data: the nice scale of automatic axes, and curves that follow their table.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "driver/models/plot_auto_data.h"
#include "tables/table_model.h"

namespace qor::plots {
namespace {

// Checks how automatic axes get round limits and how curves refill themselves from a table.
// NiceScale is called directly and rewrites the limits and interval count passed to it. The
// fixture builds one parametric table with an x and a y column; its tests fill these, tie a curve
// to the table by number, columns and rows, and let CheckHotWire update the plot. The table and
// the variables are global state, so they are cleared before and after each fixture test.
TEST(PlotAutoData, NiceScales) {
  struct TCase {
    const char* Name;
    Extended Min, Max;
    bool Log;
    Extended NiceMin, NiceMax;
    std::int16_t Intervals;
  };
  const TCase cases[] = {
      {"0.37 to 8.2", 0.37L, 8.2L, false, 0, 9, 9},
      {"0.5 to 1000.5: step 100", 0.5L, 1000.5L, false, 0, 1100, 5},
      {"0 to 1000", 0, 1000, false, 0, 1000, 5},
      {"negative range", -7.5L, -2.2L, false, -8, -2, 6},
      {"zero-width range widens by one each way", 0, 0, false, -1, 1, 5},
      {"log 3 to 450", 3, 450, true, 1, 1000, 5},
      {"log 1E-3 to 1E5: exact decades get a decade of margin", 1E-3L, 1E5L, true, 1E-4L, 1E6L, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Extended min = c.Min, max = c.Max;
    std::int16_t n = 0;
    NiceScale(min, max, c.Log, n);
    // The tolerance grows with the expected limit: about 1.1E-6 at 1100, but still 1E-9 at 0,
    // where a purely relative one would vanish.
    EXPECT_NEAR(static_cast<double>(min), static_cast<double>(c.NiceMin), 1E-9 * (1 + std::fabs(static_cast<double>(c.NiceMin))));
    EXPECT_NEAR(static_cast<double>(max), static_cast<double>(c.NiceMax), 1E-9 * (1 + std::fabs(static_cast<double>(c.NiceMax))));
    EXPECT_EQ(n, c.Intervals);
  }
  // Log data that reach 0 start at the first power of ten not above 1E-99.
  Extended min = 0, max = 50;
  std::int16_t n = 0;
  NiceScale(min, max, true, n);
  EXPECT_LE(min, 1E-99L);
  EXPECT_GT(min, 1E-101L);
  EXPECT_NEAR(static_cast<double>(max), 100.0, 1E-9);
}

class PlotTableCurves : public ::testing::Test {
 protected:
  // The order matters: the variables need the main program record, and their numbers must be in
  // ParametricColumnVars before the table with its 4 rows and 2 columns is made from them.
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly(true));
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    x_ = AppendVariable(*MainModule, "x");
    y_ = AppendVariable(*MainModule, "y");
    ParametricColumnVars[0] = static_cast<std::int16_t>(x_);
    ParametricColumnVars[1] = static_cast<std::int16_t>(y_);
    TTableForm* form = NewTable(TableParametric, 4, 2);
    form->MultipleTableRefresh();
    // Borrowed pointer: the table list owns the record, so table_ must not be used once the tables
    // are disposed of.
    table_ = (*TableLists[TableParametric])[0].get();
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ReleaseProblemModel();
  }
  // Values are one-based in the table, so values[0] goes to row 1. Pass at most as many values as
  // the table has rows; a variable without a column changes nothing.
  void SetColumn(std::int32_t varNo, const std::vector<Extended>& values) {
    for (TTableColumn* c = table_->FirstColumn.get(); c != nullptr; c = c->Next.get())
      if (c->VarNo == varNo)
        for (std::size_t i = 0; i < values.size(); ++i) c->Values[i + 1] = values[i];
  }
  std::int32_t x_ = 0, y_ = 0;
  TTableRecord* table_ = nullptr;
};

TEST_F(PlotTableCurves, AllRowsRebuildsWithoutEmptyCellsThenAutomaticScalingFollows) {
  SetColumn(x_, {1, 2, 3, 4});
  // The gap in row 2 makes the rebuild drop that row from both columns, leaving the pairs (1,
  // 0.37), (3, 8.2) and (4, 5).
  SetColumn(y_, {0.37L, NoValue, 8.2L, 5});
  TPlotRecord plot;
  TPlotCurve c;
  c.TableKind = TableParametric;
  c.TableNumber = 1;
  c.XColumn = static_cast<std::int16_t>(x_);
  c.YColumn = static_cast<std::int16_t>(y_);
  c.FirstRow = 1;
  c.LastRow = 2;
  c.PointCount = 2;
  c.XValues = {1, 2};
  c.YValues = {0.37L, 7};
  c.AllRows = 1;
  c.AutoUpdate = 1;
  plot.Curves.push_back(c);
  EXPECT_TRUE(CheckHotWire(plot));
  // A reference into plot.Curves, so the checks after the second CheckHotWire see the new state.
  // Adding a curve in between could leave it dangling.
  const TPlotCurve& r = plot.Curves[0];
  EXPECT_EQ(r.PointCount, 3);
  EXPECT_EQ(r.LastRow, 3);
  EXPECT_EQ(r.XValues, (std::vector<Extended>{1, 3, 4}));
  EXPECT_EQ(r.YValues, (std::vector<Extended>{0.37L, 8.2L, 5}));
  // The rebuilt curve now covers rows 1 to 3 of a 4-row table, so it is not rebuilt again; the
  // automatic y axis takes 0 to 9 in nine intervals of 1.
  plot.Curves[0].AllRows = 0;
  plot.Settings.AutoScale[2] = 1;
  SetColumn(y_, {0.37L, 1, 8.2L, 5});
  EXPECT_TRUE(CheckHotWire(plot));
  EXPECT_EQ(r.YValues, (std::vector<Extended>{0.37L, 1, 8.2L}));  // updated from rows 1 to 3
  EXPECT_EQ(r.YMin, 0);
  EXPECT_EQ(r.YMax, 9);
  EXPECT_EQ(r.YIntervalCount, 9);
  EXPECT_EQ(r.YInterval, 1);
  EXPECT_EQ(r.YStyle, 3);
}

TEST_F(PlotTableCurves, APlotWithoutAutomaticDataIsNotTouched) {
  TPlotRecord plot;
  TPlotCurve c;
  c.TableKind = TableParametric;
  c.TableNumber = 1;
  c.PointCount = 1;
  c.XValues = {5};
  c.YValues = {6};
  plot.Curves.push_back(c);
  // The whole record is compared with this copy, so a change to any compared field shows, not just
  // one to the points.
  const TPlotRecord before = plot;
  EXPECT_FALSE(CheckHotWire(plot));
  EXPECT_EQ(plot, before);
  // A curve whose table is gone is skipped.
  plot.Curves[0].AutoUpdate = 1;
  // The fixture makes a single table, so number 7 finds none; the points must stay although
  // AutoUpdate is set.
  plot.Curves[0].TableNumber = 7;
  EXPECT_FALSE(CheckHotWire(plot));
  EXPECT_EQ(plot.Curves[0].XValues, before.Curves[0].XValues);
}

}  // namespace
}  // namespace qor::plots
