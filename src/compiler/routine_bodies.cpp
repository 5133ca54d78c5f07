/*
 * Compiles the statements of routine bodies by rewriting control structures into labels, GOTOs and
 * one-line IFs, each then compiled as an equation record. ParseIfStatement breaks a block IF into
 * such statements and sends them through TranslateStatement, which rewrites REPEAT and UNTIL,
 * compiles a leading label on its own and gives the remainder to TranslateIf. Comparisons, AND and
 * OR become nested calls with a numeric operator code, and the condition ends in "=0". An IF is
 * joined to what follows it through Work->PendingJump, filled in when the next statement compiles,
 * so statements must arrive in source order. ErrorNumber is the shared failure signal that stops
 * the later steps.
 */
#include "compiler/routine_bodies.h"

#include <array>
#include <cctype>
#include <memory>
#include <string_view>

#include "compiler/call_statements.h"
#include "compiler/compile_state.h"
#include "compiler/equation_records.h"
#include "compiler/routine_state.h"
#include "compiler/statement_hooks.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"

namespace qor {

namespace {

// Stands before the "(" of a rewritten comparison, AND or OR. ComparesStrings and
// InsertConditionCall also look for it in the text when they search to the left for where an
// operand or call begins.
constexpr char ConditionChar = static_cast<char>(TokenCondition);
constexpr std::int32_t HelpRepeat = 177;
constexpr std::int32_t HelpConditionOperator = 176;
constexpr std::int32_t StringComparison = 10;

// The text must already be in upper case. A text shorter than the prefix compares unequal, so no
// length check is needed for this call; callers still check the size before looking at the
// character after the keyword.
bool StartsWith(const std::string& upper, const char* prefix) {
  return upper.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Compiles one generated statement through the statement entry.
void CompileGenerated(std::string text, TCompileState& state) {
  // The text is taken by value because TranslateStatement rewrites its argument. Position, line
  // and end are those of the source statement being compiled, so all statements generated from one
  // source statement share them.
  TranslateStatement(text, MaxTextLength, state.StatementPosition, state.CompileLineCount, state.StatementEnd, state);
}

// The colon is the last character, so TranslateLabel accepts the text as a label and leaves an
// empty statement, which TranslateIf ignores.
std::string LabelStatement(std::int32_t label) { return std::to_string(label) + ":"; }

// A record compiled in a routine body starts without jump links; a GOTO gets its target at the end of
// the text, a condition and a THEN statement get theirs from the IF.
void ClearJumpLinks(const TCompileState& state) {
  if (state.CurrentEquation != nullptr) state.CurrentEquation->JumpTargets.reset();
}

void CompileRoutineEquation(std::string& text, std::size_t maxLength, std::int32_t position, bool condition, TCompileState& state) {
  TEquationRecord* before = state.CurrentEquation;
  TranslateEquation(text, maxLength, position, condition, state.CompileLineCount, state);
  // When no new record was made, CurrentEquation is still the earlier one, whose links may already
  // be in use, so they are cleared only on a change of record.
  if (state.CurrentEquation != before) ClearJumpLinks(state);
}

// ")" after the first ")" that closes a "(" opened after position b; appended when there is none.
void CloseConditionParen(std::string& text, std::size_t b) {
  std::int32_t depth = 0;
  bool opened = false;
  for (std::size_t i = b + 1; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
      opened = true;
    } else if (text[i] == ')' && opened && depth > 0) {
      if (--depth == 0) {
        text.insert(i + 1, 1, ')');
        return;
      }
    }
  }
  text += ')';
}

// Turns the operator at b into a call around its two operands. With "," as separator, "(x<3)" and
// code "1," become "(x,3)", then "(1,x,3)", then the token followed by "(1,x,3)".
void InsertConditionCall(std::string& text, std::size_t b, const std::string& code, bool andOr) {
  text[b] = ArgumentSeparator;
  std::int32_t depth = 0;
  std::size_t open = std::string::npos;
  // Searches left for the "(" that encloses the operator, passing over complete groups: in
  // "(f(2)<3)" the pair around 2 is skipped and the first character is found.
  for (std::size_t i = b; i-- > 0;) {
    if (text[i] == ')') {
      ++depth;
    } else if (text[i] == '(') {
      if (depth == 0) {
        open = i;
        break;
      }
      --depth;
    }
  }
  // An operator outside all parentheses has no place for the call to start. WrapCondition supplies
  // the outer pair, so it has to run before TranslateCondition.
  if (open == std::string::npos) {
    MessageHelpContext = HelpConditionOperator;
    ErrorNumber = msg::UnrecognizedBooleanOperatorStatement;
    return;
  }
  // The call of AND or OR gets a pair of parentheses of its own, closed here and opened below. The
  // enclosing pair thus survives for the next operator: in "((a) AND (b) AND (c))" the first call
  // becomes the left operand of the second.
  if (andOr) CloseConditionParen(text, b);
  std::size_t at = open;
  if (open > 0 && text[open - 1] == ConditionChar) at = open >= 2 ? open - 2 : 0;
  // The code goes in before the token because both use the index at: inserting the token first
  // would move the "(" one place to the right.
  text.insert(at + 1, code);
  text.insert(at, 1, ConditionChar);
  if (andOr) text.insert(at, 1, '(');
}

// ---- REPEAT, labels and one-line IF -------------------------------------------------------------------

// REPEAT becomes its label; UNTIL the negated IF that jumps back to it.
void TranslateRepeat(std::string& statement, TCompileState& state) {
  const std::string upper = UpperText(statement);
  // REPEAT must be a whole word, so a name such as REPEATS is left alone. The first loop gets
  // label 32001, the second 32002; the stack keeps the numbers of the open loops, so that UNTIL
  // closes the innermost one.
  if (StartsWith(upper, "REPEAT") && (upper.size() == 6 || upper[6] == ' ' || upper[6] == '{')) {
    MatchNameCase(state, statement.substr(0, 6), "REPEAT", state.StatementPosition, NameKindKeyword);
    const std::int32_t k = ++state.RepeatCount;
    state.Work->RepeatStack.push_back(k);
    statement = LabelStatement(32000 + k);
    state.TranslatingIf = true;
    return;
  }
  if (StartsWith(upper, "UNTIL") && (upper.size() == 5 || upper[5] == ' ' || upper[5] == '(')) {
    if (state.Work->RepeatStack.empty()) {
      MessageHelpContext = HelpRepeat;
      ErrorNumber = msg::UnbalancedREPEATUNTILStatements;
      return;
    }
    MatchNameCase(state, statement.substr(0, 5), "UNTIL", state.StatementPosition, NameKindKeyword);
    const std::int32_t k = state.Work->RepeatStack.back();
    state.Work->RepeatStack.pop_back();
    // For the first loop "UNTIL (x>3)" becomes "IFNOT  (x>3) THEN GOTO 32001": the jump back is
    // taken as long as the condition does not hold. TranslateStatement passes this text on to
    // TranslateIf.
    statement = "IFNOT " + statement.substr(5) + " THEN GOTO " + std::to_string(32000 + k);
    state.TranslatingIf = true;
  }
}

// Declared ahead because TranslateLabel compiles the label through it, which also joins a pending
// IF to the label's record.
void TranslateIf(std::string& statement, std::size_t maxLength, std::int32_t position, TCompileState& state);

// "12: x := 3" compiles the label on its own first.
void TranslateLabel(std::string& statement, std::size_t maxLength, std::int32_t position, TCompileState& state) {
  const std::size_t colon = statement.find(':');
  if (colon == std::string::npos || colon == 0) return;
  bool digits = false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (statement[i] >= '0' && statement[i] <= '9') {
      digits = true;
    } else if (statement[i] != ' ') {
      return;
    }
  }
  // A colon followed by "=" is an assignment, not a label. Only digits and blanks may stand before
  // the colon, with at least one digit.
  if (!digits || (colon + 1 < statement.size() && statement[colon + 1] == '=')) return;
  std::string label = statement.substr(0, colon + 1);
  TranslateIf(label, maxLength, position, state);
  // What follows the label goes back to the caller and is compiled next; it is empty when the
  // label stood alone.
  statement = TrimBlanks(statement.substr(colon + 1));
}

// Compiles a one-line IF as a condition record, a THEN record and, if written, an ELSE record,
// linked by pointers. Any other statement becomes one record, to which the IF before it is joined.
void TranslateIf(std::string& statement, std::size_t maxLength, std::int32_t position, TCompileState& state) {
  if (ErrorNumber != 0) return;
  const std::string upper = UpperText(statement);
  std::size_t conditionStart = 0;
  bool negated = false;
  if (StartsWith(upper, "IFNOT") && upper.size() > 5 && (upper[5] == ' ' || upper[5] == '(')) {
    negated = true;
    conditionStart = 5;
  } else if (StartsWith(upper, "IF") && upper.size() > 2 && (upper[2] == ' ' || upper[2] == '(')) {
    conditionStart = 2;
  } else {
    if (statement.empty()) return;
    CompileRoutineEquation(statement, maxLength, position, false, state);
    LinkPendingJump(state);
    return;
  }
  const std::size_t then = upper.find("THEN ");
  if (then == std::string::npos || then <= conditionStart || (upper[then - 1] != ' ' && upper[then - 1] != ')')) {
    ErrorNumber = msg::KeywordMissingStatementKeyword;
    return;
  }
  MatchNameCase(state, statement.substr(0, negated ? 5 : 2), negated ? "IFNOT" : "IF", state.StatementPosition, NameKindKeyword);
  MatchNameCase(state, statement.substr(then, 4), "THEN", state.StatementPosition, NameKindKeyword);
  std::string condition = statement.substr(conditionStart, then - conditionStart);
  // The wrapping must come first, as the rewriting needs an enclosing "(". For IFNOT the negation
  // is put into the operator codes.
  WrapCondition(condition);
  TranslateCondition(condition, negated);
  if (ErrorNumber != 0) return;
  // The pending jump of the previous IF is set aside while the condition compiles, then put back
  // and linked to the condition's record, since that is where the previous IF continues.
  TJumpTargets* aside = state.Work->PendingJump;
  auto jump = std::make_unique<TJumpTargets>();
  jump->Condition = 1;
  TEquationRecord* before = state.CurrentEquation;
  state.Work->PendingJump = nullptr;
  TranslateEquation(condition, maxLength, position, true, state.CompileLineCount, state);
  if (ErrorNumber != 0) return;
  TEquationRecord* conditionRecord = state.CurrentEquation;
  // IfTrue and IfFalse need a record of their own to hang on, so a condition that produced no new
  // record is an error.
  if (conditionRecord == nullptr || conditionRecord == before) {
    ErrorNumber = msg::SyntaxErrorELSEStatement;
    return;
  }
  conditionRecord->JumpTargets.reset();
  state.Work->PendingJump = aside;
  // This must run before ElsePresent is set below: the flag still describes the previous IF, and
  // LinkPendingJump uses it to decide whether that IF's false branch leads here.
  LinkPendingJump(state);
  if (ErrorNumber != 0) return;
  // The record owns the jump targets; PendingJump later holds only a plain pointer to them, so
  // they must not be reset before the next statement has been linked.
  conditionRecord->JumpTargets = std::move(jump);
  TJumpTargets* targets = conditionRecord->JumpTargets.get();

  std::string rest = statement.substr(then + 5);
  const std::string upperRest = UpperText(rest);
  const std::size_t elseAt = upperRest.find(" ELSE ");
  std::string thenPart = rest, elsePart;
  state.Work->ElsePresent = elseAt != std::string::npos;
  if (state.Work->ElsePresent) {
    thenPart = rest.substr(0, elseAt);
    elsePart = rest.substr(elseAt + 6);
  }
  thenPart = TrimBlanks(thenPart);
  elsePart = TrimBlanks(elsePart);
  if (thenPart.empty() || (state.Work->ElsePresent && elsePart.empty())) {
    ErrorNumber = msg::SyntaxErrorELSEStatement;
    return;
  }
  // The branches are compiled directly as equations, not through TranslateIf, so an IF inside a
  // branch is not split up here.
  CompileRoutineEquation(thenPart, maxLength, position, false, state);
  if (ErrorNumber != 0) return;
  targets->IfTrue = state.CurrentEquation;
  if (state.Work->ElsePresent) {
    CompileRoutineEquation(elsePart, maxLength, position, false, state);
    if (ErrorNumber != 0) return;
    targets->IfFalse = state.CurrentEquation;
  }
  // Left for the next statement, whose record becomes the successor of the THEN statement and,
  // without ELSE, also the target when the condition is false.
  state.Work->PendingJump = targets;
}

}  // namespace

