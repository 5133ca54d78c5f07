/*
 * Turns button kinds, picture numbers and button records into resource paths, and those paths into
 * icons. Each icon function goes through the matching file function and IconOf, so icons and paths
 * agree on the picture, and an empty path becomes an empty icon. The caption font and the width
 * measured with it are kept here too.
 */
#include "diagram/diagram_glyphs.h"

#include <QFontMetrics>

#include "platform/text_codec.h"
#include "window_kit/svg_picture.h"

namespace qor::diagram {

namespace {
QIcon IconOf(const QString& file) { return file.isEmpty() ? QIcon() : window_kit::SvgPicture(file); }
}  // namespace

QString ButtonGlyphFile(TButtonGlyph glyph) {
  switch (glyph) {
    case TButtonGlyph::Calculate: return QStringLiteral(":/icons/solve.svg");
    case TButtonGlyph::Help: return QStringLiteral(":/icons/help.svg");
    case TButtonGlyph::Plot: return QStringLiteral(":/icons/plot_window.svg");
    case TButtonGlyph::Print: return QStringLiteral(":/icons/print.svg");
  }
  return {};
}

QString LinkButtonGlyphFile(std::int32_t number) {
  // the numbered pictures are the program's own pictures, in this order
  static const char* const pictures[] = {
      "open", "save", "print", "cut", "copy", "paste", "variable_info", "function_info", "unit_si",
      "check", "solve", "solve_table", "min_max", "update_guesses", "new_table", "new_plot", "overlay_plot",
      "property_plot", "equations", "formatted_equations", "solution", "residuals", "arrays",
      "parametric_table", "integral_table", "lookup_table", "diagram"};
  // Numbers start at 1 and index the table directly, so its order must stay: 11 gives
  // pictures[10], solve.svg, and a name added in the middle would shift the pictures after it.
  constexpr std::int32_t count = static_cast<std::int32_t>(sizeof(pictures) / sizeof(pictures[0]));
  if (number < 1 || number > count) return {};
  return QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(pictures[number - 1]));
}

QString AddedButtonGlyphFile(const TDiagramButtonRecord& button) {
  // For plot and print buttons Picture is only a switch; for a link button its value is also the
  // picture's number.
  if (button.Picture <= 0) return {};
  switch (button.Type) {
    case PlotAccessButton: return ButtonGlyphFile(TButtonGlyph::Plot);
    case PrintButton: return ButtonGlyphFile(TButtonGlyph::Print);
    case LinkButton: return LinkButtonGlyphFile(button.Picture);
  }
  return {};
}

QIcon ButtonGlyph(TButtonGlyph glyph) { return IconOf(ButtonGlyphFile(glyph)); }

QIcon LinkButtonGlyph(std::int32_t number) { return IconOf(LinkButtonGlyphFile(number)); }

QIcon AddedButtonGlyph(const TDiagramButtonRecord& button) { return IconOf(AddedButtonGlyphFile(button)); }

QFont ButtonFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setBold(true);
  return font;
}

std::int32_t SizeButtonCaption(const std::string& caption, bool glyph) {
  const QFontMetrics metrics(ButtonFont());
  return metrics.horizontalAdvance(platform::FromWindows1252(caption + "    ")) + (glyph ? 20 : 0);
}

}  // namespace qor::diagram
