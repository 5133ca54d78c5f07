#include "compiler/postfix.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <memory>
#include <string_view>

#include "compiler/compile_state.h"
#include "compiler/name_resolution.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_state.h"
#include "core/services.h"

namespace qor {

namespace {

inline constexpr std::size_t OperatorStackLimit = 255;

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == DecimalSeparator || c == 'E' || c == '+' || c == '-';
}

// The class of the character on the operator stack as the translator compares it: function tokens from
// 196 up rank by their code.
std::int32_t StackClass(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 196 ? code : OperatorClass(c);
}

// The numbers read lately that are no whole number of digits, by their text as written: a large
// problem repeats the same few coefficients in equation after equation, and the general reader is
// costly. An entry holds what reading the text gave (the value, and the conversion a DEG or RAD suffix
// adds) under the decimal separator and the complex mode it was read with; only texts read without an
// error are kept.
struct TNumberMemo {
  std::string Text;
  char Separator = 0;
  bool Complex = false;
  Extended Value = 0;
  std::int32_t Suffix = 0;
};

constexpr std::size_t NumberMemoSize = 64;

TNumberMemo& NumberMemoEntry(std::string_view text) {
  static thread_local std::array<TNumberMemo, NumberMemoSize> memo;
  return memo[std::hash<std::string_view>{}(text) % NumberMemoSize];
}

std::string LongDoubleText(Extended value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

void TakePendingCall(TCompileState& state) {
  std::unique_ptr<TArgumentList> list = TakeFirstArgumentList(state.Work->PendingCallLists);
  if (!list) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  AppendCallList(state.CurrentEquation, std::move(list));
  EmitCode(state.CurrentEquation, TokenUserFunction);
}

namespace {

// What message 376 shows after "while evaluating" for a number with a character that belongs in no
// number: the token, and for a unit written in square brackets right after the number ("101.325[kPa]")
// the form that gives a value its units, the unit in quotes ("[kPa]").
std::string BadNumberContext(const std::string& token, std::string_view prepared, char bad, const TCompileState& state) {
  if (bad != '[') return token;
  // the number and its unit as the user wrote them: the statement's own text, in its letter case, up to
  // the closing bracket (a "/" in the unit ends the number's token before it)
  std::string written(prepared);
  if (const TEquationRecord* e = state.CurrentEquation; e != nullptr) {
    const std::size_t at = UpperText(e->Text).find(UpperText(written));
    if (at != std::string::npos) {
      const std::size_t close = e->Text.find(']', at);
      written = e->Text.substr(at, close == std::string::npos ? written.size() : close - at + 1);
    }
  }
  const std::size_t open = written.find('[');
  if (open == 0 || open == std::string::npos) return token;
  const std::size_t close = written.find(']', open);
  const std::string unit = close != std::string::npos && close - open <= 32 ? written.substr(open, close - open + 1)
                                                                           : std::string("[units]");
  return written.substr(0, 40) + ".  Units are written in quotes after the value, as in " + written.substr(0, std::min<std::size_t>(open, 24)) +
         " \"" + unit + "\"";
}

}  // namespace

void ScanNumber(std::string& text, std::size_t& position, const TCompileState& state) {
  const std::size_t start = position - 1;  // 0-based
  std::size_t end = start + 1;
  while (end < text.size()) {
    const char c = text[end];
    const char previous = text[end - 1];
    if ((c == '+' || c == '-') && (previous == 'E' || previous == 'e')) {
      ++end;
      continue;
    }
    if (OperatorClass(c) >= 1 && OperatorClass(c) <= 12) break;
    if (static_cast<unsigned char>(c) >= 194) break;
    ++end;
  }
  position = end;  // the last character consumed, 1-based
  // A whole number of up to 18 digits is exact in an Extended: its value is the digits' own, the value
  // the general reader gives it, without the reader's copies.
  if (end - start <= 18) {
    std::uint64_t whole = 0;
    std::size_t k = start;
    while (k < end && text[k] >= '0' && text[k] <= '9') whole = whole * 10 + static_cast<std::uint64_t>(text[k++] - '0');
    if (k == end) {
      AddConstant(state.CurrentEquation, static_cast<Extended>(whole));
      return;
    }
  }
  const std::string_view written(text.data() + start, end - start);
  const bool complex = state.Unit != nullptr && state.Unit->ComplexMode != 0;
  TNumberMemo& memo = NumberMemoEntry(written);
  if (memo.Separator == DecimalSeparator && memo.Complex == complex && memo.Text == written) {
    AddConstant(state.CurrentEquation, memo.Value);
    if (memo.Suffix != 0) EmitCode(state.CurrentEquation, memo.Suffix);
    return;
  }
  std::string token = UpperText(text.substr(start, end - start));
  std::int32_t suffix = 0;
  if (complex && token.size() > 3 &&
      token.compare(token.size() - 3, 3, "DEG") == 0) {
    token.resize(token.size() - 3);
    suffix = CodeToRadians;
  } else if (token.size() > 3 && token.compare(token.size() - 3, 3, "RAD") == 0) {
    token.resize(token.size() - 3);
    suffix = CodeToDegrees;
  }
  const std::size_t firstSeparator = token.find(DecimalSeparator);
  if (firstSeparator != std::string::npos && token.find(DecimalSeparator, firstSeparator + 1) != std::string::npos) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  for (char c : token) {
    if (!IsNumberChar(c)) {
      SetError(msg::IllegalCharacterEncounteredWhile, std::string(1, c), BadNumberContext(token, written, c, state));
      return;
    }
  }
  // Only number characters are left (no blank, no word such as INF): the text is read as ParseReal
  // reads it, a final decimal separator standing for one followed by 0.
  Extended value = 0;
  const bool ok = token.back() == DecimalSeparator ? StrToRealOK(token + '0', value) : StrToRealOK(token, value);
  if (!ok) {
    SetError(msg::ErrorEncounteredInterpretingCheck, token);
    return;
  }
  memo.Text.assign(written);
  memo.Separator = DecimalSeparator;
  memo.Complex = complex;
  memo.Value = value;
  memo.Suffix = suffix;
  AddConstant(state.CurrentEquation, value);
  if (suffix != 0) EmitCode(state.CurrentEquation, suffix);
}

void ScanStringLiteral(std::string& text, std::size_t& position, const TCompileState& state) {
  const std::size_t open = position - 1;  // 0-based index of the quote
  auto stringError = [] {
    ErrorNumber = msg::IllegalOperationStringVariable;
    MessageHelpContext = 190;
  };
  if (open > 0) {
    const char before = text[open - 1];
    if (before != ArgumentSeparator && before != '(' && before != '=' && before != '<' && before != '>') {
      stringError();
      return;
    }
  }
  const std::size_t close = text.find('\'', open + 1);
  if (close == std::string::npos) {
    stringError();
    return;
  }
  if (close + 1 < text.size()) {
    const char after = text[close + 1];
    if (after != ArgumentSeparator && after != ')' && after != '=' && after != '<' && after != '>') {
      stringError();
      return;
    }
  }
  // The substance name a property call has just written is a string value already: storing it again
  // would find that value and write the same text into it.
  const std::string_view quoted(text.data() + open + 1, close - open - 1);
  const long named = state.Work != nullptr ? state.Work->PropertyNameIndex : 0;
  const long id = named >= 1 && static_cast<std::size_t>(named) <= StringValues.size() &&
                          StringValues[static_cast<std::size_t>(named - 1)] == quoted
                      ? named
                      : StoreStringValue(text.substr(open + 1, close - open - 1));
  AddIntOperand(state.CurrentEquation, static_cast<std::int32_t>(id));
  position = close + 1;
}

void ToPostfix(std::string& text, std::size_t maxLength, TCompileState& state) {
  ErrorNumber = 0;
  std::array<char, OperatorStackLimit + 1> stack{};
  std::size_t top = 0;
  stack[0] = ' ';
  auto emitPopped = [&](char c) {
    const auto code = static_cast<unsigned char>(c);
    EmitCode(state.CurrentEquation, code >= 196 ? code : OperatorClass(c));
  };
  std::size_t p = 0;
  while (p < text.size() && stack[top] != EndMarkChar && ErrorNumber == 0) {
    ++p;
    const char ch = text[p - 1];
    const std::int32_t c = OperatorClass(ch);
    if (c == 0) {
      const auto code = static_cast<unsigned char>(ch);
      if (IsDigitChar(ch)) {
        ScanNumber(text, p, state);
      } else if (IsAsciiLetter(ch) || (ch == '@' && state.InstanceNamesAllowed)) {
        ResolveName(text, p, maxLength, state);
      } else if (ch == '\'') {
        ScanStringLiteral(text, p, state);
      } else {
        (void)code;
        ErrorNumber = msg::IllegalVariableNameVariable;
        MessageHelpContext = 2;
      }
      continue;
    }
    if (c == 3) {
      if (top >= OperatorStackLimit) {
        ErrorNumber = msg::StackErrorReportProblem;
        break;
      }
      stack[++top] = ch;
      continue;
    }
    if (c == 2) {
      while (top > 0 && stack[top] != '(') emitPopped(stack[top--]);
      if (top > 0) --top;
      continue;
    }
    if (c == 12) {
      ErrorNumber = msg::SyntaxErrorColonReserved;
      break;
    }
    if (c == 194) {
      std::unique_ptr<TSumTerm> term = std::move(state.Work->SumExpansionList);
      if (term) {
        state.Work->SumExpansionList = std::move(term->Next);
        text = term->Text.substr(0, maxLength);
      } else {
        ErrorNumber = msg::StackErrorReportProblem;
        break;
      }
      p = 0;
      continue;
    }
    if (c >= 195 && c <= 197) {
      EmitCode(state.CurrentEquation, c);
      continue;
    }
    if (c == 208) {
      TakePendingCall(state);
      continue;
    }
    if (c == 1 || (c >= 4 && c <= 11) || (c >= 198 && c <= 255)) {
      // A user-call character follows the call's ")" and counts as that ")".
      const char before = p > 1 ? text[p - 2] : '\0';
      const std::int32_t d = p > 1 ? (before == UserCallChar ? OperatorClass(')') : OperatorClass(before)) : 0;
      if (!(d <= 4 || (c > 11 && d <= 11))) {
        ErrorNumber = msg::SyntaxError;
        break;
      }
      std::int32_t f = StackClass(stack[top]);
      while (top > 0 && (f >= c || f > 11)) {
        emitPopped(stack[top--]);
        f = StackClass(stack[top]);
      }
      if (top >= OperatorStackLimit) {
        ErrorNumber = msg::StackErrorReportProblem;
        break;
      }
      stack[++top] = ch;
    }
  }
}

std::vector<std::string> DescribeCode(const TEquationRecord& e, const TModuleRecord* unit) {
  std::vector<std::string> items;
  std::int32_t constant = 0, operand = 0;
  const std::int32_t count = e.CodeCount < e.Code.Slots() ? e.CodeCount : e.Code.Slots();
  auto variableName = [&](std::int32_t k) -> std::string {
    const TVariableInfo* v = unit != nullptr ? unit->Variable(k) : nullptr;
    return v != nullptr ? v->Name : "V" + std::to_string(k);
  };
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t w = e.Code[i];
    const std::int32_t next = i < count ? e.Code[i + 1] : 0;
    switch (w) {
      case CodeConstant:
        ++constant;
        items.push_back(constant <= e.ConstantCount ? LongDoubleText(e.Constants[constant]) : "?");
        break;
      case CodeVariable:
        items.push_back(variableName(next));
        ++i;
        break;
      case CodeImagVariable:
        items.push_back("imag " + variableName(next));
        ++i;
        break;
      case CodeLocal:
        items.push_back("local " + std::to_string(next));
        ++i;
        break;
      case CodeGoto:
        items.push_back("goto " + std::to_string(next));
        ++i;
        break;
      case CodeNamedConstant:
        items.push_back("const " + std::to_string(next));
        ++i;
        break;
      case CodeIntOperand: {
        ++operand;
        const std::int32_t id = operand <= e.IntOperandCount ? e.IntOperands[operand] : 0;
        items.push_back("'" + GetStringValue(id) + "'");
        break;
      }
      case CodeTableRun: items.push_back("TABLERUN#"); break;
      case CodeTableName: items.push_back("TABLENAME$"); break;
      case CodeImaginaryUnit: items.push_back("i"); break;
      case CodeToRadians: items.push_back("toRad"); break;
      case CodeToDegrees: items.push_back("toDeg"); break;
      case OpArgumentSeparator: items.push_back(","); break;
      case OpPlus: items.push_back("+"); break;
      case OpMinus: items.push_back("-"); break;
      case OpEquals: items.push_back("="); break;
      case OpTimes: items.push_back("*"); break;
      case OpDivide: items.push_back("/"); break;
      case OpNegate: items.push_back("neg"); break;
      case OpPower: items.push_back("^"); break;
      default:
        items.push_back(w >= FirstFunctionToken ? "#" + std::to_string(w) : "w" + std::to_string(w));
        break;
    }
  }
  return items;
}

}  // namespace qor
