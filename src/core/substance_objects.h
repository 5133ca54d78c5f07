// Small compiler services shared with the evaluator: marking an equation for recompilation,
// initialising a local of a user routine, and the current text of a string variable.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TEquationRecord;
struct TModuleRecord;
struct TLocalVariable;

// Puts "~" in front of the equation's text (once), so that the next compile does not reuse the record.
// A record without text is left alone.
void MarkEquationForRecompile(TEquationRecord& equation);

// Initialises a new local of routine `routine` as parameter `parameter` with the given name (cut to 30
// characters). A name ending in "$" or holding "$[" is a string local. Display settings kept in
// SavedVariableInfo for the same name and routine (by routine name or number) are taken over, and that
// record is removed.
void InitLocalVariable(TLocalVariable& local, std::int32_t routine, std::int32_t parameter,
                       const std::string& name);

// The StringValues index and text of the string variable `name`: a local of routine `routine` (0
// outside functions and procedures), else a variable of the unit given (none when nil). A name that is
// not of string form (ending in "$", or in "]" with "$[") gives index 0 and the name as text. The
// equation being compiled (`compiling`, nil outside a compile) is marked for recompilation when the text
// came from a variable: for every string-form name inside a routine, elsewhere when such a string
// variable exists.
void LookupStringVariable(const TModuleRecord* unit, const std::string& name, std::int32_t routine,
                          TEquationRecord* compiling, std::int32_t& index, std::string& text);

}  // namespace qor
