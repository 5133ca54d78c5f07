/*
 * Translates one built-in function call in the working text of an equation into the form the token
 * reader takes. The name is looked up in the function table, the written arguments are counted,
 * and a handler for the opcode rewrites the list, replacing names, units and quoted texts by
 * numbers. Then the name gives way to a one-character token, with the sub-code as first argument
 * where there is one. Handlers share a TCallFrame, whose Close has to follow each edit, and report
 * through ErrorNumber, which is tested between the stages. Some also add records to the current
 * equation or mark it for another compilation.
 */
#include "compiler/builtin_calls.h"

#include <array>
#include <charconv>
#include <cmath>
#include <memory>

#include "compiler/argument_lists.h"
#include "compiler/compile_state.h"
#include "core/message_ids.h"
#include "core/solver_interface.h"
#include "compiler/table_functions.h"
#include "core/postfix_code.h"
#include "compiler/variable_table.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "core/unit_expressions.h"
#include "core/variable_lookup.h"
#include "tables/table_model.h"

namespace qor {

namespace {

inline constexpr Extended PiValue = 3.14159265358979323846264338327950288L;
// Cuts the expression kept in the equation's sum record. The terms of the expansion are built from
// the full expression.
inline constexpr std::size_t SumTextLength = 255;
// Cuts the limit texts kept in the sum record; the limits are evaluated from the full texts.
inline constexpr std::size_t SumLimitLength = 30;

void MarkCurrentEquation(const TCompileState& state) {
  if (state.CurrentEquation != nullptr) MarkEquationForRecompile(*state.CurrentEquation);
}

// ---- Messages --------------------------------------------------------------------------------------

void ArgumentCountError(const TFunctionInfo& f, const std::string& written, const std::string& count) {
  SetError(msg::FunctionArgument, LowerText(written), count);
  MessageHelpContext = f.HelpContext;
}

// Leaves an error already reported in place. TranslateBuiltinCall relies on the syntax id passed
// here to tell a list sum from an indexed one.
void SumSyntaxError(std::int32_t id, const TCallFrame& frame, bool product) {
  if (NoError()) {
    SetError(id, frame.Written);
    MessageHelpContext = product ? 116 : 122;
  }
}

// ---- ERROR and WARNING -------------------------------------------------------------------------------

void TranslateErrorCall(std::string& text, TCallFrame& frame, const TFunctionInfo& f) {
  // Moves the message text out of the working text: ERROR('Too hot',T), with the text stored at
  // index 12, becomes the list 12,T. The first argument is thus a number in each rewritten list,
  // either an index or one of the ErrorText codes.
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  std::int32_t quoted = 0;
  std::int32_t textArgument = layout::ErrorTextNone;
  TArgumentTexts values;
  for (const std::string& argument : arguments) {
    if (IsQuotedArgument(argument)) {
      ++quoted;
      textArgument = static_cast<std::int32_t>(StoreStringValue(argument.substr(1, argument.size() - 2)));
    } else {
      values.push_back(argument);
    }
  }
  // A message text, a value, or both.
  if (quoted > 1 || values.size() > 1 || arguments.empty()) {
    ArgumentCountError(f, frame.Written, "1 or 2");
    return;
  }
  // A single unquoted argument containing "$" supplies the message itself, so the code says that
  // the text comes from the value.
  if (arguments.size() == 1 && quoted == 0 && values[0].find('$') != std::string::npos)
    textArgument = layout::ErrorTextFromValue;
  TArgumentTexts rewritten{CompiledIntegerText(textArgument)};
  rewritten.insert(rewritten.end(), values.begin(), values.end());
  RewriteArguments(text, frame, rewritten);
}

// ---- MIN, MAX, AVERAGE and the list form of SUM -------------------------------------------------------

void TranslateListCall(std::string& text, TCallFrame& frame, TCompileState& state) {
  // Records the group marks of the arguments and adds the number of values as last argument.
  // MAX(X[1..3],Y) gets the marks index, -1, -1, 0 and the list X[1..3],Y,4, although only two
  // arguments are written.
  std::unique_ptr<TArgumentList> head;
  TArgumentList* list = NewArgumentList(ArgsExternalOrBuiltIn, frame.Written, head);
  if (list == nullptr) return;
  // Ownership passes to the equation here, while list goes on pointing to the same object. It is
  // handed over before the scan, so a scan that fails leaves a partly filled list with the
  // equation.
  AppendArrayArgumentList(state.CurrentEquation, std::move(head));
  if (HasError()) return;
  state.ArrayRangeArguments = true;
  std::int32_t n = 0, textArgument = 0;
  ArgumentScan(text, frame, 0, n, list, textArgument, state);
  if (HasError()) return;
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  arguments.push_back(std::to_string(n));
  RewriteArguments(text, frame, arguments);
}

// ---- Indexed SUM and PRODUCT ---------------------------------------------------------------------------

void TranslateIndexedSum(std::string& text, TCallFrame& frame, char op, TCompileState& state) {
  // Writes the sum out as one text per term: SUM(X[i],i=1,3) yields X[1], X[2] and X[3] joined by
  // the operator. The terms wait in the work area, and a splice character in the working text
  // marks where they belong. The two checks for the "=" form come before any edit, so the caller
  // can still read the same text as a list.
  const bool product = op == '*';
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  const std::size_t equal = arguments.size() >= 3 ? arguments[1].find('=') : std::string::npos;
  if (equal == std::string::npos) {
    SumSyntaxError(msg::SyntaxErrorDetectedCannot, frame, product);
    return;
  }
  const std::string expression = arguments[0];
  const std::string indexName = arguments[1].substr(0, equal);
  const std::string lowText = arguments[1].substr(equal + 1);
  std::string highText = arguments[2];
  // Whatever follows the third argument is joined to the upper limit again, so a superfluous
  // argument is refused by the limit's evaluation instead of being dropped.
  for (std::size_t i = 3; i < arguments.size(); ++i) highText += ArgumentSeparator + arguments[i];
  if (indexName.empty()) {
    SumSyntaxError(msg::SyntaxErrorDetectedCannot, frame, product);
    return;
  }

  auto record = std::make_unique<TSumRecord>();
  record->LowText = lowText.substr(0, SumLimitLength);
  record->HighText = highText.substr(0, SumLimitLength);
  std::int32_t low = 1, high = 2;
  TEquationRecord* e = state.CurrentEquation;
  auto evaluate = [&](const std::string& limit, std::int32_t& value) -> bool {
    // While only an expression is compiled the limits are not evaluated. The preset 1 and 2 stay,
    // which gives two terms whatever the limits say.
    if (state.CompilingExpression) return true;
    value = EvaluateBound(limit, frame.Upper, state);
    if (HasError()) return false;
    const std::string digits = std::to_string(value);
    // The equation's text is searched with an ordinary minus, so the unary minus character is
    // changed first. A limit of minus 2 then equals its digits "-2" and needs no replacement.
    std::string asWritten = limit;
    for (char& ch : asWritten)
      if (ch == NegateChar) ch = '-';
    // A limit such as N with the value 5 is written into the equation as 5. Marking the equation
    // makes it compile again, when N may have another value.
    if (e != nullptr && asWritten != digits) {
      ReplaceWholeWords(e->Text, asWritten, digits);
      MarkEquationForRecompile(*e);
    }
    return true;
  };
  if (!evaluate(lowText, low) || !evaluate(highText, high)) return;
  record->IndexName = LowerText(CutName(indexName));
  record->Expression = expression.substr(0, SumTextLength);
  if (e != nullptr) {
    // Records are chained in the order in which the sums are met. Without a current equation the
    // record is dropped at the end of the function.
    std::unique_ptr<TSumRecord>* tail = &e->SumRecords;
    while (*tail) tail = &(*tail)->Next;
    *tail = std::move(record);
  }

  // There is room for one expansion at a time. A list that is still waiting means this sum stands
  // inside another one.
  if (state.Work->SumExpansionList) {
    SumSyntaxError(msg::SUMFunctionCannotNested, frame, product);
    return;
  }
  if (high < low) {
    ErrorNumber = msg::LowerLimitSUMPRODUCT;
    MessageHelpContext = product ? 116 : 122;
    return;
  }
  // The count is taken in 64 bits, since high - low can exceed the 32-bit range. Equal limits are
  // allowed and give one term.
  if (static_cast<std::int64_t>(high) - low + 1 > MaxSumTerms) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return;
  }
  // Begins with the call's own ")" and goes on to the end of the text. It travels with the last
  // term, because the working text is cut off behind the "(".
  const std::string rest = text.substr(frame.Close);
  std::unique_ptr<TSumTerm> first;
  std::unique_ptr<TSumTerm>* tail = &first;
  for (std::int64_t i = low; i <= high; ++i) {
    std::string term = expression;
    // Whole words only, so an index named i does not touch the i in sin.
    ReplaceWholeWords(term, indexName, std::to_string(i));
    if (i < high) {
      term += op;
      term += SumSpliceChar;
    } else {
      // The last term carries no operator. It closes the sum with a separator and two end tokens,
      // and the text behind the call follows.
      term += ArgumentSeparator;
      term += static_cast<char>(TokenSumEnd);
      term += static_cast<char>(TokenSumEnd);
      term += rest;
    }
    // Each term has to fit a working text by itself. On failure the terms built so far are freed
    // with first, and neither the work area nor the text has changed.
    if (term.size() > frame.MaxLength) {
      ErrorNumber = msg::EachLineLessCharacters;
      return;
    }
    *tail = std::make_unique<TSumTerm>();
    (*tail)->Text = std::move(term);
    tail = &(*tail)->Next;
  }
  state.Work->SumExpansionList = std::move(first);
  // What remains is the name, "(" and the splice character. The ")" now lies in the last term, so
  // Close is set to the end of the text and no longer points at a parenthesis.
  text.erase(frame.Open + 1);
  text += SumSpliceChar;
  frame.Close = text.size();
}

// ---- Convert and ConvertTemp -----------------------------------------------------------------------------

// The code of a unit (or temperature scale) argument: the raised StringValues index of a text known at
// compile time (unit receives the text), or below RaiseUnitText when the text is only known at run time.
std::int32_t UnitArgumentCode(const std::string& argument, bool temperatureScale, std::int32_t window,
                              std::string& unit, TCompileState& state) {
  // A result of RaiseUnitText or more means the text is known now; anything smaller tells the
  // caller to keep the argument as written for run time. With the text stored at index 7 the code
  // is 7 + RaiseUnitText.
  if (argument == "$") {
    unit = "$";
    return static_cast<std::int32_t>(StoreStringValue(unit)) + layout::RaiseUnitText;
  }
  if (EndsWithDollar(argument)) {
    if (state.CurrentRoutine > 0) {
      std::int32_t link = 0;
      Extended value = 0;
      LookupLocalVariable(UpperName30(argument), state.CurrentRoutine, link, value);
      if (ErrorNumber == msg::ValueSubscriptNotSet) ErrorNumber = 0;
      // An unset, non-finite or too large value is answered with 1. A number reaching
      // RaiseUnitText would otherwise be taken for a text known at compile time.
      if (!std::isfinite(value) || value == LocalUnset || std::fabs(value) >= layout::RaiseUnitText) return 1;
      return static_cast<std::int32_t>(RoundToInteger(value));
    }
    const std::int32_t index = FindOrAddVariable(argument, window, state);
    if (HasError()) return 0;
    const TVariableInfo* v = state.Unit != nullptr ? state.Unit->Variable(index) : nullptr;
    // The variable's text is folded in only when UnknownNo is -1 and the rounded value is an
    // existing index, from 1 to the number of stored strings. In other cases the variable is read
    // at run time.
    if (v != nullptr && v->UnknownNo == -1 && std::isfinite(v->Value)) {
      const Extended rounded = RoundToInteger(v->Value);
      if (rounded >= 1 && rounded <= static_cast<Extended>(StringValues.size())) {
        const auto id = static_cast<std::int32_t>(rounded);
        unit = GetStringValue(id);
        // The folded value follows the variable's text: compile again when the equations change.
        MarkCurrentEquation(state);
        return id + layout::RaiseUnitText;
      }
    }
    return 1;
  }
  std::string plain = argument;
  RemoveQuoteMarks(plain);
  if (HasError()) return 0;
  if (temperatureScale) plain = UpperText(TrimBlanks(plain));
  unit = plain;
  const long id = StoreStringValue(plain);
  // A negative id counts by its magnitude, so the raised code does not fall below the limit.
  return static_cast<std::int32_t>(id < 0 ? -id : id) + layout::RaiseUnitText;
}

bool IsTemperatureLetter(const std::string& unit) {
  if (unit.size() != 1) return false;
  // Clearing bit 0x20 turns a small letter into its capital: 'c' (0x63) becomes 'C' (0x43).
  const char c = static_cast<char>(unit[0] & ~0x20);
  return c == 'F' || c == 'C' || c == 'R' || c == 'K';
}

// Puts a factor before the two units and replaces each unit known now by its code. If either text
// is known only at run time, the factor is the ConvertFactorAtRunTime code and the variable stays
// in the list for later lookup.
void TranslateConvert(std::string& text, TCallFrame& frame, TCompileState& state) {
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  if (arguments.size() != 2) {
    ErrorNumber = msg::ConvertFunctionExpectsTwo;
    MessageHelpContext = 181;
    return;
  }
  std::array<std::string, 2> units;
  std::array<std::int32_t, 2> codes{};
  for (std::size_t j = 0; j < 2; ++j) {
    codes[j] = UnitArgumentCode(arguments[j], false, frame.Window, units[j], state);
    if (HasError()) return;
  }
  std::string factorText = std::to_string(layout::ConvertFactorAtRunTime);
  if (codes[0] >= layout::RaiseUnitText && codes[1] >= layout::RaiseUnitText) {
    Extended factor = 1;
    std::string shortText;
    ErrorNumber = 0;
    ConvertUnits(units[0], units[1], factor, shortText);
    if (HasError()) return;
    // Written so that it scans back to the same value, because the factor reaches the token reader
    // as text.
    factorText = CompiledNumberText(factor);
  }
  TArgumentTexts rewritten{factorText};
  for (std::size_t j = 0; j < 2; ++j)
    rewritten.push_back(codes[j] >= layout::RaiseUnitText ? std::to_string(codes[j]) : arguments[j]);
  if (!RewriteArguments(text, frame, rewritten)) return;
  // The note appears once, until ConvertTempNoted is reset. A unit left to run time has an empty
  // text here and cannot match. The help context is put back so that the note does not change it
  // for a later message.
  if (!ConvertTempNoted && IsTemperatureLetter(units[0]) && IsTemperatureLetter(units[1])) {
    ConvertTempNoted = true;
    const std::int32_t help = MessageHelpContext;
    MessageHelpContext = 323;
    ShowMessageBox(MessageTextOf(msg::NoteConvertFunctionConverts), MsgInfo, false);
    MessageHelpContext = help;
  }
}

// Only the two scales are turned into codes, and they are trimmed and upper-cased first, so ' c '
// and 'C' share one text. The temperature is passed on unchanged as third argument.
void TranslateConvertTemp(std::string& text, TCallFrame& frame, TCompileState& state) {
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  if (arguments.size() != 3) {
    ErrorNumber = msg::ConverttempFunctionExpectsArguments;
    MessageHelpContext = 323;
    return;
  }
  TArgumentTexts rewritten;
  for (std::size_t j = 0; j < 2; ++j) {
    std::string scale;
    const std::int32_t code = UnitArgumentCode(TrimBlanks(arguments[j]), true, frame.Window, scale, state);
    if (HasError()) return;
    rewritten.push_back(code >= layout::RaiseUnitText ? std::to_string(code) : arguments[j]);
  }
  rewritten.push_back(arguments[2]);
  RewriteArguments(text, frame, rewritten);
}

// ---- Integral ------------------------------------------------------------------------------------------

void TranslateIntegral(std::string& text, TCallFrame& frame, std::int32_t n, TCompileState& state) {
  // Registers an integral with its equation and rewrites the list around two inserted numbers.
  // Integral(F,X,0,1), with X at index 7 and key K, becomes F,7,K,0,1 and the automatic-step code.
  // With a written step that step takes the last place, so both forms have six arguments; the
  // table form has only F,7,K.
  if (state.CurrentRoutine > 0) {
    ErrorNumber = msg::IntegralNotUsedWithin;
    MessageHelpContext = 107;
    return;
  }
  TEquationRecord* e = state.CurrentEquation;
  TModuleRecord* unit = state.Unit;
  if (e == nullptr || unit == nullptr) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  if (arguments.size() < 2) {
    SetError(msg::SyntaxErrorFunctionEncountered, "Integral");
    MessageHelpContext = 107;
    return;
  }
  // The term, numbered after the equation's previous terms.
  std::int32_t key = layout::IntegralFirstKey;
  std::unique_ptr<TIntegralTerm>* tail = &e->IntegralTerms;
  while (*tail) {
    key = (*tail)->Key + 1;
    tail = &(*tail)->Next;
  }
  if (key > layout::IntegralLastKey) {
    SetError(msg::SyntaxErrorFunctionEncountered, "Integral");
    MessageHelpContext = 107;
    return;
  }
  *tail = std::make_unique<TIntegralTerm>();
  TIntegralTerm* term = tail->get();
  term->Key = key;
  // Set before the variable is examined, so the term is already linked and current when one of the
  // checks below fails.
  state.CurrentIntegralTerm = term;

  std::string name = arguments[1];
  CheckVariableName(name, state);
  if (ErrorNumber != 0 || name.empty()) {
    ErrorNumber = msg::SecondArgumentIntegralFunction;
    MessageHelpContext = 107;
    return;
  }
  const std::int32_t x = FindOrAddVariable(name, frame.Window, state);
  if (HasError()) return;
  TVariableInfo* variable = unit->Variable(x);
  if (variable == nullptr) {
    ErrorNumber = msg::SecondArgumentIntegralFunction;
    MessageHelpContext = 107;
    return;
  }
  // An UnknownNo of -1 is refused, since the integration has to be able to vary this variable.
  if (variable->UnknownNo == -1) {
    SetError(msg::VariableUseIntegrationVariable, variable->Name);
    return;
  }
  term->VarIndex = x;

  // With two arguments the parametric table supplies the steps, and this is accepted only in the
  // unit with ModuleIndex 0. A missing table is an error except in a check-only pass. If the table
  // lacks a column for the variable, no message is given here.
  if (n == 2) {
    term->TableBased = 1;
    MarkEquationForRecompile(*e);
    if (unit->ModuleIndex != 0) {
      ErrorNumber = msg::IntegralsUseParametricTable;
      MessageHelpContext = 107;
      return;
    }
    if (TTableForm* parametric = TableForm(TableParametric)) {
      for (TTableColumn* c = parametric->FirstColumn; c != nullptr; c = c->Next.get())
        if (c->VarNo == x) {
          term->TableColumn = c->Number;
          term->ColumnRecord = c;
          break;
        }
    } else if (!state.CheckOnly && NoError()) {
      SetError(msg::SecondArgumentIntegralFunctionVariable, frame.Written);
      MessageHelpContext = 107;
      return;
    }
  } else {
    term->AutomaticStep = n == 4 ? 1 : 0;
    // Slots have to be assigned before the search below, which looks up the one belonging to this
    // variable. They are numbered from 1, hence the loop bounds.
    SolverInterface().AssignIntegrationSlots(*unit);
    if (HasError()) return;
    const std::int32_t count = unit->IntegrationCount < MaxIntegrationSlots ? unit->IntegrationCount : MaxIntegrationSlots;
    for (std::int32_t s = 1; s <= count; ++s) {
      TIntegrationSlot& slot = unit->IntegrationSlots[static_cast<std::size_t>(s)];
      if (slot.VarIndex != x) continue;
      term->Slot = s;
      if (unit->ModuleIndex != 0) unit->SlotFlags[static_cast<std::size_t>(s)] = 1;
      // Four arguments take a fraction from the settings, or half the largest step fraction when
      // no positive one is set. Five arguments leave Step as not available, because the step is an
      // expression in the list.
      if (n == 4) {
        slot.FixedStep = 1;
        slot.StepFraction = IntegrationSettings.FixedStepFraction > 0 ? IntegrationSettings.FixedStepFraction
                                                                      : IntegrationSettings.MaxStepFraction / 2;
      } else {
        slot.FixedStep = 0;
        slot.Step = NotAvailable;
      }
      break;
    }
    // The integration drives this variable, so it leaves the unknowns. The -3 is written after
    // RemoveUnknown so that it is the value that stands.
    RemoveUnknown(*unit, x);
    variable->UnknownNo = -3;
  }

  TArgumentTexts rewritten{arguments[0], std::to_string(x), std::to_string(key)};
  for (std::size_t i = 2; i < arguments.size(); ++i) rewritten.push_back(arguments[i]);
  if (n == 4) rewritten.push_back(std::to_string(layout::IntegralAutomaticStep));
  if (!RewriteArguments(text, frame, rewritten)) return;
  if (state.Run < 1) MarkEquationForRecompile(*e);
}

// ---- UnitSystem, TableValue, IntegralValue, UncertaintyOf -------------------------------------------------

void TranslateUnitSystem(std::string& text, TCallFrame& frame) {
  // Turns the quoted name into its 1-based place in UnitSystemCodes, so no text is left for run
  // time. Only the first two letters count, in either case, and a name matching no code gives the
  // same message as an argument without quotes.
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) {
    if (ErrorNumber == msg::MissingSingleQuoteMark) ErrorNumber = msg::QuoteCharacterMissing;
    return;
  }
  if (arguments.size() != 1) return;
  const std::string argument = TrimBlanks(arguments[0]);
  auto unitSystemError = [] {
    ErrorNumber = msg::ArgumentUnitsystemFunctionSingle;
    MessageHelpContext = 128;
  };
  if (argument.empty() || argument.front() != '\'') {
    unitSystemError();
    return;
  }
  if (argument.size() < 2 || argument.back() != '\'') {
    ErrorNumber = msg::QuoteCharacterMissing;
    return;
  }
  const std::string code = UpperText(argument.substr(1, argument.size() - 2)).substr(0, 2);
  for (std::size_t i = 0; i < layout::UnitSystemCodes.size(); ++i) {
    if (code == layout::UnitSystemCodes[i]) {
      RewriteArguments(text, frame, TArgumentTexts{std::to_string(i + 1)});
      return;
    }
  }
  unitSystemError();
}

