// Min/Max Table and Uncertainty Propagation Table: the Min/Max or uncertainty dialog in its table form,
// then the runs of the current Parametric table, each a search or followed by a propagation.
#pragma once

#include "commands/command_registry.h"

namespace qor::shell {

class TQOR_D;

void RegisterTableCalculationCommands(commands::TCommandRegistry& registry, TQOR_D& window);

}  // namespace qor::shell
