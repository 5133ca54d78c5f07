// The steps of the New Plot and Overlay Plot dialog without its window: the columns and rows a table
// offers, the scale proposed for an axis from the table data, the curve made from two table columns
// (points, error values, axis titles, legend), and the OK step that checks what the user entered and
// makes one curve per chosen y column. Qt-free; the dialog in plot_dialogs/ shows and reads the boxes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/plot_records.h"

namespace qor {
struct TTableColumn;
}

namespace qor::plots {

// ---- Columns and rows of the chosen table ----------------------------------------------------------

// One column of the current table of a kind as the setup lists show it.
struct TSetupColumn {
  std::string Name;      // Parametric and Integral: the variable's name; Lookup, Arrays: the header's name
  bool IsString = false;
  std::int32_t Key = 0;  // Parametric and Integral: the variable number; Lookup and Arrays: the column number
};
// The columns of the current table of a kind in table order (empty without the kind's table).
std::vector<TSetupColumn> SetupColumns(std::int32_t kind);

// The proposed row range of a kind and the range the row boxes allow (Arrays: subscripts). Trailing
// rows without any value are trimmed (not for Arrays); trimming never goes below row 1.
struct TSetupRows {
  std::int32_t First = 1, Last = 1, Low = 1, High = 1;
};
TSetupRows DefaultSetupRows(std::int32_t kind);
// 1 - ArraysFirstIndex for the Arrays table, else 0: added to a row shown to get the table row.
std::int32_t SetupRowOffset(std::int32_t kind);

// Whether a spline fit is allowed for the column at 1-based position `column`: the values must rise or
// fall strictly from row 2 to the last row of the table. Always allowed when the table has no such column;
// never for a bar plot.
bool SplineAllowed(std::int32_t kind, std::int32_t column, bool barPlot);
// Whether error bars can be offered: a Parametric table holding per-run uncertainties and an x or y
// variable with an uncertainty (xKey, yKey: variable numbers; yKey <= 0 when no y column is chosen).
bool ErrorBarsAvailable(std::int32_t kind, std::int32_t xKey, std::int32_t yKey);

// ---- Proposed scale of an axis -------------------------------------------------------------------

struct TScaleProposal {
  bool NoData = true;  // no cell holds a value: the minimum box shows "No data"
  Extended Min = NoValue, Max = -NoValue;
  Extended Interval = 0;
  std::int32_t IntervalCount = 5;
  std::int32_t Digits = 4;
  TNumberFormat Format;  // the format the boxes are written in
};
// The scale round the values of the columns at the 0-based positions (every row of the table counts,
// not only the rows chosen) on a linear or logarithmic axis.
TScaleProposal ScaleMinMax(std::int32_t kind, const std::vector<std::int32_t>& positions, bool log);
// The scale of a data range (used by ScaleMinMax once the data range and format are known).
TScaleProposal ScaleOfRange(Extended min, Extended max, bool log, TNumberFormat format);
// The interval count of a range for a step: the first of 9, 8, ..., 3 that divides it, else 5.
std::int32_t IntervalCountRule(Extended min, Extended max, Extended step);

// ---- Texts of titles and legends -----------------------------------------------------------------

// A units text with "^" and "_" turned into superscript and subscript markup closed by the next blank,
// "*", "/", "-", "[" or "]" ("m^2/s" gives "m\u2\/s").
std::string UnitsMarkup(const std::string& units);
// The display form of a column name for titles and legends (subscripts and Greek letters while
// DisplaySubscripts is on).
std::string FixedVarName(const std::string& name);

// ---- The state of one setup ------------------------------------------------------------------------

struct TPlotSetupState {
  std::int32_t TableKind = 1;
  bool Overlay = false;   // curves are added to an existing plot (set once the first curve exists)
  bool NewPlot = true;    // the dialog made the plot
  bool BarPlot = false;
  bool X2Exists = false, Y2Exists = false;
  bool FirstCurvePending = false;
  // Stored scales of the plot: index 1 lower x / left y, 2 upper x / right y (0 unused).
  std::array<Extended, 3> XSlotMin{}, XSlotMax{}, YSlotMin{}, YSlotMax{}, XSlotInterval{}, YSlotInterval{};
  std::array<std::int32_t, 3> XSlotCount{}, YSlotCount{};
  std::array<TNumberFormat, 3> XSlotFormat{}, YSlotFormat{};
  std::array<bool, 3> XSlotLog{}, YSlotLog{};
  std::int32_t NextCurveNumber = 1;
  std::int32_t SelectedCount = 0;  // chosen y columns
  std::int32_t PlotNumber = 0;  // 1-based number of the plot worked on
  std::int32_t RowOffset = 0;
  std::string XUnits, YUnits;
  const TTableColumn* XStringColumn = nullptr;
  int XTitleItem = -1;  // index of the x-axis title among the plot's text items
  bool AutoSymbols = false, AutoColors = false;
  TPlotCurve Template;
};

// Reads the scales of the plot's curves into the slots (upper-scale and right-scale curves are given
// the scale of the first such curve) and sets NextCurveNumber.
void ReadExistingScales(TPlotSetupState& s, TPlotRecord& plot);

// Makes one curve from the template and the template's columns of the current table of the kind and
// appends it to the plot; the first curve of a plot, or the first on a new upper or right scale, gets its
// axis titles. False after a message box (missing data, log of a non-positive value, a column the table
// no longer has): the plot is left as it was.
bool NewPlotLine(TPlotSetupState& s, TPlotRecord& plot);
// The legend item of the plot's last curve.
void AddLegendItem(TPlotRecord& plot);

// ---- The OK step ---------------------------------------------------------------------------------

// The box a rejected entry marks.
enum class TSetupField { None, FirstRow, LastRow, MinX, MaxX, IntervalX, MinY, MaxY, IntervalY, Curve, YLabel, Labels };

// What the dialog's boxes hold when OK is pressed.
struct TSetupEntries {
  std::int32_t FirstRow = 1, LastRow = 1;  // as shown (Arrays: subscripts)
  int XItem = 0;
  std::vector<int> YItems;  // chosen y items in list order
  std::string MinX, MaxX, IntervalX, MinY, MaxY, IntervalY;
  bool IntervalXEnabled = true, IntervalYEnabled = true;
  bool LogX = false, LogY = false, GridX = true, GridY = true;
  char XStyle = 'A', YStyle = 'A';
  int XDigits = 4, YDigits = 4;
  int XScaleItem = -1, YScaleItem = -1;  // -1: the chooser is hidden
  int LineItem = 1, SymbolItem = 1, ColorItem = 0;  // SymbolItem 22 and ColorItem 16: "Auto"
  bool Spline = false, SplineEnabled = false, AutoUpdate = false, Legend = false, ErrorBars = false;
  bool AxisLabelsShown = false;  // the x column holds strings
  int LabelFont = 0, LabelSize = 12, LabelStyle = 0, LabelOrientation = 0;
  std::string Title;
  // Asks for the y-axis label of a new plot with several y columns; false when cancelled.
  std::function<bool(std::string& label)> AskYLabel;
  // Width in pixels of a string label in the chosen font; asks for the label skip (-1: cancelled).
  std::function<int(const std::string& text)> LabelWidth;
  std::function<int(int proposed)> AskLabelSkip;
};

struct TSetupOutcome {
  bool Accepted = false;
  TSetupField Field = TSetupField::None;  // the box to mark when not accepted
};

// Checks the entries and makes the curves (one per chosen y column) in the plot; records a macro line
// per curve while a macro is recorded. Curves made before a rejection stay, as the dialog shows them.
TSetupOutcome PlotSetupOK(TPlotSetupState& s, TSetupEntries& e, TPlotRecord& plot);

// The macro line of the curve just made.
std::string PlotSetupMacroLine(const TPlotSetupState& s, const TPlotCurve& curve, bool overlay);
// The colour name macro lines carry for a colour index.
std::string ColorNameOfIndex(std::int32_t index);

}  // namespace qor::plots
