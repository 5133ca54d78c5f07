#include "compiler/name_resolution.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "compiler/argument_lists.h"
#include "compiler/builtin_calls.h"
#include "compiler/compile_state.h"
#include "compiler/module_calls.h"
#include "core/constants_list.h"
#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "compiler/variable_table.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_state.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "properties/substance_factory.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "platform/services.h"

namespace qor {

namespace {

TExternalFunctionFinder g_externalFinder = nullptr;

// The window offset of a character of the text being translated (close to it; the prepared text lost
// blanks and gained parentheses).
std::int32_t WindowPosition(std::size_t index, TCompileState& state) {
  return state.StatementPosition + static_cast<std::int32_t>(index > 0 ? index - 1 : 0);
}

TRoutineRecord* RoutineBeingCompiled(const TCompileState& state) {
  if (state.CurrentRoutine < 1 || state.CurrentRoutine > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(state.CurrentRoutine)].get();
}

void MarkCurrentEquation(const TCompileState& state) {
  if (state.CurrentEquation != nullptr) MarkEquationForRecompile(*state.CurrentEquation);
}

// Replaces the name text[start, end) by the token; false after message 42.
bool PlaceToken(std::string& text, std::size_t start, std::size_t end, std::int32_t token, std::size_t maxLength,
                TCompileState& state) {
  if (text.size() - (end - start) + 1 > maxLength) {
    ErrorNumber = msg::EachLineLessCharacters;
    return false;
  }
  text.replace(start, end - start, 1, static_cast<char>(token));
  state.TextShift += static_cast<std::int32_t>(end - start) - 1;
  return true;
}

// ---- The selection of a failed call ----------------------------------------------------------------

bool SameTextNoCase(const std::string& a, std::size_t at, const std::string& upperWord) {
  if (at + upperWord.size() > a.size()) return false;
  return UpperText(a.substr(at, upperWord.size())) == upperWord;
}

// Narrows StatementPosition .. StatementEnd to the call of `written` in the Equations text: its
// (skip + 1)-th occurrence followed by "(" (the last one when there are fewer), up to its ")".
void SelectCallText(const std::string& written, std::int32_t skip, TCompileState& state) {
  if (written.empty() || state.StatementPosition < 0 || state.StatementEnd < state.StatementPosition) return;
  const auto first = static_cast<std::size_t>(state.StatementPosition);
  const std::size_t last = std::min(static_cast<std::size_t>(state.StatementEnd) + 1, state.Work->CompileBuffer.size());
  if (first >= last) return;
  const std::string upper = UpperText(written);
  std::size_t chosen = std::string::npos, chosenClose = std::string::npos;
  std::int32_t seen = 0;
  for (std::size_t at = first; at + upper.size() <= last; ++at) {
    if (!SameTextNoCase(state.Work->CompileBuffer, at, upper)) continue;
    if (at > 0 && !IsDelimiterChar(state.Work->CompileBuffer[at - 1])) continue;
    std::size_t open = at + upper.size();
    while (open < last && state.Work->CompileBuffer[open] == ' ') ++open;
    if (open >= last || state.Work->CompileBuffer[open] != '(') continue;
    std::int32_t depth = 0;
    std::size_t close = open;
    for (; close < last; ++close) {
      const char c = state.Work->CompileBuffer[close];
      if (c == '\'') {
        const std::size_t quote = state.Work->CompileBuffer.find('\'', close + 1);
        if (quote == std::string::npos || quote >= last) break;
        close = quote;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      }
    }
    if (close >= last) close = last - 1;
    if (chosen == std::string::npos || seen <= skip) {
      chosen = at;
      chosenClose = close;
    }
    if (seen++ == skip) break;
  }
  if (chosen == std::string::npos) return;
  state.StatementPosition = static_cast<std::int32_t>(chosen);
  state.StatementEnd = static_cast<std::int32_t>(chosenClose);
}

// The token a call of that name gets (0 when the name is no built-in or property function).
std::int32_t TokenOfName(const std::string& upper) {
  if (const int row = FindFunctionEntry(upper); row > 0) return FunctionTable[static_cast<std::size_t>(row)].Opcode;
  for (int row = 1; row <= PropertyFunctionCount; ++row)
    if (PropertyFunctionTable[static_cast<std::size_t>(row)].UpperName == upper)
      return PropertyFunctionTable[static_cast<std::size_t>(row)].Opcode;
  return 0;
}

// How many times the token stands in text before start (0 for token 0).
[[gnu::noinline]] std::int32_t TokensBefore(const std::string& text, std::size_t start, std::int32_t token) {
  std::int32_t count = 0;
  if (token > 0)
    for (std::size_t j = 0; j < start && j < text.size(); ++j)
      if (static_cast<unsigned char>(text[j]) == token) ++count;
  return count;
}

// ---- External functions ----------------------------------------------------------------------------

bool TranslateExternalCall(std::string& text, std::size_t& position, TCallFrame& frame, TCompileState& state) {
  const std::int32_t identifier = g_externalFinder != nullptr ? g_externalFinder(frame.Upper) : 0;
  if (identifier == 0) return false;
  state.ArrayRangeArguments = true;
  MatchNameCase(state, frame.Written, frame.Written, frame.Window, NameKindOther);
  std::unique_ptr<TArgumentList> head;
  TArgumentList* list = NewArgumentList(ArgsExternalOrBuiltIn, frame.Written, head);
  if (list == nullptr) return true;
  AppendCallList(state.CurrentEquation, std::move(head));
  if (HasError()) return true;
  std::int32_t n = 0, textArgument = 0;
  ArgumentScan(text, frame, 1, n, list, textArgument, state);
  if (HasError()) return true;
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return true;
  if (arguments.size() == 1 && TrimBlanks(arguments[0]).empty()) arguments.clear();
  TArgumentTexts rewritten{std::to_string(identifier)};
  if (textArgument >= 0) {
    rewritten.push_back(std::to_string(textArgument));
    ++n;
  }
  rewritten.insert(rewritten.end(), arguments.begin(), arguments.end());
  rewritten.push_back(std::to_string(n));
  if (!RewriteArguments(text, frame, rewritten)) return true;
  if (!PlaceToken(text, frame.Start, frame.Open, TokenExternalFunction, frame.MaxLength, state)) return true;
  position = frame.Start;
  return true;
}

// ---- Property functions ----------------------------------------------------------------------------

void PropertySyntaxError() {
  ErrorNumber = msg::SyntaxErrorPropertyFunction;
  MessageHelpContext = 129;
}

void IndicatorError(bool unknownLetter) {
  ErrorNumber = msg::ImproperPropertyIndicatorEncountered;
  if (unknownLetter) MessageHelpContext = 129;
}

// The arguments of a property call, read as SplitArguments reads them but as views into the text: the
// first few are kept (a call with more is refused by the fourth input at the latest) and all are counted.
struct TPropertyArguments {
  static constexpr std::size_t Kept = 2 + layout::MaxPropertyInputs;
  std::array<std::string_view, Kept> Texts{};
  std::size_t Count = 0;
  void Add(std::string_view argument) {
    if (Count < Kept) Texts[Count] = argument;
    ++Count;
  }
};

// False with message 43 or 175 as SplitArguments gives them; close takes the call's ")".
bool SplitPropertyArguments(const std::string& text, std::size_t open, std::size_t& close,
                            TPropertyArguments& arguments) {
  return ScanArguments(
      text, open, close,
      [](void* sink, std::string_view argument) { static_cast<TPropertyArguments*>(sink)->Add(argument); },
      &arguments);
}

// The row of the substance written (blanks and quotes taken off) and the string value that holds the
// row's name, from this compile's table when an earlier call named it the same way; false with message 29
// for a name the table does not hold.
bool FindPropertySubstance(const std::string& written, std::int32_t& row, long& nameIndex, TCompileState& state) {
  auto& known = state.Work->PropertySubstances;
  auto entry = known.find(written);
  if (entry == known.end() || entry->second.Row < 0 || entry->second.Row > SubstanceCount ||
      SubstanceTable[static_cast<std::size_t>(entry->second.Row)].UpperName != entry->second.UpperName) {
    const std::string upper = UpperText(written);
    const std::int32_t found = FindSubstanceRow(upper);
    if (found == 0 && !(upper == SubstanceTable[0].UpperName && !upper.empty())) {
      SetError(msg::NotRecognizedSubstanceName, written);
      MessageHelpContext = 360;
      return false;
    }
    TCompileWork::TPropertySubstance fresh{found, SubstanceTable[static_cast<std::size_t>(found)].UpperName, 0};
    entry = known.insert_or_assign(written, std::move(fresh)).first;
  }
  // The string value is stored again only when it no longer holds the name as the row writes it.
  TCompileWork::TPropertySubstance& substance = entry->second;
  const std::string& name = SubstanceTable[static_cast<std::size_t>(substance.Row)].Name;
  if (substance.NameIndex < 1 || static_cast<std::size_t>(substance.NameIndex) > StringValues.size() ||
      StringValues[static_cast<std::size_t>(substance.NameIndex - 1)] != name)
    substance.NameIndex = StoreStringValue(name);
  nameIndex = substance.NameIndex;
  row = substance.Row;
  return true;
}

bool TranslatePropertyCall(std::string& text, std::size_t& position, TCallFrame& frame, TCompileState& state) {
  int row = 0;
  const std::string& upper = frame.Upper;
  for (int r = 1; r <= PropertyFunctionCount && !upper.empty(); ++r) {
    // The length and the first letter rule out most rows before the names are compared.
    const std::string& name = PropertyFunctionTable[static_cast<std::size_t>(r)].UpperName;
    if (name.size() == upper.size() && name[0] == upper[0] && name == upper) {
      row = r;
      break;
    }
  }
  if (row == 0) return false;
  const TFunctionInfo& f = PropertyFunctionTable[static_cast<std::size_t>(row)];
  MatchNameCase(state, frame.Written, f.Name, frame.Window, NameKindFunction);
  const bool noInputs = f.Usage == "-1";

  TPropertyArguments arguments;
  if (!SplitPropertyArguments(text, frame.Open, frame.Close, arguments)) {
    if (ErrorNumber == msg::UnmatchedParentheses) PropertySyntaxError();
    return true;
  }
  if (noInputs ? arguments.Count != 1 : arguments.Count < 2) {
    PropertySyntaxError();
    return true;
  }

  // The substance: a name of the substance table, or a string variable resolved at run time.
  std::string_view substanceArgument = TrimBlanksView(arguments.Texts[0]);
  if (substanceArgument.size() >= 2 && substanceArgument.front() == '\'' && substanceArgument.back() == '\'')
    substanceArgument = substanceArgument.substr(1, substanceArgument.size() - 2);
  const std::string written(substanceArgument);
  std::int32_t substanceRow = 0;
  long nameIndex = 0;
  const bool byVariable = (!written.empty() && written.back() == '$') ||
                          (!written.empty() && written.back() == ']' && written.find("$[") != std::string::npos);
  if (!byVariable) {
    if (!FindPropertySubstance(written, substanceRow, nameIndex, state)) return true;
    MatchNameCase(state, written, SubstanceTable[static_cast<std::size_t>(substanceRow)].Name, frame.Window,
                  NameKindKeyword);
  }

  TPropertyObject* object = CreateSubstanceObject(substanceRow).release();
  if (ErrorNumber < 0) {
    if (Preferences.WarningsEnabled()) ShowMessageBox(MessageText, MsgWarning, false);
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  if (HasError() || object == nullptr) {
    delete object;
    if (!HasError()) ErrorNumber = msg::ErrorOccurredWhileAllocating;
    return true;
  }
  object->NameIndex = static_cast<std::int32_t>(nameIndex);
  object->Token = f.Opcode;
  TEquationRecord* e = state.CurrentEquation;
  if (e == nullptr) {
    delete object;
    ErrorNumber = msg::StackErrorReportProblem;
    return true;
  }
  TPropertyObject** tail = &e->PropertyObjects;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = object;
  state.CurrentPropertyObject = object;

  // The arguments as the translator reads them: the sub-code, the value of each input (each "L=value"
  // names its quantity by the letter L) and the substance. They are written into a buffer long enough
  // for any of them: each value is shorter than its argument, and the substance's argument gives way to
  // the name with its quotes, the sub-code and a separator.
  const std::string_view substanceText =
      byVariable ? std::string_view(written) : std::string_view(SubstanceTable[static_cast<std::size_t>(substanceRow)].Name);
  const std::size_t oldLength = frame.Close - frame.Open - 1;
  thread_local std::string joined;  // kept, with its storage, from one call to the next
  joined.resize(oldLength + substanceText.size() + 16);
  char* out = joined.data();
  auto put = [&out](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  };
  const char separator = ArgumentSeparator;
  bool separate = false;  // an argument is written: the next one follows a separator
  if (f.SubCode > 0) {
    out = std::to_chars(out, out + 11, f.SubCode).ptr;
    separate = true;
  }
  if (!noInputs) {
    std::int32_t count = 0;
    for (std::size_t i = 1; i < arguments.Count; ++i) {
      const std::string_view argument = arguments.Texts[std::min(i, TPropertyArguments::Kept - 1)];
      const std::size_t equal = argument.find('=');
      if (equal == std::string_view::npos) {
        PropertySyntaxError();
        return true;
      }
      if (equal != 1) {
        IndicatorError(false);
        return true;
      }
      // A letter beyond ASCII stays one beyond ASCII when upper-cased: it is no indicator either way.
      char letter = argument[0];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      const std::size_t at = layout::PropertyIndicatorLetters.find(letter);
      if (at == std::string_view::npos) {
        IndicatorError(true);
        return true;
      }
      const auto code = static_cast<std::int32_t>(at + 1);
      if (code == 8 || code == 9 || (code > 10 && substanceRow != 2 && substanceRow != 0) ||
          count >= layout::MaxPropertyInputs) {
        IndicatorError(false);
        return true;
      }
      object->InputKinds[static_cast<std::size_t>(count)] = code;
      ++count;
      if (separate) *out++ = separator;
      put(argument.substr(equal + 1));
      separate = true;
    }
    object->InputCount = count;
  }
  if (separate) *out++ = separator;
  if (byVariable) {
    put(substanceText);
  } else {
    *out++ = '\'';
    put(substanceText);
    *out++ = '\'';
    state.Work->PropertyNameIndex = nameIndex;
  }
  const auto newLength = static_cast<std::size_t>(out - joined.data());
  if (text.size() - oldLength + newLength > frame.MaxLength) {
    ErrorNumber = msg::EachLineLessCharacters;
    return true;
  }
  text.replace(frame.Open + 1, oldLength, joined.data(), newLength);
  frame.Close = frame.Open + 1 + newLength;

  CheckPropertyCall(*object, f.Opcode, f.SubCode);
  if (HasError()) return true;
  if (ErrorNumber < 0) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  if (!PlaceToken(text, frame.Start, frame.Open, f.Opcode, frame.MaxLength, state)) return true;
  position = frame.Start;
  return true;
}

// ---- MODULE and SUBPROGRAM calls ---------------------------------------------------------------------

// The unit's kind and name as the messages about its calls name it.
std::string UnitTitle(const TModuleRecord& unit) { return (unit.IsSubprogram != 0 ? "Subprogram " : "Module ") + unit.Name; }

// The number of values an argument gives: 1, or the elements of an array range written with numbers
// (X[1..3] gives 3, X[1..2,1..3] gives 6); 0 when the range is not written with numbers.
std::int32_t ArgumentValueCount(const std::string& argument) {
  if (argument.find("..") == std::string::npos) return 1;
  const std::size_t open = argument.find('[');
  const std::size_t close = argument.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return 0;
  std::int64_t count = 1;
  std::string inside = argument.substr(open + 1, close - open - 1);
  std::size_t start = 0;
  while (start <= inside.size()) {
    const std::size_t comma = inside.find(ArgumentSeparator, start);
    const std::string part = inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t dots = part.find("..");
    const auto whole = [](const std::string& t, std::int64_t& v) {
      if (t.empty() || t.size() > 6 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
      v = std::stoll(t);
      return true;
    };
    std::int64_t a = 0, b = 0;
    if (dots == std::string::npos) {
      if (!whole(part, a)) return 0;
    } else {
      if (!whole(part.substr(0, dots), a) || !whole(part.substr(dots + 2), b) || b < a) return 0;
      count *= b - a + 1;
      if (count > MaxParameters) return 0;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return static_cast<std::int32_t>(count);
}

// A call of a MODULE or SUBPROGRAM in an equation gives the unit's inputs and then the number of the
// output it returns. A call with another number of arguments, or whose last argument is a number that
// names no output, is refused here with a message that shows the call (array ranges, which stand for
// several inputs, and computed output numbers are left to the run). False after the message.
bool CheckModuleCallArguments(const std::string& text, const TCallFrame& frame, const TModuleRecord& unit) {
  TArgumentTexts arguments;
  std::size_t close = 0;
  if (!SplitArguments(text, frame.Open, close, arguments)) return false;
  if (arguments.size() == 1 && arguments[0].empty()) arguments.clear();
  bool ranges = false;
  for (const std::string& argument : arguments) ranges = ranges || argument.find("..") != std::string::npos;
  if (ranges) {
    // An array range gives the values of its elements: an array of the header given more or fewer values
    // than it holds is named with the unit. Other counts are left to the run.
    std::vector<std::int32_t> sizes;
    std::int32_t total = 0;
    for (std::size_t a = 0; a + 1 < arguments.size(); ++a) {
      const std::int32_t n = ArgumentValueCount(arguments[a]);
      if (n == 0) return true;
      sizes.push_back(n);
      total += n;
    }
    if (total != unit.InputCount && ReportArrayArgumentSize(unit, sizes, true)) return false;
    return true;
  }
  std::string call = text.substr(frame.Start, close + 1 - frame.Start);
  std::replace(call.begin(), call.end(), NegateChar, '-');
  call = call.substr(0, MessageParamLength);
  const auto count = static_cast<std::int32_t>(arguments.size());
  if (count != unit.InputCount + 1) {
    SetError(msg::CallGivesArgumentTakes, call, std::to_string(count), UnitTitle(unit), std::to_string(unit.InputCount));
    return false;
  }
  const std::string& last = arguments.back();
  const bool number = !last.empty() && std::all_of(last.begin(), last.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == NegateChar;
  });
  if (!number) return true;
  std::string written = last;
  std::replace(written.begin(), written.end(), NegateChar, '-');
  std::replace(written.begin(), written.end(), ',', '.');
  char* end = nullptr;
  const double p = std::strtod(written.c_str(), &end);
  if (end != nullptr && *end == '\0' && p >= 1 && p <= unit.OutputCount && p == static_cast<double>(static_cast<std::int64_t>(p)))
    return true;
  SetError(msg::CallAsksOutputOutput, call, written, UnitTitle(unit), std::to_string(unit.OutputCount));
  return false;
}

// The call of unit m as a token in the equation's text. The unit is solved with the problem, once its own
// equations are prepared: an equation that calls it is never solved while the text is compiled.
void PlaceModuleCallToken(std::string& text, std::size_t& position, TCallFrame& frame, std::size_t m,
                          TCompileState& state) {
  if (!PlaceToken(text, frame.Start, frame.Open, TokenModuleCall, frame.MaxLength, state)) return;
  // An array range among the inputs stands for its elements, as in a CALL statement.
  state.ArrayRangeArguments = true;
  if (state.CurrentEquation != nullptr) {
    state.CurrentEquation->CalledModule = static_cast<std::int32_t>(m);
    state.CurrentEquation->OneUnknownEligible = 0;
  }
  position = frame.Start;
}

bool TranslateModuleCall(std::string& text, std::size_t& position, TCallFrame& frame, TCompileState& state) {
  for (std::size_t m = 1; m < ModuleList.size(); ++m) {
    const TModuleRecord* unit = ModuleList[m].get();
    if (unit == nullptr || unit->Defined == 0 || unit->UpperName != frame.Upper) continue;
    if (!CheckModuleCallArguments(text, frame, *unit)) return true;
    PlaceModuleCallToken(text, position, frame, m, state);
    return true;
  }
  // A unit of the problem that no CALL statement before this equation has called: a call with the wrong
  // count of arguments or an output number that names no output is refused as such, not as an unknown
  // function. A SUBPROGRAM is then made ready here as a CALL statement makes it, so that an equation that
  // calls it is compiled the same whether a CALL of it comes before, after or not at all.
  for (std::size_t m = 1; m < ModuleList.size(); ++m) {
    TModuleRecord* unit = ModuleList[m].get();
    if (unit == nullptr || unit->UpperName != frame.Upper || (unit->HeaderRead == 0 && unit->FromLibrary == 0)) continue;
    if (!CheckModuleCallArguments(text, frame, *unit)) return true;
    if (unit->IsSubprogram == 0) break;
    if (state.Unit != nullptr && unit->ModuleIndex == state.Unit->ModuleIndex) {
      ErrorNumber = msg::RecursionNotSupportedFunctions;
      return true;
    }
    MakeUnitReadyToCall(*unit);
    if (state.Unit != nullptr) unit->CallingModule = state.Unit->ModuleIndex;
    PlaceModuleCallToken(text, position, frame, m, state);
    return true;
  }
  return false;
}

// ---- User FUNCTION and PROCEDURE calls ------------------------------------------------------------------

bool TranslateFunctionCall(std::string& text, std::size_t& position, TCallFrame& frame, bool call, TCompileState& state) {
  if (TRoutineRecord* own = RoutineBeingCompiled(state); own != nullptr && own->UpperName == frame.Upper)
    own->NeedsRecompile = 1;
  if (!call) return false;
  std::int32_t k = 0;
  for (std::int32_t r = 1; r <= RoutineCount && r <= MaxRoutines; ++r) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get();
    if (routine != nullptr && routine->UpperName == frame.Upper) {
      k = r;
      break;
    }
  }
  if (k == 0) return false;
  TRoutineRecord& routine = *RoutineTable[static_cast<std::size_t>(k)];
  if (k == state.CurrentRoutine) {
    ErrorNumber = msg::RecursionNotSupportedFunctions;
    return true;
  }
  if (routine.Called == 0) {
    routine.Called = 1;
    MarkCurrentEquation(state);
  }
  TArgumentList* list = NewArgumentList(k, frame.Written, state.Work->PendingCallLists);
  if (list == nullptr) return true;
  std::int32_t n = 0, textArgument = 0;
  const bool ranges = state.ArrayRangeArguments;
  state.ArrayRangeArguments = true;
  ArgumentScan(text, frame, 0, n, list, textArgument, state);
  state.ArrayRangeArguments = ranges;
  if (ErrorNumber == msg::UnmatchedParentheses) ErrorNumber = msg::NumberArgumentsFunctionReference;
  if (HasError()) return true;
  if (routine.OutputCount == 0 && routine.ParameterCount != list->Count) {
    const std::int32_t declared = routine.ArgumentList ? routine.ArgumentList->GroupCount : 0;
    if (declared != list->GroupCount) {
      ErrorNumber = msg::NumberArgumentsFunctionReference;
      return true;
    }
  }
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return true;
  arguments.push_back(std::to_string(k));
  if (!RewriteArguments(text, frame, arguments)) return true;
  // The name goes; the call's ")" is followed by the user-call character.
  const std::size_t nameLength = frame.Open - frame.Start;
  if (text.size() - nameLength + 1 > frame.MaxLength) {
    ErrorNumber = msg::EachLineLessCharacters;
    return true;
  }
  text.insert(frame.Close + 1, 1, UserCallChar);
  text.erase(frame.Start, nameLength);
  state.TextShift += static_cast<std::int32_t>(nameLength);
  position = frame.Start;
  state.ArrayRangeArguments = true;
  MatchNameCase(state, frame.Written, routine.Name, frame.Window, NameKindVariable);
  if (state.CurrentEquation != nullptr) state.CurrentEquation->OneUnknownEligible = 0;
  return true;
}

// ---- Named constants and special names -------------------------------------------------------------

bool TranslateNamedConstant(const std::string& upper, const TCompileState& state) {
  if (upper.empty() || upper.back() != '#') return false;
  const std::int32_t constant = FindNamedConstant(upper);
  if (constant < 0) return false;
  EmitCode(state.CurrentEquation, CodeNamedConstant);
  EmitCode(state.CurrentEquation, constant);
  return true;
}

bool TranslateSpecialName(const std::string& upper, const TCompileState& state) {
  if (upper == "TABLERUN#") {
    EmitCode(state.CurrentEquation, CodeTableRun);
    if (TRoutineRecord* routine = RoutineBeingCompiled(state)) routine->UsesTableRun = 1;
    return true;
  }
  if (upper == "TABLENAME$") {
    EmitCode(state.CurrentEquation, CodeTableName);
    return true;
  }
  if (upper == "DATE$" || upper == "TIME$") {
    const std::string value = upper == "DATE$" ? CurrentDateText() : CurrentTimeText();
    AddIntOperand(state.CurrentEquation, static_cast<std::int32_t>(StoreStringValue(value)));
    MarkCurrentEquation(state);
    return true;
  }
  return false;
}

// ---- Variables ---------------------------------------------------------------------------------------

bool EndsWithNoCase(const std::string& upper, const char* suffix) {
  return upper.size() >= 2 && upper.compare(upper.size() - 2, 2, suffix) == 0;
}

// One variable of a complex-mode unit: a name ending "_I" is an imaginary part; the parts of a pair
// point at each other.
void CompileComplexPart(const std::string& name, std::int32_t window, bool countsForLeftSide, TCompileState& state) {
  const std::int32_t index = FindOrAddVariable(name, window, state);
  if (HasError() || index == 0) return;
  const std::string upper = UpperText(CutName(name));
  const bool imaginary = EndsWithNoCase(upper, "_I");
  const bool partName = imaginary || EndsWithNoCase(upper, "_R");
  EmitCode(state.CurrentEquation, imaginary ? CodeImagVariable : CodeVariable);
  EmitCode(state.CurrentEquation, index);
  TModuleRecord* unit = state.Unit;
  TVariableInfo* v = unit != nullptr ? unit->Variable(index) : nullptr;
  if (v == nullptr) return;
  v->IsString = !name.empty() && name.back() == '$' ? 1 : 0;
  if (countsForLeftSide && state.CurrentEquation != nullptr && state.CurrentEquation->CodeCount == 2) {
    if (imaginary) {
      state.CurrentEquation->LhsIsImagPart = 1;
    } else {
      state.CurrentEquation->LhsIsRealPart = 1;
    }
  }
  if (!partName) return;
  v->IsImaginaryPart = imaginary ? 1 : 0;
  if (v->PartnerIndex != 0) return;
  const std::string partner = upper.substr(0, upper.size() - 2) + (imaginary ? "_R" : "_I");
  const std::int32_t slot = FindVariableIn(*unit, partner);
  const std::int32_t other = slot > 0 && slot < static_cast<std::int32_t>(unit->NameHash.size())
                                 ? unit->NameHash[static_cast<std::size_t>(slot)]
                                 : 0;
  if (TVariableInfo* w = unit->Variable(other)) {
    v->PartnerIndex = static_cast<std::int16_t>(other);
    w->PartnerIndex = static_cast<std::int16_t>(index);
  }
}

void CompileComplexVariable(const std::string& name, std::int32_t window, TCompileState& state) {
  const std::string upper = UpperText(name);
  if (upper == UpperText(ImaginaryUnit)) {
    EmitCode(state.CurrentEquation, CodeImaginaryUnit);
    return;
  }
  const bool stringName = !name.empty() && name.back() == '$';
  const std::size_t r = upper.find("_R");
  const std::size_t i = upper.find("_I");
  const bool partName = upper.size() >= 3 && ((r != std::string::npos && r == upper.size() - 2) ||
                                              (i != std::string::npos && i == upper.size() - 2));
  if (!stringName && !partName && state.ImaginaryPartOnly) {
    // the imaginary part of a CALL's output, alone on the left
    CompileComplexPart(name + "_i", window, true, state);
    return;
  }
  if (!stringName && !partName) {
    // A complex quantity: its real and imaginary parts.
    CompileComplexPart(name + "_r", window, false, state);
    if (!state.CallStatementCompiling && !HasError()) CompileComplexPart(name + "_i", window, false, state);
    return;
  }
  CompileComplexPart(name, window, true, state);
}

// Where ranges are allowed (a CALL statement, array range arguments), a name holding ".." stands for the
// names it spans: true with them in elements.
bool RangeElements(const std::string& name, TNameList& elements, TCompileState& state) {
  if (!(state.CallStatementCompiling || state.ArrayRangeArguments) || name.find("..") == std::string::npos) return false;
  std::string marked = name;
  MarkRanges(marked);
  ExpandRange(marked, marked.find(RangeMarkChar), elements, state);
  return true;
}

void EmitVariable(std::int32_t index, TCompileState& state) {
  if (HasError() || index == 0) return;
  EmitCode(state.CurrentEquation, CodeVariable);
  EmitCode(state.CurrentEquation, index);
}

void CompileOneVariable(const std::string& name, std::int32_t window, TCompileState& state) {
  EmitVariable(FindOrAddVariable(name, window, state), state);
}

// upper is the name upper-cased.
void CompileVariable(std::string name, const std::string& upper, std::int32_t window, TCompileState& state) {
  if (state.Unit != nullptr && state.Unit->ComplexMode != 0) {
    // A range stands for its elements, each a complex quantity.
    if (TNameList elements; name.find("..") != std::string::npos && RangeElements(name, elements, state)) {
      for (const std::string& element : elements) {
        if (HasError()) break;
        CompileComplexVariable(element, window, state);
      }
      return;
    }
    CompileComplexVariable(name, window, state);
    return;
  }
  if (name.size() < MaxNameLength && name.find("..") == std::string::npos) {
    // The usual name: neither cut nor a range.
    EmitVariable(FindOrAddVariable(name, upper, window, state), state);
    return;
  }
  if (name.size() >= MaxNameLength) {
    // Two different names that are the same after the cut would become one variable: an error naming
    // both.
    const auto [entry, added] = state.Work->CutNameSources.emplace(upper.substr(0, MaxNameLength), name);
    if (!added && UpperText(entry->second) != upper) {
      MessageParams = {};
      MessageParams[1] = (entry->second + " and " + name + " are the same name when cut.").substr(0, MessageParamLength);
      ErrorNumber = msg::MaximumLengthVariableName;
      return;
    }
  }
  if (name.size() > MaxNameLength) {
    // Not an error: the name is cut, with a warning.
    const auto params = MessageParams;
    MessageParams = {};
    MessageParams[1] = ("Variable " + name + " has been truncated.").substr(0, MessageParamLength);
    AddWarning(MessageTextOf(msg::MaximumLengthVariableName));
    MessageParams = params;
    name = CutName(name);
  }
  // Only a name holding ".." can stand for a range (no list is made for the others).
  if (name.find("..") != std::string::npos) {
    if (TNameList elements; RangeElements(name, elements, state)) {
      for (const std::string& element : elements) {
        if (HasError()) break;
        CompileOneVariable(element, window, state);
      }
      return;
    }
  }
  CompileOneVariable(name, window, state);
}

// A local of the routine being compiled. An element whose subscripts are known only at run time is
// rewritten as a call of ARRAYELMT, which the translator reads next.
void CompileLocal(std::string& text, std::size_t& position, std::size_t start, std::size_t end,
                  bool nonConstantSubscript, std::size_t maxLength, std::int32_t window, TCompileState& state) {
  const std::string name = text.substr(start, end - start);
  if (nonConstantSubscript) {
    const std::size_t open = name.find('[');
    if (open == std::string::npos || name.back() != ']') {
      ErrorNumber = msg::SubscriptsEnclosedWithinSquare;
      MessageHelpContext = 4;
      return;
    }
    std::string subscripts = name.substr(open + 1, name.size() - open - 2);
    // Several subscripts ("X[i,j]") become several arguments.
    const std::string call = "ARRAYELMT('" + name.substr(0, open) + "'" + ArgumentSeparator + subscripts + ")";
    if (text.size() - name.size() + call.size() > maxLength) {
      ErrorNumber = msg::EachLineLessCharacters;
      return;
    }
    text.replace(start, name.size(), call);
    position = start;  // the translator reads ARRAYELMT next
    return;
  }
  position = end;
  if (TNameList elements; RangeElements(name, elements, state)) {
    for (const std::string& element : elements) {
      if (HasError()) break;
      const std::int32_t link = FindOrAddLocal(element, window, state);
      if (HasError()) return;
      EmitCode(state.CurrentEquation, CodeLocal);
      EmitCode(state.CurrentEquation, link);
    }
    return;
  }
  const std::int32_t link = FindOrAddLocal(name, window, state);
  if (HasError()) return;
  EmitCode(state.CurrentEquation, CodeLocal);
  EmitCode(state.CurrentEquation, link);
}

}  // namespace

void SetExternalFunctionFinder(TExternalFunctionFinder finder) { g_externalFinder = finder; }

std::string CurrentDateText() {
  platform::Services& services = platform::CurrentServices();
  return services.shortDateText ? services.shortDateText() : std::string();
}

std::string CurrentTimeText() {
  platform::Services& services = platform::CurrentServices();
  return services.shortTimeText ? services.shortTimeText() : std::string();
}

void ResolveName(std::string& text, std::size_t& position, std::size_t maxLength, TCompileState& state) {
  ErrorNumber = 0;
  if (position < 1 || position > text.size()) {
    ErrorNumber = msg::IllegalVariableNameVariable;
    return;
  }
  const std::size_t start = position - 1;
  const bool complexMode = state.Unit != nullptr && state.Unit->ComplexMode != 0;
  bool nonConstant = false;
  std::size_t i = start;
  // Letters, digits and "_" go on a name (the program's separators, "," ";" ":" and "<", are none of
  // them): these are passed over by a table, the other characters decided one by one below.
  static constexpr std::array<bool, 256> nameChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return table;
  }();
  for (;;) {
    // (the text's closing zero is no name character: the end of the text stops the table's loop too)
    for (const char* const chars = text.c_str(); nameChars[static_cast<unsigned char>(chars[i])];) ++i;
    if (i >= text.size()) break;
    const char c = text[i];
    if (c == '[') {
      bool hasNames = false;
      const std::int32_t result = EvaluateSubscripts(text, maxLength, i + 1, hasNames, state);
      if (result == 481 && hasNames && !state.CompilingExpression) {
        nonConstant = true;
        ErrorNumber = 0;
      } else if (state.CurrentRoutine > 0 && result == 14 && hasNames && !state.CompilingExpression) {
        nonConstant = true;
        ErrorNumber = 0;
        MessageHelpContext = 0;
      }
      if (ErrorNumber != 0) return;
      if (hasNames) MarkCurrentEquation(state);
      // Past the subscripts: the name must end right after them.
      std::int32_t depth = 0;
      while (i < text.size()) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) break;
        ++i;
      }
      ++i;
      if (i < text.size() && !IsDelimiterChar(text[i], complexMode) && static_cast<unsigned char>(text[i]) < 192) {
        ErrorNumber = msg::SubscriptsEnclosedWithinSquare;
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
  const bool call = i < text.size() && text[i] == '(';
  const std::int32_t window = WindowPosition(start, state);

  // Built-in functions, then the other kinds of call. A failed call is selected in the Equations text by
  // the calls of the same token before it. A built-in call may rewrite the text anywhere, so its calls are
  // counted first; the other kinds rewrite the text only from the call on, so theirs are counted when a
  // call fails.
  std::int32_t tokensBefore = -1;  // -1 while not counted
  // A call of a name the function table does not hold is no built-in call, and PI is the only built-in
  // name without parentheses.
  const int builtinRow = call ? FindFunctionEntry(upper) : 0;
  if (builtinRow > 0) tokensBefore = TokensBefore(text, start, FunctionTable[static_cast<std::size_t>(builtinRow)].Opcode);
  auto failedCall = [&]() {
    if (!call || !HasError()) return;
    if (tokensBefore < 0) tokensBefore = TokensBefore(text, start, TokenOfName(upper));
    SelectCallText(name, tokensBefore, state);
  };
  if ((call ? builtinRow > 0 : upper == "PI") && TranslateBuiltinCall(text, position, start, i, maxLength, state)) {
    failedCall();
    return;
  }
  if (call) {
    TCallFrame frame;
    frame.Written = CutName(name);
    if (frame.Written.size() == name.size())
      frame.Upper = upper;
    else
      frame.Upper = UpperText(frame.Written);
    frame.Start = start;
    frame.Open = i;
    frame.Close = i;
    frame.MaxLength = maxLength;
    frame.Window = window;
    if (TranslateExternalCall(text, position, frame, state) || TranslatePropertyCall(text, position, frame, state) ||
        TranslateModuleCall(text, position, frame, state)) {
      failedCall();
      return;
    }
    if (TranslateFunctionCall(text, position, frame, true, state)) {
      failedCall();
      return;
    }
  } else if (TRoutineRecord* own = RoutineBeingCompiled(state); own != nullptr && own->UpperName == upper) {
    // The routine's own name (its result): the routine is compiled again.
    own->NeedsRecompile = 1;
  }
  // Named constants and the special names end in "#" or "$".
  const char last = upper.empty() ? '\0' : upper.back();
  if ((last == '#' || last == '$') && (TranslateNamedConstant(upper, state) || TranslateSpecialName(upper, state))) {
    position = i;
    return;
  }
  if (call) {
    SetError(msg::NotDefined378, "Function " + name);
    MessageHelpContext = 84;
    failedCall();
    return;
  }
  // A name ending in "#" names a constant of the constants list; one that is not there (the list is
  // missing or the name misspelt) must not become an unknown that the solver then sets freely.
  if (!upper.empty() && upper.back() == '#') {
    SetError(msg::NotDefined378, name);
    return;
  }
  if (state.CurrentRoutine > 0) {
    CompileLocal(text, position, start, i, nonConstant, maxLength, window, state);
  } else {
    CompileVariable(name, upper, window, state);
    position = i;
  }
}

}  // namespace qor
