// Unit expressions and conversion: reads texts such as "kJ/kg-K", 'ft^3/min', "(ft/s)/(ft3/lbm)" or
// 'm^(1/2)' into a factor to SI and a dimension vector, and converts between two unit texts. Conversion
// is a pure scaling (no offsets, as between degrees C and F).
#pragma once

#include <string>

#include "core/extended.h"
#include "core/units.h"

namespace qor {

// Character of the compiler's unary minus; inside a unit text it separates names like "-".
inline constexpr char UnaryMinusChar = static_cast<char>(192);
// The middle dot, a separator of unit names ("N·m").
inline constexpr char MiddleDotChar = static_cast<char>(183);

// The factor to SI of a unit text; its dimension goes to exponents. Sets ErrorNumber on failure (1, 3,
// 345, 346, 347, 348, 349, 350, 376); the factor is then not meaningful. Each unit name is found at its
// first definition, or at its last with lastDefinition (names defined twice: oz, ton).
Extended ParseUnitExpression(const std::string& text, TDimensionVector& exponents, bool lastDefinition = false);

// The factor such that a value in From times the factor is the value in To, and its text. Does nothing
// while ErrorNumber is not 0 on entry (callers clear it first); after a parse error the outputs are left
// untouched; after a dimension mismatch (352) the factor is 1 and the text "1". Names defined twice (oz,
// ton) are tried with the last definition when the first gives a mismatch.
void ConvertUnits(const std::string& fromText, const std::string& toText, Extended& factor,
                  std::string& factorText);

// Short text of a conversion factor: 0.3048 gives "0.3048", 3.6E6 gives "3.6E06", 1E-5 "1E-05".
std::string FactorText(Extended x);

// Every "*" from the second to the next-to-last character becomes "-", except between ")" and "(".
void StarsToHyphens(std::string& text);
// Removes one enclosing "[" ... "]".
void StripUnitBrackets(std::string& text);

}  // namespace qor
