/*
 * Rewrites the arguments of table function calls, in the source text, into the form the postfix
 * code expects. Each Translate function splits the text between the frame's parentheses, has
 * TableArgument put a table identifier into the first argument, passes the column arguments
 * through TranslateColumnArgument, and hands the new list to RewriteArguments as its last step.
 * The table has to be resolved before the columns, because a column name can become a number once
 * the table and its file are known. Failures are left in the shared ErrorNumber and end the call
 * before the rewrite, so callers test HasError after it.
 */
#include "compiler/table_functions.h"

#include <array>
#include <cstdlib>

#include "compiler/compile_state.h"
#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Which of the three handlers reads a table argument (they differ in the details below).
enum class TTableFamily { Lookup, Interpolate, Interpolate2D };

// The length test keeps a single quote character from counting as both the opening and the closing
// quote.
bool IsQuoted(const std::string& text) {
  return text.size() >= 2 && text.front() == '\'' && text.back() == '\'';
}

// The text upper-cased without blanks at its ends and without enclosing quotes: the name a column or a
// "name=" stands for.
std::string PlainName(const std::string& text) { return UpperText(StripQuotes(TrimBlanks(text))); }

// The identifier of a table named at run time by the string variable `name`.
std::int32_t StringVariableTable(const std::string& name, TTableFamily family, std::int32_t window, TCompileState& state) {
  TEquationRecord* e = state.CurrentEquation;
  std::int32_t identifier = 0;
  if (state.CurrentRoutine > 0) {
    // A local's link may be negative, and the identifier keeps its sign: link 5 gives
    // TableIdByVariable + 5, link -5 gives -(TableIdByVariable + 5). TranslateColumnArgument
    // therefore compares the absolute value of the identifier to see whether the table is known.
    const std::int32_t link = FindOrAddLocal(name, window, state);
    if (HasError()) return 0;
    identifier = link >= 0 ? layout::TableIdByVariable + link : link - layout::TableIdByVariable;
  } else {
    TModuleRecord* unit = state.Unit;
    // Which module owns the variable depends on the handler. For Lookup and Interpolate2D each
    // module with a nonzero index uses the main program's variables; for Interpolate the module
    // must also be no subprogram and be marked CalledByCall.
    bool useMain = false;
    if (unit != nullptr && unit->ModuleIndex != 0) {
      useMain = family != TTableFamily::Interpolate || (unit->IsSubprogram == 0 && unit->CalledByCall != 0);
    }
    // The variable is then one of the main program's.
    if (useMain) state.Unit = MainModule;
    const std::int32_t index = FindOrAddVariable(name, window, state);
    // Restored before the error test, so that a failed search does not leave the compile state
    // pointing at the main module.
    state.Unit = unit;
    if (HasError() || index == 0) return 0;
    identifier = layout::TableIdByVariable + index;
  }
  if (family != TTableFamily::Interpolate2D && e != nullptr) e->OneUnknownEligible = 0;
  return identifier;
}

