// The pictures the Diagram's buttons show when their "Show bitmap" (or a picture number) is set.
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <string>

#include "core/diagram_records.h"

namespace qor::diagram {

// The pictures of the Diagram's buttons: the Calculate, Help, plot-access and print buttons' own
// pictures, and the numbered pictures (1 to 27) a link button may show; an empty icon for none.
enum class TButtonGlyph { Calculate, Help, Plot, Print };
QIcon ButtonGlyph(TButtonGlyph glyph);
QIcon LinkButtonGlyph(std::int32_t number);
// The picture an added button shows (plot-access and print buttons when their Picture is set, a link
// button its numbered picture), or an empty icon.
QIcon AddedButtonGlyph(const TDiagramButtonRecord& button);
// The SVG files of those pictures (resource paths), empty for none: the printout draws them from there.
QString ButtonGlyphFile(TButtonGlyph glyph);
QString LinkButtonGlyphFile(std::int32_t number);
QString AddedButtonGlyphFile(const TDiagramButtonRecord& button);

// The font of the Diagram's buttons, on the screen and on paper.
QFont ButtonFont();
// The width of a button for its caption: the caption and four blanks in 8-point bold, 20 more with a
// glyph.
std::int32_t SizeButtonCaption(const std::string& caption, bool glyph);

}  // namespace qor::diagram
