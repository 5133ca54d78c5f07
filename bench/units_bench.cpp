// Unit conversion between compound units: the unit check converts the units of every equation after every
// solve, so one ConvertUnits of two compound texts must stay cheap. The baseline is the conversion of two
// single names (ft to m) in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/unit_expressions.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace {

constexpr std::int64_t Calls = 1'000'000;

std::string UnitsFilePath() {
#ifdef QOR_SOURCE_DATA_DIR
  return std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT";
#else
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "UNITS.TXT").string();
#endif
}

void LoadUnits(benchmark::State& state) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  if (qor::UnitList.Empty() && !qor::LoadUnitsFile(UnitsFilePath())) state.SkipWithError("UNITS.TXT not found");
}

void Convert(benchmark::State& state, const std::string& from, const std::string& to) {
  LoadUnits(state);
  qor::Extended factor = 0;
  std::string text;
  for (auto _ : state) {
    qor::ErrorNumber = 0;
    qor::ConvertUnits(from, to, factor, text);
    benchmark::DoNotOptimize(factor);
    benchmark::DoNotOptimize(text.data());
  }
  if (qor::ErrorNumber != 0) state.SkipWithError("conversion failed");
}

void BM_ConvertSingleNames(benchmark::State& state) { Convert(state, "ft", "m"); }
BENCHMARK(BM_ConvertSingleNames)->Iterations(Calls);

// Two compound units without parentheses.
void BM_ConvertCompound(benchmark::State& state) { Convert(state, "kJ/kg-K", "Btu/lbm-R"); }
BENCHMARK(BM_ConvertCompound)->Iterations(Calls);

// Two compound units with groups.
void BM_ConvertCompoundGroups(benchmark::State& state) { Convert(state, "(ft/s)/(ft3/lbm)", "kg/(m^2-s)"); }
BENCHMARK(BM_ConvertCompoundGroups)->Iterations(Calls);

// A name defined twice: the first definition gives a mismatch and the conversion is tried again.
void BM_ConvertWithRetry(benchmark::State& state) { Convert(state, "oz", "m^3"); }
BENCHMARK(BM_ConvertWithRetry)->Iterations(Calls);

}  // namespace
