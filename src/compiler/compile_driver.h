// The compile driver: turns the text of the Equations window into the compiled problem (the program
// units with their variables and equation records, the user routines), in text order, statement by
// statement; runs the end-of-text checks, sorts the variables and shows the check summary or hands the
// problem to the solver (SolveCompiled through the solver interface). Compile errors are reported by
// message id and marked in the Equations window.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/compile_state.h"
#include "core/compile_outcome.h"

namespace qor {

// The entry of every command that needs compiled equations. The outcome's Result is ErrorNumber (0 or
// below: success). Solve and Min/Max: (false, true); Check: (true, false) with CheckOnly asked for in the
// request; CheckIfNeeded and the table and uncertainty commands: (false, false). It compiles only; SolveDue in
// the outcome says whether the problem is ready for the after-compile solve. The records of the problem
// are those of the previous compile on entry and this compile's on return.
TCompileOutcome CompileProgram(TProblemCompileRecords& records, bool showCheckResult, bool solveCommand);
// The same with the whole request (the check, library and table modes among it).
TCompileOutcome CompileProgram(TProblemCompileRecords& records, const TCompileRequest& request);
// The outcome of a compile (or of the solve after it) from the error state it left: the same flags as
// CompileProgram's request, and the degrees of freedom the compile's summary (or the solve) found; Requests
// and SolveDue are left empty.
TCompileOutcome OutcomeOfErrorState(const TProblemCompileRecords& records, const TCompileRequest& request,
                                    std::int32_t degreesOfFreedom);
// The marks a compile (and the solve after it) ends with: the equations are checked when no error is
// set; an error clears the checked and solved marks.
void MarkEquationsChecked();
// Compiles in check mode when the equations changed and, with update, solves the one-unknown equations
// so that variable information is current. The check compiles (never shows a summary, never solves)
// with the request's ImplicitCheck, CreatingParametricTable and DiagramUpdateActive; a quick check
// (update false) is always an implicit one.
void CheckIfNeeded(TProblemCompileRecords& records, bool update, const TCompileRequest& request = {});
// The body of one compile.
void CompileEquations(TCompileState& state);

// Reports ErrorNumber at the state's statement (StatementPosition .. StatementEnd, CompileLineCount) and
// discards the current equation's text so that the record is compiled again next time.
void ReportCompileError(TCompileState& state);
// The error report: the text of id (none for 58; MessageText for 100 and 900; for a generated statement
// MessageText, ".  " and the message) and its range are recorded (the records' LastReported), then
// handed to the error display, which shows them (driver/error_display.h; installed by StartEngine).
void ReportEqnError(TProblemCompileRecords& records, std::int32_t id, std::int32_t start, std::int32_t end,
                    std::int32_t line, bool generated);
// ReportEqnError after a compile: generated is whether the statement compiled last was generated.
void ReportEqnError(TProblemCompileRecords& records, std::int32_t id, std::int32_t start, std::int32_t end,
                    std::int32_t line);
// The display half of ReportEqnError: id, its text, the range start .. end, the 1-based line, and
// whether the statement was generated from the Diagram window's inputs (it is not selected then).
using TErrorDisplay = void (*)(std::int32_t id, const std::string& text, std::int32_t start, std::int32_t end,
                               std::int32_t line, bool generated);
void SetErrorDisplay(TErrorDisplay display);

// End-of-text checks of user routines: units and routines closed, parameter names that are routine
// names (41), GOTO targets (90, 92, 218, 341).
void CheckRoutinesClosed(TCompileState& state);
void ResolveRoutineLabels(std::int32_t routine, TCompileState& state);

// Equation-list housekeeping of a compile.
void DropMarkedEquations(TProblemCompileRecords& records);
void DisposeUnusedEquations(TProblemCompileRecords& records);
// Fills the state's StatementQueue from the Diagram window's input items.
void QueueDiagramInputs(TCompileState& state);

}  // namespace qor
