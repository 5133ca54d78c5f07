/*
 * Finds a text in a byte buffer by trying one start position after another, forwards or backwards.
 * The selection sets the first position and the number of starts to try, and each step changes
 * both together. Bytes are compared through a 256-entry table, identity or upper case, so one loop
 * serves both case modes.
 */
#include "core/search_buffer.h"

#include <array>
#include <string>

#include "core/services.h"

namespace qor {

namespace {

// Upper-cases one string holding each byte value in order, so entry i is the upper case of byte i.
std::array<unsigned char, 256> UpperTable() {
  std::array<unsigned char, 256> table{};
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
  const std::string upper = UpperCase1252(all);
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(upper[static_cast<std::size_t>(i)]);
  return table;
}

}  // namespace

bool IsWordDelimiter(unsigned char c) {
  return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_');
}

const char* SearchBuffer(const char* buffer, std::int32_t length, std::int32_t selStart, std::int32_t selLength,
                         std::string_view text, std::uint32_t options) {
  if (length <= 0 || buffer == nullptr || text.empty()) return nullptr;
  const auto textLength = static_cast<std::int32_t>(text.size());
  const bool down = (options & SearchDown) != 0;
  const bool wholeWord = (options & SearchWholeWord) != 0;
  std::int32_t position, count;
  if (down) {
    position = selStart + selLength;
    // Counts the starts where the text still fits: length 10, selection end 5 and text length 3
    // give 3, for starts 5, 6 and 7.
    count = length - position - textLength + 1;
  } else {
    position = selStart - textLength;
    count = position + 1;
  }
  if (count <= 0 || position < 0 || position > length) return nullptr;
  static const std::array<unsigned char, 256> identity = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    return t;
  }();
  static const std::array<unsigned char, 256> upper = UpperTable();
  const auto& table = (options & SearchMatchCase) != 0 ? identity : upper;
  const auto at = [&](std::int32_t i) { return static_cast<unsigned char>(buffer[i]); };
  const std::int32_t step = down ? 1 : -1;
  while (count > 0) {
    if (wholeWord) {
      // to the start of the next word in the search direction
      while (count > 0 && position > 0 && !IsWordDelimiter(at(position - 1))) {
        position += step;
        --count;
      }
      if (count <= 0) break;
    }
    // Going up, a selStart beyond the buffer's end can give starts where the text would overrun
    // it; these are skipped unread.
    if (position + textLength <= length) {
      std::int32_t k = 0;
      while (k < textLength && table[at(position + k)] == table[static_cast<unsigned char>(text[static_cast<std::size_t>(k)])]) ++k;
      if (k == textLength && (!wholeWord || position + k == length || IsWordDelimiter(at(position + k))))
        return buffer + position;
    }
    position += step;
    --count;
  }
  return nullptr;
}

}  // namespace qor
