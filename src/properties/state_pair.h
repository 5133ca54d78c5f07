// The argument checks of a property call that needs two of the state properties T, P, h, u, s, v and x,
// shared by the steam objects, the Helmholtz fluids and the ideal gases.
#pragma once

#include <cstdint>

namespace qor {

// The call must have two inputs: message 201 with help context 129 when it has not (a class may give 28
// for a missing first indicator instead, firstKindZeroIs28). True when the count is 2.
bool CheckTwoInputs(std::int32_t count, std::int32_t kind1, bool firstKindZeroIs28);

// The full check of a state call with two inputs, in this order: the count (201, or 28 when the first
// indicator is 0; help context 129), identical indicators (202), the wanted property among the inputs
// (203, help context 129), an indicator that is not one of T, P, h, u, s, v, x (28, help context 129).
// True when the pair passes; the message is set otherwise.
bool CheckStatePair(std::int32_t count, std::int32_t dependent, std::int32_t kind1, std::int32_t kind2);

}  // namespace qor
