// Interpolate, Differentiate and Interpolate2D over tables of the Lookup window, and the heap sort.
#include <cmath>

#include "core/heap_sort.h"
#include "core/message_ids.h"
#include "table_fixture.h"

namespace qor {
namespace {

using testing_support::TableProblem;

class Interpolation : public TableProblem {
 protected:
  void SetUp() override {
    TableProblem::SetUp();
    std::vector<std::vector<Extended>> cells;
    for (int x = 1; x <= 10; ++x) cells.push_back({static_cast<Extended>(x), static_cast<Extended>(x) * x});
    LookupTable("Square", {"X", "Y"}, cells);
    LookupTable("Short", {"X", "Y"}, {{1, 1}, {2, 4}, {3, 9}, {4, 16}});
    LookupTable("Holes", {"X", "Y"}, {{1, 1}, {2, NoValue}, {3, 9}, {4, 16}, {5, 25}, {6, 36}});
  }
};

TEST_F(Interpolation, OneDimensional) {
  const struct {
    const char* equation;
    Extended expected;
    double tolerance;
    std::size_t warnings;
  } cases[] = {
      {"y = Interpolate1('Square', 'Y', 'X', X=4)", 16, 0, 0},           // exact at a table x
      {"y = Interpolate1('Square', 'Y', 'X', X=4.5)", 20.5L, 1e-15, 0},  // linear between rows
      {"y = Interpolate('Square', 'Y', 'X', X=4.5)", 20.25L, 1e-15, 0},  // cubic: exact for x^2
      {"y = Interpolate2('Square', 'Y', 'X', X=7.25)", 52.5625L, 1e-14, 0},
      {"y = Interpolate('Square', 'Y', 'X', X=12)", 144, 1e-13, 1},      // extrapolated: warning 338
      {"y = Interpolate('Short', 'Y', 'X', X=2.5)", 6.5L, 1e-15, 1},     // 4 rows: linear, warning 325
      {"y = Differentiate('Square', 'Y', 'X', X=5.5)", 11, 1e-12, 0},    // 2x
      {"y = Differentiate2('Square', 'Y', 'X', X=3)", 6, 1e-12, 0},
      {"y = Differentiate('Square', 'X', 'Y', X=5)", 0.1L, 1e-12, 0},    // given the first column: dx/dy
      {"y = Interpolate('Square', 'X', 'Y', Y=30.25)", 5.5L, 1e-2, 0},   // the other way round
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Solve(c.equation), 0) << c.equation << " " << ErrorNumber;
    EXPECT_NEAR(static_cast<double>(Value("y")), static_cast<double>(c.expected), c.tolerance) << c.equation;
    EXPECT_EQ(Warnings().size(), c.warnings) << c.equation;
  }
  ASSERT_EQ(Solve("y = Interpolate('Square', 'Y', 'X', X=12)"), 0);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0], "Extrapolation was required for Y in Lookup table Square for X=12.");
  EXPECT_EQ(Solve("y = Interpolate1('Holes', 'Y', 'X', X=2.5)"), msg::DataNotProvided);
  EXPECT_EQ(MessageParams[4], "table Holes");
}

