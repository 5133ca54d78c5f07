// Named ids of the messages of runs without a person and of the command server that the message table
// holds beyond the ids of message_ids.h (2093 and up).
#pragma once

#include <cstdint>

namespace qor::msg {

inline constexpr std::int32_t NotCarriedOutCalculation = 2093;
inline constexpr std::int32_t NotWrittenProblemNo = 2098;
inline constexpr std::int32_t NotWrittenFileName = 2078;
inline constexpr std::int32_t QUITNotCarriedOut = 2079;
inline constexpr std::int32_t MacroNotRunEnd = 2080;
inline constexpr std::int32_t NotPrintedNoPrinter = 2068;
inline constexpr std::int32_t HelpFileNotShown = 2069;

}  // namespace qor::msg
