// The given value of a range message as text that reads outside the range the message states.
#pragma once

#include <string>

#include "core/extended.h"

namespace qor {

// The text of a value that lies outside [low, high] in the automatic style: at least `digits` digits, and
// as many more as it takes for the text itself to read outside the range (1000.1 against an upper limit
// of 1000 reads 1000.1, not 1000). A value inside the range keeps `digits`.
std::string OutsideRangeText(Extended value, Extended low, Extended high, int digits);

}  // namespace qor