// Reads the table argument (the first of the arguments when present) and writes its identifier in its
// place, or puts the identifier of the first Lookup table in front when it is left out. kind receives
// the table kind of the column search (1 Parametric, 2 Lookup).
bool TableArgument(std::string& text, const TCallFrame& frame, TArgumentTexts& arguments, bool present,
                   TTableFamily family, std::int32_t opcode, std::int32_t& t, std::int32_t& kind,
                   TLookupFile*& file, TCompileState& state) {
  // Both results get their defaults before the first return; a table left out or named by a
  // variable keeps kind at TableLookup and file at null.
  file = nullptr;
  kind = TableLookup;
  if (!present) {
    t = layout::TableIdFirstLookup;
    // Putting the identifier in front shifts the other arguments, so callers index the same
    // positions whether or not the table was written: a two-argument Lookup call has three
    // arguments from here on.
    arguments.insert(arguments.begin(), CompiledIntegerText(t));
    return true;
  }
  const std::string first = TrimBlanks(arguments[0]);
  bool byVariable = false;
  std::string name;
  if (family == TTableFamily::Lookup) {
    if (!first.empty() && first.front() == '\'') {
      const std::size_t close = first.find('\'', 1);
      if (close == std::string::npos) {
        ErrorNumber = msg::MissingSingleQuoteMark;
        return false;
      }
      // The name ends at the second quote; anything between that quote and the end of the argument
      // is dropped.
      name = first.substr(1, close - 1);
    } else if (IsStringVariableReference(text.substr(frame.Open + 1))) {
      if (!IsStringVariableReference(first)) {
        LookupFormatError(opcode);
        return false;
      }
      byVariable = true;
    } else {
      name = first;
    }
  } else if (IsStringVariableReference(first)) {
    byVariable = true;
  } else {
    name = StripQuotes(first);
  }
  if (byVariable) {
    t = StringVariableTable(first, family, frame.Window, state);
    if (HasError()) return false;
  } else {
    t = FindLookupTable(state.Unit, name, state.CurrentRoutine, state.CurrentEquation, file, state.LoadingLibrary);
    if (HasError()) return false;
    // A zero identifier without an error means that no table has this name, so the message is set
    // here with the name as typed.
    if (t == 0) {
      SetError(msg::LookupTableFileName, name);
      return false;
    }
    if (t == layout::TableIdParametric) kind = TableParametric;
  }
  arguments[0] = CompiledIntegerText(t);
  return true;
}

}  // namespace

// ---- Small tests and messages -----------------------------------------------------------------------

bool IsStringVariableReference(const std::string& text) {
  // Decides by the first "$" alone: "A$" and "A$[2]" are references, "A$+1" is not, and neither is
  // a text without "$".
  const std::size_t dollar = text.find('$');
  if (dollar == std::string::npos) return false;
  if (dollar + 1 == text.size()) return true;
  const char next = text[dollar + 1];
  return next == '[' || next == ArgumentSeparator;
}

// TranslateColumnArgument uses this to tell a plain column number such as "3" from an expression
// such as "3+1", which has to be evaluated at run time.
bool HasArithmeticOperator(const std::string& text) {
  for (char c : text)
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == NegateChar) return true;
  return false;
}

void LookupFormatError(std::int32_t opcode) {
  static constexpr std::array<std::int32_t, 3> Helps = {110, 111, 112};
  // The three opcodes, their messages and their help contexts run in parallel: opcode TokenLookup
  // + 1 takes the second message and help context 111. Any other opcode leaves the error state
  // unchanged.
  const std::int32_t k = opcode - TokenLookup;
  if (k < 0 || k > 2) return;
  ErrorNumber = msg::FormatLookupCommandLookup + k;
  MessageHelpContext = Helps[static_cast<std::size_t>(k)];
}

void InterpolateFormatError(std::int32_t subCode) {
  const bool differentiate = subCode >= 4 && subCode <= 6;
  SetError(msg::IncorrectFormatFunction, differentiate ? "Differentiate" : "Interpolate");
  MessageHelpContext = differentiate ? 186 : 183;
}

// ---- Column arguments ----------------------------------------------------------------------------------

std::string TranslateColumnArgument(const std::string& s, std::int32_t t, std::int32_t /*kind*/, int interpolation,
                                    const TLookupFile* file, bool& byName, bool& isString) {
  byName = false;
  isString = false;
  if (s.empty()) {
    ErrorNumber = msg::ColumnParameterLookupLookuprow + (interpolation != 0 ? 1 : 0);
    return {};
  }
  std::string c = s;
  // "#" written before a name quotes it.
  if (c.front() == '#') c = "'" + c.substr(1) + "'";
  // A bare number in a Lookup call becomes a quoted "#" text, so "3" gives '#3'. The interpolation
  // functions refuse it, since their "name=value" argument has to match a column by name. "3+1"
  // skips this branch and is returned as an expression.
  if (IsDigitChar(c.front()) && !HasArithmeticOperator(c)) {
    if (interpolation != 0) {
      ErrorNumber = msg::StringStringVariableContaining;
      return {};
    }
    byName = true;
    return "'#" + c + "'";
  }
  // The quote test comes before the "$" test, so a quoted text ending in "$" is a literal column
  // name, while an unquoted one is a string variable whose content is known at run time.
  byName = interpolation != 0;
  std::string name = c;
  const bool quoted = IsQuoted(c);
  if (quoted) {
    name = c.substr(1, c.size() - 2);
    byName = true;
  } else if (!name.empty() && name.back() == '$') {
    isString = true;
    byName = false;
  }
  // Negative identifiers stand for tables named by a variable too, hence the absolute value. Such
  // a table has no columns to search yet, so the name is kept and resolved at run time.
  if (byName && std::abs(t) < layout::TableIdByVariable) {
    // The table is known now: the column's number replaces its name.
    const std::int32_t column = FindLookupColumn(CutName(name), file, t);
    if (HasError()) return {};
    return "'#" + std::to_string(column) + "'";
  }
  // For the interpolation functions a name that is still bare is quoted here, so that it is
  // compiled as a text and not as a variable. In a Lookup call an unquoted argument stays as
  // written and its value gives the column.
  if (c.back() != '$' && c.front() != '\'' && (byName || interpolation != 0)) return "'" + c + "'";
  return c;
}

