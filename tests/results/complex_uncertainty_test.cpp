// Complex values and the uncertainty table of the Solution window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "results_test_support.h"

namespace qor::results {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks the text built for complex values and the lines of the uncertainty table, either by
// calling TSolutionLayout's static functions or by drawing a solved problem and reading the
// recorded texts back. MakeParts makes two partner variables by hand, while SetUpPropagation
// solves real equations and then enters the uncertainty data directly, so that the expected shares
// can be worked out on paper. Both write to the global problem state that the layout reads, so
// they must run before it is asked for anything.
class ComplexValues : public ResultsTest {
 protected:
  // A unit holding z_r and z_i (partners, both used by an equation) and a lone real part w_r.
  void MakeParts(Extended re, Extended im, TNumberFormat format) {
    CreateMainProgramRecord();
    re_ = AppendVariable(*MainModule, "z_r");
    im_ = AppendVariable(*MainModule, "z_i");
    TVariableInfo& r = *MainModule->Variable(re_);
    TVariableInfo& i = *MainModule->Variable(im_);
    r.Value = re;
    i.Value = im;
    r.Format = i.Format = format;
    // With -1 both parts count as used; a later test sets the imaginary part's number to 0 to have
    // it dropped.
    r.UnknownNo = i.UnknownNo = -1;
    i.IsImaginaryPart = 1;
    // The link must go both ways, because the tests pass either part as the first one.
    r.PartnerIndex = static_cast<std::int16_t>(im_);
    i.PartnerIndex = static_cast<std::int16_t>(re_);
  }
  std::int32_t re_ = 0, im_ = 0;
};

TEST_F(ComplexValues, ComplexValueTextCases) {
  struct TCase {
    Extended Re, Im;
    TNumberFormat Format;
    std::int32_t Style;
    const char* Text;
  };
  const TNumberFormat fixed{StyleFixed, 2};
  const TNumberFormat automatic{StyleAutomatic, 4};
  // In automatic format a part of 1e-9 beside a much larger one is left out, but a lone imaginary
  // part keeps its sign. Styles 1 and 2 give magnitude and angle: 0 + 1i has magnitude 1 and angle
  // 90 degrees, or pi/2 = 1.57 radians.
  for (const TCase& c : {TCase{3, 4, fixed, 0, "3.00 + 4.00 i"}, TCase{3, -4, fixed, 0, "3.00 - 4.00 i"},
                         TCase{1e-9L, 2, automatic, 0, " 2 i"}, TCase{1e-9L, -2, automatic, 0, "- 2 i"},
                         TCase{3, 1e-9L, automatic, 0, "3 "}, TCase{0, 1, fixed, 1, "1.00<90.00\xB0"},
                         TCase{0, 1, fixed, 2, "1.00<1.57"}, TCase{-1, 0, fixed, 1, "1.00<180.00\xB0"}}) {
    MakeParts(c.Re, c.Im, c.Format);
    EXPECT_EQ(TSolutionLayout::ComplexValueText(MainModule, re_, im_, c.Style), c.Text) << c.Text;
  }
  // Given the imaginary part, the parts swap and the imaginary part is always shown.
  MakeParts(3, 1e-9L, automatic);
  EXPECT_EQ(TSolutionLayout::ComplexValueText(MainModule, im_, re_, 0), "3 + 1.000E-09 i");
  // No partner: the real value alone.
  EXPECT_EQ(TSolutionLayout::ComplexValueText(MainModule, re_, 0, 0), "3 ");
}

TEST_F(ComplexValues, APartnerThatIsNotUsedIsDropped) {
  MakeParts(3, 4, TNumberFormat{StyleFixed, 1});
  std::int16_t partner = static_cast<std::int16_t>(im_);
  EXPECT_TRUE(TSolutionLayout::PartnerInUse(MainModule, partner));
  MainModule->Variable(im_)->UnknownNo = 0;
  // PartnerInUse also changes its argument: the index of an unused partner comes back as 0, so the
  // caller goes on as if there were none.
  EXPECT_FALSE(TSolutionLayout::PartnerInUse(MainModule, partner));
  EXPECT_EQ(partner, 0);
  std::int16_t none = 0;
  EXPECT_FALSE(TSolutionLayout::PartnerInUse(MainModule, none));
}

TEST_F(ComplexValues, AComplexVariableShowsOnceUnderItsNameInPolarForm) {
  ASSERT_EQ(Solve("$COMPLEX ON\nz = 3 + 4*i"), 0) << MessageText;
  ASSERT_NE(MainModule->ComplexMode, 0);
  TRecordingCanvas& r = Draw();
  EXPECT_THAT(r.Lines(TestLineHeight), ElementsAre("Complex Number Mode: Angular values in [degrees]", "z = 3 + 4 i ",
                                                   HasSubstr("Calculation time")));
  // The solved z is stored as z_r and z_i, and the display code that governs the pair is set on
  // the real part.
  const std::int32_t re = Index("z_r");
  ASSERT_GT(re, 0);
  MainModule->Variable(re)->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, 1, ComplexPolarDegrees));
  TRecordingCanvas& polar = Draw();
  // The magnitude is sqrt(9 + 16) = 5 and the angle atan(4/3) = 53.13 degrees.
  EXPECT_THAT(polar.Lines(TestLineHeight), ElementsAre(HasSubstr("Complex Number"), "z = 5\xD0" "53.13\xB0 ",
                                                       HasSubstr("Calculation time")));
  const auto* angle = polar.FindText("\xD0");
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(ResultFontKind(angle->Font), FontSymbol);
  // The angle sign follows the four characters of " = 5" directly, at 7 pixels each.
  EXPECT_EQ(angle->X, polar.FindText(" = 5")->X + 4 * 7);
  EXPECT_FALSE(layout_.ButtonVisible);  // no unit check in complex mode
}

