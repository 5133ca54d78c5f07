// Calculate > Check Units in the command registry: the check compile (none while the results of the
// equations as they stand are shown), then the units of the problem checked and the Debug window opened
// on the unit problems. Also the units check that
// follows a solve.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::debug {

struct TUnitCheckFrame {
  // True while a calculation runs (the command then does nothing).
  std::function<bool()> Busy;
  // Runs the command's work marked as a running command (the idle pass leaves its state alone).
  std::function<void(const std::function<void()>&)> InCommand;
  // Runs after the check compile whatever its outcome (the Equations window forgets its undo steps and
  // the calculation is over).
  std::function<void()> AfterCheck;
  // Closes the result windows when the check must compile equations changed since the results they show
  // (the state that said they are current is cleared before).
  std::function<void()> ResultsOutOfDate;
};

// Gives the Calculate.CheckUnits record (registered by the shell with its menu place) its actions: the
// menu item's and a request's (which may ask for a silent run); registers the record when there is none.
void RegisterUnitCheckCommands(commands::TCommandRegistry& registry, TUnitCheckFrame frame);

// After a solve with automatic unit checking: checks the units of the statements Check Units lists
// (ForEachUnitCheckedStatement) and answers whether one has a unit problem. Each checked statement keeps
// its result.
bool HasUnitErrors();

// The unit problems the last Check Units found, "line n: text" each.
const std::vector<std::string>& LastUnitProblems();

}  // namespace qor::debug
