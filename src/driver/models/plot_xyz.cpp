/*
 * Turns scattered or tabulated x, y, z data into contour lines, colour bands or a surface, and
 * works out scales, labels and titles for them. A Collect function fills the data, and
 * BuildXyzPlot thins it, has it gridded and stores the result by the kind of the plot's first
 * curve: 4 for lines, 5 for bands, 6 for a surface. That curve also carries the axis range along
 * the whole path. BuildXyzPlot takes no logarithms itself, so TakeDecimalLogs has to run before it
 * for logarithmic axes. Bands and surfaces pack their grid into the curve's XValues and YValues
 * behind a header, so element positions there are a fixed layout.
 */
#include "driver/models/plot_xyz.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/display_helpers.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "driver/models/plot3d_model.h"
#include "driver/models/plot_contour.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_setup.h"

namespace qor::plots {

namespace {

struct TNode {
  Extended X = 0, Y = 0, Z = 0;
};

}  // namespace

// Finds by linear interpolation where the edge from a to b takes the value level. With za 10, zb
// 20 and level 15, t is 0.5 and the midpoint results. Levels beyond the edge give its nearer end,
// and an edge of equal values is caught first because it would divide by zero.
std::pair<Extended, Extended> InterpolateEdge(Extended xa, Extended ya, Extended za, Extended xb, Extended yb,
                                              Extended zb, Extended level) {
  Extended t = 0;
  if (za == zb) {
    t = level <= zb ? 0 : 1;
  } else {
    t = std::clamp<Extended>((level - za) / (zb - za), 0, 1);
  }
  return {xa + t * (xb - xa), ya + t * (yb - ya)};
}

// Cuts each grid cell into two triangles and adds one straight segment for each triangle the level
// crosses. The points therefore come in pairs, two per segment, and are not one continuous
// polyline.
void ContourLines(TPlotCurve& curve, const TValueGrid& grid, Extended level) {
  const std::int32_t n = grid.Cells;
  curve.XValues.clear();
  curve.YValues.clear();
  curve.PointCount = 0;
  // A grid of n cells has n + 1 nodes along each side. If the rows do not match, the curve stays
  // empty.
  if (n < 1 || grid.Values.size() != static_cast<std::size_t>(n) + 1) return;
  // An even limit, and points are added two at a time, so the check before adding is enough to
  // keep within it. For 50 cells it is 5202.
  const std::size_t limit = 2 * static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(n + 1);  // P - 1
  auto node = [&](std::int32_t i, std::int32_t j) {
    return TNode{curve.XMin + static_cast<Extended>(i) * (curve.XMax - curve.XMin) / n,
                 curve.YMin + static_cast<Extended>(j) * (curve.YMax - curve.YMin) / n, grid.Values[i][j]};
  };
  std::vector<Extended>& xs = curve.XValues;
  std::vector<Extended>& ys = curve.YValues;
  auto triangle = [&](TNode v1, TNode v2, TNode v3) {
    // The first two swaps bring the smallest value to v1, the third orders the other two. The
    // tests and interpolations below rely on v1 <= v2 <= v3.
    if (v2.Z < v1.Z) std::swap(v1, v2);
    if (v3.Z < v1.Z) std::swap(v1, v3);
    if (!(v2.Z <= v3.Z)) std::swap(v2, v3);
    // A corner at Infinity suppresses the segment, which leaves a gap in the line there.
    if (v1.Z == Infinity || v2.Z == Infinity || v3.Z == Infinity) return;
    if (level > v3.Z || level < v1.Z || xs.size() >= limit) return;
    // A level within the triangle's range always crosses the long edge from v1 to v3. The other
    // crossing lies below or above v2: for values 1, 4, 9 and level 5 it is on the edge from 4 to
    // 9, at t = 0.2.
    const auto a = InterpolateEdge(v1.X, v1.Y, v1.Z, v3.X, v3.Y, v3.Z, level);
    const auto b = level < v2.Z ? InterpolateEdge(v1.X, v1.Y, v1.Z, v2.X, v2.Y, v2.Z, level)
                                : InterpolateEdge(v2.X, v2.Y, v2.Z, v3.X, v3.Y, v3.Z, level);
    xs.push_back(a.first);
    ys.push_back(a.second);
    xs.push_back(b.first);
    ys.push_back(b.second);
  };
  for (std::int32_t i = 0; i < n; ++i) {
    // A row of the wrong length ends the scan; segments found up to there are kept.
    if (grid.Values[i].size() != static_cast<std::size_t>(n) + 1 ||
        grid.Values[i + 1].size() != static_cast<std::size_t>(n) + 1)
      break;
    for (std::int32_t j = 0; j < n; ++j) {
      // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), so the segments of one
      // cell meet on it.
      triangle(node(i, j), node(i + 1, j), node(i + 1, j + 1));
      triangle(node(i, j), node(i, j + 1), node(i + 1, j + 1));
    }
  }
  curve.PointCount = static_cast<std::int16_t>(xs.size());
}

namespace {

// The label of a level at point anchor (counted from 0) of its curve.
TPlotTextItem ContourLabelAt(const TPlotCurve& curve, Extended level, const TLabelPlace& place, std::size_t anchor) {
  TPlotTextItem item;
  item.Text = FormatNumber(TNumberFormat{StyleAutomatic, 3}, level);
  const std::size_t k = std::min(curve.XValues.size(), curve.YValues.size());
  // An anchor past the end becomes the last point. A curve without points puts its label at the
  // corner XMin, YMin.
  anchor = std::min(anchor, k > 0 ? k - 1 : 0);
  const Extended x = k > 0 ? curve.XValues[anchor] : curve.XMin;
  const Extended y = k > 0 ? curve.YValues[anchor] : curve.YMin;
  const auto left = static_cast<std::int32_t>(
      std::nearbyint((x - curve.XMin) / (curve.XMax - curve.XMin) * (place.Right - place.Left))) + place.Left;
  // Top minus Bottom is negative on a screen where y grows downwards, which turns the axis over.
  // Half the font size centres the label on the point: with Top 100, Bottom 500, font size 12 and
  // y halfway, top is 300 - 6 - 1 = 293.
  const auto top = static_cast<std::int32_t>(
                       std::nearbyint((y - curve.YMin) / (curve.YMax - curve.YMin) * (place.Top - place.Bottom))) +
                   place.Bottom - place.FontSize / 2 - 1;
  // 999 leaves right and bottom open; LayoutText computes them from the measured text.
  item.Bounds = TPackedRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), 999, 999};
  item.Opaque = 1;
  item.Color = 0;
  item.Style = 0;
  item.Size = static_cast<std::int16_t>(place.FontSize - 1);
  item.Font = place.Font;
  item.LegendCurve = 0;
  item.Orientation = 0;
  return item;
}

