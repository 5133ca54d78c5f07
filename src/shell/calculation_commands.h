// The calculation dialogs as the engine's windows: the Min/Max step of the after-compile solve shows
// the Find Minimum or Maximum dialog once they are installed.
#pragma once

namespace qor::shell {

void InstallCalculationDialogs();
// Puts back the engine's own Min/Max step (a search with the settings as they stand).
void RemoveCalculationDialogs();

}  // namespace qor::shell
