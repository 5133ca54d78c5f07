// What the Formatted Equations window reads of the compiler's lists: the value and units texts of a
// named constant in a unit system, and the names of the included files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The value and units texts of the named constant at the 0-based position (unit system 0 SI, 1
// English). False when there is no such constant.
bool NamedConstantTexts(std::int32_t index, std::int32_t unitSystem, std::string& value, std::string& units);

}  // namespace qor

namespace qor {

// The "$Include" lines of the last compile (the word and the file name), in the order they were read.
std::vector<std::string> IncludedFileNames();

}  // namespace qor
