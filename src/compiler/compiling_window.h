// The compiling window: shows "Compiling line " and the line number while the compile driver reads the
// Equations text, and lets the user stop the compile with its Abort button or any key but Shift. This is
// its logic; the window itself is a TCompilingDisplay (core/compiling_display.h) that the windows library
// installs.
//
// Polling costs one clock read per statement: the key queue is looked at and pending window messages
// are let run only when CompilingPollInterval milliseconds have passed since the last poll.
#pragma once

#include <cstdint>

#include "core/compiling_display.h"

namespace qor {

// Milliseconds between two polls of the key queue while compiling.
inline constexpr std::uint32_t CompilingPollInterval = 100;

class TCompiling {
 public:
  // Shows the window (Shown set) and Update(0); a hidden compile (hidden set) shows nothing and never
  // polls, though Shown is set.
  void Show(bool hidden = false);
  // Hides the window (FormHide clears Shown).
  void Hide();
  // Shows line n and polls for an abort: nothing for a hidden compile; one clock read; when the poll interval
  // has passed, one key message is taken out of the queue and pending messages run; while ErrorNumber is
  // 0 a key press other than Shift (or a click on Abort) sets AbortRequested. AbortRequested (also from
  // Esc elsewhere) gives ErrorNumber 58 and clears the last-equation link of every unit.
  void Update(std::int32_t n);
  bool Shown() const { return shown_; }
  // Installs the window's display (not owned); nullptr goes back to the headless display.
  void SetDisplay(TCompilingDisplay* display);
  TCompilingDisplay& Display();
  // The tick count of the last poll.
  std::uint32_t LastPoll() const { return lastPoll_; }

 private:
  bool shown_ = false;
  bool hidden_ = false;
  std::uint32_t lastPoll_ = 0;
  std::int32_t lastLine_ = 0;
  TCompilingDisplay* display_ = nullptr;
};

// The one instance.
TCompiling& Compiling();

}  // namespace qor
