// Table function compilation: the Lookup family (Lookup, Lookup$, LookupCellEmpty, LookupCol, LookupRow,
// Lookup$Row), Interpolate and Differentiate with their variants, and Interpolate2D. The table argument
// becomes a table identifier, a column named by text becomes "#" and its number wherever the table is
// known at compile time, and the "name=value" arguments of the interpolation functions become positions
// and flags. The stack layouts that result are in core/postfix_code.h. TranslateBuiltinCall calls these
// handlers and, when they succeed, puts the token in place of the name and the sub-code in front.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/argument_lists.h"

namespace qor {

struct TLookupFile;

// Rewrites a Lookup-family call (opcode 244, 245 or 246; 2 or 3 arguments).
void TranslateLookupCall(std::string& text, TCallFrame& frame, std::int32_t opcode, TCompileState& state);
// Rewrites an Interpolate or Differentiate call (sub-code 1 to 6).
void TranslateInterpolateCall(std::string& text, TCallFrame& frame, std::int32_t subCode, TCompileState& state);
// Rewrites an Interpolate2D call.
void TranslateInterpolate2D(std::string& text, TCallFrame& frame, TCompileState& state);

// The compiled form of a column argument s for table identifier t of the given table kind (1 Parametric,
// 2 Lookup); interpolation is 1 for the interpolation functions (a column must be named) and 0 for the
// Lookup family. byName: the result is a string to resolve at run time or "#n"; isString: the column is a
// string variable. Errors 93/94 (empty or numbered where a name is needed), 304, 356.
std::string TranslateColumnArgument(const std::string& s, std::int32_t t, std::int32_t kind, int interpolation,
                                    const TLookupFile* file, bool& byName, bool& isString);
// True when the text's first "$" is its last character or is followed by "[" or the argument separator.
bool IsStringVariableReference(const std::string& text);
// True when the text holds "+", "-", "*", "/" or "^" (or the unary minus).
bool HasArithmeticOperator(const std::string& text);
// Messages 164, 165, 166 (help contexts 110, 111, 112) for opcodes 244, 245, 246.
void LookupFormatError(std::int32_t opcode);
// Message 377 naming Interpolate (help context 183) or, for sub-codes 4 to 6, Differentiate (186).
void InterpolateFormatError(std::int32_t subCode);

}  // namespace qor
