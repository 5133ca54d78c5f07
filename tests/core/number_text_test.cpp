/*
 * Checks how numbers become text and text becomes numbers: each number style, the choice of a
 * format for a value, reading reals and integers, and exchanging the separators of file and
 * locale. The routines read program-wide settings, so all tests but the last run in a fixture that
 * sets them first and puts them back afterwards, while table loops change the separator row by
 * row. Results often come back through reference arguments, which many tests preload with a wrong
 * value so that an unwritten one shows. Two tests take std::from_chars and std::to_chars as the
 * reference, with fixed seeds for their random inputs.
 */
#include "core/message_ids.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <random>

#include <cstring>

#include <charconv>
#include <cstdint>
#include <limits>
#include <cmath>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

// Saves and restores the program-wide settings the number routines read.
class NumberText : public ::testing::Test {
 protected:
  // The settings are globals shared by all tests in the program, so they are saved before being
  // overwritten. StringValues is saved but keeps its content here; a test that needs certain
  // strings sets them itself.
  void SetUp() override {
    savedDecimal_ = DecimalSeparator;
    savedFileDecimal_ = FileDecimalSeparator;
    savedDigits_ = AutoFormatDigits;
    savedStrings_ = StringValues;
    DecimalSeparator = '.';
    FileDecimalSeparator = '.';
    AutoFormatDigits = 4;
    // The error number is cleared rather than saved, because the tests only ask whether a call
    // raised an error of its own.
    ErrorNumber = 0;
  }
  void TearDown() override {
    DecimalSeparator = savedDecimal_;
    FileDecimalSeparator = savedFileDecimal_;
    AutoFormatDigits = savedDigits_;
    StringValues = savedStrings_;
    ErrorNumber = 0;
    // A raised error may leave its message behind, so the text is cleared together with the
    // number.
    MessageText.clear();
  }

 private:
  char savedDecimal_ = '.', savedFileDecimal_ = '.';
  int savedDigits_ = 4;
  std::vector<std::string> savedStrings_;
};

// The cast is needed because Digits is a 16-bit field and brace initialization rejects a narrowing
// from int.
constexpr TNumberFormat Fixed(int d) { return {StyleFixed, static_cast<std::int16_t>(d)}; }
constexpr TNumberFormat Expo(int d) { return {StyleExponential, static_cast<std::int16_t>(d)}; }
constexpr TNumberFormat Hidden(int d) { return {StyleHidden, static_cast<std::int16_t>(d)}; }
constexpr TNumberFormat Automatic() { return {StyleAutomatic, 0}; }

