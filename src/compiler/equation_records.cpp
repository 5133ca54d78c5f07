#include "compiler/equation_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "compiler/compile_state.h"
#include "core/constants_list.h"
#include "compiler/postfix.h"
#include "compiler/unit_check.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

TRoutineRecord* RoutineBeingCompiled(const TCompileState& state) {
  if (state.CurrentRoutine < 1 || state.CurrentRoutine > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(state.CurrentRoutine)].get();
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return text.size() >= n && UpperText(text.substr(0, n)) == prefix;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool ContainsNoCase(const std::string& text, const char* part) { return UpperText(text).find(part) != std::string::npos; }

void SyntaxError() {
  if (ErrorNumber == 0) ErrorNumber = msg::SyntaxError;
}

// The record taken from the previous compile for an unchanged text, with its variables marked used.
std::unique_ptr<TEquationRecord> ReuseEquation(const std::string& text, TReusableEquations& reusable, TCompileState& state) {
  if (reusable.Empty()) return nullptr;  // a first compile: no record to look for
  // An equation with a name that reaches the 30-character cut is translated afresh, so that its names
  // take part in the check for two names with the same cut.
  static constexpr std::array<bool, 256> nameChar = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                           c == '_' || c == '$' || c == '#';
    return table;
  }();
  std::size_t run = 0;
  for (const char c : text) {
    run = nameChar[static_cast<unsigned char>(c)] ? run + 1 : 0;
    if (run >= MaxNameLength) return nullptr;
  }
  std::unique_ptr<TEquationRecord> record = reusable.Take(text);
  if (!record) return nullptr;
  const std::int32_t count = record->CodeCount < record->Code.Slots() ? record->CodeCount : record->Code.Slots();
  if (state.CurrentRoutine == 0) {
    for (std::int32_t i = 1; i <= count; ++i) {
      const std::int32_t word = record->Code[i];
      if (word == CodeEnd) break;
      if ((word == CodeVariable || word == CodeImagVariable) && i < count) MarkVariableUsed(record->Code[i + 1], "", state);
      if (CodeTakesOperand(word)) ++i;
    }
  } else if (count >= 2 && record->Code[1] == CodeLocal && record->Code[2] == 0) {
    if (TRoutineRecord* r = RoutineBeingCompiled(state)) r->NeedsRecompile = 1;
  }
  for (const TIntegralTerm* term = record->IntegralTerms.get(); term != nullptr; term = term->Next.get())
    MarkVariableUsed(term->VarIndex, "", state);
  record->SolvedAtCompile = 0;
  return record;
}

// The statement forms of routine bodies. Returns false when the statement is complete (a GOTO) or failed.
bool RoutineStatementForms(std::string& text, bool notAssignment, TCompileState& state) {
  TEquationRecord* e = state.CurrentEquation;
  if (StartsWithNoCase(text, "GOTO ")) {
    MatchNameCase(state, text.substr(0, 4), "GOTO", state.StatementPosition, NameKindKeyword);
    std::string rest = text.substr(5);
    RemoveBlanks(rest);
    std::int32_t label = 0;
    bool digits = !rest.empty() && rest.size() <= 5;
    for (char c : rest) digits = digits && c >= '0' && c <= '9';
    if (digits) label = std::stoi(rest);
    if (!digits || label < 1 || label > 32766) {
      ErrorNumber = msg::LabelConsistingIntegerBetween;
      MessageHelpContext = 324;
      return false;
    }
    EmitCode(state.CurrentEquation, CodeGoto);
    EmitCode(state.CurrentEquation, label);
    return false;
  }
  if (!notAssignment) {
    const std::size_t assign = text.find(":=");
    if (assign != std::string::npos) {
      text.erase(assign, 1);
    } else if (text.find('=') != std::string::npos && Preferences.Byte(PrefAllowEqualInRoutines) == 0 &&
               !state.LoadingLibrary) {
      ErrorNumber = msg::FunctionsProceduresUseRather;
      MessageHelpContext = 210;
      return false;
    }
  }
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 0) {
    bool digits = colon <= 9;
    for (std::size_t i = 0; i < colon && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
    if (digits) {
      const std::int32_t label = std::stoi(text.substr(0, colon));
      if (!state.TranslatingIf && label != 99999 && (label < 1 || label > 30000 + state.RepeatCount)) {
        ErrorNumber = msg::StatementLabelsIntegersRanging;
        MessageHelpContext = 324;
        return false;
      }
      if (e != nullptr) e->Label = label;
      text.erase(0, colon + 1);
    }
  }
  if (!notAssignment && !text.empty()) {
    std::string left = text.substr(0, text.find('='));
    CheckVariableName(left, state);
    if (ErrorNumber == msg::ValueSubscriptNotSet) ErrorNumber = 0;
    if (ErrorNumber != 0) {
      if (StartsWithNoCase(text, "LOOKUP(") || StartsWithNoCase(text, "LOOKUP$")) {
        ErrorNumber = 0;
        MessageHelpContext = 0;
      } else {
        ErrorNumber = msg::SyntaxErrorFunctionProcedure;
        MessageHelpContext = 147;
        return false;
      }
    }
  }
  return !text.empty();
}

