/*
 * Works out where a plot goes on a printed page and draws it there. PrintPlot measures the plot,
 * chooses a scale, reserves print lines, prints the description, maps a copy of the record to page
 * pixels and gives that copy to DisplayPlot. Surface plots branch off to PrintSurfacePlot, whose
 * DrawSurfaceView also serves for drawing outside a print job. Lines must be reserved before
 * anything is placed, because the top is computed from the job's line counter afterwards. On a
 * page that is not selected, the counter still advances but nothing is drawn.
 */
#include "plots/plot_printing.h"

#include <algorithm>
#include <cmath>

#include "driver/models/plot3d_model.h"
#include "driver/models/plot_axes.h"
#include "driver/models/plot_painting.h"

namespace qor::plots {

namespace {

// The description's font: Times New Roman, normal, 10 points.
constexpr TPlotFont DescriptionFont{2, 10, 0, 0};

bool IsBreak(char c) { return c == ' ' || c == '+' || c == '-' || c == '^'; }

// One line of a long description from the start of `rest`: it grows from 50 characters to the next
// break character until it is wider than `limit` or the text ends.
std::size_t LineLength(const std::string& rest, std::int32_t limit,
                       const std::function<std::int32_t(const std::string&)>& width) {
  // The first 50 characters are taken whatever their width. The width is tested before each step,
  // so the line returned can be wider than the limit by its last piece.
  std::size_t n = std::min<std::size_t>(50, rest.size());
  while (n < rest.size() && width(rest.substr(0, n)) <= limit) {
    // The break character stays at the end of the line: from n = 50 with the next blank at index
    // 52, the line grows to 53 characters.
    std::size_t next = n + 1;
    while (next < rest.size() && !IsBreak(rest[next - 1])) ++next;
    n = next;
  }
  return n;
}

// Text items can widen the extent on all four sides; drawing objects do not count, so they may be
// mapped to places outside it.
TIntRect ExtentOf(const TPlotRecord& plot) {
  const TPackedRect& f = plot.Settings.Frame;
  TIntRect e{f.Left, f.Top, f.Right, f.Bottom};
  for (const TPlotTextItem& t : plot.TextItems) {
    e.Left = std::min<std::int32_t>(e.Left, t.Bounds.Left);
    e.Top = std::min<std::int32_t>(e.Top, t.Bounds.Top);
    // an item not measured yet counts with its corner only
    if (t.Bounds.Right != 999) e.Right = std::max<std::int32_t>(e.Right, t.Bounds.Right);
    if (t.Bounds.Bottom != 999) e.Bottom = std::max<std::int32_t>(e.Bottom, t.Bounds.Bottom);
  }
  return e;
}

}  // namespace

std::vector<std::string> DescriptionLines(const std::string& text, std::int32_t pageWidth, std::int32_t leftMargin,
                                          const std::function<std::int32_t(const std::string&)>& width) {
  if (text.empty()) return {};
  // A text exactly as wide as the page is already split.
  if (width(text) < pageWidth) return {text};
  const std::int32_t limit = pageWidth - 3 * leftMargin;
  std::vector<std::string> lines;
  std::string rest = text;
  for (int k = 0; k < 2 && !rest.empty(); ++k) {
    const std::size_t n = LineLength(rest, limit, width);
    lines.push_back(rest.substr(0, n));
    rest.erase(0, n);
  }
  // When only blanks are left, everything is erased and no empty third line is added.
  rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
  if (!rest.empty()) lines.push_back(rest);
  return lines;
}

TPlotRecord MapPlotToPage(const TPlotRecord& plot, const TPlotPageLayout& layout, const results::TPrintJob& job,
                          std::int32_t top) {
  TPlotRecord page = plot;
  const TIntRect& e = layout.Extent;
  // The extent's left edge lands one and a half left margins into the page, plus the shift. With
  // Left 10, scale 2, margin 100 and no shift, v = 110 becomes 200 + 100 + 50 = 350. Results are
  // clamped because the record stores 16-bit coordinates, where a larger value would wrap round.
  const auto x = [&](std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        TruncToward0((v - e.Left) * layout.DrawScale) + job.PrintLeftMargin + job.PrintLeftMargin / 2 + layout.Shift,
        -32768, 32767));
  };
  const auto y = [&](std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(TruncToward0((v - e.Top) * layout.DrawScale) + top, -32768, 32767));
  };
  const TPackedRect& f = plot.Settings.Frame;
  page.Settings.Frame = TPackedRect{x(f.Left), y(f.Top), x(f.Right), y(f.Bottom)};
  for (TPlotTextItem& t : page.TextItems) {
    // The screen bounds are kept in Saved before they are overwritten with page coordinates.
    t.Saved = t.Bounds;
    // The 999 marks right and bottom as unmeasured, since the text has another size in the page's
    // font.
    t.Bounds = TPackedRect{x(t.Bounds.Left), y(t.Bounds.Top), 999, 999};
  }
  for (TObjectItem& o : page.ObjectItems) {
    o.Saved = o.Bounds;
    o.Bounds = TPackedRect{x(o.Bounds.Left), y(o.Bounds.Top), x(o.Bounds.Right), y(o.Bounds.Bottom)};
  }
  return page;
}

