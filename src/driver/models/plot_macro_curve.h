// The curve a plot macro line asks for, built into a plot record as the hidden New Plot / Overlay Plot
// setup builds it; the layout resolution the plot frame is measured at.
#pragma once

#include <cstdint>
#include <string>

#include "core/plot_records.h"

namespace qor::plots {

// The Plot window's layout resolution (the Modify Plot dialog and the MODIFYPLOT line measure the frame
// at it).
inline constexpr int LayoutPixelsPerInch = 96;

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

// Builds the macro's curve into the plot: the proposed scales of the chosen data (a new plot) or the
// plot's scales with the proposed interval counts (an overlay; a right-axis curve takes the scale of
// the plot's first right-axis curve, or the proposal when there is none), then the setup's curve
// builder. False when the curve could not be built (the plot model has shown why).
bool AddMacroCurve(const TPlotMacroCurve& curve, TPlotRecord& plot);

}  // namespace qor::plots
