// The state of one compile and the compiler's program-wide working state: the compile state record that
// the driver, the statement reader and the directive and include parsers share, with the working lists
// it owns (the private copy of the Equations text, the pending call lists and SUM terms of the equation
// being translated, the open REPEAT, IF and DUPLICATE records) and the requests it leaves for the steps
// after the compile; the records left from the previous compile for reuse, and the character classes of
// the working text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/compile_outcome.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/text_helpers.h"
#include "core/program_settings.h"
#include "core/run_mode.h"

namespace qor {

class TPropertyObject;
struct TIntegralTerm;

// ---- Records of the previous compile ----------------------------------------------------------------
// The equation records of the previous compile of the unit (or routine) being compiled, in their old
// order, from which a statement whose text is unchanged takes its record instead of being translated
// again. Taking looks the text up by hash: the first remaining record of that exact text is taken.
class TReusableEquations {
 public:
  TReusableEquations() = default;
  TReusableEquations(const TReusableEquations&) = delete;
  TReusableEquations& operator=(const TReusableEquations&) = delete;
  TReusableEquations(TReusableEquations&&) noexcept = default;
  TReusableEquations& operator=(TReusableEquations&&) noexcept = default;
  ~TReusableEquations() { Clear(); }

  // Takes over a chain of records (the chain head is left empty); records already held stay in front.
  void Assign(std::unique_ptr<TEquationRecord> chain);
  // The first remaining record whose Text equals the text, unlinked (its Next empty); nil when none.
  std::unique_ptr<TEquationRecord> Take(const std::string& text);
  // Disposes of every record whose text begins with "~" (marked for recompilation).
  void DropMarked();
  // Disposes of every remaining record.
  void Clear();
  bool Empty() const { return remaining_ == 0; }
  std::size_t Remaining() const { return remaining_; }

