#include "core/settings.h"

namespace qor {

TPreferences InitialPreferences() {
  TPreferences p;
  p.SetWarningsEnabled(true);
  p.SetAutoCheckUnits(true);
  return p;
}

}  // namespace qor
