// The error state of the program: the id of the current error's message, the texts of its
// placeholders and free text, the help context of the next box. Owned by the message routines
// (core/messages.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

// ---- Error state ------------------------------------------------------------------------------------------
// 0 no error; > 0 id of the current error's message; 58 cancelled by the user; 100 the complete text is
// in MessageText; 900 a warning text is in MessageText; < 0 a notice raised inside a calculation.
inline std::int32_t ErrorNumber = 0;
// An error is pending when ErrorNumber is above 0; below 0 is a warning, not an error.
inline bool HasError() { return ErrorNumber > 0; }
inline bool NoError() { return ErrorNumber <= 0; }
// Texts for the placeholders "%%1" to "%%4"; element n fills "%%n" (element 0 is not used).
// Each holds at most MessageParamLength characters.
inline constexpr std::size_t MessageParamLength = 120;
inline std::array<std::string, 5> MessageParams;
// Free message text (at most 255 characters): the text for ErrorNumber 100 and 900.
inline std::string MessageText;
// Help context of the next message box; > 0 adds a Help button. Every box sets it back to 0.
inline std::int32_t MessageHelpContext = 0;
// Tick count of the last RateLimitedBeep; 0 at start.
inline std::uint32_t LastBeepTime = 0;

}  // namespace qor
