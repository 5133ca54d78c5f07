// Fuzz target: the reader of a units text file (UNITS.TXT).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/error_state.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::ErrorNumber = 0;
  qor::TUnitList list;
  qor::ReadUnitsText(std::string_view(reinterpret_cast<const char*>(data), size), list);
  qor::ErrorNumber = 0;
  return 0;
}
