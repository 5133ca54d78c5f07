// The fonts and strokes of the result windows' layout (the Solution, Residuals and Debug windows and
// their printouts) on the drawing target: six font kinds derived from the window's base font, and black
// rules one pixel wide.
#pragma once

#include <cstdint>

#include "core/problem_model.h"
#include "driver/models/canvas.h"

namespace qor::results {

// Font kinds of the result windows (the six entries of the font table).
enum TFontKind : std::int32_t {
  FontNormal = 1,
  FontBold = 2,
  FontItalic = 3,
  FontSmall = 4,        // subscripts and exponents
  FontSymbol = 5,       // Greek letters and the symbol signs (angle 208, partial derivative 182)
  FontSymbolSmall = 6,
};

// The font of a kind: the base font, bold or italic, three quarters of its size for the small kinds,
// the Symbol kinds reading their text as Greek letters and signs. Any other kind is the normal one.
TCanvasFont ResultFont(std::int32_t kind);
// The kind a font of ResultFont stands for.
TFontKind ResultFontKind(const TCanvasFont& font);

// A black rule one pixel wide.
void BlackLine(TCanvas& target, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

inline TIntRect IntRect(const TRect& r) { return TIntRect{r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace qor::results
