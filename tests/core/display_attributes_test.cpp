// Display attributes: packing and unpacking of every code, the selection mark and the palettes.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/display_attributes.h"
#include "driver/engine.h"

namespace qor {
namespace {

// Each test starts the engine headless first, so the checks need no window system.
class DisplayAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(TEngineOptions::HeadlessOnly()); }
};

TEST_F(DisplayAttributesTest, EveryCodeInRangeRoundTrips) {
  // The loops cover 3 * 10 * 10 * 5 = 1500 codes. Each field has its own decimal digit, so no two
  // combinations share a code and none carries into the next digit.
  for (std::int32_t complex = 0; complex <= 2; ++complex)
    for (std::int32_t text = 0; text <= 9; ++text)
      for (std::int32_t back = 0; back <= 9; ++back)
        for (std::int32_t highlight = 0; highlight <= 4; ++highlight) {
          const std::int32_t code = PackDisplayFormatCode(text, back, highlight, complex);
          EXPECT_EQ(code, complex * 1000 + text * 100 + back * 10 + highlight);
          // No field can take the value -1, so an unpack that leaves one of its outputs unwritten
          // fails the comparison below.
          std::int32_t t = -1, b = -1, h = -1, c = -1;
          UnpackDisplayFormatCode(code, t, b, h, c);
          EXPECT_EQ((TDisplayAttributes{t, b, h, c}), (TDisplayAttributes{text, back, highlight, complex}))
              << "code " << code;
          // A selected variable stores the code negated; it reads the same.
          EXPECT_EQ(UnpackDisplayFormatCode(-code), (TDisplayAttributes{text, back, highlight, complex}));
          EXPECT_EQ(HighlightOfCode(-code), highlight);
        }
}

TEST_F(DisplayAttributesTest, KnownCodes) {
  struct Case {
    std::int32_t code;
    TDisplayAttributes parts;
  };
  // Reading 2991 digit by digit gives complex form 2, text 9, background 9 and highlight 1. Parts
  // are listed in the order text, background, highlight, complex, although the complex form is the
  // leading digit of the code.
  const Case cases[] = {
      {0, {0, 0, HighlightHidden, ComplexRectangular}},   // hidden, black on white
      {1, {0, 0, HighlightNormal, ComplexRectangular}},   // a new variable's code
      {3, {0, 0, HighlightBold, ComplexRectangular}},
      {214, {2, 1, HighlightBox, ComplexRectangular}},    // red on yellow, boxed
      {1102, {1, 0, HighlightUnderline, ComplexPolarDegrees}},
      {2991, {9, 9, HighlightNormal, ComplexPolarRadians}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnpackDisplayFormatCode(c.code), c.parts) << c.code;
    EXPECT_EQ(PackDisplayFormatCode(c.parts), c.code);
  }
}

TEST_F(DisplayAttributesTest, SelectionMarkKeepsTheCode) {
  EXPECT_EQ(SelectedCode(214, true), -214);
  EXPECT_EQ(SelectedCode(-214, true), -214);
  EXPECT_EQ(SelectedCode(-214, false), 214);
  // Zero has no negative, so code 0 cannot carry the selection mark and IsSelectedCode(0) stays
  // false.
  EXPECT_EQ(SelectedCode(0, true), 0);
  EXPECT_TRUE(IsSelectedCode(-1));
  EXPECT_FALSE(IsSelectedCode(1));
  EXPECT_FALSE(IsSelectedCode(0));
}

TEST_F(DisplayAttributesTest, Palettes) {
  const TRgb text[] = {{0, 0, 0},     {0, 0, 255},     {255, 0, 0},     {0, 128, 0},   {128, 0, 128},
                       {0, 0, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 255}, {128, 0, 0}};
  const TRgb back[] = {{255, 255, 255}, {255, 255, 0}, {192, 192, 192}, {0, 128, 128}, {0, 255, 255},
                       {255, 0, 255},   {255, 0, 0},   {0, 128, 0},     {128, 128, 0}, {0, 0, 128}};
  for (std::int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(SolutionTextColor(i), text[i]) << i;
    EXPECT_EQ(SolutionBackColor(i), back[i]) << i;
  }
  // Indexes outside 0 to 9 must not read past the palettes. They fall back to black text on white,
  // the same pair as index 0.
  for (std::int32_t i : {-1, 10, 99}) {
    EXPECT_EQ(SolutionTextColor(i), (TRgb{0, 0, 0})) << i;
    EXPECT_EQ(SolutionBackColor(i), (TRgb{255, 255, 255})) << i;
  }
}

}  // namespace
}  // namespace qor
