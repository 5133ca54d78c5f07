// Heap sort of values with a companion array of indexes: the ordering of points by distance of
// Interpolate2D and of table columns.
#pragma once

#include <cstdint>

#include "core/extended.h"

namespace qor {

// Sorts values[1..n] ascending and applies the same permutation to indexes[1..n] (both arrays indexed
// from 1; element 0 is not touched). The values keep their full precision. Not stable. Returns at once
// for n < 2.
void HeapSortWithIndex(std::int32_t n, Extended* values, std::int32_t* indexes);

}  // namespace qor
