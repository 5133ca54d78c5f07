// What the Unit Conversion Information dialog lists: the dimension sections of the unit list, the units of
// one section under its dimension text, and the SI equivalent of one unit ("1 ft = 0.3048 m").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The dimension name of each definition that differs from the previous one's: each section once, in file
// order.
std::vector<std::string> UnitDimensionNames();

// The items of the units box for a dimension name: the dimension text of the section's first unit, then
// its unit names in sorted order (the dimension text stays first even where "$" or "%" sort above it).
std::vector<std::string> UnitsOfDimension(const std::string& dimensionName);

// The SI unit text of a dimension text: "(M/L-T^2)" gives "kg/m-sec^2".
std::string SIUnitText(const std::string& dimensionText);

// "1 " + unit + " = " + factor text + " " + SI text; empty when the conversion fails (ErrorNumber is
// left as the conversion set it).
std::string UnitConversionText(const std::string& unitName, const std::string& dimensionText);

// The section chosen last in the dialog; kept for the program run.
inline std::int32_t SelectedDimension = 0;

}  // namespace qor
