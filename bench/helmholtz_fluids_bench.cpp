// Carbon dioxide, R134a, pseudo-pure air, propane and water (IAPWS-95): what one property call costs.
// - Evaluation at a temperature and density (EvaluateState) over 20000 random single-phase states.
// - Solves from temperature and pressure, and from pressure and enthalpy (every call solves: the cache is
//   cleared), over a grid of states away from the critical point.
// - An explicit (T, P) property line evaluated four times with the same inputs (R134a).
// - A CO2 conductivity call (the critical enhancement solves up to ten auxiliary states).
// Each call is timed alone: median and 99th percentile in microseconds.
#include <array>
#include <benchmark/benchmark.h>

#include "per_call_timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/water_iapws95.h"

namespace {

using qor::Extended;

struct TFluid {
  const char* name;
  int row;
  std::function<std::unique_ptr<qor::THelmholtzFluid>()> make;
  Extended TLow, THigh, PLow, PHigh;  // grid of the solves
};

template <typename Fluid>
std::function<std::unique_ptr<qor::THelmholtzFluid>()> Make() {
  return [] { return std::unique_ptr<qor::THelmholtzFluid>(new Fluid); };
}

const TFluid kFluids[5] = {
    {"CarbonDioxide", 29, Make<qor::TCarbonDioxide>(), 220, 900, 100, 50000},
    {"R134a", 47, Make<qor::TR134a>(), 200, 450, 20, 30000},
    {"Air_ha", 74, Make<qor::TAir_ha>(), 65, 1500, 10, 100000},
    {"Propane", 52, Make<qor::TPropane>(), 90, 600, 10, 50000},
    {"Steam_IAPWS", 56, Make<qor::TSteam_IAPWS>(), 280, 1200, 1, 100000},
};

void Setup(const TFluid& fluid) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::ConvertPropertyUnits = true;
  qor::UnitSettings = qor::TUnitSettings{};
  qor::UnitSettings.UnitSystem = 0;
  qor::UnitSettings.TemperatureUnit = 1;  // K, kPa, kJ, mass basis
  qor::UnitSettings.PressureUnit = 0;
  qor::UnitSettings.EnergyUnit = 1;
  qor::SubstanceTable[fluid.row] = qor::TSubstanceInfo{};
  qor::SubstanceTable[fluid.row].Name = fluid.name;
  qor::ClearHelmholtzState();
  qor::ErrorNumber = 0;
}


struct TState {
  Extended T, P, h, tau, delta;
};

// Single-phase states of a T-P grid (log-spaced pressures), with their enthalpies.
std::vector<TState> Grid(const TFluid& fluid, qor::THelmholtzFluid& f) {
  std::vector<TState> list;
  for (int i = 0; i <= 24; ++i) {
    const Extended T = fluid.TLow + (fluid.THigh - fluid.TLow) * i / 24;
    for (int j = 0; j <= 24; ++j) {
      const Extended P = fluid.PLow * std::pow(fluid.PHigh / fluid.PLow, j / 24.0L);
      if (std::fabs(T / f.Tc - 1) < 0.03L && std::fabs(P / f.Pc - 1) < 0.15L) continue;
      qor::ClearHelmholtzState();
      qor::ErrorNumber = 0;
      f.InputCount = 2;
      f.InputKinds = {1, 2, 0};
      const Extended h = f.Enthalpy({T, P, 0});
      if (qor::ErrorNumber != 0) continue;
      const Extended v = qor::HelmholtzState[6];
      list.push_back({T, P, h, f.Tc / T, f.vc / v});
    }
  }
  return list;
}

void BM_EvaluateState(benchmark::State& state, int index) {
  const TFluid& fluid = kFluids[index];
  Setup(fluid);
  auto f = fluid.make();
  const std::vector<TState> grid = Grid(fluid, *f);
  std::mt19937_64 generator(7);
  std::uniform_int_distribution<std::size_t> pick(0, grid.size() - 1);
  std::vector<TState> states(20000);
  for (TState& s : states) s = grid[pick(generator)];
  qor::THelmholtzWork work;
  qor::bench::TimeEach(state, states.size(), "calls", [&](std::size_t i) {
    f->EvaluateState(states[i].tau, states[i].delta, work);
    benchmark::DoNotOptimize(work);
  });
}

