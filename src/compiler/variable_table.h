// The variable table of the compiler: variables of the current program unit created with the default
// information of their initial letter and found or added by name, the unknowns list in order of first
// use, routine locals, the check of variable names, the compile-time evaluation of subscripts (X[i+1]
// with i known to be 2 is the variable X[3]), the spelling of names in the Equations window, and the
// display order of a unit's variables.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TCompileState;
struct TModuleRecord;

// Kinds of MatchNameCase.
inline constexpr int NameKindFunction = 1;
inline constexpr int NameKindVariable = 2;
inline constexpr int NameKindOther = 3;
inline constexpr int NameKindKeyword = 4;

// Appends a new variable to the unit (the name is expected not to be present) and returns its
// index; 0 after message 70 (the table holds MaxVariables). Besides the defaults of its initial letter:
// a variable met first in an $INCLUDE file (fromInclude) gets the automatic display; a new array element X[k] takes the units of
// the first element of the same array; a variable first met in a MODULE or SUBPROGRAM takes guess,
// limits and units from the main program's variable of the same name.
std::int32_t AddVariable(TModuleRecord& unit, const std::string& name, bool fromInclude = false);
// The index of the variable of that name (cut to 30 characters) in the unit the state compiles, created
// when absent and marked used in either case; 0 on failure. position is the name's offset in the window text.
std::int32_t FindOrAddVariable(const std::string& name, std::int32_t position, TCompileState& state);
// The same for a name of at most 30 characters whose upper case (UpperText) the caller has made already.
std::int32_t FindOrAddVariable(const std::string& name, const std::string& upperName, std::int32_t position,
                               TCompileState& state);
// Enters the variable in the unknowns and sorted lists the first time it is used in this compile; a
// non-empty name becomes its spelling. While the state compiles an expression only the spelling changes.
void MarkVariableUsed(std::int32_t index, const std::string& name, TCompileState& state);
// The Link of the local of that name in the routine the state compiles, created when absent; 0 on failure
// (message 253 for a local named like its PROCEDURE).
std::int32_t FindOrAddLocal(const std::string& name, std::int32_t position, const TCompileState& state);

// Checks a variable name: message 16 for a name that does not begin with a letter or holds an operator,
// a brace or a double quote, 18 for a name longer than 30 characters. Subscripts are evaluated and
// rewritten in the name.
void CheckVariableName(std::string& name, TCompileState& state);
// The same check outside a compile (a command naming a variable of the unit given): no range notation,
// and no name is respelled in the Equations window.
void CheckVariableName(std::string& name, TModuleRecord* unit);
// Evaluates the subscripts of the name whose "[" is at position (1-based) of text and writes their
// values into the text (cut to maxLength); hasNames tells whether a subscript held a name. Returns
// ErrorNumber. While the state compiles an expression the subscripts are skipped and nothing is evaluated;
// range notation passes while the state lets it (a CALL statement, array arguments of a built-in call).
std::int32_t EvaluateSubscripts(std::string& text, std::size_t maxLength, std::size_t position, bool& hasNames, TCompileState& state);
// The value of the integer subscript expression text[first..last] (1-based, inclusive): numbers, names
// of variables known at compile time and + - * / with the usual precedence, rounded to the nearest
// integer (halves to even). Failures set ErrorNumber (14, 4, 245, 378, 481, 661).
std::int32_t EvaluateSubscriptExpression(const std::string& text, std::size_t first, std::size_t last, TCompileState& state);
// Rewrites the typed name in the Equations window in the spelling the preferences ask for (kinds above);
// position is the name's offset in the window text. Nothing while the state's compile loads a library.
void MatchNameCase(const TCompileState& state, const std::string& typed, const std::string& wanted, std::int32_t position,
                   int kind);
// True when the word occurs at position (1-based) of text bounded on both sides by a delimiter (or by
// ".." before it, or by the text's ends).
bool IsWholeWordAt(const std::string& word, const std::string& text, std::size_t position);

// Sorts positions lo..hi of the unit's sorted index by VariableNameLess.
void SortVariableNames(TModuleRecord& unit, std::int32_t lo, std::int32_t hi);
// True when name a sorts before name b: array elements of the same array by their subscripts as
// numbers, everything else byte by byte.
bool VariableNameLess(const std::string& a, const std::string& b);
// The sort key of a subscript text (the text after "["): each subscript as a number, 10000 per place.
std::int64_t PackSubscripts(const std::string& text);

}  // namespace qor
