#include "core/outside_wait.h"

#include "core/numeric.h"
#include "core/problem_state.h"
#include "platform/services.h"

namespace qor {

namespace {

// A wait shorter than this shows no note: most calls answer at once.
constexpr std::uint32_t NoteDelayMs = 400;

}  // namespace

TOutsideWait::TOutsideWait(std::string what) : what_(std::move(what)), start_(platform::TickCountNow()) {}

TOutsideWait::~TOutsideWait() {
  platform::Services& services = platform::CurrentServices();
  if (shown_ && services.hideWaitNote) services.hideWaitNote();
}

bool TOutsideWait::operator()() {
  platform::Services& services = platform::CurrentServices();
  if (!shown_ && !what_.empty() && services.showWaitNote &&
      static_cast<std::uint32_t>(platform::TickCountNow() - start_) >= NoteDelayMs) {
    shown_ = true;
    services.showWaitNote(what_);
  }
  // The windows repaint while the routine runs; the keys pressed meanwhile wait for CheckAbort.
  if (services.processEvents) services.processEvents();
  CheckAbort();
  return AbortRequested;
}

}  // namespace qor
