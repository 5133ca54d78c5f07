// Steam state solves from (P, h), (P, s) and (h, s) over 10^4 random states of liquid, vapour,
// supercritical fluid and wet steam: time per solve when every call solves (the cache made unusable
// before each call), and per call when the call finds its state in the cache. One benchmark iteration is
// one call, so the reported time is the time per solve (or per cached call).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/steam_object.h"

namespace {

using namespace qor;

constexpr int StateCount = 10000;

struct TState {
  Extended T, P, h, s;
};

void UseInternalUnits() {
  StartEngine(TEngineOptions::HeadlessOnly());
  ConvertPropertyUnits = true;
  UnitSettings = TUnitSettings{};
  UnitSettings.TemperatureUnit = 1;
  ErrorNumber = 0;
}

bool Solves(int kind1, Extended value1, int kind2, Extended value2) {
  SteamStateCache[SteamCacheValid] = 0;
  ErrorNumber = 0;
  SolveSteamState(false, 0, 2, 0, kind1, value1, kind2, value2);
  return ErrorNumber == 0;
}

// 10^4 states that all three pairs can solve: 70 % single-phase from (T, P) with T from 280 K to 900 K
// and P from 5 kPa to 50 MPa (logarithmically), 30 % wet steam from (T, x) between 280 K and 640 K.
const std::vector<TState>& States() {
  static const std::vector<TState> states = [] {
    UseInternalUnits();
    std::mt19937 random(1984);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TState> list;
    list.reserve(StateCount);
    while (static_cast<int>(list.size()) < StateCount) {
      const bool wet = unit(random) < 0.3;
      bool ok;
      if (wet) {
        ok = Solves(KindTemperature, 280 + 360 * unit(random), KindQuality, unit(random));
      } else {
        ok = Solves(KindTemperature, 280 + 620 * unit(random), KindPressure, 5 * std::pow(1E4, unit(random)));
      }
      if (!ok) continue;
      const TState state{SteamStateCache[KindTemperature], SteamStateCache[KindPressure],
                         SteamStateCache[KindEnthalpy], SteamStateCache[KindEntropy]};
      if (!Solves(KindPressure, state.P, KindEnthalpy, state.h) || !Solves(KindPressure, state.P, KindEntropy, state.s) ||
          !Solves(KindEnthalpy, state.h, KindEntropy, state.s)) {
        continue;
      }
      list.push_back(state);
    }
    return list;
  }();
  return states;
}

enum class Pair { TP, Ph, Ps, hs };

void Inputs(Pair pair, const TState& state, TPropertyObject& steam, TPropertyInputs& inputs) {
  steam.InputCount = 2;
  switch (pair) {
    case Pair::TP:
      steam.InputKinds = {KindTemperature, KindPressure, 0};
      inputs = {state.T, state.P, 0};
      break;
    case Pair::Ph:
      steam.InputKinds = {KindPressure, KindEnthalpy, 0};
      inputs = {state.P, state.h, 0};
      break;
    case Pair::Ps:
      steam.InputKinds = {KindPressure, KindEntropy, 0};
      inputs = {state.P, state.s, 0};
      break;
    case Pair::hs:
      steam.InputKinds = {KindEnthalpy, KindEntropy, 0};
      inputs = {state.h, state.s, 0};
      break;
  }
}

// Every call solves: the cache is made unusable before each one, as a new state would.
void SolveEveryCall(benchmark::State& bench, Pair pair) {
  const std::vector<TState>& states = States();
  UseInternalUnits();
  TSteamNBS steam;
  TPropertyInputs inputs{};
  std::size_t next = 0;
  for (auto _ : bench) {
    Inputs(pair, states[next], steam, inputs);
    SteamStateCache[SteamCacheValid] = 0;
    benchmark::DoNotOptimize(steam.Volume(inputs));
    next = (next + 1) % states.size();
  }
}

// Repeated identical calls: after one solve of a state (not timed) the calls take it from the cache.
void CachedCalls(benchmark::State& bench, Pair pair) {
  const std::vector<TState>& states = States();
  UseInternalUnits();
  TSteamNBS steam;
  TPropertyInputs inputs{};
  std::size_t next = 0;
  std::int64_t calls = 0;
  for (auto _ : bench) {
    if (calls % 1000 == 0) {
      bench.PauseTiming();
      Inputs(pair, states[next], steam, inputs);
      SteamStateCache[SteamCacheValid] = 0;
      steam.Volume(inputs);
      next = (next + 1) % states.size();
      bench.ResumeTiming();
    }
    benchmark::DoNotOptimize(steam.Volume(inputs));
    ++calls;
  }
}

// The baseline: one single-phase state from (T, P), the evaluation every iteration below repeats.
void BM_SteamSolve_TP(benchmark::State& bench) { SolveEveryCall(bench, Pair::TP); }
void BM_SteamSolve_Ph(benchmark::State& bench) { SolveEveryCall(bench, Pair::Ph); }
void BM_SteamSolve_Ps(benchmark::State& bench) { SolveEveryCall(bench, Pair::Ps); }
void BM_SteamSolve_hs(benchmark::State& bench) { SolveEveryCall(bench, Pair::hs); }
void BM_SteamCached_Ph(benchmark::State& bench) { CachedCalls(bench, Pair::Ph); }
void BM_SteamCached_Ps(benchmark::State& bench) { CachedCalls(bench, Pair::Ps); }
void BM_SteamCached_hs(benchmark::State& bench) { CachedCalls(bench, Pair::hs); }

// 10^4 solves each: every state of the list once.
BENCHMARK(BM_SteamSolve_TP)->Iterations(StateCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteamSolve_Ph)->Iterations(StateCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteamSolve_Ps)->Iterations(StateCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteamSolve_hs)->Iterations(StateCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteamCached_Ph)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SteamCached_Ps)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SteamCached_hs)->Unit(benchmark::kNanosecond);

}  // namespace
