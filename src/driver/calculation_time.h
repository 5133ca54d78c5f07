// The calculation time of the results shown: from the start of the calculation that gave them to the
// moment its solve ended (its clock's End). Each run that owns a calculation's clock (the after-compile
// solve, a table run, the uncertainty propagation) notes it here when it ends, in the problem's solution
// records (core/solution_records.h); the Solution window reads it. It describes the results until the
// next calculation ends.
#pragma once

#include <cstdint>

#include "core/calculation_clock.h"

namespace qor {

// Takes the time from the clock's start to its end (0 when the solve's end is not after the start).
void NoteCalculationTime(const TCalculationClock& clock);
// The calculation time of the results shown, in milliseconds.
std::uint32_t CalculationMilliseconds();

// Notes the time of the clock when the run that owns it ends, whichever way it ends.
class TCalculationTimeNote {
 public:
  explicit TCalculationTimeNote(const TCalculationClock& clock) : clock_(clock) {}
  ~TCalculationTimeNote() { NoteCalculationTime(clock_); }
  TCalculationTimeNote(const TCalculationTimeNote&) = delete;
  TCalculationTimeNote& operator=(const TCalculationTimeNote&) = delete;

 private:
  const TCalculationClock& clock_;
};

}  // namespace qor
