// A plot drawn into a picture file of the plot's window size: PNG or SVG.
#pragma once

#include <string>

#include "core/plot_records.h"

namespace qor::plots {

// Draws a plot into a PNG file or an SVG file of the plot's window size; false when the file cannot
// be written.
bool WritePlotPng(TPlotRecord& plot, const std::string& path);
bool WritePlotSvg(TPlotRecord& plot, const std::string& path);

}  // namespace qor::plots