 private:
  void Index(std::size_t position);
  std::vector<std::unique_ptr<TEquationRecord>> records_;
  std::vector<std::size_t> nextSame_;  // the next record of the same text, or npos
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> byText_;  // first, last
  std::size_t remaining_ = 0;
};

// One open multi-line IF block of the routine being compiled.
struct TIfBlock {
  std::int32_t Number = 0;
  bool HasElse = false;
};
// One statement collected in the body of a DUPLICATE loop.
struct TDuplicateStatement {
  std::string Text;
  std::int32_t Position = 0;
  std::int32_t End = 0;
  std::int32_t Line = 0;
};
// One open DUPLICATE loop; Loops[k + 1] is nested in Loops[k].
struct TOpenDuplicate {
  std::string IndexName;
  std::string LowText;
  std::string HighText;
  std::int32_t Current = -999;
  std::int32_t Low = -999;
  std::int32_t High = -999;
  bool IndexOccurs = false;
  std::vector<TDuplicateStatement> Body;  // a nested loop is the statement "DUPLICATE"
  std::int32_t Position = 0;
  std::int32_t End = 0;
  std::int32_t Line = 0;
};

// ---- The working lists of one compile ------------------------------------------------------------
// What the statement reader, the translator and the routine compiler build and use while one compile
// runs. A compile state owns one (a fresh state, a fresh set); the statement reader and the translator
// are handed the state and reach the lists through it.
struct TCompileWork {
  // A private copy of the Equations text (CR LF line ends) and its length plus one.
  std::string CompileBuffer;
  std::int32_t CompileBufferLength = 0;
  // The variable names that reach the 30-character cut: the cut name (upper case) to the name as
  // written. Two different names with the same cut would silently be one variable.
  std::unordered_map<std::string, std::string> CutNameSources;
  // Argument lists of user-function calls read but not yet placed (moved to the equation at token 208).
  std::unique_ptr<TArgumentList> PendingCallLists;
  // Expanded SUM or PRODUCT terms waiting for the postfix translator (code 194).
  std::unique_ptr<TSumTerm> SumExpansionList;
  // Item 0: the equation text being prepared; items 1..: its quoted strings while they are taken out.
  std::vector<std::string> CompileContext;
  // Numbers of the open REPEAT statements of the routine being compiled.
  std::vector<std::int32_t> RepeatStack;
  // The open multi-line IF blocks of the routine being compiled and their count; the jump record of the
  // IF compiled last whose continuation is still open, and whether it had ELSE.
  std::vector<TIfBlock> IfBlockStack;
  std::int32_t IfBlockCount = 0;
  TJumpTargets* PendingJump = nullptr;
  bool ElsePresent = false;
  // The main program's reusable records while a routine's (or unit's) own records are offered for reuse.
  TReusableEquations SavedReusableEquations;
  // The open DUPLICATE loops; the index of the loop that receives statements (-1 when none); an END
  // closed a nested loop of the open outermost loop; an outermost loop is being expanded.
  std::vector<TOpenDuplicate> DuplicateLoops;
  std::int32_t CurrentDuplicate = -1;
  bool DuplicateClosed = false;
  bool DuplicateRunning = false;
  // The record of a single expression compiled with CompilingExpression set (not linked into a unit).
  std::unique_ptr<TEquationRecord> CompiledExpressionRecord;
  // The substances the property calls of this compile named, by the text written for the substance: its
  // row of the substance table (with the row's upper-case name, which shows that the row still holds it)
  // and the string value that holds the row's name. A second call of the same substance is a lookup.
  struct TPropertySubstance {
    std::int32_t Row = 0;
    std::string UpperName;
    long NameIndex = 0;
  };
  std::unordered_map<std::string, TPropertySubstance> PropertySubstances;
  // The string value that holds the substance name the last property call wrote, quoted, into its
  // arguments (0 when none): the translator reads that quoted name as this value instead of storing the
  // name again, as long as the value still holds the name exactly.
  long PropertyNameIndex = 0;
};

// ---- What lasts from one compile of the open problem to the next ----------------------------------
// A $REFERENCE directive: upper-case substance name and reference-state code (0 DFT, 1 NBP, 2 ASH,
// 3 IIR). CompileProgram clears Confirmed before compiling; the directive sets it again, and entries left
// unconfirmed (their directive was removed from the text) are dropped after the compile.
struct TReferenceDirective {
  std::string Name;
  std::int32_t Code = 0;
  bool Confirmed = true;
};
// The last error ReportEqnError was given, with its text, range, parameters and equation (message id 0
// and "" when none since the last reset).
using TReportedError = TDiagnostic;
// The records one compile of a problem leaves for the next compile of the same problem and for the
// steps after it. The driver keeps one for the open problem and hands it to every compile.
struct TProblemCompileRecords {
  // The records of the previous compile of the main program (and of the unit or routine being compiled).
  TReusableEquations ReusableEquations;
  // The $REFERENCE directives of the text.
  std::vector<TReferenceDirective> ReferenceDirectives;
  // "$Include " + the file name, with the 1-based line of the statement. It lasts until the next compile
  // that is not a library load (a library's compile keeps the problem's list).
  std::vector<std::pair<std::string, std::int32_t>> IncludeFileList;
  // The unit whose counts did not balance at its END (the Debug window shows it); nil when none.
  TModuleRecord* DebugModule = nullptr;
  // The last error reported.
  TReportedError LastReported;
  // The statement compiled last came from the Diagram window's inputs: an error reported at it carries
  // MessageText in front and is not selected in the editor.
  bool LastStatementGenerated = false;
  // An equation library is being loaded into the problem: set by the load for its whole length (the file
  // read and the compile). Its errors are not marked in the editor and its text changes are no edits.
  bool LoadingLibrary = false;
  // The unit the last calculation stopped in (its ProblemEquation names the equation it stopped at),
  // set by the solve when it ends; nil while none has ended, which reads as the main program.
  TModuleRecord* LastCalculationUnit = nullptr;
};

// ---- The compile state ---------------------------------------------------------------------------
// One run of CompileProgram. Offsets are 0-based offsets of the CR LF text in CompileBuffer. Each pass
// over the text starts from a fresh state that keeps only the request (the records of the problem and
// the fields up to Run).
struct TCompileState {
  explicit TCompileState(TProblemCompileRecords& records) : Records(&records) {}
  // The records of the problem being compiled (not owned).
  TProblemCompileRecords* Records;
  bool ShowCheckResult = false;      // show the check summary when the compile is a check
  bool SolveCommand = false;         // the compile is the first step of Solve or Min/Max
  bool RecompileAfterReset = false;  // a $REFERENCE directive changed a reference state
  bool CreatingParametricTable = false;  // the New Parametric Table command compiles (78 is no error)
  bool ImplicitCheck = false;  // a check that only brings variable information up to date (TCompileRequest)
  bool MinMaxSearch = false;   // the compile is the first step of a Min/Max search (TCompileRequest)
  bool CheckOnly = false;      // a check compile that leaves nothing to solve (TCompileRequest)
  bool LoadingLibrary = false;  // an equation library is being loaded (TCompileRequest)
  // The compile updates the Diagram window's inputs (TCompileRequest): no compiling window. The statement
  // reader clears it when it reads a line of the text with no diagram statement left in the queue.
  bool DiagramUpdateActive = false;
  bool Uncertainty = false;  // the compile is for an uncertainty propagation (TCompileRequest)
  std::int32_t Run = 0;  // the Parametric table run the compile checks the equations for (TCompileRequest)
  // The mode of the compile (TCompileRequest): whether it may show boxes and its window, and whether the
  // Diagram window's inputs take part.
  TRunMode Mode;
  // The same request with everything else at its start value (and a fresh set of working lists).
  TCompileState Fresh() const {
    TCompileState fresh(*Records);
    fresh.ShowCheckResult = ShowCheckResult;
    fresh.SolveCommand = SolveCommand;
    fresh.RecompileAfterReset = RecompileAfterReset;
    fresh.CreatingParametricTable = CreatingParametricTable;
    fresh.ImplicitCheck = ImplicitCheck;
    fresh.MinMaxSearch = MinMaxSearch;
    fresh.CheckOnly = CheckOnly;
    fresh.LoadingLibrary = LoadingLibrary;
    fresh.DiagramUpdateActive = DiagramUpdateActive;
    fresh.Uncertainty = Uncertainty;
    fresh.Run = Run;
    fresh.Mode = Mode;
    return fresh;
  }
  // The working lists of this compile (a copy of the state shares them).
  std::shared_ptr<TCompileWork> Work = std::make_shared<TCompileWork>();
  std::int32_t TextPos = 0;          // offset of the next physical line to read
  std::int32_t LineCount = 0;        // lines of the editor when the compile started
  TEditorView SavedView;             // the editor's view when the compile started
  // The rest of a line after a statement separator, read as the next statement, and its offsets.
  std::string PendingRest;
  std::int32_t PendingStart = 0;
  std::int32_t PendingEnd = 0;
  std::int32_t LastGoodStart = 0;    // StatementPosition of the last statement compiled without error
  // Block counter of the equations solved for one unknown while compiling (the next one gets one less).
  std::int32_t SolveCounter = 0;
  std::int32_t CommentDepth = 0;     // nesting depth of brace comments, or 1 inside a quoted comment
  std::int32_t CommentStart = 0;     // offset of the opening delimiter of the comment being read
  std::int32_t CommentEnd = 0;       // offset of its closing delimiter
  std::int32_t CommentOffset = 0;    // offset of the part being stripped within the statement
  bool Handled = false;              // a parser consumed the statement
  bool SolveDue = false;             // the compile left a problem for the after-compile solve
  bool IncludingLibrary = false;     // statements of an included library (.LIB) compile (no $COMMON)
  // Statements of an $INCLUDE file are being compiled: their equations are marked as included, their
  // lines are not counted and their new variables are hidden.
  bool CompilingInclude = false;
  // An equation of the main program has been compiled (queued statements are read from then on).
  bool MainEquationsStarted = false;
  // Units written in a bracketed comment ("[m]") and the line of the statement that carried it (0 when
  // none is waiting for its equation).
  std::string UnitsComment;
  std::int32_t UnitsCommentLine = 0;
  // Characters of the physical line last read (before comment removal); the driver advances TextPos by it.
  std::int32_t LineLength = 0;
  // Directive results of this compile for the steps after it.
  TResultsRequests Requests;
  // Tick counts (milliseconds) at the start and at the end of reading the text.
  std::uint32_t CompileStartTime = 0;
  std::uint32_t CompileEndTime = 0;
  // The degrees of freedom of the unit this compile's check summary was made for (0 while none was made).
  std::int32_t DegreesOfFreedom = 0;

