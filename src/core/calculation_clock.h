// The clock of one running calculation: the tick count (milliseconds) taken when it started.
//
// The run that starts a calculation owns its clock: the after-compile solve, a table run, the
// uncertainty propagation; a Min/Max search outside table runs starts the clock it is given again. The
// run lends it to the solves it runs (through their solve context) and to the progress dialog, whose
// activation starts it again. The time limit of the stop criteria, the wait for an outside routine and
// the elapsed time that the progress dialog shows are measured on it; nothing of it is program-wide.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace qor {

struct TCalculationClock {
  std::uint32_t Start = 0;

  void Restart() { Start = platform::TickCountNow(); }
  static TCalculationClock StartingNow() {
    TCalculationClock clock;
    clock.Restart();
    return clock;
  }
};

}  // namespace qor
