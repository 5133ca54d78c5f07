/*
 * Turns the program text into statements and passes each one through the parsers.
 * AssembleStatement takes the next statement from the queue of generated ones or from the compile
 * buffer and joins lines that end in "&"; ProcessStatement hands a finished statement to
 * DispatchStatement, which splits it at a separator, strips its comments and offers it to the
 * parsers in a fixed order. What lies behind a separator waits in PendingRest for a further call
 * of DispatchStatement. Comment depth and kind stay in TCompileState between calls, so a comment
 * may open in one statement and close in a later one. Errors travel through the global ErrorNumber
 * and are reported with the text range held in StatementPosition and StatementEnd.
 */
#include "compiler/statement_reader.h"

#include <algorithm>
#include <fstream>

#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "compiler/compiling_window.h"
#include "core/message_ids.h"
#include "core/solver_interface.h"
#include "compiler/include_files.h"
#include "compiler/statement_hooks.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "platform/services.h"

namespace qor {

namespace {

// Copies the text outside comments to a new string, one delimiter per round. CommentState is 0
// outside comments, 1 in a brace comment and 2 in a quoted one; each kind ignores the marks of the
// other. Braces nest through CommentDepth, while a second quote closes. With record false no
// comment is stored, which lets StrippedLength use it for measuring.
void StripCommentsImpl(std::string& text, TCompileState& state, bool record) {
  // A text outside comments without a comment mark stays as it is.
  if (state.CommentDepth <= 0 &&
      std::none_of(text.begin(), text.end(), [](char c) { return c == '{' || c == '}' || c == '"'; }))
    return;
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t pos = 0;  // start of the rest still to be looked at
  while (pos < n) {
    // The first delimiter that counts in the rest, and its kind: 0 none, 1 opening, 2 closing.
    std::size_t q = pos;
    int kind = 0;
    for (; q < n; ++q) {
      const char c = text[q];
      if (state.CommentState != 2 && c == '{') {
        kind = 1;
        state.CommentState = 1;
        break;
      }
      if (state.CommentState != 2 && c == '}') {
        // A "}" closes only when a brace comment is open; a stray one gives kind 0 and stays in
        // the text.
        kind = state.CommentState == 1 ? 2 : 0;
        break;
      }
      if (state.CommentState != 1 && c == '"') {
        if (state.CommentDepth <= 0) {
          kind = 1;
          state.CommentState = 2;
        } else {
          kind = 2;
        }
        break;
      }
    }
    const auto p = static_cast<std::int32_t>(q - pos + 1);  // 1-based position within the rest
    if (state.CommentDepth <= 0) {
      if (kind == 1) {
        ++state.CommentDepth;
        // CommentOffset holds the characters consumed so far, so this is the buffer offset of the
        // opening mark. For "a{b}c" at position 10 the brace is found with p = 2, giving 10 + 2 -
        // 1 + 0 = 11.
        if (state.CommentDepth == 1) state.CommentStart = state.StatementPosition + p - 1 + state.CommentOffset;
        state.CommentOffset += p;
        out.append(text, pos, q - pos);
        pos = q + 1;
        continue;
      }
      out.append(text, pos, n - pos);  // no delimiter (or a "}" outside comments): the rest stays
      break;
    }
    // The comment runs on past this text: its rest is dropped, and the depth kept in the state
    // makes the next call start inside it.
    if (kind == 0) break;  // the rest is comment
    state.CommentOffset += p;
    pos = q + 1;
    if (kind == 1) {
      ++state.CommentDepth;
      continue;
    }
    --state.CommentDepth;
    if (state.CommentDepth == 0) {
      // Buffer offset of the closing mark. In "a{b}c" at position 10 CommentOffset is now 2 + 2 =
      // 4, giving 13. A comment begun in an earlier statement works too, as CommentStart was fixed
      // when it opened.
      state.CommentEnd = state.StatementPosition + state.CommentOffset - 1;
      // Generated statements have a negative position because they have no place in the buffer, so
      // their comments are not recorded.
      if (state.StatementPosition >= 0 && record) AddComment(state);
      // The reset must follow AddComment, which reads CommentState to recognise a quoted comment.
      state.CommentState = 0;
      // The offset is kept while another opening mark follows, since the position of the next
      // comment is counted from it.
      if (text.find_first_of("{\"", pos) == std::string::npos) state.CommentOffset = 0;
    }
  }
  text = std::move(out);
}

// May be null when there is no editor; each use in these functions tests for it.
TEquationEditor* Editor() { return CurrentNeighbours().Editor; }

void ReportLineError(TCompileState& state) {
  ErrorNumber = msg::EachLineLessCharacters;
  ReportEqnError(*state.Records, msg::EachLineLessCharacters, state.StatementPosition, state.StatementEnd, state.CompileLineCount);
}

// The characters a line counts for when lines are joined: a long line counts without its comments.
std::size_t JoinLength(const std::string& text, const TCompileState& state) {
  return text.size() > MaxStatementLength ? StrippedLength(text, state) : text.size();
}

// The next physical line of the text from TextPos (see ReadStatement).
void ReadPhysicalLine(std::string& text, TCompileState& state) {
  // LineLength leaves out the line break, which is why the callers advance TextPos by LineLength +
  // 2. At the end of the buffer the text is empty and the length 0, and a last line without a
  // break reaches to the end of the buffer.
  state.LineLength = 0;
  if (state.TextPos >= state.Work->CompileBufferLength || state.TextPos < 0) {
    text.clear();
    return;
  }
  const auto from = static_cast<std::size_t>(state.TextPos);
  std::size_t end = state.Work->CompileBuffer.find("\r\n", from);
  if (end == std::string::npos) end = state.Work->CompileBuffer.size();
  const std::size_t n = end - from;
  state.LineLength = static_cast<std::int32_t>(n);
  text.assign(state.Work->CompileBuffer, from, n);
  if (n <= MaxStatementLength) return;
  // A long line is accepted when its comments bring it down to the limit; they are removed when the
  // statement is dispatched, with the offsets of the text.
  const std::int32_t saved = state.StatementPosition;
  state.StatementPosition = state.TextPos;
  const std::size_t stripped = StrippedLength(text, state);
  state.StatementPosition = saved;
  if (stripped > MaxStatementLength) {
    ErrorNumber = msg::EachLineLessCharacters;
    // Marks the first MaxStatementLength characters of the line as the faulty range.
    // AssembleStatement then sees the error and reports it with these values.
    state.StatementPosition = state.TextPos;
    state.StatementEnd = state.StatementPosition + static_cast<std::int32_t>(MaxStatementLength);
    if (TEquationEditor* editor = Editor()) state.CompileLineCount = editor->LineFromChar(state.TextPos) + 1;
    text.clear();
  }
}

// Removes the front entry of the queue; an empty queue gives an empty text.
void ReadQueued(std::string& text, TCompileState& state) {
  text.clear();
  if (state.StatementQueue.empty()) return;
  text = state.StatementQueue.front();
  state.StatementQueue.erase(state.StatementQueue.begin());
}

// Sets line n's entry of the editor's line table and fills the negative entries before it.
void StoreLineEntry(std::int32_t line, std::int32_t value) {
  TEquationEditor* editor = Editor();
  if (editor == nullptr || line < 0) return;
  std::vector<std::int32_t>& table = editor->LineStarts();
  if (static_cast<std::size_t>(line) >= table.size()) table.resize(static_cast<std::size_t>(line) + 1, 0);
  table[static_cast<std::size_t>(line)] = value;
  // The walk back stops at the first entry that is not negative and never touches entry 0.
  for (std::int32_t k = line - 1; k >= 1 && table[static_cast<std::size_t>(k)] < 0; --k)
    table[static_cast<std::size_t>(k)] = value;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------------

void ReadStatement(bool& fromQueue, std::string& text, TCompileState& state) {
  fromQueue = false;
  state.LineLength = 0;
  // Generated statements go ahead of the text, but only once the main equations have started and
  // outside a module; until then they wait in the queue.
  if (!state.StatementQueue.empty() && state.MainEquationsStarted && state.CurrentModuleIndex == 0) {
    ReadQueued(text, state);
    fromQueue = true;
    return;
  }
  ReadPhysicalLine(text, state);
}

// Stop means an error was already reported, Skip that there is nothing to compile. The end of the
// buffer also gives Skip, so the result alone does not tell it from an empty line.
TAssembly AssembleStatement(TCompileState& state, std::string& statement) {
  bool fromQueue = false;
  ReadStatement(fromQueue, statement, state);
  state.GeneratedStatement = fromQueue;
  if (HasError()) {
    ReportLineError(state);
    return TAssembly::Stop;
  }
  if (statement.empty()) {
    if (!fromQueue) state.TextPos += state.LineLength + 2;
    return TAssembly::Skip;
  }
  TEquationEditor* editor = Editor();
  if (!fromQueue) {
    state.StatementPosition = state.TextPos;
    // This line number counts from 0; DispatchStatement adds the 1 later.
    state.CompileLineCount = editor != nullptr ? editor->LineFromChar(state.TextPos) : 0;
    state.TextPos += state.LineLength + 2;
    // TextPos already stands behind the line break, so the entry of a line holds the offset where
    // the following line starts.
    StoreLineEntry(state.CompileLineCount, state.TextPos);
    if (state.DiagramUpdateActive && state.StatementQueue.empty()) state.DiagramUpdateActive = false;
  }
  std::size_t length = JoinLength(statement, state);
  // Only an "&" that is the very last character joins; a blank after it ends the statement.
  while (!statement.empty() && statement.back() == '&') {
    statement.pop_back();
    ++state.CompileLineCount;
    std::string next;
    // A continued statement stays with its source: a queued one takes its next part from the
    // queue, a line of the text from the buffer.
    if (fromQueue) {
      ReadQueued(next, state);
    } else {
      ReadPhysicalLine(next, state);
      if (HasError()) {
        ReportLineError(state);
        return TAssembly::Stop;
      }
    }
    const std::size_t nextLength = JoinLength(next, state);
    if (length + nextLength > MaxStatementLength) {
      // TextPos still points at the line that did not fit, so the reported range runs to the end
      // of that line.
      if (!fromQueue) state.StatementEnd = state.TextPos + state.LineLength;
      ReportLineError(state);
      return TAssembly::Stop;
    }
    if (!fromQueue) {
      state.TextPos += state.LineLength + 2;
      StoreLineEntry(state.CompileLineCount, state.TextPos);
    }
    statement += next;
    // Takes off the "&" that length still counted: a line of 6 characters with its mark and a next
    // line of 4 make 9.
    length = length - 1 + nextLength;
  }
  state.StatementEnd = state.StatementPosition + static_cast<std::int32_t>(statement.size());
  return TAssembly::Statement;
}

// ---- Dispatch ------------------------------------------------------------------------------------

std::size_t FindStatementSeparator(std::string& text) {
  if (DecimalSeparator != ',') {
    const std::size_t at = text.find(StatementSeparator);
    return at == std::string::npos ? 0 : at + 1;
  }
  const std::string upper = UpperText(TrimBlanks(text));
  // Colons in these statements are left alone, so such a line is never split when the decimal
  // separator is a comma.
  if (upper.rfind("CALL", 0) == 0 || upper.rfind("PROCEDURE", 0) == 0 || upper.rfind("MODULE", 0) == 0) return 0;
  // The comparison starts at index 1 to step over the character in front of the directive's
  // keyword.
  const bool integralTable = UpperText(text).compare(1, 13, "INTEGRALTABLE") == 0;
  bool quote = false;
  bool digitsOnly = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quote = !quote;
    if (c != ':' || quote) {
      if (!IsDigitChar(c)) digitsOnly = false;
      continue;
    }
    if (digitsOnly || integralTable) continue;
    // A colon at the end separates nothing, so it is removed from the caller's text and the
    // statement stays whole.
    if (i + 1 == text.size()) {
      text.pop_back();
      return 0;
    }
    if (text[i + 1] == '=') continue;
    return i + 1;
  }
  return 0;
}

// Characters are replaced and never removed, so offsets into the text still agree with the compile
// buffer.
void BlankControlChars(std::string& text) {
  // Every tab and NUL, the first line feed and the first Ctrl-Z become blanks.
  bool lineFeed = false, ctrlZ = false;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) > 0x1A) continue;
    if (c == '\t' || c == '\0') {
      c = ' ';
    } else if (c == '\n' && !lineFeed) {
      c = ' ';
      lineFeed = true;
    } else if (c == '\x1A' && !ctrlZ) {
      c = ' ';
      ctrlZ = true;
    }
  }
}

