// Pictures of the program's own SVG files (tool-bar pictures, the program's icon) as icons that read their
// file once, when they are first drawn or measured, and draw every size and mode from that one reading.
#pragma once

#include <QIcon>
#include <QString>

namespace qor::window_kit {

// The icon of an SVG file (a resource path such as ":/icons/solve.svg" or a file name). It draws as an
// icon of the SVG icon plugin does: the picture scaled into the size asked for with its proportions kept,
// the disabled, active and selected forms made by the style from it. The icon is null when the file is
// missing or no SVG picture.
QIcon SvgPicture(const QString& path);

}  // namespace qor::window_kit
