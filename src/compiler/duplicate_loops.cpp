/*
 * Collects the statements between DUPLICATE and END and, when the outermost END arrives, compiles
 * them once per index value. ExpandDuplicate fills a chain of nested loops in
 * state.Work->DuplicateLoops, outermost first, and then hands it to RunDuplicateLoop, which walks
 * the chain recursively by level. For each body statement the index names are replaced by the
 * loops' Current values and the result goes through the ordinary statement translation. The chain
 * is shared state: Low, High and Current must be set before a substitution, and it is emptied
 * after the run. Errors travel in the global ErrorNumber, so callers test it after each step.
 */
#include "compiler/duplicate_loops.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/builtin_calls.h"
#include "compiler/compile_state.h"
#include "compiler/routine_headers.h"
#include "compiler/routine_state.h"
#include "core/message_ids.h"
#include "core/solver_interface.h"
#include "compiler/statement_hooks.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "core/text_helpers.h"

namespace qor {

namespace {

constexpr std::int32_t HelpDuplicate = 102;
// Longest text accepted after the index values have been put in.
constexpr std::size_t MaxDuplicateText = 252;

// Here after is the position just past a matched index name. A range such as "i..5" ends the name
// at the two dots; a single dot does so only if IsDelimiterChar accepts it.
bool EndsIndexName(const std::string& text, std::size_t after) {
  return after >= text.size() || IsDelimiterChar(text[after]) ||
         (after + 1 < text.size() && text[after] == '.' && text[after + 1] == '.');
}

// Rejects an index that is no valid variable name or that an open loop already uses, whatever its
// case. With two loops of the same name, substitution would give every occurrence the outer loop's
// value.
void CheckDuplicateIndexName(const std::string& name, TCompileState& state) {
  std::string checked = name;
  // The check gets a copy, so the message below shows the name as written.
  CheckVariableName(checked, state);
  if (ErrorNumber != 0) return;
  const std::string upper = UpperText(name);
  for (const TOpenDuplicate& loop : state.Work->DuplicateLoops)
    if (UpperText(loop.IndexName) == upper) {
      SetError(msg::VariableCurrentlyUsedIndex, name, name, "Duplicate statement");
      return;
    }
}

// The index of a SUM or PRODUCT in a body statement may not be the index of a loop of the chain: the
// loop's value would replace it in the statement before the SUM is read. Checked on the statement as
// written; message 224 names the index (upper case) and the function.
void CheckSumIndexNames(const std::string& text, TCompileState& state) {
  const std::string upper = UpperText(text);
  for (const char* function : {"SUM", "PRODUCT"}) {
    const std::size_t length = std::char_traits<char>::length(function);
    for (std::size_t at = upper.find(function); at != std::string::npos; at = upper.find(function, at + 1)) {
      // Only a whole word counts: "MYSUM(" is passed over here, and "SUMMARY(" fails the
      // parenthesis test below.
      if (at > 0 && !IsDelimiterChar(text[at - 1])) continue;
      // Not inside a string constant.
      if (std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\'') % 2 != 0) continue;
      std::size_t open = at + length;
      while (open < text.size() && text[open] == ' ') ++open;
      if (open >= text.size() || text[open] != '(') continue;
      // The second argument at the call's own depth, up to its "=".
      int depth = 0;
      bool quoted = false;
      std::size_t second = std::string::npos;
      // With a comma as separator, SUM(a[i,k],k=1,5) is read so: "(" gives depth 1 and "[" depth
      // 2, so the comma in the subscripts is passed over; the next one, at depth 1, starts the
      // second argument, and the "=" ends it, leaving "k".
      for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') {
          if (--depth == 0) break;
        }
        if (depth == 1 && c == ArgumentSeparator) {
          // A second separator at this depth before any "=" means the second argument names no
          // index, so the call is left alone.
          if (second != std::string::npos) break;
          second = i + 1;
        } else if (depth == 1 && c == '=' && second != std::string::npos) {
          // Both names pass through UpperName30, so they are compared in the same case and form.
          const std::string index = UpperName30(TrimBlanks(std::string_view(text).substr(second, i - second)));
          for (const TOpenDuplicate& loop : state.Work->DuplicateLoops)
            if (!index.empty() && UpperName30(loop.IndexName) == index) {
              SetError(msg::VariableCurrentlyUsedIndex, index, index, std::string(function) + " function");
              MessageHelpContext = HelpDuplicate;
              return;
            }
          break;
        }
      }
    }
  }
}

