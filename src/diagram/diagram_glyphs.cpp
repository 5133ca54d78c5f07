#include "diagram/diagram_glyphs.h"

#include <QString>

#include "window_kit/svg_picture.h"

namespace qor::diagram {

QIcon ButtonGlyph(TButtonGlyph glyph) {
  switch (glyph) {
    case TButtonGlyph::Calculate: return window_kit::SvgPicture(QStringLiteral(":/icons/solve.svg"));
    case TButtonGlyph::Help: return window_kit::SvgPicture(QStringLiteral(":/icons/help.svg"));
    case TButtonGlyph::Plot: return window_kit::SvgPicture(QStringLiteral(":/icons/plot_window.svg"));
    case TButtonGlyph::Print: return window_kit::SvgPicture(QStringLiteral(":/icons/print.svg"));
  }
  return {};
}

QIcon LinkButtonGlyph(std::int32_t number) {
  // the numbered pictures are the program's own pictures, in this order
  static const char* const pictures[] = {
      "open", "save", "print", "cut", "copy", "paste", "variable_info", "function_info", "unit_si",
      "check", "solve", "solve_table", "min_max", "update_guesses", "new_table", "new_plot", "overlay_plot",
      "property_plot", "equations", "formatted_equations", "solution", "residuals", "arrays",
      "parametric_table", "integral_table", "lookup_table", "diagram"};
  constexpr std::int32_t count = static_cast<std::int32_t>(sizeof(pictures) / sizeof(pictures[0]));
  if (number < 1 || number > count) return {};
  return window_kit::SvgPicture(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(pictures[number - 1])));
}

QIcon AddedButtonGlyph(const TDiagramButtonRecord& button) {
  if (button.Picture <= 0) return {};
  switch (button.Type) {
    case PlotAccessButton: return ButtonGlyph(TButtonGlyph::Plot);
    case PrintButton: return ButtonGlyph(TButtonGlyph::Print);
    case LinkButton: return LinkButtonGlyph(button.Picture);
  }
  return {};
}

}  // namespace qor::diagram
