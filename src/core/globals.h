// Program-wide state. Everything that lives from start-up to exit and is shared between subsystems is
// declared here, as named variables in namespace qor; the routines that own each group are named beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/number_text.h"
#include "core/plot_records.h"
#include "core/settings.h"
#include "core/units.h"

namespace qor {

// ---- Error state (core/messages.h) ------------------------------------------------------------
// 0 no error; > 0 id of the current error's message; 58 cancelled by the user; 100 the complete text is
// in MessageText; 900 a warning text is in MessageText; < 0 a notice raised inside a calculation.
inline std::int32_t ErrorNumber = 0;
// An error is pending when ErrorNumber is above 0; below 0 is a warning, not an error.
inline bool HasError() { return ErrorNumber > 0; }
inline bool NoError() { return ErrorNumber <= 0; }
// Texts for the placeholders "%%1" to "%%4"; element n fills "%%n" (element 0 is not used).
// Each holds at most MessageParamLength characters.
inline constexpr std::size_t MessageParamLength = 120;
inline std::array<std::string, 5> MessageParams;
// Free message text (at most 255 characters): the text for ErrorNumber 100 and 900.
inline std::string MessageText;
// Help context of the next message box; > 0 adds a Help button. Every box sets it back to 0.
inline std::int32_t MessageHelpContext = 0;
// Tick count of the last RateLimitedBeep; 0 at start.
inline std::uint32_t LastBeepTime = 0;

// ---- Abort polling (core/numeric.h) -----------------------------------------------------------
inline bool AbortRequested = false;
inline std::uint32_t LastAbortCheck = 0;
inline bool BusyCursorPhase = false;
inline std::uint32_t BusyCursorTime = 0;

// ---- Numbers as text (core/number_text.h) -----------------------------------------------------
// Significant digits of the automatic number style.
inline int AutoFormatDigits = 4;
// The decimal separator of the user's locale, read once at start ("." or ",").
inline char DecimalSeparator = '.';
// Argument separator: "," with the decimal point, ";" with the decimal comma.
inline char ArgumentSeparator = ',';
// Statement separator: ";" with the decimal point, ":" with the decimal comma.
inline char StatementSeparator = ';';
// Decimal separator of the problem file being read or written.
inline char FileDecimalSeparator = '.';
// Character sets of the equation text, adapted to the separators at start-up (core/program_start.h).
// 193 and 192 are the compiler's markers (193 a statement mark, 192 the unary minus).
inline std::string OperatorChars = "\xC1)(,+-=*/\xC0^:";
inline std::string DelimiterChars = " =+-*/^(){},:;[]\xC0\r\"";
inline std::string Delimiters = " =+-*/^(){},:;\xC0\r\"";
inline std::string NumberChars = "0123456789.E+-";
inline std::string DigitChars = "0123456789.";
inline std::string UpperCaseLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// ---- Memory and small services (core/services.h) ----------------------------------------------
// Allocation-failure indicator of AllocHandle: 0 after a successful allocation.
inline std::int32_t MemoryError = 0;
// Values of string variables; the value of a string variable is the 1-based index of its text here.
// Entry 1 is the placeholder "??", so real texts start at index 2. Entries are never removed.
inline std::vector<std::string> StringValues{"??"};
// Folders searched by FindFileOnPath, in search order, with the letter case they have on disk.
inline std::vector<std::string> SearchPath;
// The folder of the program's own files (data files, help).
inline std::string ProgramFolder;
// Files a problem's text asks to write (core/write_targets.h): the folder of the problem (empty for an
// untitled one: the working folder), the user's permission to write outside it (anywhere, or in the
// folders listed), and the targets outside it that the user allowed when asked.
inline std::string ProblemFolder;
inline bool AllowWritesAnywhere = false;
inline std::vector<std::string> AllowedWriteFolders;
inline std::vector<std::string> ApprovedWriteTargets;

// ---- Settings (core/settings.h) ----------------------------------------------------------------
inline TUnitSettings UnitSettings;
inline TUnitSettings DefaultUnitSettings;
inline TStopCriteria StopCriteria;
inline TStopCriteria DefaultStopCriteria;
inline TPreferences Preferences = InitialPreferences();
inline TPreferences DefaultPreferences = InitialPreferences();
inline TIntegrationSettings IntegrationSettings;
// Property values pass through the unit-system conversion while this is set.
inline bool ConvertPropertyUnits = false;
// The program runs as a distributable program.
inline bool DistributableMode = false;
// ---- Defaults file (files/defaults_file.h) ----
// The program folder may be written (stored in QOR.DFT; cleared when a test-open fails).
inline bool ProgramFolderWritable = false;
// Files are opened read-only by default (the program folder cannot be written).
inline bool DefaultFileReadOnly = false;
// The start-up notice the main window shows while the count is above 0 (ids 0..10).
inline std::int16_t StartupNoticeCount = 0;
inline std::array<std::int16_t, 11> StartupNoticeIds{};
// The .DVI file last loaded or saved (at most 128 characters).
inline std::string DefaultVarInfoFileName;
// Folders the user chose for the outside fluid-property library (properties/fluid_library.h): the first
// is the library folder when the fluid text names none; a folder named in the text is used only when it
// is one of these.
inline std::vector<std::string> FluidLibraryFolders;

// ---- Property data caches (filled by the property routines; a new user substance row clears its
// entries, core/substance_table.h) ------------------------------------------------------------------
struct TMHCoefficients;
struct TIdealGasData;
// Martin-Hou coefficient sets: entries 1..25 by built-in set number, 79 and above by the substance row
// of a user .MHE file. Entry 0 is not used.
inline std::array<TMHCoefficients*, 141> MHCoefficientTable{};
// The working copy of the current Martin-Hou fluid's slots 0..65 and its set number (1..25 built in, the
// substance row for a user file); every Martin-Hou object selects itself into them before it computes.
inline std::array<Extended, 66> MHWorkCoefficients{};
inline std::int32_t MHSetNumber = 0;
// The English-unit working state of the Martin-Hou state solver: T, P, h, u, s, v, x.
struct TMHState {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
};
inline TMHState MHState;
// The set number whose state MHStateCache holds; -99 when it holds none that may be reused.
inline std::int32_t MHCacheSet = -99;
// Ideal-gas data records by data number (1..225; the substance row for a user .IDG gas). Entry 0 is
// not used.
inline std::array<TIdealGasData*, 226> SubstanceData{};

// ---- Helmholtz-energy fluids (properties/helmholtz/helmholtz_fluid.h) -------------------------
// The state the Helmholtz family solved last: entries 1..7 hold T, P, h, u, s, v and x in the user's
// units (indexed by quantity kind), entry 10 the fluid row and entry 11 the reference option of that row;
// entries 0, 8 and 9 are not used. A failed solve sets every entry to 999. Discarding compiled
// equations, the unit-system dialog and the property-plot command clear it (ClearHelmholtzState).
inline std::array<Extended, 12> HelmholtzState{999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999};
inline void ClearHelmholtzState() { HelmholtzState.fill(999); }

// ---- Unit definitions (core/units.h) -----------------------------------------------------------
// The unit definitions in file order, read at start-up by ReadUnitsFile and freed by DisposeUnitList.
inline TUnitList UnitList;
// A distributable program's own file and the offset of its units block there; the start-up code sets
// them before ReadUnitsFile when DistributableMode is set.
inline std::string UnitsBlockFile;
inline std::int64_t UnitsBlockOffset = 0;

// ---- Problem state, table runs, warnings and reset (core/problem_model.h, core/problem_reset.h,
// core/warnings.h, core/variable_lookup.h) -----------------------------------------------------------
// Variables per program unit; the arrays of a unit are sized for 10000 whatever this holds.
inline std::int32_t MaxVariables = 10000;
// The run range of the next table run.
inline std::int32_t FirstRun = 1;
inline std::int32_t LastRun = 1;
// A warning was added since the list was last emptied.
inline bool WarningsIssued = false;
// The final reset at exit releases library routines and modules too.
inline bool ResetIncludesLibraries = false;
// The check summary is written in French (the user locale's language is French).
inline bool FrenchLocale = false;
// Flags that the problem reset puts back.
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
// Folders of QOR.DIR (line 2, index 1, is the user-library folder).
inline std::vector<std::string> FolderList;
// Last-state caches of the property routines, made unusable by the reset and by discarding compiled
// equations. SteamStateCache: entries 1..11 (entry 10 the validity mark, -1 valid); MHStateCache: 1..10.
inline std::array<Extended, 12> SteamStateCache{};
inline std::array<Extended, 11> MHStateCache{};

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

// ---- Evaluator and solver (solver/evaluator.h, solver/solver_numerics.h, solver/newton_solver.h,
// solver/solve_drivers.h, core/progress_dialog.h) ------------------------------------------------------------
struct TEquationRecord;
// The equation an error or a pending warning of the evaluator belongs to; nil when none.
inline TEquationRecord* ErrorEquation = nullptr;
// The variables hold values worth showing (a solution, or the last iterate of a failed solve).
inline bool ResultsAvailable = false;
// The start and the end of a calculation and the last redraw of its progress dialog are its own clock
// (core/calculation_clock.h).
// Number format that callers fill before formatting a value into a message or a window.
inline TNumberFormat ScratchNumberFormat{StyleAutomatic, 3};
// Run modes set by the shell: no windows or boxes during the run (macros, the command server, hidden
// start, a macro running from its window, a Diagram window Calculate button).
inline bool SilentMode = false;
inline bool HiddenMode = false;
inline bool DDEActive = false;
inline bool MacroWindowRunning = false;
inline bool DiagramCalcButton = false;

// ---- Equation compiler (compiler/compile_driver.h, compiler/statement_reader.h,
// compiler/equation_records.h, compiler/variable_table.h) ------------------------------------------------
inline bool DebugWindowOpened = false;
// Separator of complex numbers in polar form (magnitude<angle).
inline char PolarSeparator = '<';

// ---- Tables (tables/table_model.h) -------------------------------------------------------------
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

// ---- Problem files (files/problem_file.h) -------------------------------------------------------
// The version this program writes into problem files.
inline const std::string ProgramVersion = "6.546";
// Stop a table run at the first warning (on from start-up; a problem file sets it).
inline bool StopOnWarning = true;
// The custom colours of the colour dialog that the table, plot and diagram dialogs share.
inline std::vector<std::string> CustomColors;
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

// ---- Named constants (core/constants_list.h) -----------------------------------------------
// The Constants command of the main menu; cleared at start when Constants.txt is missing.
inline bool ConstantsCommandEnabled = true;

// ---- Built-in and table-function calls (compiler/builtin_calls.h) -------------------------------
// The letter of the imaginary unit in complex mode: "i", or "j" with the imaginary-j preference.
inline std::string ImaginaryUnit = "i";

}  // namespace qor