// The box a level label covers on the screen (its font's figures a little wider than they are drawn,
// a line a little higher), and whether it lies inside the plot's bounds.
TIntRect ContourLabelBox(const TPlotTextItem& item) {
  // An estimate from the number of characters, as no canvas is at hand. "12.5" at size 11 gives 36
  // + 4 = 40 for the width and 18 for the height.
  const auto w = static_cast<std::int32_t>(std::ceil(0.8L * item.Size * static_cast<Extended>(item.Text.size()))) + 4;
  const auto h = static_cast<std::int32_t>(std::ceil(1.6L * item.Size));
  return TIntRect{item.Bounds.Left - 2, item.Bounds.Top - 1, item.Bounds.Left + w, item.Bounds.Top + h};
}

// The comparisons are strict, so a box that touches the frame does not count as inside.
bool BoxInside(const TIntRect& box, const TLabelPlace& place) {
  return box.Left > place.Left && box.Right < place.Right && box.Top > place.Top && box.Bottom < place.Bottom;
}

// Boxes that only share an edge do not overlap.
bool BoxesOverlap(const TIntRect& a, const TIntRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

TPlotTextItem ContourLabel(const TPlotCurve& curve, Extended level, const TLabelPlace& place) {
  const std::size_t k = curve.XValues.size();
  return ContourLabelAt(curve, level, place, std::max<std::size_t>(k / 2, 1) - 1);  // point k div 2, counted from 1
}

// Makes one curve for each level from zLow up, and one label for each curve if wanted. Labels are
// placed one after the other, so earlier ones hold their place and later ones have to give way.
TContourCurves BuildContourCurves(const TPlotCurve& first, const TValueGrid& grid, Extended zLow, Extended zHigh,
                                  Extended zStep, bool labels, const TLabelPlace& place) {
  TContourCurves out;
  // Written as a negation so that NaN is refused too. A step of zero would never end the loop
  // below.
  if (!(zStep > 0)) return out;  // the set-up refuses any other step before it gets here
  std::vector<TIntRect> placed;
  std::int16_t kept = 0;
  for (Extended level = zLow; level <= zHigh; level += zStep) {
    // The copy brings the axis limits that ContourLines needs; the points in it are replaced.
    TPlotCurve curve = first;
    ContourLines(curve, grid, level);
    // Points come in pairs, so this drops levels with no segment or a single one. They use up no
    // curve number, which keeps the numbers consecutive from 1.
    if (curve.XValues.size() < 3) continue;
    curve.CurveNumber = ++kept;
    if (labels) {
      // A label that would cross the frame or cover a label placed before moves to another point of its
      // line (the points are the ends of the line's segments, all on the line); it never crosses the
      // frame.
      TPlotTextItem label = ContourLabel(curve, level, place);
      const auto fits = [&](const TPlotTextItem& item) {
        const TIntRect box = ContourLabelBox(item);
        return BoxInside(box, place) && std::none_of(placed.begin(), placed.end(), [&](const TIntRect& other) {
                 return BoxesOverlap(box, other);
               });
      };
      if (!fits(label)) {
        const std::size_t n = curve.XValues.size();
        bool moved = false;
        // Fractions of the line tried in turn, from near the middle outwards. With 21 points, 0.35
        // means index 7.
        for (const Extended f : {0.35L, 0.65L, 0.2L, 0.8L, 0.1L, 0.9L, 0.05L, 0.95L}) {
          TPlotTextItem at =
              ContourLabelAt(curve, level, place, static_cast<std::size_t>(std::lround(static_cast<double>(f * (n - 1)))));
          if (fits(at)) {
            label = std::move(at);
            moved = true;
            break;
          }
        }
        // then every point of the line; then the first point where the label at least stays inside the
        // frame; a line too short for that (in a corner) keeps its label inside the frame next to it
        for (std::size_t k = 0; !moved && k < n; ++k) {
          TPlotTextItem at = ContourLabelAt(curve, level, place, k);
          if (fits(at)) label = std::move(at), moved = true;
        }
        // Accepts overlap with other labels, but still not with the frame.
        for (std::size_t k = 0; !moved && k < n; ++k) {
          TPlotTextItem at = ContourLabelAt(curve, level, place, k);
          if (BoxInside(ContourLabelBox(at), place)) label = std::move(at), moved = true;
        }
        if (!moved) {
          const TIntRect box = ContourLabelBox(label);
          // Moves the box just far enough to pass BoxInside on that side: with the frame's right
          // at 500 and the box's at 512, dx is -13 and the box ends at 499.
          const std::int32_t dx = box.Right >= place.Right ? place.Right - 1 - box.Right : box.Left <= place.Left ? place.Left + 1 - box.Left : 0;
          const std::int32_t dy = box.Bottom >= place.Bottom ? place.Bottom - 1 - box.Bottom : box.Top <= place.Top ? place.Top + 1 - box.Top : 0;
          label.Bounds.Left = static_cast<std::int16_t>(label.Bounds.Left + dx);
          label.Bounds.Top = static_cast<std::int16_t>(label.Bounds.Top + dy);
        }
      }
      // Stored only after the final move, since later labels are tested against this box.
      placed.push_back(ContourLabelBox(label));
      out.Labels.push_back(std::move(label));
    }
    out.Curves.push_back(std::move(curve));
  }
  return out;
}

// Both ends count as levels: 0 to 10 in steps of 2 gives 6. A step of zero makes the quotient
// infinite or NaN, and the result is then the largest integer, which exceeds either limit. The
// sign of the count is dropped.
std::int64_t ContourLevelCount(Extended zLow, Extended zHigh, Extended zStep) {
  const Extended l = std::nearbyint((zHigh - zLow) / zStep + 1);
  if (!std::isfinite(l) || std::fabs(l) > 1E15L) return INT64_MAX;
  return static_cast<std::int64_t>(std::fabs(l));
}

std::int64_t ContourLevelLimit(bool bands) { return bands ? 250 : 25; }

// One interval fewer than levels: lines from 0 to 48 allow 25 levels, so the smallest step is 48 /
// 24 = 2.
Extended SmallestContourStep(Extended zLow, Extended zHigh, bool bands) {
  return (zHigh - zLow) / static_cast<Extended>(ContourLevelLimit(bands) - 1);
}

// Packs the grid into one curve of (n + 1)² + 3 elements. XValues holds the cell count, the x
// range and then the node values; YValues holds the cell count, the y range and the levels.
void StoreBandGrid(TPlotCurve& curve, const TValueGrid& grid, Extended zLow, Extended zHigh, Extended zStep) {
  const std::int32_t n = grid.Cells;
  const std::size_t count = static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(n + 1) + 3;
  curve.Kind = 5;
  curve.XValues.assign(count, 0);
  curve.YValues.assign(count, 0);
  curve.XValues[0] = curve.YValues[0] = n;
  curve.XValues[1] = curve.XMin;
  curve.XValues[2] = curve.XMax;
  curve.YValues[1] = curve.YMin;
  curve.YValues[2] = curve.YMax;
  curve.YValues[3] = zLow;
  curve.YValues[4] = zHigh;
  curve.YValues[5] = zStep;
  // The node values start at element 4, counted from 1, so 1 is taken off for the vector index.
  // The levels above could go to the same positions because they are in YValues.
  for (std::int32_t i = 0; i <= n; ++i)
    for (std::int32_t j = 0; j <= n; ++j) curve.XValues[GridElement(4, n, i, j) - 1] = grid.Values[i][j];
  curve.PointCount = static_cast<std::int16_t>(count);
}

// Uses 20 header elements and then one element per node, with the height in XValues and the colour
// value in YValues. Header positions and the 21 passed to GridElement have to change together.
void StoreSurfaceGrid(TPlotCurve& curve, const TValueGrid& grid, const TValueGrid* colours, Extended zLow,
                      Extended zHigh, Extended zStep, Extended colourMin, Extended colourMax) {
  const std::int32_t n = grid.Cells;
  const std::size_t count = static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(n + 1) + 20;
  curve.Kind = 6;
  curve.CurveNumber = 1;
  std::vector<Extended>& xv = curve.XValues;
  std::vector<Extended>& yv = curve.YValues;
  xv.assign(count, 0);
  yv.assign(count, 0);
  xv[0] = yv[0] = n;
  xv[1] = curve.XMin;
  xv[2] = curve.XMax;
  yv[1] = curve.YMin;
  yv[2] = curve.YMax;
  xv[3] = zLow;
  yv[3] = zHigh;
  yv[4] = zStep;
  xv[5] = 3;  // camera position
  xv[6] = 4;
  xv[7] = 8;
  yv[5] = yv[6] = yv[7] = 1;  // height-field scale
  xv[8] = yv[8] = -1;         // sampling range
  xv[9] = yv[9] = 1;
  xv[10] = colourMin;
  yv[10] = colourMax;
  for (std::int32_t i = 0; i <= n; ++i)
    for (std::int32_t j = 0; j <= n; ++j) {
      const std::size_t e = static_cast<std::size_t>(GridElement(21, n, i, j)) - 1;
      // Heights are stored relative to the z range: 15 between 10 and 20 becomes 0.5. Without a
      // colour grid the same relative height serves as the colour value.
      xv[e] = (grid.Values[i][j] - zLow) / (zHigh - zLow);
      yv[e] = colours != nullptr ? colours->Values[i][j] : xv[e];
    }
  curve.PointCount = static_cast<std::int16_t>(count);
}

// Finds the largest count from 9 down to 3 that divides the range, measured in units of g, into
// round steps. A range of 60 with g = 10 gives 6, scaled to 60; 9, 8 and 7 leave a remainder, so
// the answer is 6.
std::int32_t NiceIntervalCount(Extended min, Extended max, Extended g) {
  Extended x = (max - min) / g;
  // Falls back to 5. Zero or a negative value would also keep the scaling loop below from ending.
  if (!std::isfinite(x) || x <= 0) return 5;
  while (x < 10) x *= 10;
  for (std::int32_t n = 9; n >= 3; --n)
    if (std::fabs(std::nearbyint(x / n) * n - x) < 1E-6L) return n;
  return 5;
}

// Suggests axis limits, an interval count and digits for the cells given. The limits are first
// widened to round numbers, then empty intervals at the ends are cut off again.
TScaleSuggestion ScaleMinMax(const std::vector<Extended>& cells, bool logScale, bool allColumns,
                             TNumberFormat columnFormat) {
  TScaleSuggestion s;
  // Start values that the first real cell replaces. If min still has the magnitude of NoValue
  // after the loop, there was no data.
  Extended min = NoValue, max = -NoValue;
  for (const Extended v : cells) {
    if (v == NoValue) continue;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  const Extended dmin = min, dmax = max;
  if (allColumns) {
    s.Format = {StyleAutomatic, s.Format.Digits};
  } else {
    s.Format = columnFormat;
    if (s.Format.Style == StyleAutomatic && std::fabs(min) != NoValue) ChooseAutoFormat(s.Format, 4, max);
  }
  if (std::fabs(min) == NoValue) {
    ChooseScaleFormat(s.Format, 4, min);
    s.Digits = 4;
    return s;
  }
  s.HasData = true;
  // Equal values give a range without width; returning here keeps the divisions and logarithms
  // below away from it.
  if (std::fabs(min - max) < 1E-6L) {
    s.Min = min;
    s.Max = max;
    s.Intervals = 5;
    ChooseScaleFormat(s.Format, 4, min);
    s.Digits = 4;
    return s;
  }
  if (logScale) {
    s.Intervals = 5;
    if (min <= 0) min = 1E-6L;
    // The first estimate is rough and the loops after it settle the power of ten. Data from 3 to
    // 700 starts with 0.01 and 10000 and ends with 1 and 1000.
    Extended l = DecimalLog(min);
    Extended sign = l >= 1 ? 1 : -1;
    Extended k = std::trunc(std::fabs(l) + 0.99L);
    min = RealPower(10, k * sign - 1);
    l = DecimalLog(max) + 1;
    sign = l >= 1 ? 1 : -1;
    k = std::trunc(std::fabs(l) + 0.99L);
    max = RealPower(10, k * sign);
    while (min > dmin && min > 0) min /= 10;
    while (min < dmin / 10 && min != 0) min *= 10;
    while (max > dmax * 10) max /= 10;
    while (max < dmax) max *= 10;
    s.Min = min;
    s.Max = max;
    s.Digits = 0;
    return s;
  }
  const Extended d = max - min;
  std::int32_t n = 5;
  Extended g = 1;
  if (!(d == NoValue || d == Infinity || d <= 0)) {
    // trunc rounds towards zero, so for ranges below 1 the power of ten can exceed the range, and
    // g is reduced. A range of 0.03 gives g = 0.1, then 0.05.
    const auto e = static_cast<std::int32_t>(std::trunc(DecimalLog(d)));
    g = IntegerPower(e, 10.0L);
    if (g / 5 > d) {
      g /= 5;
    } else if (g / 2 > d) {
      g /= 2;
    }
    // trunc raises a negative minimum towards zero, which the loop after it corrects. Data from
    // 2.3 to 47 with g = 10 gets the limits 0 and 50.
    min = std::trunc(min / g) * g;
    while (min > dmin) min -= g;
    max = std::trunc((max + 0.99L * g) / g) * g;
    while (max < dmax) max += g;
    n = NiceIntervalCount(min, max, g);
    s.Digits = 3;
    if (std::abs(e) <= 4) {
      // Enough decimals for the interval: 0.5 gives 1, 0.05 gives 2, and 10 gives none.
      const Extended c = std::nearbyint(DecimalLog((max - min) / n));
      s.Digits = c <= 0 ? static_cast<std::int32_t>(1 - c) : 0;
    }
  }
  // trimming of empty end intervals
  for (bool changed = true; changed;) {  // each change shrinks the range towards the data
    changed = false;
    // Five intervals are halved so that half a step can be cut off as well. Data from 12 to 43
    // first gets 10 to 50 in 8 intervals; the last one is empty, so the scale ends as 10 to 45 in
    // 7.
    if (n == 5) n = 10;
    const Extended b = min + (n - 1) * (max - min) / n;
    if (dmax <= b) {
      max = b;
      --n;
      if (n < 5) n *= 2;
      changed = true;
    }
    // Computed after the upper end may have moved, so it uses the new max and n.
    const Extended t = min + (max - min) / n;
    if (dmin >= t) {
      min = t;
      --n;
      if (n < 5) n *= 2;
      changed = true;
    }
  }
  if (s.Digits == 0 && std::fabs(min - std::nearbyint(min)) > 0.01L) s.Digits = 1;
  s.Intervals = NiceIntervalCount(min, max, g);
  s.Min = min;
  s.Max = max;
  return s;
}

// Without data the minimum's text carries the message. With data Intervals is at least 3, so the
// division is sound.
TScaleTexts ScaleTexts(const TScaleSuggestion& s) {
  TScaleTexts t;
  if (!s.HasData) {
    t.Min = MessageTextOf(msg::NoData);
    return t;
  }
  t.Min = FormatNumber(s.Format, s.Min);
  t.Max = FormatNumber(s.Format, s.Max);
  t.Interval = FormatNumber(s.Format, (s.Max - s.Min) / s.Intervals);
  return t;
}

}  // namespace qor::plots

namespace qor::plots {

// Takes three or four columns in the order x, y, z, colour. A single missing cell discards what
// was read and reports its row, so the caller gets complete columns or none.
TGatherOutcome CollectColumnData(const std::vector<TCellReader>& columns, std::int32_t firstRow,
                                 std::int32_t lastRow, std::int32_t rowOffset, TScatteredData& data) {
  data = {};
  TGatherOutcome out;
  std::vector<Extended>* targets[] = {&data.X, &data.Y, &data.Z, &data.Color};
  if (columns.size() < 3 || columns.size() > 4 || lastRow < firstRow) {
    out.Message = msg::NotEnoughDataPrepare;
    return out;
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Goes down one column after the other, so the row reported is the first gap of the leftmost
    // column that has one.
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
      const Extended v = columns[c](row);
      if (v == NoValue) {
        out.Message = msg::MissingDataRow;
        out.Param = std::to_string(row - rowOffset);
        data = {};
        return out;
      }
      targets[c]->push_back(v);
    }
  }
  return out;
}

// Treats the table itself as the grid: columns are spread evenly over the x range, rows over the y
// range, and the cells are z.
TGatherOutcome CollectTableGridData(const std::vector<TCellReader>& columns, std::int32_t firstColumn,
                                    std::int32_t lastColumn, std::int32_t firstRow, std::int32_t lastRow,
                                    std::int32_t rowOffset, const TPlotCurve& curve, TScatteredData& data) {
  data = {};
  TGatherOutcome out;
  const std::int64_t count = static_cast<std::int64_t>(lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
  // Two columns and two rows are the least, because the fractions below divide by last minus
  // first. Columns are counted from 1.
  if (lastColumn <= firstColumn || lastRow <= firstRow || count < static_cast<std::int64_t>(MinGriddingPoints) ||
      lastColumn > static_cast<std::int32_t>(columns.size()) || firstColumn < 1) {
    out.Message = msg::NotEnoughDataPrepare;
    return out;
  }
  // On a logarithmic axis the spacing is even in decades: halfway from 1 to 100 is 10, not 50.5.
  auto spread = [](Extended lo, Extended hi, bool log, Extended f) {
    return log ? RealPower(10, DecimalLog(lo) + f * (DecimalLog(hi) - DecimalLog(lo))) : lo + f * (hi - lo);
  };
  for (std::int32_t j = firstColumn; j <= lastColumn; ++j) {
    const Extended fx = static_cast<Extended>(j - firstColumn) / (lastColumn - firstColumn);
    for (std::int32_t k = firstRow; k <= lastRow; ++k) {
      const Extended z = columns[static_cast<std::size_t>(j - 1)](k);
      if (z == NoValue) {
        out.Message = msg::MissingDataRow;
        out.Param = std::to_string(k - rowOffset);
        data = {};
        return out;
      }
      const Extended fy = static_cast<Extended>(k - firstRow) / (lastRow - firstRow);
      data.X.push_back(spread(curve.XMin, curve.XMax, curve.XLog != 0, fx));
      data.Y.push_back(spread(curve.YMin, curve.YMax, curve.YLog != 0, fy));
      data.Z.push_back(z);
    }
  }
  return out;
}

// Converts the range along with the data, as gridding compares the two. z values stay as they are.
void TakeDecimalLogs(TPlotCurve& curve, TScatteredData& data) {
  if (curve.XLog != 0) {
    curve.XMin = DecimalLog(curve.XMin);
    curve.XMax = DecimalLog(curve.XMax);
    for (Extended& x : data.X) x = DecimalLog(x);
  }
  if (curve.YLog != 0) {
    curve.YMin = DecimalLog(curve.YMin);
    curve.YMax = DecimalLog(curve.YMax);
    for (Extended& y : data.Y) y = DecimalLog(y);
  }
}

// Whole-number division: resolution 41 gives 50 cells for bands and 100 for lines, 20 gives 39 and
// 74. Surfaces ignore the resolution.
std::int32_t XyzGridCells(std::int32_t kind, std::int32_t resolution) {
  if (kind == 6) return 100;
  if (kind == 5) return resolution * 20 / 41 + 30;
  return resolution * 50 / 41 + 50;
}

// Takes the data by value because thinning works on it in place. The plot is changed only after
// gridding has succeeded, so a failed or stopped build leaves it as it was.
TXyzBuildOutcome BuildXyzPlot(TPlotRecord& plot, TScatteredData data, const TXyzBuildRequest& request,
                              const TGridProgress& progress) {
  TXyzBuildOutcome out;
  if (plot.Curves.empty() || (plot.Curves[0].Kind < 4 || plot.Curves[0].Kind > 6)) {
    out.Status = TGridStatus::Failed;
    out.Message = msg::NotEnoughDataPrepare;
    return out;
  }
  TPlotCurve first = plot.Curves[0];
  const std::int32_t kind = first.Kind;
  const TGridRange range{first.XMin, first.XMax, first.YMin, first.YMax};
  if (const std::int32_t m = ThinScatteredData(data, request.Resolution, range); m != 0) {
    out.Status = TGridStatus::Failed;
    out.Message = m;
    return out;
  }
  TGridRequest grid;
  grid.Range = range;
  grid.Cells = XyzGridCells(kind, request.Resolution);
  grid.ShapeConstant = static_cast<Extended>(request.Smoothing) / 50;
  grid.WithColor = kind == 6;
  grid.ColorMin = request.ColorMin;
  grid.ColorMax = request.ColorMax;
  TValueGrid values, colours;
  const TGridOutcome g = GridScatteredData(data, grid, request.ZMin, request.ZMax, values, colours, progress);
  if (g.Status != TGridStatus::Done) {
    out.Status = g.Status;
    out.Message = g.Message;
    return out;
  }
  if (kind == 6) {
    // A null colour grid makes StoreSurfaceGrid colour by height.
    StoreSurfaceGrid(first, values, request.ColourIsZ ? nullptr : &colours, request.ZLow, request.ZHigh,
                     request.ZStep, grid.ColorMin, grid.ColorMax);
    plot.Curves = {std::move(first)};
    Setup3DView(plot);
  } else if (kind == 5) {
    StoreBandGrid(first, values, request.ZLow, request.ZHigh, request.ZStep);
    // Both the flag and the new curve must be in place before the tool bar call, which reads them.
    plot.Settings.ContourScale = request.Labels ? 1 : 0;
    plot.Curves = {std::move(first)};
    KeepToolBarClearOfScale(plot);
  } else {
    TContourCurves lines =
        BuildContourCurves(first, values, request.ZLow, request.ZHigh, request.ZStep, request.Labels, request.Place);
    // Has to be read before the next statement moves the curves away.
    out.Empty = lines.Curves.empty();
    plot.Curves = std::move(lines.Curves);
    for (TPlotTextItem& label : lines.Labels) plot.TextItems.push_back(std::move(label));
  }
  return out;
}

namespace {

// Slots 1 to 16 of the plot font groups of the preferences (values, styles, font indexes, sizes).
std::int16_t PlotFontWord(int slot) {
  // Slots count from 1 and take two bytes each, so slot 9 lies 16 bytes into the group.
  return Preferences.Word(prefs::PlotFonts + static_cast<std::size_t>(slot - 1) * 2);
}
std::int16_t LabelFont(int axis) { return PlotFontWord(axis == 1 ? 9 : 10); }
std::int16_t LabelSize(int axis) {
  const std::int16_t v = PlotFontWord(axis == 1 ? 13 : 14);
  return v > 0 ? v : 10;
}

std::string WithUnits(const std::string& text, const std::string& units) {
  return units.empty() ? text : text + "  [" + units + "]";
}

// Limits to the 16-bit range instead of letting a large coordinate wrap round to the other side.
std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

// Moves the tool bar to the right of the colour scale, whose width depends on its longest number.
// Nothing changes without a scale or when the grid cannot be read from the first curve.
void KeepToolBarClearOfScale(TPlotRecord& plot) {
  if (plot.Settings.ContourScale == 0 || plot.Curves.empty()) return;
  TContourGrid grid;
  std::string reason;
  if (!ReadContourGrid(plot.Curves.front(), grid, reason)) return;
  // The scale's boxes stand 20 pixels right of the frame, 20 wide, and their labels 10 beyond them.
  std::size_t chars = 0;
  for (std::int32_t k = 0; k <= grid.Levels + 1; ++k)
    chars = std::max(chars, FormatNumber(TNumberFormat{StyleAutomatic, 4}, grid.ZHigh - k * grid.Step).size());
  TPlotSettings& s = plot.Settings;
  const std::int32_t scaleRight = s.Frame.Right + 50 + static_cast<std::int32_t>(chars) * ScreenCharWidth;
  // Taking the larger value leaves a tool bar that already stands further right where it is.
  s.ToolBarLeft = S16(std::max<std::int32_t>(s.ToolBarLeft, scaleRight + 15));
}

std::int32_t LegendTop() { return 2 * ScreenLineHeight + 2; }

std::int32_t LegendLineStep(std::int32_t pointSize) {
  // a line of text of that size in pixels (96 per inch) and a little space
  return std::max<std::int32_t>(15, (pointSize * 4 + 2) / 3 + 5);
}

// Width in pixels of a y axis number in the curve's own format, with 20 to spare. It assumes one
// fixed width per character.
std::int32_t NumberLabelWidth(const TPlotCurve& curve, Extended value) {
  const std::uint8_t style = curve.YStyle == 1 ? StyleFixed : curve.YStyle == 3 ? StyleAutomatic : StyleExponential;
  const std::string text = FormatNumber(TNumberFormat{style, curve.YDigits}, value);
  return static_cast<std::int32_t>(text.size()) * ScreenCharWidth + 20;
}

// Adds axis titles to contour and band plots, or legend lines to a surface plot. Table data gets
// the plain words Column and Row, and no legend.
void AddXyzTitles(TPlotRecord& plot, const TXyzTitleTexts& t) {
  if (plot.Curves.empty()) return;
  const TPlotCurve& curve = plot.Curves.front();
  const TPackedRect& f = plot.Settings.Frame;
  const auto add = [&plot](const std::string& text, int axis, std::uint8_t orientation, std::int32_t left,
                           std::int32_t top) {
    TPlotTextItem& item = NewText(plot, text, orientation, 0, LabelFont(axis), LabelSize(axis), 1, 0, 0);
    item.Bounds = TPackedRect{S16(left), S16(top), 999, 999};
  };
  if (curve.Kind == 4 || curve.Kind == 5) {
    const std::string x = t.TableData ? std::string("Column") : WithUnits(FixedVarName(t.XName), t.XUnits);
    const std::string y = t.TableData ? std::string("Row") : WithUnits(FixedVarName(t.YName), t.YUnits);
    add(x, 1, 0, (f.Left + f.Right + 1) / 2 - NameDisplayWidth(x) / 2, f.Bottom + ScreenLineHeight * 6 / 5);
    // Room for the longer of the two end numbers, as a negative minimum can be wider than the
    // maximum. The title stays at least 5 pixels from the left edge.
    const std::int32_t w = std::max(NumberLabelWidth(curve, curve.YMax), NumberLabelWidth(curve, curve.YMin));
    add(y, 2, 1, std::max(f.Left - w - 5, 5), (f.Top + f.Bottom) / 2 - NameDisplayWidth(y) / 2);
    return;
  }
  if (curve.Kind != 6 || !t.Legend || t.TableData) return;
  const auto range = [](const char* axis, const std::string& lo, const std::string& name, const std::string& hi,
                        const std::string& units) {
    return WithUnits(std::string(axis) + lo + " < " + FixedVarName(name) + " < " + hi, units);
  };
  // One line below the other, each as high as its font needs, all below the Plot window's tab row
  // (text items never rise above it: lines placed higher would all be pushed onto one line there).
  const std::int32_t first = LegendTop();
  // One step for the whole legend, taken from the larger of the two fonts, since its lines
  // alternate between them.
  const std::int32_t step = LegendLineStep(std::max(LabelSize(1), LabelSize(2)));
  add(range("x-axis: ", t.XMinText, t.XName, t.XMaxText, t.XUnits), 1, 0, 10, first);
  add(range("y-axis: ", t.YMinText, t.YName, t.YMaxText, t.YUnits), 2, 0, 10, first + step);
  add(range("z-axis: ", t.ZMinText, t.ZName, t.ZMaxText, t.ZUnits), 2, 0, 10, first + 2 * step);
  if (t.ColourDiffers) {
    const TNumberFormat four{StyleAutomatic, 4};
    add(range("color: ", FormatNumber(four, t.ColorMin), t.ColorName, FormatNumber(four, t.ColorMax), t.ColorUnits), 2,
        0, 10, first + 3 * step);
  }
}

}  // namespace qor::plots