void StripComments(std::string& text, TCompileState& state) { StripCommentsImpl(text, state, true); }

// Works on copies of the text and the state, so measuring neither moves the comment state nor
// records a comment. It starts from the current depth: a line wholly inside an open comment
// measures 0.
std::size_t StrippedLength(const std::string& text, const TCompileState& state) {
  TCompileState copy = state;
  std::string stripped = text;
  StripCommentsImpl(stripped, copy, false);
  return stripped.size();
}

// CommentStart and CommentEnd are the offsets of the two marks. The item stores the range from
// behind the opening mark up to the closing one: marks at 11 and 13 give 12 to 13, one character.
void AddComment(TCompileState& state) {
  const std::int32_t start = state.CommentStart;
  const std::int32_t end = state.CommentEnd;
  // An empty comment, whose marks are neighbours, is not stored.
  if (start + 1 >= end) return;
  // Comments of libraries and include files are only searched for units; they get no entry in
  // CommentList and no styling.
  if (state.LoadingLibrary || state.CompilingInclude) {
    ReadUnitsComment(start + 1, end, state);
    return;
  }
  TCommentItem item;
  item.StartOffset = start + 1;
  item.EndOffset = end;
  const auto first = static_cast<std::size_t>(item.StartOffset);
  item.BangMark = first < state.Work->CompileBuffer.size() && state.Work->CompileBuffer[first] == '!' ? 1 : 0;
  if (!state.GeneratedStatement)
    if (TEquationEditor* editor = Editor()) editor->StyleComment(item.StartOffset, item.EndOffset, item.BangMark);
  ReadUnitsComment(item.StartOffset, item.EndOffset, state);
  // Only quoted comments have a placement; the checksum finds the same comment in the previous
  // list so that it keeps its place.
  if (state.CommentState == 2) {
    item.Kind = 1;
    item.Checksum = CommentChecksum(item.StartOffset, item.EndOffset, state);
    MatchPreviousComment(item.StartOffset, item.EndOffset, item.Checksum, item.PlacedX, item.PlacedY);
  }
  CommentList.push_back(item);
}