void TranslateTableValue(std::string& text, TCallFrame& frame) {
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  // The short form names no table, so the first tab of the parametric table, or its title when it
  // has no tabs, is put in front as a quoted name. Everything after this works on three arguments.
  if (arguments.size() == 2) {
    TTableForm* parametric = TableForm(TableParametric);
    if (parametric == nullptr) return;
    const std::string tab = !parametric->Tabs.empty() ? parametric->Tabs.front() : parametric->TableTitle;
    arguments.insert(arguments.begin(), "'" + tab + "'");
    if (ErrorNumber == msg::FunctionArgument) {
      ErrorNumber = 0;
      MessageHelpContext = 0;
    }
  }
  if (arguments.size() != 3) return;
  // The column: a quoted name (or one written after "#") travels as its raised StringValues index.
  std::string column = TrimBlanks(arguments[2]);
  if (IsQuotedArgument(column)) column = "#" + column.substr(1, column.size() - 2);
  // Raising the index tells a column name from a plain column number. 'Temp' stored at index 5
  // becomes 5 + RaiseTableValueColumn, while a number or numeric expression passes unchanged.
  if (!column.empty() && column.front() == '#') {
    const long id = StoreStringValue(CutName(column.substr(1)));
    column = std::to_string(id + layout::RaiseTableValueColumn);
  } else if (!column.empty() && column.back() == '$') {
    // A string variable holds a column name: its index is raised at run time.
    column += "+" + std::to_string(layout::RaiseTableValueColumn);
  }
  arguments[2] = column;
  RewriteArguments(text, frame, arguments);
}