namespace {

// Prints the description (when it is to be printed) at top and returns the top of the plot below it.
std::int32_t PrintDescriptionAt(results::TPrintJob& job, TCanvas& page, const TPlotRecord& plot,
                                std::int32_t top) {
  const std::int32_t lineHeight = std::max(job.PrintLineHeight, 1);
  if (plot.Settings.PrintDescription == 0 || plot.Settings.Description.empty()) return top;
  // The font has to be set before DescriptionLines runs, because its callback measures with the
  // page's current font.
  page.SetFont(DescriptionFont);
  for (const std::string& line : DescriptionLines(plot.Settings.Description, job.PageWidth, job.PrintLeftMargin,
                                                  [&](const std::string& s) { return page.TextWidth(s); })) {
    // The top moves on even when the page is not selected, so the layout does not depend on the
    // selection.
    if (job.PageIsSelected) page.Text(job.PrintLeftMargin, top, line, TRgb{0, 0, 0});
    top += lineHeight;
  }
  // One more line height leaves a blank line between the description and the plot.
  return top + lineHeight;
}

// Components run from 0 to 1 and are clamped before rounding, so the byte cannot wrap. The grey
// weights add up to 1, which keeps white at 255; pure red becomes 0.299 * 255, rounded to 76.
TRgb PrintedColour(double red, double green, double blue, bool grey) {
  const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  if (grey) {
    const std::uint8_t g = byte(0.299 * red + 0.587 * green + 0.114 * blue);
    return TRgb{g, g, g};
  }
  return TRgb{byte(red), byte(green), byte(blue)};
}

}  // namespace

TIntRect SurfacePageRect(const results::TPrintJob& job, std::int32_t width, std::int32_t height, std::int32_t top) {
  const std::int32_t ppi = std::max(job.PrinterPixelsPerInch, 1);
  // Screen pixels count as 96 an inch: a view 480 wide at 600 pixels an inch takes 480 * 600 / 96
  // = 3000 page pixels.
  TIntRect r{job.PrintLeftMargin, top, job.PrintLeftMargin + width * ppi / 96, top + height * ppi / 96};
  const std::int32_t w = std::max(r.Right - r.Left, 1);
  // With a page width of 4800, a right margin of 200 and w = 3000, the left edge is (4800 + 200 -
  // 3000) / 2 = 1000.
  r.Left = (job.PageWidth + job.PrintRightMargin - w) / 2;
  r.Right = r.Left + w;
  if (r.Left < job.PrintLeftMargin) {
    // wider than the page: the printable width, the height in proportion
    r.Left = job.PrintLeftMargin;
    r.Right = job.PageWidth - job.PrintLeftMargin;
    // The product of two page lengths can exceed 32 bits, hence the 64-bit step. A picture of 6000
    // by 3000 on a printable width of 4500 becomes 2250 high.
    r.Bottom = static_cast<std::int32_t>(static_cast<std::int64_t>(r.Right - r.Left) * (r.Bottom - r.Top) / w + r.Top);
  }
  return r;
}

void SurfaceViewSize(const TPlotRecord& plot, std::int32_t& width, std::int32_t& height) {
  // the viewer's size as the plot keeps it
  const TPackedRect& f = plot.Settings.Frame;
  width = f.Right - f.Left;
  height = f.Bottom - f.Top;
  // If one side is too small, both are replaced, so the two sizes belong together. DrawSurfaceView
  // divides by them and relies on their not being zero.
  if (width < 16 || height < 16) {
    width = SurfaceViewWidth;
    height = SurfaceViewHeight;
  }
}

