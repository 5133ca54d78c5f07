// Variables that a command names in a program unit: made when the unit has none of that name, or renamed
// in place.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TModuleRecord;

// Checks a name as a command gives it (no range notation; subscripts are evaluated among the unit's
// variables and written into the name) and appends it as a new variable of the unit. Its index; 0 with
// the error set when the name cannot be a variable's, 0 after message 70 when the unit is full. The name
// is expected not to be present.
std::int32_t AddNamedVariable(TModuleRecord& unit, std::string& name);

// After a variable record was renamed in place: the variable table forgets its side index of the names
// and the hash slots it found taken.
void ForgetUnitNameIndex();

}  // namespace qor