// ---- Conditions -------------------------------------------------------------------------------------

void WrapCondition(std::string& condition) {
  // A condition without a comparison is tested against 1: "flag" becomes "(flag=1)", while "x<3"
  // becomes "(x<3)".
  const bool comparison = condition.find_first_of("=<>") != std::string::npos;
  condition = "(" + condition + (comparison ? "" : "=1") + ")";
}

// Whether an operand of a comparison is a string: a quoted text, a string variable or element (a name
// ending in "$", with its subscripts), or a call of a string function (a name ending in "$").
bool IsStringOperand(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '(')) {
    if (text.front() == '(' && text.back() != ')') break;
    if (text.front() == '(') {
      // Parentheses around the whole operand.
      std::int32_t depth = 0;
      std::size_t close = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')' && --depth == 0) {
          close = i;
          break;
        }
      }
      // The parentheses are dropped only if the first one closes at the very end: "(A$)" becomes
      // "A$", but "(a)+(b)" stays as it is.
      if (close + 1 != text.size()) break;
      text = text.substr(1, text.size() - 2);
    } else {
      text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return true;
  // The name the operand starts with, and what follows it.
  std::size_t end = 0;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '_' ||
                               static_cast<unsigned char>(text[end]) >= 0x80))
    ++end;
  // A name without "$" right after it is no string operand, nor is a text that starts with
  // something other than a name.
  if (end == 0 || end >= text.size() || text[end] != '$') return false;
  ++end;
  if (end == text.size()) return true;
  const char open = text[end];
  const char close = open == '[' ? ']' : open == '(' ? ')' : '\0';
  if (close == '\0' || text.back() != close) return false;
  std::int32_t depth = 0;
  // The bracket opened after the "$" must close at the last character: "A$[3]" is a string
  // operand, "A$[1]+B$[2]" is not.
  for (std::size_t i = end; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    else if (text[i] == close && --depth == 0) return i + 1 == text.size();
  }
  return false;
}

