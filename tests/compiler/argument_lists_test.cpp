// The arguments of a call as the scan splits them: at the separator outside nested parentheses,
// subscripts and quoted texts, up to the call's ")"; a missing ")" or closing quote mark is an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/argument_lists.h"
#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/program_settings.h"

namespace qor {
namespace {

struct TSplitCase {
  const char* text;  // the "(" of the call is the first "(" of the text
  char separator;
  std::vector<std::string> arguments;  // empty: the scan fails with error
  std::int32_t error;
  std::size_t close;  // where the call's ")" stands
};

TEST(ArgumentScan, SplitsAtTheSeparatorOutsideNestingAndQuotes) {
  const std::vector<TSplitCase> cases = {
      {"f(R134a,T=TT[1],P=P0)+1", ',', {"R134a", "T=TT[1]", "P=P0"}, 0, 20},
      {"f(a,g(b,c),x[1,2],'d,e)')", ',', {"a", "g(b,c)", "x[1,2]", "'d,e)'"}, 0, 24},
      {"f()", ',', {""}, 0, 2},
      {"f(a;b,c)", ';', {"a", "b,c"}, 0, 7},
      {"f(a,b;c)", ',', {"a", "b;c"}, 0, 7},
      // A separator none of the program's own: found by the careful scan.
      {"f(a|b,c|d)", '|', {"a", "b,c", "d"}, 0, 9},
      {"f(a,b", ',', {}, msg::UnmatchedParentheses, 0},
      {"f(a,'b)", ',', {}, msg::MissingSingleQuoteMark, 0},
      {"f(a,(b)", ',', {}, msg::UnmatchedParentheses, 0},
  };
  const char saved = ArgumentSeparator;
  for (const TSplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    ArgumentSeparator = c.separator;
    ErrorNumber = 0;
    const std::string text = c.text;
    std::size_t close = 0;
    TArgumentTexts arguments;
    const bool ok = SplitArguments(text, text.find('('), close, arguments);
    EXPECT_EQ(ok, c.error == 0);
    EXPECT_EQ(ErrorNumber, c.error);
    if (c.error == 0) {
      EXPECT_EQ(arguments, c.arguments);
      EXPECT_EQ(close, c.close);
    }
  }
  ArgumentSeparator = saved;
  ErrorNumber = 0;
}

// A zero character inside the text is passed over like any other (the scan stops at the text's end only).
TEST(ArgumentScan, AZeroCharacterInsideTheTextIsNoEnd) {
  std::string text = "f(a";
  text += '\0';
  text += "b,c)";
  ErrorNumber = 0;
  std::size_t close = 0;
  TArgumentTexts arguments;
  ASSERT_TRUE(SplitArguments(text, 1, close, arguments));
  ASSERT_EQ(arguments.size(), 2U);
  EXPECT_EQ(arguments[0], std::string("a\0b", 3));
  EXPECT_EQ(arguments[1], "c");
  EXPECT_EQ(close, text.size() - 1);
}

}  // namespace
}  // namespace qor
