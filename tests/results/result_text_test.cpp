// The text primitives of the result windows: WriteStr kinds, unit texts with exponents and subscripts,
// variable names with subscripts, Greek letters and accents, and the visible-line test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "results/result_text.h"
#include "results_test_support.h"

namespace qor::results {
namespace {

// (text, x, y, font) of every text drawn.
using TPiece = std::tuple<std::string, int, int, int>;

class ResultText : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    text_.Target = &recording_;
    text_.ResultLineHeight = TestLineHeight;
    text_.CharWidth = TestCharWidth;
    text_.TopOffset = 5;
  }
  std::vector<TPiece> Pieces() const {
    std::vector<TPiece> out;
    for (const auto& op : recording_.Calls)
      if (op.Kind == "text") out.emplace_back(op.Text, op.X, op.Y, ResultFontKind(op.Font));
    return out;
  }
  TResultText text_;
};

TEST_F(ResultText, WriteStrKindsFontsAndColours) {
  text_.WriteStr(3, 2, "abc", KindRed, 0, 0);
  text_.WriteStr(0, 0, "bold", KindBold, 0, 0);
  text_.WriteStr(0, 1, "coloured", KindNormal, 4, 0);
  ASSERT_EQ(recording_.Calls.size(), 3u);
  EXPECT_EQ(Pieces()[0], (TPiece{"abc", 21, 2 * 18 + 5, FontNormal}));
  EXPECT_EQ(recording_.Calls[0].Color, (TRgb{255, 0, 0}));
  EXPECT_EQ(std::get<3>(Pieces()[1]), FontBold);
  EXPECT_EQ(recording_.Calls[2].Color, SolutionTextColor(4));
  EXPECT_EQ(text_.TextY, 18 + 5);
  EXPECT_EQ(text_.LastTextWidth, 8 * 7);
  EXPECT_EQ(text_.CurrentFont, FontNormal);  // reset after writing
}

TEST_F(ResultText, UnitTextsRaiseExponentsAndLowerSubscripts) {
  const int y = 18 + 5;
  text_.WriteNiceUnits("m^2/s", 2, 1);
  EXPECT_THAT(Pieces(), ::testing::ElementsAre(TPiece{"[", 14, y, FontNormal}, TPiece{"m", 21, y, FontNormal},
                                               TPiece{"2", 28, y - 2, FontSmall}, TPiece{"/", 33, y, FontNormal},
                                               TPiece{"s", 40, y, FontNormal}, TPiece{"]", 47, y, FontNormal}));
  EXPECT_EQ(recording_.Calls[0].Color, (TRgb{0, 0, 255}));
  // "**" is the same exponent as "^".
  const std::vector<TPiece> caret = Pieces();
  recording_.Calls.clear();
  text_.WriteNiceUnits("m**2/s", 2, 1);
  EXPECT_EQ(Pieces(), caret);
  // A subscript returns to the base line before "/"; inside parentheses an exponent stays raised.
  recording_.Calls.clear();
  text_.WriteNiceUnits("kg_m/s", 0, 0);
  EXPECT_THAT(Pieces(), ::testing::ElementsAre(TPiece{"[", 0, 5, FontNormal}, TPiece{"k", 7, 5, FontNormal},
                                               TPiece{"g", 14, 5, FontNormal}, TPiece{"m", 21, 11, FontSmall},
                                               TPiece{"/", 26, 5, FontNormal}, TPiece{"s", 33, 5, FontNormal},
                                               TPiece{"]", 40, 5, FontNormal}));
  recording_.Calls.clear();
  text_.WriteNiceUnits("m^(1/2)", 0, 0);
  EXPECT_THAT(Pieces(), ::testing::ElementsAre(TPiece{"[", 0, 5, FontNormal}, TPiece{"m", 7, 5, FontNormal},
                                               TPiece{"(", 14, 3, FontSmall}, TPiece{"1", 19, 3, FontSmall},
                                               TPiece{"/", 24, 3, FontSmall}, TPiece{"2", 29, 3, FontSmall},
                                               TPiece{")", 34, 3, FontSmall}, TPiece{"]", 39, 5, FontNormal}));
  // Plain units and an empty text.
  recording_.Calls.clear();
  text_.WriteNiceUnits("", 0, 0);
  EXPECT_TRUE(recording_.Calls.empty());
  EXPECT_EQ(BracketedUnits("kJ/kg-K"), "[kJ/kg-K]");
  EXPECT_EQ(BracketedUnits(""), "");
}

TEST_F(ResultText, UnitsNamingAStringVariableShowItsText) {
  ASSERT_EQ(Solve("U$ = 'kPa'\nP = 5"), 0);
  EXPECT_EQ(BracketedUnits("U$"), "[kPa]");
}

