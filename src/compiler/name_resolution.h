// Name resolution: what a name met by the postfix translator is, and its compiled form. A name is tried
// in this order as a built-in function (builtin_calls.h), an external function, a property function, a
// call of a MODULE or SUBPROGRAM, a user FUNCTION or PROCEDURE, a named constant (R#) and one of the
// special names TABLERUN#, TABLENAME$, DATE$ and TIME$; an unknown name before "(" is message 378, and
// any other name is a variable (a local inside a routine). Calls are compiled by rewriting the text: the
// name becomes a one-character token and the argument list is completed with what the evaluator needs
// (core/postfix_code.h); the translator then reads the rewritten text on. Operands are emitted at once.
//
// When a call fails, the selection that the error report shows is narrowed from the statement to the
// text of the call in the Equations window.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TCompileState;

// Compiles the name whose first character is at position (1-based) of text and leaves position on the
// last character consumed (before a function token it placed, so that the translator reads the token
// next). ErrorNumber on failure.
void ResolveName(std::string& text, std::size_t& position, std::size_t maxLength, TCompileState& state);

// External functions of loaded libraries: the identifier of the function of that upper-case name, or 0
// when there is none. The library loader installs the lookup; without one no name is an external
// function.
using TExternalFunctionFinder = std::int32_t (*)(const std::string& upperName);
void SetExternalFunctionFinder(TExternalFunctionFinder finder);

// The current date and time as the system locale writes them in short form (DATE$ and TIME$).
std::string CurrentDateText();
std::string CurrentTimeText();

}  // namespace qor
