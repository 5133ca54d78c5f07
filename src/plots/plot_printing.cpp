#include "plots/plot_printing.h"

#include <algorithm>

#include "plots/plot_axes.h"
#include "plots/plot_painting.h"

namespace qor::plots {

namespace {

// The description's font: Times New Roman, normal, 10 points.
constexpr TPlotFont DescriptionFont{2, 10, 0, 0};

bool IsBreak(char c) { return c == ' ' || c == '+' || c == '-' || c == '^'; }

// One line of a long description from the start of `rest`: it grows from 50 characters to the next
// break character until it is wider than `limit` or the text ends.
std::size_t LineLength(const std::string& rest, std::int32_t limit,
                       const std::function<std::int32_t(const std::string&)>& width) {
  std::size_t n = std::min<std::size_t>(50, rest.size());
  while (n < rest.size() && width(rest.substr(0, n)) <= limit) {
    std::size_t next = n + 1;
    while (next < rest.size() && !IsBreak(rest[next - 1])) ++next;
    n = next;
  }
  return n;
}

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
  if (width(text) < pageWidth) return {text};
  const std::int32_t limit = pageWidth - 3 * leftMargin;
  std::vector<std::string> lines;
  std::string rest = text;
  for (int k = 0; k < 2 && !rest.empty(); ++k) {
    const std::size_t n = LineLength(rest, limit, width);
    lines.push_back(rest.substr(0, n));
    rest.erase(0, n);
  }
  rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
  if (!rest.empty()) lines.push_back(rest);
  return lines;
}

TPlotRecord MapPlotToPage(const TPlotRecord& plot, const TPlotPageLayout& layout, const results::TPrintJob& job,
                          std::int32_t top) {
  TPlotRecord page = plot;
  const TIntRect& e = layout.Extent;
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
    t.Saved = t.Bounds;
    t.Bounds = TPackedRect{x(t.Bounds.Left), y(t.Bounds.Top), 999, 999};
  }
  for (TObjectItem& o : page.ObjectItems) {
    o.Saved = o.Bounds;
    o.Bounds = TPackedRect{x(o.Bounds.Left), y(o.Bounds.Top), x(o.Bounds.Right), y(o.Bounds.Bottom)};
  }
  return page;
}

bool PrintPlot(results::TPrintJob& job, TPlotDrawTarget& page, const TPlotRecord& plot, std::string* problem) {
  if (!plot.Curves.empty() && plot.Curves.front().Kind == 6) {
    if (problem != nullptr) *problem = "Printing 3-D plots";
    return false;
  }
  TPlotPageLayout layout;
  layout.Extent = ExtentOf(plot);
  const std::int32_t extentWidth = std::max(layout.Extent.Right - layout.Extent.Left, 1);
  const std::int32_t extentHeight = std::max(layout.Extent.Bottom - layout.Extent.Top, 1);
  const Extended fit =
      static_cast<Extended>(job.PageWidth - 2 * job.PrintLeftMargin - job.PrintRightMargin) / extentWidth;
  const Extended most = static_cast<Extended>(job.PrinterPixelsPerInch) * 8 / 7 /
                        std::max<std::int16_t>(plot.Settings.LayoutPixelsPerInchX, 1);
  layout.DrawScale = std::max<Extended>(std::min(fit, most), 0.01L);
  const bool withDescription = plot.Settings.PrintDescription != 0;
  const std::int32_t lineHeight = std::max(job.PrintLineHeight, 1);
  layout.Lines = RoundHalfEven(extentHeight * layout.DrawScale / lineHeight + 2) + (withDescription ? 3 : 0);
  job.AdvancePrintLines(layout.Lines);
  std::int32_t top = (job.PrintLine - layout.Lines + 2) * lineHeight;
  const bool draw = job.PageIsSelected;
  if (withDescription && !plot.Settings.Description.empty()) {
    page.SetFont(DescriptionFont);
    for (const std::string& line : DescriptionLines(plot.Settings.Description, job.PageWidth, job.PrintLeftMargin,
                                                    [&](const std::string& s) { return page.TextWidth(s); })) {
      if (draw) page.Text(job.PrintLeftMargin, top, line, TRgb{0, 0, 0});
      top += lineHeight;
    }
    top += lineHeight;
  }
  // Centred on the page: the shift that moves the mapped frame's left edge.
  const TPlotRecord unshifted = MapPlotToPage(plot, layout, job, top);
  const std::int32_t mappedLeft = unshifted.Settings.Frame.Left;
  const std::int32_t c = RoundHalfEven(extentWidth * layout.DrawScale);
  layout.Shift = (job.PageWidth + mappedLeft - c) / 2 - job.PrintRightMargin / 4 - mappedLeft;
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
