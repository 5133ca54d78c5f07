// The steps of the plot edit dialogs without their windows: one scale of a plot changed (range,
// divisions, log mapping, grid, labels) with text items and objects following the data position, the
// attributes of plot lines, their one-line descriptions, the table a line follows, deleting lines with
// their legends, the check of the scale sides and the exchange of the x and y axes. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/plot_records.h"

namespace qor::plots {

// ---- Scales --------------------------------------------------------------------------------------
// Axis index: 0 upper x, 1 lower x, 2 left y, 3 right y.

// The curve that holds an axis's scale (nullptr when the plot has none for it): the first curve for
// axes 1 and 2, the first later curve on the upper x (right y) side for axes 0 and 3.
TPlotCurve* AxisOwnerCurve(TPlotRecord& plot, int axis);
// Some curve after the first is drawn on the right y scale.
bool HasRightAxis(const TPlotRecord& plot);
// Among the curves after the first, up to the first on the right y side, one hides its labels and has
// exactly the first curve's y range: the two y scales are one.
bool LinkedYScales(const TPlotRecord& plot);

// The entries of the Modify Axis dialog for one axis, as typed.
struct TAxisEntries {
  bool AutoScale = false;
  std::string Minimum, Maximum, Interval;
  bool MinimumEdited = false, MaximumEdited = false;
  bool Log = false;
  bool EveryDigit = false;  // log scales: ticks at 2, 3 .. 9
  bool Grid = false;
  bool ZeroLine = false;
  std::string MinorDivisions;
  bool TicksPerDivision = true;  // false: the minor count counts grid lines
  bool ShowScale = true;
  char FormatLetter = 'A';  // 'A' automatic, 'F' fixed, 'E' exponential
  int Digits = 3;
  int Font = 0;
  std::string Size;
  bool Bold = false, Italic = false;
  int Color = 1;
};

// The fields of the Modify Axis dialog that can be refused.
enum class TAxisField { None, Minimum, Maximum, Interval, MinorDivisions, Size };

// The entries that show the axis's scale; false when the axis has no scale (no right y scale). A minor
// count stored negative (grid lines per division) is made positive in the curve and shown with
// TicksPerDivision false; applying the entries makes it negative again.
bool LoadAxisEntries(TPlotRecord& plot, int axis, TAxisEntries& entries);
// Stores the entries into the axis's owner curve and the label settings and carries the range to the
// other curves of the same axis. Returns the first refused field, and the plot is then left as it
// was; TAxisField::None when everything was stored. Clears ProblemUnchanged.
TAxisField ApplyAxisEntries(TPlotRecord& plot, int axis, const TAxisEntries& entries);
// The macro line of the entries ("ModifyAxis Y Plot=2 Min=0 Max=100 Int=20 Size=10 ..."), at most 255
// characters; the upper x scale is recorded with the word "X2".
std::string ModifyAxisMacroLine(const TPlotRecord& plot, int axis, int plotNumber, const TAxisEntries& entries);

// Moves the text items whose corner lies in the frame and every drawing object so that they keep their
// data position when the lower x and left y ranges changed from the old ones to the first curve's
// present ones; an old mapping (0 linear, 1 logarithmic) other than the present one is given by
// oldXLog and oldYLog (-1: the present one).
void MapItemsToScales(TPlotRecord& plot, Extended oldXMin, Extended oldXMax, Extended oldYMin, Extended oldYMax,
                      int oldXLog = -1, int oldYLog = -1);

// ---- Plot lines ----------------------------------------------------------------------------------

// The one-line description of a curve ("3.  T vs s", "4.  Poly fit of T vs s", "P=101.3 [kPa]" ...).
std::string PlotLineLegend(const TPlotCurve* curve);
// The bracketed unit text of a property quantity in the present unit settings, with the format its
// values are written in (codes: 1 temperature, 2 pressure, 3 enthalpy, 5 entropy, 6 volume with markup,
// -6 volume plain, 13 humidity ratio, 14 relative humidity).
std::string PropertyAxisUnits(int quantity, TNumberFormat& format);
// A spline can be fitted: at least 3 points whose x values all step the same way.
bool CanSmoothIt(const TPlotCurve& curve);

// The attributes of a plot line that the Modify Plot dialog edits.
struct TLineAttributes {
  std::int16_t LineCode = 1, Symbol = 0, Color = 0, SymbolSize = 6, SymbolStep = 1;
  std::uint8_t SplineFit = 0, AutoUpdate = 0;
  friend bool operator==(const TLineAttributes&, const TLineAttributes&) = default;
};
TLineAttributes LineAttributesOf(const TPlotCurve& curve);
// Stores the attributes into the curve (a spline fit only where CanSmoothIt holds).
void SetLineAttributes(TPlotCurve& curve, const TLineAttributes& attributes);
// Carries the attributes that differ between before and after to another curve.
void CarryLineChanges(TPlotCurve& curve, const TLineAttributes& before, const TLineAttributes& after);

// Deletes the curves at the 1-based positions with their legend items (last position first); the
// removed curves and text items are appended to the lists. Then CheckX2Y2Scales.
void DeletePlotLines(TPlotRecord& plot, std::vector<int> positions, std::vector<TPlotCurve>& deletedCurves,
                     std::vector<TPlotTextItem>& removedItems);
// Keeps the first curve on the lower x and left y sides and removes the titles of sides no curve uses.
void CheckX2Y2Scales(TPlotRecord& plot, std::vector<TPlotTextItem>& removedItems);
// Exchanges the x and y axes of every curve, the two axis titles, and mirrors the text items inside
// the frame. False (nothing changed) when the plot has fewer than two text items.
bool ExchangeXY(TPlotRecord& plot);

// ---- The table a plot line follows ---------------------------------------------------------------

struct TCurveSource {
  std::int16_t TableKind = 1;
  std::int32_t TableNumber = 0;
  std::int16_t FirstRow = 1, LastRow = 1;  // table rows
  std::uint8_t AllRows = 0;
  std::int16_t XColumn = 0, YColumn = 0;  // Parametric, Integral: variable numbers; else column numbers
  std::string XName, YName;
  friend bool operator==(const TCurveSource&, const TCurveSource&) = default;
};
TCurveSource CurveSourceOf(const TPlotCurve& curve);

enum class TRebuildResult { Rebuilt, NoTable, MissingColumn };
// Points the curve at the source and rebuilds its points from the rows whose x and y cells both hold a
// value. NoTable: the kind's table does not exist (the curve keeps its points, the source is not
// taken); MissingColumn: a column is gone (the curve is left as it was, AutoUpdate cleared).
TRebuildResult RebuildCurveFromTable(TPlotCurve& curve, const TCurveSource& source);

}  // namespace qor::plots
