// Built-in call compilation: a call of a FunctionTable function is compiled by rewriting its text. The
// name becomes the function's one-character token, the sub-code becomes an extra first argument, and the
// functions that need it get their arguments checked, folded or completed at compile time: ERROR and
// WARNING, the MIN/MAX/AVERAGE family and the list form of SUM, ARRAYELMT, the indexed SUM and PRODUCT,
// Convert, ConvertTemp, Integral, UnitSystem, TableValue, IntegralValue and UncertaintyOf. The table
// functions (Lookup family, Interpolate and Differentiate, Interpolate2D) are in table_functions.h.
// What the evaluator finds on its stack for each token is written down in core/postfix_code.h.
//
// The handlers work on the argument list of the call as a list of argument texts (split at the argument
// separators at parenthesis depth 1 outside brackets and quotes) and write the list back in one step, so
// that a rewrite that would not fit the working text (255 characters) is refused with message 42 and the
// text is left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/argument_lists.h"
#include "core/problem_model.h"

namespace qor {

struct TCompileState;

// ---- The built-in call ---------------------------------------------------------------------------

// Compiles the call of a built-in function (or PI) whose name spans text[start, end). Returns whether
// the name was a built-in function; then it is compiled (position is left so that the translator reads
// the token next, or on the last character of PI) or ErrorNumber is set.
bool TranslateBuiltinCall(std::string& text, std::size_t& position, std::size_t start, std::size_t end,
                          std::size_t maxLength, TCompileState& state);

// ---- Handlers used from other units ---------------------------------------------------------------

// The integer value of a SUM or PRODUCT limit: integer arithmetic with parentheses, "*" and "/" before
// "+" and "-" (left to right, "/" truncating), a leading minus; operands are integers, variables known at
// compile time (locals inside the routine the state compiles). Errors: 227 (%%1 = functionName, help
// context 102; result -1), 245 (a string), 4 (division by zero).
std::int32_t EvaluateBound(const std::string& text, const std::string& functionName, const TCompileState& state);

// Whole-word, case-insensitive replacement of word by replacement in text (words bounded by the
// delimiter characters or the text's ends). Returns the number of replacements.
std::int32_t ReplaceWholeWords(std::string& text, const std::string& word, const std::string& replacement);

// ---- Limits of the built-in handlers -------------------------------------------------------------
// At most this many terms in one expanded SUM or PRODUCT (message 75 beyond).
inline constexpr std::int32_t MaxSumTerms = 100000;

}  // namespace qor
