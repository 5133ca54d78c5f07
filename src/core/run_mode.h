// The mode one piece of work runs in: whether it may show message boxes and ask questions, whether it may
// show or raise windows, whether the Diagram window's inputs take part, and whether the command server
// sent it. A command sets it from its request and hands it down with the work (a compile in its compile
// request and state, a solve in its solve context), so that the code deep inside asks the work it belongs
// to rather than the program.
#pragma once

#include "core/problem_state.h"

namespace qor {

struct TRunMode {
  // No message boxes and no questions: a message becomes the run's error, a question takes its default.
  bool Silent = false;
  // No window is shown or raised for the work (the compiling window, the progress dialog).
  bool Hidden = false;
  // The Diagram window's inputs take part in the compile and the solve.
  bool DiagramInput = true;
  // The command server sent the work.
  bool Server = false;

  // The work shows the compiling window and the progress dialog.
  bool ShowsWindows() const { return !Silent && !Hidden; }
  bool operator==(const TRunMode&) const = default;
};

// The mode that work started by the program's own windows and start-up runs in: the scripted and hidden
// runs the shell started and the Diagram input setting of the open problem. Work that a request carries a
// mode for takes the request's.
inline TRunMode ProgramRunMode() {
  TRunMode mode;
  mode.Silent = SilentMode;
  mode.Hidden = HiddenMode;
  mode.DiagramInput = UseDiagramInput;
  mode.Server = DDEActive;
  return mode;
}

}  // namespace qor
