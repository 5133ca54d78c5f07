// Display helpers: name forms, colour and font codes, packed rectangles and arrow-head geometry.
#include <gtest/gtest.h>

#include <string>

#include "core/display_helpers.h"
#include "core/program_settings.h"
#include "driver/engine.h"

namespace qor {
namespace {

// The fixture fixes the one preference that the name functions depend on. With
// OffDisplaySubscripts at 1 they produce the display forms, and with 0 FormatVariableName returns
// DELTAP unchanged, as the end of NameForms checks.
class DisplayHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
  }
  // Preferences is global, so a value changed by one test would otherwise reach the next.
  void TearDown() override { Preferences = InitialPreferences(); }
};

TEST_F(DisplayHelpersTest, NameForms) {
  struct Case {
    const char* name;
    const char* formatted;
    bool greek;
    const char* utf8;
  };
  // Letter case picks the Greek letter: DELTA gives the capital, while deltaP and DeltaP both give
  // the small one. ALPHA, ETA and TAU give the small letter even in capitals. A suffix must match
  // as a whole, so T_DOT becomes a dotted T but T_DOTS stays as it is.
  const Case cases[] = {
      {"DELTAP", "D_@P", true, "\u0394P"},
      {"deltaP", "d_@P", true, "\u03b4P"},
      {"DeltaP", "d_@P", true, "\u03b4P"},
      {"DELTA_T", "D_T", true, "\u0394_T"},
      {"T_DOT", "T\\.", false, "T\u0307"},
      {"T_DOTS", "T_DOTS", false, "T_DOTS"},
      {"X_INFINITY", "X_\xA5", false, "X_\u221e"},
      {"v_BAR", "v\\_", false, "v\u0304"},
      {"y_hat_1", "y\\^_1", false, "y\u0302_1"},
      {"x|STAR", "x*", false, "x*"},
      {"x|PLUS", "x|+", false, "x|+"},
      {"alpha_1", "a_1", true, "\u03b1_1"},
      {"ALPHA", "a", true, "\u03b1"},
      {"THETA", "Q", true, "\u0398"},
      {"theta", "q", true, "\u03b8"},
      {"ETA", "h", true, "\u03b7"},
      {"OMEGA", "W", true, "\u03a9"},
      {"Omega", "w", true, "\u03c9"},
      {"PI", "PI", false, "PI"},
      {"TAU_w", "t_w", true, "\u03c4_w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag starts as the opposite of the expected value, so the call has to write it in both
    // directions.
    bool greek = !c.greek;
    EXPECT_EQ(FormatVariableName(c.name, 30, greek), c.formatted);
    EXPECT_EQ(greek, c.greek);
    EXPECT_EQ(DisplayNameUtf8(c.name), c.utf8);
  }
  bool greek = true;
  // The full form has three characters, T, backslash and dot. The limit applies to this formatted
  // text, so two characters leave the backslash without its dot.
  EXPECT_EQ(FormatVariableName("T_DOT", 2, greek), "T\\");  // cut to the maximum length
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 0);
  EXPECT_EQ(FormatVariableName("DELTAP", 30, greek), "DELTAP");
  EXPECT_FALSE(greek);
}

TEST_F(DisplayHelpersTest, NameWidths) {
  ScreenCharWidth = 7;
  struct Case {
    const char* name;
    int chars;
  };
  // The counts follow the longer of the two parts around the underscore, since the subscript is
  // drawn apart from the name: AB_C takes 2, not 4. A dot or @ right after the underscore adds
  // nothing, so x_@yz takes 2 for yz. The quoted name and the one that starts with an underscore
  // count in full, 5 and 2.
  const Case cases[] = {{"T", 1}, {"T_1", 1}, {"AB_C", 2}, {"x_.y", 1}, {"x_@yz", 2}, {"a'_b'", 5}, {"_x", 2}};
  for (const Case& c : cases) EXPECT_EQ(NameDisplayWidth(c.name), c.chars * 7) << c.name;
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 0);
  // With the preference off the name counts in full, so 4 characters * 7 = 28 instead of 14.
  EXPECT_EQ(NameDisplayWidth("AB_C"), 28);
}

