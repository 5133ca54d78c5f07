// The band canvas that passes on only the drawings of a band of rows, and the cuts of a long page into
// sheets that never go through a line.
#include <gtest/gtest.h>

#include "driver/models/band_canvas.h"
#include "driver/models/recording_canvas.h"

namespace qor {
namespace {

TEST(BandCanvas, OnlyDrawingsThatReachTheBandArePassedOnAndEveryRowIsKept) {
  TRecordingCanvas inner;
  TBandCanvas band(inner);
  band.SetBand(100, 200);
  band.Text(0, 80, "above");         // ends above the band
  band.Text(0, 95, "across");        // reaches into it
  band.Text(0, 150, "inside");
  band.Text(0, 200, "below");        // starts at its end
  band.Line(0, 50, 0, 250);          // crosses it
  band.Line(0, 199, 10, 199);        // its last row
  band.FillRect({0, 300, 10, 310}, TRgb{0, 0, 0});
  EXPECT_EQ(inner.Texts(), (std::vector<std::string>{"across", "inside"}));
  EXPECT_EQ(inner.Of("line").size(), 2u);
  EXPECT_TRUE(inner.Of("fill").empty());
  EXPECT_EQ(band.Spans().size(), 7u);
  band.ClearBand();
  band.Text(0, 500, "anywhere");
  EXPECT_EQ(inner.Texts().back(), "anywhere");
}

TEST(BandCanvas, APageIsCutAboveTheLineThatWouldBeCutInTwo) {
  const std::vector<TRowSpan> lines{{10, 30}, {30, 50}, {55, 75}, {80, 100}, {100, 300}, {310, 330}};
  struct TCase {
    std::int32_t Top, Fits, Height, Cut;
  } cases[] = {
      {0, 60, 400, 55},     // through the third line: above it
      {0, 52, 400, 52},     // between lines: there
      {0, 40, 400, 30},     // lines that touch are cut where they meet
      {100, 200, 400, 200}, // a drawing taller than the sheet: cut where the room ends
      {0, 500, 400, 400},   // the rest fits
      {0, 0, 400, 1},       // no room: a row at least
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fits);
    EXPECT_EQ(PageCut(c.Top, c.Fits, c.Height, lines), c.Cut);
  }
}

}  // namespace
}  // namespace qor
