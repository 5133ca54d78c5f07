// The Print dialog's choices that outlast it: what it printed last time for each window tag.
#pragma once

#include <array>
#include <cstdint>

namespace qor {

// Per window tag (1..12): -1 never chosen since the problem was reset, 0 left out by the last print,
// 1 printed by it. The Print dialog offers the same choices next time; the problem reset clears them.
inline std::array<std::int32_t, 13> PrintSelection = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace qor
