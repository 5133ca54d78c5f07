#include "core/neighbours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qor {
namespace {

// The CR LF copy of texts with every kind of line end (CR LF, a lone LF, a lone CR, CR CR LF, ends at
// both edges), and the offsets of the original mapped to the copy and back.
TEST(CrLfText, CopyAndOffsetsForEveryKindOfLineEnd) {
  struct Case {
    std::string text, crlf;
    std::vector<std::int32_t> toCrLf;  // of each offset 0 .. size of the original
  };
  const std::vector<Case> cases = {
      {"", "", {0}},
      {"abc", "abc", {0, 1, 2, 3}},
      {"a\nb", "a\r\nb", {0, 1, 3, 4}},
      {"a\r\nb", "a\r\nb", {0, 1, 2, 3, 4}},
      {"a\rb", "a\r\nb", {0, 1, 3, 4}},
      {"\n\nxy", "\r\n\r\nxy", {0, 2, 4, 5, 6}},
      {"ab\r", "ab\r\n", {0, 1, 2, 4}},
      {"x\r\r\ny\n", "x\r\n\r\ny\r\n", {0, 1, 3, 4, 5, 6, 8}},
      // a lone CR in a line that a lone LF ends further on
      {"ab\rcd\nef", "ab\r\ncd\r\nef", {0, 1, 2, 4, 5, 6, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TCrLfText copy(c.text);
    EXPECT_EQ(copy.Original(), c.text);
    EXPECT_EQ(copy.CrLf(), c.crlf);
    ASSERT_EQ(c.toCrLf.size(), c.text.size() + 1);
    for (std::size_t k = 0; k < c.toCrLf.size(); ++k) {
      const auto offset = static_cast<std::int32_t>(k);
      EXPECT_EQ(copy.ToCrLf(offset), c.toCrLf[k]) << k;
      EXPECT_EQ(copy.ToOriginal(c.toCrLf[k]), offset) << k;
    }
    EXPECT_EQ(ToCrLfText(c.text), c.crlf);
  }
}

}  // namespace
}  // namespace qor
