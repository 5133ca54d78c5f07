// The pictures of the report's figures, drawn by the Plot and Diagram windows' own picture code: a plot
// as the plot's picture at 600 dpi (its table-tied curves brought up to date first), the main diagram
// window as its JPEG export. The main diagram's print mark is the report's Diagram choice.
#pragma once

#include "report/latex_figures.h"

namespace qor {

report::TFigureWriters ReportFigureWriters();

// The main diagram window holds something to report (its print mark can be set).
bool ReportDiagramAvailable();
// The main diagram window's print mark (false when the diagram holds nothing).
bool ReportDiagramMarked();
void SetReportDiagramMark(bool marked);

}  // namespace qor
