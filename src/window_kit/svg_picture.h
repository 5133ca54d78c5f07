// Pictures of the program's own SVG files (tool-bar pictures, the program's icon) as icons that read their
// file once, when they are first drawn or measured, and draw every size and mode from that one reading. At
// the sizes the start shows them in (the tool bar's, the window system's for the program's icon) they come
// drawn by the build (tools/pictures), and the file is not read for them.
#pragma once

#include <QIcon>
#include <QString>

namespace qor::window_kit {

// The icon of an SVG file (a resource path such as ":/icons/solve.svg" or a file name). It draws as an
// icon of the SVG icon plugin does: the picture scaled into the size asked for with its proportions kept,
// the disabled, active and selected forms made by the style from it. The icon is null when the file is
// missing or no SVG picture.
QIcon SvgPicture(const QString& path);

// The size (square) at which the build draws the tool-bar pictures of the resources (":/icons/NAME.svg"
// as ":/icons/NAME.24x24.argb"; the program's icon ":/qorvant.svg" at 16, 32, 64 and 128, the sizes the
// window system asks for); at a size drawn so, an icon draws without reading its SVG file (the same
// pixels), at other sizes from the file.
constexpr int DrawnPictureSize = 24;

}  // namespace qor::window_kit