// A table with fewer rows than the polynomial has points leaves nothing to interpolate between: the
// message says so, where it spoke of the data "at X=9.990E+3998" of a row past the table's end.
TEST_F(Interpolation, TooFewRowsAreNamedAsSuch) {
  LookupTable("One", {"X", "Y"}, {{2, 4}});
  LookupTable("Two", {"X", "Y"}, {{1, 1}, {2, 4}});
  LookupTable("OneFilled", {"X", "Y"}, {{2, 4}, {NoValue, NoValue}, {NoValue, NoValue}});
  const struct {
    const char* equation;
    const char* message;
  } cases[] = {
      {"y = Interpolate('One', 'Y', 'X', X=2)", "Interpolate needs the data of at least 2 rows, and Lookup table One has data in only one row."},
      {"y = Interpolate1('One', 'Y', 'X', X=3)", "Interpolate1 needs the data of at least 2 rows, and Lookup table One has data in only one row."},
      {"y = Interpolate2('One', 'Y', 'X', X=2)", "Interpolate2 needs the data of at least 3 rows, and Lookup table One has data in only one row."},
      {"y = Differentiate('One', 'Y', 'X', X=2)", "Differentiate needs the data of at least 2 rows, and Lookup table One has data in only one row."},
      {"y = Interpolate2('Two', 'Y', 'X', X=1.5)", "Interpolate2 needs the data of at least 3 rows, and Lookup table Two has data in 2 rows."},
      {"y = Interpolate('OneFilled', 'Y', 'X', X=2)", "Interpolate needs the data of at least 2 rows, and Lookup table OneFilled has data in only one row."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Solve(c.equation), msg::NeedsDataLeastRows) << c.equation;
    EXPECT_EQ(OpenProblemRecords.LastReported.Text.find("E+3998"), std::string::npos) << OpenProblemRecords.LastReported.Text;
    EXPECT_NE(OpenProblemRecords.LastReported.Text.find(c.message), std::string::npos)
        << c.equation << ": " << OpenProblemRecords.LastReported.Text;
  }
  // a point without its x is named by its row
  LookupTable("NoX", {"X", "Y"}, {{1, 1}, {NoValue, 4}, {3, 9}});
  EXPECT_EQ(Solve("y = Interpolate1('NoX', 'Y', 'X', X=1)"), msg::DataNotProvided);
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("Data for Y at row=2 are not provided in table NoX."), std::string::npos)
      << OpenProblemRecords.LastReported.Text;
  // two rows are enough for a line (cubic falls back to it, with its warning)
  ASSERT_EQ(Solve("y = Interpolate('Two', 'Y', 'X', X=1.5)"), 0);
  EXPECT_EQ(Value("y"), 2.5L);
  EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(Interpolation, ScatteredPointsOfAPlane) {
  // z = 2x + 3y at 12 scattered points.
  const Extended pts[12][2] = {{0, 0},       {1, 0.3L},    {2.2L, 1}, {0.5L, 2},    {3, 2.5L},    {1.7L, 3.1L},
                               {4, 0.2L},    {2.5L, 4},    {0.1L, 3.7L}, {3.6L, 1.4L}, {1.2L, 1.6L}, {4.2L, 3.3L}};
  std::vector<std::vector<Extended>> cells;
  for (const auto& p : pts) cells.push_back({p[0], p[1], 2 * p[0] + 3 * p[1]});
  LookupTable("Plane", {"x", "y", "z"}, cells);
  ASSERT_EQ(Solve("z1 = Interpolate2D('Plane', 'x', 'y', 'z', x=1.7, y=3.1)\r\n"
                  "z2 = Interpolate2D('Plane', 'x', 'y', 'z', x=2, y=2)\r\n"
                  "x3 = Interpolate2D('Plane', 'x', 'y', 'z', z=10.5, y=3.1, 12)"),
            0)
      << ErrorNumber;
  for (const auto& p : pts) {
    ASSERT_EQ(Solve("z = Interpolate2D('Plane', 'x', 'y', 'z', x=" + FormatNumber(TNumberFormat{StyleAutomatic, 6}, p[0]) +
                    ", y=" + FormatNumber(TNumberFormat{StyleAutomatic, 6}, p[1]) + ")"),
              0);
    EXPECT_NEAR(static_cast<double>(Value("z")), static_cast<double>(2 * p[0] + 3 * p[1]), 1e-12);
  }
  ASSERT_EQ(Solve("z2 = Interpolate2D('Plane', 'x', 'y', 'z', x=2, y=2)\r\n"
                  "x3 = Interpolate2D('Plane', 'x', 'y', 'z', z=12.7, y=3.1, 12)"),
            0);
  EXPECT_NEAR(static_cast<double>(Value("z2")), 10, 0.3);  // between points: near the plane
  EXPECT_NEAR(static_cast<double>(Value("x3")), 1.7, 1e-12);  // the remaining column is the output

  LookupTable("Seven", {"x", "y", "z"}, {cells.begin(), cells.begin() + 7});
  std::vector<std::vector<Extended>> twice = cells;
  twice[5] = twice[4];
  LookupTable("Twice", {"x", "y", "z"}, twice);
  std::vector<std::vector<Extended>> flat = cells;
  for (auto& row : flat) row[0] = 1;
  LookupTable("Flat", {"x", "y", "z"}, flat);
  std::vector<std::vector<Extended>> gap = cells;
  gap[4][2] = NoValue;
  gap[11][2] = NoValue;
  LookupTable("Gap", {"x", "y", "z"}, gap);
  const struct {
    const char* table;
    std::int32_t error;
    const char* param;
  } failures[] = {
      {"Seven", msg::MinimumPointsNeeded, "8"},
      {"Twice", msg::Interpolate2dFunctionEncounteredIllegal, ""},
      {"Flat", msg::NoVariabilityValuesUse, "x"},
      {"Gap", msg::MissingDataRow, "5"},  // row 12 is dropped, row 5 is not
  };
  for (const auto& f : failures) {
    EXPECT_EQ(Solve(std::string("z = Interpolate2D('") + f.table + "', 'x', 'y', 'z', x=1, y=1)"), f.error) << f.table;
    if (f.param[0] != 0) {
      EXPECT_EQ(MessageParams[1], f.param) << f.table;
    }
  }
  // Fewer than 8 points asked for: a warning, and 8 are used.
  ASSERT_EQ(Solve("z = Interpolate2D('Plane', 'x', 'y', 'z', x=1.7, y=3.1, 5)"), 0);
  EXPECT_EQ(Warnings().size(), 1u);
  EXPECT_NEAR(static_cast<double>(Value("z")), 2 * 1.7 + 3 * 3.1, 1e-12);
  // A point count whose matrix would not fit: message 75.
  std::vector<std::vector<Extended>> many;
  for (int i = 0; i < 5000; ++i) many.push_back({static_cast<Extended>(i % 71), static_cast<Extended>(i / 71), 1});
  LookupTable("Many", {"x", "y", "z"}, many);
  EXPECT_EQ(Solve("z = Interpolate2D('Many', 'x', 'y', 'z', x=1, y=1, 5000)"), msg::NotEnoughMemoryComplete);
}

