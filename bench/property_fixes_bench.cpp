// The cost of the property routines whose numerics were mended: the speed of sound and cv of both water
// objects (compressed liquid, vapour and supercritical states, every call solving), the saturation
// temperature of the 1984 formulation at a pressure, and erfc over its ranges. One benchmark iteration
// is one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/helmholtz/water_iapws95.h"
#include "properties/steam_nbs.h"
#include "properties/steam_object.h"
#include "solver/math_builtins.h"

namespace {

using namespace qor;

struct TPoint {
  Extended T, P;  // K, kPa
};

void UseInternalUnits() {
  StartEngine(TEngineOptions::HeadlessOnly());
  ConvertPropertyUnits = true;
  UnitSettings = TUnitSettings{};
  UnitSettings.TemperatureUnit = 1;  // K, kPa, kJ, mass basis
  SubstanceTable[56] = TSubstanceInfo{};
  ErrorNumber = 0;
}

// 200 single-phase states: liquid below 600 K from 1.2 Psat up to 50 MPa, vapour at 0.8 Psat,
// supercritical 650 .. 900 K at 25 .. 60 MPa.
const std::vector<TPoint>& Points() {
  static const std::vector<TPoint> points = [] {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TPoint> list;
    for (int i = 0; i < 200; ++i) {
      const int region = i % 3;
      if (region == 2) {
        list.push_back({650 + 250 * unit(random), 25000 + 35000 * unit(random)});
        continue;
      }
      const Extended T = 300 + 300 * unit(random);
      const Extended Ps = WaterSatPressure(T);
      list.push_back({T, region == 0 ? Ps * 1.2L + (50000 - Ps * 1.2L) * unit(random) : 0.8L * Ps});
    }
    return list;
  }();
  return points;
}

template <typename Object, typename Clear>
void Derived(benchmark::State& bench, Extended (TPropertyObject::*op)(const TPropertyInputs&), Clear clear) {
  UseInternalUnits();
  Object object;
  object.InputCount = 2;
  object.InputKinds = {KindTemperature, KindPressure, 0};
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : bench) {
    const TPoint& p = points[i++ % points.size()];
    clear();
    ErrorNumber = 0;
    benchmark::DoNotOptimize((object.*op)({p.T, p.P, 0}));
  }
}

void ClearSteam() { SteamStateCache[SteamCacheValid] = 0; }
void ClearIapws() { ClearHelmholtzState(); }

void BM_SoundSpeed_Steam1984(benchmark::State& b) { Derived<TSteamNBS>(b, &TPropertyObject::SoundSpeed, ClearSteam); }
void BM_Cv_Steam1984(benchmark::State& b) { Derived<TSteamNBS>(b, &TPropertyObject::Cv, ClearSteam); }
void BM_SoundSpeed_IAPWS95(benchmark::State& b) { Derived<TSteam_IAPWS>(b, &TPropertyObject::SoundSpeed, ClearIapws); }
void BM_Cv_IAPWS95(benchmark::State& b) { Derived<TSteam_IAPWS>(b, &TPropertyObject::Cv, ClearIapws); }

void BM_SatTemperature_Steam1984(benchmark::State& bench) {
  UseInternalUnits();
  std::vector<Extended> pressures;
  for (int i = 0; i < 100; ++i) pressures.push_back(1 * std::pow(22000.0L, i / 99.0L));
  std::size_t i = 0;
  for (auto _ : bench) {
    ErrorNumber = 0;
    benchmark::DoNotOptimize(SteamSatTemperature(pressures[i++ % pressures.size()]));
  }
}

void BM_Erfc(benchmark::State& bench) {
  std::vector<Extended> xs;
  for (int i = 0; i < 64; ++i) xs.push_back(-2 + 10 * i / 63.0L);
  std::size_t i = 0;
  for (auto _ : bench) benchmark::DoNotOptimize(ErfcFunction(xs[i++ % xs.size()]));
}

}  // namespace

BENCHMARK(BM_SoundSpeed_Steam1984)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cv_Steam1984)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundSpeed_IAPWS95)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cv_IAPWS95)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SatTemperature_Steam1984)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Erfc)->Unit(benchmark::kNanosecond);
