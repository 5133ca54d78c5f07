// Property calls of the ideal-gas family as the evaluator makes them: Enthalpy(Air, T) and the
// iteration Temperature(Air, h), in the user's units (SI, Celsius, mass basis). Reports the time per
// call (the Time column, ns) and the heap allocations per call (counted by the replaced global allocation functions).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "properties/ideal_gas.h"

#include "allocation_counter.h"

namespace {

using namespace qor;

void SetUpUnits() {
  UnitSettings = TUnitSettings{};  // SI, Celsius, kPa, kJ, mass basis
  ConvertPropertyUnits = true;
  ErrorNumber = 0;
}

void BM_EnthalpyOfAir(benchmark::State& state) {
  SetUpUnits();
  TAir air;
  air.CheckOnly = 0;
  air.InputCount = 1;
  air.InputKinds = {KindTemperature, 0, 0};
  TPropertyInputs inputs{25, 0, 0};
  benchmark::DoNotOptimize(air.Enthalpy(inputs));  // first-use set-up of the services is not counted
  const long before = g_allocations.load();
  for (auto _ : state) {
    inputs[0] += 1E-9L;
    benchmark::DoNotOptimize(air.Enthalpy(inputs));
  }
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EnthalpyOfAir)->Iterations(1000000);

void BM_TemperatureOfAirFromEnthalpy(benchmark::State& state) {
  SetUpUnits();
  TAir air;
  air.CheckOnly = 0;
  air.InputCount = 1;
  air.InputKinds = {KindEnthalpy, 0, 0};
  TPropertyInputs inputs{500, 0, 0};  // kJ/kg: about 496 K
  benchmark::DoNotOptimize(air.Temperature(inputs));
  const long before = g_allocations.load();
  for (auto _ : state) {
    inputs[0] += 1E-7L;
    benchmark::DoNotOptimize(air.Temperature(inputs));
  }
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TemperatureOfAirFromEnthalpy)->Iterations(100000);

}  // namespace
