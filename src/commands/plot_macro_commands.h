// The macro commands that make and change plots: NEWPLOT (NEWXYPLOT) and OVERLAYPLOT build a curve of
// two table columns, MODIFYAX changes one axis of a plot, MODIFYPLOT the size of its frame, DELETEPLOT
// removes it and PROPPLOT draws a property plot as the Property Plot dialog does; and the colour names
// the plot commands read. The plot records are core's; what
// needs the plot model (proposed scales, building a curve, moving items with the frame) and the Plot
// window goes through TPlotMacroService, which the plot window's folder installs. Without it the
// commands stop the run with an error that names what is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/plot_records.h"

namespace qor::commands {

// The colour index of a name read from a macro line (already upper-cased): a text that begins with a
// digit is the index itself (0 when it is not a whole number); otherwise the index whose name is the
// text ("BLACK" 0, "BLUE" 1, ... "WHITE" 16), and 0 for any other text.
std::int32_t ColorIndexOfName(const std::string& text);

// The curve a NEWPLOT or OVERLAYPLOT line asks for, with the starting values of the hidden setup.
struct TPlotMacroCurve {
  bool Overlay = false;
  std::int32_t TableKind = 1;  // 1 Parametric, 2 Lookup, 3 Arrays, 4 Integral
  std::int32_t FirstRow = 1, LastRow = 1;
  std::int32_t XColumn = 0, YColumn = 0;  // Parametric, Integral: variable numbers; else column numbers
  std::string XName, YName;
  std::int16_t LineStyle = 1, Symbol = 1, SymbolSize = 6, Color = 1;
  bool Right = false;  // overlays only: the curve goes on the right y axis
};

// What the plot commands need of the plot model and the Plot window.
struct TPlotMacroService {
  // Builds the curve into plot n (1-based) of PlotList: the proposed scales of the data (a new plot),
  // or the plot's own scales with the proposed interval counts (an overlay), then the curve with its
  // axis titles. False when it could not be built (the plot model has shown why).
  std::function<bool(const TPlotMacroCurve& curve, int plotNumber)> AddCurve;
  // Sets the frame of plot n to the given right and bottom edges, moving and scaling its text items
  // and objects with it.
  std::function<void(int plotNumber, std::int32_t right, std::int32_t bottom)> ResizeFrame;
  // Deletes plot n and its tab.
  std::function<void(int plotNumber)> DeletePlot;
  // Shows plot n in the Plot window (bringToFront: the window is shown and raised) and redraws it.
  std::function<void(int plotNumber, bool bringToFront)> Refresh;
  // Pixels per inch of the screen the frame is measured on.
  std::function<int()> PixelsPerInch;
};
// Installs the service (empty functions: not built).
void SetPlotMacroService(TPlotMacroService service);
const TPlotMacroService& PlotMacroService();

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
