// What the Formatted Equations window and qor-solve read of the compiler's lists: the value and units texts
// of a named constant in a unit system, the names of the included files and an equation's code as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct TEquationRecord;
struct TModuleRecord;

// The value and units texts of the named constant at the 0-based position (unit system 0 SI, 1
// English). False when there is no such constant.
bool NamedConstantTexts(std::int32_t index, std::int32_t unitSystem, std::string& value, std::string& units);

}  // namespace qor

namespace qor {

// The "$Include" lines of the last compile (the word and the file name), in the order they were read.
std::vector<std::string> IncludedFileNames();

// The code words of an equation as text, one item per word (qor-solve's --dump=code).
std::vector<std::string> EquationCodeText(const TEquationRecord& equation, const TModuleRecord* unit);

}  // namespace qor
