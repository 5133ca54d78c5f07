// What the Diagram's inputs and outputs mean to a table run: the main-program variables an input of the
// Diagram sets, and the values its outputs go on showing after a table run (the variables then hold the
// last run, while the Diagram shows the solution that its own inputs produced).
#pragma once

#include <cstdint>
#include <vector>

#include "core/diagram_records.h"
#include "core/run_mode.h"

namespace qor {

// True when an input item of the diagram stands for the main program's variable varIndex.
bool DiagramInputOf(const TDiagram& d, std::int32_t varIndex);
// True when the work's mode takes the Diagram's inputs and the diagram has input items. An input saved with
// the problem is its input whether or not the Diagram window was ever shown: F2, F3, Calculate, macros and
// runs without a window all take it.
bool DiagramInputsApply(const TRunMode& mode);
// True when the work takes main-program variable varIndex from an input of the Diagram (the work's mode
// takes the Diagram's inputs and an input item stands for it).
bool SetByDiagramInput(std::int32_t varIndex, const TRunMode& mode);

// The value a Diagram output shows in place of its variable's. Current false: that solution was not
// current (the output is drawn as stale). Emptied by the next compile and by ClearDiagram.
struct TDiagramOutputPin {
  std::int32_t VarIndex = 0;
  Extended Value = 0;
  bool Current = false;
};
std::vector<TDiagramOutputPin>& DiagramOutputPins();
// The pin of main-program variable varIndex; nullptr when it has none.
const TDiagramOutputPin* DiagramOutputPin(std::int32_t varIndex);

}  // namespace qor