// ---- Lookup, LookupCol, LookupRow -------------------------------------------------------------------------

void TranslateLookupCall(std::string& text, TCallFrame& frame, std::int32_t opcode, TCompileState& state) {
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  const std::size_t n = arguments.size();
  if (n != 2 && n != 3) {
    LookupFormatError(opcode);
    return;
  }
  std::int32_t t = 0, kind = TableLookup;
  TLookupFile* file = nullptr;
  if (!TableArgument(text, frame, arguments, n == 3, TTableFamily::Lookup, opcode, t, kind, file, state)) return;
  // LookupCol has no column argument to translate; only its table argument changes.
  if (opcode != TokenLookupCol) {
    // The size is read after TableArgument, which has brought a two-argument call to three, so
    // Lookup's column is at index 2. For LookupRow it is at index 1.
    const std::size_t at = opcode == TokenLookup ? arguments.size() - 1 : 1;
    const std::string column = TrimBlanks(arguments[at]);
    bool byName = false, isString = false;
    const std::string compiled = TranslateColumnArgument(column, t, kind, 0, file, byName, isString);
    if (HasError()) return;
    arguments[at] = compiled;
    // The flag goes directly behind the column and tells the run-time function whether to read
    // that value as a name or as a number. A string variable counts as a name as well.
    arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                     std::to_string(byName || isString ? layout::ColumnByName : layout::ColumnByNumber));
  }
  RewriteArguments(text, frame, arguments);
}

// ---- Interpolate and Differentiate -------------------------------------------------------------------------

void TranslateInterpolateCall(std::string& text, TCallFrame& frame, std::int32_t subCode, TCompileState& state) {
  const bool differentiate = subCode >= 4 && subCode <= 6;
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  // (table, col1, col2, name=value) or (col1, col2, name=value).
  if (arguments.size() != 3 && arguments.size() != 4) {
    InterpolateFormatError(subCode);
    return;
  }
  std::int32_t t = 0, kind = TableLookup;
  TLookupFile* file = nullptr;
  if (!TableArgument(text, frame, arguments, arguments.size() == 4, TTableFamily::Interpolate, TokenInterpolate, t,
                     kind, file, state))
    return;
  // Two forms of each column are kept: the compiled one goes into the result, the plain one is
  // compared with the name in "name=value", where letter case, blanks and quotes must not matter.
  std::array<std::string, 2> compiled, names;
  for (std::size_t j = 0; j < 2; ++j) {
    const std::string column = TrimBlanks(arguments[1 + j]);
    bool byName = false, isString = false;
    compiled[j] = TranslateColumnArgument(column, t, kind, 1, file, byName, isString);
    if (HasError()) return;
    names[j] = PlainName(column);
  }
  const std::string& given = arguments[3];
  // TableArgument has made the list four long by now, so index 3 exists for both call forms. The
  // split is at the first "=", so the value may contain another one.
  const std::size_t equal = given.find('=');
  if (equal == std::string::npos) {
    InterpolateFormatError(subCode);
    return;
  }
  const std::string g = PlainName(given.substr(0, equal));
  const std::string value = given.substr(equal + 1);
  std::int32_t swap = 0;
  std::string dependent, independent;
  // With columns X and Y and the argument X=3, the given name matches the first column: Y becomes
  // the dependent column, X the independent one, and swap is SwapGivenFirst. With Y=3 the roles
  // are exchanged.
  if (g == names[0]) {
    dependent = compiled[1];
    independent = compiled[0];
    swap = layout::SwapGivenFirst;
  } else if (g == names[1]) {
    dependent = compiled[0];
    independent = compiled[1];
    swap = layout::SwapGivenSecond;
  } else {
    SetError(msg::IndependentVariableFunctionCannot, names[1], names[0], differentiate ? "Differentiate" : "Interpolate", g);
    MessageHelpContext = differentiate ? 186 : 183;
    return;
  }
  RewriteArguments(text, frame,
                   TArgumentTexts{arguments[0], dependent, independent, CompiledIntegerText(swap), value});
}

