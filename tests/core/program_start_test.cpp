// Start-up separators: the decimal point keeps "," and ";", the decimal comma takes ";" and ":", any
// other separator is reported once (message 396) and the comma convention is used.
#include <gtest/gtest.h>

#include <string>

#include "core/program_settings.h"
#include "core/program_start.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

// A case expects an exact number of message boxes, 0 or 1, so boxes from an earlier case must not
// be in the list it reads.
TEST(ProgramStart, SeparatorsFollowTheLocale) {
  struct Case {
    char locale;
    char decimal, argument, statement;
    const char* numberChars;
    const char* delimiterChars;
    bool warned;
  };
  // After the braces the delimiter text holds the argument separator, a colon and the statement
  // separator: ",:;" for the point, ";::" for the comma, where the colon is also the statement
  // separator.
  const Case cases[] = {
      {'.', '.', ',', ';', "0123456789.E+-", " =+-*/^(){},:;[]\xC0\r\"", false},
      {',', ',', ';', ':', "0123456789,E+-", " =+-*/^(){};::[]\xC0\r\"", false},
      {'\xB7', ',', ';', ':', "0123456789,E+-", " =+-*/^(){};::[]\xC0\r\"", true},
  };
  for (const Case& c : cases) {
    // The cast through unsigned char makes '\xB7' show as 183, even where char is signed.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.locale)));
    platform::HeadlessState* headless = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    InitializeSeparators(c.locale);
    EXPECT_EQ(DecimalSeparator, c.decimal);
    EXPECT_EQ(FileDecimalSeparator, c.decimal);
    EXPECT_EQ(ArgumentSeparator, c.argument);
    EXPECT_EQ(StatementSeparator, c.statement);
    EXPECT_EQ(NumberChars, c.numberChars);
    EXPECT_EQ(DelimiterChars, c.delimiterChars);
    EXPECT_EQ(DigitChars, std::string("0123456789") + c.decimal);
    // With the decimal point the comma is an operator at index 3; with the decimal comma it
    // belongs to numbers and must be absent.
    EXPECT_EQ(OperatorChars.find(','), c.decimal == '.' ? 3u : std::string::npos);
    ASSERT_EQ(headless->boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(headless->boxes[0].text,
                "QOR supports only the decimal point and comma as decimal separators. The decimal separator has been "
                "set to be a comma.");
    }
  }
  // The separators are globals, so the point convention is put back for whatever runs next.
  InitializeSeparators('.');
}

}  // namespace
}  // namespace qor
