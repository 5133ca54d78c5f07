/*
 * Rebuilds the separators and character sets of the equation text from one locale character. The
 * decimal-point defaults go in first and another character then rewrites them for the comma
 * convention, so a repeated call does not build on earlier replacements.
 */
#include "core/program_start.h"

#include <algorithm>

#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {

void InitializeSeparators(char localeDecimalSeparator) {
  char decimal = localeDecimalSeparator;
  UpperCaseLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  OperatorChars = "\xC1)(,+-=*/\xC0^:";
  DelimiterChars = " =+-*/^(){},:;[]\xC0\r\"";
  Delimiters = " =+-*/^(){},:;\xC0\r\"";
  StatementSeparator = ';';
  NumberChars = "0123456789.E+-";
  ArgumentSeparator = ',';
  if (decimal != '.') {
    if (decimal != ',') {
      ShowMessageBox(MessageTextOf(msg::QORSupportsOnlyDecimal), MsgWarning, true);
      decimal = ',';
    }
    StatementSeparator = ':';
    ArgumentSeparator = ';';
    std::replace(OperatorChars.begin(), OperatorChars.end(), ',', ArgumentSeparator);
    // The ";" becomes the statement separator and the "," the argument separator, in one pass.
    for (char& c : DelimiterChars) {
      if (c == ';')
        c = StatementSeparator;
      else if (c == ',')
        c = ArgumentSeparator;
    }
    // With a decimal comma the set becomes "0123456789,E+-", so "1,5E-3" consists of number
    // characters only.
    std::replace(NumberChars.begin(), NumberChars.end(), '.', decimal);
  }
  DecimalSeparator = decimal;
  FileDecimalSeparator = decimal;
  DigitChars = std::string("0123456789") + decimal;
}

}  // namespace qor
