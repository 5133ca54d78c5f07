// A property plot with 12 lines as the Property Plot dialog's OK builds it: the T-s diagram of water with
// the saturation lines, six isobars, two isochores and four quality lines (12 lines besides the dome),
// scaled, titled and labelled. Wall time of one whole plot.
#include <benchmark/benchmark.h>

#include "core/program_settings.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "driver/models/property_plot_services.h"

namespace {

void BM_TsDiagramWithTwelveLines(benchmark::State& state, const char* substance) {
  qor::TEngineOptions options = qor::TEngineOptions::HeadlessOnly();
  options.SubstanceTable = true;
  qor::StartEngine(options);
  qor::UnitSettings = qor::TUnitSettings{};
  qor::UnitSettings.UnitSystem = 0;
  qor::UnitSettings.TemperatureUnit = 0;
  qor::UnitSettings.PressureUnit = 0;
  qor::UnitSettings.EnergyUnit = 1;
  qor::TPropertyPlotChoice choice;
  choice.Row = qor::FindSubstanceRow(substance);
  choice.PlotKind = qor::PlotTs;
  const qor::Extended pressures[6] = {10, 100, 500, 1000, 5000, 20000};
  for (int i = 0; i < 6; ++i) {
    choice.FirstOn[static_cast<std::size_t>(i)] = true;
    choice.FirstValues[static_cast<std::size_t>(i)] = pressures[i];
  }
  choice.SecondOn[0] = choice.SecondOn[1] = true;
  choice.SecondValues[0] = 0.01L;
  choice.SecondValues[1] = 1;
  choice.QualityLines = true;
  std::size_t curves = 0;
  for (auto _ : state) {
    const qor::TPropertyPlotResult r = qor::BuildPropertyPlot(choice);
    if (!r.Made) {
      state.SkipWithError("the plot was not made");
      break;
    }
    curves = r.Plot.Curves.size();
    benchmark::DoNotOptimize(curves);
  }
  state.counters["curves"] = static_cast<double>(curves);
}

BENCHMARK_CAPTURE(BM_TsDiagramWithTwelveLines, Water, "WATER")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TsDiagramWithTwelveLines, R134a, "R134A")->Unit(benchmark::kMillisecond);

}  // namespace
