#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"

namespace qor::platform {
namespace {

TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  QString text = FromWindows1252(all);
  EXPECT_EQ(text.size(), 256);
  EXPECT_EQ(ToWindows1252(text), all);
}

TEST(TextCodec, WindowsCharactersMapToUnicode) {
  struct Case {
    const char* bytes;
    const char16_t* text;
  } cases[] = {
      {"\x80", u"\u20AC"},                 // euro sign
      {"\x8A\x9A\x8C\x9C\x9F", u"\u0160\u0161\u0152\u0153\u0178"},
      {"\x93quoted\x94", u"\u201Cquoted\u201D"},
      {"\xB0" "C \xB5m \xE9t\xE9", u"\u00B0C \u00B5m \u00E9t\u00E9"},
      {"\xA0", u"\u00A0"},                 // the protected blank of quoted literals
      {"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromWindows1252(c.bytes), QString::fromUtf16(c.text)) << c.bytes;
    EXPECT_EQ(ToWindows1252(QString::fromUtf16(c.text)), c.bytes) << c.bytes;
  }
}

TEST(TextCodec, CharactersWithoutACodeBecomeOneQuestionMarkEach) {
  EXPECT_EQ(ToWindows1252(QString::fromUtf16(u"a\u4E2Db\u03C0")), "a?b?");
  // A character outside the basic plane (a surrogate pair) is one character.
  EXPECT_EQ(ToWindows1252(QString::fromUtf16(u"x\U0001F600y\u20AC")), "x?y\x80");
  // The control character 0x1A is kept as itself.
  EXPECT_EQ(ToWindows1252(QString::fromUtf16(u"\u001A")), "\x1A");
}

}  // namespace
}  // namespace qor::platform
