// The wait for a routine or a library that runs in a process of its own (platform/routine_host.h): the
// cancel test that the wait asks every few milliseconds.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// While a wait lasts, the windows are let run (so they are painted) and the keyboard is polled for Esc.
// A wait outside a calculation (a routine asked for its example, a library being loaded) also shows a
// note after a moment that says what is waited for and holds back the input to the windows, so that
// nothing else is started meanwhile; Esc ends the wait. The note goes with the object.
class TOutsideWait {
 public:
  // what: the text of the note (empty: no note).
  explicit TOutsideWait(std::string what);
  ~TOutsideWait();
  TOutsideWait(const TOutsideWait&) = delete;
  TOutsideWait& operator=(const TOutsideWait&) = delete;

  // True when the wait is to end (Esc was pressed: AbortRequested is set).
  bool operator()();

 private:
  std::string what_;
  std::uint32_t start_ = 0;
  bool shown_ = false;
};

}  // namespace qor