// The variable may be written with or without quotes. Its index replaces the name as second
// argument, and the first argument is left alone.
void TranslateIntegralValue(std::string& text, TCallFrame& frame, TCompileState& state) {
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  if (arguments.size() != 2) {
    SetError(msg::IncorrectFormatFunction, "IntegralValue");
    return;
  }
  std::string name = arguments[1];
  RemoveQuoteMarks(name);
  if (HasError()) return;
  const std::int32_t index = FindOrAddVariable(TrimBlanks(name), frame.Window, state);
  if (HasError() || index == 0) return;
  arguments[1] = std::to_string(index);
  RewriteArguments(text, frame, arguments);
  // The Integral table fills while the integration runs: such an equation is solved with the stepping,
  // never alone before it.
  if (state.CurrentEquation != nullptr) state.CurrentEquation->OneUnknownEligible = 0;
}

void TranslateUncertaintyOf(std::string& text, TCallFrame& frame, TCompileState& state) {
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  std::string name = arguments.empty() ? std::string() : arguments[0];
  // Operators are refused before the lookup, because the argument has to be a variable's name and
  // not an expression.
  for (char c : name) {
    const std::int32_t k = OperatorClass(c);
    if (k >= 1 && k <= 12) {
      ErrorNumber = msg::SyntaxError;
      return;
    }
  }
  RemoveQuoteMarks(name);
  if (HasError()) return;
  if (name.empty()) {
    ErrorNumber = msg::SyntaxError;
    return;
  }
  const std::int32_t index = FindOrAddVariable(name, frame.Window, state);
  if (HasError() || index == 0) return;
  // The list is built anew from the name and its index, so further arguments do not survive.
  RewriteArguments(text, frame, TArgumentTexts{name, std::to_string(index)});
}

