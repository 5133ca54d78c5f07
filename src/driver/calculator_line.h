// One line of the Calculator window compiled and evaluated with the variables of the main program: a
// line "?expression" asks for the value of the expression, a line "name = expression" defines a
// variable of the calculator's own for later lines. The window reaches the compiler and the evaluator
// only through these functions.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/run_mode.h"

namespace qor {

// The unknown number that marks a variable defined by the calculator.
inline constexpr std::int16_t CalculatorVariableMark = -9;

enum class TCalculatorOutcome {
  Nothing,          // an empty line
  Value,            // a "?" line: Value (and in complex mode ValueImag) holds the expression's value
  Defined,          // an assignment: Name holds the variable, Value its new value
  CompileError,     // the line does not compile: ErrorNumber (MessageText for 100) tells why
  Undefined,        // Name is used by the line but defined nowhere
  ExistingVariable  // Name is a variable of the equations and cannot be redefined
};

struct TCalculatorResult {
  TCalculatorOutcome Outcome = TCalculatorOutcome::Nothing;
  Extended Value = 0;
  // A "?" line in complex mode: the value is complex, ValueImag its imaginary part. Not set when the
  // line names a part of a complex quantity first ("?z_i", "?z_r*2"): like an equation that begins
  // with a part name, its value is then the real number Value.
  bool Complex = false;
  Extended ValueImag = 0;
  std::string Name;
};

// Compiles and evaluates the line (at most 255 characters) in the main program. In complex mode a "?"
// line is evaluated as the equations pair their statements: once for the real part and once for the
// imaginary part, or once as the imaginary-part equation when it begins with an imaginary-part name. New names the line
// brings in are added to the main program's variables (those of an assignment keep the calculator's
// mark); nothing else of the problem changes on any failure. Without a main program the line fails as
// a compile error with the message that the equations must be checked first.
TCalculatorResult EvaluateCalculatorLine(const std::string& line, const TRunMode& mode);

// Removes the variables of the main program after the first firstOwn ones (those the calculator brought
// in since it was activated): their name slots are emptied and their records freed.
void RemoveCalculatorVariables(std::int32_t firstOwn);

}  // namespace qor
