// Fuzz target: the defaults file QOR.DFT (`ReadDefaultsRecord`) and the defaults record of a distributable
// program. The first byte's low bit chooses a whole file (whose size must be that of its version) or a
// record with bytes after it; the rest is the record. A record read, of any version, is made current and
// written again as the current version: that record must read back and write the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/error_state.h"
#include "driver/engine.h"
#include "files/byte_io.h"
#include "files/defaults_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::SetShippedDefaults();
  qor::ErrorNumber = 0;

  const bool wholeFile = (data[0] & 1) != 0;
  std::uint8_t version = 0;
  if (!qor::ReadDefaultsRecord(data + 1, size - 1, wholeFile, version)) return 0;
  qor::MakeDefaultsCurrent(version);
  const std::string first = qor::DefaultsRecord();
  std::uint8_t again = 0;
  if (!qor::ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(first.data()), first.size(), true, again)) {
    std::fprintf(stderr, "a record of version %d written as %zu bytes does not read back\n", version, first.size());
    std::abort();
  }
  qor::MakeDefaultsCurrent(again);
  if (qor::DefaultsRecord() != first) std::abort();
  qor::SetShippedDefaults();
  qor::ErrorNumber = 0;
  return 0;
}