// The two operands of the comparison written at position at (operator length length) of a condition:
// from the "(" or separator before it to the separator or ")" after it, at the same depth.
bool ComparesStrings(const std::string& condition, std::size_t at, std::size_t length) {
  // In "(a$='x')" the operator is at index 3; the scans stop at the parentheses and give "a$" and
  // "'x'". One string operand is enough for a string comparison.
  std::int32_t depth = 0;
  std::size_t from = 0;
  for (std::size_t i = at; i-- > 0;) {
    const char c = condition[i];
    if (c == ')') ++depth;
    else if (c == '(' || (depth == 0 && (c == ArgumentSeparator || c == ConditionChar))) {
      if (depth == 0) {
        from = i + 1;
        break;
      }
      --depth;
    }
  }
  depth = 0;
  std::size_t to = condition.size();
  for (std::size_t i = at + length; i < condition.size(); ++i) {
    const char c = condition[i];
    if (c == '(') ++depth;
    else if (c == ')' || (depth == 0 && c == ArgumentSeparator)) {
      if (depth == 0) {
        to = i;
        break;
      }
      --depth;
    }
  }
  const std::string_view text(condition);
  return IsStringOperand(text.substr(from, at - from)) || IsStringOperand(text.substr(at + length, to - at - length));
}

// Rewrites one operator per round until none is left. With "," as separator, "(x<3)" ends as the
// condition token followed by "(1,x,3)=0", or by "(4,x,3)=0" when negated.
void TranslateCondition(std::string& condition, bool negated) {
  auto replace = [&condition](const char* from, const char* to) {
    for (std::size_t at = condition.find(from); at != std::string::npos; at = condition.find(from, at + 2))
      condition.replace(at, 2, to);
  };
  replace("=<", "<=");
  replace("=>", ">=");
  struct TOperator {
    const char* Text;
    std::int32_t Plain, Negated;
  };
  // The order sets both recognition and precedence. Two-character operators come before "<", ">"
  // and "=", so "<=" is not taken for "<"; comparisons come before AND, and AND before OR. The
  // second code is the opposite operator, with AND and OR exchanged, so negating every operator
  // negates the whole condition without regrouping it.
  static constexpr std::array<TOperator, 8> Operators = {{{"<=", 3, 2},
                                                          {">=", 4, 1},
                                                          {"<>", 6, 5},
                                                          {"<", 1, 4},
                                                          {">", 2, 3},
                                                          {"=", 5, 6},
                                                          {" AND ", 7, 8},
                                                          {" OR ", 8, 7}}};
  for (std::size_t guard = 0; guard < 255 && ErrorNumber == 0; ++guard) {
    const TOperator* found = nullptr;
    std::size_t at = std::string::npos;
    // Made anew in each round because the last rewrite moved the text. Its offsets are used on
    // condition itself, so both must have the same length.
    const std::string upper = UpperText(condition);
    for (const TOperator& op : Operators) {
      at = upper.find(op.Text);
      if (at != std::string::npos) {
        found = &op;
        break;
      }
    }
    if (found == nullptr) break;
    const std::string text = found->Text;
    const bool andOr = text[0] == ' ';
    if (andOr) {
      // Takes out the word and leaves its two blanks; InsertConditionCall overwrites the first
      // with the separator.
      condition.erase(at + 1, text.size() - 2);
    } else if (text.size() == 2) {
      // Without this the "=" of "<=" would stay behind and be found as an operator in a later
      // round.
      condition[at + 1] = ' ';
    }
    // Strings compare by their texts with letter case ignored (codes 11 to 16).
    const std::int32_t offset = !andOr && ComparesStrings(condition, at, text.size()) ? StringComparison : 0;
    // For example "=" gives 5, negated 6, and between strings 15 or 16.
    const std::string code = std::to_string((negated ? found->Negated : found->Plain) + offset) + ArgumentSeparator;
    InsertConditionCall(condition, at, code, andOr);
  }
  // Gives the condition the two sides of an equation, with the call on the left, for
  // TranslateEquation.
  condition += "=0";
}

