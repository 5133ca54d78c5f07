// The program's own run mode: whether the program runs without a person (a macro file named on the
// command line, qor-solve, a silent step of the shell), hidden (the /HIDE start) or for the command
// server (a request being served). It is one value, held here and changed only by the scoped setter
// below; it is read where work starts, to fill the mode the work carries (ProgramRunMode()), and by the
// windows that decide whether to speak to the user. Nothing below the command layer reads it: the work
// carries its TRunMode down, and the boxes deep inside follow the run's TKeptErrorBoxes.
#pragma once

#include <optional>

#include "core/messages.h"
#include "core/problem_state.h"
#include "core/run_mode.h"

namespace qor::commands {

// The flags of the program's mode.
struct TProgramMode {
  bool Silent = false;
  bool Hidden = false;
  bool Server = false;
  bool operator==(const TProgramMode&) const = default;
};

// The program's mode as it stands.
const TProgramMode& ProgramMode();

// The mode of work the program starts: its own flags, and whether the Diagram window's inputs take part
// (the open problem's setting, UseDiagramInput).
TRunMode ProgramRunMode();

// Sets one flag of the program's mode for the scope's length and puts it back after. A silent scope (or
// a scope that clears the flag inside a silent run) also sets up the run's error boxes to match: kept
// while silent, shown while not. Scopes nest.
class TProgramModeScope {
 public:
  enum class TFlag { Silent, Hidden, Server };
  TProgramModeScope(TFlag flag, bool value);
  ~TProgramModeScope();
  TProgramModeScope(const TProgramModeScope&) = delete;
  TProgramModeScope& operator=(const TProgramModeScope&) = delete;

  // A scope that makes the program silent for its length when silent is set, and changes nothing else.
  static TProgramModeScope SilentIf(bool silent);

 private:
  TFlag flag_;
  bool saved_;
  std::optional<TKeptErrorBoxes> boxes_;
};

// A calculation (a solve, a check, a table run, a Min/Max search, an uncertainty propagation) is going on.
// It lets events run while it polls for Esc, so a request of another program can arrive meanwhile: such a
// request is refused as a second Solve is, since any line it runs would change (or read half-made) what
// the calculation works on.
bool CalculationRunning();

// Marks a calculation for its scope's length. Scopes nest; a cancel asked for inside the outermost one
// ends with it (TCalculationRun).
class TCalculationScope {
 public:
  TCalculationScope();
  ~TCalculationScope();
  TCalculationScope(const TCalculationScope&) = delete;
  TCalculationScope& operator=(const TCalculationScope&) = delete;

 private:
  TCalculationRun run_;
};

}  // namespace qor::commands
