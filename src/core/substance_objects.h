// Property objects for property-function calls: the factory that makes the object of a substance row's
// class, and the run-time replacement of an object when a string variable names the substance. Also the
// small compiler services of the same unit: marking an equation for recompilation, initialising a local
// of a user routine, and the current text of a string variable.
#pragma once

#include <cstdint>
#include <string>

#include "properties/property_object.h"

namespace qor {

struct TEquationRecord;
struct TLocalVariable;

// Makes a new object of the class of substance row 0..139 and fills its header: substance row := row,
// help context := the row's help context for rows 0 to 64 (else 0), next := none. The caller owns the
// object (release with delete). A row outside the block gives message 353 and no object.
void CreateSubstanceObject(std::int32_t row, TPropertyObject*& object);

// Replaces current, an object of equation's property-object list, by an object for the substance whose
// name is StringValues entry nameIndex (upper-cased and trimmed). The new object takes the old one's
// token, check-only flag, input count, input kinds and next link; its name index := nameIndex. The link
// that pointed to the old object points to the new one, the old object is freed and current takes the
// new one. Message 29 (help context 360) for an unknown name and 353 when current is not in the list;
// current and the list are then unchanged.
void ResolveSubstance(std::int32_t nameIndex, TEquationRecord& equation, TPropertyObject*& current);

// Puts "~" in front of the equation's text (once), so that the next compile does not reuse the record.
// A record without text is left alone.
void MarkEquationForRecompile(TEquationRecord& equation);

// Initialises a new local of routine `routine` as parameter `parameter` with the given name (cut to 30
// characters). A name ending in "$" or holding "$[" is a string local. Display settings kept in
// SavedVariableInfo for the same name and routine (by routine name or number) are taken over, and that
// record is removed.
void InitLocalVariable(TLocalVariable& local, std::int32_t routine, std::int32_t parameter,
                       const std::string& name);

// The StringValues index and text of the string variable `name`: a local of routine `routine` (the
// routine being compiled, 0 outside functions and procedures), else a variable of CurrentModule. A name
// that is not of string form (ending in "$", or in "]" with "$[") gives index 0 and the name as text.
// The equation being compiled (CurrentEquation) is marked for recompilation when the text came from a
// variable: for every string-form name inside a routine, elsewhere when such a string variable exists.
void LookupStringVariable(const std::string& name, std::int32_t routine, std::int32_t& index,
                          std::string& text);

}  // namespace qor
