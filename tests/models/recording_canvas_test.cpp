// The recording drawing target: its fixed font metrics follow the unit a font's size is given in, and
// the result windows' font kinds come back from the fonts made for them.
#include <gtest/gtest.h>

#include "driver/models/recording_canvas.h"
#include "driver/models/result_fonts.h"

namespace qor {
namespace {

TEST(RecordingCanvas, MetricsFollowTheFontsUnit) {
  struct TCase {
    const char* Name;
    TCanvasFont Font;
    std::int32_t Width;   // of "abcd"
    std::int32_t Height;  // of "abcd"
  };
  const TCase cases[] = {
      {"10 points", TCanvasFont{0, 10, 0, 0, TFontUnit::Points, TGlyphs::Text}, 28, 12},
      {"14 points, turned", TCanvasFont{1, 14, 1, 90, TFontUnit::Points, TGlyphs::Text}, 39, 16},
      {"13 pixels", TCanvasFont{1, 13, 0, 0, TFontUnit::Pixels, TGlyphs::Text}, 28, 16},
      {"9 pixels, symbols", TCanvasFont{1, 9, 0, 0, TFontUnit::Pixels, TGlyphs::EquationSymbols}, 20, 12},
      {"the base font", results::ResultFont(results::FontBold), 4 * 8, 18},
      {"three quarters of it", results::ResultFont(results::FontSymbolSmall), 4 * 6, 18},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingCanvas r(8, 6, 18);
    r.SetFont(c.Font);
    EXPECT_EQ(r.TextWidth("abcd"), c.Width);
    EXPECT_EQ(r.TextHeight("abcd"), c.Height);
    r.Text(3, 4, "abcd", TRgb{255, 0, 0});
    const TRecordingCanvas::TCall& t = r.Calls.back();
    EXPECT_EQ(t.Font, c.Font);
    EXPECT_EQ(t.X2, 3 + c.Width);
    EXPECT_EQ(t.Y2, 4 + c.Height);
    EXPECT_EQ(t.Color, (TRgb{255, 0, 0}));
  }
  // An empty text in points has no height (a plot's empty label takes no line).
  TRecordingCanvas points;
  EXPECT_EQ(points.TextHeight(""), 0);
}

TEST(RecordingCanvas, ShapesCarryThePenBrushAndClipOfTheirMoment) {
  TRecordingCanvas r;
  r.SetPen(TPenStyle::Dashed, 2, TRgb{0, 0, 255});
  r.SetBrush(TBrushStyle::Cross, TRgb{0, 128, 0});
  const TIntRect clip{0, 0, 50, 50};
  r.SetClip(&clip);
  r.Rectangle(TIntRect{1, 2, 30, 40}, 6);
  r.SetClip(nullptr);
  r.Arc(TIntRect{0, 0, 10, 20}, 90 * 16, 180 * 16);
  r.SetTextColor(TRgb{9, 9, 9});
  r.Accent(TAccent::Hat, 'v', 28, 1.0, 7, 5);
  ASSERT_EQ(r.Calls.size(), 3u);
  const TRecordingCanvas::TCall& rect = r.Calls[0];
  EXPECT_EQ(rect.Kind, "rect");
  EXPECT_EQ(rect.Points, (std::vector<TPoint>{{1, 2}, {30, 40}}));
  EXPECT_EQ(rect.Pen, TPenStyle::Dashed);
  EXPECT_EQ(rect.PenWidth, 2);
  EXPECT_EQ(rect.Brush, TBrushStyle::Cross);
  EXPECT_EQ(rect.Radius, 6);
  EXPECT_TRUE(rect.Clipped);
  EXPECT_EQ(r.Calls[1].Text, "left");
  EXPECT_FALSE(r.Calls[1].Clipped);
  EXPECT_EQ(r.Calls[2].Kind, "hat");
  EXPECT_EQ(r.Calls[2].X2, 7);
  EXPECT_EQ(r.Calls[2].Color, (TRgb{9, 9, 9}));
}

TEST(ResultFonts, EveryKindComesBackFromItsFont) {
  for (std::int32_t kind = results::FontNormal; kind <= results::FontSymbolSmall; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(results::ResultFontKind(results::ResultFont(kind)), kind);
  }
  // A kind out of the table draws in the normal font.
  EXPECT_EQ(results::ResultFont(0), results::ResultFont(results::FontNormal));
  EXPECT_EQ(results::ResultFont(9), results::ResultFont(results::FontNormal));
}

}  // namespace
}  // namespace qor