TEST(DisplayCodes, ColoursAndFonts) {
  struct Colour {
    int index;
    TRgb rgb;
  };
  // The last two rows lie outside the colour range, 17 above and -3 below, and both come back as
  // black.
  const Colour colours[] = {{0, {0, 0, 0}},       {1, {0, 0, 255}},     {2, {255, 0, 0}},   {3, {0, 128, 0}},
                            {10, {128, 128, 128}}, {14, {192, 192, 192}}, {15, {255, 128, 64}}, {16, {255, 255, 255}},
                            {17, {0, 0, 0}},       {-3, {0, 0, 0}}};
  for (const Colour& c : colours) EXPECT_EQ(RGBColorOfIndex(c.index), c.rgb) << c.index;
  // The weights are 0.3, 0.6 and 0.1. The sum is rounded, as truncation would give 159.
  EXPECT_EQ(GrayOfColor({255, 128, 64}), (TRgb{160, 160, 160}));  // 76.5 + 76.8 + 6.4 = 159.7

  struct Style {
    int code;
    bool bold, italic, underline;
  };
  // The code is a sum of bits: 1 bold, 2 italic, 4 underline. So 5 = 1 + 4 is bold and underlined,
  // and 8 sets none of the three.
  const Style styles[] = {{0, false, false, false}, {1, true, false, false}, {3, true, true, false},
                          {5, true, false, true},   {7, true, true, true},    {8, false, false, false}};
  for (const Style& s : styles) {
    bool b = false, i = false, u = false;
    UnpackFontStyle(s.code, b, i, u);
    EXPECT_EQ(b, s.bold) << s.code;
    EXPECT_EQ(i, s.italic) << s.code;
    EXPECT_EQ(u, s.underline) << s.code;
    // Code 8 unpacks to three false flags, which pack to 0, so it cannot round trip.
    if (s.code != 8) {
      EXPECT_EQ(PackFontStyle(b, i, u), s.code);
    }
  }
  // Height is the negated size times scale, 10 * 1.5 = 15, and escapement counts tenths of a
  // degree. Here the fourth argument 1 gives 900 although the angle is 0, while 2 in the next call
  // takes the angle, 30 * 10 = 300.
  const TTextFontForm symbol = DescribeTextFont(2, 10, 1.5, 1, 0, 8);
  EXPECT_EQ(symbol.Face, "Symbol");
  EXPECT_EQ(symbol.Weight, 400);
  EXPECT_EQ(symbol.Height, -15);
  EXPECT_EQ(symbol.Escapement, 900);
  const TTextFontForm angled = DescribeTextFont(3, 12, 1, 2, 30, 3);
  EXPECT_EQ(angled.Face, "Courier New");
  EXPECT_EQ(angled.Weight, 700);
  EXPECT_TRUE(angled.Italic);
  EXPECT_EQ(angled.Escapement, 300);

  const char* names[] = {"Arial", "Arial", "Times New Roman", "Courier New", "Symbol",
                         "Century SchoolBk", "Bookman Old Style", "MS Sans Serif", "Symbol"};
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(FontNameOfIndex(i), names[i]) << i;

  struct Height {
    int code, points;
  };
  // A point is 1/72 inch, so at 720 dots per inch each point is 10 dots. Code 0 gives the same 9
  // points as code 2, and at 600 dots per inch that makes 9 * 600 / 72 = 75.
  for (const Height h : {Height{1, 8}, Height{2, 9}, Height{3, 10}, Height{4, 11}, Height{5, 12}, Height{6, 14}, Height{0, 9}})
    EXPECT_EQ(PrinterFontHeight(h.code, 720), -h.points * 10) << h.code;
  EXPECT_EQ(PrinterFontHeight(2, 600), -75);
  EXPECT_EQ(ScreenFontFace(2), "Times New Roman");
  EXPECT_EQ(ScreenFontPointSize(0), 10);
  EXPECT_EQ(ScreenFontPointSize(2), 10);
  EXPECT_EQ(ScreenFontPointSize(6), 24);
}

TEST(DisplayCodes, PackedRectangles) {
  // The packed fields have 16 bits, so 70000 wraps to 70000 - 65536 = 4464 and -70000 to -4464.
  // The values are neither clamped nor refused.
  TPackedRect r = RectToPackedRect({1, 2, 70000, -70000});
  EXPECT_EQ(r.Right, static_cast<std::int16_t>(70000));
  EXPECT_EQ(r.Bottom, static_cast<std::int16_t>(-70000));
  SetPackedRect(r, 10, 20, 30, 40);
  OffsetPackedRect(r, 5, -5);
  EXPECT_EQ(PackedRectToRect(r), (TIntRect{15, 15, 35, 35}));
}

TEST(DisplayCodes, ArrowHeadGeometry) {
  struct Case {
    TIntPoint tail, head;
    double size, scale;
    TIntPoint c1, c2, notch;
  };
  // The corners lie 3 * size * scale behind the tip and size * scale to either side. In the scaled
  // case 2 * 2 = 4 puts them 12 back and 4 aside, with the notch halfway at 6. On the slope the
  // direction is (0.6, 0.8), so the base centre is (26.4, 35.2), and going (1.6, -1.2) either way
  // rounds to (28, 34) and (25, 36).
  const Case cases[] = {
      {{0, 10}, {100, 10}, 2, 1, {94, 8}, {94, 12}, {97, 10}},      // horizontal, to the right
      {{100, 10}, {0, 10}, 2, 1, {6, 8}, {6, 12}, {3, 10}},         // horizontal, to the left
      {{5, 0}, {5, 50}, 2, 1, {3, 44}, {7, 44}, {5, 47}},           // vertical, downwards
      {{5, 50}, {5, 0}, 2, 2, {1, 12}, {9, 12}, {5, 6}},            // vertical, upwards, scaled
      {{7, 7}, {7, 7}, 1, 1, {10, 6}, {10, 8}, {8, 7}},             // a point: the horizontal test wins
      {{0, 0}, {30, 40}, 2, 1, {25, 36}, {28, 34}, {27, 37}},       // sloped
  };
  for (const Case& c : cases) {
    TIntPoint c1, c2, notch;
    ArrowHeadPoints(c.tail, c.head, c.size, c.scale, c1, c2, notch);
    EXPECT_EQ(c1, c.c1) << c.head.X << "," << c.head.Y;
    EXPECT_EQ(c2, c.c2) << c.head.X << "," << c.head.Y;
    EXPECT_EQ(notch, c.notch) << c.head.X << "," << c.head.Y;
  }
}

TEST(DisplayCodes, LineStyles) {
  EXPECT_EQ(LineStyleOf(1).Dash, 0);
  EXPECT_EQ(LineStyleOf(3).Width, 2);
  EXPECT_EQ(LineStyleOf(2).Dash, 5);
  EXPECT_EQ(LineStyleOf(2).Period, 8);
  EXPECT_EQ(LineStyleOf(6).Dash, 12);
  EXPECT_EQ(LineStyleOf(6).Width, 2);
}

}  // namespace
}  // namespace qor
