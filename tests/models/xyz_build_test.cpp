// Building X-Y-Z plots from table cells: gathering 3-column and 2-D table data, logarithmic 3-D axes,
// the grid sizes, and whole builds of contour lines, colour bands and a 3-D surface.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/extended.h"
#include "core/message_ids.h"
#include "driver/models/plot_contour.h"
#include "driver/models/plot_xyz.h"

namespace qor::plots {
namespace {

// Table columns as cell readers over vectors indexed by table row (element 0 unused).
std::vector<TCellReader> Readers(const std::vector<std::vector<Extended>>& columns) {
  std::vector<TCellReader> out;
  // Each reader holds a reference to one inner vector, not a copy. The table must outlive its
  // readers, so a temporary must not be passed here. Row 0 and rows past the end read as NoValue,
  // just like an empty cell.
  for (const auto& c : columns)
    out.push_back([&c](std::int32_t row) { return row >= 1 && row < static_cast<std::int32_t>(c.size()) ? c[row] : NoValue; });
  return out;
}

TEST(XyzGather, ColumnDataTakesTheChosenRowsAndReportsAMissingCellByItsShownRow) {
  const std::vector<std::vector<Extended>> table = {
      {0, 1, 2, 3, 4, 5}, {0, 10, 20, 30, 40, 50}, {0, 7, 8, NoValue, 9, 6}, {0, -1, -2, -3, -4, -5}};
  const auto cols = Readers(table);
  TScatteredData d;
  // The four readers are x, y, z and colour, and rows 2 to 5 are both included. Column cols[2]
  // with its empty row 3 is left out, so the gather succeeds. The first column serves again as the
  // colour, which is why Color must equal X.
  ASSERT_EQ(CollectColumnData({cols[0], cols[1], cols[3], cols[0]}, 2, 5, 0, d).Message, 0);
  EXPECT_EQ(d.X, (std::vector<Extended>{2, 3, 4, 5}));
  EXPECT_EQ(d.Z, (std::vector<Extended>{-2, -3, -4, -5}));
  EXPECT_EQ(d.Color, d.X);
  // row 3 is empty; in an Arrays table whose subscripts start at 0 it is shown as row 2
  struct TCase {
    // Subtracted from the table row for the message: the gap in row 3 is shown as 3 - 0 = 3 or 3 -
    // 1 = 2.
    std::int32_t Offset;
    const char* Shown;
  } cases[] = {{0, "3"}, {1, "2"}};
  for (const TCase& c : cases) {
    const TGatherOutcome out = CollectColumnData({cols[0], cols[1], cols[2]}, 1, 5, c.Offset, d);
    EXPECT_EQ(out.Message, msg::MissingDataRow);
    EXPECT_EQ(out.Param, c.Shown);
    // d still held the four points of the successful gather, so a failed one has to empty it
    // rather than leave old or partial points behind.
    EXPECT_EQ(d.Count(), 0u);
  }
}

TEST(XyzGather, TableGridDataSpreadsColumnsOverXAndRowsOverYAndNeedsTwentyCells) {
  std::vector<std::vector<Extended>> table(5, std::vector<Extended>(8, 0));
  // The value tells its cell: 100 times the column number plus the row, so column 2 row 1 holds
  // 201. The order of the gathered points can then be read from Z alone.
  for (std::int32_t c = 0; c < 5; ++c)
    for (std::int32_t r = 1; r <= 7; ++r) table[c][r] = 100 * (c + 1) + r;
  const auto cols = Readers(table);
  TPlotCurve curve;
  curve.XMin = 1;
  curve.XMax = 1000;
  curve.XLog = 1;
  curve.YMin = 0;
  curve.YMax = 3;
  TScatteredData d;
  // Columns 2 to 5 by rows 1 to 7 give 4 * 7 = 28 points. The four columns stand at x = 1, 10,
  // 100, 1000 on the log axis, and the seven rows step y by 0.5 from 0 to 3.
  ASSERT_EQ(CollectTableGridData(cols, 2, 5, 1, 7, 0, curve, d).Message, 0);
  ASSERT_EQ(d.Count(), 28u);
  // column by column, rows inside: the first point is column 2 row 1, the eighth column 3 row 1
  EXPECT_EQ(d.Z[0], 201);
  EXPECT_EQ(d.Z[7], 301);
  EXPECT_NEAR(d.X[7], 10, 1E-15L);  // a third of the way on a log axis
  EXPECT_NEAR(d.Y[7], 0, 1E-18L);
  EXPECT_NEAR(d.Y[6], 3, 1E-18L);
  EXPECT_NEAR(d.X[27], 1000, 1E-12L);
  // 3 columns by 6 rows are 18 cells: not enough
  EXPECT_EQ(CollectTableGridData(cols, 1, 3, 1, 6, 0, curve, d).Message, msg::NotEnoughDataPrepare);
  // table[3] is column 4, so the gap is at row 4 of that column. All 5 * 7 = 35 cells are asked
  // for, enough to pass the size check, so the refusal comes from the gap.
  table[3][4] = NoValue;
  const TGatherOutcome missing = CollectTableGridData(Readers(table), 1, 5, 1, 7, 0, curve, d);
  EXPECT_EQ(missing.Message, msg::MissingDataRow);
  EXPECT_EQ(missing.Param, "4");
}

TEST(XyzGather, ThreeDimensionalLogAxesAreTakenAsDecimalLogarithms) {
  TPlotCurve curve;
  curve.XMin = 10;
  curve.XMax = 1000;
  curve.XLog = 1;
  curve.YMin = 10;
  curve.YMax = 1000;
  TScatteredData d;
  d.X = {100};
  d.Y = {100};
  // Both the curve's limits and the points are rewritten in place. Only x is marked logarithmic:
  // 10..1000 becomes 1..3 and 100 becomes 2, while y keeps its values.
  TakeDecimalLogs(curve, d);
  EXPECT_NEAR(curve.XMin, 1, 1E-18L);
  EXPECT_NEAR(curve.XMax, 3, 1E-18L);
  EXPECT_NEAR(d.X[0], 2, 1E-18L);
  EXPECT_EQ(curve.YMax, 1000);
  EXPECT_EQ(d.Y[0], 100);
}

TEST(XyzBuild, GridSizesFollowTheResolution) {
  // The first argument is the curve kind: 4 for lines, 5 for bands, 6 for a surface. The result
  // counts cells along one side, so a grid has one more node each way: 44 cells mean 45 * 45
  // nodes.
  EXPECT_EQ(XyzGridCells(4, 30), 86);
  EXPECT_EQ(XyzGridCells(5, 30), 44);
  EXPECT_EQ(XyzGridCells(4, 20), 74);
  EXPECT_EQ(XyzGridCells(4, 41), 100);
  EXPECT_EQ(XyzGridCells(5, 20), 39);
  EXPECT_EQ(XyzGridCells(5, 41), 50);
  EXPECT_EQ(XyzGridCells(6, 25), 100);
}

TPlotRecord Template(std::uint8_t kind) {
  TPlotRecord plot;
  TPlotCurve c;
  c.Kind = kind;
  c.XMin = -1;
  c.XMax = 1;
  c.YMin = -1;
  c.YMax = 1;
  plot.Curves.push_back(c);
  return plot;
}

TScatteredData Paraboloid(std::size_t count) {
  // The fixed seed repeats the same points on every run with one standard library. Another library
  // may map the generator's output to other doubles, so checks on this data need tolerances, not
  // exact values.
  std::mt19937 gen(9);
  std::uniform_real_distribution<double> u(-1, 1);
  TScatteredData d;
  for (std::size_t k = 0; k < count; ++k) {
    d.X.push_back(u(gen));
    d.Y.push_back(u(gen));
    d.Z.push_back(d.X.back() * d.X.back() + d.Y.back() * d.Y.back());
  }
  return d;
}

TEST(XyzBuild, ScatteredParaboloidBecomesCircularContoursBandsOrASurface) {
  const TScatteredData data = Paraboloid(400);
  TXyzBuildRequest request;
  request.Smoothing = 1;
  // The levels are 0.2, 0.4, 0.6 and 0.8, hence four curves and four labels below, with "0.4" as
  // the second label.
  request.ZLow = 0.2L;
  request.ZHigh = 0.8L;
  request.ZStep = 0.2L;
  request.ZMin = 0;
  request.ZMax = 2;
  request.Place = {70, 470, 290, 30, 10, 0};

  TPlotRecord lines = Template(4);
  const TXyzBuildOutcome lo = BuildXyzPlot(lines, data, request);
  ASSERT_EQ(lo.Status, TGridStatus::Done);
  ASSERT_EQ(lines.Curves.size(), 4u);
  EXPECT_EQ(lines.TextItems.size(), 4u);
  EXPECT_EQ(lines.TextItems[1].Text, "0.4");
  for (std::size_t k = 0; k < 4; ++k) {
    // On z = x² + y² a level is a circle with the root of the level as its radius, from about
    // 0.447 to 0.894. All four stay inside the -1..1 square.
    const Extended r = std::sqrt(0.2L * (k + 1));
    for (std::size_t p = 0; p < lines.Curves[k].XValues.size(); ++p)
      EXPECT_NEAR(std::hypot(lines.Curves[k].XValues[p], lines.Curves[k].YValues[p]), r, 0.02L) << k;
  }

  TPlotRecord bands = Template(5);
  ASSERT_EQ(BuildXyzPlot(bands, data, request).Status, TGridStatus::Done);
  ASSERT_EQ(bands.Curves.size(), 1u);
  // 45 * 45 nodes follow three leading elements. Node (22, 22) is the middle of the 44 cells,
  // where x = y = 0 and z is 0.
  EXPECT_EQ(bands.Curves[0].PointCount, 45 * 45 + 3);
  TContourGrid grid;
  std::string reason;
  EXPECT_TRUE(ReadContourGrid(bands.Curves[0], grid, reason)) << reason;
  EXPECT_NEAR(grid.Node(22, 22), 0, 0.01L);
  EXPECT_EQ(bands.Settings.ContourScale, 1);

  TPlotRecord surface = Template(6);
  request.ColourIsZ = true;
  ASSERT_EQ(BuildXyzPlot(surface, data, request).Status, TGridStatus::Done);
  // A surface has 100 cells a side: 101 * 101 nodes plus 20 leading elements make 10221. The first
  // node is therefore element 21, and as GridElement counts from 1, its result is lowered by 1 to
  // index the vector.
  EXPECT_EQ(surface.Curves[0].PointCount, 10221);
  EXPECT_EQ(surface.Settings.ContourScale, 0);
  // the centre node's height on the z range 0.2..0.8 is about -1/3
  EXPECT_NEAR(surface.Curves[0].XValues[GridElement(21, 100, 50, 50) - 1], -0.2L / 0.6L, 0.02L);
}

TEST(XyzBuild, TooFewPointsAfterThinningOrAnAbortLeaveThePlotAsItWas) {
  TXyzBuildRequest request;
  TPlotRecord plot = Template(4);
  // A full copy, so that the comparisons below cover the whole record and not just its curves.
  const TPlotRecord before = plot;
  // 1000 points in one raster cell
  TScatteredData clumped;
  for (int k = 0; k < 1000; ++k) {
    clumped.X.push_back(0.001L * (k % 3));
    clumped.Y.push_back(0.001L);
    clumped.Z.push_back(k);
  }
  const TXyzBuildOutcome few = BuildXyzPlot(plot, clumped, request);
  EXPECT_EQ(few.Status, TGridStatus::Failed);
  EXPECT_EQ(few.Message, msg::NotEnoughDataPrepare);
  EXPECT_EQ(plot, before);
  // A progress callback that returns false stops the build. The same 100 points are enough for the
  // build further down, so this outcome is due to the callback alone.
  const TXyzBuildOutcome stopped = BuildXyzPlot(plot, Paraboloid(100), request, [](std::int32_t) { return false; });
  EXPECT_EQ(stopped.Status, TGridStatus::Aborted);
  EXPECT_EQ(plot, before);
  // no level crosses the data: the build says so
  request.ZLow = 50;
  // The data reach at most z = 2, far below the levels 50, 55 and 60. The status is still Done, so
  // a caller has to look at Empty to learn that no line was drawn.
  request.ZHigh = 60;
  request.ZStep = 5;
  const TXyzBuildOutcome empty = BuildXyzPlot(plot, Paraboloid(100), request);
  EXPECT_EQ(empty.Status, TGridStatus::Done);
  EXPECT_TRUE(empty.Empty);
}

}  // namespace
}  // namespace qor::plots
