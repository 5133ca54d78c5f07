// R12 state solves from (P, h), the refrigeration-cycle pair, over 10^5 states of superheated vapour, wet
// mixture and compressed liquid: time per call when every call solves (the cache made unusable before
// each call), and per call when the call finds its state in the cache. One benchmark iteration is one
// call.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/martinhou/mh_fluid.h"
#include "properties/martinhou/mh_solver.h"

namespace {

using namespace qor;

constexpr int StateCount = 100000;

struct TPH {
  Extended P, h;
};

void UseEnglishUnits() {
  StartEngine(TEngineOptions::HeadlessOnly());
  ConvertPropertyUnits = true;
  UnitSettings = TUnitSettings{};
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 1;
  Preferences.SetWarningsEnabled(false);
  ErrorNumber = 0;
}

// (P, h) of states from (T, P) and (T, x) spread over a refrigeration cycle's range.
std::vector<TPH> States(TR12& r12) {
  std::mt19937 random(12);
  std::uniform_real_distribution<double> temperature(440, 640), pressure(10, 200), quality(0, 1);
  std::vector<TPH> states;
  states.reserve(StateCount);
  r12.InputCount = 2;
  while (static_cast<int>(states.size()) < StateCount) {
    const int which = static_cast<int>(states.size() % 3);
    ErrorNumber = 0;
    MHCacheSet = -99;
    if (which == 2) {
      r12.InputKinds = {KindTemperature, KindQuality, 0};
      r12.Enthalpy({temperature(random), quality(random), 0});
    } else {
      r12.InputKinds = {KindTemperature, KindPressure, 0};
      r12.Enthalpy({temperature(random), pressure(random), 0});
    }
    if (ErrorNumber == 0) states.push_back({MHStateCache[2], MHStateCache[3]});
  }
  r12.InputKinds = {KindPressure, KindEnthalpy, 0};
  return states;
}

void BM_R12_PH_Solve(benchmark::State& state) {
  UseEnglishUnits();
  TR12 r12;
  const std::vector<TPH> states = States(r12);
  std::size_t i = 0;
  std::int64_t failures = 0;
  for (auto _ : state) {
    const TPH& s = states[i++ % states.size()];
    MHCacheSet = -99;
    ErrorNumber = 0;
    benchmark::DoNotOptimize(r12.Temperature({s.P, s.h, 0}));
    if (HasError()) ++failures;
  }
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_R12_PH_Solve)->Iterations(StateCount);

void BM_R12_PH_CacheHit(benchmark::State& state) {
  UseEnglishUnits();
  TR12 r12;
  const std::vector<TPH> states = States(r12);
  std::size_t i = 0;
  const std::int64_t solvesBefore = MHSolveCount();
  for (auto _ : state) {
    const TPH& s = states[(i++ / 4) % states.size()];  // each state asked for four properties in turn
    ErrorNumber = 0;
    benchmark::DoNotOptimize(r12.Entropy({s.P, s.h, 0}));
  }
  // solves per call: 1/4 when every state but the compressed liquids (always solved again) is a hit
  state.counters["solves_per_call"] = static_cast<double>(MHSolveCount() - solvesBefore) / StateCount;
}
BENCHMARK(BM_R12_PH_CacheHit)->Iterations(StateCount);

}  // namespace
