// The state of the open problem and of its runs: abort polling, string values, the folder of the
// problem and the writes allowed, table runs and warnings, the flags the problem reset puts back,
// the Min/Max and uncertainty settings, the run modes, the table windows' counts, and what problem
// files store (window places, plots, diagram origin).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/number_text.h"
#include "core/plot_records.h"

namespace qor {

// ---- Abort polling ----------------------------------------------------------------------------------------
inline bool AbortRequested = false;
inline std::uint32_t LastAbortCheck = 0;
inline bool BusyCursorPhase = false;
inline std::uint32_t BusyCursorTime = 0;

// One calculation under way (a command's, a table run, a search, a propagation, a Calculator line), for
// the object's life; they nest. A cancel belongs to the calculation it stops: the outermost one starts
// without a cancel, and when it ends the request to cancel ends with it, so that nothing after it (a
// Calculator line, the block analysis before the next command's dialog) is cancelled by it.
inline std::int32_t CalculationsUnderWay = 0;
class TCalculationRun {
 public:
  TCalculationRun() {
    if (CalculationsUnderWay++ <= 0) AbortRequested = false;
  }
  ~TCalculationRun() {
    if (--CalculationsUnderWay <= 0) {
      CalculationsUnderWay = 0;
      AbortRequested = false;
    }
  }
  TCalculationRun(const TCalculationRun&) = delete;
  TCalculationRun& operator=(const TCalculationRun&) = delete;
};

// ---- Memory and small services ----------------------------------------------------------------------------
// Allocation-failure indicator of AllocHandle: 0 after a successful allocation.
inline std::int32_t MemoryError = 0;
// Values of string variables; the value of a string variable is the 1-based index of its text here.
// Entry 1 is the placeholder "??", so real texts start at index 2. Entries are never removed.
inline std::vector<std::string> StringValues{"??"};
// Files a problem's text asks to write (core/write_targets.h): the folder of the problem (empty for an
// untitled one: the working folder), the user's permission to write outside it (anywhere, or in the
// folders listed), and the targets outside it that the user allowed when asked.
inline std::string ProblemFolder;
inline bool AllowWritesAnywhere = false;
inline std::vector<std::string> AllowedWriteFolders;
inline std::vector<std::string> ApprovedWriteTargets;

// ---- Problem state ----------------------------------------------------------------------------------------
// Variables per program unit; the arrays of a unit are sized for 10000 whatever this holds.
inline std::int32_t MaxVariables = 10000;
// The run range of the next table run.
inline std::int32_t FirstRun = 1;
inline std::int32_t LastRun = 1;
// A warning was added since the list was last emptied.
inline bool WarningsIssued = false;
// The final reset at exit releases library routines and modules too.
inline bool ResetIncludesLibraries = false;
// Flags that the problem reset puts back. UseDiagramInput is the problem's setting (its settings section, the
// Solve Table dialog's check box) that the Diagram window's inputs take part in a calculation; the work reads
// it from its run mode (TRunMode::DiagramInput), which the command that starts the work fills from it.
inline bool UseDiagramInput = true;
inline bool DiagramInputUpdate = false;
inline bool UpdateGuessesAfterRun = true;
inline bool ProblemUnchanged = true;
inline bool EditDialogOpen = false;
inline bool SolutionCurrent = false;
inline bool EquationsChecked = false;
inline bool ConvertTempNoted = false;
inline bool Printing = false;
// Whether a calculation propagates uncertainties is asked of its compile (TCompileRequest) and of its
// solves (TSolveContext); whether the results shown are a propagation's, and whether the Parametric
// table shows propagated uncertainties, is in core/solution_records.h.

// Settings of Find Minimum or Maximum (the problem file stores the first 43 bytes of the 44-byte record).
struct TMinMaxSettings {
  bool Maximize = false;
  std::int16_t ObjectiveVar = 0;
  std::int16_t MaxFunctionCalls = 400;
  Extended Tolerance = 1.0E-4L;
  std::int16_t IndependentCount = 0;
  std::array<std::int16_t, 11> IndependentVars{};  // entries 1..10
  std::int16_t Method = 2;                         // 1 golden section / direct search, 2 quadratic / variable metric
  std::array<std::uint8_t, 4> Reserved{};          // copied as they are
};
inline TMinMaxSettings MinMaxSettings;
// Whether a search runs is asked of each run (TCompileRequest::MinMaxSearch, the table runs' argument)
// and passed down; whether the results shown are a search's is in core/solution_records.h.
inline std::uint8_t MinMaxShowArrays1 = 1;
inline std::uint8_t MinMaxShowArrays2 = 1;

// Settings of uncertainty propagation (607 bytes packed in problem files).
struct TUncertaintySettings {
  std::array<std::uint8_t, 2> Flags{};
  std::int32_t CalculatedVar = 0;
  std::int32_t MeasuredCount = 0;
  std::array<std::int32_t, 2> Reserved{};
  std::array<std::int32_t, 31> MeasuredVars{};       // entries 1..30
  std::array<Extended, 31> UncertaintyValues{};      // entries 1..30: partial derivatives
  std::array<std::int16_t, 31> UncertaintyVars{};    // entries 1..30
  std::array<std::int16_t, 31> ReservedWords{};
  std::array<std::uint8_t, 31> ReservedBytes{};
};
inline TUncertaintySettings UncertaintySettings;

// ---- Evaluator and solver ---------------------------------------------------------------------------------
struct TEquationRecord;
// The equation an error or a pending warning of the evaluator belongs to; nil when none.
inline TEquationRecord* ErrorEquation = nullptr;
// The variables hold values worth showing (a solution, or the last iterate of a failed solve).
inline bool ResultsAvailable = false;
// The start and the end of a calculation and the last redraw of its progress dialog are its own clock
// (core/calculation_clock.h).
// Number format that callers fill before formatting a value into a message or a window.
inline TNumberFormat ScratchNumberFormat{StyleAutomatic, 3};
// A macro running from its window, a Diagram window Calculate button. (Whether the program runs without a
// person, hidden or for the command server is the program's run mode, held by the command layer; the work
// carries it as its TRunMode.)
inline bool MacroWindowRunning = false;
inline bool DiagramCalcButton = false;

// ---- Equation compiler ------------------------------------------------------------------------------------
inline bool DebugWindowOpened = false;

// ---- Tables -----------------------------------------------------------------------------------------------
// Indexed by TTableKind (1 Parametric, 2 Lookup, 3 Arrays, 4 Integral; element 0 unused): the row (run)
// and column counts of the table each kind's window shows; TableRows is -10 after a window is released.
inline std::array<std::int32_t, 5> TableRows{};
inline std::array<std::int32_t, 5> TableColumns{};
// Kind of the table window being made; its setup reads it.
inline std::int32_t ActiveTableKind = 0;
// For the current Parametric table, entry c - 1 is the MainModule variable of column c.
inline std::array<std::int16_t, 10000> ParametricColumnVars{};
// Smallest array subscript shown in the Arrays table (grid row r shows subscript r + this - 1).
inline std::int32_t ArraysFirstIndex = 0;
// The macro window records: dialogs and cell assignments append their command lines to it.
inline bool RecordingMacro = false;

// ---- Problem files ----------------------------------------------------------------------------------------
// Stop a table run at the first warning (on from start-up; a problem file sets it).
inline bool StopOnWarning = true;
// Equations lines (from 1) that a file read excluded from unit checking ("{$NC$ ...}" directive taken
// off the stored text); the next compile clears the unit-check flag of the equations on these lines.
inline std::vector<std::int32_t> NoUnitCheckLines;
// Where the child windows stand, by window tag (1 Equations, 2 Solution, 3 Residuals, 4 Parametric,
// 5 Formatted Equations, 6 Lookup, 7 Diagram, 8 Arrays, 9 Plot, 10 Integral, 11 Debug; 0 unused). The
// windows library keeps it current; problem files store and restore it.
struct TWindowPlacement {
  bool Exists = false;  // the window has been created
  bool Shown = false;   // its Shown flag
  bool Maximized = false;
  std::int16_t Left = 20, Top = 20, Right = 40, Bottom = 40;  // screen coordinates
  std::int32_t ZOrder = 0;  // stacking value: 1 topmost, 0 hidden
  friend bool operator==(const TWindowPlacement&, const TWindowPlacement&) = default;
};
inline std::array<TWindowPlacement, 12> WindowPlacements{};
// The active child window's tag (1 when there is none).
inline std::int32_t ActiveChildWindow = 1;
// The active child window a problem file names (its window-position section), kept as read.
inline std::int32_t FileActiveChildWindow = 1;
// The current plot tab (from 1) and the number of plots of the Plot window.
inline std::int32_t CurrentPlotNumber = 1;
inline std::int32_t PlotCount = 0;
// The plots of the Plot window in tab order (PlotCount follows its size), and the height of the Plot
// window's tab row that the reader of older files adds to their item positions (0 while no window shows).
inline std::vector<TPlotRecord> PlotList;
inline std::int32_t PlotTabRowHeight = 0;
// The Diagram window's drawing origin.
inline std::int16_t DiagramOriginX = 0, DiagramOriginY = 0;
// The main program's text in the old one-line-end form is turned into CR LF by the reader; the printer
// orientation that the header carries.
inline bool PrinterLandscape = false;

}  // namespace qor
