// The user commands as data: which command, with what arguments. A menu item, a tool button, a macro
// line and a qor-solve argument all end in one request; ParseMacroLine reads a macro line into one and
// MacroLineOf writes one back as the line a macro recording holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diagnostics.h"

namespace qor::commands {

enum class TCommandKind {
  Solve,
  SolveTable,
  Check,
  CheckUnits,
  MinMax,
  Uncertainty,
  New,
  Open,
  Merge,
  Save,
  SaveAs,
  // Variable information and guesses
  VarInfo,
  DefVarInfo,
  ResetGuesses,
  LoadLibrary,
  // Tables
  NewTable,
  AlterValues,
  NewLookup,
  OpenLookup,
  SetCell,
  SaveTable,
  PasteTable,
  // Windows, the clipboard and the printer
  Show,
  Copy,
  PrintSetup,
  Print,
  // Settings, guesses and the run itself
  Units,
  StopCriteria,
  UpdateGuesses,
  SaveSolution,
  Quit,
  // Plots
  NewPlot,
  ModifyAxis,
  ModifyPlot,
  PropertyPlot,
  DeletePlot,
  // The word-processor document
  Word,
  // The command server's own words (no macro line carries them): PLAY a macro file, RUN a problem file
  // (open, solve, save the solution text beside it)
  PlayMacro,
  RunProblem,
};

// The tables a request names, by kind (the numbering of the table model).
enum class TRequestTable { Parametric = 1, Lookup = 2, Arrays = 3, Integral = 4 };

// One item of a VARINFO or DEFVARINFO line, as read: the keyword and the value as written, with the value
// it stands for.
struct TVarInfoItem {
  enum class TItem { Guess, Lower, Upper, Display, Units };
  TItem Item = TItem::Guess;
  std::string Text;
  // Guess, Lower, Upper: the value (the infinities for INF and -INF).
  long double Value = 0;
  // Display: the style (0 exponential, 1 fixed, 2 hidden, 3 automatic) and the digits (-1: unchanged).
  std::uint8_t Style = 3;
  std::int16_t Digits = -1;
  bool operator==(const TVarInfoItem&) const = default;
};

// What an ALTERVAL line does to its rows.
enum class TAlterAction { None, Clear, Add, Multiply };

// The most independent variables a Min/Max search takes.
inline constexpr std::size_t MaxMinMaxIndependents = 10;
// The most runs a Parametric table has (the New Parametric Table dialog's maximum; NEWTABLE keeps it too).
inline constexpr std::int32_t MaxParametricRuns = 99999;
// ALTERVAL keeps each token of its line to this many characters.
inline constexpr std::size_t MaxAlterToken = 30;

// Where a command run by a macro line or a command-server line writes its progress: the lines of the
// macro log, and the messages the command reports and goes on after (the run's error when the macro
// window runs the lines; a log line of their own in a run without a person).
class TCommandLog {
 public:
  virtual ~TCommandLog() = default;
  virtual void Line(const std::string& text) = 0;
  virtual void Error(const std::string& text) = 0;
  // The macro window runs the lines (its messages stop the run).
  virtual bool WindowRun() const = 0;
  // The folder the run takes relative file names in (the macro file's; empty: the working folder).
  virtual std::string Folder() const { return {}; }
};

// The STOPCRIT items a line gives (the others stay as they are).
struct TStopCriteriaItems {
  std::optional<std::int32_t> MaxIterations;
  std::optional<std::int32_t> MaxElapsedTime;
  std::optional<long double> MaxResidual;
  std::optional<long double> MaxChange;
  // RES and VAR as written (the numbers in the program's decimal form).
  std::string ResidualText;
  std::string ChangeText;
  bool operator==(const TStopCriteriaItems&) const = default;
};

struct TCommandRequest {
  TCommandKind Kind = TCommandKind::Solve;
  // How the request is run: no questions and no message boxes that wait for an answer (the mode of
  // scripted runs); no window is shown or raised for it; the Diagram window's inputs take part in the
  // solve; the command server sent it. A command hands them down with its work as the work's run mode
  // (core/run_mode.h: the compile request, the solve context, the search and the propagation).
  bool Silent = false;
  bool Hidden = false;
  bool DiagramInput = true;
  bool Server = false;
  // The log of the macro run or server request it came from (nullptr: none; not part of what it asks).
  TCommandLog* Log = nullptr;
  // Open, Merge, Save, SaveAs: the file (empty: the command asks for one). Print: the macro file whose
  // line it is (for the job's title).
  std::string File;
  // Merge: the place in the Equations text the file goes to (nullopt: the end of the text).
  std::optional<std::int64_t> Position;
  // SolveTable: the table by its caption (empty: the current one) and its runs (0: every run).
  std::string Table;
  std::int32_t FirstRun = 0;
  std::int32_t LastRun = 0;
  // SolveTable: whether the runs take the Diagram window's inputs ("Use input from Diagram", the line's
  // DIAGRAM=YES or DIAGRAM=NO; it becomes the open problem's setting, as the dialog's choice does).
  // nullopt: the line does not say (a line written before it was recorded), the open problem's setting holds.
  std::optional<bool> UseDiagram;
  // MinMax: maximise rather than minimise, the objective and the independent variables by name
  // (empty objective: the command asks for them in its dialog).
  bool Maximize = false;
  std::string Objective;
  std::vector<std::string> Independents;
  // VarInfo: the variable and the program unit the line named ("" for the main program); DefVarInfo:
  // Variable holds the initial letter. The items in the order of the line.
  std::string Variable;
  std::string Unit;
  std::vector<TVarInfoItem> Items;
  // NewTable: its runs (Rows) and column variables (Variables); NewLookup: Rows and Columns.
  std::int32_t Rows = 0;
  std::int32_t Columns = 0;
  std::vector<std::string> Variables;
  // AlterValues (Table, Variable): the rows (0: the default, the first and the last row of the table),
  // the action, the first value and the step or the factor. A LAST value gives the step when the table
  // is known: (LastValue - LastFrom) / (LastToRow - LastFromRow), the first value and rows (0: the
  // default) in force where LAST stood.
  std::int32_t FirstRow = 0;
  std::int32_t LastRow = 0;
  TAlterAction Action = TAlterAction::None;
  long double FirstValue = 1;
  long double Operand = 0;
  bool StepFromLast = false;
  long double LastValue = 0;
  long double LastFrom = 0;
  std::int32_t LastFromRow = 0;
  std::int32_t LastToRow = 0;
  // The items of the line as its log line shows them.
  std::string LogText;
  // SetCell, SaveTable: the kind of table; SetCell: its row and column (Rows, Columns) and the value as
  // written (CellText); SaveTable: File, and whether it is appended to.
  TRequestTable TableKind = TRequestTable::Parametric;
  std::string CellText;
  bool Append = false;
  // Show, Copy: the window word as written (upper case: "SOLUTIONWINDOW", "PARAMETRICTABLE", ...) with
  // Table for a named table. Copy of a table: its rows (FirstRow, LastRow) and columns (0: from the first,
  // to the last); Copy of Equations text: the range text in CellText ("" the whole text); Copy of a plot:
  // its number in Rows. PasteTable: TableKind, Table ("": the current one), Rows and Columns (the cell).
  std::string Target;
  std::int32_t FirstColumn = 0;
  std::int32_t LastColumn = 0;
  // PrintSetup: the printer by name (PrinterGiven; an unknown name chooses the default printer), the
  // orientation and the number of copies (0: unchanged).
  bool PrinterGiven = false;
  std::string Printer;
  std::optional<bool> Landscape;
  std::int32_t Copies = 0;
  // Print: the window words in their order (upper case: EQU..., FOR..., SOL..., RES..., PARn, LOOKn, ARR...,
  // PLOTn, DIAG...); PrintLog (when set) receives " EQU", " PAR2", ... for each window printed.
  // Units: the words of the line upper-cased, each a unit ("C", "KPA", "MOLAR" ...; others are skipped),
  // with the rest of the line as written in LogText.
  std::vector<std::string> Words;
  std::string* PrintLog = nullptr;
  // StopCriteria: the items of the line.
  TStopCriteriaItems Stop;
  // The plot commands: the line upper-cased; Word: the line as written (the commands read it themselves).
  std::string Line;

