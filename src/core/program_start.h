// Start-up state of the program that depends on the user's locale: the decimal, argument and statement
// separators and the character sets of the equation text built from them.
#pragma once

namespace qor {

// Sets FileDecimalSeparator, DecimalSeparator, ArgumentSeparator, StatementSeparator and the character
// sets from the locale's decimal separator. A decimal point keeps the "," and ";" convention; a decimal
// comma takes ";" between arguments and ":" between statements; any other separator shows message 396
// (a warning with a beep) and the comma convention is used.
void InitializeSeparators(char localeDecimalSeparator);

}  // namespace qor
