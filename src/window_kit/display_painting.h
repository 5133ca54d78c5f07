// The drawing parts of the display helpers on a QPainter: colours and text fonts of plot and diagram
// records, arrow heads, accents over characters and line-style samples. The same calls serve the screen,
// the printer, PDF and SVG pictures.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cstdint>

namespace qor {

QColor ColorOfIndex(std::int32_t index);
// The text font of a font index, size, scale, orientation (0 horizontal, 1 vertical, 2 at angle degrees)
// and style code; the escapement is returned in tenths of a degree for the caller's rotation.
QFont TextFontOf(std::int32_t fontIndex, double size, double scale, std::int32_t styleCode);
// Style 1 a filled triangle, 2 a white triangle outlined in the pen colour, 4 the notched head, 3 a filled
// circle of radius round(size x scale); any other style draws nothing.
void DrawArrowHead(QPainter& painter, QPoint tail, QPoint head, double size, const QColor& color,
                   std::int32_t style, double scale);
// A bar over a character at x: at y for an upper-case letter, round(scale) lower for any other; at least
// round(5 scale) long. The pen width is restored afterwards.
void DrawBarAccent(QPainter& painter, char character, int x, double scale, int width, int y);
// A hat over a character of the given width at x; textHeight sets its height.
void DrawHatAccent(QPainter& painter, char character, int x, double scale, int width, int y, int textHeight);
// A sample of a line style in a rectangle: 0 writes "None" when showNone is set; others fill the
// rectangle white (framed in black when itemState is 17) and draw the line at mid-height 5 pixels
// inside the left and right edges.
void DrawLineStyleSample(QPainter& painter, std::int32_t style, const QRect& rect, bool showNone,
                         std::int32_t itemState);

// The screen font of the preferences (General > Font and Size) on base, as the Equations and Solution
// windows show it: the face of the font index (the first entry, a face this system lacks, keeps base's
// face) in the points of the size code ("Default" keeps base's size).
QFont PreferredScreenFont(const QFont& base);
// The same for the grids of the table windows, which have their own faces and sizes: 0 and 1 Arial, 2
// Times New Roman, 3 Courier New, 4 MS Sans Serif (base's face), 5 Century SchoolBook, 6 Bookman Old Style,
// 7 System; sizes 10, 8, 10, 12, 14, 16 and 18 points.
QFont PreferredTableFont(const QFont& base);

}  // namespace qor
