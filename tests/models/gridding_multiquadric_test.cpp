// Gridding of scattered X-Y-Z data: thinning to a raster, the multiquadric fit through the points, its
// values on the grid against an independent reference, colours, failures and abort.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "core/message_ids.h"
#include "driver/models/plot_gridding.h"

namespace qor::plots {
namespace {

TScatteredData RandomPoints(std::size_t count, unsigned seed, Extended lo = 0, Extended hi = 1) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(static_cast<double>(lo), static_cast<double>(hi));
  TScatteredData d;
  for (std::size_t k = 0; k < count; ++k) {
    d.X.push_back(u(gen));
    d.Y.push_back(u(gen));
    d.Z.push_back(std::sin(d.X.back()) * std::cos(d.Y.back()));
  }
  return d;
}

TEST(GriddingThinning, ThinsOnlyWhenThereAreAtLeastRasterSquaredLessSixPoints) {
  const TGridRange range{0, 1, 0, 1};
  // 893 points stay as they are, 894 are thinned whatever their spacing (here all in one cell but 19)
  for (const std::size_t count : {893u, 894u}) {
    TScatteredData d;
    for (std::size_t k = 0; k < count; ++k) {
      const bool spread = k < 30;
      d.X.push_back(spread ? (k + 0.5L) / 30 : 0.001L);
      d.Y.push_back(spread ? 0.5L : 0.001L);
      d.Z.push_back(static_cast<Extended>(k));
    }
    EXPECT_EQ(ThinScatteredData(d, 30, range), 0) << count;
    EXPECT_EQ(d.Count(), count == 893 ? 893u : 31u) << count;
  }
}

TEST(GriddingThinning, KeepsTheFirstPointOfEachCellInCellOrderAndDropsPointsOutsideTheRaster) {
  // a 20 x 20 raster (Resolution 20) over 0..2 x 10..20, 400 points filling every cell once after a
  // point that comes first in its cell, a point on the upper ends, points outside
  const TGridRange range{0, 2, 10, 20};
  TScatteredData d;
  auto add = [&](Extended x, Extended y, Extended z) {
    d.X.push_back(x);
    d.Y.push_back(y);
    d.Z.push_back(z);
    d.Color.push_back(-z);
  };
  add(0.05L, 10.25L, -1);    // first in cell (1, 1)
  add(2, 15, -2);            // on XMax: column 21, dropped
  add(1, 20, -3);            // on YMax: dropped
  add(-0.01L, 12, -4);       // left of the range
  add(1, 9.9L, -5);          // below the range
  for (std::int32_t row = 20; row >= 1; --row)
    for (std::int32_t col = 20; col >= 1; --col) add((col - 0.5L) / 10, 10 + (row - 0.5L) / 2, col * 100 + row);
  ASSERT_EQ(ThinScatteredData(d, 20, range), 0);
  ASSERT_EQ(d.Count(), 400u);
  EXPECT_EQ(d.Z[0], -1);
  EXPECT_EQ(d.Color[0], 1);
  // cell order: raster column by column, rows inside
  EXPECT_EQ(d.Z[1], 102);
  EXPECT_EQ(d.Z[19], 120);
  EXPECT_EQ(d.Z[20], 201);
  EXPECT_EQ(d.Z[399], 2020);
  EXPECT_EQ(d.Color[399], -2020);
}

TEST(GriddingThinning, ResolutionAboveFortyUsesAFortyRasterAndTooFewKeptPointsAreReported) {
  const TGridRange range{0, 1, 0, 1};
  TScatteredData all = RandomPoints(5000, 3);
  ASSERT_EQ(ThinScatteredData(all, 41, range), 0);
  EXPECT_LE(all.Count(), 1600u);
  EXPECT_GT(all.Count(), 1500u);
  // 1000 points in 19 cells
  TScatteredData few;
  for (std::int32_t k = 0; k < 1000; ++k) {
    few.X.push_back((k % 19 + 0.5L) / 20);
    few.Y.push_back(0.01L);
    few.Z.push_back(k);
  }
  EXPECT_EQ(ThinScatteredData(few, 20, range), msg::NotEnoughDataPrepare);
  EXPECT_EQ(few.Count(), 19u);
}

TEST(GriddingFit, ReproducesItsDataPointsForEveryShapeConstant) {
  // data at 60 nodes of a 12 x 12 grid (so that the grid evaluates the fit at the data), over a range
  // that is not the unit square
  for (const std::int32_t smoothing : {0, 1, 5}) {
    std::mt19937 gen(7 + smoothing);
    TScatteredData d;
    std::vector<std::pair<std::int32_t, std::int32_t>> nodes;
    std::vector<bool> used(13 * 13, false);
    while (nodes.size() < 60) {
      const std::int32_t i = static_cast<std::int32_t>(gen() % 13), j = static_cast<std::int32_t>(gen() % 13);
      if (used[i * 13 + j]) continue;
      used[i * 13 + j] = true;
      nodes.emplace_back(i, j);
      const Extended x = -2 + i * 6.0L / 12, y = 100 + j * 50.0L / 12;
      d.X.push_back(x);
      d.Y.push_back(y);
      d.Z.push_back(x * x - y / 30 + std::sin(x));
    }
    TGridRequest request;
    request.Range = {-2, 4, 100, 150};
    request.Cells = 12;
    request.ShapeConstant = smoothing / 50.0L;
    TValueGrid values, colours;
    const TGridOutcome out = GridScatteredData(d, request, 0, 1, values, colours);
    ASSERT_EQ(out.Status, TGridStatus::Done) << smoothing;
    ASSERT_EQ(values.Values.size(), 13u);
    EXPECT_TRUE(colours.Values.empty());
    for (std::size_t k = 0; k < nodes.size(); ++k)
      EXPECT_NEAR(values.Values[nodes[k].first][nodes[k].second], d.Z[k], 1E-9)
          << "smoothing " << smoothing << " node " << nodes[k].first << "," << nodes[k].second;
  }
}

// The reference written by scripts/gridding_reference.py.
struct TReference {
  TGridRange Range;
  Extended Shape = 0;
  TScatteredData Data;
  std::int32_t Cells = 0;
  std::vector<std::vector<double>> Value, Exact;
};

double Number(const std::string& s) {
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
  return v;
}

TReference ReadReference() {
  TReference ref;
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/gridding/multiquadric_reference.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, a, b, c, e;
    words >> kind >> a >> b >> c >> e;
    if (kind == "RANGE") {
      ref.Range = {Number(a), Number(b), Number(c), Number(e)};
    } else if (kind == "SHAPE") {
      ref.Shape = Number(a);
    } else if (kind == "POINT") {
      ref.Data.X.push_back(Number(a));
      ref.Data.Y.push_back(Number(b));
      ref.Data.Z.push_back(Number(c));
    } else if (kind == "CELLS") {
      ref.Cells = static_cast<std::int32_t>(Number(a));
      ref.Value.assign(ref.Cells + 1, std::vector<double>(ref.Cells + 1, NAN));
      ref.Exact = ref.Value;
    } else if (kind == "NODE") {
      const auto i = static_cast<std::size_t>(Number(a)), j = static_cast<std::size_t>(Number(b));
      ref.Value.at(i).at(j) = Number(c);
      ref.Exact.at(i).at(j) = Number(e);
    }
  }
  return ref;
}

