// The terminal conversion of the command-line programs: the engine's Windows-1252 text becomes UTF-8,
// UTF-8 that is already there (file names from the command line) is kept.
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::platform {
namespace {

TEST(ConsoleText, Windows1252BecomesUtf8AndUtf8IsKept) {
  struct TCase {
    std::string in, out;
  };
  const std::vector<TCase> cases = {
      {"plain ASCII 1,5\n", "plain ASCII 1,5\n"},
      // the French check summary as the engine writes it
      {"Il y a 2 \xE9quations et 2 variables.", "Il y a 2 \xC3\xA9quations et 2 variables."},
      {"fix\xE9" "e(s) dans la table param\xE9trique", "fix\xC3\xA9" "e(s) dans la table param\xC3\xA9trique"},
      // bytes 128 to 159 are Windows-1252 letters, not control characters
      {"\x80 \x96 \x9C", "\xE2\x82\xAC \xE2\x80\x93 \xC5\x93"},
      {"\xB0" "C", "\xC2\xB0" "C"},
      // a UTF-8 file name beside engine text
      {"File donn\xC3\xA9" "es.eqn was not found (\xE9)", "File donn\xC3\xA9" "es.eqn was not found (\xC3\xA9)"},
      // a lead byte without its continuation, an overlong form and a surrogate are not UTF-8
      {"\xC3", "\xC3\x83"},
      {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ConsoleText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qor::platform
