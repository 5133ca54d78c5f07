// The Solution window's commands in the command registry: Windows > Solution and its tool button.
#pragma once

#include <functional>

#include "commands/command_registry.h"

namespace qor::results {

class TSolutionForm;

// Solution values to show: a current solution or the values of a solve that ended without one.
bool ResultsShowable();
// Registers Windows > Solution (menu order `order`) and the Solution window tool button.
// The window is reached through form, which makes it when first asked for.
void RegisterSolutionCommands(commands::TCommandRegistry& registry, std::function<TSolutionForm&()> form, int order);

}  // namespace qor::results