TEST(GriddingFit, AgreesWithAnIndependentMultiquadricInterpolantOfSinXCosY) {
  const TReference ref = ReadReference();
  ASSERT_EQ(ref.Data.Count(), 200u);
  ASSERT_EQ(ref.Cells, 20);
  TGridRequest request;
  request.Range = ref.Range;
  request.Cells = ref.Cells;
  request.ShapeConstant = ref.Shape;
  TValueGrid values, colours;
  ASSERT_EQ(GridScatteredData(ref.Data, request, 0, 1, values, colours).Status, TGridStatus::Done);
  double worstReference = 0, worstInside = 0, referenceInside = 0;
  for (std::int32_t i = 0; i <= ref.Cells; ++i)
    for (std::int32_t j = 0; j <= ref.Cells; ++j) {
      const double v = static_cast<double>(values.Values[i][j]);
      worstReference = std::max(worstReference, std::fabs(v - ref.Value[i][j]));
      if (i >= 2 && i <= ref.Cells - 2 && j >= 2 && j <= ref.Cells - 2) {
        worstInside = std::max(worstInside, std::fabs(v - ref.Exact[i][j]));
        referenceInside = std::max(referenceInside, std::fabs(ref.Value[i][j] - ref.Exact[i][j]));
      }
    }
  // both solve the same system; they differ only by rounding amplified by its condition
  EXPECT_LT(worstReference, 1E-7);
  // 200 points over 3 x 3 reproduce the function to about 1 % of its amplitude away from the edges,
  // exactly as well as the reference does
  EXPECT_LT(worstInside, 1E-2);
  EXPECT_NEAR(worstInside, referenceInside, 1E-7);
}

