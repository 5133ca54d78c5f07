/*
 * Scans UnitList in file order to fill the dimension and unit lists, and turns one unit into a
 * conversion line. For that line SIUnitText rewrites the dimension text as a unit text, which
 * ConvertUnits then parses like any other. Nothing is cached, so a reloaded unit list shows at the
 * next call.
 */
#include "core/unit_info.h"

#include <algorithm>
#include <cctype>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/unit_expressions.h"
#include "core/units.h"

namespace qor {

std::vector<std::string> UnitDimensionNames() {
  std::vector<std::string> names;
  const std::string* previous = nullptr;
  for (const TUnitDefinition& unit : UnitList.Items()) {
    // Only neighbours are compared, so a section name that comes back later in the list is listed
    // again. The pointer stays valid because the list does not change during the loop.
    if (previous == nullptr || unit.DimensionName != *previous) names.push_back(unit.DimensionName);
    previous = &unit.DimensionName;
  }
  return names;
}

std::vector<std::string> UnitsOfDimension(const std::string& dimensionName) {
  std::vector<std::string> items;
  for (const TUnitDefinition& unit : UnitList.Items()) {
    if (unit.DimensionName != dimensionName) continue;
    if (items.empty()) items.push_back(DimensionText(unit.Exponents));
    items.push_back(unit.Name);
  }
  // the box sorts its items; the dimension text is put back in front where "$" or "%" sort above it
  std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  });
  if (!items.empty() && (items[0] == "$" || items[0] == "%") && items.size() > 1) std::swap(items[0], items[1]);
  return items;
}

std::string SIUnitText(const std::string& dimensionText) {
  std::string si;
  for (char c : dimensionText) {
    switch (c) {
      case '(':
      // Parentheses are dropped: "(L/T^2)" gives "m/sec^2", and "()" gives an empty text.
      case ')': break;
      case 'L': si += "m"; break;
      case 'M': si += "kg"; break;
      case 'T': si += "sec"; break;
      case 'D': si += "K"; break;
      case 'A': si += "radian"; break;
      case 'C': si += "Coulomb"; break;
      case 'N': si += "kmol"; break;
      default: si += c; break;
    }
  }
  return si;
}

std::string UnitConversionText(const std::string& unitName, const std::string& dimensionText) {
  const std::string si = SIUnitText(dimensionText);
  // ConvertUnits does nothing while an error is pending, so an old error has to be cleared first.
  ErrorNumber = 0;
  Extended factor = 1;
  std::string factorText;
  ConvertUnits(unitName, si, factor, factorText);
  if (ErrorNumber != 0) return {};
  return "1 " + unitName + " = " + factorText + " " + si;
}

}  // namespace qor
