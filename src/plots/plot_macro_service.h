// What the plot macro commands need of the plot model and the Plot window: a curve of two table columns
// built as the hidden New Plot / Overlay Plot setup builds it, a new frame size with the items moved,
// a plot deleted, the window brought up to date. Installed by RegisterPlotCommands.
#pragma once

#include "commands/plot_macro_commands.h"
#include "core/plot_records.h"

namespace qor::plots {

// Builds the macro's curve into the plot: the proposed scales of the chosen data (a new plot) or the
// plot's scales with the proposed interval counts (an overlay; a right-axis curve takes the scale of
// the plot's first right-axis curve, or the proposal when there is none), then the setup's curve
// builder. False when the curve could not be built.
bool AddMacroCurve(const commands::TPlotMacroCurve& curve, TPlotRecord& plot);

// Installs the service for the macro commands.
void InstallPlotMacroService();

}  // namespace qor::plots
