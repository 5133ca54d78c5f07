// Fuzz target: unit expressions. The input is one unit text, or two separated by a line feed (then
// converted from the first to the second). The unit list is read once from the program's UNITS.TXT.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error_state.h"
#include "core/unit_expressions.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
    qor::LoadUnitsFile(std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT");
    return true;
  }();
  (void)loaded;
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  const std::string input(reinterpret_cast<const char*>(data), size);
  qor::ErrorNumber = 0;
  const std::size_t split = input.find('\n');
  if (split == std::string::npos) {
    qor::TDimensionVector exponents{};
    qor::ParseUnitExpression(input, exponents);
  } else {
    qor::Extended factor = 1;
    std::string factorText;
    qor::ConvertUnits(input.substr(0, split), input.substr(split + 1), factor, factorText);
  }
  qor::ErrorNumber = 0;
  return 0;
}
