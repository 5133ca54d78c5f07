// The print marks of the Integral table window's run tabs: which run tables print and go into the report.
#pragma once

#include <array>
#include <cstddef>

namespace qor {

// One mark per tab, at most 100. The first is set from the start, so a window without tabs is reported.
inline constexpr std::size_t MaxIntegralPrintMarks = 100;
inline std::array<bool, MaxIntegralPrintMarks> IntegralPrintMarks{true};

}  // namespace qor
