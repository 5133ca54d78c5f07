// One line of the Calculator window compiled and evaluated with the variables of the main program: a
// line "?expression" asks for the value of the expression, a line "name = expression" defines a
// variable of the calculator's own for later lines. The window reaches the compiler and the evaluator
// only through these functions.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"

namespace qor {

// The unknown number that marks a variable defined by the calculator.
inline constexpr std::int16_t CalculatorVariableMark = -9;

enum class TCalculatorOutcome {
  Nothing,          // an empty line
  Value,            // a "?" line: Value holds the expression's value
  Defined,          // an assignment: Name holds the variable, Value its new value
  CompileError,     // the line does not compile: ErrorNumber (MessageText for 100) tells why
  Undefined,        // Name is used by the line but defined nowhere
  ExistingVariable  // Name is a variable of the equations and cannot be redefined
};

struct TCalculatorResult {
  TCalculatorOutcome Outcome = TCalculatorOutcome::Nothing;
  Extended Value = 0;
  std::string Name;
};

// Compiles and evaluates the line (at most 255 characters) in the main program. New names the line
// brings in are added to the main program's variables (those of an assignment keep the calculator's
// mark); nothing else of the problem changes on any failure. Without a main program the line fails as
// a compile error with the message that the equations must be checked first.
TCalculatorResult EvaluateCalculatorLine(const std::string& line);

// Removes the variables of the main program after the first firstOwn ones (those the calculator brought
// in since it was activated): their name slots are emptied and their records freed.
void RemoveCalculatorVariables(std::int32_t firstOwn);

}  // namespace qor
