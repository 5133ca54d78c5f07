// Fuzz target: the reader of a user Martin-Hou fluid file (.MHE). The input is written to a temporary
// file that a substance row names; a fluid object of that row reads it and, when the set was built,
// solves a few states on it (every iteration of the state solver is bounded).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/martinhou/mh_fluid.h"

namespace {

constexpr int FuzzRow = 131;

const std::string& TempPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("qor_fuzz_" + std::to_string(::getpid()) + ".MHE")).string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::UnitSettings = qor::TUnitSettings{};
  qor::UnitSettings.UnitSystem = 1;
  qor::UnitSettings.TemperatureUnit = 1;
  qor::ConvertPropertyUnits = true;
  qor::Preferences.SetWarningsEnabled(false);
  {
    std::ofstream out(TempPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qor::TSubstanceInfo& info = qor::SubstanceTable[static_cast<std::size_t>(FuzzRow)];
  info = qor::TSubstanceInfo{};
  info.Name = "FUZZ";
  info.UpperName = "FUZZ";
  info.Kind = 2;
  info.FilePath = TempPath();
  qor::ErrorNumber = 0;
  {
    qor::TMHEFileFluid fluid(FuzzRow);
    fluid.SubstanceRow = FuzzRow;
    if (fluid.Coefficients != nullptr) {
      fluid.InputCount = 2;
      fluid.InputKinds = {qor::KindTemperature, qor::KindQuality, 0};
      qor::MHCacheSet = -99;
      fluid.Enthalpy({500, 0.5L, 0});
      qor::ErrorNumber = 0;
      fluid.InputKinds = {qor::KindPressure, qor::KindEnthalpy, 0};
      fluid.Temperature({50, 80, 0});
      qor::ErrorNumber = 0;
      fluid.InputKinds = {qor::KindTemperature, qor::KindPressure, 0};
      fluid.Viscosity({600, 20, 0});
    }
  }
  delete qor::MHCoefficientTable[FuzzRow];
  qor::MHCoefficientTable[FuzzRow] = nullptr;
  info = qor::TSubstanceInfo{};
  qor::ErrorNumber = 0;
  std::error_code ec;
  std::filesystem::remove(TempPath(), ec);
  return 0;
}