// ---- EvaluateBound -----------------------------------------------------------------------------------

class TBoundParser {
 public:
  // The text is held by reference and must outlive the parser. A parser serves one Parse call,
  // since its position is not reset.
  TBoundParser(const std::string& text, std::int32_t routine, const TModuleRecord* unit)
      : text_(text), routine_(routine), unit_(unit) {}

  // Recursive descent over integers: Sum calls Product, Product calls Operand, and a parenthesis
  // leads back to Sum. Text left over behind a complete sum, such as a stray ")", is an error.
  std::int64_t Parse() {
    const std::int64_t value = Sum();
    if (ErrorNumber == 0 && at_ < text_.size()) Fail(msg::LowerUpperLimitCommand);
    return value;
  }

 private:
  static constexpr std::int64_t Limit = 2147483647;

  void Fail(std::int32_t id) {
    // The first error stands. Lookups that leave their own error therefore have it cleared before
    // Fail is called.
    if (ErrorNumber == 0) ErrorNumber = id;
  }
  bool Ok() const { return ErrorNumber == 0 || ErrorNumber == msg::ValueSubscriptNotSet; }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  // Applied to the digits read and after each addition, subtraction and multiplication. With
  // operands within 2147483647 a product stays below 4.7e18, which fits 64 bits, so the test sees
  // the true result.
  std::int64_t Clamp(std::int64_t v) {
    if (v > Limit || v < -Limit) {
      Fail(msg::LowerUpperLimitCommand);
      return 0;
    }
    return v;
  }

