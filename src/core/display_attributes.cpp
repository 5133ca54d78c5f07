// Packing of the display attributes and the result windows' palettes.
#include "core/display_attributes.h"

#include <array>
#include <cstdlib>

namespace qor {

std::int32_t PackDisplayFormatCode(std::int32_t textColour, std::int32_t backColour, std::int32_t highlight,
                                   std::int32_t complexStyle) {
  // Text colour 2, background 1, highlight 3 and style 1 give 1213. The colours and the highlight
  // must each lie in 0 to 9, because a larger one carries into the next digit: text colour 10
  // would read back as style 1 with colour 0.
  return complexStyle * 1000 + textColour * 100 + backColour * 10 + highlight;
}

std::int32_t PackDisplayFormatCode(const TDisplayAttributes& a) {
  return PackDisplayFormatCode(a.TextColour, a.BackColour, a.Highlight, a.ComplexStyle);
}

void UnpackDisplayFormatCode(std::int32_t code, std::int32_t& textColour, std::int32_t& backColour,
                             std::int32_t& highlight, std::int32_t& complexStyle) {
  // The sign is dropped, so packing the parts again gives an unselected code. For -1213: style 1,
  // then 213 / 100 = 2, 13 / 10 = 1, and highlight 3.
  const std::int32_t magnitude = std::abs(code);
  complexStyle = magnitude / 1000;
  textColour = (magnitude - complexStyle * 1000) / 100;
  backColour = (magnitude - complexStyle * 1000 - textColour * 100) / 10;
  highlight = magnitude % 10;
}

TDisplayAttributes UnpackDisplayFormatCode(std::int32_t code) {
  TDisplayAttributes a;
  UnpackDisplayFormatCode(code, a.TextColour, a.BackColour, a.Highlight, a.ComplexStyle);
  return a;
}

std::int32_t HighlightOfCode(std::int32_t code) { return std::abs(code) % 10; }

std::int16_t SelectedCode(std::int32_t code, bool selected) {
  // Taking the magnitude first makes the call repeatable: selecting -1213 again leaves it at -1213
  // instead of flipping it back.
  const std::int32_t magnitude = std::abs(code);
  return static_cast<std::int16_t>(selected ? -magnitude : magnitude);
}

TRgb SolutionTextColor(std::int32_t index) {
  static constexpr std::array<TRgb, 10> Palette{{
      {0, 0, 0},        // black
      {0, 0, 255},      // blue
      {255, 0, 0},      // red
      {0, 128, 0},      // green
      {128, 0, 128},    // purple
      {0, 0, 128},      // navy
      {128, 128, 128},  // gray
      {192, 192, 192},  // silver
      {255, 0, 255},    // fuchsia
      {128, 0, 0},      // maroon
  }};
  // Unpacked colours are single digits and always fit; the check covers indices from elsewhere.
  if (index < 0 || index >= static_cast<std::int32_t>(Palette.size())) return TRgb{0, 0, 0};
  return Palette[static_cast<std::size_t>(index)];
}

TRgb SolutionBackColor(std::int32_t index) {
  // The order differs from the text palette, so an index cannot be shared: 1 is blue as text but
  // yellow here.
  static constexpr std::array<TRgb, 10> Palette{{
      {255, 255, 255},  // white
      {255, 255, 0},    // yellow
      {192, 192, 192},  // silver
      {0, 128, 128},    // teal
      {0, 255, 255},    // aqua
      {255, 0, 255},    // fuchsia
      {255, 0, 0},      // red
      {0, 128, 0},      // green
      {128, 128, 0},    // olive
      {0, 0, 128},      // navy
  }};
  if (index < 0 || index >= static_cast<std::int32_t>(Palette.size())) return TRgb{255, 255, 255};
  return Palette[static_cast<std::size_t>(index)];
}

}  // namespace qor
