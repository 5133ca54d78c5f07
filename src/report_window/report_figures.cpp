/*
 * Supplies the callbacks that draw a report's plots and main diagram into picture files, and reads
 * or sets the main diagram's print mark. ReportFigureWriters fills a TFigureWriters with lambdas
 * that capture nothing and look up the plot list or diagram model at each call, so they see the
 * state at the time of writing. The mark functions go through the hooks in DiagramPrinting, where
 * the first mark stands for the main diagram.
 */
#include "report_window/report_figures.h"

#include "core/diagram_records.h"
#include "core/problem_state.h"
#include "core/plot_records.h"
#include "diagram/diagram_printing.h"
#include "driver/models/plot_auto_data.h"
#include "plots/plot_save.h"
#include "printing/print_run.h"

namespace qor {

namespace {

// The resolution of the report's plot pictures (the picture export's 600 dpi choice).
constexpr int ReportPlotResolution = 3;

}  // namespace

report::TFigureWriters ReportFigureWriters() {
  report::TFigureWriters writers;
  // An empty string means the plot exists and can go into the report; otherwise the text is the
  // reason for leaving it out. Plot numbers start at 1.
  writers.PlotLeftOut = [](std::int32_t n) -> std::string {
    if (n < 1 || n > static_cast<std::int32_t>(PlotList.size())) return "Plot " + std::to_string(n) + " does not exist";
    return {};
  };
  writers.Plot = [](std::int32_t n, const std::string& path, std::int32_t quality, bool inColor, std::string& problem) {
    if (n < 1 || n > static_cast<std::int32_t>(PlotList.size())) {
      problem = "there is no plot " + std::to_string(n);
      return false;
    }
    TPlotRecord& plot = PlotList[static_cast<std::size_t>(n - 1)];
    // as when its tab is shown: the curves follow their tables and automatic axes rescale
    plots::CheckHotWire(plot);
    return plots::WritePlotJpeg(plot, path, quality, inColor, ReportPlotResolution, &problem);
  };
  writers.Diagram = [](const std::string& path, std::int32_t quality, bool inColor, std::string& problem) {
    const std::int32_t result = diagram::MakeJpg(DiagramModel(), 0, path, quality, inColor, SolutionCurrent, &problem);
    // A zero result is success. A negative result keeps the problem text for the caller, while a
    // positive one clears it so that the same failure isn't reported twice.
    if (result > 0) problem.clear();  // MakeJpg showed its message
    return result == 0;
  };
  return writers;
}

bool ReportDiagramAvailable() {
  const printing::TDiagramPrinting& p = printing::DiagramPrinting();
  // Both hooks must be set before Marks is called, and a non-empty list is what makes front()
  // valid in the two functions below.
  return p.Marks && p.SetMarks && !p.Marks().empty();
}

bool ReportDiagramMarked() { return ReportDiagramAvailable() && printing::DiagramPrinting().Marks().front(); }

void SetReportDiagramMark(bool marked) {
  if (!ReportDiagramAvailable()) return;
  // SetMarks takes the whole list, so the current marks are copied and only the first is changed;
  // the others go back as they were.
  std::vector<bool> marks = printing::DiagramPrinting().Marks();
  marks.front() = marked;
  printing::DiagramPrinting().SetMarks(marks);
}

}  // namespace qor
