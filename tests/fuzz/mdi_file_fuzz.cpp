// Fuzz target: .MDI files (a distributable program's setup kept for later). The input is the file; a
// setup that is read is written again, and those bytes must read back to the same file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/error_state.h"
#include "driver/engine.h"
#include "files/distributable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ErrorNumber = 0;
  qor::TDistributableSetup setup;
  if (!qor::ReadMdiBytes(std::string_view(reinterpret_cast<const char*>(data), size), setup, "FUZZ.MDI")) {
    qor::ErrorNumber = 0;
    return 0;
  }
  const std::string bytes = qor::MdiFileBytes(setup);
  qor::TDistributableSetup again;
  if (!qor::ReadMdiBytes(bytes, again, "AGAIN.MDI") || qor::MdiFileBytes(again) != bytes) std::abort();
  return 0;
}
