// Search of a plain text buffer for a text: down or up from a selection, with or without case, for whole
// words or anywhere. The Equations window's find and the continuation marks use it, and so can any code
// that searches a text held in memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace qor {

// Bits of the options word.
inline constexpr std::uint32_t SearchDown = 1u << 0;
inline constexpr std::uint32_t SearchMatchCase = 1u << 5;
inline constexpr std::uint32_t SearchWholeWord = 1u << 11;

// True for the characters that end a word: everything except the digits, the letters A-Z and a-z and "_".
bool IsWordDelimiter(unsigned char c);

// The first character of the first match of text in buffer[0, length), or nullptr. Down, the search starts
// at selStart + selLength; up, at selStart - text length, stepping backwards. Without SearchMatchCase both
// sides compare upper-cased (Windows-1252). With SearchWholeWord a match must start at a word start and be
// followed by a word delimiter (or the end of the buffer).
const char* SearchBuffer(const char* buffer, std::int32_t length, std::int32_t selStart, std::int32_t selLength,
                         std::string_view text, std::uint32_t options);

}  // namespace qor