// Complex mode: magnitude<angle becomes PolarToRect(magnitude,angle).
void RewritePolarNotation(std::string& text) {
  for (std::size_t guard = 0; guard < 255 && ErrorNumber == 0; ++guard) {
    const std::size_t a = text.find(PolarSeparator);
    if (a == std::string::npos) return;
    std::size_t b = a;  // one past the operator character before the separator (0 when none)
    while (b > 0) {
      const std::int32_t k = OperatorClass(text[b - 1]);
      if (k >= 1 && k <= 12) break;
      --b;
    }
    std::size_t c = a + 1;
    std::int32_t depth = 0;
    for (; c < text.size(); ++c) {
      const char ch = text[c];
      const std::int32_t k = OperatorClass(ch);
      if (depth == 0 && k >= 1 && k <= 12 && ch != '(') break;
      if (ch == '(') ++depth;
      if (ch == ')') --depth;
    }
    if (c >= text.size()) {
      SyntaxError();
      return;
    }
    text = text.substr(0, b) + "PolarToRect(" + text.substr(b, a - b) + ArgumentSeparator +
           text.substr(a + 1, c - a - 1) + ")" + text.substr(c);
  }
}

bool EndsName(char c, bool complexMode) {
  return IsDelimiterChar(c, complexMode) || static_cast<unsigned char>(c) >= 192;
}

// A call of a string function (a name ending in "$" followed by "(") whose text result stands where a
// number is taken: an operand of an arithmetic operator, or the whole right side of an equation whose
// left side is a number ("(a)=(copy$(...))"). The text is the prepared "(left)=(right)" form.
bool StringCallInNumericPlace(const std::string& text) {
  auto arithmetic = [](char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == NegateChar; };
  for (std::size_t p = text.find("$("); p != std::string::npos; p = text.find("$(", p + 1)) {
    std::size_t start = p;
    while (start > 0 && !EndsName(text[start - 1], false)) --start;
    if (start == p) continue;
    std::int32_t depth = 0;
    std::size_t close = std::string::npos;
    for (std::size_t i = p + 1; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      else if (text[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == std::string::npos) continue;
    const char before = start > 0 ? text[start - 1] : '\0';
    const char after = close + 1 < text.size() ? text[close + 1] : '\0';
    if (arithmetic(before) || arithmetic(after)) return true;
    // The whole right side, with a left side that is no string.
    if (start >= 4 && text.compare(start - 3, 3, ")=(") == 0 && after == ')' && close + 2 >= text.size() - 1 &&
        text[start - 4] != '$' && text[start - 4] != ']')
      return true;
  }
  return false;
}

// Complex mode: a part name stands for the real number its part variable holds, x_R as Real(x) and x_I
// as Real(-i*Imag(x)) (Imag(x) alone is the imaginary number 0 + Im(x) i), except for the first name of
// the left side.
void RewriteComplexSuffixes(std::string& text, char letter) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t u = text.find('_', from);
    if (u == std::string::npos) return;
    from = u + 1;
    if (u + 1 >= text.size() || (text[u + 1] != letter && text[u + 1] != letter + 32)) continue;
    if (u + 2 < text.size() && !EndsName(text[u + 2], true)) continue;
    if (u == 0 || EndsName(text[u - 1], true)) continue;
    std::size_t d = u - 1;
    while (d > 1 && !EndsName(text[d], true)) --d;
    if (!EndsName(text[d], true)) continue;  // the name starts at the second character
    const std::string name = text.substr(d + 1, u - d - 1);
    const std::string replacement =
        letter == 'R' ? "Real(" + name + ")" : std::string("Real(") + NegateChar + ImaginaryUnit + "*Imag(" + name + "))";
    text.replace(d + 1, u + 2 - (d + 1), replacement);
    from = d + 1 + replacement.size();
  }
}

