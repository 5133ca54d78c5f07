#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/headless.h"
#include "platform/services.h"

namespace qor::platform {
namespace {

std::uint32_t SteadyMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The system clock of the headless services (the one command-line runs take their time limits from)
// reads milliseconds of the monotonic clock: never ahead of it, at most a timer tick behind, and never
// going back.
TEST(HeadlessClock, TheSystemClockFollowsTheMonotonicClockInMilliseconds) {
  HeadlessState& headless = InstallHeadless();
  const bool wasSystem = headless.systemClock;
  headless.systemClock = true;
  std::uint32_t previous = CurrentServices().tickCount();
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t before = SteadyMs();
    const std::uint32_t now = CurrentServices().tickCount();
    const std::uint32_t after = SteadyMs();
    // as differences, so that a wrap of the 32-bit count between the reads does no harm
    EXPECT_LE(static_cast<std::int32_t>(now - after), 0) << i;
    EXPECT_LE(static_cast<std::int32_t>(before - now), 50) << i;
    EXPECT_GE(static_cast<std::int32_t>(now - previous), 0) << i;
    previous = now;
  }
  headless.systemClock = wasSystem;
}

}  // namespace
}  // namespace qor::platform