// The bound text with the enclosing loops' indices replaced, evaluated as an integer expression.
std::int32_t EvaluateDuplicateBound(std::size_t level, std::string text, bool& ok, TCompileState& state) {
  ok = false;
  if (level > 0) {
    // Only the enclosing loops have values; the loops from `level` on are not running yet.
    std::vector<TOpenDuplicate> inner(state.Work->DuplicateLoops.begin() + static_cast<std::ptrdiff_t>(level), state.Work->DuplicateLoops.end());
    state.Work->DuplicateLoops.resize(level);
    SubstituteDuplicateIndices(0, text, state);
    // The loops go back before the error test, so the chain is complete on failure too. Their
    // elements have been rebuilt, so a reference to a loop from this level on does not survive the
    // call.
    for (TOpenDuplicate& loop : inner) state.Work->DuplicateLoops.push_back(std::move(loop));
    if (ErrorNumber != 0) return 0;
  }
  const std::int32_t value = EvaluateBound(text, "DUPLICATE", state);
  if (ErrorNumber != 0) return 0;
  ok = true;
  return value;
}

// The statement as written, for the windows that show equations with their loops: compiled once more
// as a single expression, in a unit of its own, so that the index names and the unsubstituted names
// never enter the problem's variable table (nor a routine's locals); the names of that unit come back in
// names. A statement of a function or procedure is compiled there as an equation (its ":=" read as "="),
// and the windows show it with the routine's assignment sign. A CALL, or a statement that does not compile
// that way (a routine's IF, label or GOTO), is kept as its text only (no code).
std::unique_ptr<TEquationRecord> CompileTemplate(const TDuplicateStatement& statement, TCompileState& state,
                                                 std::vector<std::string>& names) {
  names.clear();
  const auto textOnly = [&statement] {
    auto kept = std::make_unique<TEquationRecord>();
    kept->Text = statement.Text;
    kept->TextStart = statement.Position;
    kept->TextEnd = statement.End;
    kept->Line = statement.Line;
    return kept;
  };
  const std::string upper = UpperText(TrimBlanksAndTabs(statement.Text));
  // CALL must be a whole word: "CALLED=1" is still compiled as an equation.
  const bool call = upper.rfind("CALL", 0) == 0 && (upper.size() == 4 || !(std::isalnum(static_cast<unsigned char>(upper[4])) || upper[4] == '_'));
  if (state.Unit == nullptr || call) return textOnly();
  std::unique_ptr<TModuleRecord> scratch = NewDetachedUnit(state.Unit->ComplexMode);
  // Translation writes to all of these fields, so they are saved here and put back below on
  // success and failure alike.
  const std::int32_t routine = state.CurrentRoutine;
  const bool mainStarted = state.MainEquationsStarted;
  TModuleRecord* const unit = state.Unit;
  TEquationRecord* const current = state.CurrentEquation;
  const bool compilingExpression = state.CompilingExpression;
  const auto position = state.StatementPosition;
  const auto end = state.StatementEnd;
  const auto line = state.CompileLineCount;
  std::unique_ptr<TEquationRecord> keptExpression = std::move(state.Work->CompiledExpressionRecord);
  state.Unit = scratch.get();
  // With this set, NewEquationRecord leaves its record in CompiledExpressionRecord, takes none
  // from the previous compile and does not link it into the unit's equations.
  state.CompilingExpression = true;
  std::string text = statement.Text;
  if (routine != 0) {
    const std::size_t assign = text.find(":=");
    // Drops only the colon, so "x:=3" becomes "x=3".
    if (assign != std::string::npos) text.erase(assign, 1);
    state.CurrentRoutine = 0;
  }
  TranslateStatement(text, MaxTextLength, statement.Position, statement.Line, statement.End, state);
  state.CurrentRoutine = routine;
  // With CurrentRoutine at 0, NewEquationRecord may have set this flag although only a routine's
  // statement was being compiled.
  state.MainEquationsStarted = mainStarted;
  std::unique_ptr<TEquationRecord> compiled = std::move(state.Work->CompiledExpressionRecord);
  // The outcome must be read before ErrorNumber is cleared.
  const bool ok = ErrorNumber == 0 && compiled != nullptr && compiled->CodeCount > 0;
  // A template that does not compile is no error of the problem: the statement itself compiled.
  ErrorNumber = 0;
  MessageHelpContext = 0;
  state.Work->CompiledExpressionRecord = std::move(keptExpression);
  state.Unit = unit;
  state.CurrentEquation = current;
  state.CompilingExpression = compilingExpression;
  state.StatementPosition = position;
  state.StatementEnd = end;
  state.CompileLineCount = line;
  if (!ok) return textOnly();
  // Variables count from 1, so slot 0 stays empty and a variable's number is its index here. The
  // names are copied because the scratch unit ends with this function.
  names.assign(static_cast<std::size_t>(scratch->VariableCount) + 1, std::string());
  for (std::int32_t k = 1; k <= scratch->VariableCount; ++k)
    if (const TVariableInfo* v = scratch->Variable(k)) names[static_cast<std::size_t>(k)] = v->Name;
  compiled->Next.reset();
  compiled->Text = statement.Text;
  compiled->TextStart = statement.Position;
  compiled->TextEnd = statement.End;
  compiled->Line = statement.Line;
  return compiled;
}

