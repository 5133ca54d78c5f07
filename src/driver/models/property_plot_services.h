// Property plots without windows: the default line values the Property Plot dialog offers for a substance
// and a diagram, and the building of a property diagram (T-s, T-v, P-v, P-h, h-s, T-h or the psychrometric
// chart) as a plot record: the lines asked of the substance's property object, their styles, the axis
// scales, the axis titles, the value labels on the lines and the title. The dialog reads and checks the
// typed values; everything here works on numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/plot_records.h"

namespace qor {

// The diagrams, numbered as the dialog keeps them.
enum TPropertyPlotKind : std::int32_t {
  PlotTs = 0,
  PlotTv = 1,
  PlotPv = 2,
  PlotPh = 3,
  PlotPsychrometric = 4,
  PlotHs = 5,
  PlotTh = 6,
};

// What the Property Plot dialog was left with, kept while the program runs: the substance's list index
// (-1 none yet), the diagram, the texts and check marks of the first-family boxes (entries 0 to 5) and of
// the second-family boxes (entries 1 to 6), and whether quality lines are drawn.
inline std::int32_t PropPlotSelection = -1;
inline std::uint8_t PropPlotType = 0;
inline std::array<std::string, 20> PropPlotLines1;
inline std::array<std::uint8_t, 20> PropPlotLines1On{};
inline std::array<std::string, 7> PropPlotLines2;
inline std::array<std::uint8_t, 7> PropPlotLines2On{};
inline bool PropPlotQualityLines = false;

// The class of a substance-table row for property plots: 1 ideal gas, 2 real fluid, 3 moist air, 0 none
// (the placeholder row or a row outside the table).
std::int32_t PropertyPlotClass(std::int32_t row);

// The substance-table row whose alphabetical rank is n (1-based), or 0 when there is none.
std::int32_t SubstanceRowOfRank(std::int32_t n);

// The units text of a quantity kind in the current unit system (" [kPa]", " [m\u3\/kg]", ...) and the
// digits the values of that kind are shown with. A kind that has no entry leaves digits as it was; the
// quality kind (7) gives no text and leaves the digits.
std::string PropertyUnitsText(std::int32_t kind, std::int32_t& digits);

// A value rounded for a line of the dialog: the leading digits kept (the fraction of 1E-6 tolerated),
// values above 20 to a multiple of 5; 0 stays 0.
Extended RoundIsolineValue(std::int32_t digits, Extended x);

// What the dialog shows for a substance and a diagram.
struct TPropertyPlotDefaults {
  bool Ok = false;                // false: the substance's property object could not be made
  std::int32_t SubstanceClass = 0;
  std::int32_t PlotKind = PlotTs;  // the diagram after the substance's rules (ideal gases have no T-h, ...)
  bool ThAllowed = false;          // the T - h button is enabled
  bool QualityShown = false;       // the quality (or relative humidity) check box is shown
  bool QualityChecked = false;     // only decided for moist air (always on); real fluids keep the user's
  std::string QualityCaption;
  bool SecondFamilyShown = false;
  std::string FirstCaption, FirstUnits, SecondCaption, SecondUnits;
  // The values as the edits show them (empty: box unchecked and emptied).
  std::array<std::string, 6> FirstTexts, SecondTexts;
  // Psychrometric chart: the pressure, the temperature range and their units texts.
  std::string PressureText, TLowText, THighText, PressureUnits, TemperatureUnits;
  bool ReferenceShown = false;
  std::int32_t ReferenceOption = 0;
};

// The defaults of the dialog for the substance-table row and the diagram wanted.
TPropertyPlotDefaults PropertyPlotDefaults(std::int32_t row, std::int32_t plotKind);

// The choices of the dialog, with the typed values already read as numbers.
struct TPropertyPlotChoice {
  std::int32_t Row = 0;
  std::int32_t PlotKind = PlotTs;
  std::array<bool, 6> FirstOn{};
  std::array<Extended, 6> FirstValues{};
  // Second family: only values of checked, non-empty boxes are used, and only when the family is shown.
  bool SecondFamilyShown = true;
  std::array<bool, 6> SecondOn{};
  std::array<Extended, 6> SecondValues{};
  bool QualityLines = false;  // the quality (relative humidity) box is checked and shown
  // Psychrometric chart.
  Extended Pressure = 0, TLow = 0, THigh = 0;
  bool Mollier = false;
};

// One line of a property plot as it was made: which family and box it came from and its curve.
struct TPropertyPlotLine {
  std::int32_t Request = 0;  // the request code that made it
  std::int32_t Family = 0;   // 0 saturation, 1 first family, 2 second family, 3 quality or relative humidity
  std::int32_t Box = 0;      // box number 1..6 of its family; line number for quality lines
  Extended Value = 0;
  std::int32_t Curve = -1;   // index in the plot's curves; -1 when the line came back without points
};

struct TPropertyPlotResult {
  // False when no line was asked for (nothing to draw) or no line came back with points.
  bool Made = false;
  std::int32_t LinesAsked = 0;
  TPlotRecord Plot;
  std::vector<TPropertyPlotLine> Lines;
  // Second-family boxes (1..6) that lost their check mark because their line was too short.
  std::vector<std::int32_t> UncheckedSecond;
  // The property object could not be made: ErrorNumber tells why.
  bool ObjectFailed = false;
};

// Builds the plot (not yet in PlotList) on the frame of a new plot. The caller appends it.
TPropertyPlotResult BuildPropertyPlot(const TPropertyPlotChoice& choice);

// The scale of a property-plot axis round its data: a log axis spans whole decades (5 intervals); a
// linear axis is rounded to a step of 1, 2 or 5 times a power of ten and tightened to the data; exact
// keeps the data range (the temperature axis of the psychrometric chart). A log axis whose data reach
// zero keeps the data range and gives Style 255 (the caller keeps its label format).
struct TPropertyAxisScale {
  Extended Min = 0, Max = 1;
  std::int16_t Count = 5;
  std::int16_t Digits = 3;
  std::uint8_t Style = 3;
  std::int16_t MinorTicks = 1;
};
TPropertyAxisScale ScalePropertyAxisRange(Extended dataMin, Extended dataMax, bool log, bool exact);

// The tab caption of a property plot: "T-s: " + the substance name, ..., "Psychrometric Plot".
std::string PropertyPlotCaption(std::int32_t plotKind, const std::string& substance);

// The fields of the Property Plot dialog as texts: what the dialog shows once it has been filled from the
// remembered state, and what its OK button reads. The dialog and the PROPPLOT macro command both go
// through these, so the same choices give the same plot.
struct TPropertyPlotForm {
  std::int32_t Selection = 0;  // list index of the substance (alphabetical rank - 1)
  std::int32_t Row = 0;        // its substance-table row
  std::int32_t PlotKind = PlotTs;
  std::array<bool, 6> FirstOn{}, SecondOn{};
  std::array<std::string, 6> FirstTexts, SecondTexts;
  bool SecondFamilyShown = false;
  bool QualityShown = false, QualityChecked = false;
  std::string PressureText, TLowText, THighText;
  bool Mollier = false;
};

// Fills the form as the dialog fills itself when it opens: the substance of list index PropPlotSelection
// (index 0 while none was chosen), the diagram PropPlotType after the substance's rules, its default
// values, then the remembered boxes when a substance was chosen before. False when the substance's
// property object cannot be made (ErrorNumber tells why); the form then keeps the class settings only.
bool ActivatePropertyPlotForm(TPropertyPlotForm& form);

// The fields read as the OK button reads them: the checked first-family texts, the psychrometric
// chart's pressure and temperatures, the checked, non-empty second-family texts (while that family is
// shown) and the quality lines. A text that is not a number (or an upper temperature not above the
// lower one) stops the reading: Ok false and the field refused (tags 1..6 and 11..16 of the line
// boxes, or the field numbers below).
enum : std::int32_t { PropertyFieldPressure = 21, PropertyFieldTLow = 22, PropertyFieldTHigh = 23 };
struct TPropertyPlotReading {
  bool Ok = false;
  std::int32_t RefusedField = 0;
  TPropertyPlotChoice Choice;
  std::vector<std::string> FirstTexts, SecondTexts;  // the texts read, for the macro line
};
TPropertyPlotReading ReadPropertyPlotForm(const TPropertyPlotForm& form);

// The lines asked for that came back without a line to draw (their values lie outside the range of the
// substance's property routines), named as the dialog names them ("P = 2000000 [kPa]"), and the message
// that says so; empty when every line asked for was drawn. The saturation line and the quality lines are
// the plot's own and are not named.
std::vector<std::string> UndrawnPropertyPlotLines(const TPropertyPlotResult& result, const TPropertyPlotForm& form);
std::string UndrawnPropertyPlotLinesMessage(const TPropertyPlotResult& result, const TPropertyPlotForm& form,
                                            const std::string& substance);

// Remembers the form for the next opening (texts cut to 30 characters, the check marks, the list index
// and the diagram).
void RememberPropertyPlotForm(const TPropertyPlotForm& form);

// The fluid information of a substance-table row that has a help topic (the Fluid Info button): its
// name and kind, its molar mass and critical point from its property routines in the user's units, the
// reference states it offers and the property plots it draws. Empty for a row outside the table; a
// value the routines do not give is named as not available.
std::string FluidInfoText(std::int32_t row);

// The macro line that repeats a property plot: the substance, the diagram's keyword, the checked
// first-family texts, the second-family texts, and "DoQLines", or " P=" with the pressure text and
// " Mollier" on the psychrometric chart.
struct TPropertyPlotMacro {
  std::string Substance;
  std::int32_t PlotKind = PlotTs;
  std::vector<std::string> FirstTexts, SecondTexts;
  bool QualityLines = false;  // on, and the box shown
  std::string PressureText;
  bool Mollier = false;
};
std::string PropertyPlotMacroLine(const TPropertyPlotMacro& macro);

}  // namespace qor