// Gives the fewest digits that still read back as the same Extended, with a point whatever
// DecimalSeparator says. Neighbouring values therefore get different texts, which FormatNumber's
// limited digits cannot promise.
std::string ShortestText(Extended v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Every example of the number rules, in one table per routine.
TEST_F(NumberText, DocumentedExamples) {
  struct FormatCase {
    TNumberFormat format;
    char separator;
    Extended value;
    const char* text;
  };
  // The expected texts fix the rounding as well as the layout. In exponential style without
  // decimals 25000 is an exact tie between 2E+04 and 3E+04 and goes to the even digit 2, while
  // 26000 and 29999 go up. Exponents have at least two digits and grow to three or four when
  // needed. The sentinels give words in every numeric style listed, so they must be caught before
  // any digits are made.
  const FormatCase formats[] = {
      // fixed: no tidying outside the automatic style
      {Fixed(3), '.', 2.5L, "2.500"},
      {Fixed(0), '.', 12345.0L, "12345"},
      // exponential
      {Expo(0), '.', 25000.0L, "2E+04"},
      {Expo(0), '.', 29999.0L, "3E+04"},
      {Expo(0), '.', 26000.0L, "3E+04"},  // rounds correctly with no decimals
      {Expo(2), '.', 0.0000123L, "1.23E-05"},
      {Expo(1), '.', 1.5E3L, "1.5E+03"},
      {Expo(1), '.', 1.5E123L, "1.5E+123"},
      {Expo(1), '.', 1.5E1234L, "1.5E+1234"},
      {Expo(1), '.', -1.5E-1234L, "-1.5E-1234"},
      {Hidden(2), '.', 0.0000123L, "1.23E-05"},
      // automatic with 4 digits
      {Automatic(), '.', 2.5L, "2.5"},
      {Automatic(), '.', 100.0L, "100"},
      {Automatic(), '.', 12345.0L, "12345"},
      {Automatic(), '.', 0.001234L, "0.001234"},
      {Automatic(), '.', 1E6L, "1000000"},
      {Automatic(), '.', 1234567.0L, "1.235E+06"},
      {Automatic(), '.', 2E-7L, "2.000E-07"},
      {Automatic(), '.', 0.0L, "0"},
      // sentinels
      {Automatic(), '.', LocalUnset, "not defined"},
      {Automatic(), '.', Infinity, "infinity"},
      {Automatic(), '.', -Infinity, "-infinity"},
      {Fixed(2), '.', Infinity, "infinity"},
      {Fixed(2), '.', -Infinity, "-infinity"},
      {Expo(3), '.', Infinity, "infinity"},
      {Expo(3), '.', -Infinity, "-infinity"},
      // decimal comma
      {Fixed(1), ',', 2.5L, "2,5"},
      {Automatic(), ',', 0.001234L, "0,001234"},
      {Expo(2), ',', 0.0000123L, "1,23E-05"},
  };
  for (const auto& c : formats) {
    DecimalSeparator = c.separator;
    EXPECT_EQ(FormatNumber(c.format, c.value), c.text)
        << "style " << int(c.format.Style) << " digits " << c.format.Digits << " value " << double(c.value);
  }
  // The loop ends on a decimal comma row, so the point is put back for what follows.
  DecimalSeparator = '.';

  struct ParseCase {
    const char* text;
    char separator;
    bool ok;
    Extended value;
  };
  // ParseReal is more lenient than StrToReal: it skips blanks inside the number, so "1 2 . 5" is
  // 12.5, and it knows the infinity words in any case. A minus may stand before such a word but a
  // plus may not. Failure gives NoValue, not zero.
  const ParseCase parses[] = {
      {"INF", '.', true, Infinity},          {"inf", '.', true, Infinity},
      {"INFINITY", '.', true, Infinity},     {"-Inf", '.', true, -Infinity},
      {"+INF", '.', false, NoValue},         {"1 2 . 5", '.', true, 12.5L},
      {"3.", '.', true, 3.0L},               {"3,", ',', true, 3.0L},
      {"2,5", ',', true, 2.5L},              {"abc", '.', false, NoValue},
      {"", '.', false, NoValue},             {"-1.5e3", '.', true, -1500.0L},
      // Only the whole infinity words: text that merely starts with them is no number.
      {"INFO", '.', false, NoValue},         {"inflow", '.', false, NoValue},
      {"-INFX", '.', false, NoValue},        {"-infinity", '.', true, -Infinity},
  };
  for (const auto& c : parses) {
    DecimalSeparator = c.separator;
    // Starting from the opposite of the expected flag proves that ParseReal writes it on success
    // and on failure alike.
    bool ok = !c.ok;
    Extended v = ParseReal(c.text, ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }

  struct SeparatorCase {
    char locale, file;
    const char* before;
    const char* after;
  };
  // Text goes from the file's convention to the locale's. With a comma in the file, the decimal
  // comma becomes a point, the semicolon between arguments a comma and the colon between
  // statements a semicolon; the other direction reverses all three. Quoted strings keep their
  // characters, and the point in Tank.T stays because letters surround it. With equal separators
  // nothing changes, even where the text seems to use the other convention.
  const SeparatorCase separators[] = {
      {'.', ',', "f(1,5;2,5): x=3", "f(1.5,2.5); x=3"},
      {',', '.', "f(1.5,2.5); x=3", "f(1,5;2,5): x=3"},
      {'.', ',', "s$='a,b': t=1,5E-3", "s$='a,b'; t=1.5E-3"},
      {',', '.', "Tank.T=1.5; y=-2.E3", "Tank.T=1,5: y=-2,E3"},
      {'.', '.', "f(1,5;2): x", "f(1,5;2): x"},
      {',', ',', "f(1.5,2); x", "f(1.5,2); x"},
  };
  for (const auto& c : separators) {
    DecimalSeparator = c.locale;
    FileDecimalSeparator = c.file;
    std::string text = c.before;
    ConvertSeparators(text);
    EXPECT_EQ(text, c.after) << c.before;
  }

  struct ContextCase {
    const char* text;
    std::size_t position;
    bool result;
  };
  // Positions count from 1, and the answer depends on the neighbours, not on the character itself:
  // "x9" at 1 is true because a 9 follows. A digit, a sign, a capital E or the end of the text is
  // accepted as neighbour; a small e or another letter is not. Positions 0 and 4 lie outside the
  // three characters of "1,5" and give false.
  const ContextCase contexts[] = {
      {"1,5", 2, true},  {"a,5", 2, false}, {"1,a", 2, false}, {",5", 1, true},  {"1,", 2, true},
      {",", 1, true},    {"1,e", 2, false}, {"1,E", 2, true},  {"-,+", 2, true}, {"1,5", 0, false},
      {"1,5", 4, false}, {"x9", 1, true},   {"9x", 2, true},  {"9x", 1, false},
  };
  for (const auto& c : contexts) {
    EXPECT_EQ(IsNumberContext(c.position, c.text), c.result) << c.text << " at " << c.position;
  }
}

TEST_F(NumberText, AutomaticStyleDecimalsAndSwitchPoints) {
  struct Case {
    int digits;
    Extended value;
    const char* text;
  };
  // Digits counts significant digits, so six digits show pi with five decimals and four digits
  // give three decimals in exponential form. Digits before the decimal point are never dropped in
  // the fixed form: 12 with one digit stays "12". Negative zero loses its sign.
  const Case cases[] = {
      {4, 1E-6L, "0.000001"},         // 1E-6 itself is still fixed
      {4, 9.99E-7L, "9.990E-07"},     // below it: exponential with n - 1 decimals
      {4, 1000000.5L, "1.000E+06"},   // above 1E6: exponential
      {4, -2.5L, "-2.5"},             {4, -1234567.0L, "-1.235E+06"},
      {4, -0.0L, "0"},                {6, 3.14159265358979L, "3.14159"},
      {2, 0.5L, "0.5"},               {1, 12.0L, "12"},
      {4, NoValue, "9.990E+3998"},
  };
  for (const auto& c : cases) {
    AutoFormatDigits = c.digits;
    EXPECT_EQ(FormatNumber(Automatic(), c.value), c.text) << c.digits << " " << double(c.value);
  }

  // ChooseAutoFormat only picks style and decimals; tidying is left to FormatNumber. That is why
  // zero gets two decimals here although the automatic style shows it as "0".
  TNumberFormat f;
  AutoFormatDigits = 4;
  ChooseAutoFormat(f, 4, 0.0L);
  EXPECT_EQ(f, Fixed(2));
  ChooseAutoFormat(f, 4, 0.001234L);  // d = 6 > n, |x| below 10^3: d stays
  EXPECT_EQ(f, Fixed(6));
  ChooseAutoFormat(f, 4, 123456.0L);  // d < 0 and |x| > 10^4: no decimals
  EXPECT_EQ(f, Fixed(0));
  // 5E-7 lies below the 1E-6 limit, so the style turns exponential with 4 - 1 = 3 decimals.
  ChooseAutoFormat(f, 4, 5E-7L);
  EXPECT_EQ(f, Expo(3));
  ChooseAutoFormat(f, 4, std::nanl(""));  // a failed decimal count gives 0
  EXPECT_EQ(f, Fixed(0));
}

TEST_F(NumberText, ScaleFormat) {
  struct Case {
    Extended value;
    TNumberFormat format;
  };
  // The scale rule differs from the automatic one at both ends: fixed style reaches down to 1E-8
  // instead of 1E-6, and large values such as 1E40 stay fixed without decimals. In between, 2.5
  // with four digits needs one digit before the point and gets three decimals.
  const Case cases[] = {
      {0.0L, Fixed(2)},       {5E-9L, Expo(3)},     {-5E-9L, Expo(3)},   {2.5L, Fixed(3)},
      {12345.0L, Fixed(0)},   {123456.0L, Fixed(0)}, {1E40L, Fixed(0)},
      {0.001234L, Fixed(5)},  // d = 6 > n and |x| below 10^3: n + 1 (the automatic style keeps 6)
      {1E-8L, Fixed(5)},  // the same rule for the smallest fixed values
  };
  for (const auto& c : cases) {
    // A fresh format for each row keeps the previous row's result from passing for this one's.
    TNumberFormat f;
    ChooseScaleFormat(f, 4, c.value);
    EXPECT_EQ(f, c.format) << double(c.value);
  }
}

TEST_F(NumberText, FormsStayShortAndSigned) {
  // Decimals beyond the mantissa's precision count as 17 in exponential form.
  EXPECT_EQ(FormatNumber(Expo(40), 1.0L / 3.0L), "3.33333333333333333E-01");
  // A negative count of decimals works as zero, here and in fixed style below.
  EXPECT_EQ(FormatNumber(Expo(-3), 25000.0L), "2E+04");
  EXPECT_EQ(FormatNumber(Expo(1), -0.0L), "0.0E+00");
  // The sign of a negative zero is dropped in both styles, so no text reads "-0.00".
  EXPECT_EQ(FormatNumber(Fixed(2), -0.0L), "0.00");
  EXPECT_EQ(FormatNumber(Fixed(-1), 7.0L), "7");
  // Values of 1E36 and above turn to the exponential form in fixed style.
  EXPECT_EQ(FormatNumber(Fixed(2), 1E40L), "1.00E+40");
  // The limit includes 1E36 itself and applies to the magnitude, so negative values switch at the
  // same size.
  EXPECT_EQ(FormatNumber(Fixed(1), -1E36L), "-1.0E+36");
  // NoValue is 9.99E+3998; without decimals the mantissa rounds up to 10 and the carry moves into
  // the exponent. The text then reads back as Infinity, so zero decimals do not keep the two
  // sentinels apart.
  EXPECT_EQ(FormatNumber(Fixed(0), NoValue), "1E+3999");
  // All 18 digits must appear exactly; the 64-bit mantissa of Extended holds this integer without
  // rounding.
  EXPECT_EQ(FormatNumber(Fixed(0), 123456789012345678.0L), "123456789012345678");
  // No text is longer than 255 characters.
  EXPECT_LE(FormatNumber(Fixed(32767), -1E35L / 3).size(), 255u);
  EXPECT_LE(FormatNumber(Expo(32767), -LDBL_MAX).size(), 255u);
  // The smallest denormal is about 3.645E-4951, so even here the digits come from the true value
  // and are rounded to two decimals.
  EXPECT_EQ(FormatNumber(Expo(2), LDBL_TRUE_MIN), "3.65E-4951");
}

TEST_F(NumberText, StringStyleShowsTheStringValue) {
  // Values count from 1, so 2 selects the second entry, "data.txt". A fraction is rounded first:
  // 1.6 also becomes 2.
  StringValues = {"??", "data.txt"};
  DecimalSeparator = ',';  // a string value keeps its points
  const TNumberFormat text{StyleString, 0};
  EXPECT_EQ(FormatNumber(text, 2.0L), "data.txt");
  EXPECT_EQ(FormatNumber(text, 1.6L), "data.txt");
  EXPECT_EQ(ErrorNumber, 0);
  // The list covers zero, one past the last entry, negatives, the Infinity sentinel and NaN, which
  // has to be refused before it is turned into an index.
  for (Extended bad : {0.0L, 3.0L, -1.0L, -2.0L, Infinity, std::nanl("")}) {
    // Cleared on each pass so that every bad value must raise the error by itself.
    ErrorNumber = 0;
    EXPECT_EQ(FormatNumber(text, bad), "??") << double(bad);
    EXPECT_EQ(ErrorNumber, msg::StringIndexRangeError) << double(bad);
  }
}

// Short decimal texts take an exact path of their own: every value must be the one the general
// conversion gives, bit for bit, across digit counts, decimal points, exponents and signs, including
// the edges of the path (19 digits, powers of ten up to 27) and texts just beyond them.
TEST_F(NumberText, ShortDecimalsConvertExactlyAsTheGeneralPath) {
  std::mt19937_64 random(271828);
  // The fixed texts sit on both sides of the edges: 19 and 20 digits, exponents 27 and 28 with
  // either sign, many leading zeros, and 18446744073709551615, the largest unsigned 64-bit
  // integer.
  std::vector<std::string> texts = {"0", "-0", "+7", "1", "0.1", "0.3", "1E27", "1E-27", "1e28", "1E-28",
                                    "9999999999999999999", "18446744073709551615", "12345678901234567890",
                                    "0.0000000000000000000000000001", "1.0000000000000000000000001",
                                    "123456789.123456789", "5E-324", "2.5e+3", "000000000000000000000000012.5"};
  // The ranges reach past the short path on purpose: up to 21 digits against its 19, and exponents
  // up to 32 against its 27. The coin has four sides, so a test for 0 is true about once in four.
  std::uniform_int_distribution<int> digitCount(1, 21), digit(0, 9), exponent(-32, 32), coin(0, 3);
  for (int n = 0; n < 20000; ++n) {
    std::string t = coin(random) == 0 ? "-" : "";
    const int count = digitCount(random);
    // The point is the index of the digit it precedes. With digits 1, 2, 5, point 1 gives "1.25"
    // and point 0 gives "0.125"; -1 or a point equal to count is never met in the loop and leaves
    // an integer.
    const int point = coin(random) == 0 ? -1 : std::uniform_int_distribution<int>(0, count)(random);
    for (int k = 0; k < count; ++k) {
      if (k == point) t += k == 0 ? "0." : ".";
      t += static_cast<char>('0' + digit(random));
    }
    if (coin(random) != 0) t += "E" + std::to_string(exponent(random));
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    Extended v = 0;
    // Position 0 means success, so the start value must be something else.
    int position = -1;
    StrToReal(t, v, position);
    ASSERT_EQ(position, 0) << t;
    // std::from_chars accepts a leading minus but no plus, so the plus is skipped for the
    // reference only.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    Extended expected = 0;
    const auto r = std::from_chars(first, t.data() + t.size(), expected, std::chars_format::general);
    ASSERT_EQ(r.ec, std::errc()) << t;
    // The x87 format uses 10 bytes of the variable; the rest is padding with no defined content
    // and must stay out of the comparison. Comparing bytes also tells -0 from 0, which == would
    // not.
    ASSERT_EQ(std::memcmp(&v, &expected, 10), 0) << t << " " << static_cast<double>(v);
  }
}

TEST_F(NumberText, StrToRealPositionsAndRange) {
  struct Case {
    const char* text;
    char separator;
    int position;
    Extended value;
  };
  // The position is the 1-based place of the first character that cannot continue the number, or
  // one past the end when the text stops too early: "12a" gives 3 and "1E" also 3. Leading blanks
  // are allowed, trailing ones are not. A point is accepted even when the separator is a comma.
  // Overflow is reported one past the end, so "1e5000" gives 7, whereas underflow succeeds with 0.
  const Case cases[] = {
      {"12.5", '.', 0, 12.5L}, {"  -7", '.', 0, -7.0L},  {"+5", '.', 0, 5.0L},    {".5", '.', 0, 0.5L},
      {"1e3", '.', 0, 1000.0L}, {"2E-2", '.', 0, 0.02L}, {"2,5", ',', 0, 2.5L},    {"2.5", ',', 0, 2.5L},
      {"12a", '.', 3, 0},       {"", '.', 1, 0},          {" ", '.', 2, 0},         {"-", '.', 2, 0},
      {"1E", '.', 3, 0},        {"1E+", '.', 4, 0},       {"7 ", '.', 2, 0},        {"nan", '.', 1, 0},
      {"inf", '.', 1, 0},       {"0x10", '.', 2, 0},      {"2,5", '.', 2, 0},       {"2,5,1", ',', 4, 0},
      {"1.2.3", '.', 4, 0},     {"--1", '.', 2, 0},       {"1e5000", '.', 7, 0},   {"-1e5000", '.', 8, 0},
      {"1e-5000", '.', 0, 0},
  };
  for (const auto& c : cases) {
    DecimalSeparator = c.separator;
    // On failure the value must become 0, which the start value -1 makes visible.
    Extended v = -1;
    int position = -1;
    StrToReal(c.text, v, position);
    EXPECT_EQ(position, c.position) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  DecimalSeparator = '.';

  // An embedded NUL does not end the text.
  Extended v = 0;
  int position = 0;
  // The length is given explicitly because construction from a plain literal would stop at the
  // NUL. Position 2 is the NUL itself, treated as any other wrong character.
  StrToReal(std::string("1\0", 2), v, position);
  EXPECT_EQ(position, 2);

  // Values below the normal range keep their denormal value; the written text reads back.
  StrToReal("3.6E-4951", v, position);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(v, LDBL_TRUE_MIN);
  StrToReal("-1.5E-4940", v, position);
  EXPECT_EQ(position, 0);
  EXPECT_LT(v, 0);
  // Both numbers are far below the range of double, so the division is done in Extended and only
  // the ratio is converted. The tolerance is wide because denormals this small keep only about ten
  // digits.
  EXPECT_NEAR(double(v / -1.5E-4940L), 1.0, 1e-9);

  // Within 2 ulp of 1E+3999 the value is the Infinity sentinel; further away it is not.
  const Extended near = std::nextafter(Infinity, 0.0L);
  // ShortestText is needed here: a text with fewer digits could round to 1E+3999 itself and no
  // longer test the neighbour.
  StrToReal(ShortestText(near), v, position);
  EXPECT_EQ(v, Infinity);
  StrToReal("-" + ShortestText(std::nextafter(Infinity, HUGE_VALL)), v, position);
  EXPECT_EQ(v, -Infinity);
  StrToReal("1.0001E+3999", v, position);
  EXPECT_EQ(position, 0);
  EXPECT_NE(v, Infinity);

  // StrToRealOK leaves the value alone on failure.
  v = 42;
  EXPECT_FALSE(StrToRealOK("4x", v));
  // StrToReal would have set the value to 0; this wrapper must not pass that on.
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(StrToRealOK("4", v));
  EXPECT_EQ(v, 4);
}

TEST_F(NumberText, TextRoundTripsUnderBothSeparators) {
  const Extended values[] = {1.0L / 3.0L, -2.718281828459045235L, 6.02214076E23L, 1.6E-19L, NoValue, -7.0L};
  for (char sep : {'.', ','}) {
    DecimalSeparator = sep;
    for (Extended x : values) {
      Extended back = 0;
      // 17 decimals make 18 significant digits, too few to restore every Extended bit for bit, so
      // the next check allows a relative error of 1E-17.
      ASSERT_TRUE(StrToRealOK(FormatNumber(Expo(17), x), back)) << FormatNumber(Expo(17), x);
      EXPECT_LE(std::fabs(back / x - 1), 1E-17L) << FormatNumber(Expo(17), x);
      bool ok = false;
      const Extended shown = ParseReal(FormatNumber(Automatic(), x), ok);  // four significant digits
      EXPECT_TRUE(ok) << FormatNumber(Automatic(), x);
      // Rounding to four significant digits errs by at most half a unit of the fourth, which is
      // 0.0005 for a mantissa near 1 and relatively less for larger ones.
      EXPECT_LE(std::fabs(shown / x - 1), 5E-4L) << FormatNumber(Automatic(), x);
    }
    bool ok = false;
    // The infinity words read back through ParseReal only; StrToReal rejects them at the first
    // letter.
    EXPECT_EQ(ParseReal(FormatNumber(Automatic(), Infinity), ok), Infinity);
    EXPECT_EQ(ParseReal(FormatNumber(Automatic(), -Infinity), ok), -Infinity);
  }
}

TEST_F(NumberText, ParseIntegerRoundsHalvesToEven) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // The range is judged after rounding: 2147483647.6 would round to 2147483648 and is refused,
  // while both limits of the 32-bit range are accepted. Any failure, Infinity's text included,
  // gives 0.
  const Case cases[] = {
      {"7", true, 7},           {"2.5", true, 2},      {"3.5", true, 4},
      {"-2.5", true, -2},       {"-3.5", true, -4},    {"-2.6", true, -3},
      {"1.4999", true, 1},      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"2147483647.6", false, 0}, {"1E10", false, 0}, {"1E+3999", false, 0},
      {"abc", false, 0},        {"", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t v = 99;
    bool ok = !c.ok;
    ParseInteger(c.text, v, ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST_F(NumberText, EditNumberChecksByKind) {
  auto& headless = *StartEngine(TEngineOptions::HeadlessOnly()).Headless;
  LastBeepTime = 0;
  struct Case {
    const char* text;
    int kind;
    Extended low, high;
    bool accepted;
  };
  // The kind selects which limits count. 65 takes low but not high, 5 takes neither end and 3
  // takes both; 1 and 2 ignore high, as the rows with high 0 show. Kind 0 and the unknown 7 and 99
  // check nothing beyond the syntax, while -1 refuses a value well inside its limits. An empty
  // text fails even where the 0 it yields would lie in range.
  const Case cases[] = {
      {"1", 65, 0, 1, false},    {"0", 65, 0, 1, true},     {"0.5", 65, 0, 1, true},   {"-0.1", 65, 0, 1, false},
      {"0", 5, 0, 1, false},     {"1", 5, 0, 1, false},     {"0.5", 5, 0, 1, true},
      {"0", 1, 0, 0, false},     {"0.1", 1, 0, 0, true},
      {"0", 2, 0, 0, true},      {"-0.1", 2, 0, 0, false},
      {"0", 3, 0, 1, true},      {"1", 3, 0, 1, true},      {"1.01", 3, 0, 1, false},
      {"1", 6, 0, 1, true},      {"-1", 6, 0, 1, false},
      {"1", 4, 0, 1, true},      {"2", 4, 0, 1, false},
      {"-1e300", 0, 0, 0, true}, {"5", 7, 0, 1, true},      {"5", 99, 0, 1, true},
      {"5", -1, 0, 10, false},   {"", 0, 0, 0, false},      {"", 65, -1, 1, false},
      {"abc", 0, 0, 0, false},   {"2 ", 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    headless.clock += 2000;  // past the beep's one-second limit
    const long beepsBefore = headless.beeps;
    // The start value lies outside every expected result, so a refused text must really store 0.
    Extended v = -7;
    EXPECT_EQ(CheckEditNumber(c.text, v, c.kind, c.low, c.high), c.accepted)
        << "'" << c.text << "' kind " << c.kind;
    if (c.accepted) {
      Extended expected = 0;
      ASSERT_TRUE(StrToRealOK(c.text, expected));
      EXPECT_EQ(v, expected) << c.text;
      EXPECT_EQ(headless.beeps, beepsBefore) << c.text;
    } else {
      EXPECT_EQ(v, 0) << c.text;
      EXPECT_EQ(headless.beeps, beepsBefore + 1) << c.text;
    }
  }
  DecimalSeparator = ',';
  Extended v = 0;
  EXPECT_TRUE(CheckEditNumber("2,5", v, 3, 2, 3));
  EXPECT_EQ(v, 2.5L);
}

TEST_F(NumberText, ShortTextHelpers) {
  std::string t;
  // The limit counts the sign too: three characters of -12345 are "-12".
  IntToShortStr(-12345, t, 3);
  EXPECT_EQ(t, "-12");
  // INT64_MIN has no positive counterpart in 64 bits, so converting by negating first would
  // overflow.
  IntToShortStr(INT64_MIN, t, 255);
  EXPECT_EQ(t, "-9223372036854775808");

  t = "\t  abc \r\n";
  TrimShortStr(t, 255);
  EXPECT_EQ(t, "abc");
  t = "  abcdef  ";
  // Blanks are removed before the text is cut to its limit; cutting first would leave only the two
  // leading spaces.
  TrimShortStr(t, 2);
  EXPECT_EQ(t, "ab");
  t = "\xE9t\xE9\xA0";  // Windows-1252 letters and the no-break space are not control characters
  // These bytes are negative when char is signed, so a plain comparison with the space character
  // would strip them as well.
  TrimShortStr(t, 255);
  EXPECT_EQ(t, "\xE9t\xE9\xA0");
  t = " \x01\x1F ";
  TrimShortStr(t, 255);
  EXPECT_EQ(t, "");

  t = " a b  c ";
  // Blanks inside the text go too, unlike with TrimShortStr.
  RemoveBlanks(t);
  EXPECT_EQ(t, "abc");
}

}  // namespace
// The general text with 17 digits gives std::to_chars's characters: the ties of the 18th digit (to the
// even digit), carries that add a digit, both switch points of the exponential form, the ends of the range
// made from the bits and the values beyond them, then values of every size from random bits.
TEST(GeneralText17, SameCharactersAsToChars) {
  // The general format with precision 17 means 17 significant digits without trailing zeros, and
  // exponential form when the decimal exponent is below -4 or at least 17.
  auto expected = [](Extended v) {
    char buf[80];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    return std::string(buf, r.ptr);
  };
  auto made = [](Extended v) {
    // A null result means the text did not fit; the replacement text matches no number and so
    // fails the comparison.
    char buf[80];
    char* const end = GeneralText17(buf, buf + sizeof buf, v);
    return end != nullptr ? std::string(buf, end) : std::string("(no room)");
  };
  // 1E17 + 5 and 1E17 + 15 are held exactly and have 18 digits ending in 5, so both are ties: the
  // first goes down to 1e+17, the second up to 1.0000000000000002e+17, each to the even digit.
  const std::vector<Extended> cases = {
      1, -1, 0.5L, 0.1L, -0.1L, 343.65821381783524L, 1E17L, 1E17L + 5, 1E17L + 15, 1E17L + 25, 1E17L - 5,
      99999999999999999.5L, 9999999999999999.95L, 999999999999999999.0L, 0.99999999999999999L,
      123456789012345678.0L, 1E16L, 1E16L - 1, 1.5E16L, 0.0001L, 0.00012345678901234567L, 0.000099999999999999999L,
      0.00001L, 1E-5L, 1E-17L, 6E-18L, 1E-18L, 1E-30L, 18446744073709551615.0L, 18446744073709551616.0L,
      3.4E38L, 3.5E38L, 1E39L, 1E300L, -1E300L, 1E4000L, 1E-4000L, 0.0L, -0.0L,
      std::numeric_limits<Extended>::min(), std::numeric_limits<Extended>::denorm_min(),
      std::numeric_limits<Extended>::max(), std::numeric_limits<Extended>::lowest(),
      std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
      std::numeric_limits<Extended>::quiet_NaN(), 2.5L, 0.125L, 1.0L / 3, 2.0L / 3, 7E22L, 1E23L};
  for (const Extended v : cases) EXPECT_EQ(made(v), expected(v)) << static_cast<double>(v);
  // Powers of ten and their neighbours one unit in the last place away.
  for (int p = -20; p <= 40; ++p) {
    const Extended v = std::pow(10.0L, p);
    // The two targets only give the direction, down and up; 1E50 lies above every power used. Just
    // below a power the digits are all nines and the rounding may carry into a new digit.
    for (const Extended w : {std::nextafter(v, Extended{0}), v, std::nextafter(v, Extended{1E50L})})
      EXPECT_EQ(made(w), expected(w)) << p;
  }
  std::mt19937_64 random(20261216);
  for (int k = 0; k < 200000; ++k) {
    // The top bit is the explicit integer bit of the x87 format; without it the pattern would not
    // be a normal number.
    const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    // 16383 is the exponent bias, so the binary exponents run from -70 to 139, about 1E-21 to 1E42
    // in size.
    const auto biased = static_cast<std::uint16_t>(16383 - 70 + static_cast<int>(random() % 210));
    const std::uint16_t top = static_cast<std::uint16_t>(biased | ((random() & 1) << 15));
    unsigned char bytes[sizeof(Extended)] = {};
    // The format stores the significand in the low eight bytes and sign with exponent in the next
    // two; the rest stays zero.
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &top, 2);
    Extended v = 0;
    std::memcpy(&v, bytes, sizeof v);
    ASSERT_EQ(made(v), expected(v)) << k;
  }
  // Too little room is reported, never a cut text.
  char small[8];
  // The text would need 18 characters and only eight are there.
  EXPECT_EQ(GeneralText17(small, small + sizeof small, 343.65821381783524L), nullptr);
  EXPECT_EQ(std::string(small, GeneralText17(small, small + sizeof small, 2.5L)), "2.5");
}

}  // namespace qor