// The error of a blank that may not be removed (between two parts of a name or a number): a statement
// that begins with IF gets the message on IF-ELSE statements, any other a syntax error.
void SetMisplacedBlankError(const std::string& text) {
  if (StartsWithNoCase(text, "IF")) {
    ErrorNumber = msg::ELSEStatementsOnlyUsed;
    MessageHelpContext = 150;
  } else {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
  }
}

}  // namespace

// ---- Blanks ----------------------------------------------------------------------------------------

void StripEquationBlanks(std::string& text, std::size_t /*maxLength*/, TCompileState& state) {
  const bool complexMode = state.Unit != nullptr && state.Unit->ComplexMode != 0;
  if (text.find('\x01') != std::string::npos || text.find('\r') != std::string::npos)
    std::erase_if(text, [](char c) { return c == '\x01' || c == '\r'; });
  const bool routineGoto = state.CurrentRoutine > 0 && StartsWithNoCase(text, "GOTO");
  bool protectedAny = false;
  // Only a blank between quote marks is kept; removing blanks adds no quote mark, so a text without one
  // needs no search of its quotes per blank.
  const bool quoted = text.find('\'') != std::string::npos;
  if (!quoted && !routineGoto) {
    // Without quotes every blank goes or is an error: the text is closed up in one pass. A blank at
    // in sees the text kept so far before it and the text still unread after it.
    char* const chars = text.data();
    const std::size_t size = text.size();
    std::size_t out = 0;
    for (std::size_t in = 0; in < size; ++in) {
      const char c = chars[in];
      if (c != ' ') {
        chars[out++] = c;
        continue;
      }
      if (out == 0) {
        ++state.StatementPosition;
        continue;
      }
      if (IsDelimiterChar(chars[out - 1], complexMode) || in + 1 == size || IsDelimiterChar(chars[in + 1], complexMode))
        continue;
      text.erase(out, in - out);
      SetMisplacedBlankError(text);
      return;
    }
    text.resize(out);
    return;
  }
  std::size_t n = text.find(' ');
  while (n != std::string::npos) {
    bool mayGo = false;
    if (n == 0) {
      mayGo = true;
      ++state.StatementPosition;
    } else if (IsDelimiterChar(text[n - 1], complexMode)) {
      mayGo = true;
    } else if (routineGoto) {
      break;
    }
    if (!mayGo && (n + 1 == text.size() || IsDelimiterChar(text[n + 1], complexMode))) mayGo = true;
    if (quoted && ProtectQuotedBlank(text, n + 1)) {
      protectedAny = true;
      ++n;
    } else if (mayGo) {
      text.erase(n, 1);
    } else {
      SetMisplacedBlankError(text);
      break;
    }
    n = text.find(' ', n);
  }
  if (protectedAny)
    for (char& c : text)
      if (c == ProtectedBlankChar) c = ' ';
}

