// The thermodynamic state under the cursor of a property plot or a psychrometric chart, asked of the
// substance's property routines in the unit system the plot was drawn in.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/settings.h"

namespace qor {

// Puts the unit system recorded in a property plot's unit flags in force (bit 0: flags recorded; bit 1 SI;
// bit 2 C or F; bit 3 mass basis; bits 4, 5, 6 pressure in kPa or psia, Pa, MPa) and restores the unit
// settings on destruction. Flags without bit 0 leave the settings as they are.
class TPropertyPlotUnits {
 public:
  explicit TPropertyPlotUnits(std::uint8_t flags);
  ~TPropertyPlotUnits();
  TPropertyPlotUnits(const TPropertyPlotUnits&) = delete;
  TPropertyPlotUnits& operator=(const TPropertyPlotUnits&) = delete;

 private:
  TUnitSettings saved_;
};

// Appends to text the state of substance row `substance` at the point (x, y) of a property plot of code
// `code` (the first curve's negative table kind): "   P=... kPa" and so on, each value only when its
// routine succeeds. On a psychrometric chart (codes -51 and -59) with a total pressure of 0 or more and a
// relative humidity in 0..1 the text is replaced by the chart's own readout. Errors of the routines are
// cleared and never reported; the unit settings and the conversion switch are left as they were.
void PropertyReadout(std::int32_t substance, std::int32_t code, std::uint8_t unitFlags, Extended totalPressure,
                     std::string& text, Extended y, Extended x);

}  // namespace qor
