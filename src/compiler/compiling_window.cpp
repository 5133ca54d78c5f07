/*
 * Shows the progress of a compile and turns a key press or a click into a cancelled compile. Show
 * starts the poll clock, Update takes each new line number and Hide closes the window. The outcome
 * goes to the shared AbortRequested and ErrorNumber, which the caller of Update has to look at.
 */
#include "compiler/compiling_window.h"

#include <optional>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "platform/services.h"

namespace qor {

namespace {

std::uint32_t ReadClock() {
  platform::Services& services = platform::CurrentServices();
  return services.tickCount ? services.tickCount() : 0;
}

// Unsigned subtraction stays right when the tick count wraps: now 5 and then 4294967290 gives 11.
std::uint32_t Elapsed(std::uint32_t now, std::uint32_t then) { return now - then; }

}  // namespace

TCompiling& Compiling() {
  static TCompiling instance;
  return instance;
}

void TCompiling::SetDisplay(TCompilingDisplay* display) { display_ = display; }

TCompilingDisplay& TCompiling::Display() {
  static TCompilingDisplay headless;
  return display_ != nullptr ? *display_ : headless;
}

void TCompiling::Show(bool hidden) {
  shown_ = true;
  hidden_ = hidden;
  if (!hidden_) Display().Show();
  // The first Update only shows the line: the clock starts here, the first poll comes one interval later.
  lastPoll_ = ReadClock();
  lastLine_ = 0;
  if (!hidden_) Display().ShowLine(0);
}

void TCompiling::Hide() {
  if (shown_) Display().Hide();
  shown_ = false;
}

void TCompiling::Update(std::int32_t n) {
  if (hidden_) return;
  lastLine_ = n;
  const std::uint32_t now = ReadClock();
  if (Elapsed(now, lastPoll_) >= CompilingPollInterval) {
    lastPoll_ = now;
    Display().ShowLine(n);
    platform::Services& services = platform::CurrentServices();
    std::optional<platform::KeyMessage> key;
    if (services.takeKeyMessage) key = services.takeKeyMessage();
    if (services.processEvents) services.processEvents();
    // Once an error is set, the key is still taken from the queue but requests no abort.
    if (ErrorNumber == 0) {
      if (key && key->down && key->key != platform::Key::Shift) AbortRequested = true;
      if (Display().AbortClicked()) AbortRequested = true;
    }
  }
  // Tested outside the poll, so an abort requested elsewhere takes effect without waiting for the
  // interval.
  if (AbortRequested) {
    ErrorNumber = msg::CalculationsCancelledUser;
    ClearLastEquationLinks();
  }
}

}  // namespace qor