// ---- Quoted strings --------------------------------------------------------------------------------

void ExtractStringLiterals(std::string& text, std::size_t /*maxLength*/, TCompileState& state) {
  if (state.Work->CompileContext.empty()) state.Work->CompileContext.push_back(text);
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = text.find('\'', from);
    if (open == std::string::npos) return;
    const std::size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) {
      SetError(msg::UnmatchedQuoteMarks, "in " + state.Work->CompileContext[0]);
      return;
    }
    state.Work->CompileContext.push_back(text.substr(open + 1, close - open - 1));
    for (std::size_t i = open + 1; i < close; ++i) text[i] = '&';
    from = close + 1;
  }
}

void RestoreStringLiterals(std::string& text, std::size_t /*maxLength*/, TCompileState& state) {
  std::size_t from = 0;
  while (state.Work->CompileContext.size() > 1) {
    const std::size_t open = text.find('\'', from);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) break;
    const std::string original = state.Work->CompileContext[1];
    state.Work->CompileContext.erase(state.Work->CompileContext.begin() + 1);
    text.replace(open + 1, close - open - 1, original);
    from = open + original.size() + 2;
  }
}

namespace {

// The text as translated holds one equal sign at most outside its quoted strings (a property call
// writes its substance's name quoted); a quote mark without its pair is an error. The text is read in
// place: its quoted strings are not taken out and put back.
void CheckTranslatedEqualSigns(const std::string& text, TCompileState& state) {
  std::int32_t equals = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t quote = text.find('\'', from);
    const std::size_t end = quote == std::string::npos ? text.size() : quote;
    for (std::size_t at = text.find('=', from); at < end; at = text.find('=', at + 1)) ++equals;
    if (quote == std::string::npos) break;
    const std::size_t close = text.find('\'', quote + 1);
    if (close == std::string::npos) {
      SetError(msg::UnmatchedQuoteMarks, "in " + state.Work->CompileContext[0]);
      return;
    }
    from = close + 1;
  }
  if (equals > 1) ErrorNumber = msg::MoreOneEqualSign;
}

}  // namespace

// ---- Preparation -----------------------------------------------------------------------------------

