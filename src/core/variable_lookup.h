// Services on the problem model shared by the compiler, the solver and the windows: routine locals by
// name, variables by name, string-variable texts, display names of module variables, counting equations,
// unlinking unknowns, guesses from values and from the defaults, and the summary line of the Check
// command (English or French).
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/problem_model.h"
#include "core/run_mode.h"

namespace qor {

// The slot of the (upper-case) name in routine n's locals hash, or 0: no hash, a hash of fewer than 5
// slots, a routine number outside the table, or a probe that passes the last slot.
std::int32_t FindLocalVariable(const std::string& name, std::int32_t routine);
// The position (from 1) of the local of that name in routine n's chain, with its link and value; 0 and
// link and value 0 when absent. A found local whose link is 0 or more and whose name holds "[" sets
// ErrorNumber 481.
std::int32_t LookupLocalVariable(const std::string& name, std::int32_t routine, std::int32_t& link, Extended& value);
// The local of the routine whose link (the number that follows CodeLocal in the code) is `link`, nullptr
// when there is none: through the locals index once END has built it, else along the chain. A routine's
// links are unique.
TLocalVariable* LocalByLink(TRoutineRecord& routine, std::int32_t link);
// The index of the variable in the unit, 0 when absent. In a MODULE or SUBPROGRAM its own name sets
// ErrorNumber 253.
std::int32_t LookupVariable(const TModuleRecord& unit, const std::string& name);
// The text of a string variable (name ending in "$") of routine n (0: a variable of the unit; none when
// the unit is nil), else the name.
void StringVariableText(const TModuleRecord* unit, const std::string& name, std::int32_t routine, std::string& text);
// The display form of an internal module-variable name: "@n\rest" becomes the name of ModuleList entry n,
// "\" and the rest with its first "." shown as ": " (cut to 30 characters).
void ExpandModulePrefix(const std::string& name, std::string& text);
// The number of equations of the unit.
std::int32_t CountEquations(const TModuleRecord& module);
// Takes variable k out of the unit's unknowns list.
void RemoveUnknown(TModuleRecord& unit, std::int32_t k);
// Frees the statement texts of routine n.
void FreeRoutineEquationTexts(std::int32_t routine);
// Guess := value for every variable of unit m (ModuleList index + 1), or of every unit for -1.
void UpdateGuesses(std::int32_t m);
// Guess and limits of variable k (every variable when k is outside 1..count) from the default variable
// information of the initial letter, in every unit in use that does not come from a library.
void ResetGuesses(std::int32_t k);
// The summary line of the Check command for the unit, p variables being set in the Parametric table;
// returns the unit's degrees of freedom (unknowns less equations, Parametric, Diagram and integration
// variables). French wording while FrenchLocale is set. A balanced problem's line ends with
// the compile time (compileMilliseconds, shown in tenths of a second). For the run of a Min/Max search
// (minMaxSearch) free unknowns are the search's independent variables: an underspecified unit is not
// called unsolvable, and more than ten of them give message 59 in place of the line. The line of a check
// compile (checkOnly) does not call an underspecified unit unsolvable either.
// The Diagram window's inputs count as set variables of the main program while the window is shown and
// the mode of the work takes them.
std::int32_t CheckSummaryText(const TModuleRecord& module, std::int32_t p, std::string& text, const TRunMode& mode,
                              std::uint32_t compileMilliseconds, bool minMaxSearch = false, bool checkOnly = false);
// The same line without the compile time, for callers that read only the counts (the degrees of freedom).
std::int32_t CheckSummaryText(const TModuleRecord& module, std::int32_t p, std::string& text, const TRunMode& mode);
// Sets FrenchLocale from the language of the user's locale.
void DetectFrenchLocale();

}  // namespace qor
