// The property routine alone on the states of bench/property_call_cost.py's problems: the component
// figure that the cost of a call through the whole program is set beside. For each fluid the object the
// compiler makes for the name is called as the evaluator calls it, on N states in the order of the
// problem's lines (a pressure P0 and enthalpies from the temperature T_low to T_high for (P,h); temperatures
// from T_low to T_high for (T,P)), nothing cleared between the calls, as in a solve. Units K, kPa, kJ/kg.
// Benchmarks BM_Ph/<fluid> and BM_TP/<fluid>; cpu_mean_us is the figure the script reads.
//
// One object answering every state is warm: it keeps the state it solved last (the Newton steps of a
// (P,h) call start from it) and its last inputs. The program makes a fresh object for each line of its
// problems, so each of its calls is the first of its object. BM_PhCold/<fluid> and BM_TPCold/<fluid>
// call each state on an object of its own, made before the timing (the making is not timed): the
// routine as the program's lines run it.
#include <benchmark/benchmark.h>

#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "per_call_timing.h"

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_object.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/substance_factory.h"

namespace {

using qor::Extended;

constexpr int kLines = 4900;

struct TFluid {
  const char* name;
  Extended P0, TLow, THigh;  // kPa, K: the same ends as the script's problems
};

// Keep in step with FLUIDS in property_call_cost.py.
const TFluid kFluids[] = {
    {"R134a", 500, 250, 400},       {"CarbonDioxide", 5000, 230, 450}, {"Water", 1000, 300, 700},
    {"Steam_IAPWS", 1000, 300, 700}, {"Propane", 1000, 230, 450},      {"Nitrogen", 1000, 80, 400},
    {"Air_ha", 100, 250, 600},
};

std::unique_ptr<qor::TPropertyObject> MakeObject(const TFluid& fluid, std::array<std::int32_t, 3> kinds) {
  static const bool started = [] {
    qor::StartEngine(qor::TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    return true;
  }();
  (void)started;
  qor::ConvertPropertyUnits = true;
  qor::UnitSettings = qor::TUnitSettings{};
  qor::UnitSettings.UnitSystem = 0;
  qor::UnitSettings.TemperatureUnit = 1;  // K, kPa, kJ, mass basis
  qor::UnitSettings.PressureUnit = 0;
  qor::UnitSettings.EnergyUnit = 1;
  std::string upper = fluid.name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int row = qor::FindSubstanceRow(upper);
  if (row < 0) return nullptr;
  std::unique_ptr<qor::TPropertyObject> object = qor::CreateSubstanceObject(row);
  if (!object) return nullptr;
  object->InputCount = 2;
  object->InputKinds = kinds;
  qor::ErrorNumber = 0;
  return object;
}

// Times the kLines calls call(i), each from a clear error state, and counts those that left an error.
template <typename TCall>
void TimeCalls(benchmark::State& state, TCall call) {
  long failures = 0;
  qor::bench::TimeEach(state, kLines, "calls", [&](std::size_t i) {
    qor::ErrorNumber = 0;
    benchmark::DoNotOptimize(call(i));
    failures += qor::ErrorNumber != 0;
  });
  state.counters["failures"] = static_cast<double>(failures);
}

void BM_Ph(benchmark::State& state, const TFluid& fluid) {
  std::unique_ptr<qor::TPropertyObject> object = MakeObject(fluid, {1, 2, 0});
  if (!object) {
    state.SkipWithError("no such fluid");
    return;
  }
  const Extended hLow = object->Enthalpy({fluid.TLow, fluid.P0, 0});
  const Extended hHigh = object->Enthalpy({fluid.THigh, fluid.P0, 0});
  object->InputKinds = {2, 3, 0};
  const Extended step = (hHigh - hLow) / (kLines + 1);
  TimeCalls(state, [&](std::size_t i) { return object->Temperature({fluid.P0, hLow + static_cast<Extended>(i + 1) * step, 0}); });
}

void BM_TP(benchmark::State& state, const TFluid& fluid) {
  std::unique_ptr<qor::TPropertyObject> object = MakeObject(fluid, {1, 2, 0});
  if (!object) {
    state.SkipWithError("no such fluid");
    return;
  }
  const Extended step = (fluid.THigh - fluid.TLow) / (kLines + 1);
  TimeCalls(state, [&](std::size_t i) { return object->Enthalpy({fluid.TLow + static_cast<Extended>(i + 1) * step, fluid.P0, 0}); });
}

// One fresh object for each of the kLines states, made before the timing.
std::vector<std::unique_ptr<qor::TPropertyObject>> FreshObjects(const TFluid& fluid,
                                                                std::array<std::int32_t, 3> kinds) {
  std::vector<std::unique_ptr<qor::TPropertyObject>> objects;
  objects.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    std::unique_ptr<qor::TPropertyObject> object = MakeObject(fluid, kinds);
    if (!object) return {};
    objects.push_back(std::move(object));
  }
  return objects;
}

void BM_PhCold(benchmark::State& state, const TFluid& fluid) {
  std::unique_ptr<qor::TPropertyObject> ends = MakeObject(fluid, {1, 2, 0});
  if (!ends) {
    state.SkipWithError("no such fluid");
    return;
  }
  const Extended hLow = ends->Enthalpy({fluid.TLow, fluid.P0, 0});
  const Extended hHigh = ends->Enthalpy({fluid.THigh, fluid.P0, 0});
  const Extended step = (hHigh - hLow) / (kLines + 1);
  std::vector<std::unique_ptr<qor::TPropertyObject>> objects = FreshObjects(fluid, {2, 3, 0});
  if (objects.empty()) {
    state.SkipWithError("no such fluid");
    return;
  }
  TimeCalls(state, [&](std::size_t i) { return objects[i]->Temperature({fluid.P0, hLow + static_cast<Extended>(i + 1) * step, 0}); });
}

void BM_TPCold(benchmark::State& state, const TFluid& fluid) {
  std::vector<std::unique_ptr<qor::TPropertyObject>> objects = FreshObjects(fluid, {1, 2, 0});
  if (objects.empty()) {
    state.SkipWithError("no such fluid");
    return;
  }
  const Extended step = (fluid.THigh - fluid.TLow) / (kLines + 1);
  TimeCalls(state, [&](std::size_t i) { return objects[i]->Enthalpy({fluid.TLow + static_cast<Extended>(i + 1) * step, fluid.P0, 0}); });
}

const bool kRegistered = [] {
  for (const TFluid& fluid : kFluids) {
    benchmark::RegisterBenchmark((std::string("BM_Ph/") + fluid.name).c_str(), BM_Ph, fluid)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_TP/") + fluid.name).c_str(), BM_TP, fluid)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  for (const TFluid& fluid : kFluids) {
    benchmark::RegisterBenchmark((std::string("BM_PhCold/") + fluid.name).c_str(), BM_PhCold, fluid)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_TPCold/") + fluid.name).c_str(), BM_TPCold, fluid)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
