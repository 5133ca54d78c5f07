// The clock of one running calculation: the tick counts (milliseconds) taken when it started, when its
// solve ended, and when the progress dialog showing it last redrew.
//
// The run that starts a calculation owns its clock: the after-compile solve, a table run, the
// uncertainty propagation; a Min/Max search outside table runs starts the clock it is given again. The
// run lends it to the solves it runs (through their solve context) and to the progress dialog, whose
// activation starts it again. The time limit of the stop criteria, the wait for an outside routine and
// the elapsed time that the progress dialog shows are measured on it; nothing of it is program-wide.
// The calculation time of the results (driver/calculation_time.h) runs from Start to End.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace qor {

struct TCalculationClock {
  std::uint32_t Start = 0;
  // The end of the calculation's solve: set when a plain solve begins its blocks, again when the progress
  // dialog's completion notice begins, and when a table run or an uncertainty propagation ends.
  std::uint32_t End = 0;
  // The last redraw of the progress dialog showing the calculation (its rate limit is measured from it);
  // the after-compile solve sets it to the start of its clock.
  std::uint32_t LastRedraw = 0;

  void Restart() { Start = platform::TickCountNow(); }
  void Stop() { End = platform::TickCountNow(); }
  static TCalculationClock StartingNow() {
    TCalculationClock clock;
    clock.Restart();
    return clock;
  }
};

}  // namespace qor
