// Moist air and the outside fluid-property library.
// - WetBulb over 10^4 states (T from -10 to 60 C, P from 80 to 110 kPa, R from 0.05 to 1): each call
//   solves the wet bulb by a secant iteration whose residual nests an Enthalpy call; Enthalpy over the
//   same states is the baseline. One iteration is one call: the reported time is per call.
// - VEZUREZ6 requests with the recording stand-in library (code 12, one fluid), each loading and
//   unloading the library, against the same library calls (set-up, evaluation, two molar-mass calls)
//   through a library loaded once: the difference is the cost of loading and unloading per request,
//   which dlopen and dlclose alone show as well.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <fstream>
#include <random>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/fluid_library.h"
#include "properties/moist_air.h"

namespace {

using namespace qor;

struct TMoistInput {
  Extended T, P, R;
};

const std::vector<TMoistInput>& MoistStates() {
  static const std::vector<TMoistInput> states = [] {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TMoistInput> list;
    for (int i = 0; i < 10000; ++i)
      list.push_back({-10 + 70 * unit(random), 80 + 30 * unit(random), 0.05 + 0.95 * unit(random)});
    return list;
  }();
  return states;
}

void SetUpMoistAir(TAirH2O& air) {
  StartEngine(TEngineOptions::HeadlessOnly());
  UnitSettings = TUnitSettings{};
  ConvertPropertyUnits = true;
  ErrorNumber = 0;
  air.InputCount = 3;
  air.InputKinds = {KindTemperature, KindPressure, KindRelativeHumidity};
}

void MoistAirCalls(benchmark::State& state, bool wetBulb) {
  TAirH2O air;
  SetUpMoistAir(air);
  const auto& states = MoistStates();
  std::size_t i = 0;
  for (auto _ : state) {
    const TMoistInput& s = states[i];
    i = (i + 1) % states.size();
    ErrorNumber = 0;
    const Extended value = wetBulb ? air.WetBulb({s.T, s.P, s.R}) : air.Enthalpy({s.T, s.P, s.R});
    benchmark::DoNotOptimize(value);
    if (ErrorNumber != 0) {
      const std::string message = "moist-air call failed with message " + std::to_string(ErrorNumber) + " at T " +
                                  std::to_string(static_cast<double>(s.T)) + " P " + std::to_string(static_cast<double>(s.P)) +
                                  " R " + std::to_string(static_cast<double>(s.R));
      state.SkipWithError(message.c_str());
      break;
    }
  }
}

void BM_WetBulb(benchmark::State& state) { MoistAirCalls(state, true); }
void BM_EnthalpyBaseline(benchmark::State& state) { MoistAirCalls(state, false); }
BENCHMARK(BM_WetBulb)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnthalpyBaseline)->Iterations(10000)->Unit(benchmark::kMicrosecond);

#ifdef QOR_RECORDING_FLUID_LIBRARY
// A library folder with the stand-in library and one fluid file. It is made at the first use and removed
// when the program ends: every benchmark may run again (--benchmark_repetitions), so none of them may
// remove it.
struct TLibraryFolder {
  std::filesystem::path path;
  TLibraryFolder() : path(std::filesystem::temp_directory_path() / ("qor_fluid_library_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path / "FLUIDS");
    std::filesystem::copy_file(QOR_RECORDING_FLUID_LIBRARY, path / "REFP32.DLL",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(path / "FLUIDS" / "R32.FLD") << "fluid\n";
  }
  ~TLibraryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TLibraryFolder(const TLibraryFolder&) = delete;
  TLibraryFolder& operator=(const TLibraryFolder&) = delete;
};

const std::filesystem::path& LibraryFolder() {
  static const TLibraryFolder folder;
  return folder.path;
}

void BM_Vezurez6LoadedPerRequest(benchmark::State& state) {
  FluidLibraryFolders = {LibraryFolder().string()};
  std::vector<double> inputs(20), outputs(20);
  for (auto _ : state) {
    std::string text = "R32";
    std::int32_t flag = 0, nIn = 3, nOut = 11;
    inputs[0] = 12;
    inputs[1] = 300;
    inputs[2] = 1000;
    Vezurez6(text, flag, nIn, inputs, nOut, outputs);
    if (flag != 0) state.SkipWithError(text.c_str());
    benchmark::DoNotOptimize(outputs.data());
  }
}

void BM_LibraryCallsLoadedOnce(benchmark::State& state) {
  void* handle = dlopen((LibraryFolder() / "REFP32.DLL").c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry = handle != nullptr ? reinterpret_cast<TFluidLibraryEntry>(dlsym(handle, FluidLibraryEntryName)) : nullptr;
  if (entry == nullptr) {
    const char* why = dlerror();
    state.SkipWithError(why != nullptr ? why : "the stand-in library has no entry");
    if (handle != nullptr) dlclose(handle);
    return;
  }
  std::vector<double> inputs(20), outputs(200);
  for (auto _ : state) {
    std::string setup = LibraryFolder().string() + "/FLUIDS\\|HMX.BNC|R32.FLD|";
    char text[256] = {};
    setup.copy(text, 255);
    std::int32_t flag = -1, nIn = 3, nOut = 200;
    inputs[0] = 1;
    inputs[1] = 3;
    inputs[2] = 1;
    entry(text, static_cast<std::int32_t>(setup.size()), &flag, &nIn, inputs.data(), &nOut, outputs.data());
    for (double code : {1.01, 19.01, 19.01}) {
      flag = 0;
      nIn = 4;
      nOut = 200;
      inputs = {code, 300, 1000, 1};
      inputs.resize(20);
      entry(text, static_cast<std::int32_t>(setup.size()), &flag, &nIn, inputs.data(), &nOut, outputs.data());
    }
    benchmark::DoNotOptimize(outputs.data());
  }
  dlclose(handle);
}

// dlopen and dlclose of the library alone.
void BM_LoadAndUnloadOnly(benchmark::State& state) {
  const std::string path = (LibraryFolder() / "REFP32.DLL").string();
  for (auto _ : state) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      state.SkipWithError(dlerror());
      break;
    }
    benchmark::DoNotOptimize(dlsym(handle, FluidLibraryEntryName));
    dlclose(handle);
  }
}

BENCHMARK(BM_LoadAndUnloadOnly)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vezurez6LoadedPerRequest)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryCallsLoadedOnce)->Iterations(1000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