void PrepareEquationText(std::string& text, std::size_t maxLength, TCompileState& state) {
  ErrorNumber = 0;
  state.Work->CompileContext.assign(1, text);
  ExtractStringLiterals(text, maxLength, state);
  if (ErrorNumber != 0) return;
  if (!text.empty() && text[0] == '-') text[0] = NegateChar;
  while (!text.empty() && text.back() == ' ') text.pop_back();

  // Syntax tests: a text may not end in an operator, and none of the pairs "=*", "^+", "=/", "()",
  // ")(", "^)", "*)", "/)", "+)", "-)" and the argument separator followed by ")", itself or ":" may
  // occur in it (all looked for in one pass).
  const char sep = ArgumentSeparator;
  // Letters and digits (other than a separator) take part in no test.
  static constexpr std::array<bool, 256> letterOrDigit = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
      const unsigned folded = static_cast<unsigned>(c) | 0x20U;
      table[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') || (folded >= 'a' && folded <= 'z');
    }
    return table;
  }();
  auto plain = [sep](char c) { return letterOrDigit[static_cast<unsigned char>(c)] && c != sep; };
  if (!text.empty() && std::strchr("=+-(^*/", text.back()) != nullptr) SyntaxError();
  if (ErrorNumber != 0) return;

  // One pass finds the forbidden pairs, the sign pairs (a sign or operator followed by "*", "+" or
  // "-") and the parentheses, brackets and equal sign, up to the first misplaced one of these.
  struct TScan {
    bool Forbidden = false, SignPair = false;
    TMessageId Misplaced = 0;  // 3 or 13 at the first misplaced parenthesis, bracket, separator or "="
    std::int32_t Parens = 0, Brackets = 0;
    std::size_t Equal = std::string::npos;
  };
  auto scan = [&text, sep, &plain]() {
    TScan r;
    const char* const chars = text.data();
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
      const char b = chars[i];
      if (plain(b)) continue;
      // Before the first character stands no character: none of the pairs can begin there.
      const char a = i > 0 ? chars[i - 1] : '\0';
      switch (b) {
        case ')':
          r.Forbidden |= a == sep || a == '^' || a == '*' || a == '/' || a == '+' || a == '-' || a == '(';
          break;
        case '*':
        case '/':
          r.Forbidden |= a == '=';
          break;
        case '+':
          r.Forbidden |= a == '^';
          break;
        case '(':
          r.Forbidden |= a == ')';
          break;
        case ':':
          r.Forbidden |= a == sep;
          break;
        default:
          if (b == sep) r.Forbidden |= a == sep;
          break;
      }
      if ((b == '*' || b == '+' || b == '-') && (a == '*' || a == '-' || a == '+' || a == '=' || a == '('))
        r.SignPair = true;
      if (r.Misplaced != 0) continue;
      switch (b) {
        case '(': ++r.Parens; break;
        case ')': --r.Parens; break;
        case '[': ++r.Brackets; break;
        case ']': --r.Brackets; break;
        default: break;
      }
      // An argument separator belongs in a call's parentheses or in subscripts.
      if (r.Parens < 0 || r.Brackets < 0 || (b == sep && r.Parens == 0 && r.Brackets == 0)) {
        r.Misplaced = msg::SyntaxError;
      } else if (b == '=' && r.Parens == 0) {
        if (r.Equal != std::string::npos) {
          r.Misplaced = msg::MoreOneEqualSign;
        } else {
          r.Equal = i;
          // (a zero character before it is no operand either)
          if (i > 0 && (a == '+' || a == '-' || a == '*' || a == '/' || a == '^' || a == '\0'))
            r.Misplaced = msg::SyntaxError;
        }
      }
    }
    return r;
  };
  TScan found = scan();
  if (found.Forbidden) {
    SyntaxError();
    return;
  }
  if (found.SignPair) {
    ReplaceAll("**", "^", text, maxLength);
    ReplaceAll("--", "+", text, maxLength);
    ReplaceAll("+-", "-", text, maxLength);
    ReplaceAll("-+", "-", text, maxLength);
    ReplaceAll("++", "+", text, maxLength);
    ReplaceAll("=-", std::string("=") + NegateChar, text, maxLength);
    ReplaceAll("(-", std::string("(") + NegateChar, text, maxLength);
    found = scan();  // the parentheses and the equal sign of the text as replaced
  }
  if (found.Misplaced != 0) {
    ErrorNumber = found.Misplaced;
    return;
  }
  const std::int32_t parens = found.Parens, brackets = found.Brackets;
  const std::size_t equal = found.Equal;
  if (parens != 0) {
    ErrorNumber = msg::UnmatchedParentheses;
  } else if (equal == std::string::npos) {
    if (state.CurrentRoutine == 0 && StartsWithNoCase(text, "IF")) {
      ErrorNumber = msg::ELSEStatementsOnlyUsed;
      MessageHelpContext = 150;
    } else {
      ErrorNumber = msg::NotEqualSign;
    }
  } else if (brackets != 0) {
    ErrorNumber = msg::UnmatchedSubscriptBrackets;
  }
  if (ErrorNumber != 0) return;

  {
    std::string framed;
    framed.reserve(text.size() + 5);
    framed += '(';
    framed.append(text, 0, equal);
    framed += ")=(";
    framed.append(text, equal + 1);
    framed += ')';
    framed += EndMarkChar;
    text = std::move(framed);
  }

  // Unary signs: a sign after an operator or an opening goes ("+") or becomes the negation ("-"). Only
  // the signs are looked at; the character before a sign is the one the text had there, also when it was
  // a sign itself (taken out or made a negation).
  {
    auto nextSign = [&text](std::size_t from) { return std::min(text.find('+', from), text.find('-', from)); };
    char lastSign = '+';
    std::size_t afterLastSign = 0;  // where the character after the sign looked at last now stands
    for (std::size_t i = nextSign(0); i != std::string::npos; i = nextSign(i)) {
      const char c = text[i];
      const char previous = i == afterLastSign ? lastSign : text[i - 1];
      lastSign = c;
      if (OperatorClass(previous) >= 3) {
        if (c == '+') {
          text.erase(i, 1);
          --state.TextShift;
          afterLastSign = i;
          continue;
        }
        text[i] = NegateChar;
      }
      afterLastSign = ++i;
    }
  }

  // Strings (every test below looks for a "$" or a quote mark).
  const bool stringSigns = text.find('$') != std::string::npos || text.find('\'') != std::string::npos;
  const std::size_t stringLeft = stringSigns ? text.find("$)=(") : std::string::npos;
  if (stringLeft != std::string::npos) {
    const std::size_t right = stringLeft + 4;
    std::size_t end = right;
    while (end < text.size() && !EndsName(text[end], false) && text[end] != '\'') ++end;
    const bool quote = right < text.size() && text[right] == '\'';
    const bool stringName = end > right && text[end - 1] == '$';
    if (!quote && !stringName && !state.StringOutputArgument) {
      ErrorNumber = msg::IllegalAssignmentStringVariable;
      MessageHelpContext = 190;
    }
  } else if (stringSigns && Contains(text, ")=('") && !Contains(text, "$[") && !ContainsNoCase(text, "LOOKUP(")) {
    ErrorNumber = msg::IllegalOperationStringVariable;
    MessageHelpContext = 190;
  }
  if (ErrorNumber == 0 && stringSigns) {
    const bool anyDollar = text.find('$') != std::string::npos;
    if ((Contains(text, "')=") && !anyDollar) || Contains(text, "$+") || Contains(text, "$^") ||
        ((Contains(text, "$*") || Contains(text, "$/") || Contains(text, "$-")) && !ContainsNoCase(text, "CONVERT"))) {
      ErrorNumber = msg::IllegalOperationStringVariable;
      MessageHelpContext = 190;
    }
  }

  if (ErrorNumber == 0 && stringSigns && !state.StringOutputArgument && StringCallInNumericPlace(text)) {
    ErrorNumber = msg::IllegalOperationStringVariable;
    MessageHelpContext = 190;
  }

  if (ErrorNumber == 0 && state.Unit != nullptr && state.Unit->ComplexMode != 0) {
    RewritePolarNotation(text);
    if (ErrorNumber == 0) {
      RewriteComplexSuffixes(text, 'R');
      RewriteComplexSuffixes(text, 'I');
    }
  }
  RestoreStringLiterals(text, maxLength, state);
}