// Builds the scene in the viewer's pixels and scales each point into r, so the view keeps its
// arrangement at any size. The record is only read; the items are mapped in a copy. The clip is
// removed at the end, not set back to what the caller had.
void DrawSurfaceView(TCanvas& page, const TPlotRecord& plot, const TIntRect& r, bool grey, bool printing,
                     std::int32_t fontPixelsPerInch) {
  // Without a curve there is no scene, and r stays untouched: no white ground and no text items.
  if (plot.Curves.empty()) return;
  std::int32_t width = 0, height = 0;
  SurfaceViewSize(plot, width, height);
  const double sx = static_cast<double>(r.Right - r.Left) / width, sy = static_cast<double>(r.Bottom - r.Top) / height;
  const auto px = [&](double x) { return static_cast<std::int32_t>(std::lround(r.Left + x * sx)); };
  const auto py = [&](double y) { return static_cast<std::int32_t>(std::lround(r.Top + y * sy)); };
  const TScene scene = BuildScene(plot.Curves.front(), RestoreViewState(plot), width, height);
  page.SetClip(&r);
  page.FillRect(r, TRgb{255, 255, 255});
  // Primitives are painted in the scene's order, so a later one covers those before it.
  for (const TScenePrimitive& p : scene.Primitives) {
    const TRgb colour = PrintedColour(p.Red, p.Green, p.Blue, grey);
    if (p.Corners == 4) {
      // The outline has the colour of the filling, so no edge in another colour shows around a
      // facet.
      page.SetPen(TPenStyle::Solid, 1, colour);
      page.SetBrush(TBrushStyle::Solid, colour);
      std::vector<TPoint> corners;
      for (std::size_t k = 0; k < 4; ++k) corners.push_back(TPoint{px(p.Points[k].X), py(p.Points[k].Y)});
      page.Polygon(corners);
    } else {
      // Line widths grow with the picture but never fall below 1: at sx = 6.25 a normal line is 6
      // wide and a thick one 13.
      page.SetPen(TPenStyle::Solid, std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround((p.Thick ? 2 : 1) * sx))), colour);
      page.Line(px(p.Points[0].X), py(p.Points[0].Y), px(p.Points[1].X), py(p.Points[1].Y));
    }
  }
  // Texts keep their size in the picture: a font of n points is n / 72 inch at the target's font
  // resolution, while the picture is the viewer's (96 pixels an inch) times sx, smaller than the page's
  // resolution when a large view is shrunk to the page's width.
  const double fontScale = sx * 96.0 / std::max(fontPixelsPerInch, 1);
  const auto points = [fontScale](std::int32_t size) {
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(size * fontScale), 1, 32767));
  };
  page.SetBrush(TBrushStyle::Hollow, TRgb{255, 255, 255});
  page.SetFont(TPlotFont{1, points(8), 1, 0});
  for (const TAxisLetter& l : scene.Letters)
    page.Text(px(l.At.X + 2), py(l.At.Y - 13), std::string(1, l.Letter), TRgb{0, 0, 0});
  // the objects and text items over the picture, placed and sized as on the viewer
  TPlotDrawOptions options;
  options.DrawScale = sx;
  options.Printing = printing;
  options.CopyDrawing = !printing;
  options.Grey = grey;
  options.OverPicture = true;
  TPlotRecord mapped = plot;
  const auto x16 = [&](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(px(v), -32768, 32767)); };
  const auto y16 = [&](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(py(v), -32768, 32767)); };
  for (TPlotTextItem& t : mapped.TextItems) {
    t.Selected = 0;
    // Right and bottom are marked as unmeasured again, because the size changes with the next
    // statement.
    t.Bounds = TPackedRect{x16(t.Bounds.Left), y16(t.Bounds.Top), 999, 999};
    t.Size = points(t.Size);
  }
  for (TObjectItem& o : mapped.ObjectItems) {
    o.Selected = 0;
    o.Bounds = TPackedRect{x16(o.Bounds.Left), y16(o.Bounds.Top), x16(o.Bounds.Right), y16(o.Bounds.Bottom)};
  }
  DrawObjectsAndTextItems(page, mapped, options);
  page.SetClip(nullptr);
}

