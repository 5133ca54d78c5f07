// Fuzz target: the reader of a user .IDG gas file. The input is written to a temporary file that a
// substance row names; a gas object of that row reads it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/error_state.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/ideal_gas.h"

namespace {

constexpr int FuzzRow = 130;

const std::string& TempPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("qor_fuzz_" + std::to_string(::getpid()) + ".IDG")).string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  {
    std::ofstream out(TempPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qor::TSubstanceInfo& info = qor::SubstanceTable[static_cast<std::size_t>(FuzzRow)];
  info = qor::TSubstanceInfo{};
  info.Name = "FUZZ";
  info.UpperName = "FUZZ";
  info.Kind = 1;
  info.FilePath = TempPath();
  qor::ErrorNumber = 0;
  {
    qor::ideal_gases::TIDGFileGas gas(FuzzRow);
    if (!gas.Unusable) {
      gas.EnthalpyOfT(300);
      gas.Entropy0OfT(300);
    }
  }
  qor::ReleaseIdealGasData();
  info = qor::TSubstanceInfo{};
  qor::ErrorNumber = 0;
  std::error_code ec;
  std::filesystem::remove(TempPath(), ec);
  return 0;
}