// ---- Records ---------------------------------------------------------------------------------------

bool NewEquationRecord(const std::string& text, std::int32_t line, TCompileState& state) {
  std::unique_ptr<TEquationRecord> record;
  if (!state.CompilingExpression) record = ReuseEquation(text, state.Records->ReusableEquations, state);
  const bool reused = record != nullptr;
  if (!reused) {
    record = std::make_unique<TEquationRecord>();
    SolutionCurrent = false;
  }
  TEquationRecord* e = record.get();
  TModuleRecord* unit = state.Unit;
  if (state.CompilingExpression) {
    state.Work->CompiledExpressionRecord = std::move(record);
  } else if (unit != nullptr && unit->ProblemEquation != nullptr) {
    record->Next = std::move(unit->ProblemEquation->Next);
    unit->ProblemEquation->Next = std::move(record);
  } else if (state.CurrentRoutine > 0 && RoutineBeingCompiled(state) != nullptr) {
    RoutineBeingCompiled(state)->FirstStatement = std::move(record);
  } else if (unit != nullptr) {
    unit->FirstEquation = std::move(record);
  } else {
    state.Work->CompiledExpressionRecord = std::move(record);
  }
  if (state.CurrentRoutine == 0 && state.CurrentModuleIndex == 0) {
    state.MainEquationsStarted = true;
  } else if (state.CurrentModuleIndex > 0 && unit != nullptr) {
    unit->IsModuleEquation = 1;
  }
  state.CurrentPropertyObject = nullptr;
  // Whether the statement's units agree depends on the unit system and the variables' units of this
  // compile: a record kept from the last compile, like a new one, is checked again when asked.
  e->UnitCheckResult = UnitCheckNotDone;
  e->Line = line;
  e->TextStart = state.StatementPosition;
  e->TextEnd = state.StatementEnd + 1;
  e->FromInclude = state.CompilingInclude ? 1 : 0;
  if (!state.CompilingExpression && unit != nullptr) unit->ProblemEquation = e;
  state.CurrentEquation = e;
  return reused;
}

