// A plot drawn as a picture: the one drawing that the clipboard copy, the picture files and the report's
// figures share (a 3-D surface plot as its view renders it, with its objects and text items over it),
// and the PNG and SVG files of the plot's window size.
#pragma once

#include <QSize>

#include <string>

#include "core/plot_records.h"

class QPainter;

namespace qor {
class TCanvas;
}

namespace qor::plots {

// The size of the plot's picture at the screen's scale: the frame and every text item and object with
// a margin, or the 3-D viewer's size for a surface plot.
QSize PlotPictureSize(const TPlotRecord& plot);
// Draws the plot's picture on the painter at the screen's scale (the painter's transform scales it):
// no selection marks; without colour black on white with drawing objects and colour bands in greys.
void DrawPlotPicture(QPainter& painter, TPlotRecord plot, bool inColor);
void DrawPlotPicture(TCanvas& target, TPlotRecord plot, bool inColor);
// The plot's picture as a Windows metafile (the older form, with its placeable header).
std::string PlotMetafile(const TPlotRecord& plot, bool inColor);

// Draws a plot into a PNG file or an SVG file of the plot's window size; false when the file cannot
// be written.
bool WritePlotPng(TPlotRecord& plot, const std::string& path);
bool WritePlotSvg(TPlotRecord& plot, const std::string& path);

}  // namespace qor::plots