// Takes the units from a comment that begins with "[": "[kg]" gives "kg", cut to MaxNameLength.
// The "[" must be the first character and the "]" must lie inside the comment; otherwise the
// earlier UnitsComment stays as it was. The line is stored with it to tell where the units were
// given.
void ReadUnitsComment(std::int32_t start, std::int32_t end, TCompileState& state) {
  if (start < 0 || end <= start) return;
  const auto from = static_cast<std::size_t>(start);
  const std::size_t to = std::min(static_cast<std::size_t>(end), state.Work->CompileBuffer.size());
  if (from >= to || state.Work->CompileBuffer[from] != '[') return;
  const std::size_t close = state.Work->CompileBuffer.find(']', from + 1);
  if (close == std::string::npos || close >= to) return;
  const std::size_t length = std::min<std::size_t>(close - from - 1, 500);
  state.UnitsComment = state.Work->CompileBuffer.substr(from + 1, std::min<std::size_t>(length, MaxNameLength));
  state.UnitsCommentLine = state.CompileLineCount;
}

// Sum of the bytes from start up to and including end, which takes in the closing mark: "ab" with
// its closing quote gives 97 + 98 + 34 = 229. The order of characters does not count, so "ba"
// gives the same sum.
std::int32_t CommentChecksum(std::int32_t start, std::int32_t end, TCompileState& state) {
  std::uint32_t sum = 0;
  if (start < 0) start = 0;
  for (std::int32_t i = start; i <= end && static_cast<std::size_t>(i) < state.Work->CompileBuffer.size(); ++i)
    sum += static_cast<unsigned char>(state.Work->CompileBuffer[static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(sum);
}

// Length and checksum must both agree. The old entry's checksum is set to 0 once used, so two
// equal comments take two different old places in list order. Without a match x and y keep their
// values.
bool MatchPreviousComment(std::int32_t start, std::int32_t end, std::int32_t checksum, std::int32_t& x,
                          std::int32_t& y) {
  for (TCommentItem& old : PreviousComments) {
    if (old.Checksum != checksum || old.Checksum == 0 || old.EndOffset - old.StartOffset != end - start) continue;
    x = old.PlacedX;
    y = old.PlacedY;
    old.Checksum = 0;
    return true;
  }
  return false;
}

void DispatchStatement(std::string& text, TCompileState& state) {
  const std::size_t p = FindStatementSeparator(text);
  // While PendingRest is filled, the text is the remainder of a line already counted. A caller
  // must therefore leave PendingRest as it is when it passes that remainder in.
  if (state.PendingRest.empty() && !state.CompilingInclude) ++state.CompileLineCount;
  if (p > 0) {
    state.PendingRest = text.substr(p);
    text.resize(p - 1);
    // With StatementPosition 100 and p = 8 the separator is at 107: this statement ends there and
    // the rest starts at 108.
    state.PendingStart = state.StatementPosition + static_cast<std::int32_t>(p);
    state.PendingEnd = state.StatementEnd;
    state.StatementEnd = state.StatementPosition + static_cast<std::int32_t>(p) - 1;
  } else {
    state.PendingRest.clear();
  }
  state.TextShift = 0;
  BlankControlChars(text);
  // Offsets count from the start of this statement, so the count begins anew even when a comment
  // is still open.
  state.CommentOffset = 0;
  const std::string original = text;
  StripComments(text, state);
  // When a split-off statement begins with a quoted comment, its start is moved on by the number
  // of characters stripped.
  if (p > 0 && text.size() < original.size()) {
    const std::string trimmed = TrimBlanks(original);
    if (!trimmed.empty() && trimmed[0] == '"')
      state.StatementPosition += static_cast<std::int32_t>(original.size() - text.size());
  }
  text = TrimBlanks(text);
  if (ErrorNumber == 0 && text.size() > MaxStatementLength) ErrorNumber = msg::EachLineLessCharacters;

  if (ErrorNumber == 0 && !text.empty()) {
    try {
      if (Compiling().Shown()) Compiling().Update(state.CompileLineCount);
      state.Handled = false;
      // The order matters: each parser sees the statement only if those before it left it
      // unhandled and without error. Module headers are tried only outside routines, IF blocks
      // only inside a routine or module, and the translator takes what is left.
      if (ErrorNumber == 0) ParseDirective(text, state.Handled, state);
      if (ErrorNumber == 0 && !state.Handled) ParseProcedureHeader(text, state.Handled, state);
      if (ErrorNumber == 0 && !state.Handled) ParseFunctionHeader(text, state.Handled, state);
      if (ErrorNumber == 0 && !state.Handled && state.CurrentRoutine == 0) ParseModuleHeader(text, state.Handled, state);
      if (state.CurrentRoutine + state.CurrentModuleIndex > 0 && ErrorNumber == 0 && !state.Handled) {
        ParseCommonStatement(text, state.Handled, state);
        if (!state.Handled) ParseIfStatement(text, state.Handled, state);
      }
      bool translated = false;
      std::string copy;
      if (!state.Handled && ErrorNumber == 0 && !ExpandDuplicate(text, state)) {
        // The translator may change its argument, and complex mode needs the statement again
        // below.
        copy = text;
        TranslateStatement(text, MaxTextLength, state.StatementPosition, state.CompileLineCount, state.StatementEnd, state);
        translated = true;
      }
      TEquationRecord* const compiled = state.CurrentEquation;
      if (state.GeneratedStatement && compiled != nullptr && ErrorNumber == 0) compiled->FromInclude = 1;
      platform::Services& services = platform::CurrentServices();
      const bool controlDown = services.keyDown && services.keyDown(platform::Key::Control);
      // An equation of the main program with a single unknown is solved right away, unless it
      // already is or the Control key is held down.
      if (ErrorNumber == 0 && state.CurrentRoutine == 0 && state.CurrentModuleIndex == 0 && compiled != nullptr &&
          state.Unit != nullptr &&
          compiled->SolvedAtCompile == 0 && compiled->OneUnknownEligible != 0 && !controlDown) {
        bool solved = false;
        // The solver gets its own cursor: the state's CurrentEquation stays the record just compiled.
        TEquationRecord* cursor = compiled;
        SolverInterface().SolveOneUnknownEquation(*state.Unit, cursor, solved, state.SolveCounter, false,
                                                  state.Uncertainty, state.Run, state.Mode);
        // A failed attempt is no error of the compile; Esc pressed during it, or a routine that did not
        // return within the time limit, ends the compile.
        if (ErrorNumber != 0 && ErrorNumber != msg::CalculationsCancelledUser && ErrorNumber != msg::MaximumTimeSpecifiedStop) {
          ErrorNumber = 0;
          MessageHelpContext = 0;
        }
      }
      if (translated && state.Unit != nullptr && state.Unit->ComplexMode != 0 && ErrorNumber == 0 &&
          state.CurrentRoutine == 0 && state.CurrentEquation != nullptr && state.CurrentEquation->ComplexPart == 0) {
        if (state.CurrentEquation->LhsIsRealPart != 0) {
          // the real part stands alone
        } else if (state.CurrentEquation->LhsIsImagPart != 0) {
          state.CurrentEquation->ComplexPart = 1;
        } else {
          // In complex mode an equation that names neither part is translated twice: the first
          // pass leaves ComplexPart 0, the second sets it to 1. The line of the first equation is
          // passed on so that both belong to the same source line.
          TranslateStatement(copy, MaxTextLength, state.StatementPosition, state.CurrentEquation->Line,
                             state.StatementEnd, state);
          if (ErrorNumber == 0 && state.CurrentEquation != nullptr) state.CurrentEquation->ComplexPart = 1;
        }
      }
    } catch (...) {
      // No exception leaves the parsers; one that set no error number is reported as lack of
      // memory.
      RateLimitedBeep();
      if (ErrorNumber == 0) ErrorNumber = msg::NotEnoughMemoryComplete;
    }
  }
  // While a parametric table is being created this error is forgiven, and the equation's text is
  // emptied.
  if (state.CreatingParametricTable && ErrorNumber == msg::LastArgumentTablevalueFunction) {
    ErrorNumber = 0;
    if (state.CurrentEquation != nullptr) state.CurrentEquation->Text.clear();
  }
  if (ErrorNumber == 0) {
    state.LastGoodStart = state.StatementPosition;
  } else if (ErrorNumber == msg::MissingUserFunctionImproper && state.LoadingLibrary) {
    // A library may refer to a function that is missing, so loading goes on without a report.
    ErrorNumber = 0;
  } else if (ErrorNumber < 0) {
    // Negative numbers end the statement without a message.
    ErrorNumber = 0;
    MessageHelpContext = 0;
  } else {
    // A generated statement has no place in the text, so the range is set to 0 and the message
    // shows the statement itself.
    if (state.GeneratedStatement) {
      MessageText = ("Diagram input error: " + text).substr(0, MaxTextLength);
      state.StatementPosition = 0;
      state.StatementEnd = 0;
    }
    ReportCompileError(state);
    state.LastGoodStart = state.StatementPosition;
  }
}

// Statements from the text go straight to dispatch. A generated one gets position -1, and if it is
// an $INCLUDE its file is read here, line by line, with GeneratedStatement still set for each
// line.
void ProcessStatement(std::string& text, std::size_t /*maxLength*/, TCompileState& state) {
  if (!state.GeneratedStatement) {
    DispatchStatement(text, state);
    return;
  }
  state.StatementPosition = -1;
  state.StatementEnd = -1;
  if (UpperText(text).find("$INCLUDE ") == std::string::npos) {
    DispatchStatement(text, state);
    return;
  }
  // "$INCLUDE " has 9 characters; what follows, without leading blanks, is the file name.
  std::string name = text.size() > 9 ? text.substr(9) : std::string();
  name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
  std::string path;
  if (!FindFileOnPath(name, &path)) {
    MessageText = MessageTextOf(msg::DiagramInputError);
    SetError(msg::FileNotFound, name + MessageTextOf(msg::ReferencedIncludeStatement));
    ReportCompileError(state);
    return;
  }
  // The extension is checked in any case of letters, and only after the file was found, so a
  // missing file gives the file message first.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || UpperText(name.substr(dot)) != ".TXT") {
    MessageText = MessageTextOf(msg::DiagramInputError);
    SetError(msg::OnlyTXTFilesSpecified, text);
    ReportCompileError(state);
    return;
  }
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (NoError() && std::getline(file, line)) {
    // The file is opened in binary mode, so getline leaves the carriage return of a CRLF line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    state.PendingRest.clear();
    DispatchStatement(line, state);
    // the rest of a line after a separator is compiled before the next line
    while (NoError() && !state.PendingRest.empty()) {
      // A copy is needed because DispatchStatement overwrites PendingRest while it works on the
      // text passed by reference.
      std::string rest = state.PendingRest;
      DispatchStatement(rest, state);
    }
  }
}

}  // namespace qor
