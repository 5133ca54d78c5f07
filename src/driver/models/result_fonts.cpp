/*
 * Maps the result windows' font kinds to canvas fonts and back, and draws their black rules.
 */
#include "driver/models/result_fonts.h"

namespace qor::results {

TCanvasFont ResultFont(std::int32_t kind) {
  TCanvasFont f;
  f.Unit = TFontUnit::BasePercent;
  f.Size = kind == FontSmall || kind == FontSymbolSmall ? 75 : 100;
  f.Style = kind == FontBold ? 1 : kind == FontItalic ? 2 : 0;
  f.Glyphs = kind == FontSymbol || kind == FontSymbolSmall ? TGlyphs::ResultSymbols : TGlyphs::Text;
  return f;
}

// Glyphs and size are tested before the style, so a small or symbol font ignores bold and italic.
// Any size below 100 counts as small, not just 75.
TFontKind ResultFontKind(const TCanvasFont& font) {
  const bool small = font.Size < 100;
  if (font.Glyphs == TGlyphs::ResultSymbols) return small ? FontSymbolSmall : FontSymbol;
  if (small) return FontSmall;
  return font.Style == 1 ? FontBold : font.Style == 2 ? FontItalic : FontNormal;
}

void BlackLine(TCanvas& target, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  target.SetPen(TPenStyle::Solid, 1, TRgb{0, 0, 0});
  target.Line(x1, y1, x2, y2);
}

}  // namespace qor::results
