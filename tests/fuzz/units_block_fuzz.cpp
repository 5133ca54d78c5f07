// Fuzz target: the reader of the units block of a distributable program.

#include <cstddef>
#include <cstdint>

#include "core/error_state.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::ErrorNumber = 0;
  qor::TUnitList list;
  qor::ReadUnitsBlock(data, size, list);
  qor::ErrorNumber = 0;
  return 0;
}
