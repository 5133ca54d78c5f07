// The 254-byte preferences block as the defaults file stores it: copied whole, unknown bytes included.
#pragma once

#include "core/settings.h"
#include "files/byte_io.h"

namespace qor {

void WritePreferencesBlock(TByteWriter& w, const TPreferences& preferences);
// Takes 254 bytes into the block; false (block unchanged) when they are not all there.
bool ReadPreferencesBlock(TByteReader& r, TPreferences& preferences);

}  // namespace qor