// Joins the waiting IF to the record just compiled. If records A, B and C are condition, THEN and
// ELSE and D comes next, B gets D as successor and so passes over C; without ELSE, A's false
// branch leads to the next record too.
void LinkPendingJump(TCompileState& state) {
  if (state.Work->PendingJump != nullptr && ErrorNumber == 0 && state.CurrentEquation != nullptr) {
    if (!state.Work->ElsePresent) state.Work->PendingJump->IfFalse = state.CurrentEquation;
    if (TEquationRecord* holds = state.Work->PendingJump->IfTrue; holds != nullptr && holds != state.CurrentEquation) {
      if (!holds->JumpTargets) holds->JumpTargets = std::make_unique<TJumpTargets>();
      holds->JumpTargets->Successor = state.CurrentEquation;
    }
  }
  // Cleared even when nothing was linked, so one IF is never joined to two statements.
  state.Work->PendingJump = nullptr;
}

// ---- The dispatcher's entries ---------------------------------------------------------------------------

void TranslateStatement(std::string& statement, std::size_t maxLength, std::int32_t position, std::int32_t line,
                        std::int32_t /*end*/, TCompileState& state) {
  state.CallStatementCompiling = false;
  state.ArrayRangeArguments = false;
  if (const std::string_view trimmed = TrimBlanksView(statement); trimmed.size() != statement.size())
    statement = std::string(trimmed);
  // CALL is tested before the routine check, so it is handled alike inside and outside routines,
  // and also as a statement generated from an IF block.
  if (!statement.empty() && UpperChar1252(statement[0]) == 'C' && UpperText(statement.substr(0, 5)) == "CALL ") {
    TranslateCall(statement, maxLength, state);
    return;
  }
  if (state.CurrentRoutine <= 0) {
    TranslateEquation(statement, maxLength, position, false, line, state);
    return;
  }
  // TranslateRepeat may set the flag for this statement only. Restoring the old value, not false,
  // keeps it set while ParseIfStatement compiles its generated statements.
  const bool translating = state.TranslatingIf;
  TranslateRepeat(statement, state);
  if (ErrorNumber == 0) TranslateLabel(statement, maxLength, position, state);
  if (ErrorNumber == 0) TranslateIf(statement, maxLength, position, state);
  state.TranslatingIf = translating;
}