TEST_F(ResultText, VariableNamesWithSubscriptsGreekLettersAndAccents) {
  const int y = 5;  // line 0
  const int low = y + 18 / 3;
  struct TCase {
    const char* Name;
    std::vector<TPiece> Expected;
    int Columns;  // columns the name advances
  };
  const std::vector<TCase> cases = {
      {"T[3]", {{"T", 0, y, FontNormal}, {"3", 7, low, FontSmall}}, (7 + 5 + 5) / 7},
      {"x_a_b", {{"x", 0, y, FontNormal}, {"a,", 7, low, FontSmall}, {"b", 17, low, FontSmall}}, (7 + 10 + 5 + 5) / 7},
      {"A[1,2]", {{"A", 0, y, FontNormal}, {"1,2", 7, low, FontSmall}}, (7 + 15 + 5) / 7},
      {"DELTAT", {{"D", 0, y, FontSymbol}, {"T", 7, y, FontNormal}}, (14 + 5) / 7},
      {"alpha_1", {{"a", 0, y, FontSymbol}, {"1", 7, low, FontSmall}}, (12 + 5) / 7},
      {"velocity", {{"velocity", 0, y, FontNormal}}, (56 + 5) / 7},
  };
  for (const TCase& c : cases) {
    recording_.Calls.clear();
    std::int32_t col = 0;
    text_.DrawVariableName(col, 0, c.Name, KindNormal, 0, 0);
    EXPECT_EQ(Pieces(), c.Expected) << c.Name;
    EXPECT_EQ(col, c.Columns) << c.Name;
  }
  // Accents: a dot, a bar and a hat over the first character, the rest of the name drawn after them.
  recording_.Calls.clear();
  std::int32_t col = 0;
  text_.DrawVariableName(col, 0, "x_dot", KindNormal, 0, 0);
  ASSERT_EQ(recording_.Calls.size(), 2u);
  EXPECT_EQ(recording_.Calls[1].Kind, "dot");
  EXPECT_EQ(recording_.Calls[1].X, 7 / 2);
  EXPECT_EQ(recording_.Calls[1].Y, y);
  for (const auto& [name, kind] : {std::pair{"v_bar", "bar"}, std::pair{"v_hat", "hat"}}) {
    recording_.Calls.clear();
    col = 4;
    text_.DrawVariableName(col, 0, name, KindNormal, 0, 0);
    ASSERT_EQ(recording_.Calls.size(), 2u) << name;
    EXPECT_EQ(recording_.Calls[1].Kind, kind);
    EXPECT_EQ(recording_.Calls[1].Text, "v");
    EXPECT_EQ(recording_.Calls[1].X, 28);
    EXPECT_EQ(recording_.Calls[1].X2, 7);  // the base's width
    EXPECT_EQ(col, 4 + (7 + 5) / 7);
  }
  // An accent followed by a subscript: the subscript is lowered, without a comma.
  recording_.Calls.clear();
  col = 0;
  text_.DrawVariableName(col, 0, "x_dot_2", KindNormal, 0, 0);
  EXPECT_THAT(Pieces(), ::testing::ElementsAre(TPiece{"x", 0, y, FontNormal}, TPiece{"2", 7, low, FontSmall}));
  // With subscripts off the name is written as it is.
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 0);
  recording_.Calls.clear();
  col = 0;
  text_.DrawVariableName(col, 0, "T_1", KindNormal, 0, 0);
  EXPECT_THAT(Pieces(), ::testing::ElementsAre(TPiece{"T_1", 0, y, FontNormal}));
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
}

// Names with a mark ("|") are drawn with the mark shown, never with a control character of the markup:
// with subscripts shown the mark's text is raised (x|star as x and a raised *), without them the name is
// written as it is.
TEST_F(ResultText, NamesWithMarksDrawNoMarkupCharacters) {
  const std::vector<std::string> names = {"x|star", "x|plus", "x|a", "x_1|star", "x|star_1", "T_dot|star",
                                          "alpha|star", "y_1[2]", "v|star_dot"};
  for (const int subscripts : {1, 0}) {
    Preferences.SetByte(TPreferences::OffDisplaySubscripts, static_cast<std::uint8_t>(subscripts));
    for (const std::string& name : names) {
      recording_.Calls.clear();
      std::int32_t col = 0;
      text_.DrawVariableName(col, 0, name, KindNormal, 0, 0);
      std::string drawn;
      for (const TPiece& p : Pieces()) drawn += std::get<0>(p);
      for (const char c : drawn)
        EXPECT_GE(static_cast<unsigned char>(c), 32) << name << " drew \"" << drawn << "\" (subscripts " << subscripts << ")";
      if (subscripts == 0 && name.find('[') == std::string::npos) EXPECT_EQ(drawn, name);
    }
  }
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
  recording_.Calls.clear();
  std::int32_t col = 0;
  text_.DrawVariableName(col, 0, "x|a", KindNormal, 0, 0);
  const std::vector<TPiece> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(std::get<0>(pieces[1]), "a");
  EXPECT_LT(std::get<2>(pieces[1]), std::get<2>(pieces[0]));  // raised
}

TEST_F(ResultText, OktoPrintCountsOneLineAboveTheVisibleArea) {
  text_.ClientHeight = 90;
  text_.ScrollY = 180;
  const auto visible = [&](int line) {
    text_.PrintLine = line;
    return text_.OktoPrint();
  };
  EXPECT_FALSE(visible(8));  // y = 149
  EXPECT_TRUE(visible(9));   // y = 167: one line above
  EXPECT_TRUE(visible(14));  // y = 257
  EXPECT_FALSE(visible(15));  // y = 275, below the client area
  text_.CopyingPicture = true;
  EXPECT_TRUE(visible(500));
  text_.CopyingPicture = false;
}

}  // namespace
}  // namespace qor::results
