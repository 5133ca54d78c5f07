// Automatic plot data: curves tied to a table follow its cells, and axes with automatic scaling take
// a nice scale round the data. Qt-free.
#pragma once

#include <cstdint>

#include "core/plot_records.h"

namespace qor::plots {

// The nice scale of an axis round the data from min to max: min, max and the interval count are
// replaced. Log axes get decades round the data and 5 intervals; linear axes round to a step of 1, 2
// or 5 times a power of ten with 3 to 10 intervals.
void NiceScale(Extended& min, Extended& max, bool log, std::int16_t& intervals);

// Brings the plot's table-tied curves up to date with their tables' cells (rows where the x or the y
// cell holds no value are left out) and gives every axis with automatic scaling the nice scale of its
// data. True when anything changed.
bool CheckHotWire(TPlotRecord& plot);

}  // namespace qor::plots
