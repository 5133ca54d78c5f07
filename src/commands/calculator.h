// The Calculator window's work without the window: the line the user ended with Enter is evaluated with
// the variables of the problem, and the answer is the line to insert after it ("?" lines) or nothing (a
// definition, or a failure, whose message box has been shown).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qor::commands {

// The help text the calculator starts with the first time it opens in a run of the program.
const char* CalculatorIntroText();

// Evaluates one line: the value of a "?" line formatted for insertion after it (in complex mode a complex
// value as "3 + 4 i", the way the Solution window shows one); nothing for an empty
// line, a definition or a failure. A compile error is reported as an equation error without a place;
// a name defined nowhere gives "<name> has not been defined.", an assignment to a variable of the
// equations "<name> is an existing QOR variable and its value cannot be redefined." (warning boxes).
std::optional<std::string> CalculatorEnter(const std::string& line);

// The main program's variable count when the window is activated: what it defines from then on is its
// own and goes when it closes.
std::int32_t CalculatorActivated();
// Removes the variables defined since the activation that returned firstOwn.
void CalculatorClosed(std::int32_t firstOwn);

}  // namespace qor::commands
