/*
 * Maps colour codes to the colour names used in the report's LaTeX text, through one fixed table
 * each for text, Solution backgrounds and table-cell backgrounds. Each lookup tests the code
 * against its own range before indexing, so zero, negative and too large codes give black for text
 * and white for backgrounds. No state is kept.
 */
#include "report/latex_colours.h"

#include <array>
#include <cstddef>

namespace qor::report {
namespace {

// A name's position is its code: 5 gives "brown".
constexpr std::array<const char*, 17> TextColours{"black", "blue",    "red",  "green", "purple", "brown",
                                                  "yellow", "green",  "olive", "cyan", "gray",   "fuchsia",
                                                  "navy",  "teal",    "silver", "orange", "white"};
constexpr std::array<const char*, 11> SolutionBackgrounds{"white", "yellow", "silver", "teal",  "aqua", "fuchsia",
                                                          "red",   "green",  "olive",  "navy",  "white"};
constexpr std::array<const char*, 8> TableBackgrounds{"white", "aqua", "gray", "yellow", "teal", "fuchsia", "lime",
                                                      "buff"};

}  // namespace

std::string LatexColorName(std::int32_t code) {
  return code >= 1 && code <= 16 ? TextColours[static_cast<std::size_t>(code)] : "black";
}
std::string SolutionBackgroundName(std::int32_t code) {
  return code >= 1 && code <= 9 ? SolutionBackgrounds[static_cast<std::size_t>(code)] : "white";
}
std::string TableBackgroundName(std::int32_t code) {
  return code >= 1 && code <= 7 ? TableBackgrounds[static_cast<std::size_t>(code)] : "white";
}

}  // namespace qor::report
