// The plot section of problem files (the plots of PlotList) and the alignment of the scales of the
// curves that share an axis.
#pragma once

#include "core/plot_records.h"
#include "files/problem_file.h"

namespace qor {

// Writes the plot count and every plot of PlotList in the writer's form (current or 5.182).
void WritePlotSection(TProblemFileWriter& w);
// Reads the plot section into PlotList (emptied first). A plot that holds a curve without points is
// reported with message 368 and dropped, and the next plot is read; a section that ends early or holds
// counts that do not fit the file fails the read with message 368.
bool ReadPlotSection(TProblemFileReader& r);
// The first curve on each x axis (and each y axis) gives its scale (minimum, maximum, interval, digits
// and number style) to every later curve on that axis; axis numbers outside 1 and 2 become 1.
void ShareAxisScales(TPlotRecord& plot);
// The 115-byte image of a drawing object (plots and diagrams share it); the picture length goes to
// offset 107.
void PutObjectRecord(const TObjectItem& o, std::uint8_t* record);
void GetObjectRecord(const std::uint8_t* record, TObjectItem& o);
// A packed rectangle's four 16-bit fields (left, top, right, bottom) at an offset of a record image.
void PutRect(std::uint8_t* p, std::size_t at, const TPackedRect& r);
TPackedRect GetRect(const std::uint8_t* p, std::size_t at);

}  // namespace qor
