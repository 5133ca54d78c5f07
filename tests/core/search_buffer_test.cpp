#include "core/search_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// The offset of the match, or -1.
int Find(const std::string& buffer, int selStart, int selLength, const std::string& text, std::uint32_t options) {
  const char* hit = SearchBuffer(buffer.data(), static_cast<std::int32_t>(buffer.size()), selStart, selLength, text, options);
  return hit == nullptr ? -1 : static_cast<int>(hit - buffer.data());
}

TEST(SearchBuffer, FindsDownUpWithCaseAndWholeWords) {
  struct Case {
    std::string buffer;
    int selStart, selLength;
    std::string text;
    std::uint32_t options;
    int expected;
  } cases[] = {
      {"T1 = 3", 0, 0, "T", SearchDown | SearchWholeWord, -1},       // not inside T1
      {"x = T+1", 0, 0, "T", SearchDown | SearchWholeWord, 4},       // a word followed by "+"
      {"T1 = T", 0, 0, "T", SearchDown | SearchWholeWord, 5},        // a word at the end of the buffer
      {"a = Pump", 0, 0, "PUMP", SearchDown, 4},                     // case ignored
      {"a = Pump", 0, 0, "PUMP", SearchDown | SearchMatchCase, -1},  // case kept
      {"x=1 x=2", 0, 1, "x", SearchDown, 4},                         // from the end of the selection
      {"x=1 x=2", 7, 0, "x", 0, 4},                                  // up from the end
      {"x=1 x=2", 4, 0, "x", 0, 0},                                  // up from before the second
      {"\xE9t\xE9 = 1", 0, 0, "\xC9T\xC9", SearchDown, 0},           // Windows-1252 upper case
      {"ab\r\ncd", 0, 0, "\r\n", SearchDown, 2},                     // line ends
      {"abc", 0, 0, "", SearchDown, -1},
      {"abc", 3, 0, "c", SearchDown, -1},
      {"", 0, 0, "a", SearchDown, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.buffer, c.selStart, c.selLength, c.text, c.options), c.expected) << c.buffer << " / " << c.text;
}

TEST(SearchBuffer, WordDelimitersAreAllButLettersDigitsAndUnderscore) {
  for (unsigned char c : std::string("azAZ09_")) EXPECT_FALSE(IsWordDelimiter(c)) << c;
  for (unsigned char c : std::string(" +-*/^()[],;=\"\xE9\r\n")) EXPECT_TRUE(IsWordDelimiter(c)) << int(c);
}

}  // namespace
}  // namespace qor
