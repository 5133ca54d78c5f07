// The macro commands that make and change plots: NEWPLOT (NEWXYPLOT) and OVERLAYPLOT build a curve of
// two table columns, MODIFYAX changes one axis of a plot, MODIFYPLOT the size of its frame, DELETEPLOT
// removes it and PROPPLOT draws a property plot as the Property Plot dialog does; and the colour names
// the plot commands read. The plot records are core's and the plot model (proposed scales, building a
// curve, moving items with the frame, property diagrams) is driver/models/, so the commands build plots in a
// run without windows too; the Plot window hears of each plot made, changed or deleted through core's
// plot neighbour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/plot_records.h"
#include "driver/models/plot_macro_curve.h"

namespace qor::commands {

// The colour index of a name read from a macro line (already upper-cased): a text that begins with a
// digit is the index itself (0 when it is not a whole number); otherwise the index whose name is the
// text ("BLACK" 0, "BLUE" 1, ... "WHITE" 16), and 0 for any other text.
std::int32_t ColorIndexOfName(const std::string& text);

// The curve a NEWPLOT or OVERLAYPLOT line asks for (the plot model's record).
using TPlotMacroCurve = plots::TPlotMacroCurve;

// How a plot command reports: its log text and its errors (MacroLogError: the run's error in a window
// run, a log line of its own in a file run).
struct TPlotMacroLog {
  bool WindowRun = false;
  std::function<void(const std::string&)> Line;
  std::function<void(const std::string&)> LogError;
};

// Each takes the macro line upper-cased. A failure that stops the run is left in ErrorNumber.
void MacroNewPlot(const std::string& upperLine, const TPlotMacroLog& log);
void MacroModifyAxis(const std::string& upperLine, const TPlotMacroLog& log);
void MacroModifyPlot(const std::string& upperLine, const TPlotMacroLog& log);
void MacroDeletePlot(const std::string& upperLine, const TPlotMacroLog& log);
// PROPPLOT substance type count1 values... count2 values... [P pressure] [MOLLIER] or [DOQLINES]: fills
// the Property Plot dialog's remembered state from the line and makes the plot its OK button makes.
// A line that cannot be read, an unknown substance or diagram, or a value that is not a number draws
// nothing and is reported through the log's error.
void MacroPropertyPlot(const std::string& upperLine, const TPlotMacroLog& log);

}  // namespace qor::commands