void TranslateEquation(std::string& text, std::size_t maxLength, std::int32_t /*position*/, bool notAssignment,
                       std::int32_t line, TCompileState& state) {
  state.Work->PendingCallLists.reset();
  TEquationRecord* const previous = state.CurrentEquation;
  if (state.Unit != nullptr && (previous == nullptr || previous != state.Work->CompiledExpressionRecord.get()))
    state.Unit->ProblemEquation = previous;
  ErrorNumber = 0;
  StripEquationBlanks(text, maxLength, state);
  if (ErrorNumber != 0 || text.empty()) return;
  if (state.CurrentRoutine == 0 && !state.CompilingExpression && state.Unit != nullptr) ++state.Unit->EquationCount;
  const bool reused = NewEquationRecord(text, line, state);
  if (ErrorNumber != 0) return;
  TEquationRecord* e = state.CurrentEquation;
  if (!reused) {
    if (state.ImplicitCheck && state.CurrentRoutine > 0)
      if (TRoutineRecord* r = RoutineBeingCompiled(state)) r->NeedsRecompile = 1;
    e->Text = text;
    state.CurrentPropertyObject = nullptr;
    bool goOn = true;
    if (state.CurrentRoutine > 0) goOn = RoutineStatementForms(text, notAssignment, state);
    if (goOn && ErrorNumber == 0) {
      PrepareEquationText(text, maxLength, state);
      if (ErrorNumber == 0) ToPostfix(text, maxLength, state);
      if (ErrorNumber == 0) {
        state.Work->CompileContext.assign(1, text);
        CheckTranslatedEqualSigns(text, state);
      }
    }
  }
  if (ErrorNumber != 0) {
    e->SolvedAtCompile = 0;
    return;
  }
  CompileTimeAssignment(state);
}

// ---- Compile-time assignment ----------------------------------------------------------------------

