// The calculation dialogs as the engine's windows: the Min/Max step of the after-compile solve shows
// the Find Minimum or Maximum dialog once the services they are added to are handed to the engine.
#pragma once

#include "driver/engine.h"

namespace qor::shell {

void AddCalculationDialogs(TWindowServices& services);

}  // namespace qor::shell
