// The after-compile solve: what a Solve (or Min/Max) does once the equations compiled. It decides from
// the degrees of freedom whether to report an under- or over-specified problem and offer the Debug
// window, to run Min/Max, or to solve; then it runs the results steps ($SaveLookup, the warnings
// question, $Export, the Arrays table). The compiler never solves: CompileAndSolve (driver/engine.h)
// compiles and, when the outcome says a solve is due, runs it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/run_mode.h"

namespace qor {

struct TCalculationClock;
struct TModuleRecord;
struct TResultsRequests;

// What the dispatcher asks of the windows after a compile. Every entry may stay nil: the step is then
// left out. (The Debug window is the solver's hook, solver/solve_drivers.h.)
struct TDispatchWindows {
  // The Variable Information dialog for the failing block (Yes to message 57 or 19).
  void (*ShowBlockVarInfo)() = nullptr;
  // Min/Max after the compile: prepares, asks and runs the search on the clock of the calculation (which
  // the search starts again); false when the results steps are to be left out.
  bool (*RunMinMax)(TCalculationClock& clock, const TRunMode& mode) = nullptr;
  // The Warnings window (modal), the Arrays table, closing the Formatted Equations window and bringing
  // the Debug window to the front.
  void (*ShowWarningsWindow)() = nullptr;
  void (*BuildArraysTable)(TModuleRecord* unit, bool focus) = nullptr;
  void (*CloseFormattedWindow)() = nullptr;
  void (*BringDebugWindowToFront)() = nullptr;
};
TDispatchWindows& DispatchWindows();

// A Min/Max search that a caller runs in place of the window's (RunMinMax): the search of a MINIMIZE
// line, or of qor-solve's arguments. It runs on the calculation's clock; false leaves out the results steps.
using TSearchRunner = std::function<bool(TCalculationClock& clock)>;

// The after-compile solve of the problem the last compile left; requests are what its directives asked
// for after the solve ($SaveLookup, $Export). With minMaxSearch the solve is the Min/Max search of the
// problem's free unknowns (search, or the window's RunMinMax when search is empty). With uncertainty (the compile of an Uncertainty Propagation) a
// balanced problem is left to the propagation, and an unbalanced one's one-unknown pass is the
// propagation's. Result in ErrorNumber; returns the problem's degrees of freedom (unknowns less equations
// and integration variables; for an unbalanced problem those its report shows). The calculation runs in
// the mode given (the compile's): a silent one shows no box and asks nothing.
std::int32_t SolveCompiled(const TResultsRequests& requests, bool minMaxSearch, bool uncertainty,
                           const TSearchRunner& search, const TRunMode& mode);

}  // namespace qor
