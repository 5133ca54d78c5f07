// Equation records and text preparation: TranslateEquation compiles one equation (or one statement of a
// FUNCTION or PROCEDURE body) into a TEquationRecord linked into the current unit or routine. It removes
// blanks, takes the record of an unchanged equation from the previous compile, handles the statement
// forms of routine bodies (GOTO, labels, ":="), brings the text into the form of the postfix translator,
// runs it, and lets an equation that sets a variable to a constant do so at compile time.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TCompileState;

// Compiles the statement into a new or reused record, the state's CurrentEquation. notAssignment is set
// for IF conditions (no ":=" handling, no left-side check). line is the statement's CompileLineCount.
void TranslateEquation(std::string& text, std::size_t maxLength, std::int32_t position, bool notAssignment,
                       std::int32_t line, TCompileState& state);
// Creates (or takes from the problem's reusable records) the record for the text and links it; true when reused.
bool NewEquationRecord(const std::string& text, std::int32_t line, TCompileState& state);
// Removes the blanks that may go (next to a delimiter, at the ends); a blank between two name characters
// is message 9 (244 for an IF statement). Blanks inside quotes stay; a leading blank moves the state's
// StatementPosition on.
void StripEquationBlanks(std::string& text, std::size_t maxLength, TCompileState& state);
// Brings an equation into the translator's form: "(" left ")=(" right ")" and the end mark, unary signs
// resolved, operator pairs simplified, the syntax and string tests made, and in complex mode the polar
// notation and the _R and _I suffixes rewritten. Messages 1, 3, 12, 13, 76, 244, 245, 246, 343.
void PrepareEquationText(std::string& text, std::size_t maxLength, TCompileState& state);
// Takes the quoted strings out of the text into CompileContext (each replaced by as many "&" as it has
// characters, the quotes kept) and puts them back. A quote without its partner is message 343.
void ExtractStringLiterals(std::string& text, std::size_t maxLength, TCompileState& state);
void RestoreStringLiterals(std::string& text, std::size_t maxLength, TCompileState& state);
// The compile-time assignment of the state's CurrentEquation (also for a reused record): units from a
// bracketed comment of the line (the compile state's units comment), and a variable set to a constant
// (messages 309, 310).
void CompileTimeAssignment(TCompileState& state);

}  // namespace qor
