// Objects of a plot drawn without colour (a grey print or copy): each takes the grey of its own colour, so
// a black arrow stays black and its head shows on a grey surface, and colours of different brightness stay
// apart; in colour every object keeps its colours.
#include <gtest/gtest.h>

#include "driver/models/plot_painting.h"
#include "driver/models/recording_canvas.h"

namespace qor::plots {
namespace {

using TCall = TRecordingCanvas::TCall;

TRgb ColorOf(std::uint32_t v) {
  return TRgb{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
              static_cast<std::uint8_t>((v >> 16) & 0xFF)};
}

TObjectItem Object(std::uint8_t kind, std::uint32_t line, std::uint32_t fill) {
  TObjectItem o;
  o.Kind = kind;
  o.Bounds = TPackedRect{120, 80, 220, 160};
  o.LineColor = line;
  o.FillColor = fill;
  o.FillStyle = 0;
  o.ArrowType = kind == 0 ? 1 : 0;
  o.ArrowSize = 8;
  return o;
}

TEST(PlotObjects, WithoutColourEachObjectTakesTheGreyOfItsOwnColour) {
  struct TCase {
    const char* Name;
    std::uint8_t Kind;
    std::uint32_t Line, Fill;  // 0x00BBGGRR
    TRgb GreyLine, GreyFill;
  };
  const TCase cases[] = {
      {"black arrow", 0, 0x000000, 0xFFFFFF, {0, 0, 0}, {255, 255, 255}},
      {"red rectangle on yellow", 1, 0x0000FF, 0x00FFFF, {76, 76, 76}, {226, 226, 226}},
      {"blue ellipse on white", 2, 0xFF0000, 0xFFFFFF, {29, 29, 29}, {255, 255, 255}},
  };
  for (const TCase& c : cases) {
    for (const bool grey : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (grey ? " grey" : " colour"));
      TPlotRecord plot;
      plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
      plot.ObjectItems.push_back(Object(c.Kind, c.Line, c.Fill));
      TRecordingCanvas t;
      TPlotDrawOptions options;
      options.Grey = grey;
      DrawObjectsAndTextItems(t, plot, options);  // as over the 3-D view's picture
      const char* kind = c.Kind == 0 ? "line" : c.Kind == 1 ? "rect" : "ellipse";
      const TRgb line = grey ? c.GreyLine : ColorOf(c.Line);
      const TRgb fill = grey ? c.GreyFill : ColorOf(c.Fill);
      bool found = false;
      for (const TCall& call : t.Of(kind))
        found = found || (call.Color == line && (c.Kind == 0 || call.BrushColor == fill));
      EXPECT_TRUE(found);
      // nothing of the picture is the mid-grey that stood for every colour
      if (grey)
        for (const TCall& call : t.Of(kind)) EXPECT_NE(call.Color, (TRgb{128, 128, 128}));
      if (c.Kind == 0) {
        // the arrow's head in the line's colour
        bool head = false;
        for (const TCall& call : t.Of("polygon")) head = head || call.Color == line;
        for (const TCall& call : t.Of("polyline")) head = head || call.Color == line;
        EXPECT_TRUE(head);
      }
    }
  }
}

}  // namespace
}  // namespace qor::plots
