// A full T-s diagram of a Helmholtz fluid as the property-plot command asks for it: the saturated-liquid
// and saturated-vapour lines, the default isobar and isochore values and ten isolines (four isobars, six
// isochores). Water (IAPWS-95) and propane (MBWR in Helmholtz form); wall time of one diagram.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/helmholtz/alkane_fluids.h"
#include "properties/helmholtz/water_iapws95.h"

namespace {

using qor::Extended;

std::unique_ptr<qor::THelmholtzFluid> Make(int which) {
  if (which == 0) return std::unique_ptr<qor::THelmholtzFluid>(new qor::TSteam_IAPWS);
  return std::unique_ptr<qor::THelmholtzFluid>(new qor::TPropane);
}

void BM_TsDiagram(benchmark::State& state, int which) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::ConvertPropertyUnits = true;
  qor::UnitSettings = qor::TUnitSettings{};
  qor::UnitSettings.UnitSystem = 0;
  qor::UnitSettings.TemperatureUnit = 1;
  qor::UnitSettings.PressureUnit = 0;
  qor::UnitSettings.EnergyUnit = 1;
  auto fluid = Make(which);
  long points = 0;
  for (auto _ : state) {
    points = 0;
    std::array<Extended, qor::PlotLineValueCount> values{};
    std::vector<Extended> x, y;
    std::int32_t index = 1, count = 0;
    for (int kind : {11, 12}) {
      fluid->PropertyPlotCurves(kind, index, values, count, x, y);
      points += count;
    }
    std::array<Extended, qor::PlotLineValueCount> isobars{}, isochores{};
    std::int32_t nIsobars = 0, nIsochores = 0;
    fluid->PropertyPlotCurves(10, nIsobars, isobars, count, x, y);
    fluid->PropertyPlotCurves(15, nIsochores, isochores, count, x, y);
    for (std::int32_t i = 1; i <= nIsobars; ++i) {
      index = i;
      fluid->PropertyPlotCurves(13, index, isobars, count, x, y);
      points += count;
    }
    for (std::int32_t i = 1; i <= nIsochores; ++i) {
      index = i;
      fluid->PropertyPlotCurves(16, index, isochores, count, x, y);
      points += count;
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
}

BENCHMARK_CAPTURE(BM_TsDiagram, Water, 0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TsDiagram, Propane, 1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
