// Automatic units: a variable without units of its own takes them from the equation that determined it
// when that equation was solved for it by itself: from the variable of a plain assignment (x = y,
// x = y + c, x = y - c), from a property function's result, or from the target units of a CONVERT
// factor. Units found this way are marked automatic.
#pragma once

#include <cstdint>

#include "core/problem_model.h"

namespace qor {

// Called once after each successful one-unknown solve of variable v of unit m by equation e (one of m's).
void AssignAutomaticUnits(TModuleRecord& m, std::int32_t v, const TEquationRecord& e);

// The three rules; each reports whether it applied.
bool IsSimpleOffsetAssignment(const TEquationRecord& e);
bool UnitsFromAssignment(TModuleRecord& m, const TEquationRecord& e);
bool AssignPropertyUnits(TModuleRecord& m, std::int32_t v, const TEquationRecord& e);
bool UnitsFromConvert(TModuleRecord& m, std::int32_t v, const TEquationRecord& e);

}  // namespace qor
