// The program's mode as a test sets it: a step of its set-up or of its body, put back by its tear-down. The
// program sets its mode only through scopes (commands::TProgramModeScope); the scopes a test sets live here
// until the test sets the flag again.
#pragma once

#include <optional>

#include "commands/program_mode.h"

namespace qor::test_support {

inline void SetProgramFlag(commands::TProgramModeScope::TFlag flag, bool value) {
  static std::optional<commands::TProgramModeScope> scopes[3];
  std::optional<commands::TProgramModeScope>& scope = scopes[static_cast<int>(flag)];
  scope.reset();
  if (value) scope.emplace(flag, true);
}

inline void SetProgramSilent(bool silent) { SetProgramFlag(commands::TProgramModeScope::TFlag::Silent, silent); }
inline void SetProgramHidden(bool hidden) { SetProgramFlag(commands::TProgramModeScope::TFlag::Hidden, hidden); }
inline void SetProgramServer(bool server) { SetProgramFlag(commands::TProgramModeScope::TFlag::Server, server); }

}  // namespace qor::test_support
