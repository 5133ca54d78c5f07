#include "driver/calculation_time.h"

#include "core/globals.h"

namespace qor {

namespace {
std::uint32_t ShownCalculationMilliseconds = 0;
}  // namespace

void NoteCalculationTime(const TCalculationClock& clock) {
  ShownCalculationMilliseconds = SolveStartTime >= clock.Start ? SolveStartTime - clock.Start : 0;
}

std::uint32_t CalculationMilliseconds() { return ShownCalculationMilliseconds; }

}  // namespace qor
