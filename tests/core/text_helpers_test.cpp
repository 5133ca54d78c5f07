#include <gtest/gtest.h>

#include <string>

#include "core/services.h"
#include "core/text_helpers.h"

namespace qor {
namespace {

// Every byte: the accented lower-case letters of Windows-1252 map to their capitals, the division sign,
// the multiplication sign and the other symbols stay, and UpperCase1252 agrees with UpperChar1252.
TEST(TextHelpersTest, UpperCaseCoversTheWindows1252Letters) {
  struct Case {
    unsigned char in, out;
  };
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {'{', '{'},   {0x9A, 0x8A}, {0x9C, 0x8C},
      {0x9E, 0x8E}, {0xFF, 0x9F}, {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE}, {0xF7, 0xF7}, {0xD7, 0xD7},
      {0xDF, 0xDF}, {0xB5, 0xB5}, {0x8A, 0x8A}, {0x80, 0x80},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<unsigned char>(UpperChar1252(static_cast<char>(c.in))), c.out) << int(c.in);
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(UpperCase1252(one), std::string(1, UpperChar1252(static_cast<char>(b)))) << b;
  }
  // Only a..z for the ASCII form; 8-bit letters are never touched.
  EXPECT_EQ(UpperAscii("data\xE9.csv"), "DATA\xE9.CSV");
}

TEST(TextHelpersTest, TrimsBlanksButKeepsTabsUnlessAsked) {
  struct Case {
    const char* in;
    const char* both;
    const char* leading;
    const char* trailing;
    const char* withTabs;
    const char* leadingWithTabs;
  };
  const Case cases[] = {
      {"", "", "", "", "", ""},
      {"   ", "", "", "", "", ""},
      {"a", "a", "a", "a", "a", "a"},
      {"  a b  ", "a b", "a b  ", "  a b", "a b", "a b  "},
      {"\t a \t", "\t a \t", "\t a \t", "\t a \t", "a", "a \t"},
      {" \ta\t ", "\ta\t", "\ta\t ", " \ta\t", "a", "a\t "},
      {" \xE9 ", "\xE9", "\xE9 ", " \xE9", "\xE9", "\xE9 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.in), c.both) << '"' << c.in << '"';
    EXPECT_EQ(TrimBlanksView(c.in), c.both) << '"' << c.in << '"';
    EXPECT_EQ(TrimLeadingBlanks(c.in), c.leading) << '"' << c.in << '"';
    EXPECT_EQ(TrimTrailingBlanks(c.in), c.trailing) << '"' << c.in << '"';
    EXPECT_EQ(TrimBlanksAndTabs(c.in), c.withTabs) << '"' << c.in << '"';
    EXPECT_EQ(TrimLeadingBlanksAndTabs(c.in), c.leadingWithTabs) << '"' << c.in << '"';
  }
}

// The two extension forms differ on purpose: the file-system one ignores backslashes and gives a name
// that starts with its only dot no extension; the name form splits at either separator.
TEST(TextHelpersTest, ExtensionsAndFolders) {
  struct Case {
    const char* path;
    const char* fileSystem;
    const char* name;
    const char* folder;
  };
  const Case cases[] = {
      {"pump.qor", ".QOR", ".QOR", ""},
      {"dir/Pump.Qor", ".QOR", ".QOR", "dir"},
      {"dir.d/pump", "", "", "dir.d"},
      {"dir.d\\pump", ".D\\PUMP", "", "dir.d"},
      {"c:\\work\\lib.dlf", ".DLF", ".DLF", "c:\\work"},
      {"dir/.txt", "", ".TXT", "dir"},
      {"archive.tar.gz", ".GZ", ".GZ", ""},
      {"caf\xE9.\xE9t\xE9", ".\xC9T\xC9", ".\xC9T\xC9", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperExtension(c.path), c.fileSystem) << c.path;
    EXPECT_EQ(UpperNameExtension(c.path), c.name) << c.path;
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
  }
  // The stored forms keep the first four characters (".TEX" of ".text").
  EXPECT_EQ(UpperExtension("notes.text", 4), ".TEX");
  EXPECT_EQ(UpperNameExtension("inc\\notes.text", 4), ".TEX");
  EXPECT_EQ(UpperExtension("notes.lkt", 4), ".LKT");
}

}  // namespace
}  // namespace qor
