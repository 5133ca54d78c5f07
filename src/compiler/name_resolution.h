// Name resolution: what a name met by the postfix translator is, and its compiled form.
//
// This unit holds the first stage of it: subscripts are evaluated, built-in functions that need nothing
// but their token (the mathematical, string and complex functions with a fixed argument count, and PI)
// are compiled, named constants (R#) and TABLERUN# and TABLENAME$ give their operand codes, and every
// other name is a variable
// (a local inside a routine). A call of any other function (a built-in with compile-time handling, a
// property function, a user FUNCTION, a MODULE, an external function) is not compiled yet: an unknown
// name before "(" is message 378, a built-in that needs its own handling a "not handled yet" error, and
// so is a variable in complex mode (a pair of real and imaginary parts).
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// Compiles the name whose first character is at position (1-based) of text and leaves position on the
// last character consumed (before a function token it placed, so that the translator reads the token
// next). ErrorNumber on failure.
void ResolveName(std::string& text, std::size_t& position, std::size_t maxLength);

// Scans the argument list whose "(" is at position (1-based): the number of written arguments (argument
// separators at depth 1 outside brackets, plus one), and the position of the closing ")". Quoted text is
// skipped. Messages 1 (the list does not close) and 162 (a quote without its partner).
std::int32_t CountWrittenArguments(const std::string& text, std::size_t open, std::size_t& close);

}  // namespace qor
