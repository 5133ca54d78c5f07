// Table runs (Solve Table): the compiled equations are solved once for every run of a range of the
// current Parametric table. The entered cells of a run fix their columns' variables for that run; the
// other columns receive the values of their variables after the run is solved. SolveTableRuns is the
// loop; RunSolveTable wraps it with the report of the error that stopped the runs; SolveTableCommand is
// the Solve Table dialog's OK (one table or all of them, with the macro line).
#pragma once

#include <cstdint>
#include <string>

#include "core/calculation_clock.h"
#include "core/diagnostics.h"
#include "core/run_mode.h"

namespace qor {

// Counters of one SolveTableRuns.
struct TTableRunCounters {
  // Block analyses made (one for the preparing pass, and one more for the first run only when the
  // entered cells form the same pattern in every run).
  std::int32_t BlockAnalyses = 0;
  // Seconds spent in the solver (block analysis, one-unknown pass, blocks).
  double SolverSeconds = 0;
  // The last run tried (the first run while its equations are checked); 0 when the runs did not start.
  std::int32_t Run = 0;
};

// What a table run ended with: the diagnostic of the error that stopped it (message id 0 none, 100 with
// its text given whole; its text and line), as RunSolveTable reported it, with the counters of its runs.
struct TTableRunOutcome : TDiagnostic {
  TTableRunCounters Counters;
};

// How SolveTableRuns ended: the equations did not compile (the compile's report stands), or the runs
// were tried (their outcome in ErrorNumber).
enum class TTableRunsEnd : std::uint8_t { CompileFailed, RunsTried };

// Solves runs FirstRun..LastRun of the current Parametric table, as one calculation on the clock given
// (started again when the runs begin). With minMaxSearch (a Min/Max table) each run is a Min/Max search
// with MinMaxSettings over the unknowns its inputs leave free; with uncertainty (an Uncertainty
// Propagation Table) each solved run is followed by the propagation of UncertaintySettings, whose result
// goes to the table's TableUncertainties. The outcome is also in ErrorNumber; counters start from 0 and
// count the runs' work. The runs are one calculation in the mode given (the compile's and the solves').
TTableRunsEnd SolveTableRuns(TTableRunCounters& counters, TCalculationClock& calculation, bool minMaxSearch,
                             bool uncertainty, const TRunMode& mode);
// SolveTableRuns on a clock of its own (the Solution window shows its time; the results it leaves are no
// search's, and the Parametric table shows propagated uncertainties after an uncertainty table only),
// then the report: an error stops with its message (ReportEqnError; in a silent mode only
// recorded), "Error in Run n: " and the check summary with the Debug window offer, or nothing for 58.
TTableRunOutcome RunSolveTable(bool minMaxSearch, bool uncertainty,
                               const TRunMode& mode);
// The Solve Table dialog's OK: table 0 solves every Parametric table over its own run range, stopping at
// the first that fails; table k >= 1 makes tab k current and solves first..last (clamped to its runs).
// Records "SolveTable 'caption' Rows=first..last" for each table while a macro is being recorded. The
// outcome (with its counters) is that of the last table solved. minMaxSearch: the runs are searches.
TTableRunOutcome SolveTableCommand(std::int32_t table, std::int32_t first, std::int32_t last, bool minMaxSearch,
                                   const TRunMode& mode);

}  // namespace qor
