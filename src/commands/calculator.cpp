#include "commands/calculator.h"

#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "driver/calculator_line.h"
#include "driver/error_display.h"

namespace qor::commands {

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
  const TCalculatorResult result = EvaluateCalculatorLine(line);
  switch (result.Outcome) {
    case TCalculatorOutcome::Nothing:
    case TCalculatorOutcome::Defined: return std::nullopt;
    case TCalculatorOutcome::Value: return FormatNumber(TNumberFormat{StyleAutomatic, 4}, result.Value);
    case TCalculatorOutcome::CompileError: {
      const std::int32_t id = ErrorNumber;
      const std::string text = (id == msg::TextInMessageText || id == msg::WarningInMessageText) ? MessageText : MessageTextOf(id);
      DisplayEqnError(id, text, 0, 0, 0);
      ErrorNumber = 0;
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
  CurrentModule = MainModule;
  return MainModule != nullptr ? MainModule->VariableCount : 0;
}

void CalculatorClosed(std::int32_t firstOwn) { RemoveCalculatorVariables(firstOwn); }

}  // namespace qor::commands
