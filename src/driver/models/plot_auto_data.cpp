/*
 * Refreshes curves from the table cells they are tied to and fits automatic axes to their points.
 * CheckHotWire drives the work: it finds a curve's table, copies cells into the points and gathers
 * the smallest and largest values per axis in a slot. ApplyScale then runs the slot's range
 * through NiceScale into the first curve on that axis, and the limits are copied to the curves
 * that share it. Outside the plot, it reads TableLists and clears ProblemUnchanged after a
 * rescale.
 */
#include "driver/models/plot_auto_data.h"

#include <cmath>

#include "core/extended.h"
#include "core/problem_state.h"
#include "driver/models/plot_axes.h"
#include "tables/table_model.h"

namespace qor::plots {

namespace {

// Loops that scale by ten stop after this many steps whatever the data.
constexpr int MaxScaleSteps = 10000;

Extended Lg(Extended x) { return PlotLog10(x); }

// Picks how many intervals divide a span of n steps. n is multiplied by ten until it is at least
// 10, then the largest k from 9 down to 3 that divides it evenly wins: 2 becomes 20 and gives 5, 4
// becomes 40 and gives 8. A span that is zero, negative or not finite, or that no k divides, gives
// 5.
std::int16_t IntervalCountOf(Extended n) {
  if (!(n > 0) || !std::isfinite(n)) return 5;
  for (int guard = 0; n < 10 && guard < MaxScaleSteps; ++guard) n *= 10;
  for (int k = 9; k >= 3; --k)
    if (std::fabs(RoundHalfEven(n / k) * static_cast<Extended>(k) - n) < 1E-6L) return static_cast<std::int16_t>(k);
  return 5;
}

// The interval count of a linear scale, widening an empty range first.
std::int16_t LinearCount(Extended& min, Extended& max, Extended step) {
  Extended n = (max - min) / step;
  if (n == 0) {
    // Limits of 0 widen to -1..1, and limits of 10 to 9..11. The count then assumes a width of 2,
    // so a step of 1 gives 5 intervals.
    if (std::fabs(min) <= 1E-15L) {
      min -= 1;
      max += 1;
    } else {
      min *= 0.9L;
      max *= 1.1L;
    }
    n = 2 / step;
  }
  return IntervalCountOf(n);
}

}  // namespace

void NiceScale(Extended& min, Extended& max, bool log, std::int16_t& intervals) {
  const Extended dataMin = min, dataMax = max;
  if (log) {
    intervals = 5;
    const Extended first = min <= 0 ? 1E-6L : min;
    const Extended lgMin = Lg(first);
    const Extended lgMax = Lg(max) + 1;
    const Extended s = lgMin < 0 ? -1 : 1, s2 = lgMax < 0 ? -1 : 1;
    // Data from 3 to 500 gives 1 and 10000 here; the loops below then bring max down to 1000 and
    // correct a limit that rounding left on the wrong side of the data.
    min = Power10(s * std::trunc(std::fabs(lgMin) + 0.99L) - 1);
    max = Power10(s2 * std::trunc(std::fabs(lgMax) + 0.99L));
    // The 1E-99 bound ends the walk for a data minimum of 0 or less, which min would otherwise
    // chase toward zero.
    for (int i = 0; i < MaxScaleSteps && min > dataMin && min > 1E-99L; ++i) min /= 10;
    for (int i = 0; i < MaxScaleSteps && min < dataMin / 10; ++i) min *= 10;
    for (int i = 0; i < MaxScaleSteps && max > 10 * dataMax; ++i) max /= 10;
    for (int i = 0; i < MaxScaleSteps && max < dataMax; ++i) max *= 10;
    return;
  }
  const Extended range = max - min;
  // Written as !(range > 0) so that NaN is caught along with empty and reversed ranges, before the
  // logarithm is taken.
  if (!(range > 0) || max == NoValue || min == NoValue || IsInfinity(max) || IsInfinity(min) || !std::isfinite(range)) {
    intervals = LinearCount(min, max, 1);
    return;
  }
  // Truncation goes toward zero, so a range of 1 or more gets a step no larger than itself. The
  // divisions serve ranges below 1: 0.3 starts with step 1 and ends with 0.5.
  Extended step = Power10(std::trunc(Lg(range)));
  if (range < step / 5) step /= 5;
  else if (range < step / 2) step /= 2;
  min = std::trunc(min / step) * step;
  // Truncation moves a negative minimum up: -0.3 with step 1 became 0, and this loop takes it to
  // -1.
  for (int i = 0; i < MaxScaleSteps && min > dataMin; ++i) min -= step;
  max = std::trunc((max + 0.99L * step) / step) * step;
  for (int i = 0; i < MaxScaleSteps && max < dataMax; ++i) max += step;
  std::int16_t c = LinearCount(min, max, step);
  // Trims end intervals that the data does not reach. Data from 0 to 1.5 arrives as 0 to 2 with c
  // = 5, which becomes 10 intervals of 0.2; the last one is dropped twice, giving max 1.8 and then
  // 1.6. The final count comes from the new width: 1.6 becomes 16 and gives 8.
  for (int guard = 0; guard < MaxScaleSteps; ++guard) {
    bool changed = false;
    if (c == 5) {
      c = 10;
      changed = true;
    }
    const Extended t = min + (c - 1) * (max - min) / c;
    if (dataMax <= t + t * 1E-12L) {
      max = t;
      // With few intervals left, each is split in two: 4 lose one, and the remaining 3 count as 6
      // halves.
      c = static_cast<std::int16_t>(c < 6 ? 2 * (c - 1) : c - 1);
      changed = true;
    }
    const Extended u = min + (max - min) / c;
    if (dataMin >= u - u * 1E-12L) {
      min = u;
      c = static_cast<std::int16_t>(c < 6 ? 2 * (c - 1) : c - 1);
      changed = true;
    }
    if (!changed || c < 1) break;
  }
  intervals = IntervalCountOf((max - min) / step);
}

namespace {

// The data range of one axis. Min and Max start inverted so that the first accepted value sets
// both; Reference points at a curve the plot owns.
struct TSlot {
  Extended Min = Infinity, Max = -Infinity;
  bool Changed = false;
  TPlotCurve* Reference = nullptr;
  void Take(Extended v) {
    if (v == NoValue || !std::isfinite(v)) return;
    if (v < Min) Min = v;
    if (v > Max) Max = v;
    Changed = true;
  }
};

const TTableColumn* FindColumn(const TTableRecord& table, std::int32_t varNo) {
  for (const TTableColumn* c = table.FirstColumn.get(); c != nullptr; c = c->Next.get())
    if (c->VarNo == varNo) return c;
  return nullptr;
}

// Rows count from 1 and index Values directly; a row outside the column reads as NoValue, like an
// empty cell.
Extended Cell(const TTableColumn& c, std::int32_t row) {
  return row >= 1 && static_cast<std::size_t>(row) < c.Values.size() ? c.Values[static_cast<std::size_t>(row)] : NoValue;
}

// The table that feeds a curve of a Parametric or Lookup table (kinds 1 and 2), by its number.
const TTableRecord* SourceTable(const TPlotCurve& c) {
  if (c.TableKind != 1 && c.TableKind != 2) return nullptr;
  const TTableList* list = TableLists[static_cast<std::size_t>(c.TableKind)].get();
  if (list == nullptr || TableForm(c.TableKind) == nullptr) return nullptr;
  if (c.TableNumber < 1 || static_cast<std::size_t>(c.TableNumber) > list->size()) return nullptr;
  return (*list)[static_cast<std::size_t>(c.TableNumber - 1)].get();
}

// The raw data limits are stored first because NiceScale reads and replaces them in place. A log
// axis keeps its old interval, which AxisTicks does not use there.
void ApplyScale(TPlotCurve& c, bool xAxis, const TSlot& slot) {
  Extended& min = xAxis ? c.XMin : c.YMin;
  Extended& max = xAxis ? c.XMax : c.YMax;
  std::int16_t& count = xAxis ? c.XIntervalCount : c.YIntervalCount;
  const bool log = (xAxis ? c.XLog : c.YLog) != 0;
  min = slot.Min;
  max = slot.Max;
  NiceScale(min, max, log, count);
  if (log) {
    (xAxis ? c.XStyle : c.YStyle) = 0;
    (xAxis ? c.XDigits : c.YDigits) = 0;
  } else {
    (xAxis ? c.XStyle : c.YStyle) = 3;
    (xAxis ? c.XInterval : c.YInterval) = count != 0 ? (max - min) / count : 0;
  }
}

}  // namespace

bool CheckHotWire(TPlotRecord& plot) {
  const auto& autoScale = plot.Settings.AutoScale;
  bool anyAuto = autoScale[1] != 0 || autoScale[2] != 0 || autoScale[3] != 0;
  for (const TPlotCurve& c : plot.Curves) anyAuto = anyAuto || c.AutoUpdate != 0;
  if (!anyAuto) return false;
  bool changed = false;
  TSlot slots[4];
  for (TPlotCurve& c : plot.Curves) {
    if (c.XValues.empty()) continue;
    const std::size_t ySlot = c.YAxis == 2 ? 3 : 2;
    // The first curve with points on an axis becomes its reference even when no table feeds it;
    // the range itself comes from table-tied curves only.
    if (slots[1].Reference == nullptr) slots[1].Reference = &c;
    if (slots[ySlot].Reference == nullptr) slots[ySlot].Reference = &c;
    if (c.TableKind < 1) continue;
    const TTableRecord* table = SourceTable(c);
    if (table == nullptr) continue;
    const TTableColumn* xc = FindColumn(*table, c.XColumn);
    const TTableColumn* yc = FindColumn(*table, c.YColumn);
    if (xc == nullptr || yc == nullptr) continue;
    const std::int32_t rows = table->Rows;
    auto valid = [&](std::int32_t row) { return Cell(*xc, row) != NoValue && Cell(*yc, row) != NoValue; };
    if (c.AllRows != 0 && rows >= 1 && c.LastRow != rows) {
      std::vector<Extended> xs, ys;
      for (std::int32_t row = 1; row <= rows; ++row)
        if (valid(row)) {
          xs.push_back(Cell(*xc, row));
          ys.push_back(Cell(*yc, row));
        }
      // PointCount has 16 bits, hence the upper limit. With fewer than two complete rows the curve
      // keeps its old points.
      if (xs.size() >= 2 && xs.size() <= 32767) {
        c.PointCount = static_cast<std::int16_t>(xs.size());
        c.LastRow = c.PointCount;
        c.XValues = std::move(xs);
        c.YValues = std::move(ys);
        changed = true;
      }
      continue;
    }
    if (c.LastRow > rows) continue;
    // k counts points while row counts cells, and they part at an incomplete row: with row 2
    // empty, rows 1 and 3 fill points 0 and 1.
    std::size_t k = 0;
    for (std::int32_t row = c.FirstRow; row <= c.LastRow; ++row) {
      if (!valid(row)) continue;
      if (k >= static_cast<std::size_t>(std::max<std::int16_t>(c.PointCount, 0)) || k >= c.XValues.size() || k >= c.YValues.size()) break;
      if (c.AutoUpdate != 0) {
        const Extended x = Cell(*xc, row), y = Cell(*yc, row);
        if (c.XValues[k] != x || c.YValues[k] != y) changed = true;
        c.XValues[k] = x;
        c.YValues[k] = y;
      }
      // The stored point is taken, not the cell, so a curve with AutoUpdate off still adds the
      // values it holds to the range.
      slots[1].Take(c.XValues[k]);
      slots[ySlot].Take(c.YValues[k]);
      ++k;
    }
  }
  for (std::size_t s = 1; s <= 3; ++s) {
    TSlot& slot = slots[s];
    if (autoScale[s] == 0 || !slot.Changed || slot.Reference == nullptr) continue;
    // Only the reference curve gets the tick interval and label style; the others on the axis take
    // its limits, log flag and zero line.
    ApplyScale(*slot.Reference, s == 1, slot);
    const TPlotCurve& from = *slot.Reference;
    for (TPlotCurve& c : plot.Curves) {
      if (&c == &from) continue;
      if (s == 1 && c.XAxis == 1) {
        c.XMin = from.XMin;
        c.XMax = from.XMax;
        c.XLog = from.XLog;
        c.XZeroLine = from.XZeroLine;
      } else if (s >= 2 && c.YAxis == (s == 2 ? from.YAxis : 2)) {
        c.YMin = from.YMin;
        c.YMax = from.YMax;
        c.YLog = from.YLog;
        c.YZeroLine = from.YZeroLine;
        c.YIntervalCount = from.YIntervalCount;
      }
    }
    ProblemUnchanged = false;
    changed = true;
  }
  return changed;
}

}  // namespace qor::plots