  // A sign is taken only at the start of a sum and covers the whole first product: -2*3+1 is -6 +
  // 1 = -5. Behind "*" or "/" a negative number needs parentheses, as in 2*(-3).
  std::int64_t Sum() {
    std::int64_t value = 0;
    if (Peek() == '-' || Peek() == NegateChar) {
      ++at_;
      value = -Product();
    } else {
      value = Product();
    }
    while (Ok() && (Peek() == '+' || Peek() == '-')) {
      const char op = text_[at_++];
      const std::int64_t right = Product();
      value = Clamp(op == '+' ? value + right : value - right);
    }
    return value;
  }

  // Works from left to right in whole numbers, and division drops the fraction: 7/2*2 gives 3 * 2
  // = 6.
  std::int64_t Product() {
    std::int64_t value = Operand();
    while (Ok() && (Peek() == '*' || Peek() == '/')) {
      const char op = text_[at_++];
      const std::int64_t right = Operand();
      if (!Ok()) return 0;
      if (op == '*') {
        value = Clamp(value * right);
      } else if (right == 0) {
        Fail(msg::EvaluationResultedDivisionZero);
        return 0;
      } else {
        value /= right;
      }
    }
    return value;
  }

  std::int64_t Operand() {
    // Limits nested parentheses so that a long row of "(" cannot exhaust the call stack. The
    // counter is not lowered after this failure, since the parse ends with it.
    if (++depth_ > 64) {
      Fail(msg::LowerUpperLimitCommand);
      return 0;
    }
    const std::int64_t value = OperandBody();
    --depth_;
    return value;
  }