// ---- Interpolate2D ----------------------------------------------------------------------------------------

void TranslateInterpolate2D(std::string& text, TCallFrame& frame, TCompileState& state) {
  static const std::string Name = "Interpolate2D";
  auto formatError = [] {
    SetError(msg::IncorrectFormatFunction, Name);
    MessageHelpContext = 399;
  };
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  const std::size_t n = arguments.size();
  if (n < 2) {
    formatError();
    return;
  }
  if (n != 6 && n != 7) {
    SetError(msg::FunctionArgument, Name, "6 or 7");
    MessageHelpContext = 399;
    return;
  }
  // With the default appended there are seven arguments in either case, so index 6 can be read
  // below without another test.
  if (n == 6) arguments.push_back(std::to_string(layout::Interpolate2DDefaultPoints));
  std::int32_t t = 0, kind = TableLookup;
  TLookupFile* file = nullptr;
  if (!TableArgument(text, frame, arguments, true, TTableFamily::Interpolate2D, TokenInterpolate2D, t, kind, file, state))
    return;
  std::array<std::string, 3> compiled, names;
  for (std::size_t j = 0; j < 3; ++j) {
    const std::string column = TrimBlanks(arguments[1 + j]);
    bool byName = false, isString = false;
    compiled[j] = TranslateColumnArgument(column, t, kind, 1, file, byName, isString);
    if (HasError()) return;
    names[j] = PlainName(column);
  }
  // The comparison uses the upper-cased plain names, so "X" and 'x' count as the same column.
  if (names[0] == names[1] || names[0] == names[2] || names[1] == names[2]) {
    SetError(msg::ThreeDifferentColumnNames, Name);
    MessageHelpContext = 399;
    return;
  }
  // The two "name=value" arguments: their positions among the three columns.
  std::array<std::int32_t, 2> positions{};
  std::array<std::string, 2> given, values;
  for (std::size_t j = 0; j < 2; ++j) {
    const std::string& argument = arguments[4 + j];
    const std::size_t equal = argument.find('=');
    if (equal == std::string::npos || (j == 0 && equal >= MaxNameLength)) {
      formatError();
      return;
    }
    given[j] = PlainName(argument.substr(0, equal));
    values[j] = argument.substr(equal + 1);
    // Positions count from 1, which leaves 0 to mean "not found". For columns X, Y, Z with Y=2 and
    // X=5 the positions become 2 and 1 and the values 2 and 5.
    for (std::size_t c = 0; c < 3; ++c)
      if (given[j] == names[c]) positions[j] = static_cast<std::int32_t>(c + 1);
    if (positions[j] == 0) {
      SetError(msg::IndependentVariableFunctionCannot, names[1] + ArgumentSeparator + " " + names[0], names[2], Name, given[j]);
      MessageHelpContext = 399;
      return;
    }
  }
  if (given[0] == given[1]) {
    SetError(msg::ColumnNameCannotUsed, given[0], Name);
    MessageHelpContext = 399;
    return;
  }
  // The columns keep the order in which they were typed; the two positions tell which of them are
  // given, and the one not mentioned is the column to interpolate.
  RewriteArguments(text, frame,
                   TArgumentTexts{arguments[0], compiled[0], compiled[1], compiled[2], std::to_string(positions[0]),
                                  std::to_string(positions[1]), values[0], values[1], arguments[6]});
}

}  // namespace qor
