/*
 * Enters the Min/Max dialog function in the caller's services, replacing any earlier entry.
 */
#include "shell/calculation_commands.h"

#include "driver/solve_dispatch.h"
#include "driver/window_services.h"
#include "shell/minmax_dialog.h"

namespace qor::shell {

void AddCalculationDialogs(TWindowServices& services) { services.RunMinMax = &RunMinMaxDialog; }

}  // namespace qor::shell
