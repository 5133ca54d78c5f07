#include "compiler/name_resolution.h"

#include "compiler/argument_lists.h"
#include "compiler/compile_state.h"
#include "compiler/constants_list.h"
#include "compiler/variable_table.h"
#include "core/function_table.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/substance_objects.h"
#include "core/warnings.h"

namespace qor {

namespace {

inline constexpr Extended PiValue = 3.14159265358979323846264338327950288L;

// The window offset of a character of the text being translated (close to it; the prepared text lost
// blanks and gained parentheses).
std::int32_t WindowPosition(std::size_t index) {
  return StatementPosition + static_cast<std::int32_t>(index > 0 ? index - 1 : 0);
}

// Built-ins whose call is compiled by its token alone (no compile-time handling of their arguments).
bool CompiledByToken(const TFunctionInfo& f) {
  const int c = f.Opcode;
  if (c == 200 || c == 202 || c == 203 || c == 204 || c == 247) return true;
  if (c >= 225 && c <= 232) return true;
  if (c >= 235 && c <= 240) return true;
  if (c == 249) return f.SubCode != 3 && f.SubCode != 6;
  if (c == 250) return f.UpperName != "CONVERTTEMP";
  return false;
}

void NotHandledYet(const std::string& what) {
  MessageText = (what + " cannot be compiled yet.").substr(0, MaxTextLength);
  ErrorNumber = 100;
}

// A built-in function call (or PI): true when the name is one. start and end: the name's 0-based range.
bool TranslateBuiltinCall(std::string& text, std::size_t& position, std::size_t start, std::size_t end,
                          const std::string& upper, std::size_t maxLength) {
  const bool call = end < text.size() && text[end] == '(';
  if (!call && upper != "PI") return false;
  const int row = FindFunctionEntry(upper);
  if (row == 0) return false;
  const TFunctionInfo& f = FunctionTable[static_cast<std::size_t>(row)];
  const std::string written = text.substr(start, end - start);
  MatchNameCase(written, f.Name, WindowPosition(start), NameKindFunction);
  if (f.ArgumentCount == 0) {
    if (upper == "PI") {
      AddConstant(PiValue);
      position = end;
      return true;
    }
    NotHandledYet(written);
    return true;
  }
  if (!CompiledByToken(f)) {
    NotHandledYet("The function " + written);
    return true;
  }
  std::size_t close = 0;
  const std::int32_t n = CountWrittenArguments(text, end + 1, close);
  if (ErrorNumber != 0) return true;
  if (n != f.ArgumentCount) {
    SetError(312, LowerText(written), std::to_string(f.ArgumentCount));
    MessageHelpContext = f.HelpContext;
    return true;
  }
  std::string inserted;
  if (f.SubCode > 0) inserted = std::to_string(f.SubCode) + ArgumentSeparator;
  if (text.size() - (end - start) + 1 + inserted.size() > maxLength) {
    ErrorNumber = 42;
    return true;
  }
  text.replace(start, end - start, 1, static_cast<char>(f.Opcode));
  TextShift += static_cast<std::int32_t>(end - start) - 1;
  if (!inserted.empty()) text.insert(start + 2, inserted);
  position = start;  // the translator reads the token next
  return true;
}

void CompileOneVariable(const std::string& name, std::int32_t window) {
  const std::int32_t index = FindOrAddVariable(name, window);
  if (ErrorNumber > 0 || index == 0) return;
  EmitCode(CodeVariable);
  EmitCode(index);
}

void CompileVariable(std::string name, std::int32_t window) {
  if (CurrentModule != nullptr && CurrentModule->ComplexMode != 0) {
    // A name in complex mode stands for a pair of real and imaginary parts.
    NotHandledYet("Variables in complex mode");
    return;
  }
  if (name.size() > MaxNameLength) {
    const std::int32_t error = ErrorNumber;
    const auto params = MessageParams;
    MessageParams = {};
    MessageParams[1] = ("Variable " + name + " has been truncated.").substr(0, MessageParamLength);
    AddWarning(MessageTextOf(18));
    MessageParams = params;
    ErrorNumber = error;
    name = CutName(name);
  }
  if ((CallStatementCompiling || ArrayRangeArguments) && name.find("..") != std::string::npos) {
    std::string marked = name;
    MarkRanges(marked);
    TNameList elements;
    ExpandRange(marked, marked.find(RangeMarkChar), elements);
    for (const std::string& element : elements) {
      if (ErrorNumber > 0) break;
      CompileOneVariable(element, window);
    }
    return;
  }
  CompileOneVariable(name, window);
}

void CompileLocal(const std::string& name, bool nonConstantSubscript, std::int32_t window) {
  if (nonConstantSubscript) {
    NotHandledYet("The element " + name + " with a subscript set at run time");
    return;
  }
  const std::int32_t link = FindOrAddLocal(name, window);
  if (ErrorNumber > 0) return;
  EmitCode(CodeLocal);
  EmitCode(link);
}

}  // namespace

std::int32_t CountWrittenArguments(const std::string& text, std::size_t open, std::size_t& close) {
  close = 0;
  std::int32_t depth = 1, brackets = 0, separators = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t quote = text.find('\'', i + 1);
      if (quote == std::string::npos) {
        ErrorNumber = 162;
        return 0;
      }
      i = quote;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        close = i + 1;
        return separators + 1;
      }
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == ArgumentSeparator && depth == 1 && brackets == 0) {
      ++separators;
    }
  }
  ErrorNumber = 1;
  return 0;
}

