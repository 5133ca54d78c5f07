#include "shell/calculation_commands.h"

#include "driver/solve_dispatch.h"
#include "driver/window_services.h"
#include "shell/minmax_dialog.h"

namespace qor::shell {

void InstallCalculationDialogs() { DispatchWindows().RunMinMax = &RunMinMaxDialog; }

void RemoveCalculationDialogs() {
  if (DispatchWindows().RunMinMax == &RunMinMaxDialog) DispatchWindows().RunMinMax = EngineMinMaxStep();
}

}  // namespace qor::shell