void CompileTimeAssignment(TCompileState& state) {
  TEquationRecord* e = state.CurrentEquation;
  if (e == nullptr || state.Unit == nullptr) return;
  TModuleRecord& m = *state.Unit;
  const std::int32_t count = e->CodeCount < e->Code.Slots() ? e->CodeCount : e->Code.Slots();
  auto word = [&](std::int32_t i) { return i >= 1 && i <= count ? e->Code[i] : 0; };
  const bool inRoutine = state.CurrentRoutine > 0;
  TRoutineRecord* routine = inRoutine ? RoutineBeingCompiled(state) : nullptr;
  auto localAtPosition = [&](std::int32_t position) -> TLocalVariable* {
    if (routine == nullptr) return nullptr;
    std::int32_t k = 0;
    for (TLocalVariable* l = routine->FirstLocal.get(); l != nullptr; l = l->Next.get())
      if (k++ == position) return l;
    return nullptr;
  };
  const std::int32_t operandCode = inRoutine ? CodeLocal : CodeVariable;

  // Units from a bracketed comment of the statement's line.
  bool commentUnits = e->Line == state.UnitsCommentLine && state.UnitsCommentLine != 0 && word(1) == operandCode && count >= 2;
  if (commentUnits) {
    std::string left = e->Text.substr(0, e->Text.find('='));
    if (!left.empty() && left.back() == ':') left.pop_back();
    // An array element written with its subscripts (P[1], T[2,3]) takes the units as a plain name does;
    // the elements made after it take them from the array's first element.
    if (const std::size_t open = left.find('['); open != std::string::npos && open > 0 && left.back() == ']') {
      const std::string subscripts = left.substr(open + 1, left.size() - open - 2);
      const bool plainSubscripts = !subscripts.empty() && subscripts.find_first_of("[]") == std::string::npos;
      if (plainSubscripts) left.resize(open);
    }
    for (char c : left) commentUnits = commentUnits && !IsDelimiterChar(c);
  }
  if (commentUnits) {
    if (inRoutine) {
      if (TLocalVariable* l = localAtPosition(word(2))) {
        l->Units = state.UnitsComment;
        l->UnitsUnset = 0;
      }
    } else if (TVariableInfo* v = m.Variable(word(2))) {
      v->Units = state.UnitsComment;
      v->UnitsAutomatic = 0;
    }
    state.UnitsCommentLine = 0;
  } else if (count == 5 && word(1) == operandCode && word(3) == CodeNamedConstant) {
    // A variable set to a named constant takes the constant's units of the current unit system.
    std::string units;
    if (NamedConstantUnits(word(4), UnitSettings.UnitSystem, units)) {
      if (inRoutine) {
        if (TLocalVariable* l = localAtPosition(word(2))) {
          l->Units = units;
          l->UnitsUnset = 0;
        }
      } else if (TVariableInfo* v = m.Variable(word(2))) {
        v->Units = units;
        v->UnitsAutomatic = 0;
      }
    }
  }
  if (state.CompilingExpression) return;

  bool constant = false;
  Extended x = 0;
  if (word(1) == operandCode && word(3) == CodeConstant && e->ConstantCount == 1) {
    if (count == 4 && word(4) == OpEquals) {
      x = e->Constants[1];
      constant = true;
    } else if (count == 5 && word(4) == OpNegate && word(5) == OpEquals) {
      x = -e->Constants[1];
      constant = true;
    }
  } else if (!inRoutine && count == 4 && word(1) == CodeVariable && word(3) == CodeIntOperand &&
             word(4) == OpEquals && e->IntOperandCount >= 1) {
    x = e->IntOperands[1];
    constant = true;
  }
  if (!constant) return;

  if (inRoutine) {
    if (routine == nullptr) return;
    for (TLocalVariable* l = routine->FirstLocal.get(); l != nullptr; l = l->Next.get())
      if (l->Link == word(2)) {
        l->Value = x;
        l->SetAtCompile = -1;
        break;
      }
    return;
  }
  const std::int32_t v = word(2);
  TVariableInfo* variable = m.Variable(v);
  if (variable == nullptr) return;
  for (std::int32_t s = 1; s <= m.IntegrationCount && s <= MaxIntegrationSlots; ++s)
    if (m.IntegrationSlots[static_cast<std::size_t>(s)].VarIndex == v) {
      SetError(msg::UsedIntegrationVariableCannot, variable->Name);
      return;
    }
  if (variable->UnknownNo < 0) {
    SetError(msg::ValueVariablePreviouslySet, variable->Name);
    return;
  }
  variable->Value = x;
  if (!state.ImplicitCheck) {
    if (const TVariableInfo* low = m.Variable(variable->LowerVar)) variable->Lower = low->Value;
    if (const TVariableInfo* high = m.Variable(variable->UpperVar)) variable->Upper = high->Value;
  }
  variable->UnknownNo = -1;
  e->SolvedAtCompile = 1;
  e->Residual = 0;
  e->LhsValue = 0;
  e->RelResidual = 0;
  e->BlockNo = SolvedAtCompileBlock;
  RemoveUnknown(m, v);
  --m.EquationCount;
}

}  // namespace qor
