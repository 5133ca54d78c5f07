// Postfix translation: a one-pass operator-precedence translator that turns a prepared equation text
// ("(" left side ")=(" right side ")" and the end mark, unary minus as its own character) into the code
// words of the compile state's CurrentEquation. Numbers and quoted strings are scanned here; names go to
// ResolveName, which may rewrite the text (a function name becomes a one-character token that the
// translator meets next).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/problem_model.h"

namespace qor {

struct TCompileState;

// Translates the whole text into the state's CurrentEquation; clears ErrorNumber first and stops at the first
// failure (the code emitted so far stays; the caller discards the equation).
void ToPostfix(std::string& text, std::size_t maxLength, TCompileState& state);
// Scans the number that starts at position (1-based) and emits it into the state's CurrentEquation (with
// CodeToRadians or CodeToDegrees after a DEG or RAD suffix); position is left on its last character.
void ScanNumber(std::string& text, std::size_t& position, const TCompileState& state);
// Scans the quoted string that starts at position, stores its text and emits CodeIntOperand.
void ScanStringLiteral(std::string& text, std::size_t& position, const TCompileState& state);
// Moves the first pending call list to the end of the state's CurrentEquation's calls and emits 208 (message 229
// when there is none).
void TakePendingCall(TCompileState& state);

// A readable form of an equation's code, one item per code word or operand: variable names, constants,
// 'text' for string operands, the operator characters (",", "+", "-", "=", "*", "/", "neg", "^"), and
// "#n" for function token n. Used by qor-solve --dump=code and by tests.
std::vector<std::string> DescribeCode(const TEquationRecord& equation, const TModuleRecord* unit);

}  // namespace qor
