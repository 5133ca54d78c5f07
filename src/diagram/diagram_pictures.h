// Pictures of the Diagram window: the picture objects and the background pictures of the windows, kept
// as the bytes of their image files and drawn through QImage (PNG, JPEG, BMP, GIF and the other formats
// of the image readers), as SVG, or played as the Windows metafiles of older files; and the drawing of
// picture and rich-text contents on a QPainter for the window, the printer and the JPEG export.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

#include "driver/models/diagram_painting.h"

class QPainter;
class QRectF;

namespace qor::diagram {

// The largest picture a diagram takes: bytes of its file and pixels of its image.
inline constexpr std::int64_t MaxPictureFileBytes = 64LL * 1024 * 1024;
inline constexpr std::int64_t MaxPicturePixels = 40'000'000;

// The image a picture stream holds; null when the bytes are no image of the image readers (a Windows
// metafile, drawn by DrawMetafileStream, among them) or the image is larger than MaxPicturePixels.
QImage PictureImage(const std::string& stream);

// Plays a Windows metafile or enhanced metafile (readers/metafile_reader) into the rectangle, clipped to
// it. False when its records did not read to their end (what was read is drawn); problem then says why.
bool DrawMetafileStream(QPainter& painter, const std::string& stream, const QRectF& rect, std::string* problem);

// Reads a picture file for a picture object: its bytes, and its size in pixels. Returns 0, or the id of
// the message that refuses it (FileNotFound; UnexpectedErrorOccurredWhile, naming the file, for a file
// that is no picture or is larger than the limits) with MessageParams filled; nothing is taken then.
std::int32_t ReadPictureFile(const std::string& path, std::string& stream, std::int32_t& width, std::int32_t& height);

// Draws a picture stream stretched into the rectangle; a stream that is no image is framed with a note
// that names what cannot be drawn.
void DrawPictureStream(QPainter& painter, const std::string& stream, const QRect& rect);

// Fills the paint options' content hooks so that pictures and rich-text boxes are drawn on the painter;
// rich-text boxes show their inserted values in run mode. scale: device pixels per screen pixel.
void InstallContentPainters(TDiagramPaintOptions& options, QPainter& painter, bool runMode, double scale = 1.0);

}  // namespace qor::diagram
