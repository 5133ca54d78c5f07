// Fuzz target: the reader of a constants file's text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/constants_list.h"
#include "core/error_state.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

// Parses each input into a fresh local list, after the engine is started again and the error
// number cleared; the units file is loaded only on the first call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
    qor::LoadUnitsFile(std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT");
    return true;
  }();
  (void)loaded;
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  qor::ErrorNumber = 0;
  qor::TConstantsList list;
  // The view copies nothing and carries its own length, so the bytes need no terminator.
  qor::ReadConstantsText(std::string_view(reinterpret_cast<const char*>(data), size), list);
  qor::ErrorNumber = 0;
  return 0;
}