TEST(GriddingFit, ColourGridsFitTheColoursOnTheColourRangeScaleOrFollowZ) {
  // The colour grid is the fit of the colour values scaled to the colour range (0.5 each when the range
  // has equal ends; z over the z range when the points carry no colours), through the same points. It
  // is compared with the z grid of the same points carrying those scaled values as z.
  TScatteredData d = RandomPoints(40, 11);
  for (std::size_t k = 0; k < d.Count(); ++k) d.Color.push_back(10 + 5 * d.X[k]);
  struct TCase {
    const char* Name;
    bool DropColours;
    Extended Low, High;
    std::function<Extended(std::size_t)> Scaled;
  } cases[] = {
      {"colour range 10..15", false, 10, 15, [&](std::size_t k) { return (d.Color[k] - 10) / 5; }},
      {"equal ends", false, 12, 12, [](std::size_t) { return 0.5L; }},
      {"z as colour over the z range -1..1", true, 0, 99, [&](std::size_t k) { return (d.Z[k] + 1) / 2; }},
  };
  for (const TCase& c : cases) {
    TScatteredData data = d;
    if (c.DropColours) data.Color.clear();
    TGridRequest request;
    request.Cells = 4;
    request.ShapeConstant = 0.02L;
    request.WithColor = true;
    request.ColorMin = c.Low;
    request.ColorMax = c.High;
    TValueGrid values, colours;
    ASSERT_EQ(GridScatteredData(data, request, -1, 1, values, colours).Status, TGridStatus::Done) << c.Name;
    TScatteredData scaled = d;
    scaled.Color.clear();
    for (std::size_t k = 0; k < d.Count(); ++k) scaled.Z[k] = c.Scaled(k);
    TGridRequest plain;
    plain.Cells = 4;
    plain.ShapeConstant = 0.02L;
    TValueGrid expected, unused;
    ASSERT_EQ(GridScatteredData(scaled, plain, 0, 1, expected, unused).Status, TGridStatus::Done) << c.Name;
    ASSERT_EQ(colours.Values.size(), 5u) << c.Name;
    for (std::int32_t i = 0; i <= 4; ++i)
      for (std::int32_t j = 0; j <= 4; ++j)
        EXPECT_NEAR(colours.Values[i][j], expected.Values[i][j], 1E-9) << c.Name << " " << i << "," << j;
    if (c.DropColours) {
      EXPECT_EQ(request.ColorMin, -1);
      EXPECT_EQ(request.ColorMax, 1);
    } else {
      EXPECT_EQ(request.ColorMin, c.Low);
    }
  }
}

TEST(GriddingFit, ProgressRisesToAHundredAndAnAbortStopsEveryStage) {
  const TScatteredData d = RandomPoints(200, 5);
  TGridRequest request;
  request.Cells = 10;
  std::vector<std::int32_t> seen;
  TValueGrid values, colours;
  ASSERT_EQ(GridScatteredData(d, request, 0, 1, values, colours,
                              [&](std::int32_t p) {
                                seen.push_back(p);
                                return true;
                              })
                .Status,
            TGridStatus::Done);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_LE(seen.front(), 20);
  // stop at the first report from the scaling, the decomposition, the substitution and the evaluation
  for (const std::int32_t stopAt : {0, 21, 91, 96}) {
    std::int32_t last = -1;
    const TGridOutcome out = GridScatteredData(d, request, 0, 1, values, colours, [&](std::int32_t p) {
      last = p;
      return p < stopAt;
    });
    EXPECT_EQ(out.Status, TGridStatus::Aborted) << stopAt;
    EXPECT_GE(last, stopAt);
  }
}

TEST(GriddingFit, ARowOfZerosIsASingularityAndAZeroPivotIsReplaced) {
  TDenseRows a{{1, 2}, {0, 0}};
  std::vector<std::int32_t> pivot;
  std::int32_t tick = 0;
  EXPECT_EQ(LUDecompose(a, pivot, {}, tick), msg::SingularityEncountered);
  // a single point with the plain distance (smoothing 0): the whole system is one zero
  TScatteredData one;
  one.X = {0.5};
  one.Y = {0.5};
  one.Z = {1};
  TGridRequest request;
  request.Cells = 2;
  TValueGrid values, colours;
  const TGridOutcome out = GridScatteredData(one, request, 0, 1, values, colours);
  EXPECT_EQ(out.Status, TGridStatus::Failed);
  EXPECT_EQ(out.Message, msg::SingularityEncountered);
  // two equal rows: the second pivot is exactly zero and becomes 1E-20; the solve goes on
  TDenseRows b{{2, 4}, {1, 2}};
  EXPECT_EQ(LUDecompose(b, pivot, {}, tick), 0);
  EXPECT_EQ(b[1][1], 1.0E-20);
}

TEST(GriddingFit, PivotingSolvesASystemWithAZeroDiagonal) {
  // the plain-distance matrix of three points on a line has a zero diagonal
  TDenseRows a{{0, 1, 2}, {1, 0, 1}, {2, 1, 0}};
  const TDenseRows original = a;
  std::vector<std::int32_t> pivot;
  std::int32_t tick = 0;
  ASSERT_EQ(LUDecompose(a, pivot, {}, tick), 0);
  std::vector<double> b{3, -1, 4};
  ASSERT_TRUE(LUBackSubstitute(a, pivot, b, {}, tick));
  for (std::size_t i = 0; i < 3; ++i) {
    double s = 0;
    for (std::size_t k = 0; k < 3; ++k) s += original[i][k] * b[k];
    EXPECT_NEAR(s, (std::vector<double>{3, -1, 4})[i], 1E-12) << i;
  }
}

}  // namespace
}  // namespace qor::plots
