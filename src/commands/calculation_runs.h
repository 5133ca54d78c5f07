// The calculation commands without their windows: each sets the calculation modes its request asks
// for, writes its macro line, runs the compile (and the solve) and returns the outcome. The windows add
// what they show before and after; qor-solve and macros call these directly.
#pragma once

#include "commands/command_requests.h"
#include "core/calculation_requests.h"
#include "driver/engine.h"
#include "driver/table_runs.h"

namespace qor::commands {

// Solve: no table run, no Min/Max, no uncertainty; the Equations text compiled and solved.
TCompileOutcome RunSolve(const TCommandRequest& request);
// Check/Format: the compiled equations dropped and the text compiled again without a solve.
TCompileOutcome RunCheck(const TCommandRequest& request);
// The outcome of a Check as a command's: its compile's failure (an unbalanced problem fails with 61 or
// 62), else done. A clean check of a run without a person leaves its summary as the pending message,
// where nobody reads it as a failure: it is taken away.
TCommandOutcome CheckOutcome(const TCompileOutcome& checked);
// Min/Max: the compile, then the search of the after-compile solve (its dialog when the windows
// installed it). Only a search that found a solution leaves results shown as a search's
// (OpenProblemSolution.MinMaxResult).
TCompileOutcome RunMinMax(const TCommandRequest& request);
// Min/Max over a search given whole (objective, bounds, guesses, method and limits: qor-solve's --min and
// --max): the compile and the search, no dialog; evaluations (when given) receives the number of
// objective evaluations, endedAtLimit (when given) whether the search ended at its limit on them.
TCompileOutcome RunMinMaxSearch(const TCommandRequest& request, const TMinMaxRequest& search,
                                std::int32_t* evaluations = nullptr, bool* endedAtLimit = nullptr);
// Uncertainty Propagation's compile: the results noted as a propagation's, every variable's scratch value
// cleared and the equations compiled for the propagation without a solve (the dialog that follows is the
// window's).
TCompileOutcome CompileForUncertainty(const TCommandRequest& request);
// Uncertainty Propagation Table's compile: the results noted as a propagation's and the equations checked
// as a table run with uncertainty checks them (the choice that follows is the window's, the runs are
// RunSolveTable's with uncertainty); a failed compile clears the note.
TCompileOutcome CompileForUncertaintyTable(const TCommandRequest& request);
// Uncertainty Propagation given whole (the calculated variable and the measured ones with their
// uncertainties: qor-solve's --uncertainty): the results noted as a propagation's, the equations compiled
// and solved for the propagation, then the propagation. propagated is false when the propagation was
// refused or failed (its error in ErrorNumber); the outcome is the compile's.
TCompileOutcome RunUncertaintyPropagation(const TCommandRequest& request, const TUncertaintyRequest& propagation,
                                          bool& propagated);
// Min/Max Table's compile: the equations checked afresh before the search's preparation and its dialog,
// so that the table's searches start from the compiled problem, not from what a calculation before
// (a cancelled one included) left of the unknowns.
TCompileOutcome CompileForMinMaxTable(const TCommandRequest& request);
// Solve Table: the Parametric table's runs (every run of the current table when the request names none).
TTableRunOutcome RunSolveTableRequest(const TCommandRequest& request);
// The failure of a table run as the outcome of the command that ran it (message 100 with the text it was
// reported with), so that a macro line or a server request stops and answers with it.
TCommandOutcome TableRunCommandOutcome(const TTableRunOutcome& outcome);
// The same failure left as the pending error, for a window's command that hands it on that way; true
// when the runs did not fail.
bool KeepTableRunFailure(const TTableRunOutcome& outcome);

}  // namespace qor::commands
