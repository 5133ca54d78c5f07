// What a compile leaves for the steps after it and what a compile (with the solve after it) ended with:
// the contract between the compiler, which fills them, and the driver, the commands and the windows,
// which read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/run_mode.h"

namespace qor {

// The longest Equations text: its length plus one must fit the compile buffer (and the int32 length of
// the text section of a problem file).
inline constexpr std::size_t MaxEquationsTextLength = 2147483646;

// The directive results that the steps after a compile carry out: the $INTEGRALTABLE argument, the
// $SaveLookup requests (the file text and the table reference: table index, or minus a string
// variable's index) and whether one is pending. The after-compile solve and a table run (whose compile is
// over before its runs) take them from the compile's outcome.
struct TResultsRequests {
  std::string IntegralTableArgument;
  std::vector<std::pair<std::string, std::int32_t>> SaveLookupDirectives;
  bool SaveLookupPending = false;
  // $EXPORT: the text after the keyword of each directive, in text order.
  std::vector<std::string> ExportDirectives;
  // Milliseconds the compile took to read the text (the summary of a balanced problem shows them).
  std::uint32_t CompileMilliseconds = 0;
};

// What a command asks of a compile.
struct TCompileRequest {
  bool ShowCheckResult = false;  // show the check summary when the compile is a check
  bool SolveCommand = false;     // the compile is the first step of Solve or Min/Max
  // The New Parametric Table command compiles: a TableValue call whose table does not exist yet (message
  // 78) is not an error.
  bool CreatingParametricTable = false;
  // A check compile that only brings the variable information up to date (a quick check, the check
  // before a settings dialog, after a file is read or before the units check): an unbalanced MODULE or
  // SUBPROGRAM is no error, a routine statement translated afresh marks its routine for recompiling, and
  // an equation solved while compiling leaves the limits of its variable as they are.
  bool ImplicitCheck = false;
  // The compile is the first step of a Min/Max search: the after-compile solve runs the search instead of
  // a plain solve, and free unknowns are the search's independent variables (an underspecified unit is not
  // called unsolvable; more than ten of them give message 59).
  bool MinMaxSearch = false;
  // A check compile: it compiles and checks the text but leaves nothing to solve (Check, the check before
  // a table run, CheckIfNeeded). The check summary goes with ShowCheckResult.
  bool CheckOnly = false;
  // The text being compiled is an equation library being loaded: its routines and units are marked as the
  // library's, nothing is solved, and the editor is neither redrawn nor respelled.
  bool LoadingLibrary = false;
  // The compile brings the Diagram window's inputs up to date after a change in the Diagram window: no
  // compiling window is shown.
  bool DiagramUpdateActive = false;
  // The compile is the first step of an Uncertainty Propagation, or the check before an Uncertainty
  // Propagation Table's runs: a subscript naming a variable that is not set asks for it to be set to a
  // constant, the equations solved while compiling are solved as the propagation solves them, and the
  // after-compile solve leaves the solving to the propagation.
  bool Uncertainty = false;
  // The Parametric table run the compile checks the equations for (0 for none): a table run checks its
  // text as its first run would see it. The equations solved while compiling belong to that run, no
  // busy cursor is put up at the end, and an Integral call rewritten does not mark its equation for
  // recompiling.
  std::int32_t Run = 0;
  // The mode the compile runs in (boxes, the compiling window, the Diagram's inputs): the command's when
  // it sets one, else the mode of the program's own windows at the time the request is made.
  TRunMode Mode;
};

// What a compile (and the solve after it) ended with. The failure is the outcome's diagnostic: its
// message id (0 when none), its text, the text range and line it was reported at (0-based offsets of the
// Equations text, End exclusive; all 0 when it was not reported at a range), the message's parameters and
// the equation. An unbalanced problem of a Solve is reported by the summary's own id (61 under-, 62
// over-specified).
struct TCompileOutcome : TDiagnostic {
  // ErrorNumber at the end (0 or below: success; 100 and 900 carry their text in MessageText).
  std::int32_t Result = 0;
  // The check summary of a Check (counts of equations and variables). A Check of an unbalanced problem
  // fails with 61 or 62; a balanced one succeeds with the summary here.
  std::string Summary;
  // Unknowns less equations of the unit the check summary or the after-compile solve counted (less the
  // Parametric, Diagram and integration variables); 0 when neither counted.
  std::int32_t DegreesOfFreedom = 0;
  // What the directives asked to be done after the compile ($INTEGRALTABLE, $SaveLookup): a command that
  // solves after the compile has ended (a table run) carries them out from here.
  TResultsRequests Requests;
  // The compile ended without error, was neither a check nor the loading of a library, and left a main
  // program with variables: the after-compile solve is due. Nothing has been solved yet.
  bool SolveDue = false;
};

}  // namespace qor
