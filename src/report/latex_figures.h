// The plot and diagram figures of the report: each marked plot of PlotList and the Diagram window are
// written as JPEG files beside the LaTeX file and placed in the document as \includegraphics figures
// under a subsection. The pictures themselves are drawn by the windows, which hand their writers in
// (TFigureWriters); this file names the files and writes the LaTeX lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/report_options.h"

namespace qor::report {

// The picture writers of the windows. Each writes a JPEG file of the given quality (1..99), grayscale
// unless inColor, and returns false when the file was not written: with the reason in problem, or with
// problem emptied when the writer has shown its own message.
struct TFigureWriters {
  // plot: 1-based position in PlotList.
  std::function<bool(std::int32_t plot, const std::string& path, std::int32_t quality, bool inColor,
                     std::string& problem)>
      Plot;
  std::function<bool(const std::string& path, std::int32_t quality, bool inColor, std::string& problem)> Diagram;
  // Why plot n has no figure here (empty: it has one); such a plot is left out with a message naming it.
  std::function<std::string(std::int32_t plot)> PlotLeftOut;
};

// The file name (without folder) of plot n's figure: the LaTeX file's name without folder and without
// its last four characters, each "." made "_", then "_P" + n + ".jpg", every "-" and blank removed.
std::string PlotFigureFileName(const std::string& texFileName, std::int32_t n);
// The path of the diagram's figure: the LaTeX file's path without its last four characters, the same
// replacements made in the file-name part only, then "_D.jpg".
std::string DiagramFigurePath(const std::string& texFileName);
// The folder part of a path ("" when it has none), with its final separator.
std::string FigureFolderOf(const std::string& path);
// A width with its unit as LaTeX reads it ("5.0" and "in" give "5.0in").
std::string FigureWidth(const std::string& width, const std::string& unit);

// The Diagram subsection with its figure; the figure file is written through writers.Diagram and its
// path added to figureFiles. A figure that cannot be written is reported in a message and is still
// referenced (pdflatex then names it).
std::string LatexDiagramFigure(const TReportOptions& options, const TFigureWriters& writers,
                               std::vector<std::string>& figureFiles);
// A subsection with a figure for each marked plot of PlotList, in list order (nothing when none is
// marked); each plot's figure written through writers.Plot and added to figureFiles.
std::string LatexPlotFigures(const TReportOptions& options, const TFigureWriters& writers,
                             std::vector<std::string>& figureFiles);
// True when some plot of PlotList is marked for the report.
bool AnyPlotMarked();

}  // namespace qor::report
