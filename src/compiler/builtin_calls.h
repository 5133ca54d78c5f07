// Built-in call compilation: a call of a FunctionTable function is compiled by rewriting its text. The
// name becomes the function's one-character token, the sub-code becomes an extra first argument, and the
// functions that need it get their arguments checked, folded or completed at compile time: ERROR and
// WARNING, the MIN/MAX/AVERAGE family and the list form of SUM, ARRAYELMT, the indexed SUM and PRODUCT,
// Convert, ConvertTemp, Integral, UnitSystem, TableValue, IntegralValue and UncertaintyOf. The table
// functions (Lookup family, Interpolate and Differentiate, Interpolate2D) are in table_functions.h.
// What the evaluator finds on its stack for each token is written down in token_layouts.h.
//
// The handlers work on the argument list of the call as a list of argument texts (split at the argument
// separators at parenthesis depth 1 outside brackets and quotes) and write the list back in one step, so
// that a rewrite that would not fit the working text (255 characters) is refused with message 42 and the
// text is left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/problem_model.h"

namespace qor {

// One call being compiled. Positions are 0-based indices of the working text.
struct TCallFrame {
  std::string Written;  // the name as written (at most 30 characters)
  std::string Upper;    // the name upper-cased
  std::size_t Start = 0;  // the name's first character
  std::size_t Open = 0;   // the "(" after the name
  std::size_t Close = 0;  // the call's closing ")"
  std::int32_t ArgumentCount = 0;  // n, the written arguments (array ranges count one per element
                                   // only where a list is kept: the MIN/MAX family)
  std::size_t MaxLength = 255;     // longest working text
  std::int32_t Window = 0;         // the name's offset in the Equations window (close to it)
};

// The arguments of a call as texts.
using TArgumentTexts = std::vector<std::string>;

// ---- Argument scanning ----------------------------------------------------------------------------

// Splits the argument list of the call whose "(" is at index open. close receives the index of the
// call's ")". Quoted text is skipped. Messages 1 (the list does not close) and 162 (a quote without its
// partner); false then.
bool SplitArguments(const std::string& text, std::size_t open, std::size_t& close, TArgumentTexts& arguments);
// Replaces the text between the call's "(" and ")" by the arguments joined with the argument separator
// and updates frame.Close. Message 42 (text unchanged) when the result would be longer than
// frame.MaxLength.
bool RewriteArguments(std::string& text, TCallFrame& frame, const TArgumentTexts& arguments);

// Scans one call's argument list (frame.Open must be set): n := the written argument count, with the
// group marks of every argument appended to list when one is given (an array range X[1..3] gives one
// entry per element and counts as that many arguments). Mode 0 leaves quoted text alone; mode 1 takes
// every argument that is one quoted text out of the list: its text is stored (StoreStringValue) and
// textArgument receives its index. textArgument is -1 when the first argument is a string variable (ends
// in "$"), else 0. Errors: 1, 3 (a subscript without an array name), 14 (a range that cannot be
// expanded, more than 300 groups), 162, 42.
void ArgumentScan(std::string& text, TCallFrame& frame, int mode, std::int32_t& n, TArgumentList* list,
                  std::int32_t& textArgument);

// An integer as it is written into the working text: a negative value with the unary minus character.
std::string CompiledIntegerText(std::int64_t value);
// A number as it is written into the working text so that it scans back to the same value (the decimal
// separator of the settings, exponent "E").
std::string CompiledNumberText(Extended value);

// ---- The built-in call ---------------------------------------------------------------------------

// Compiles the call of a built-in function (or PI) whose name spans text[start, end). Returns whether
// the name was a built-in function; then it is compiled (position is left so that the translator reads
// the token next, or on the last character of PI) or ErrorNumber is set.
bool TranslateBuiltinCall(std::string& text, std::size_t& position, std::size_t start, std::size_t end,
                          std::size_t maxLength);

// ---- Handlers used from other units ---------------------------------------------------------------

// The integer value of a SUM or PRODUCT limit: integer arithmetic with parentheses, "*" and "/" before
// "+" and "-" (left to right, "/" truncating), a leading minus; operands are integers, variables known at
// compile time (locals inside a routine). Errors: 227 (%%1 = functionName, help context 102; result -1),
// 245 (a string), 4 (division by zero). While CompilingExpression is set nothing is evaluated.
std::int32_t EvaluateBound(const std::string& text, const std::string& functionName);

// Whole-word, case-insensitive replacement of word by replacement in text (words bounded by the
// delimiter characters or the text's ends). Returns the number of replacements.
std::int32_t ReplaceWholeWords(std::string& text, const std::string& word, const std::string& replacement);

// ---- Program-wide state of the built-in handlers ---------------------------------------------------
// The Integral term made last (owned by CurrentEquation's IntegralTerms).
inline TIntegralTerm* CurrentIntegralTerm = nullptr;
// At most this many terms in one expanded SUM or PRODUCT (message 75 beyond).
inline constexpr std::int32_t MaxSumTerms = 100000;

}  // namespace qor
