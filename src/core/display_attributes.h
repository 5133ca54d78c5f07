// Display attributes of a variable or a routine's local: the packed DisplayFormatCode with its complex
// style, text and background colour indices and highlight, and the two ten-colour palettes of the
// result windows. These routines are the only way to read and write the parts of the code.
//
// The code is complex style x 1000 + text colour x 100 + background colour x 10 + highlight. A result
// window marks a selected variable by storing its code negated; the readers here take the magnitude.
#pragma once

#include <cstdint>

#include "core/display_helpers.h"

namespace qor {

// Highlight, the units digit of the code.
inline constexpr std::int32_t HighlightHidden = 0;
inline constexpr std::int32_t HighlightNormal = 1;
inline constexpr std::int32_t HighlightUnderline = 2;
inline constexpr std::int32_t HighlightBold = 3;
inline constexpr std::int32_t HighlightBox = 4;

// Complex style, the thousands of the code.
inline constexpr std::int32_t ComplexRectangular = 0;
inline constexpr std::int32_t ComplexPolarDegrees = 1;
inline constexpr std::int32_t ComplexPolarRadians = 2;

// The four parts of a code.
struct TDisplayAttributes {
  std::int32_t TextColour = 0;
  std::int32_t BackColour = 0;
  std::int32_t Highlight = HighlightNormal;
  std::int32_t ComplexStyle = ComplexRectangular;
  friend bool operator==(const TDisplayAttributes&, const TDisplayAttributes&) = default;
};

std::int32_t PackDisplayFormatCode(std::int32_t textColour, std::int32_t backColour, std::int32_t highlight,
                                   std::int32_t complexStyle);
std::int32_t PackDisplayFormatCode(const TDisplayAttributes& attributes);
// A negative (selected) code is read by its magnitude.
void UnpackDisplayFormatCode(std::int32_t code, std::int32_t& textColour, std::int32_t& backColour,
                             std::int32_t& highlight, std::int32_t& complexStyle);
TDisplayAttributes UnpackDisplayFormatCode(std::int32_t code);

// The highlight of a code (0 hidden); of the magnitude for a selected code.
std::int32_t HighlightOfCode(std::int32_t code);
// A result window's selection mark: the code stored negated.
inline bool IsSelectedCode(std::int32_t code) { return code < 0; }
// The code with its selection mark set or cleared (a code of 0 stays 0: it cannot carry the mark).
std::int16_t SelectedCode(std::int32_t code, bool selected);

// Text palette: 0 black, 1 blue, 2 red, 3 green, 4 purple, 5 navy, 6 gray, 7 silver, 8 fuchsia,
// 9 maroon; any other index black.
TRgb SolutionTextColor(std::int32_t index);
// Background palette: 0 white (no fill), 1 yellow, 2 silver, 3 teal, 4 aqua, 5 fuchsia, 6 red, 7 green,
// 8 olive, 9 navy; any other index white.
TRgb SolutionBackColor(std::int32_t index);

}  // namespace qor
