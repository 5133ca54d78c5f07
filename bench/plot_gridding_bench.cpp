// Gridding 2,000 scattered points onto a 50 x 50 grid as an X-Y-Z plot does it (goal: under 200 ms):
// thinning at the highest resolution, the multiquadric system factorised once, the grid evaluated. The
// second benchmark grids the same number of points without thinning, to show the cost of the dense
// factorisation alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "driver/models/plot_gridding.h"

namespace {

using namespace qor;
using namespace qor::plots;

TScatteredData Points(std::size_t count) {
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> u(0, 3);
  TScatteredData d;
  for (std::size_t k = 0; k < count; ++k) {
    d.X.push_back(u(gen));
    d.Y.push_back(u(gen));
    d.Z.push_back(std::sin(d.X.back()) * std::cos(d.Y.back()));
  }
  return d;
}

void BM_Grid2000PointsOnto50x50(benchmark::State& state) {
  const TScatteredData all = Points(2000);
  const TGridRange range{0, 3, 0, 3};
  std::size_t fitted = 0;
  for (auto _ : state) {
    TScatteredData d = all;
    if (ThinScatteredData(d, 41, range) != 0) state.SkipWithError("too few points");
    fitted = d.Count();
    TGridRequest request;
    request.Range = range;
    request.Cells = 50;
    request.ShapeConstant = 0.02L;
    TValueGrid values, colours;
    if (GridScatteredData(d, request, -1, 1, values, colours).Status != TGridStatus::Done)
      state.SkipWithError("gridding failed");
    benchmark::DoNotOptimize(values.Values[25][25]);
  }
  state.counters["fitted_points"] = static_cast<double>(fitted);
}
BENCHMARK(BM_Grid2000PointsOnto50x50)->Unit(benchmark::kMillisecond);

void BM_Grid1600PointsWithoutThinning(benchmark::State& state) {
  const TScatteredData d = Points(1600);
  for (auto _ : state) {
    TGridRequest request;
    request.Range = {0, 3, 0, 3};
    request.Cells = 50;
    request.ShapeConstant = 0.02L;
    TValueGrid values, colours;
    if (GridScatteredData(d, request, -1, 1, values, colours).Status != TGridStatus::Done)
      state.SkipWithError("gridding failed");
    benchmark::DoNotOptimize(values.Values[25][25]);
  }
}
BENCHMARK(BM_Grid1600PointsWithoutThinning)->Unit(benchmark::kMillisecond);

}  // namespace
