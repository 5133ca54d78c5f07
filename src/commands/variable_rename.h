// Renaming a variable or an array of a program unit from Variable Information: the checks of the new
// name, the record re-entered in the unit's name hash under it, the name replaced in the unit's part of
// the Equations text, and the Parametric column headers that follow the renamed variables.
#pragma once

#include <cstdint>
#include <string>

#include "core/problem_model.h"

namespace qor::commands {

// A legal variable name: not empty, starting with a letter A..Z, none of the operator characters, "{",
// "}" or a double quote (the argument separator excepted), and after a "[" only digits, "]" and the
// argument separator, ending with "]" when it holds a "[".
bool IsLegalVariableName(const std::string& name);
// No variable of the unit (the renamed one included) has the new name's upper-case form.
bool IsNameUnused(const TModuleRecord& unit, const std::string& name);

// Message 473 or 472 for the rename of oldName to newName in the unit, 0 when the new name may be taken.
// Fills MessageParams 1 and 2 with the names when it refuses.
std::int32_t CheckRename(const TModuleRecord& unit, const std::string& oldName, const std::string& newName);

// Variable k of the unit leaves the name hash and enters it again under newName (name and upper-case name).
void RenameVariableRecord(TModuleRecord& unit, std::int32_t k, const std::string& newName);
// Every element oldBase[i] of the unit's arrays becomes newBase[i] (oldBase compared in upper case).
// Returns the number of elements renamed.
std::int32_t RenameArrayRecords(TModuleRecord& unit, const std::string& oldBase, const std::string& newBase);

// Replaces, in text[from..to] (to inclusive, clipped to the text), every occurrence of search (letter case
// ignored) by replacement where it stands as a name: outside brace and double-quoted comments and
// outside single-quoted string constants, not preceded by a letter, digit, "_" or "\", and - unless
// prefixOnly (an array's "X[") - not followed by a letter, digit, "_" or "$". Returns the length change.
std::int32_t ReplaceNameInText(std::string& text, std::int32_t from, std::int32_t to, const std::string& search,
                               const std::string& replacement, bool prefixOnly);

// The question asked before a rename: "Change every occurrence of variable X in Module M to Y?" (array:
// "... of array X[] ..."); the place is left out while the main program is the only unit.
std::string RenameQuestion(const TModuleRecord& unit, const std::string& oldName, const std::string& newName,
                           bool isArray);

// Every column of the Parametric tables tied to a main-program variable takes that variable's name as
// its header.
void RenameParametricHeaders();

}  // namespace qor::commands