  std::int64_t OperandBody() {
    const char c = Peek();
    if (c == '(') {
      ++at_;
      const std::int64_t value = Sum();
      if (Peek() != ')') {
        Fail(msg::LowerUpperLimitCommand);
        return 0;
      }
      ++at_;
      return value;
    }
    if (c >= '0' && c <= '9') {
      std::int64_t value = 0;
      while (Peek() >= '0' && Peek() <= '9') {
        value = Clamp(value * 10 + (text_[at_++] - '0'));
        if (!Ok()) return 0;
      }
      return value;
    }
    // A name runs to the next operator or parenthesis.
    const std::size_t start = at_;
    std::int32_t brackets = 0;
    while (at_ < text_.size()) {
      const char d = text_[at_];
      if (d == '[') ++brackets;
      if (d == ']') --brackets;
      // Operators inside brackets belong to the name, so X[1-2] is read as one name.
      if (brackets == 0 && (d == '+' || d == '-' || d == '*' || d == '/' || d == '(' || d == ')' || d == NegateChar))
        break;
      ++at_;
    }
    const std::string name = text_.substr(start, at_ - start);
    if (name.empty() || !IsAsciiLetter(name[0])) {
      Fail(msg::LowerUpperLimitCommand);
      return 0;
    }
    if (EndsWithDollar(name)) {
      Fail(msg::IllegalOperationStringVariable);
      MessageHelpContext = 190;
      return 0;
    }
    const std::string upper = UpperName30(name);
    if (routine_ > 0) {
      std::int32_t link = 0;
      Extended value = 0;
      const std::int32_t found = LookupLocalVariable(upper, routine_, link, value);
      if (ErrorNumber == msg::ValueSubscriptNotSet) ErrorNumber = 0;
      if (found == 0 || !std::isfinite(value) || value == LocalUnset) {
        Fail(msg::LowerUpperLimitCommand);
        return 0;
      }
      // The value is brought within 4e18 before the cast, because converting a floating-point
      // number outside the 64-bit range is undefined. Clamp then refuses what is still too large
      // for a limit.
      return Clamp(static_cast<std::int64_t>(std::fmax(std::fmin(RoundToInteger(value), 4e18L), -4e18L)));
    }
    const std::int32_t index = unit_ != nullptr ? LookupVariable(*unit_, upper) : 0;
    if (ErrorNumber == msg::NotVariableNamed) ErrorNumber = 0;
    const TVariableInfo* v = unit_ != nullptr ? unit_->Variable(index) : nullptr;
    // An UnknownNo of 0 or more marks a variable still to be solved for, which cannot limit a sum
    // at compile time.
    if (v == nullptr || v->UnknownNo >= 0 || !std::isfinite(v->Value) || v->Value == NoValue) {
      Fail(msg::LowerUpperLimitCommand);
      return 0;
    }
    return Clamp(static_cast<std::int64_t>(std::fmax(std::fmin(RoundToInteger(v->Value), 4e18L), -4e18L)));
  }

