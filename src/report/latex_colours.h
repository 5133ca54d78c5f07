// The colour names the report's LaTeX text uses for the colour codes of the Solution window and the
// tables.
#pragma once

#include <cstdint>
#include <string>

namespace qor::report {

// Colour names of text colours, Solution backgrounds and table-cell backgrounds by colour code.
std::string LatexColorName(std::int32_t code);
std::string SolutionBackgroundName(std::int32_t code);
std::string TableBackgroundName(std::int32_t code);

}  // namespace qor::report