bool PrintSurfacePlot(results::TPrintJob& job, TCanvas& page, const TPlotRecord& plot) {
  std::int32_t width = 0, height = 0;
  SurfaceViewSize(plot, width, height);
  const std::int32_t ppi = std::max(job.PrinterPixelsPerInch, 1);
  const std::int32_t lineHeight = std::max(job.PrintLineHeight, 1);
  // A view 480 high at 600 pixels an inch with lines of 100 takes 30 lines, plus 2 for spacing and
  // 3 more with a description. The height counted is the one before any shrinking to the page's
  // width.
  const std::int32_t lines =
      RoundHalfEven(static_cast<Extended>(height) * ppi / 96 / lineHeight + 2) + (plot.Settings.PrintDescription != 0 ? 3 : 0);
  job.AdvancePrintLines(lines);
  const std::int32_t top = PrintDescriptionAt(job, page, plot, (job.PrintLine - lines + 2) * lineHeight);
  const TIntRect r = SurfacePageRect(job, width, height, top);
  if (!job.PageIsSelected) return true;
  DrawSurfaceView(page, plot, r, !job.PrintInColor, true, std::max(job.PrinterPixelsPerInch, 1));
  return true;
}

bool PrintPlot(results::TPrintJob& job, TCanvas& page, const TPlotRecord& plot, std::string* problem) {
  (void)problem;
  if (IsSurfacePlot(plot)) return PrintSurfacePlot(job, page, plot);
  TPlotPageLayout layout;
  layout.Extent = ExtentOf(plot);
  const std::int32_t extentWidth = std::max(layout.Extent.Right - layout.Extent.Left, 1);
  const std::int32_t extentHeight = std::max(layout.Extent.Bottom - layout.Extent.Top, 1);
  const Extended fit =
      static_cast<Extended>(job.PageWidth - 2 * job.PrintLeftMargin - job.PrintRightMargin) / extentWidth;
  // The upper bound at 600 pixels an inch for a plot laid out at 96 is 600 * 8 / 7 / 96, about
  // 7.14.
  const Extended most = static_cast<Extended>(job.PrinterPixelsPerInch) * 8 / 7 /
                        std::max<std::int16_t>(plot.Settings.LayoutPixelsPerInchX, 1);
  // Margins wider than the page make fit zero or negative; the lower bound keeps the scale
  // positive.
  layout.DrawScale = std::max<Extended>(std::min(fit, most), 0.01L);
  const bool withDescription = plot.Settings.PrintDescription != 0;
  const std::int32_t lineHeight = std::max(job.PrintLineHeight, 1);
  layout.Lines = RoundHalfEven(extentHeight * layout.DrawScale / lineHeight + 2) + (withDescription ? 3 : 0);
  job.AdvancePrintLines(layout.Lines);
  const std::int32_t top = PrintDescriptionAt(job, page, plot, (job.PrintLine - layout.Lines + 2) * lineHeight);
  const bool draw = job.PageIsSelected;
  // Centred on the page: the shift that moves the mapped frame's left edge.
  const TPlotRecord unshifted = MapPlotToPage(plot, layout, job, top);
  const std::int32_t mappedLeft = unshifted.Settings.Frame.Left;
  const std::int32_t c = RoundHalfEven(extentWidth * layout.DrawScale);
  // With a page width of 4800, mappedLeft 300, c = 3000 and a right margin of 200, the shift is
  // 1050 - 50 - 300 = 700, which puts the frame's left edge at 1000.
  layout.Shift = (job.PageWidth + mappedLeft - c) / 2 - job.PrintRightMargin / 4 - mappedLeft;
  // Maps the original plot again, not the unshifted copy, whose coordinates are already scaled.
  TPlotRecord mapped = MapPlotToPage(plot, layout, job, top);
  if (!draw) return true;
  const TIntRect pageRect{0, 0, job.PageWidth, job.PageHeight};
  page.SetClip(&pageRect);
  TPlotDrawOptions options;
  options.DrawScale = layout.DrawScale;
  options.Printing = true;
  options.Grey = !job.PrintInColor;
  DisplayPlot(page, mapped, options);
  page.SetClip(nullptr);
  return true;
}

}  // namespace qor::plots
