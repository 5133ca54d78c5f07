/*
 * Marks the coefficient names in an equation by scanning a growing copy and testing each
 * candidate's neighbours.
 */
#include "core/fit_equation.h"

#include <cctype>

namespace qor {

bool IsTokenAt(const std::string& text, std::size_t pos, std::size_t len) {
  static const std::string delimiters = " */+-=^()";
  const bool before = pos == 0 || delimiters.find(text[pos - 1]) != std::string::npos;
  const bool after = pos + len >= text.size() || delimiters.find(text[pos + len]) != std::string::npos;
  return before && after;
}

std::string MarkCoefficients(const std::string& text) {
  std::string out = text;
  for (std::size_t pos = 0; pos + 1 < out.size(); ++pos) {
    // The text a1*x+a10 becomes a1!*x+a10: the 0 blocks a match inside a10, and an existing !
    // blocks a second mark.
    if ((out[pos] == 'a' || out[pos] == 'A') && std::isdigit(static_cast<unsigned char>(out[pos + 1])) &&
        IsTokenAt(out, pos, 2)) {
      out.insert(pos + 2, "!");
      pos += 2;
    }
  }
  return out;
}

}  // namespace qor
