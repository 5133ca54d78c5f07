#include "commands/calculator.h"
#include "commands/program_mode.h"

#include <cmath>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "driver/calculator_line.h"
#include "driver/error_display.h"

namespace qor::commands {

namespace {

// The answers' number format: automatic with 4 digits.
constexpr TNumberFormat AnswerFormat{StyleAutomatic, 4};

// A complex answer in the rectangular form the Solution window shows a complex variable in: the real
// part, then "+ " or "- " and the magnitude of the imaginary part followed by the imaginary unit; a part
// below 1E-6 is left out (the real part only when the imaginary part is not tiny too).
std::string ComplexAnswer(Extended re, Extended im) {
  std::string text;
  if (!(std::fabs(re) < 1e-6L && std::fabs(im) > 1e-6L)) text = FormatNumber(AnswerFormat, re);
  if (!(std::fabs(im) < 1e-6L)) {
    if (!text.empty()) text += im >= 0 ? " + " : " - ";
    else if (im < 0) text = "- ";
    text += FormatNumber(AnswerFormat, std::fabs(im)) + " " + ImaginaryUnit;
  }
  return text;
}

}  // namespace

const char* CalculatorIntroText() {
  return "{This window evaluates simple one-line expressions.  The expressions can contain constants \n"
         "and/or QOR variables that have been defined in the Equations window.  All  built-in functions \n"
         "can be accessed.  Each line must be less than 255 characters.   New variables can be defined\n"
         "using an equal sign e.g.,     NewVar=x+y\n"
         "To evaluate an expression, enter ? as the first character,  e.g.,      ?(X+Y)/2 \n"
         "Press the ENTER key after entering each line.\n"
         "}\n";
}

std::optional<std::string> CalculatorEnter(const std::string& line) {
  const TCalculatorResult result = EvaluateCalculatorLine(line, ProgramRunMode());
  switch (result.Outcome) {
    case TCalculatorOutcome::Nothing:
    case TCalculatorOutcome::Defined: return std::nullopt;
    case TCalculatorOutcome::Value:
      return result.Complex ? ComplexAnswer(result.Value, result.ValueImag) : FormatNumber(AnswerFormat, result.Value);
    case TCalculatorOutcome::CompileError: {
      const TDiagnostic failure = PendingDiagnostic();
      DisplayEqnError(failure.MessageId, failure.Text, 0, 0, 0);
      ClearPendingError();
      return std::nullopt;
    }
    case TCalculatorOutcome::Undefined:
      MessageHelpContext = 0;
      ShowMessageBox(result.Name + " has not been defined.", MsgWarning, false);
      return std::nullopt;
    case TCalculatorOutcome::ExistingVariable:
      MessageHelpContext = 0;
      ShowMessageBox(result.Name + " is an existing QOR variable and its value cannot be redefined.", MsgWarning,
                     false);
      return std::nullopt;
  }
  return std::nullopt;
}

std::int32_t CalculatorActivated() {
  return MainModule != nullptr ? MainModule->VariableCount : 0;
}

void CalculatorClosed(std::int32_t firstOwn) { RemoveCalculatorVariables(firstOwn); }

}  // namespace qor::commands
