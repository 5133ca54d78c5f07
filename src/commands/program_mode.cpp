/*
 * Holds the program's mode flags and a count of the calculations under way. TProgramModeScope
 * reaches its flag through FlagOf, saves the value found and puts it back at its end, so nested
 * scopes must end in reverse order. ProgramRunMode copies the flags into a separate value for the
 * work about to start.
 */
#include "commands/program_mode.h"

#include "core/problem_state.h"

namespace qor::commands {

namespace {
TProgramMode g_mode;
int g_calculations = 0;

bool& FlagOf(TProgramModeScope::TFlag flag) {
  switch (flag) {
    case TProgramModeScope::TFlag::Silent: return g_mode.Silent;
    case TProgramModeScope::TFlag::Hidden: return g_mode.Hidden;
    case TProgramModeScope::TFlag::Server: return g_mode.Server;
  }
  return g_mode.Silent;
}
}  // namespace

const TProgramMode& ProgramMode() { return g_mode; }

TRunMode ProgramRunMode() {
  TRunMode mode;
  mode.Silent = g_mode.Silent;
  mode.Hidden = g_mode.Hidden;
  mode.Server = g_mode.Server;
  mode.DiagramInput = UseDiagramInput;
  return mode;
}

TProgramModeScope::TProgramModeScope(TFlag flag, bool value) : flag_(flag), saved_(FlagOf(flag)) {
  // the run's error boxes follow the silent flag when it changes
  if (flag == TFlag::Silent && value != saved_) boxes_.emplace(value);
  FlagOf(flag) = value;
}

TProgramModeScope::~TProgramModeScope() {
  FlagOf(flag_) = saved_;
  boxes_.reset();
}

TProgramModeScope TProgramModeScope::SilentIf(bool silent) {
  // The or with the current flag keeps an outer silent run silent when the argument is false.
  return TProgramModeScope(TFlag::Silent, g_mode.Silent || silent);
}

bool CalculationRunning() { return g_calculations > 0; }

TCalculationScope::TCalculationScope() { ++g_calculations; }

TCalculationScope::~TCalculationScope() { --g_calculations; }

}  // namespace qor::commands