// Compiles one body statement for the current index values. Each resulting equation is flagged as
// part of a loop, and on the first pass one record also gets the loop description.
void CompileBodyStatement(std::size_t level, const TDuplicateStatement& statement, TCompileState& state) {
  std::string text = statement.Text;
  // The statement as written and the chain's indices are those of every pass: checked on the first.
  if (IsFirstPass(0, state)) {
    CheckSumIndexNames(text, state);
    if (ErrorNumber != 0) return;
  }
  const bool firstPass = SubstituteDuplicateIndices(0, text, state);
  // Set before the error test, so that a text grown too long is reported at this statement.
  state.StatementPosition = statement.Position;
  state.StatementEnd = statement.End;
  state.CompileLineCount = statement.Line;
  if (ErrorNumber != 0) return;
  bool handled = false;
  if (state.CurrentRoutine > 0) {
    ParseIfStatement(text, handled, state);
    if (ErrorNumber != 0) return;
    if (handled) {
      // An IF statement returns before any loop description is made; its record is flagged only on
      // the passes after the first.
      if (!firstPass && state.CurrentEquation != nullptr) state.CurrentEquation->DuplicateFlag = 1;
      return;
    }
  }
  // A statement that makes no record leaves CurrentEquation as it was; the comparison detects that
  // and ends the work here.
  TEquationRecord* before = state.CurrentEquation;
  // Translation changes its text in place, and complex mode may need the substituted text a second
  // time.
  const std::string substituted = text;
  TranslateStatement(text, MaxTextLength, statement.Position, statement.Line, statement.End, state);
  TEquationRecord* record = state.CurrentEquation != before ? state.CurrentEquation : nullptr;
  if (ErrorNumber != 0 || AbortRequested || record == nullptr) return;
  record->TextStart = statement.Position;
  record->TextEnd = statement.End;
  record->Line = statement.Line;
  const bool mainProgram = state.CurrentRoutine == 0 && state.CurrentModuleIndex == 0;
  if (mainProgram && state.Unit != nullptr && record->SolvedAtCompile == 0 && record->OneUnknownEligible != 0) {
    bool solved = false;
    // The solver gets its own pointer, so record still names this equation afterwards.
    TEquationRecord* cursor = record;
    SolverInterface().SolveOneUnknownEquation(*state.Unit, cursor, solved, state.SolveCounter, false, state.Uncertainty,
                                              state.Run, state.Mode);
    if (ErrorNumber != 0) {
      // A failed attempt to solve the equation now is no error of the statement; the equation
      // simply remains.
      ErrorNumber = 0;
      MessageHelpContext = 0;
    }
  }
  if (mainProgram && state.Unit != nullptr && state.Unit->ComplexMode != 0 && record->ComplexPart == 0) {
    // Flagged here already, because record may move on to a second equation below. In complex mode
    // a statement is compiled twice, the second record being marked ComplexPart 1, unless its left
    // side is only a real or only an imaginary part.
    record->DuplicateFlag = 1;
    if (record->LhsIsImagPart != 0) {
      record->ComplexPart = 1;
    } else if (record->LhsIsRealPart == 0) {
      std::string again = substituted;
      TranslateStatement(again, MaxTextLength, statement.Position, statement.Line, statement.End, state);
      if (ErrorNumber != 0) return;
      record = state.CurrentEquation;
      if (record != nullptr) record->ComplexPart = 1;
    }
  }
  if (record == nullptr) return;
  record->DuplicateFlag = 1;
  // The record may come from the previous compile and must not keep an earlier description.
  record->DuplicateInfo.reset();
  if (!firstPass) return;
  auto info = std::make_unique<TDuplicateInfo>();
  info->Template = CompileTemplate(statement, state, info->TemplateNames);
  // The loops that repeat the statement: its own and those around it, not the loops nested after it
  // in the same body.
  const std::size_t enclosing = std::min(level + 1, state.Work->DuplicateLoops.size());
  for (std::size_t k = 0; k < enclosing; ++k) {
    const TOpenDuplicate& loop = state.Work->DuplicateLoops[k];
    // IndexOccurs still holds what the substitution of this statement found.
    info->Loops.push_back({loop.IndexName, loop.LowText, loop.HighText, static_cast<std::uint8_t>(loop.IndexOccurs)});
  }
  record->DuplicateInfo = std::move(info);
}