  // The translator's modes and marks for the statement being compiled.
  std::uint8_t CommentState = 0;      // 0 outside comments, 1 inside a brace comment, 2 inside a quoted one
  std::int32_t TextShift = 0;         // offset between the prepared equation text and the statement as written
  bool TranslatingIf = false;         // generated IF and REPEAT statements compile (every label is accepted)
  std::int32_t RepeatCount = 0;       // REPEAT statements of the routine so far
  bool StringOutputArgument = false;  // a string output argument of a CALL is bound (a string may be assigned)
  bool InstanceNamesAllowed = false;  // names beginning with "@" (unit-variable instances) are legal
  // The property object and the Integral term made last for the equation being translated (both owned
  // by the equation).
  TPropertyObject* CurrentPropertyObject = nullptr;
  TIntegralTerm* CurrentIntegralTerm = nullptr;

  // The statement being compiled: 0-based offsets of its first and last character in the CR LF text,
  // and its 1-based line (the last physical line of a joined statement). Every new equation record
  // stores them, and errors are marked with them.
  std::int32_t StatementPosition = 0;
  std::int32_t StatementEnd = 0;
  std::int32_t CompileLineCount = 0;
  // Statements generated from the Diagram window's inputs, compiled as if they were lines of the text,
  // and whether the statement being compiled came from them.
  std::vector<std::string> StatementQueue;
  bool GeneratedStatement = Records->LastStatementGenerated;
  // A single expression is compiled: no record is kept or reused, nothing is evaluated at compile time.
  bool CompilingExpression = false;
  // The MODULE or SUBPROGRAM being compiled (0 outside units).
  std::int32_t CurrentModuleIndex = 0;
  // The unit whose variables and equations the statements being compiled use: MainModule for the main
  // program, the MODULE or SUBPROGRAM from its header to its END (EnterUnit changes it). A state made
  // outside a compile (a single statement compiled for a window) starts in the main program.
  TModuleRecord* Unit = MainModule;
  // The FUNCTION or PROCEDURE being compiled: its slot in RoutineTable (0 outside routines).
  std::int32_t CurrentRoutine = 0;
  // The equation record the statement being compiled fills with code (nil before the first statement and
  // after a routine or unit header; owned by its unit or routine, or by the working lists).
  TEquationRecord* CurrentEquation = nullptr;
  // Range notation X[1..3] is let through the subscript scanner: a CALL statement (or an equation made
  // from one) compiles; the arguments of a built-in call that takes arrays are read.
  bool CallStatementCompiling = false;
  bool ArrayRangeArguments = false;
  // In complex mode: the first name of the equation being compiled stands for its imaginary part alone
  // (the imaginary part of a CALL's output).
  bool ImaginaryPartOnly = false;