void ResolveName(std::string& text, std::size_t& position, std::size_t maxLength) {
  ErrorNumber = 0;
  if (position < 1 || position > text.size()) {
    ErrorNumber = 16;
    return;
  }
  const std::size_t start = position - 1;
  const bool complexMode = CurrentModule != nullptr && CurrentModule->ComplexMode != 0;
  bool nonConstant = false;
  std::size_t i = start;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '[') {
      bool hasNames = false;
      const std::int32_t result = EvaluateSubscripts(text, maxLength, i + 1, hasNames);
      if (result == 481 && hasNames && !CompilingExpression) {
        nonConstant = true;
        ErrorNumber = 0;
      } else if (CurrentRoutine > 0 && result == 14 && hasNames && !CompilingExpression) {
        nonConstant = true;
        ErrorNumber = 0;
        MessageHelpContext = 0;
      }
      if (ErrorNumber != 0) return;
      if (hasNames && CurrentEquation != nullptr) MarkEquationForRecompile(*CurrentEquation);
      // Past the subscripts: the name must end right after them.
      std::int32_t depth = 0;
      while (i < text.size()) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) break;
        ++i;
      }
      ++i;
      if (i < text.size() && !IsDelimiterChar(text[i], complexMode) &&
          static_cast<unsigned char>(text[i]) < 192) {
        ErrorNumber = 14;
        MessageHelpContext = 4;
        return;
      }
      break;
    }
    if (IsDelimiterChar(c, complexMode) || static_cast<unsigned char>(c) >= 192) break;
    ++i;
  }
  const std::string name = text.substr(start, i - start);
  const std::string upper = UpperText(name);
  const char next = i < text.size() ? text[i] : '\0';
  const std::int32_t window = WindowPosition(start);

  if (TranslateBuiltinCall(text, position, start, i, upper, maxLength)) return;
  if (!upper.empty() && upper.back() == '#') {
    const std::int32_t constant = FindNamedConstant(upper);
    if (constant >= 0) {
      EmitCode(CodeNamedConstant);
      EmitCode(constant);
      position = i;
      return;
    }
  }
  if (upper == "TABLERUN#") {
    EmitCode(CodeTableRun);
    if (CurrentRoutine > 0 && CurrentRoutine <= MaxRoutines && RoutineTable[static_cast<std::size_t>(CurrentRoutine)])
      RoutineTable[static_cast<std::size_t>(CurrentRoutine)]->UsesTableRun = 1;
    position = i;
    return;
  }
  if (upper == "TABLENAME$") {
    EmitCode(CodeTableName);
    position = i;
    return;
  }
  if (next == '(') {
    SetError(378, "Function " + name);
    MessageHelpContext = 84;
    return;
  }
  if (CurrentRoutine > 0) {
    CompileLocal(name, nonConstant, window);
  } else {
    CompileVariable(name, window);
  }
  position = i;
}

}  // namespace qor
