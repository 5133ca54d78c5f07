/*
 * Stores a finished calculation's duration in the open problem's solution records, or 0 when the
 * clock ends before its start.
 */
#include "driver/calculation_time.h"

#include "core/solution_records.h"

namespace qor {

void NoteCalculationTime(const TCalculationClock& clock) {
  OpenProblemSolution.CalculationMilliseconds = clock.End >= clock.Start ? clock.End - clock.Start : 0;
}

std::uint32_t CalculationMilliseconds() { return OpenProblemSolution.CalculationMilliseconds; }

}  // namespace qor
