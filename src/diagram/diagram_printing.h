// A diagram window on paper and as a picture: printed as one block, horizontally centred, one line below
// the current line of an open print job, scaled from screen pixels to printer pixels (and down to fit the
// printable area); written as a JPEG file at three times screen resolution. Both use the screen drawing
// of the window under a larger scale.
#pragma once

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <string>

#include "core/diagram_records.h"
#include "window_kit/print_job.h"

namespace qor::diagram {

// Screen pixels per inch of the diagram's coordinates.
inline constexpr std::int32_t DiagramScreenPixelsPerInch = 96;
// The JPEG export's scale: three times screen resolution.
inline constexpr std::int32_t JpegScale = 3;
// The largest picture the JPEG export makes (pixels); a larger one is refused as a bitmap that cannot be made.
inline constexpr std::int64_t MaxJpegPixels = 100'000'000;

// The extent of what the window of the level draws, in screen pixels (items are measured first).
TIntRect MeasureDiagram(TDiagram& diagram, std::int32_t level);

// Prints the window of the level into the open job at its current line through painter (the painter of
// the job's device). The print line ends below the block, or a new page is started when the block leaves
// too few lines on the page.
void PrintDiagram(results::TPrintJob& job, QPainter& painter, TDiagram& diagram, std::int32_t level,
                  bool solutionCurrent);

// The window of the level as an image at JpegScale: (extent width + 50) x (extent height + 25) screen
// pixels, times JpegScale. A null image when the picture would be larger than MaxJpegPixels or cannot be
// allocated.
QImage DiagramImage(TDiagram& diagram, std::int32_t level, bool solutionCurrent);

// Writes the window of the level as a JPEG file with the given quality (0..100), grayscale unless
// inColor. Returns 0 when written; NotEnoughResourceMemory (message 199, shown as a warning) when the
// picture cannot be made; -1 when the file cannot be written, with the writer's reason in error.
std::int32_t MakeJpg(TDiagram& diagram, std::int32_t level, const std::string& fileName, std::int32_t quality,
                     bool inColor, bool solutionCurrent, std::string* error = nullptr);

}  // namespace qor::diagram
