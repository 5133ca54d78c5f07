// Printing a plot on the page of an open print job: the plot is drawn again by the plot drawing at the
// printer's resolution, every length scaled to fit the printable width (never more than 8/7 of its
// screen size), centred on the page below its optional description; the job's line counter moves past
// it, starting a new page first when the plot does not fit on the rest of the page. Qt-free: the page
// is a plot drawing target in the device's pixels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/plot_records.h"
#include "driver/models/canvas.h"
#include "window_kit/print_job.h"

namespace qor::plots {

// The lines a description is printed in: one when it is narrower than the page; else at most three,
// each growing from 50 characters to the next blank, "+", "-" or "^" until it is wider than the page
// less three left margins or the text ends, the third taking the rest without its leading blanks.
std::vector<std::string> DescriptionLines(const std::string& text, std::int32_t pageWidth, std::int32_t leftMargin,
                                          const std::function<std::int32_t(const std::string&)>& width);

// Where a 2-D plot goes on the page.
struct TPlotPageLayout {
  TIntRect Extent{};     // the frame grown by every text item (screen pixels)
  Extended DrawScale = 1;
  std::int32_t Lines = 0;  // print lines the plot takes
  std::int32_t Shift = 0;  // sideways shift that centres the plot
};

// The 2-D plot of the record as it is mapped to the page: the frame, the text items (their tops and
// lefts; right and bottom measured again) and the objects in page pixels, with the plot's top at `top`.
TPlotRecord MapPlotToPage(const TPlotRecord& plot, const TPlotPageLayout& layout, const results::TPrintJob& job,
                          std::int32_t top);

// Where a 3-D surface plot goes on the page: its viewer's size (width x height screen pixels) at the
// printer's resolution, centred, below top; a picture wider than the page takes the printable width
// with its height in proportion.
TIntRect SurfacePageRect(const results::TPrintJob& job, std::int32_t width, std::int32_t height, std::int32_t top);

// The size (screen pixels) of a 3-D surface plot's viewer as the plot keeps it in its frame; the size of
// a new viewer when the frame is too small to be one.
void SurfaceViewSize(const TPlotRecord& plot, std::int32_t& width, std::int32_t& height);
// Draws a 3-D surface plot as its view shows it (the stored camera and controls) into the rectangle r
// on white, with its objects and text items over it, placed and sized as on the viewer; grey draws
// the surface in greys, printing marks a drawing for paper (else for a picture: no selection marks).
// fontPixelsPerInch is the resolution the target turns point sizes into pixels at: the texts are sized
// with the picture, so they stand apart as on the viewer however much the view is shrunk or enlarged.
void DrawSurfaceView(TCanvas& page, const TPlotRecord& plot, const TIntRect& r, bool grey, bool printing,
                     std::int32_t fontPixelsPerInch = 96);

// Prints the plot at the job's current line. A 3-D surface plot is drawn as its view shows it (the
// stored camera and controls) into the rectangle of SurfacePageRect, with its text items over it.
// `problem` is kept for callers; every plot kind prints.
bool PrintPlot(results::TPrintJob& job, TCanvas& page, const TPlotRecord& plot, std::string* problem = nullptr);

}  // namespace qor::plots