// Bounds are evaluated on each entry, so an inner bound may use an outer index: with i=1,3 and
// j=1,i the inner body runs 1 + 2 + 3 = 6 times. If low exceeds high, the body is not compiled and
// no error is set.
void RunDuplicateLoop(std::size_t level, TCompileState& state) {
  if (level >= state.Work->DuplicateLoops.size()) return;
  bool ok = false;
  const std::int32_t low = EvaluateDuplicateBound(level, state.Work->DuplicateLoops[level].LowText, ok, state);
  std::int32_t high = 0;
  if (ok) high = EvaluateDuplicateBound(level, state.Work->DuplicateLoops[level].HighText, ok, state);
  if (!ok) {
    // A bad bound is reported at the DUPLICATE statement, not at the END that started the run.
    state.StatementPosition = state.Work->DuplicateLoops[level].Position;
    state.StatementEnd = state.Work->DuplicateLoops[level].End;
    state.CompileLineCount = state.Work->DuplicateLoops[level].Line;
    return;
  }
  state.Work->DuplicateLoops[level].Low = low;
  state.Work->DuplicateLoops[level].High = high;
  // The 64-bit counter lets the loop end even when high is the largest 32-bit value.
  for (std::int64_t i = low; i <= high && ErrorNumber == 0 && !AbortRequested; ++i) {
    CheckAbort();
    state.Work->DuplicateLoops[level].Current = static_cast<std::int32_t>(i);
    const std::size_t count = state.Work->DuplicateLoops[level].Body.size();
    for (std::size_t b = 0; b < count && ErrorNumber == 0 && !AbortRequested; ++b) {
      const TDuplicateStatement statement = state.Work->DuplicateLoops[level].Body[b];
      // This text marks where the nested loop stands in the body. A body holds at most one, so it
      // is always the next level.
      if (statement.Text == "DUPLICATE") {
        RunDuplicateLoop(level + 1, state);
        // Puts the inner index back to its start for the statements after the nested loop. If j
        // had run from 1 to 3 and stayed at 3, IsFirstPass would be false for them even at the
        // first i, and they would get no description.
        if (level + 1 < state.Work->DuplicateLoops.size()) state.Work->DuplicateLoops[level + 1].Current = state.Work->DuplicateLoops[level + 1].Low;
        continue;
      }
      CompileBodyStatement(level, statement, state);
      if (ErrorNumber != 0 || AbortRequested) {
        // Translation can move StatementPosition past leading blanks, so the statement's own place
        // is restored for the message.
        state.StatementPosition = statement.Position;
        state.StatementEnd = statement.End;
        state.CompileLineCount = statement.Line;
      }
    }
  }
}

}  // namespace

