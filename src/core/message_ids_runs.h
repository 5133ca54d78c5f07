// Named ids of the messages of runs without a person and of the command server that the message table
// holds beyond the ids of message_ids.h (2121 and up).
#pragma once

#include <cstdint>

namespace qor::msg {

inline constexpr std::int32_t NotCarriedOutCalculation = 2121;
inline constexpr std::int32_t NotWrittenProblemNo = 2122;
inline constexpr std::int32_t NotWrittenFileName = 2123;
inline constexpr std::int32_t QUITNotCarriedOut = 2124;
inline constexpr std::int32_t MacroNotRunEnd = 2125;
inline constexpr std::int32_t NotPrintedNoPrinter = 2126;
inline constexpr std::int32_t HelpFileNotShown = 2127;

}  // namespace qor::msg