// A point so far outside the table that its x values can no longer be told apart from it is outside the
// table: every interpolating function says so (where the polynomial steps divided by zero), for a table
// of the Lookup window as for a lookup file. A point just beyond the table is still extrapolated.
TEST_F(Interpolation, PointsFarOutsideTheTableAreSaidToBeSo) {
  WriteFile("square.txt", "-1 -2\r\nA3 X\r\nA3 Y\r\n1 1\r\n2 4\r\n3 9\r\n4 16\r\n5 25\r\n6 36\r\n7 49\r\n8 64\r\n");
  for (const char* table : {"Square", "square.txt"}) {
    for (const char* function : {"Interpolate1", "Interpolate2", "Interpolate", "Interpolate3", "Differentiate1",
                                 "Differentiate2", "Differentiate"}) {
      for (const char* x : {"1e300", "-1e300", "1e30", "1e4000"}) {
        const std::string equation = std::string("y = ") + function + "('" + table + "', 'Y', 'X', X=" + x + ")";
        SCOPED_TRACE(equation);
        EXPECT_EQ(Solve(equation), msg::TextInMessageText);
        EXPECT_NE(MessageText.find("outside"), std::string::npos) << MessageText;
        EXPECT_NE(MessageText.find("X from 1 to"), std::string::npos) << MessageText;
      }
      // just beyond the table: extrapolated, with its warning
      const std::string near = std::string("y = ") + function + "('" + table + "', 'Y', 'X', X=12)";
      EXPECT_EQ(Solve(near), 0) << near << " " << MessageText;
    }
  }
  std::vector<std::vector<Extended>> cells;
  for (int i = 0; i < 12; ++i) cells.push_back({static_cast<Extended>(i % 4), static_cast<Extended>(i / 4), 2.0L * (i % 4) + 3.0L * (i / 4)});
  LookupTable("Grid", {"x", "y", "z"}, cells);
  for (const char* at : {"x=1e300, y=1", "x=1, y=-1e300", "x=1e4000, y=1"}) {
    const std::string equation = std::string("z = Interpolate2D('Grid', 'x', 'y', 'z', ") + at + ")";
    EXPECT_EQ(Solve(equation), msg::TextInMessageText) << equation;
    EXPECT_NE(MessageText.find("outside"), std::string::npos) << equation << ": " << MessageText;
  }
  EXPECT_EQ(Solve("z = Interpolate2D('Grid', 'x', 'y', 'z', x=1.5, y=1.5)"), 0);
  EXPECT_NEAR(static_cast<double>(Value("z")), 7.5, 0.1);  // between the points: near the plane
  // A row or column far outside is named by its value, not by the largest whole number.
  EXPECT_EQ(Solve("y = Lookup('Square', 1e300, 1)"), msg::RowOutsideRangeTable);
  EXPECT_EQ(MessageParams[1], "1.000E+300");
}

TEST(HeapSortWithIndex, SortsWithFullPrecisionAndCarriesTheIndexes) {
  Extended values[] = {0, 5, 3, 9, 1};
  std::int32_t indexes[] = {0, 1, 2, 3, 4};
  HeapSortWithIndex(4, values, indexes);
  EXPECT_EQ((std::vector<Extended>{values[1], values[2], values[3], values[4]}), (std::vector<Extended>{1, 3, 5, 9}));
  EXPECT_EQ((std::vector<std::int32_t>{indexes[1], indexes[2], indexes[3], indexes[4]}),
            (std::vector<std::int32_t>{4, 2, 1, 3}));
  // Values that differ beyond double precision keep their order and their digits.
  Extended fine[] = {0, 1 + 3E-19L, 1 + 1E-19L, 1 + 2E-19L};
  std::int32_t order[] = {0, 1, 2, 3};
  HeapSortWithIndex(3, fine, order);
  EXPECT_EQ(fine[1], 1 + 1E-19L);
  EXPECT_EQ(fine[2], 1 + 2E-19L);
  EXPECT_EQ(fine[3], 1 + 3E-19L);
  Extended one[] = {0, 7};
  std::int32_t single[] = {0, 1};
  HeapSortWithIndex(1, one, single);  // n = 1: nothing to do
  EXPECT_EQ(one[1], 7);
}

}  // namespace
}  // namespace qor
