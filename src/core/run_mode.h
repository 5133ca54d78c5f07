// The mode one piece of work runs in: whether it may show message boxes and ask questions, whether it may
// show or raise windows, whether the Diagram window's inputs take part, and whether the command server
// sent it. A command sets it from its request and hands it down with the work (a compile in its compile
// request and state, a solve in its solve context), so that the code deep inside asks the work it belongs
// to rather than the program. The program's own mode (a macro file named on the command line, a hidden
// start, a command-server request being served) is held by the command layer, which fills the mode of the
// work it starts from it; nothing below the command layer reads it.
#pragma once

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

}  // namespace qor
