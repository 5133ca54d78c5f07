/*
 * Checks the reading of unit expressions and the conversion between them against the units loaded
 * from UNITS.TXT. ParseUnitExpression turns text into a factor to SI and a vector of dimension
 * exponents; ConvertUnits does so for two texts, compares the dimensions and gives the quotient of
 * the factors with its short display text. Failures are reported through the global ErrorNumber
 * and MessageParams, so these must be cleared before each case that is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/unit_expressions.h"
#include "core/units.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

// Builds an expected dimension vector from letters. Each exponent goes to the letter's position in
// DimensionLetters and the others stay 0, so use only letters that occur there.
TDimensionVector Dims(std::map<char, Extended> exponents) {
  TDimensionVector v{};
  for (auto [letter, e] : exponents) v[static_cast<std::size_t>(std::strchr(DimensionLetters, letter) - DimensionLetters)] = e;
  return v;
}

// Both marks are single characters that the parser must accept between units just like a hyphen.
const std::string MinusMark(1, UnaryMinusChar);
const std::string MiddleDot(1, MiddleDotChar);

class UnitExpressionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    // A fatal failure in SetUp skips the test body, so without the units file a test stops here
    // instead of failing on every case.
    ASSERT_TRUE(LoadUnitsFile(std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT"));
    Clear();
  }
  void TearDown() override {
    UnitList.Clear();
    Clear();
  }
  static void Clear() {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    for (auto& p : MessageParams) p.clear();
  }
};

// Compares the quotient with 1, which makes the tolerance relative and lets the same limit serve
// 2.9572702E-05 and 3.6E6. The expected value must not be 0.
void ExpectFactor(Extended actual, Extended expected, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(actual / expected), 1.0, 1e-15) << what << ": " << static_cast<double>(actual);
}

// Every expression example: factor to SI and dimension, or the message it raises.
TEST_F(UnitExpressionsTest, ParseUnitExpressionExamples) {
  const Extended ft = 0.3048L, lbm = 0.453592374L;
  struct Case {
    std::string text;
    Extended factor;
    TDimensionVector dims;
    int error = 0;
    std::string param1 = {};
  };
  // In "kJ/kg-K" everything after the slash divides, so K gets exponent -1 just as with brackets.
  // "(ft/s)/(ft3/lbm)" leaves lbm/ft^2: the length exponent is 1 - 3 = -2 and the factor
  // 0.453592374 / 0.3048^2, about 4.88243.
  const Case cases[] = {
      {"kJ/kg-K", 1000, Dims({{'L', 2}, {'T', -2}, {'D', -1}})},
      {"kJ/(kg-K)", 1000, Dims({{'L', 2}, {'T', -2}, {'D', -1}})},
      {"kJ / (kg - K)", 1000, Dims({{'L', 2}, {'T', -2}, {'D', -1}})},
      {"(ft/s)/(ft3/lbm)", lbm / (ft * ft), Dims({{'L', -2}, {'M', 1}, {'T', -1}})},
      {"lbm/(s)", lbm, Dims({{'M', 1}, {'T', -1}})},
      {"m^(1/2)", 1, Dims({{'L', 0.5L}})},
      {"m^( 3 )", 1, Dims({{'L', 3}})},
      {"s-1", 1, Dims({{'T', -1}})},
      {"s^-1", 1, Dims({{'T', -1}})},
      {"1/s", 1, Dims({{'T', -1}})},
      {"m*2", 1, Dims({{'L', -2}})},
      {"(m/s)^2", 1, Dims({{'L', 2}, {'T', -2}})},
      {"(m/s)^-1", 1, Dims({{'L', -1}, {'T', 1}})},
      {"(m/s)^(2)", 1, Dims({{'L', 2}, {'T', -2}})},
      {"kg*(m/s)^2", 1, Dims({{'M', 2}, {'L', 2}, {'T', -2}})},
      {"(m)^2/kg", 1, Dims({{'L', 2}})},
      {"N-m", 1, Dims({{'L', 2}, {'M', 1}, {'T', -2}})},
      {"N*m", 1, Dims({{'L', 2}, {'M', 1}, {'T', -2}})},
      {"N" + MiddleDot + "m", 1, Dims({{'L', 2}, {'M', 1}, {'T', -2}})},
      {"N" + MinusMark + "m", 1, Dims({{'L', 2}, {'M', 1}, {'T', -2}})},
      {"m2" + MinusMark + "K", 1, Dims({{'L', 2}, {'D', 1}})},
      {"ft^3/min", ft * ft * ft / 60, Dims({{'L', 3}, {'T', -1}})},
      {"W/m2-K", 1, Dims({{'M', 1}, {'T', -3}, {'D', -1}})},
      {"mmH2O", 9.806614L, Dims({{'L', -1}, {'M', 1}, {'T', -2}})},
      {"in.H2O", 249.088L, Dims({{'L', -1}, {'M', 1}, {'T', -2}})},
      {"Btu/lbm-R", 1055.056L / lbm / 0.55555556L, Dims({{'L', 2}, {'T', -2}, {'D', -1}})},
      {"rpm", 0.10471976L, Dims({{'T', -1}, {'A', 1}})},
      {"dimensionless", 1, Dims({})},
      {"", 1, Dims({})},
      // Failures.
      {"10/s", 1, {}, 349, "10/s"},
      {"kg/m/s", 1, {}, 348},
      {"((m))", 1, {}, 350},
      {"ftt", 1, {}, 346, "FTT"},
      {"m/ftt-s", 1, {}, 346, "FTT"},
      {"m2.5.1", 1, {}, 376, "."},
      {"(m)^x", 1, {}, 345, "x"},
      {"(m)^2x", 1, {}, 345, "2x"},
      {"(m/s)^2)", 1, {}, 1},
  };
  for (const Case& c : cases) {
    Clear();
    TDimensionVector v;
    const Extended f = ParseUnitExpression(c.text, v);
    EXPECT_EQ(ErrorNumber, c.error) << c.text;
    // Factor and dimensions are checked only on success. For a failing case an empty param1 means
    // that the message parameter is not checked.
    if (c.error == 0) {
      ExpectFactor(f, c.factor, c.text);
      EXPECT_EQ(v, c.dims) << c.text;
    } else if (!c.param1.empty()) {
      EXPECT_EQ(MessageParams[1], c.param1) << c.text;
    }
  }
  // The factor of a quotient of compound units to eight digits.
  Clear();
  TDimensionVector v;
  EXPECT_NEAR(static_cast<double>(ParseUnitExpression("(ft/s)/(ft3/lbm)", v)), 4.88242768, 5e-9);
  // 376 names the text being read.
  Clear();
  ParseUnitExpression("m2.5.1", v);
  EXPECT_EQ(MessageParams[2], "m2.5.1");
}

TEST_F(UnitExpressionsTest, ConvertUnitsExamples) {
  struct Case {
    const char* from;
    const char* to;
    Extended factor;
    const char* text;
  };
  // Brackets and quotes around a unit are ignored. "oz" and "ton" have two meanings and the other
  // unit decides: "oz" to m^3 is a volume and to kg a mass, while "ton" is a power beside W and a
  // mass beside kg.
  const Case cases[] = {
      {"ft", "m", 0.3048L, "0.3048"},
      {"[ft]", "m", 0.3048L, "0.3048"},
      {"'ft'", "'m'", 0.3048L, "0.3048"},
      {"mile", "m", 1609.344L, "1609.34"},
      {"kJ/kg-K", "Btu/lbm-R", 1000 / (1055.056L / 0.453592374L / 0.55555556L), "0.238846"},
      {"N*m", "J", 1, "1"},
      {"kWh", "J", 3.6e6L, "3.6E06"},
      {"deg", "rad", 0.017453293L, "0.017453"},
      {"rpm", "Hz", 0.10471976L, "0.10472"},
      {"oz", "m^3", 2.9572702E-05L, "2.95727E-05"},
      {"oz", "kg", 0.028349523L, "0.02835"},
      {"m^3", "oz", 1 / 2.9572702E-05L, "33815"},
      {"ton", "W", 3516.852L, "3516.85"},
      {"kg", "ton", 1 / 907.184749L, "0.001102"},
      {"dyne", "N", 1E-5L, "1E-05"},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    Extended f = 0;
    std::string text;
    ConvertUnits(c.from, c.to, f, text);
    EXPECT_EQ(ErrorNumber, 0) << c.from << " -> " << c.to;
    ExpectFactor(f, c.factor, std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(text, c.text) << c.from << " -> " << c.to;
  }
}

TEST_F(UnitExpressionsTest, DimensionMismatchGivesOneAndTheMessage) {
  // Values other than 1 are planted to show that a mismatch overwrites both outputs, unlike a
  // parse error, which leaves them alone.
  Extended f = 5;
  std::string text = "keep";
  ConvertUnits("ft", "kg", f, text);
  EXPECT_EQ(ErrorNumber, msg::InconsistentUnitsDimensionsDimensions);
  EXPECT_EQ(f, 1.0L);
  EXPECT_EQ(text, "1");
  // The parameters come in pairs, each unit text followed by its dimensions, so a reader of the
  // message can see why the two do not fit.
  EXPECT_EQ(MessageParams[1], "ft");
  EXPECT_EQ(MessageParams[2], "(L)");
  EXPECT_EQ(MessageParams[3], "kg");
  EXPECT_EQ(MessageParams[4], "(M)");
  EXPECT_EQ(MessageHelpContext, 181);

  // The unary-minus mark is shown as "-" in the message.
  Clear();
  ConvertUnits("N" + MinusMark + "m", "W", f, text);
  EXPECT_EQ(ErrorNumber, msg::InconsistentUnitsDimensionsDimensions);
  EXPECT_EQ(MessageParams[1], "N-m");
  EXPECT_EQ(MessageParams[2], "(L^2-M/T^2)");
  EXPECT_EQ(MessageParams[4], "(L^2-M/T^3)");
}

TEST_F(UnitExpressionsTest, ParseErrorsLeaveTheOutputsUntouched) {
  const struct {
    const char* from;
    const char* to;
    int error;
  } cases[] = {
      {"ftt", "m", 346},  {"m", "ftt", 346}, {"10/s", "Hz", 349}, {"kg/m/s", "Pa", 348},
      {"((m))", "m", 350}, {"'m", "m", 343},  {"kg*m", "kg-m", 0},
  };
  for (const auto& c : cases) {
    Clear();
    Extended f = 123;
    std::string text = "keep";
    ConvertUnits(c.from, c.to, f, text);
    EXPECT_EQ(ErrorNumber, c.error) << c.from << " -> " << c.to;
    if (c.error != 0) {
      EXPECT_EQ(f, 123.0L);
      EXPECT_EQ(text, "keep");
    }
  }
  // A pending error on entry: nothing happens.
  Clear();
  ErrorNumber = msg::NumberArgumentsFunctionReference;
  Extended f = 123;
  std::string text = "keep";
  ConvertUnits("ft", "m", f, text);
  EXPECT_EQ(ErrorNumber, msg::NumberArgumentsFunctionReference);
  EXPECT_EQ(f, 123.0L);
  EXPECT_EQ(text, "keep");
}

TEST_F(UnitExpressionsTest, FactorText) {
  const struct {
    Extended x;
    const char* text;
  } cases[] = {
      {0.3048L, "0.3048"},     {1609.344L, "1609.34"},  {0.017453293L, "0.017453"}, {1E-5L, "1E-05"},
      {3.6E6L, "3.6E06"},      {2.9572702E-05L, "2.95727E-05"}, {1, "1"},           {1000, "1000"},
      {0.5L, "0.5"},           {-0.3048L, "-0.3048"},   {1E-4L, "1E-04"},           {1E6L, "1000000"},
      {1.5E7L, "1.5E07"},      {0.001L, "0.001"},       {123456.789L, "123457"},
  };
  for (const auto& c : cases) EXPECT_EQ(FactorText(c.x), c.text) << static_cast<double>(c.x);
}

TEST_F(UnitExpressionsTest, TextHelpers) {
  const struct {
    const char* in;
    const char* stars;
  } stars[] = {
      {"kg*m", "kg-m"}, {"(m)*(s)", "(m)*(s)"}, {"*m", "*m"}, {"m*", "m*"}, {"a*", "a*"}, {"k*(m)", "k-(m)"},
  };
  for (const auto& c : stars) {
    std::string s = c.in;
    StarsToHyphens(s);
    EXPECT_EQ(s, c.stars);
  }
  const struct {
    const char* in;
    const char* out;
  } brackets[] = {{"[ft]", "ft"}, {"[ft", "[ft"}, {"ft]", "ft]"}, {"[]", ""}, {"[", "["}};
  for (const auto& c : brackets) {
    std::string s = c.in;
    StripUnitBrackets(s);
    EXPECT_EQ(s, c.out);
  }
}

}  // namespace
}  // namespace qor