bool IsFirstPass(std::size_t from, const TCompileState& state) {
  const auto& loops = state.Work->DuplicateLoops;
  // The min keeps the start inside the vector; with no loops left to test the result is true.
  return std::all_of(loops.begin() + static_cast<std::ptrdiff_t>(std::min(from, loops.size())), loops.end(),
                     [](const TOpenDuplicate& loop) { return loop.Low >= loop.Current; });
}

// With i at 3, "x[i]=i^2" becomes "x[3]=3^2", while the i in "Pi" stays. The result tells only
// about the pass, so callers must test ErrorNumber for a text that is too long.
bool SubstituteDuplicateIndices(std::size_t from, std::string& text, TCompileState& state) {
  const bool firstPass = IsFirstPass(from, state);
  for (std::size_t level = from; level < state.Work->DuplicateLoops.size(); ++level) {
    TOpenDuplicate& loop = state.Work->DuplicateLoops[level];
    // Describes the latest text only; each substitution sets it anew.
    loop.IndexOccurs = false;
    const std::string index = UpperText(loop.IndexName);
    if (index.empty()) continue;
    const std::string value = std::to_string(loop.Current);
    std::string upper = UpperText(text);
    for (std::size_t at = upper.find(index); at != std::string::npos; at = upper.find(index, at + 1)) {
      const bool before = at == 0 || IsDelimiterChar(text[at - 1]) || (at >= 2 && text[at - 1] == '.' && text[at - 2] == '.');
      if (!before || !EndsIndexName(text, at + index.size())) continue;
      text.replace(at, index.size(), value);
      // The upper-case copy gets the same replacement, so positions found in it stay valid in
      // text.
      upper.replace(at, index.size(), value);
      loop.IndexOccurs = true;
    }
  }
  if (text.size() > MaxDuplicateText) ErrorNumber = msg::EquationsCharactersNoteLength;
  return firstPass;
}

void FreeDuplicateLoops(TCompileState& state) {
  state.Work->DuplicateLoops.clear();
  state.Work->CurrentDuplicate = -1;
}

