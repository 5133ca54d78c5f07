// The state that one running solve shares between the evaluator, the token handlers and the Newton
// routines: the program unit whose equations it solves, how deeply routine bodies and unit solves are
// nested on the machine stack, whether an
// integration is being stepped, the right side of the last "=" evaluated, the clock of the calculation
// the solve belongs to, whether it is part of a Min/Max search, the table run it belongs to, and the mode it runs in.
//
// Whoever starts a solve owns its context (SolveProgramUnit's Newton work, the one-unknown pass, the
// calculator line) and hands it down; nothing of it is program-wide. A unit solved from an equation of
// the solve gets a context of its own from ForNestedUnit, naming that unit: the nesting is carried on, while the flags and
// values of the enclosing solve stay as they are whatever the nested solve does.
#pragma once

#include <cstdint>
#include <optional>

#include "core/calculation_clock.h"
#include "core/diagnostics.h"
#include "core/extended.h"
#include "core/run_mode.h"

namespace qor {

struct TModuleRecord;

struct TSolveContext {
  // The program unit (main program or MODULE/SUBPROGRAM instance) whose equations the solve runs: the
  // variables of its equations' code are this unit's, and its blocks and problem equation are the ones
  // the solve works on. Nil for a context that runs no unit's equations.
  TModuleRecord* Unit = nullptr;
  // Bodies of user routines running at the same time, counted on through nested unit solves (each level
  // holds an evaluation's stacks on the machine stack).
  std::int32_t CallDepth = 0;
  // Unit solves this one is nested in (0 for a solve that no unit call encloses).
  std::int32_t UnitDepth = 0;
  // The first run of the range of the table run the solve belongs to (Run, below; 0 outside table runs): a
  // table-based integral starts there. It stands here, where the record has room.
  std::int32_t FirstRun = 0;
  // An integration is being stepped, by this solve or by one that encloses it: the blocks then leave
  // the progress dialog to the stepping.
  bool InIntegration = false;
  // This solve's own integration stepping runs: INTEGRALVALUE takes the value at the point reached for a
  // point the stepping has not reached yet.
  bool Stepping = false;
  // The right side of the last "=" evaluated: the value a routine statement or a calculator line
  // assigns, taken as it is instead of recovered from the residual, which would lose digits.
  Extended LastRightSide = 0;
  // In complex mode LastRightSide is the real part of that right side and this its imaginary part
  // (0 after a real "=").
  Extended LastRightSideImag = 0;
  // The clock of the calculation this solve is part of (its time limit and the wait for an outside
  // routine are measured on it); nil for a solve outside any calculation (the compiler's solves, a
  // calculator line), which has no time limit.
  TCalculationClock* Clock = nullptr;
  // The solve is part of a Min/Max search (one evaluation of its objective, or the passes around them):
  // the search's progress dialog shows the search, so the solve neither makes a dialog of its own nor
  // draws its blocks in that one.
  bool MinMaxSearch = false;
  // The solve is part of an uncertainty propagation (an Uncertainty Propagation or a run of its table):
  // UNCERTAINTYOF gives the uncertainties entered, the one-unknown pass reads every variable of an
  // equation, and the solve of the main program makes no progress dialog of its own.
  bool Uncertainty = false;
  // The solve is part of an Uncertainty Propagation Table run: the one-unknown pass leaves an equation
  // of several unknowns alone instead of looking there for a variable that could be measured instead.
  bool UncertaintyTable = false;
  // The number of the Parametric table run the solve belongs to (0 outside table runs): the table's
  // run-number token reads it, the table-based integrals step over the table's rows up to it, and a
  // solve of a run leaves the progress dialog to the table run.
  std::int32_t Run = 0;
  // How the solve ended when it did not end well: its failure (message id above 0) or a notice raised on
  // the way (below 0). The solve's entry point fills it as it returns and hands it back; a nested unit's
  // solve starts without one. (Empty until then, so that a context costs nothing more to make.)
  std::optional<TDiagnostic> Failure;
  // The mode of the calculation the solve is part of: whether it may show boxes, ask and show its
  // progress dialog. The one who starts the calculation sets it; a context made without one runs in the
  // mode of the program's own windows.
  TRunMode Mode;

  // The context of a solve of the unit that nothing encloses, run as part of the calculation of that clock.
  static TSolveContext Within(TCalculationClock& clock, TModuleRecord* unit) {
    TSolveContext context;
    context.Unit = unit;
    context.Clock = &clock;
    return context;
  }

  // Whole seconds elapsed on the calculation's clock (0 outside a calculation).
  std::int64_t ElapsedSeconds() const {
    if (Clock == nullptr) return 0;
    const std::uint32_t now = platform::TickCountNow(), start = Clock->Start;
    return static_cast<std::int64_t>((now >= start ? now - start : start - now) / 1000);
  }

  // The context of a unit solved from an equation of this solve.
  TSolveContext ForNestedUnit(TModuleRecord* unit) const {
    TSolveContext nested;
    nested.Unit = unit;
    nested.Clock = Clock;
    nested.CallDepth = CallDepth;
    nested.UnitDepth = UnitDepth + 1;
    nested.InIntegration = InIntegration;
    nested.MinMaxSearch = MinMaxSearch;
    nested.Uncertainty = Uncertainty;
    nested.UncertaintyTable = UncertaintyTable;
    nested.Run = Run;
    nested.FirstRun = FirstRun;
    nested.Mode = Mode;
    return nested;
  }
};

}  // namespace qor