  // Sets ErrorNumber to id (with its parameter texts) at the text range start .. end (0-based offsets,
  // end inclusive), where the error is reported and selected.
  void SetErrorAt(TMessageId id, std::int32_t start, std::int32_t end, const std::string& p1 = {},
                  const std::string& p2 = {}, const std::string& p3 = {}, const std::string& p4 = {});
};

// Makes the unit the one the state compiles. A compile ends in the main program.
void EnterUnit(TCompileState& state, TModuleRecord* unit);

// ---- The text being compiled ---------------------------------------------------------------------
// The longest Equations text: MaxEquationsTextLength (core/compile_outcome.h).

// ---- Characters of the working text -------------------------------------------------------------
inline constexpr char ProtectedBlankChar = static_cast<char>(160);  // a blank inside quotes
inline constexpr char NegateChar = static_cast<char>(192);          // unary minus
inline constexpr char EndMarkChar = static_cast<char>(193);         // end of a prepared text
inline constexpr char SumSpliceChar = static_cast<char>(194);       // continue with the next SUM term
inline constexpr char UserCallChar = static_cast<char>(208);        // a user FUNCTION call
inline constexpr char RangeMarkChar = static_cast<char>(255);       // ".." of an array range
inline constexpr std::size_t MaxStatementLength = 253;             // a statement after comments are removed

// Byte offsets of the preferences that the compiler reads (TPreferences).
inline constexpr std::size_t PrefFunctionNameCase = 2;    // 0 as typed, 1 lower case, 2 upper case
inline constexpr std::size_t PrefUniformVariableCase = 3;
inline constexpr std::size_t PrefAllowEqualInRoutines = 5;
inline constexpr std::size_t PrefKeywordCase = 6;         // 0 as typed, 1 lower case, 2 upper case

// The position (1..12) of the character in the operator characters: end mark, ")", "(", the argument
// separator, "+", "-", "=", "*", "/", unary minus, "^", ":"; the code itself from 194 up; else 0.
inline std::int32_t OperatorClass(char c) {
  switch (c) {
    case EndMarkChar: return 1;
    case ')': return 2;
    case '(': return 3;
    case '+': return 5;
    case '-': return 6;
    case '=': return 7;
    case '*': return 8;
    case '/': return 9;
    case NegateChar: return 10;
    case '^': return 11;
    case ':': return 12;
    default: break;
  }
  if (c == ArgumentSeparator) return 4;
  const auto code = static_cast<unsigned char>(c);
  return code >= 194 ? code : 0;
}
// True for the characters that end a name: blank, = + - * / ^ ( ) { } , : ; [ ], unary minus, carriage
// return, the double quote and the locale's separators; in complex mode also the polar separator (when
// complexMode is set).
inline bool IsDelimiterChar(char c, bool complexMode = false) {
  switch (c) {
    case ' ': case '=': case '+': case '-': case '*': case '/': case '^': case '(': case ')':
    case '{': case '}': case ',': case ':': case ';': case '[': case ']': case NegateChar:
    case '\r': case '"':
      return true;
    default:
      break;
  }
  if (c == ArgumentSeparator || c == StatementSeparator) return true;
  return complexMode && c == PolarSeparator;
}
// True for the digits and the decimal separator.
inline bool IsDigitChar(char c) { return (c >= '0' && c <= '9') || c == DecimalSeparator; }
// True for A..Z and a..z.
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Upper and lower case of a Windows-1252 text.
std::string UpperText(const std::string& text);
std::string LowerText(const std::string& text);

}  // namespace qor