// True means the statement was taken, also when it failed with ErrorNumber set; false leaves it to
// the caller.
bool ExpandDuplicate(std::string& statement, TCompileState& state) {
  // Outside a loop only a DUPLICATE statement is taken.
  if (state.Work->DuplicateLoops.empty()) {
    const std::string_view head = TrimBlanksView(statement);
    if (head.empty() || UpperChar1252(head[0]) != 'D') return false;
  }
  const std::string text = TrimBlanks(statement);
  // The keyword and the character after it decide; the rest of the statement needs no upper case.
  const std::string upper = UpperText(text.substr(0, 10));
  if (upper.compare(0, 9, "DUPLICATE") == 0 && (upper.size() == 9 || upper[9] == ' ')) {
    if (state.CurrentRoutine > 0 && !state.LoadingLibrary && Preferences.WarningsEnabled() && !state.Mode.Silent)
      ShowMessageBox(MessageTextOf(msg::UseDuplicateLoopFunctions), MsgWarning, false);
    MatchNameCase(state, text.substr(0, 9), "DUPLICATE", state.StatementPosition, NameKindKeyword);
    std::string rest = text.substr(9);
    // Without blanks "i = 1, N" is "i=1,N": equal is 1 and separator 3, which gives index "i", low
    // "1" and high "N".
    std::erase(rest, ' ');
    const std::size_t equal = rest.find('=');
    const std::size_t separator = equal == std::string::npos ? std::string::npos : rest.find(ArgumentSeparator, equal);
    if (equal == std::string::npos || separator == std::string::npos) {
      SetError(msg::SyntaxErrorDuplicateStatement, std::string(1, ArgumentSeparator));
      return true;
    }
    const std::string index = rest.substr(0, equal);
    CheckDuplicateIndexName(index, state);
    if (ErrorNumber != 0) return true;
    if (!state.Work->DuplicateLoops.empty()) {
      // Once an END has closed an inner loop, no further loop may open until the outermost closes,
      // since the chain holds only one loop per level.
      if (state.Work->DuplicateClosed) {
        MessageHelpContext = HelpDuplicate;
        ErrorNumber = msg::MultipleNestingDuplicateStatements;
        return true;
      }
      // The marker goes into the enclosing loop's body before the new loop joins the chain, while
      // back() is still the enclosing one.
      state.Work->DuplicateLoops.back().Body.push_back({"DUPLICATE", state.StatementPosition, state.StatementEnd, state.CompileLineCount});
    } else {
      state.Work->DuplicateClosed = false;
    }
    TOpenDuplicate loop;
    loop.IndexName = CutName(index);
    loop.LowText = rest.substr(equal + 1, separator - equal - 1);
    loop.HighText = rest.substr(separator + 1);
    loop.Position = state.StatementPosition;
    loop.End = state.StatementEnd;
    loop.Line = state.CompileLineCount;
    state.Work->DuplicateLoops.push_back(std::move(loop));
    state.Work->CurrentDuplicate = static_cast<std::int32_t>(state.Work->DuplicateLoops.size()) - 1;
    return true;
  }
  // During the run, statements must pass through to be compiled instead of being collected again.
  if (state.Work->DuplicateLoops.empty() || state.Work->DuplicateRunning) return false;
  if (IsEndStatement(text)) {
    MatchNameCase(state, text.substr(0, 3), "END", state.StatementPosition, NameKindKeyword);
    state.Work->DuplicateClosed = true;
    // END closes the innermost open loop, and later statements go to the one around it. With two
    // loops the number goes from 1 to 0 and then to -1, which starts the run.
    --state.Work->CurrentDuplicate;
    if (state.Work->CurrentDuplicate < 0) {
      state.Work->DuplicateRunning = true;
      RunDuplicateLoop(0, state);
      // Reached after a failed run too, so the next DUPLICATE starts with an empty chain.
      state.Work->DuplicateRunning = false;
      FreeDuplicateLoops(state);
    }
    return true;
  }
  // The text is stored with its own place in the source, since it is compiled only after the
  // outermost END has been read.
  if (state.Work->CurrentDuplicate >= 0 && static_cast<std::size_t>(state.Work->CurrentDuplicate) < state.Work->DuplicateLoops.size())
    state.Work->DuplicateLoops[static_cast<std::size_t>(state.Work->CurrentDuplicate)].Body.push_back(
        {text, state.StatementPosition, state.StatementEnd, state.CompileLineCount});
  return true;
}

}  // namespace qor
