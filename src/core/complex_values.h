// The text of a complex variable as the windows and the report show it: a complex variable is held as
// its real part and its imaginary part (two variables linked as partners), and shown as one value in
// rectangular form (1.715 - 0.02885 i) or in polar form (magnitude, the polar separator, angle).
#pragma once

#include <cstdint>
#include <string>

#include "core/problem_model.h"

namespace qor {

// Whether the partner variable (the other part) takes part in the problem: true when partner is above 0
// and that variable's UnknownNo is not 0. A partner not in use is set to 0 (the variable is then shown as
// a plain value from then on).
bool ComplexPartnerInUse(const TModuleRecord* unit, std::int16_t& partner);
// The value text of variable index (a real part, or an imaginary part: then shown with its real part
// partner, rectangular) with its partner; style 0 rectangular, 1 polar with the angle in degrees ("°"
// after it), 2 polar in radians. The polar text holds PolarSeparator between magnitude and angle.
std::string ComplexValueText(const TModuleRecord* unit, std::int32_t index, std::int32_t partner, std::int32_t style);

}  // namespace qor
