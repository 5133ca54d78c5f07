/*
 * Saves and restores the preferences as one raw image, with no field interpreted.
 */
#include "files/preferences_block.h"

namespace qor {

void WritePreferencesBlock(TByteWriter& w, const TPreferences& preferences) {
  w.Raw(preferences.Bytes.data(), TPreferences::Size);
}

bool ReadPreferencesBlock(TByteReader& r, TPreferences& preferences) {
  // No length is stored, so the reader must already stand at the block's start.
  const std::uint8_t* p = r.Take(TPreferences::Size);
  if (p == nullptr) return false;
  std::copy(p, p + TPreferences::Size, preferences.Bytes.begin());
  return true;
}

}  // namespace qor
