#include "driver/calculation_time.h"

#include "core/globals.h"
#include "core/solution_records.h"

namespace qor {

void NoteCalculationTime(const TCalculationClock& clock) {
  OpenProblemSolution.CalculationMilliseconds = SolveStartTime >= clock.Start ? SolveStartTime - clock.Start : 0;
}

std::uint32_t CalculationMilliseconds() { return OpenProblemSolution.CalculationMilliseconds; }

}  // namespace qor