// Breaks an IF block into one-line statements. Block n uses label 30001+2n for the start of its
// ELSE part, or its end if it has none, and 30002+2n for the end after an ELSE: 30003 and 30004
// for the first block. When handled is false, the caller gets the trimmed statement back.
void ParseIfStatement(std::string& statement, bool& handled, TCompileState& state) {
  handled = false;
  if ((!state.Work->DuplicateLoops.empty() && !state.Work->DuplicateRunning) || state.CurrentRoutine <= 0) return;
  std::string rest = TrimBlanks(statement);
  std::string upper = UpperText(rest);
  const bool translating = state.TranslatingIf;
  state.TranslatingIf = true;
  bool isIf = upper.size() > 2 && StartsWith(upper, "IF") && (upper[2] == ' ' || upper[2] == '(');
  bool textAfterThen = false;
  if (isIf) {
    std::int32_t depth = 0;
    for (char c : rest) depth += c == '(' ? 1 : (c == ')' ? -1 : 0);
    if (depth != 0) {
      ErrorNumber = msg::UnmatchedParentheses;
      state.TranslatingIf = translating;
      return;
    }
    // The count does not go down when a block closes, so nested and later blocks get labels of
    // their own, while the stack tells which block an ELSE or ENDIF belongs to.
    const std::int32_t n = ++state.Work->IfBlockCount;
    state.Work->IfBlockStack.push_back({n, false});
    const std::size_t then = upper.find(" THEN");
    if (then == std::string::npos || (then + 5 < upper.size() && upper[then + 5] != ' ' && upper[then + 5] != '{')) {
      ErrorNumber = msg::KeywordMissingStatementKeyword;
      state.TranslatingIf = translating;
      return;
    }
    const std::string head = rest.substr(0, then + 5);
    const std::string after = then + 5 < rest.size() ? TrimBlanks(rest.substr(then + 6)) : std::string();
    // In the first block "IF (x>0) THEN" is compiled as "IFNOT (x>0) THEN GOTO 30003", which skips
    // the THEN part when the condition fails.
    CompileGenerated("IFNOT" + head.substr(2) + " GOTO " + std::to_string(30001 + 2 * n), state);
    rest = after;
    textAfterThen = !rest.empty();
    upper = UpperText(rest);
  }
  if (ErrorNumber == 0 && !state.Work->IfBlockStack.empty()) {
    TIfBlock& block = state.Work->IfBlockStack.back();
    // ELSE as a word of its own, outside quotes.
    std::size_t elseAt = std::string::npos;
    for (std::size_t at = upper.find("ELSE"); at != std::string::npos; at = upper.find("ELSE", at + 1)) {
      const bool before = at == 0 || upper[at - 1] == ' ';
      const bool after = at + 4 >= upper.size() || upper[at + 4] == ' ';
      std::size_t quotes = 0;
      // An odd number of quotes before the word means that it lies within a string.
      for (std::size_t i = 0; i < at; ++i) quotes += rest[i] == '\'' ? 1 : 0;
      if (before && after && quotes % 2 == 0) {
        elseAt = at;
        break;
      }
    }
    const bool endIf = StartsWith(upper, "ENDIF") && (upper.size() == 5 || upper[5] == ' ');
    if (elseAt != std::string::npos) {
      block.HasElse = true;
      const std::int32_t n = block.Number;
      MatchNameCase(state, rest.substr(elseAt, 4), "ELSE", state.StatementPosition, NameKindKeyword);
      const std::string beforeElse = TrimBlanks(rest.substr(0, elseAt));
      const std::string afterElse = elseAt + 4 < rest.size() ? TrimBlanks(rest.substr(elseAt + 5)) : std::string();
      if (!beforeElse.empty()) CompileGenerated(beforeElse, state);
      // The THEN part must leave over the ELSE part before label 30001+2n is placed, or it would
      // run on into it.
      if (ErrorNumber == 0) CompileGenerated("GOTO " + std::to_string(30002 + 2 * n), state);
      if (ErrorNumber == 0) CompileGenerated(LabelStatement(30001 + 2 * n), state);
      rest.clear();
      if (ErrorNumber == 0 && !afterElse.empty()) {
        CompileGenerated(afterElse, state);
        // A statement on the same line as ELSE is the whole ELSE part: the block is closed at once
        // by the ENDIF step below, and no ENDIF is expected later.
        rest = "ENDIF";
      }
      // After the branch on ELSE, upper must match the new rest, since the ENDIF test below reads
      // it.
      upper = UpperText(rest);
    } else if (isIf && textAfterThen) {
      const std::int32_t n = block.Number;
      // A statement after THEN without ELSE on the line is the whole block, so the end label
      // follows it and the block is closed.
      CompileGenerated(rest, state);
      if (ErrorNumber == 0) CompileGenerated(LabelStatement(30001 + 2 * n), state);
      state.Work->IfBlockStack.pop_back();
      rest.clear();
      upper.clear();
    } else if (endIf) {
      MatchNameCase(state, rest.substr(0, 5), "ENDIF", state.StatementPosition, NameKindKeyword);
      const std::int32_t n = block.Number;
      // Without an ELSE, the label the opening IFNOT jumps to has not been placed yet and becomes
      // the end; with one, it was placed at the ELSE and the end is the target of the GOTO.
      CompileGenerated(LabelStatement(block.HasElse ? 30002 + 2 * n : 30001 + 2 * n), state);
      state.Work->IfBlockStack.pop_back();
      rest.clear();
      upper.clear();
    }
    if (ErrorNumber == 0 && !state.Work->IfBlockStack.empty() && StartsWith(upper, "ENDIF") &&
        (upper.size() == 5 || upper[5] == ' ')) {
      TIfBlock& closing = state.Work->IfBlockStack.back();
      CompileGenerated(LabelStatement(closing.HasElse ? 30002 + 2 * closing.Number : 30001 + 2 * closing.Number), state);
      state.Work->IfBlockStack.pop_back();
      rest.clear();
    }
  }
  // An empty statement also counts as handled, and so does a failed one, whose error is in
  // ErrorNumber.
  if (rest.empty() || ErrorNumber != 0) handled = true;
  statement = rest;
  state.TranslatingIf = translating;
}

}  // namespace qor
