// Water on IAPWS-95: what one property call costs.
// - Evaluation at a temperature and density (EvaluateState: T, P, u, h, s with the two-phase rule of the
//   ancillary dome) over 100000 random states, each timed alone: median and 99th percentile.
//   Baseline: the residual part with its first derivatives alone (WaterResidualPart), at the same states.
// - Solves from pressure and enthalpy over a grid away from the critical point (every call solves: the
//   cache is cleared), each timed alone: median and 99th percentile. Baseline: the T-P solves of the same
//   states, which every step of a P-h solve runs.
#include <benchmark/benchmark.h>

#include "per_call_timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/helmholtz/water_iapws95.h"

namespace {

using qor::Extended;

struct TauDelta {
  Extended tau, delta;
};

// 100000 states: T uniform in 273.16 .. 1273 K, density log-uniform in 0.01 .. 1100 kg/m3, kept to the
// region where the equation has a pressure above 0 (the random liquid densities at high T are dropped).
const std::vector<TauDelta>& RandomStates() {
  static const std::vector<TauDelta> states = [] {
    std::mt19937_64 generator(12345);
    std::uniform_real_distribution<double> temperature(273.16, 1273.0), lnRho(std::log(0.01), std::log(1100.0));
    qor::TSteam_IAPWS water;
    std::vector<TauDelta> list;
    while (list.size() < 100000) {
      const Extended T = temperature(generator), rho = std::exp(lnRho(generator));
      const Extended tau = 647.096L / T, delta = rho / 322;
      if (!(water.PressureAt(tau, delta) > 0)) continue;
      list.push_back({tau, delta});
    }
    return list;
  }();
  return states;
}

void Setup() {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::ConvertPropertyUnits = true;
  qor::UnitSettings = qor::TUnitSettings{};
  qor::UnitSettings.TemperatureUnit = 1;  // K, kPa, kJ, mass basis
  qor::SubstanceTable[56] = qor::TSubstanceInfo{};
  qor::ClearHelmholtzState();
  qor::ErrorNumber = 0;
}


void BM_ResidualPartAtRandomStates(benchmark::State& state) {
  Setup();
  const std::vector<TauDelta>& states = RandomStates();
  qor::TWaterResidualParts parts;
  qor::bench::TimeEach(state, states.size(), "states", [&](std::size_t i) {
    qor::WaterResidualPart(states[i].delta, states[i].tau, qor::WaterPhi | qor::WaterPhiDelta | qor::WaterPhiTau,
                           parts);
    benchmark::DoNotOptimize(parts);
  });
}
BENCHMARK(BM_ResidualPartAtRandomStates)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EvaluateStateAtRandomStates(benchmark::State& state) {
  Setup();
  const std::vector<TauDelta>& states = RandomStates();
  qor::TSteam_IAPWS water;
  qor::THelmholtzWork work;
  qor::bench::TimeEach(state, states.size(), "states", [&](std::size_t i) {
    water.EvaluateState(states[i].tau, states[i].delta, work);
    benchmark::DoNotOptimize(work);
  });
}
BENCHMARK(BM_EvaluateStateAtRandomStates)->Iterations(1)->Unit(benchmark::kMillisecond);

struct PressureEnthalpy {
  Extended P, h, T;
};

// P from 1 kPa to 100 MPa, h from 50 to 4000 kJ/kg; states within 15 % of the critical pressure and
// 1700 .. 2400 kJ/kg are left out. The temperature of each state is kept for the T-P baseline.
const std::vector<PressureEnthalpy>& Grid() {
  static const std::vector<PressureEnthalpy> grid = [] {
    Setup();
    qor::TSteam_IAPWS water;
    std::vector<PressureEnthalpy> list;
    for (Extended P :
         {1.0L, 10.0L, 100.0L, 500.0L, 1000.0L, 3000.0L, 10000.0L, 15000.0L, 30000.0L, 50000.0L, 100000.0L}) {
      for (Extended h = 50; h <= 4000; h += 50) {
        if (std::fabs(P / 22064 - 1) < 0.15L && h > 1700 && h < 2400) continue;
        qor::ClearHelmholtzState();
        water.InputCount = 2;
        water.InputKinds = {2, 3, 0};
        qor::ErrorNumber = 0;
        const Extended T = water.Temperature({P, h, 0});
        if (qor::ErrorNumber != 0 || T < 273.16L || T > 1273) continue;
        list.push_back({P, h, T});
      }
    }
    return list;
  }();
  return grid;
}

void BM_SolvePressureEnthalpyGrid(benchmark::State& state) {
  const std::vector<PressureEnthalpy>& grid = Grid();
  Setup();
  qor::TSteam_IAPWS water;
  water.InputCount = 2;
  water.InputKinds = {2, 3, 0};
  long failures = 0;
  qor::bench::TimeEach(state, grid.size(), "states", [&](std::size_t i) {
    qor::ClearHelmholtzState();
    qor::ErrorNumber = 0;
    benchmark::DoNotOptimize(water.Temperature({grid[i].P, grid[i].h, 0}));
    failures += qor::ErrorNumber != 0;
  });
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_SolvePressureEnthalpyGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SolveTemperaturePressureGrid(benchmark::State& state) {
  const std::vector<PressureEnthalpy>& grid = Grid();
  Setup();
  qor::TSteam_IAPWS water;
  water.InputCount = 2;
  water.InputKinds = {1, 2, 0};
  qor::bench::TimeEach(state, grid.size(), "states", [&](std::size_t i) {
    qor::ErrorNumber = 0;
    benchmark::DoNotOptimize(water.Enthalpy({grid[i].T, grid[i].P, 0}));
  });
}
BENCHMARK(BM_SolveTemperaturePressureGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