  const std::string& text_;
  std::int32_t routine_;  // the routine whose locals the names are (0: the variables of unit_)
  const TModuleRecord* unit_;  // the unit being compiled
  std::size_t at_ = 0;
  std::int32_t depth_ = 0;
};

}  // namespace

// ---- Texts -------------------------------------------------------------------------------------------------

std::int32_t ReplaceWholeWords(std::string& text, const std::string& word, const std::string& replacement) {
  // Compares without regard to case and demands a boundary on both sides: the end of the text, a
  // delimiter, or a character from 192 up. The search resumes behind each replacement, so a
  // replacement that contains the word is not replaced again.
  if (word.empty()) return 0;
  const std::string upperWord = UpperText(word);
  std::int32_t count = 0;
  std::size_t at = 0;
  while (at + word.size() <= text.size()) {
    if (UpperText(text.substr(at, word.size())) == upperWord) {
      const bool before = at == 0 || IsDelimiterChar(text[at - 1]) || static_cast<unsigned char>(text[at - 1]) >= 192;
      const std::size_t end = at + word.size();
      const bool after = end >= text.size() || IsDelimiterChar(text[end]) || static_cast<unsigned char>(text[end]) >= 192;
      if (before && after) {
        text.replace(at, word.size(), replacement);
        at += replacement.size();
        ++count;
        continue;
      }
    }
    ++at;
  }
  return count;
}

// ---- EvaluateBound -------------------------------------------------------------------------------------

std::int32_t EvaluateBound(const std::string& text, const std::string& functionName, const TCompileState& state) {
  // Clears any earlier error, so that what stands afterwards comes from this limit. On failure the
  // result is -1, which is also a valid limit, so callers have to test the error and not the
  // value.
  ErrorNumber = 0;
  TBoundParser parser(text, state.CurrentRoutine, state.Unit);
  const std::int64_t value = text.empty() ? 0 : parser.Parse();
  if (text.empty() && ErrorNumber == 0) ErrorNumber = msg::LowerUpperLimitCommand;
  if (ErrorNumber == msg::ValueSubscriptNotSet) ErrorNumber = 0;
  if (ErrorNumber == msg::LowerUpperLimitCommand) {
    SetError(msg::LowerUpperLimitCommand, functionName.substr(0, MaxNameLength));
    MessageHelpContext = 102;
    return -1;
  }
  if (ErrorNumber != 0) return -1;
  // The cast loses nothing, since the parser keeps its values within 2147483647 in either
  // direction.
  return static_cast<std::int32_t>(value);
}

// ---- The built-in call ------------------------------------------------------------------------------