// The fluid's object set up for two inputs of the given kinds, and its grid of states.
struct TPreparedFluid {
  std::unique_ptr<qor::THelmholtzFluid> Object;
  std::vector<TState> States;
};
TPreparedFluid Prepare(const TFluid& fluid, std::array<std::int32_t, 3> kinds) {
  Setup(fluid);
  TPreparedFluid prepared{fluid.make(), {}};
  prepared.States = Grid(fluid, *prepared.Object);
  prepared.Object->InputCount = 2;
  prepared.Object->InputKinds = kinds;
  return prepared;
}

void BM_SolveTP(benchmark::State& state, int index) {
  const TFluid& fluid = kFluids[index];
  const TPreparedFluid prepared = Prepare(fluid, {1, 2, 0});
  qor::THelmholtzFluid* f = prepared.Object.get();
  const std::vector<TState>& grid = prepared.States;
  qor::bench::TimeEach(state, grid.size(), "calls", [&](std::size_t i) {
    qor::ClearHelmholtzState();
    qor::ErrorNumber = 0;
    benchmark::DoNotOptimize(f->Enthalpy({grid[i].T, grid[i].P, 0}));
  });
}

void BM_SolvePh(benchmark::State& state, int index) {
  const TFluid& fluid = kFluids[index];
  const TPreparedFluid prepared = Prepare(fluid, {2, 3, 0});
  qor::THelmholtzFluid* f = prepared.Object.get();
  const std::vector<TState>& grid = prepared.States;
  long failures = 0;
  qor::bench::TimeEach(state, grid.size(), "calls", [&](std::size_t i) {
    qor::ClearHelmholtzState();
    qor::ErrorNumber = 0;
    benchmark::DoNotOptimize(f->Temperature({grid[i].P, grid[i].h, 0}));
    failures += qor::ErrorNumber != 0;
  });
  state.counters["failures"] = static_cast<double>(failures);
}

// An explicit property line such as h = Enthalpy(R134a, T=T1, P=P1): the one-unknown pass evaluates it
// four times with the same inputs; the object solves the state once and answers the repeats from it.
void BM_RepeatedLine(benchmark::State& state, int index) {
  const TFluid& fluid = kFluids[index];
  const TPreparedFluid prepared = Prepare(fluid, {1, 2, 0});
  qor::THelmholtzFluid* f = prepared.Object.get();
  const std::vector<TState>& grid = prepared.States;
  qor::bench::TimeEach(state, grid.size(), "lines", [&](std::size_t i) {
    for (int pass = 0; pass < 4; ++pass) {
      qor::ClearHelmholtzState();
      qor::ErrorNumber = 0;
      benchmark::DoNotOptimize(f->Enthalpy({grid[i].T, grid[i].P, 0}));
    }
  });
}

void BM_CarbonDioxideConductivity(benchmark::State& state) {
  const TFluid& fluid = kFluids[0];
  Setup(fluid);
  auto f = fluid.make();
  std::vector<TState> grid = Grid(fluid, *f);
  grid.erase(std::remove_if(grid.begin(), grid.end(), [](const TState& s) { return s.T > 1000 || s.P > 100000; }),
             grid.end());
  f->InputCount = 2;
  f->InputKinds = {1, 2, 0};
  qor::bench::TimeEach(state, grid.size(), "calls", [&](std::size_t i) {
    qor::ClearHelmholtzState();
    qor::ErrorNumber = 0;
    benchmark::DoNotOptimize(f->Conductivity({grid[i].T, grid[i].P, 0}));
  });
}

BENCHMARK_CAPTURE(BM_EvaluateState, CO2, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateState, R134a, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateState, Air, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveTP, CO2, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveTP, R134a, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveTP, Air, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolvePh, CO2, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolvePh, R134a, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolvePh, Air, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveTP, Propane, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolvePh, Propane, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateState, Water, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveTP, Water, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolvePh, Water, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedLine, R134a, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarbonDioxideConductivity)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