class Uncertainty : public ResultsTest {
 protected:
  // Prepares y = 2a + b = 10 with a and b as measured variables and c as a bystander. resultU
  // becomes the uncertainty of y, whose square the shares are divided by.
  void SetUpPropagation(Extended resultU) {
    ASSERT_EQ(Solve("y = 2*a + b\na = 3\nb = 4\nc = 1"), 0);
    UncertaintySettings = TUncertaintySettings{};
    UncertaintySettings.CalculatedVar = Index("y");
    UncertaintySettings.MeasuredCount = 2;
    // The measured variables and their values are counted from 1; slot 0 stays unused.
    UncertaintySettings.MeasuredVars[1] = Index("a");
    UncertaintySettings.MeasuredVars[2] = Index("b");
    // These are the partial derivatives: dy/da = 2 and dy/db = 1.
    UncertaintySettings.UncertaintyValues[1] = 2;
    UncertaintySettings.UncertaintyValues[2] = 1;
    for (const char* n : {"y", "a", "b"}) Var(n)->Format = TNumberFormat{StyleFixed, 2};
    Var("a")->Uncertainty = 0.5;
    Var("b")->Uncertainty = 0.25;  // relative: 0.25 x 4 = 1
    Var("b")->RelativeUncertainty = 1;
    Var("y")->Uncertainty = resultU;
    OpenProblemSolution.UncertaintyResult = true;
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
    // Tab 0 shows the uncertainty table and tab 1 the ordinary solution, so TabIndex decides which
    // of the two Draw records.
    layout_.Tabs = {{"Uncertainty Results", UncertaintyTabObject}, {"Solution", 0}};
    layout_.TabsVisible = true;
    layout_.TabIndex = 0;
  }
};

TEST_F(Uncertainty, TableWithShares) {
  SetUpPropagation(std::sqrt(2.0L));  // (2 x 0.5)^2 + (1 x 1)^2 = 2
  EXPECT_EQ(TSolutionLayout::UncertaintyText(MainModule, Index("b"), true), "\xB1" "1.00");
  TRecordingCanvas& r = Draw(80);
  const std::vector<std::string> lines = r.Lines(TestLineHeight);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Variable\xB1UncertaintyPartial derivative% of uncertainty");
  // The share of a is (2 x 0.5)^2 / 2 = 50 %; b contributes (1 x 1)^2 and gets the same.
  EXPECT_EQ(lines[2], "a = 3.00\xB1" "0.50 \xB6y/\xB6" "a = 2.00 50.00 %");
  EXPECT_EQ(lines[3], "b = 4.00\xB1" "1.00 \xB6y/\xB6" "b = 1.00 50.00 %");
  // The result's row ends after its uncertainty, sqrt(2) = 1.41, with no derivative or share.
  EXPECT_EQ(lines[4], "y = 10.00\xB1" "1.41 ");
  // Column widths: the heading text is 20 characters, so the columns are 26 wide.
  EXPECT_EQ(r.FindText("Partial derivative")->X, 31 * 7);
  EXPECT_EQ(r.FindText("% of uncertainty")->X, 57 * 7);
  const auto* share = r.FindText("50.00 %");
  // Centred below its heading: (16 x 7 - 8 x 7) div 2 + 59 x 7 = 441, column 63.
  EXPECT_EQ(share->X, 63 * 7);
  EXPECT_EQ(ResultFontKind(r.FindText("\xB6")->Font), FontSymbol);
  // Only the result and the measured variables are listed.
  EXPECT_EQ(r.FindText("c"), nullptr);
}

TEST_F(Uncertainty, AZeroResultUncertaintyGivesZeroShares) {
  SetUpPropagation(0);
  TRecordingCanvas& r = Draw(80);
  std::int32_t zeros = 0;
  // One zero share is expected for each of the two measured variables, although the division would
  // be by zero.
  for (const auto& t : r.Texts()) zeros += t == "0.00 %" ? 1 : 0;
  EXPECT_EQ(zeros, 2);
  EXPECT_EQ(TSolutionLayout::UncertaintyShareText(1), "0.00 %");
}

TEST_F(Uncertainty, TheSolutionTabListsEverythingWithoutUncertainties) {
  SetUpPropagation(1);
  // The uncertainty result stays set, so the tab alone brings back the plain list, including c.
  layout_.TabIndex = 1;
  TRecordingCanvas& r = Draw(80);
  EXPECT_TRUE(OpenProblemSolution.UncertaintyResult);
  EXPECT_THAT(r.Lines(TestLineHeight),
              ElementsAre("a = 3.00 b = 4.00 c = 1 y = 10.00 ", HasSubstr("No unit"), HasSubstr("Calculation time")));
}

}  // namespace
}  // namespace qor::results