bool TranslateBuiltinCall(std::string& text, std::size_t& position, std::size_t start, std::size_t end,
                          std::size_t maxLength, TCompileState& state) {
  // False means the name is no built-in call and the text is untouched. True means the call was
  // dealt with here, which includes failures, so the caller has to look at ErrorNumber as well.
  const bool call = end < text.size() && text[end] == '(';
  if (!call && end - start != 2) return false;  // only PI is taken without parentheses
  const std::string written = text.substr(start, end - start);
  const std::string upper = UpperText(written);
  if (!call && upper != "PI") return false;
  if (upper.empty() || upper[0] < 'A' || upper[0] > 'Z') return false;
  const int row = FindFunctionEntry(upper);
  if (row == 0) return false;
  const TFunctionInfo& f = FunctionTable[static_cast<std::size_t>(row)];
  // DATE$, TIME$, TABLENAME$, TABLERUN# and DUPLICATE are names, not calls.
  if (f.ArgumentCount == 0 && upper != "PI") return false;

  TCallFrame frame;
  frame.Written = CutName(written);
  frame.Upper = UpperText(frame.Written);
  frame.Start = start;
  frame.Open = end;
  frame.Close = end;
  frame.MaxLength = maxLength;
  // The test for 0 keeps the unsigned subtraction from wrapping round when the name starts the
  // text.
  frame.Window = state.StatementPosition + static_cast<std::int32_t>(start > 0 ? start - 1 : 0);
  MatchNameCase(state, written, f.Name, frame.Window, NameKindFunction);

  if (upper == "PI") {
    // A constant, never a call.
    if (call) {
      ErrorNumber = msg::SyntaxError;
      return true;
    }
    // The constant goes straight into the equation's code and the text stays as it is. Position
    // moves behind the name, so PI is not read a second time.
    AddConstant(state.CurrentEquation, PiValue);
    position = end;
    return true;
  }

  std::int32_t c = f.Opcode;
  std::int32_t k = f.SubCode;
  std::int32_t n = 0, textArgument = 0;
  if (f.ArgumentCount > 0) {
    // The MIN/MAX family is scanned in TranslateListCall, which records group marks along the way.
    // Scanning here too would only repeat the work, so n stays 0 for it.
    if (c != TokenMinMaxAverage) {
      ArgumentScan(text, frame, 0, n, nullptr, textArgument, state);
      if (HasError()) {
        if (c == TokenUnitSystem && ErrorNumber == msg::MissingSingleQuoteMark) ErrorNumber = msg::QuoteCharacterMissing;
        return true;
      }
    }
    frame.ArgumentCount = n;
    switch (c) {
      case TokenErrorWarning:
        // ERROR and WARNING act on the routine that runs them; an equation outside FUNCTION and
        // PROCEDURE bodies would take the token's bookkeeping entry for its value.
        if (state.CurrentRoutine <= 0) {
          ErrorNumber = msg::CallERRORCallWARNING;
          return true;
        }
        TranslateErrorCall(text, frame, f);
        break;
      case TokenMinMaxAverage:
        TranslateListCall(text, frame, state);
        break;
      case TokenArrayElement: {
        TArgumentTexts arguments;
        if (SplitArguments(text, frame.Open, frame.Close, arguments)) {
          // The argument count goes last in the list, since the token alone does not tell how many
          // arguments were written.
          arguments.push_back(std::to_string(n));
          RewriteArguments(text, frame, arguments);
        }
        break;
      }
      case TokenInterpolate:
      case TokenInterpolate2D:
        break;
      case TokenLookup:
      case TokenLookupCol:
      case TokenLookupRow:
        if (n != 2 && n != 3) LookupFormatError(c);
        break;
      case TokenIntegral:
        // Two arguments integrate over the parametric table, four choose the step automatically,
        // and five bring their own step.
        if (n != 2 && n != 4 && n != 5) {
          ErrorNumber = msg::WrongNumberArgumentsIntegral;
          MessageHelpContext = f.HelpContext;
        } else {
          TranslateIntegral(text, frame, n, state);
        }
        break;
      case TokenConvert:
        break;  // message 303 for a wrong count
      case TokenTableValue:
        if (n != 3 && !(n == 2 && TableForm(TableParametric) != nullptr))
          ArgumentCountError(f, written, std::to_string(f.ArgumentCount));
        break;
      default:
        if (c == TokenMixed250 && upper == "CONVERTTEMP") break;  // message 497 for a wrong count
        if (n != f.ArgumentCount) ArgumentCountError(f, written, std::to_string(f.ArgumentCount));
        break;
    }
  }
  // The second switch edits the text on the assumption that the count is right, so a wrong count
  // has to stop here.
  if (HasError()) return true;

  switch (c) {
    case TokenSumStart:
      TranslateIndexedSum(text, frame, '+', state);
      // Only the checks for the "=" form raise this id, and they run before any edit. The error is
      // wiped completely because TranslateListCall gives up when one is set. Opcode and sub-code
      // change as well, so the token written below is that of the list family.
      if (ErrorNumber == msg::SyntaxErrorDetectedCannot) {
        // SUM(a, b, c): the sum of a list.
        ErrorNumber = 0;
        MessageParams = {};
        MessageHelpContext = 0;
        TranslateListCall(text, frame, state);
        c = TokenMinMaxAverage;
        k = layout::SubCodeListSum;
      }
      break;
    case TokenProductStart:
      TranslateIndexedSum(text, frame, '*', state);
      break;
    case TokenConvert:
      TranslateConvert(text, frame, state);
      break;
    case TokenInterpolate:
      TranslateInterpolateCall(text, frame, k, state);
      break;
    case TokenInterpolate2D:
      TranslateInterpolate2D(text, frame, state);
      break;
    case TokenLookup:
    case TokenLookupCol:
    case TokenLookupRow:
      TranslateLookupCall(text, frame, c, state);
      break;
    case TokenUnitSystem:
      TranslateUnitSystem(text, frame);
      break;
    case TokenMixed249:
      // Several functions share this opcode, so the name decides which handler runs; names without
      // one keep their arguments as written.
      if (upper == "INTEGRALVALUE") TranslateIntegralValue(text, frame, state);
      if (upper == "UNCERTAINTYOF") TranslateUncertaintyOf(text, frame, state);
      break;
    case TokenMixed250:
      if (upper == "CONVERTTEMP") TranslateConvertTemp(text, frame, state);
      break;
    case TokenTableValue:
      TranslateTableValue(text, frame);
      break;
    default:
      break;
  }
  if (HasError()) return true;

  // The name becomes the token; the sub-code is the first argument.
  const std::string inserted = k > 0 ? std::to_string(k) + ArgumentSeparator : std::string();
  const std::size_t nameLength = end - start;
  // Measures the final length before anything is replaced: the name shrinks to one character and
  // the sub-code with its separator is added.
  if (text.size() - nameLength + 1 + inserted.size() > maxLength) {
    ErrorNumber = msg::EachLineLessCharacters;
    return true;
  }
  text.replace(start, nameLength, 1, static_cast<char>(c));
  // Keeps count of the characters the name lost, two for a name of three letters. The inserted
  // sub-code is not included.
  state.TextShift += static_cast<std::int32_t>(nameLength) - 1;
  // Token and "(" take up two characters, so the sub-code lands at start + 2. With sub-code 2,
  // MIN(A,B,2) becomes the token followed by (2,A,B,2).
  if (!inserted.empty()) text.insert(start + 2, inserted);
  position = start;  // the translator reads the token next
  return true;
}

}  // namespace qor