  bool operator==(const TCommandRequest&) const = default;
  // The same command with the same arguments (the log and the run's flags are not compared).
  bool SameCommand(const TCommandRequest& other) const;
};

// What carrying out a request came to: done, or failed with the message the log and the command
// server's answer give (an id of the message table with its first parameter, or the text itself). The
// failure's whole record (parameters, line and range, equation) is its Diagnostic.
struct TCommandOutcome {
  bool Ok = true;
  std::int32_t MessageId = 0;
  std::string Message;
  TDiagnostic Diagnostic;
  static TCommandOutcome Done() { return {}; }
  static TCommandOutcome Failed(std::int32_t id, std::string message) {
    TCommandOutcome outcome;
    outcome.Ok = false;
    outcome.MessageId = id;
    outcome.Message = std::move(message);
    outcome.Diagnostic.MessageId = id;
    outcome.Diagnostic.Text = outcome.Message;
    return outcome;
  }
  // The outcome of a step that handed back its failure whole (none: done).
  static TCommandOutcome Of(const TDiagnostic& failure) {
    if (!failure.Failed()) return Done();
    TCommandOutcome outcome = Failed(failure.MessageId, failure.Text);
    outcome.Diagnostic = failure;
    return outcome;
  }
  // A failure told by message id with its parameters, or by its text alone.
  static TCommandOutcome FailedWith(std::int32_t id, const std::string& p1 = {}, const std::string& p2 = {},
                                    const std::string& p3 = {}) {
    return Of(DiagnosticOf(id, p1, p2, p3));
  }
  static TCommandOutcome FailedText(std::string text) { return Of(TextDiagnostic(std::move(text))); }
  // The command did not run and says nothing more (whoever ran it names the command in its message).
  static TCommandOutcome Refused() {
    TCommandOutcome outcome;
    outcome.Ok = false;
    return outcome;
  }
  // Whether the command failed with a message of its own (a refusal has none).
  bool HasMessage() const { return !Ok && MessageId > 0; }
};

// The outcome of a command whose work is done by a folder that still leaves its failure as the pending
// error: that error as the outcome's record; else done, or refused when the work reported it did not run.
TCommandOutcome PendingOutcome(bool ran = true);

// What reading a macro line came to: a request, a line of none of these commands (Foreign), or a line of
// one of them that cannot be read (Malformed, with the reason).
struct TParsedMacroLine {
  enum class TStatus { Parsed, Foreign, Malformed };
  TStatus Status = TStatus::Foreign;
  TCommandRequest Request;
  std::string Problem;
  // Malformed lines whose fault has a message of the message table: its id and first parameter (0: the
  // fault is told by Problem alone).
  std::int32_t MessageId = 0;
  std::string MessageParam;
  bool Parsed() const { return Status == TStatus::Parsed; }
};

// A file name as a macro line writes it: enclosed in single quotes (which let it hold blanks) it loses
// them; a name without quotes stays as it is. nullopt when a quote is left unpaired.
std::optional<std::string> MacroFileName(std::string_view written);
// The file name a recorded line writes: in single quotes when it holds a blank, so that it is read back
// whole.
std::string MacroFileWord(const std::string& name);

// The command word of a macro line (upper case; empty for a command that has none).
std::string_view MacroWordOf(TCommandKind kind);

// Reads one macro line into the request of its command. The command is chosen by the line's start in
// one fixed order (OPEN, UNITS, QUIT, SOLVETABLE, SOLVE, SAVESOL, SAVETABLE, SAVELOOK, SAVEARR, NEWTABLE,
// ALTERVAL, VAR..., DEFVARINFO, LOADLIB, PRINT, SAVE, MERGE, PASTE, NEW, UPDATEGUESS, RESETGUESS,
// PRINTSETUP, STOPCRIT, NEWLOOK, OPENLOOK, the plot commands, cell assignments, COPY, SHOW, WORD,
// MINIMIZE and MAXIMIZE, CHECK); words compared with "begins with" take longer forms ("SaveSolution").
// Leading blanks make the commands compared on the line's start unrecognised. Keywords are compared
// upper-cased; "=" may stand for a blank between a keyword and its value; file names keep their case
// (OPEN takes the rest of the line, so a name may hold blanks). A line of a command that cannot be read
// is Malformed with the request's Kind set to that command.
TParsedMacroLine ParseMacroLine(std::string_view line);

// The readers of single commands that ParseMacroLine hands a line to once its dispatcher order chose
// the command (the macro interpreter calls them the same way). Each reads its line whole: a fault is
// reported, with the message the command gives for it, before anything is changed.
// VARINFO [unit/]name item ... (the line in its own case; names and units keep their case).
TParsedMacroLine ParseVarInfoLine(std::string_view line);
// DEFVARINFO letter item ...
TParsedMacroLine ParseDefVarInfoLine(std::string_view line);
// LOADLIB file
TParsedMacroLine ParseLoadLibraryLine(std::string_view line);
// NEWTABLE 'name' [ROWS or RUNS] n variable ... (names arrive upper-cased).
TParsedMacroLine ParseNewTableLine(std::string_view line);
// ALTERVAL 'table' variable [ROWS] [a..b] FIRST x then LAST x, INC x, MULT x or CLEAR.
TParsedMacroLine ParseAlterValuesLine(std::string_view line);
// NEWLOOK 'name' ROWS n COLS m
TParsedMacroLine ParseNewLookupLine(std::string_view line);
// OPENLOOK file
TParsedMacroLine ParseOpenLookupLine(std::string_view line);
// PARAMETRIC['table',row,column]=value or LOOKUP[...]=value ("," is the argument separator). A line whose
// table, row or column cannot be read is Foreign (it ends as an unrecognised command).
TParsedMacroLine ParseSetCellLine(std::string_view line);
// SAVETABLE 'table' file [/APPEND], SAVELOOK 'table' file [/APPEND], SAVEARR file [/APPEND].
TParsedMacroLine ParseSaveTableLine(std::string_view line);
// PASTE PARAMETRIC or LOOKUP ['table'] [Rn] [Cn]
TParsedMacroLine ParsePasteLine(std::string_view line);
// SHOW word ['table'] and COPY word ... (the words of the windows, clipboard and printing commands).
TParsedMacroLine ParseShowLine(std::string_view line);
TParsedMacroLine ParseCopyLine(std::string_view line);
// PRINTSETUP [PRINTER='name'] [ORIENTATION=PORTRAIT or LANDSCAPE] [COPIES=n]
TParsedMacroLine ParsePrintSetupLine(std::string_view line);
// PRINT word ... (DIAG, EQU, FOR, SOL, RES, PARn, LOOKn, ARR, PLOTn and longer words that begin with them;
// PLOT takes the one digit after it). A word of none of these gives message 367 naming it.
TParsedMacroLine ParsePrintLine(std::string_view line);
// OPEN file (the rest of the line; empty when none is given), SOLVETABLE ['table'] [ROWS a..b] [DIAGRAM=YES|NO],
// SAVE file, MERGE file [/position], MINIMIZE or MAXIMIZE objective independent ...
TParsedMacroLine ParseOpenLine(std::string_view line);
TParsedMacroLine ParseSolveTableLine(std::string_view line);
TParsedMacroLine ParseSaveLine(std::string_view line);
TParsedMacroLine ParseMergeLine(std::string_view line);
TParsedMacroLine ParseMinMaxLine(std::string_view line);
// UNITS word ..., STOPCRIT [IT n] [TIME n] [RES x] [VAR x], SAVESOL file [/APPEND].
TParsedMacroLine ParseUnitsLine(std::string_view line);
TParsedMacroLine ParseStopCriteriaLine(std::string_view line);
TParsedMacroLine ParseSaveSolutionLine(std::string_view line);

// The macro line of a request; nullopt for a command that no macro line carries (Check Units,
// Uncertainty Propagation, Save As) or a request without the argument its line needs.
std::optional<std::string> MacroLineOf(const TCommandRequest& request);

// A whole number with an optional leading '+' and nothing else around it; none for any other text.
std::optional<std::int64_t> WholeNumber(std::string_view text);

// The place 1 to 16 of an upper-cased word of a UNITS line among the unit keywords C, F, K, R, KPA, PSIA,
// BAR, ATM, MASS, MOLAR, RAD, DEG, PA, MPA, J and KJ; 0 for any other word.
int UnitKeywordIndex(std::string_view word);

}  // namespace qor::commands
