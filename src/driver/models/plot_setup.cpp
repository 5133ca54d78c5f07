/*
 * Builds plot curves out of the program's tables and proposes rows, scales and titles for them.
 * PlotSetupOK carries a set of dialog entries into a plot: it checks them, fills the template
 * curve in the setup state, and calls NewPlotLine for the chosen y columns in turn, which copies
 * the template, reads the cells and adds axis titles. The setup state carries the scale slots, the
 * overlay flag and the automatic colour and symbol from one curve to the next. For an existing
 * plot ReadExistingScales has to fill the slots first, because overlaid curves take limits from
 * them.
 */
#include "driver/models/plot_setup.h"

#include <algorithm>
#include <cmath>

#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/models/plot_axes.h"
#include "driver/models/plot_editing.h"
#include "tables/table_model.h"

namespace qor::plots {

namespace {

// Loops that scale by ten or step through a range stop after this many steps whatever the data.
constexpr int MaxSteps = 10000;

// A table without a form gives null, which the column loops below take as an empty list.
const TTableColumn* FirstColumnOf(std::int32_t kind) {
  const TTableForm* form = TableForm(kind);
  return form != nullptr ? form->FirstColumn : nullptr;
}

// Kinds outside 1 to 4 and negative counts give 0 rows, so row loops over them do not run and
// TableRows is not indexed out of range.
std::int32_t Rows(std::int32_t kind) { return kind >= 1 && kind <= 4 ? std::max(TableRows[static_cast<std::size_t>(kind)], 0) : 0; }

// Decides what a column's key means: the variable's number for these two kinds, the column's own
// number for the others. SetupColumns hands out keys by this rule and ColumnOfKey looks them up by
// it, so the two must agree.
bool KeyIsVariable(std::int32_t kind) { return kind == TableParametric || kind == TableIntegral; }

const TTableColumn* ColumnOfKey(std::int32_t kind, std::int32_t key) {
  for (const TTableColumn* c = FirstColumnOf(kind); c != nullptr; c = c->Next.get())
    if ((KeyIsVariable(kind) ? c->VarNo : c->Number) == key) return c;
  return nullptr;
}

// Counts from 0 along the list, unlike ColumnOfKey, which matches a key. A negative position or
// one past the end gives null.
const TTableColumn* ColumnAt(std::int32_t kind, std::int32_t position) {
  std::int32_t i = 0;
  for (const TTableColumn* c = FirstColumnOf(kind); c != nullptr; c = c->Next.get(), ++i)
    if (i == position) return c;
  return nullptr;
}

bool ColumnIsString(std::int32_t kind, const TTableColumn& c) {
  if (kind == TableIntegral) return false;
  if (kind == TableParametric) {
    const TVariableInfo* v = MainModule ? MainModule->Variable(c.VarNo) : nullptr;
    return v != nullptr && v->IsString != 0;
  }
  return c.IsString != 0 || c.Style == StyleString;
}

// The number format of a column: a Parametric column's variable's display format, else the column's own.
TNumberFormat ColumnFormat(std::int32_t kind, const TTableColumn& c) {
  if (kind == TableParametric) {
    const TVariableInfo* v = MainModule ? MainModule->Variable(c.VarNo) : nullptr;
    if (v != nullptr) return v->Format;
  }
  return TNumberFormat{c.Style, c.Digits};
}

// Slots count from 1 and take two bytes each, so slot 9 is read 16 bytes after the start of the
// group.
std::int16_t PlotFontWord(int slot) {
  // Slots 1 to 16 of the plot font groups (values, styles, font indexes, sizes; four each).
  return Preferences.Word(prefs::PlotFonts + static_cast<std::size_t>(slot - 1) * 2);
}
// A font size of the preferences; preferences that hold no plot font yet give the label size 10.
std::int16_t PlotFontSize(int slot) {
  const std::int16_t v = PlotFontWord(slot);
  return v > 0 ? v : 10;
}

std::string Num(std::int64_t n) { return std::to_string(n); }

// The callers subtract the row offset first, so that for Arrays the message names the index the
// user typed and not the table row.
void ShowRowMessage(std::int32_t id, std::int32_t row) {
  MessageParams[1] = Num(row);
  ShowMessageBox(MessageTextOf(id), MsgError, true);
}

std::string TableNameOf(std::int32_t kind) {
  const TTableForm* form = TableForm(kind);
  const std::int32_t tab = form != nullptr ? form->TabIndex + 1 : 1;
  switch (kind) {
    case TableParametric: return "PAR" + Num(tab);
    case TableLookup: return "LOOK" + Num(tab);
    case TableArrays: return "ARR";
    default: return "INT" + Num(tab);
  }
}

// The units part of an axis title.
std::string TitleUnits(const TPlotSetupState& s, std::int32_t key, const std::string& units) {
  // Parametric units come from the variable itself and ignore the units argument; Integral units
  // come from the argument. Both get brackets unless they are empty, while units of the other
  // tables are taken as they stand in the header.
  std::string u;
  if (s.TableKind == TableParametric) {
    const TVariableInfo* v = MainModule ? MainModule->Variable(key) : nullptr;
    if (v != nullptr && !v->Units.empty()) u = "[" + v->Units + "]";
  } else if (s.TableKind == TableIntegral) {
    if (!units.empty()) u = "[" + units + "]";
  } else {
    u = units;
  }
  return UnitsMarkup(u);
}

// The first "_" followed by the infinity character gets "\s" between the two.
std::string TitleName(const std::string& name) {
  std::string n = FixedVarName(name);
  for (std::size_t i = 0; i + 1 < n.size(); ++i)
    if (n[i] == '_' && n[i + 1] == SymbolInfinity) {
      n.insert(i + 1, "\\s");
      break;
    }
  return n;
}

// Width of a y tick label for the y title's place.
std::int32_t TickLabelWidth(const TPlotCurve& c, Extended value) {
  const TNumberFormat f{static_cast<std::uint8_t>(c.YStyle == 1 ? StyleFixed : c.YStyle == 3 ? StyleAutomatic : StyleExponential), c.YDigits};
  return static_cast<std::int32_t>(FormatNumber(f, value).size()) * ScreenCharWidth + 20;
}

// The last table row a plot curve can name (its rows are 16-bit fields).
constexpr std::int32_t PlotRowLimit = 32767;

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast could turn it into a
// negative number.
std::int16_t S16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

}  // namespace

// ---- Columns and rows ----------------------------------------------------------------------------

std::vector<TSetupColumn> SetupColumns(std::int32_t kind) {
  // The order of this list matters: PlotSetupOK uses the x and y items of the entries as indexes
  // into it.
  std::vector<TSetupColumn> list;
  for (const TTableColumn* c = FirstColumnOf(kind); c != nullptr; c = c->Next.get()) {
    TSetupColumn item;
    item.IsString = ColumnIsString(kind, *c);
    if (KeyIsVariable(kind)) {
      const TVariableInfo* v = MainModule ? MainModule->Variable(c->VarNo) : nullptr;
      item.Name = v != nullptr ? v->Name : c->Name();
      item.Key = c->VarNo;
    } else {
      item.Name = c->Name();
      item.Key = c->Number;
    }
    list.push_back(std::move(item));
  }
  return list;
}

// What to add to a row the user sees to get the table row. With a first index of 0 the offset is
// 1, so index 0 is table row 1; other tables have offset 0.
std::int32_t SetupRowOffset(std::int32_t kind) { return kind == TableArrays ? 1 - ArraysFirstIndex : 0; }

TSetupRows DefaultSetupRows(std::int32_t kind) {
  TSetupRows r;
  const std::int32_t rows = Rows(kind);
  if (kind == TableArrays) {
    r.First = r.Low = ArraysFirstIndex;
    // Arrays rows are given as indexes and are not trimmed: 10 rows with a first index of 0 give 0
    // to 9.
    r.Last = r.High = rows + ArraysFirstIndex - 1;
    return r;
  }
  if (kind == TableParametric) {
    r.First = FirstRun;
    r.Last = std::min(LastRun, rows);
    r.Low = 1;
    r.High = std::max(rows, 1);
  } else {
    r.First = 1;
    r.Last = rows;
  }
  // Trailing rows without any value are left out; the trimming stops at row 2 (row 1 for shorter ranges).
  const auto empty = [kind](std::int32_t row) {
    // NoValue is compared as an upper bound: a row counts as filled as soon as one column holds a
    // number below it. A table without columns therefore has nothing but empty rows.
    for (const TTableColumn* c = FirstColumnOf(kind); c != nullptr; c = c->Next.get())
      if (c->Cell(row) < NoValue) return false;
    return true;
  };
  while (r.Last > 2 && empty(r.Last)) --r.Last;
  // Row 2 is dropped only when row 1 is empty too; with a value in row 1 and none in row 2 the
  // range stays 1 to 2.
  if (r.Last == 2 && empty(2) && empty(1)) r.Last = 1;
  r.Last = std::max(r.Last, 1);
  // For Parametric tables Low and High keep the whole table as limits while First and Last hold
  // the trimmed runs. For the others the limits shrink to the trimmed range.
  if (kind != TableParametric) {
    r.Low = r.First;
    r.High = std::max(r.Last, r.First);
  }
  return r;
}

bool SplineAllowed(std::int32_t kind, std::int32_t column, bool barPlot) {
  if (kind < 1 || kind > 9) return true;
  if (barPlot) return false;
  const TTableColumn* c = ColumnAt(kind, column - 1);
  if (c == nullptr) return true;
  // The first two cells set the direction, and from row 3 on each cell must go strictly further
  // that way. 3, 2, 1 passes; 1, 2, 2 fails on the repeated value and 5, 3, 4 on the turn. The
  // column argument counts from 1, hence the subtraction above.
  const bool descending = c->Cell(1) > c->Cell(2);
  for (std::int32_t row = 3; row <= Rows(kind); ++row) {
    const Extended before = c->Cell(row - 1), now = c->Cell(row);
    if (now == before || (descending ? now > before : now < before)) return false;
  }
  return true;
}

bool ErrorBarsAvailable(std::int32_t kind, std::int32_t xKey, std::int32_t yKey) {
  if (kind != TableParametric || yKey <= 0) return false;
  const TTableForm* form = TableForm(kind);
  if (form == nullptr || form->TableUncertainties.empty()) return false;
  // One of the two variables is enough. NewPlotLine tests the same two fields for each variable
  // and stores an error of 0 where they fail, so the other axis may lack an uncertainty.
  const auto has = [](std::int32_t v) {
    const TVariableInfo* info = MainModule ? MainModule->Variable(v) : nullptr;
    return info != nullptr && info->UncertaintyVar >= 0 && info->Uncertainty != NoValue;
  };
  return has(xKey) || has(yKey);
}

// ---- Scales --------------------------------------------------------------------------------------

std::int32_t IntervalCountRule(Extended min, Extended max, Extended step) {
  // Finds the largest count from 9 down to 3 that divides the number of steps evenly. The number
  // is first multiplied by 10 until it reaches 10, so 4 steps are tested as 40 and give 8
  // intervals; 10 steps give 5 and 12 give 6. A step of 0, a reversed range and a result that is
  // not finite fall back to 5.
  Extended x = step != 0 ? (max - min) / step : 0;
  if (!(x > 0) || !std::isfinite(x)) return 5;
  for (int i = 0; x < 10 && i < MaxSteps; ++i) x *= 10;
  for (int n = 9; n >= 3; --n)
    if (std::fabs(RoundHalfEven(x / n) * static_cast<Extended>(n) - x) < 1E-6L) return n;
  return 5;
}

TScaleProposal ScaleOfRange(Extended min, Extended max, bool log, TNumberFormat format) {
  TScaleProposal p;
  p.Format = format;
  // The limits move below, so the data's own extremes are kept aside to check that the scale still
  // covers them.
  const Extended dMin = min, dMax = max;
  // ScaleMinMax starts its minimum at NoValue, so finding it here means that no cell held a
  // number. NoData is left as it was constructed and is cleared just below for the other cases.
  if (std::fabs(min) == NoValue || min == NoValue) {
    ChooseScaleFormat(p.Format, 4, min);
    p.Digits = 4;
    return p;
  }
  p.NoData = false;
  // The difference is compared as an absolute amount: values lying within 1E-6 of one another
  // count as constant and keep their own limits.
  if (std::fabs(max - min) < 1E-6L) {
    p.Min = min;
    p.Max = max;
    p.IntervalCount = 5;
    ChooseScaleFormat(p.Format, 4, min);
    p.Digits = 4;
    p.Interval = (p.Max - p.Min) / p.IntervalCount;
    return p;
  }
  if (log) {
    p.IntervalCount = 5;
    if (!(min > 0)) min = 1E-6L;
    // Rounds the limits outwards to powers of ten, then lets the four loops correct an overshoot
    // by whole decades. For data from 3 to 500 the first estimate is 1 to 10000; since 10000 is
    // more than 10 times 500 the upper limit drops to 1000, and the scale runs from 1 to 1000.
    const Extended l = DecimalLog(min);
    min = RealPower(10, std::trunc(std::fabs(l) + 0.99L) * (l >= 0 ? 1 : -1) - 1);
    const Extended u = DecimalLog(max) + 1;
    max = RealPower(10, std::trunc(std::fabs(u) + 0.99L) * (u >= 0 ? 1 : -1));
    // The 1E-99 bound ends the descent when the data's minimum is zero or negative, which a
    // positive limit can never reach by dividing.
    for (int i = 0; i < MaxSteps && min > dMin && min > 1E-99L; ++i) min /= 10;
    for (int i = 0; i < MaxSteps && min < dMin / 10; ++i) min *= 10;
    for (int i = 0; i < MaxSteps && max > 10 * dMax; ++i) max /= 10;
    for (int i = 0; i < MaxSteps && max < dMax; ++i) max *= 10;
    p.Min = min;
    p.Max = max;
    p.Digits = 0;
    p.Interval = (max - min) / p.IntervalCount;
    return p;
  }
  const Extended range = max - min;
  Extended step = 1;
  if (range > 0 && range != NoValue && range != Infinity && std::isfinite(range)) {
    // The exponent is cut towards 0, so ranges below 1 start with a step that is at least as large
    // as the range. The two tests then reduce it: a range of 0.15 gets step 0.2, 0.3 gets 0.5, and
    // 0.7 keeps 1.
    const int k = TruncToward0(DecimalLog(range));
    step = IntegerPower(k, 10);
    if (step / 5 > range) step /= 5;
    else if (step / 2 > range) step /= 2;
    // Truncation rounds a negative minimum up, which the loop repairs: with step 10, -3 first
    // becomes 0 and is then lowered to -10. The maximum is handled the same way in the other
    // direction.
    min = std::trunc(min / step) * step;
    for (int i = 0; i < MaxSteps && min > dMin; ++i) min -= step;
    max = std::trunc((max + 0.99L * step) / step) * step;
    for (int i = 0; i < MaxSteps && max < dMax; ++i) max += step;
    p.IntervalCount = IntervalCountRule(min, max, step);
    p.Digits = 3;
    // Takes the decimals from the size of one interval: 20 gives 0, 2 gives 1 and 0.2 gives 2.
    // Ranges whose exponent is 5 or more either way keep 3 digits.
    const int r = RoundHalfEven(DecimalLog((max - min) / p.IntervalCount));
    const int d = r <= 0 ? 1 - r : 0;
    if (std::abs(k) < 5) p.Digits = d;
    // Cuts off end intervals that hold no data. Data from 1 to 13 starts as 0 to 20 with 5
    // intervals, which are split into 10 of 2; the top one goes while the data lies under it,
    // giving 18, 16 and then 14. The low end is treated alike. A count that falls below 5 is
    // doubled, so that finer pieces can still be removed. The result here is 0 to 14 with 7
    // intervals.
    for (int guard = 0; guard < MaxSteps; ++guard) {
      bool changed = false;
      std::int32_t c = p.IntervalCount;
      if (c == 5) c = 10;
      const Extended t = min + (c - 1) * (max - min) / c;
      if (dMax <= t + t * 1E-12L) {
        max = t;
        --c;
        if (c < 5) c *= 2;
        changed = true;
      }
      const Extended u = min + (max - min) / c;
      if (dMin >= u - u * 1E-12L) {
        min = u;
        --c;
        if (c < 5) c *= 2;
        changed = true;
      }
      p.IntervalCount = c;
      if (!changed || c < 1) break;
    }
    // With no decimals the label of a minimum such as 0.5 would show a whole number, so one digit
    // is added.
    if (p.Digits == 0 && std::fabs(RoundHalfEven(min) - min) > 0.01L) p.Digits = 1;
    p.IntervalCount = IntervalCountRule(min, max, step);
  } else {
    // An infinite range keeps the data values; 5 intervals.
    p.IntervalCount = 5;
  }
  p.Min = min;
  p.Max = max;
  p.Interval = (max - min) / p.IntervalCount;
  return p;
}

TScaleProposal ScaleMinMax(std::int32_t kind, const std::vector<std::int32_t>& positions, bool log) {
  // The extremes start reversed, so the first number found replaces both. If none is found the
  // minimum is still NoValue, which ScaleOfRange reads as no data.
  Extended min = NoValue, max = -NoValue;
  TNumberFormat format;
  bool first = true;
  for (std::int32_t position : positions) {
    const TTableColumn* c = ColumnAt(kind, position);
    if (c == nullptr) continue;
    // The first column that exists supplies the number format for the whole scale, even when the
    // later ones use another.
    if (first) {
      format = ColumnFormat(kind, *c);
      first = false;
    }
    for (std::int32_t row = 1; row <= Rows(kind); ++row) {
      const Extended v = c->Cell(row);
      if (v == NoValue) continue;
      if (v < min) min = v;
      if (v > max) max = v;
    }
  }
  if (format.Style == StyleAutomatic) ChooseAutoFormat(format, 4, max);
  return ScaleOfRange(min, max, log, format);
}

// ---- Texts ---------------------------------------------------------------------------------------

std::string UnitsMarkup(const std::string& units) {
  std::string out;
  bool open = false;
  for (char ch : units) {
    if (ch == '^' || ch == '_') {
      out += ch == '^' ? "\\u" : "\\d";
      open = true;
      continue;
    }
    if (open && std::string_view(" */-[]").find(ch) != std::string_view::npos) {
      out += '\\';
      open = false;
    }
    out += ch;
  }
  if (out.size() > 255) out.resize(255);
  return out;
}

std::string FixedVarName(const std::string& name) {
  if (Preferences.Byte(TPreferences::OffDisplaySubscripts) == 0) return name;
  bool greek = false;
  std::string n = FormatVariableName(name, 255, greek);
  if (greek) n = "\\s" + n + "\\";
  if (const std::size_t at = n.find("_@"); at != std::string::npos) n.replace(at, 2, "\\n");
  return n;
}

std::string ColorNameOfIndex(std::int32_t index) {
  static const char* const names[] = {"Black", "Blue", "Red",  "Green", "Purple", "Maroon", "Yellow", "Lime", "Olive",
                                      "Aqua",  "Gray", "Fuchsia", "Navy", "Teal", "Silver", "ltGray", "White"};
  // Index 0 and anything outside 1 to 16 give Black, so the table is not read past its end.
  return index >= 1 && index <= 16 ? names[index] : "Black";
}

// ---- The state ------------------------------------------------------------------------------------

void ReadExistingScales(TPlotSetupState& s, TPlotRecord& plot) {
  s.X2Exists = s.Y2Exists = false;
  const auto styleOf = [](std::uint8_t style) -> std::uint8_t { return style == 0 || style == 1 ? style : 3; };
  for (TPlotCurve& c : plot.Curves) {
    const std::size_t xs = c.XAxis == 2 ? 2 : 1;
    // Curves on the second scale must agree on it: the first one fills slot 2, and later ones are
    // overwritten with that slot, so this call changes the plot as well as the state. Slot 1 works
    // differently and ends up with the values of the last curve on the first scale.
    if (xs == 2 && s.X2Exists) {
      c.XMin = s.XSlotMin[2];
      c.XMax = s.XSlotMax[2];
      c.XInterval = s.XSlotInterval[2];
      c.XIntervalCount = S16(s.XSlotCount[2]);
      c.XLog = s.XSlotLog[2];
      c.XDigits = s.XSlotFormat[2].Digits;
    } else {
      if (xs == 2) s.X2Exists = true;
      s.XSlotMin[xs] = c.XMin;
      s.XSlotMax[xs] = c.XMax;
      s.XSlotInterval[xs] = c.XInterval;
      s.XSlotCount[xs] = c.XIntervalCount;
      s.XSlotLog[xs] = c.XLog != 0;
      s.XSlotFormat[xs] = TNumberFormat{styleOf(c.XStyle), c.XDigits};
    }
    const std::size_t ys = c.YAxis == 2 ? 2 : 1;
    if (ys == 2 && s.Y2Exists) {
      c.YMin = s.YSlotMin[2];
      c.YMax = s.YSlotMax[2];
      c.YInterval = s.YSlotInterval[2];
      c.YIntervalCount = S16(s.YSlotCount[2]);
      c.YLog = s.YSlotLog[2];
      c.YDigits = s.YSlotFormat[2].Digits;
    } else {
      if (ys == 2) s.Y2Exists = true;
      s.YSlotMin[ys] = c.YMin;
      s.YSlotMax[ys] = c.YMax;
      s.YSlotInterval[ys] = c.YInterval;
      s.YSlotCount[ys] = c.YIntervalCount;
      s.YSlotLog[ys] = c.YLog != 0;
      s.YSlotFormat[ys] = TNumberFormat{styleOf(c.YStyle), c.YDigits};
    }
  }
  s.NextCurveNumber = static_cast<std::int32_t>(plot.Curves.size()) + 1;
}

// ---- The curve -------------------------------------------------------------------------------------

bool NewPlotLine(TPlotSetupState& s, TPlotRecord& plot) {
  // Works on a copy, so the changes made below for string columns, such as switching off the
  // logarithm, do not reach the template used for the next y column.
  TPlotCurve c = s.Template;
  c.XValues.clear();
  c.YValues.clear();
  c.XErrors.clear();
  c.YErrors.clear();
  if (!s.Overlay) c.CurveNumber = 1;
  c.TableNumber = 0;
  c.ZName.clear();
  c.ColorName.clear();
  c.Reserved330 = {};
  c.Reserved232 = c.Reserved234 = -1;
  c.AllRows = 0;
  c.Reserved189 = {};
  c.Reserved236 = {};
  c.CurveMark = -999;
  // Both ends count, so rows 3 to 7 give 5 points. The upper bound is what the 16-bit point count
  // can hold.
  const std::int32_t count = c.LastRow - c.FirstRow + 1;
  if (count < 1 || count > 32767) {
    // An empty or reversed range: the OK step refuses it first, so only a driven setup gets here.
    ShowRowMessage(msg::MissingDataRow, c.FirstRow - s.RowOffset);
    return false;
  }
  c.PointCount = S16(count);
  const TTableForm* form = TableForm(s.TableKind);
  const TTableColumn* stringColumn[2] = {nullptr, nullptr};
  for (int k = 1; k <= 2; ++k) {
    const bool x = k == 1;
    const std::int32_t key = x ? c.XColumn : c.YColumn;
    const TTableColumn* column = ColumnOfKey(s.TableKind, key);
    if (form != nullptr && (s.TableKind == TableParametric || s.TableKind == TableLookup)) {
      c.TableNumber = form->TabIndex + 1;
    } else if (s.TableKind == TableIntegral) {
      const TTableColumn* first = FirstColumnOf(TableIntegral);
      c.TableNumber = first != nullptr && !first->RunSnapshots.empty() && form != nullptr ? form->TabIndex + 1 : 1;
    }
    if (column == nullptr) {
      ShowMessageBox(MessageTextOf(msg::ErrorReportErrorPellworth), MsgWarnOKCancel, true);
      return false;
    }
    const bool isString = ColumnIsString(s.TableKind, *column);
    // Strings have no numeric value, so the row number is plotted in their place, on a scale with
    // half a row of margin at both ends: rows 1 to 4 give 0.5 to 4.5 in steps of 1. This must stay
    // ahead of the line that reads the log flag, or the row numbers would be checked for a log
    // scale.
    if (isString) {
      (x ? c.XLog : c.YLog) = 0;
      (x ? c.XStyle : c.YStyle) = StyleHidden;
      (x ? c.XMin : c.YMin) = c.FirstRow - 0.5L;
      (x ? c.XMax : c.YMax) = c.LastRow + 0.5L;
      (x ? c.XMinorTicks : c.YMinorTicks) = 0;
      (x ? c.XInterval : c.YInterval) = 1.0L;
      stringColumn[k - 1] = column;
    }
    auto& values = x ? c.XValues : c.YValues;
    auto& errors = x ? c.XErrors : c.YErrors;
    const bool withErrors = (x ? c.XErrorBars : c.YErrorBars) != 0;
    const bool log = (x ? c.XLog : c.YLog) != 0;
    values.reserve(static_cast<std::size_t>(count));
    const TVariableInfo* v = s.TableKind == TableParametric && MainModule ? MainModule->Variable(column->VarNo) : nullptr;
    for (std::int32_t row = c.FirstRow; row <= c.LastRow; ++row) {
      const Extended value = isString ? static_cast<Extended>(row) : column->Cell(row);
      // One missing cell refuses the whole curve; no gap is stored, so a value's place in the list
      // stays equal to its row less the first row.
      if (value == NoValue) {
        ShowRowMessage(msg::MissingDataRow, row - s.RowOffset);
        return false;
      }
      if (log && !(value > 0)) {
        ShowRowMessage(msg::LogZeroNegativeNumber, row - s.RowOffset);
        return false;
      }
      values.push_back(value);
      if (withErrors) {
        Extended e = 0;
        // An error is pushed for each row once the bars are on, 0 where there is no uncertainty,
        // so the errors stay in step with the values. Uncertainty variable 0 means a separate
        // figure for each row, looked up by table row; otherwise the variable's single figure
        // serves for all rows.
        if (s.TableKind == TableParametric && v != nullptr && v->UncertaintyVar >= 0 && v->Uncertainty != NoValue) {
          if (v->UncertaintyVar == 0) {
            const auto& u = form != nullptr ? form->TableUncertainties : std::vector<Extended>{};
            e = static_cast<std::size_t>(row) < u.size() && u[static_cast<std::size_t>(row)] != NoValue ? u[static_cast<std::size_t>(row)] : 0;
          } else {
            e = v->Uncertainty;
          }
          // A relative uncertainty is a share of the value: 0.1 at a value of 50 gives an error of
          // 5.
          if (v->RelativeUncertainty != 0) e *= value;
        }
        errors.push_back(e);
      }
    }
  }
  s.XStringColumn = stringColumn[0];
  // Linked into the plot only now that every row was read, so a failure leaves no part of it behind.
  if (s.Overlay) {
    plot.Curves.push_back(std::move(c));
  } else {
    plot.Curves.clear();
    c.CurveNumber = 1;
    plot.Curves.push_back(std::move(c));
  }
  TPlotCurve& curve = plot.Curves.back();
  const TIntRect r = FrameOf(plot);
  const std::int16_t xFont = PlotFontWord(9), yFont = PlotFontWord(10);
  // A title is added for the plot's first curve and for the first curve on the second scale.
  // X2Exists must therefore still hold the state from before this curve, which is why PlotSetupOK
  // sets it after this method returns.
  if (curve.CurveNumber == 1 || (curve.XAxis == 2 && !s.X2Exists)) {
    const std::string text = TitleName(curve.XName) + "  \\" + TitleUnits(s, curve.XColumn, s.XUnits);
    NewText(plot, text, 0, 0, xFont, S16(PlotFontSize(13) * 5 / 4), 1, 0, 0);
    s.XTitleItem = static_cast<int>(plot.TextItems.size()) - 1;
    TPlotTextItem& item = plot.TextItems.back();
    std::int32_t top = 0;
    if (curve.XAxis == 2) {
      top = r.Top - ScreenLineHeight * 9 / 5;
      item.TitleOf = 4;
      auto& st = plot.Settings;
      st.LabelColor[0] = st.LabelColor[1];
      st.LabelStyle[0] = st.LabelStyle[1];
      st.LabelFont[0] = st.LabelFont[1];
      st.LabelSize[0] = st.LabelSize[1];
    } else {
      // Below the tick labels: they end 8/7 of 1.2 label heights below the frame (the plot's drawing),
      // a label height being taken as 1.2 times the font's size in pixels at 96 dpi.
      const std::int32_t labelPixels = (std::max<std::int32_t>(plot.Settings.LabelSize[1], 1) * 96 + 71) / 72;
      const std::int32_t labelBand = (labelPixels * 12 * 12 * 8 + 699) / 700;
      top = r.Bottom + std::max<std::int32_t>(ScreenLineHeight * 6 / 5, labelBand + 4);
      item.TitleOf = 1;
    }
    const std::int32_t left = (r.Left + r.Right + 1) / 2 - NameDisplayWidth(text) / 2;
    // The 999 stands for a size not yet known; LayoutText puts the measured size there, so the
    // place set here rests on an estimated width.
    SetPackedRect(item.Bounds, left, top, 999, 999);
    item.Saved = item.Bounds;
    // A title above the frame may come too near the window's top edge. The plot is moved down by
    // what is lacking: a top of 12 moves it by 18.
    if (curve.XAxis == 2 && top < 30) MovePlot(plot, 0, 30 - top);
  }
  if (curve.CurveNumber == 1 || (curve.YAxis == 2 && !s.Y2Exists)) {
    const std::string text = TitleName(curve.YName) + "  " + TitleUnits(s, curve.YColumn, s.YUnits);
    if (curve.YAxis == 2) {
      auto& st = plot.Settings;
      st.LabelColor[3] = st.LabelColor[2];
      st.LabelStyle[3] = st.LabelStyle[2];
      st.LabelFont[3] = st.LabelFont[2];
      st.LabelSize[3] = st.LabelSize[2];
    }
    NewText(plot, text, 1, 0, yFont, S16(PlotFontSize(14) * 5 / 4), 1, 0, 0);
    TPlotTextItem& item = plot.TextItems.back();
    // Both ends are measured because the minimum can have the longer label, for example when it is
    // negative.
    const std::int32_t w = std::max(TickLabelWidth(curve, curve.YMax), TickLabelWidth(curve, curve.YMin));
    std::int32_t left = 0;
    if (curve.YAxis == 2) {
      left = r.Right + w - 5;
      item.TitleOf = 3;
    } else {
      left = r.Left - w - ScreenLineHeight;
      item.TitleOf = 2;
    }
    left = std::max(left, 5);
    // The title runs upright, so its text width is used as its height when it is centred on the
    // frame.
    const std::int32_t top = (r.Top + r.Bottom) / 2 - NameDisplayWidth(text) / 2;
    SetPackedRect(item.Bounds, left, top, 999, 999);
    item.Saved = item.Bounds;
  }
  return true;
}

void AddLegendItem(TPlotRecord& plot) {
  if (plot.Curves.empty()) return;
  const TPlotCurve& curve = plot.Curves.back();
  // Describes the plot's last curve, so it has to be called straight after that curve was added.
  // The entries are stacked 12 pixels apart by curve number: curve 3 starts 36 pixels below the
  // frame's top.
  NewText(plot, FixedVarName(curve.YName), 0, 0, PlotFontWord(9), S16(PlotFontSize(13) - 1), 0, 0, 1);
  TPlotTextItem& item = plot.TextItems.back();
  const TIntRect f = FrameOf(plot);
  SetPackedRect(item.Bounds, f.Left + 30, f.Top + 12 * curve.CurveNumber, 999, 999);
  item.Saved = item.Bounds;
  item.LegendCurve = curve.CurveNumber;
}

// ---- Macro lines ---------------------------------------------------------------------------------

std::string PlotSetupMacroLine(const TPlotSetupState& s, const TPlotCurve& c, bool overlay) {
  const std::string common = " Table=" + TableNameOf(s.TableKind) + "  X=" + c.XName + "  Y=" + c.YName + "  Rows=" +
                             Num(c.FirstRow) + ".." + Num(c.LastRow) + "  Line=" + Num(c.LineCode) + "  Symbol=" + Num(c.Symbol) +
                             "  Color=";
  // The two commands write the colour differently: an overlay by name, a new plot by number.
  if (overlay) {
    std::string line = "OverlayPlot " + Num(s.PlotNumber) + common + ColorNameOfIndex(c.Color);
    if (c.YAxis != 1) line += "  RIGHT";
    return line;
  }
  return "NewPlot " + common + Num(c.Color);
}

// ---- The OK step ---------------------------------------------------------------------------------

namespace {

bool ReadNumber(const std::string& text, Extended& value, int kind, Extended low) {
  return CheckEditNumber(text, value, kind, low, 0);
}

}  // namespace

TSetupOutcome PlotSetupOK(TPlotSetupState& s, TSetupEntries& e, TPlotRecord& plot) {
  TSetupOutcome out;
  const auto reject = [&out](TSetupField field) {
    out.Accepted = false;
    out.Field = field;
    return out;
  };
  ErrorNumber = 0;
  // s.Overlay turns true after the first curve made here, so the value on entry is kept for the
  // y-label step and for restoring it if that step is refused.
  const bool overlayOnEntry = s.Overlay;
  TPlotCurve& t = s.Template;
  t.TableKind = S16(s.TableKind);
  s.RowOffset = SetupRowOffset(s.TableKind);
  const std::int32_t rows = Rows(s.TableKind);
  // Rows.
  const std::int32_t f = e.FirstRow + s.RowOffset;
  if (f < 1 || f > rows) {
    RateLimitedBeep();
    return reject(TSetupField::FirstRow);
  }
  t.FirstRow = S16(f);
  std::int32_t l = e.LastRow;
  if (l < e.FirstRow) {
    RateLimitedBeep();
    return reject(TSetupField::LastRow);
  }
  // A last row past the table's end is lowered without a message: 50 in a table of 20 rows becomes
  // 20 when the offset is 0.
  if (l > rows - s.RowOffset) l = rows - s.RowOffset;
  // A curve keeps its rows in 16-bit fields: rows past 32767 are refused, never drawn as fewer.
  if (l + s.RowOffset > PlotRowLimit) {
    ShowMessageBox("A plot curve can take rows 1 to " + std::to_string(PlotRowLimit) + " of a table: row " +
                       std::to_string(l) + " is beyond them.  Choose a last row of " +
                       std::to_string(PlotRowLimit - s.RowOffset) + " or less.",
                   MsgError, true);
    return reject(TSetupField::LastRow);
  }
  t.LastRow = S16(l + s.RowOffset);
  // Styles.
  t.SplineFit = e.Spline;
  t.SplineAllowed = e.SplineEnabled;
  t.AutoUpdate = e.AutoUpdate;
  t.LineCode = S16(e.LineItem);
  s.AutoSymbols = s.AutoColors = false;
  if (s.BarPlot) {
    t.Symbol = S16(e.SymbolItem + 16);
  } else if (e.SymbolItem == 22) {
    s.AutoSymbols = true;
    // The symbol of the curve's number, kept among the 15 plot symbols (16 and up are bar fills).
    t.Symbol = S16((s.NextCurveNumber - 1) % 15 + 1);
  } else {
    t.Symbol = S16(e.SymbolItem);
  }
  if (e.ColorItem == 16) {
    s.AutoColors = true;
    t.Color = S16(s.NextCurveNumber - 1);
  } else {
    t.Color = S16(e.ColorItem);
  }
  t.SymbolSize = 6;
  t.SymbolStep = 1;
  // Stays true until the first curve of this call is made. With a right scale in the plot, it
  // makes the first curve load the left scale's limits from slot 1.
  s.FirstCurvePending = true;
  const std::vector<TSetupColumn> columns = SetupColumns(s.TableKind);
  const auto keyOf = [&columns](int item) { return item >= 0 && item < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(item)] : TSetupColumn{}; };
  const bool stringX = e.AxisLabelsShown;
  for (int yItem : e.YItems) {
    // Columns.
    const TSetupColumn xc = keyOf(e.XItem), yc = keyOf(yItem);
    const auto unitsOf = [&](const TSetupColumn& col) -> std::string {
      if (KeyIsVariable(s.TableKind)) {
        const TVariableInfo* v = MainModule ? MainModule->Variable(col.Key) : nullptr;
        return v != nullptr ? v->Units : std::string();
      }
      const TTableColumn* c = ColumnOfKey(s.TableKind, col.Key);
      if (c == nullptr) return {};
      // Units in a column header follow the first carriage return; a header without one has no
      // units.
      const std::size_t cr = c->Header.find('\r');
      return cr == std::string::npos ? std::string() : c->Header.substr(cr + 1);
    };
    t.XColumn = S16(xc.Key);
    t.YColumn = S16(yc.Key);
    s.XUnits = unitsOf(xc);
    s.YUnits = unitsOf(yc);
    t.XName = xc.Name.substr(0, 30);
    t.YName = yc.Name.substr(0, 30);
    // Formats and flags.
    t.XStyle = e.XStyle == 'E' ? 0 : e.XStyle == 'F' ? 1 : 3;
    t.XDigits = S16(e.XDigits);
    if (!stringX) {
      t.XLog = e.LogX;
      if (!s.Overlay) t.XGrid = e.GridX;
    }
    if (!s.Y2Exists) t.YGrid = e.GridY;
    // X scale.
    if (!stringX) {
      // No choice (-1) and item 0 both mean slot 1, while item 1 means slot 2. The entered limits
      // are used for a new plot or for a second scale that does not exist yet; otherwise the curve
      // takes the limits stored in the slot.
      const std::size_t xs = e.XScaleItem < 0 ? 1 : static_cast<std::size_t>(e.XScaleItem + 1);
      if (!s.Overlay || (xs == 2 && !s.X2Exists)) {
        if (!ReadNumber(e.MinX, t.XMin, 0, 0)) return reject(TSetupField::MinX);
        // The maximum is checked against the minimum just read, so the minimum has to be read
        // first.
        if (!ReadNumber(e.MaxX, t.XMax, 1, t.XMin)) return reject(TSetupField::MaxX);
        s.XSlotMin[xs] = t.XMin;
        s.XSlotMax[xs] = t.XMax;
      } else {
        t.XMin = s.XSlotMin[xs];
        t.XMax = s.XSlotMax[xs];
      }
      if (t.XLog != 0 && !(t.XMin > 0)) {
        RateLimitedBeep();
        return reject(TSetupField::MinX);
      }
      if (t.XLog != 0 && !(t.XMax > 0)) {
        RateLimitedBeep();
        return reject(TSetupField::MaxX);
      }
    }
    // Y scale.
    if (!s.Y2Exists) {
      t.YStyle = e.YStyle == 'A' ? 3 : e.YStyle == 'E' ? 0 : 1;
      t.YDigits = S16(e.YDigits);
      t.YLog = e.LogY;
      if (!ReadNumber(e.MinY, t.YMin, 0, 0)) return reject(TSetupField::MinY);
      if (!ReadNumber(e.MaxY, t.YMax, 1, t.YMin)) return reject(TSetupField::MaxY);
      if (t.YLog != 0 && !(t.YMin > 0)) {
        RateLimitedBeep();
        return reject(TSetupField::MinY);
      }
      if (t.YLog != 0 && !(t.YMax > 0)) {
        RateLimitedBeep();
        return reject(TSetupField::MaxY);
      }
    }
    // Intervals.
    const auto interval = [](const std::string& text, bool enabled, Extended min, Extended max, Extended& value,
                             std::int16_t& count) {
      Extended v = 0;
      // An interval wider than the scale is refused only while its field is enabled. A good one
      // sets the count as well: 0 to 100 by 20 gives 5. On failure the template is left with
      // interval 0 and count 5.
      if (!StrToRealOK(text, v) || !(v > 0) || (enabled && v > max - min)) {
        value = 0;
        count = 5;
        RateLimitedBeep();
        return false;
      }
      value = v;
      count = S16(RoundHalfEven((max - min) / v));
      return true;
    };
    if (!stringX && !interval(e.IntervalX, e.IntervalXEnabled, t.XMin, t.XMax, t.XInterval, t.XIntervalCount))
      return reject(TSetupField::IntervalX);
    if (!s.Y2Exists && !interval(e.IntervalY, e.IntervalYEnabled, t.YMin, t.YMax, t.YInterval, t.YIntervalCount))
      return reject(TSetupField::IntervalY);
    t.XMinorTicks = t.YMinorTicks = 1;
    t.XLogEveryDigit = t.YLogEveryDigit = 0;
    t.XZeroLine = t.YZeroLine = 0;
    ProblemUnchanged = false;
    // Scales of the curve.
    t.YAxis = 1;
    t.XAxis = 1;
    t.ZChoice = 0;
    std::int32_t curveNumber = 1;
    if (s.Overlay) {
      if (e.YScaleItem >= 0) t.YAxis = S16(e.YScaleItem + 1);
      curveNumber = static_cast<std::int32_t>(plot.Curves.size()) + 1;
      if (e.XScaleItem >= 0) t.XAxis = S16(e.XScaleItem + 1);
      if (s.Y2Exists) {
        const bool right = e.YScaleItem == 1;
        e.YScaleItem = 0;
        // Slot 2 is refreshed from the plot itself, because a right scale made by an earlier pass
        // of this loop has not been written to the slots.
        for (const TPlotCurve& c : plot.Curves)
          if (c.YAxis == 2) {
            s.YSlotMin[2] = c.YMin;
            s.YSlotMax[2] = c.YMax;
            s.YSlotCount[2] = c.YIntervalCount;
            s.YSlotLog[2] = c.YLog != 0;
            s.YSlotFormat[2] = TNumberFormat{static_cast<std::uint8_t>(c.YStyle == 0 || c.YStyle == 1 ? c.YStyle : 3), c.YDigits};
            break;
          }
        const std::size_t slot = right ? 2 : 1;
        if (right || s.FirstCurvePending) {
          t.YAxis = S16(slot);
          t.YMin = s.YSlotMin[slot];
          t.YMax = s.YSlotMax[slot];
          t.YInterval = s.YSlotInterval[slot];
          t.YIntervalCount = S16(s.YSlotCount[slot]);
          t.YLog = s.YSlotLog[slot];
        }
      } else if (e.YScaleItem <= 0 && !plot.Curves.empty()) {
        const TPlotCurve& first = plot.Curves.front();
        t.YMin = first.YMin;
        t.YMax = first.YMax;
        t.YInterval = first.YInterval;
        // The later curves of a plot this dialog made share the first curve's whole scale (its interval
        // count included: the stored count of a plot that had no curve yet is 0).
        t.YIntervalCount = S16(s.NewPlot ? first.YIntervalCount : s.YSlotCount[1]);
      }
    }
    // Recorded before s.Overlay changes, so the first curve of a new plot becomes a NewPlot line
    // and the following ones OverlayPlot lines. The copy gets the curve number without touching
    // the template.
    if (RecordingMacro) {
      TPlotCurve recorded = t;
      recorded.CurveNumber = S16(curveNumber);
      RecordMacroLine(PlotSetupMacroLine(s, recorded, s.Overlay));
    }
    t.CurveNumber = S16(curveNumber);
    // Must be set before NewPlotLine, which collects error values only for the axes whose flag is
    // on.
    t.XErrorBars = t.YErrorBars = e.ErrorBars;
    if (!NewPlotLine(s, plot)) return reject(TSetupField::Curve);
    s.FirstCurvePending = false;
    s.Overlay = true;
    const TPlotCurve& made = plot.Curves.back();
    if (made.XAxis == 2) s.X2Exists = true;
    if (made.YAxis == 2) s.Y2Exists = true;
    // Automatic choices go round: colour 15 is followed by 0 and symbol 15 by 1, as the symbols
    // from 16 up are bar fills.
    if (s.AutoColors) t.Color = S16(t.Color >= 15 ? 0 : t.Color + 1);
    if (s.AutoSymbols) t.Symbol = S16(t.Symbol >= 15 ? 1 : t.Symbol + 1);
    t.SymbolSize = 6;
    t.SymbolStep = 1;
    if (e.Legend) AddLegendItem(plot);
  }
  // The y-axis label of a new plot with several y columns.
  if (e.YItems.size() >= 2 && s.NewPlot && !overlayOnEntry) {
    std::string label;
    for (std::size_t i = 0; i < e.YItems.size(); ++i) {
      if (i > 0) label += ",  ";
      label += keyOf(e.YItems[i]).Name;
    }
    if (!e.AskYLabel || !e.AskYLabel(label)) {
      s.Overlay = overlayOnEntry;
      return reject(TSetupField::YLabel);
    }
    for (TPlotTextItem& item : plot.TextItems)
      if (item.TitleOf == 2) {
        item.Text = label.substr(0, 255);
        const TIntRect fr = FrameOf(plot);
        // The new text has another length, so the title is centred again on the frame; its left
        // edge is kept.
        const std::int32_t top = (fr.Top + fr.Bottom) / 2 - NameDisplayWidth(item.Text) / 2;
        SetPackedRect(item.Bounds, item.Bounds.Left, top, 999, 999);
        break;
      }
  }
  // Labels of an x column of strings.
  if (stringX && !plot.Curves.empty()) {
    TPlotCurve& last = plot.Curves.back();
    last.XAxis = 1;
    last.YAxis = 1;
    if (s.XStringColumn != nullptr) {
      const TIntRect fr = FrameOf(plot);
      const auto text = [&](std::int32_t row) {
        // A string cell holds the index of its text in StringValues.
        std::string label;
        GetStringValue(std::lround(static_cast<double>(s.XStringColumn->Cell(row))), label);
        return label;
      };
      const auto width = [&](const std::string& label) { return e.LabelWidth ? e.LabelWidth(label) : NameDisplayWidth(label); };
      std::int32_t per = 0;
      // Estimates the room one label takes along the axis: the widest text plus a character when
      // it lies flat, or one and a half characters when it is turned, whatever its length.
      if (e.LabelOrientation == 0) {
        for (std::int32_t row = last.FirstRow; row <= last.LastRow; ++row)
          if (s.XStringColumn->Cell(row) != NoValue) per = std::max(per, width(text(row)));
        per += ScreenCharWidth;
      } else {
        per = ScreenCharWidth * 3 / 2;
      }
      const std::int32_t span = std::max(fr.Right - fr.Left, 1);
      // Compares the room needed with the frame's width: 10 labels of 80 pixels on a frame of 400
      // give 2, proposed as the number of rows to skip. Below 1 they all fit and nothing is asked.
      // A negative answer, or no callback to ask, refuses the entries.
      int skip = per * (last.LastRow - last.FirstRow + 1) / span;
      if (skip >= 1) {
        skip = e.AskLabelSkip ? e.AskLabelSkip(skip) : -1;
        if (skip < 0) return reject(TSetupField::Labels);
        // With 2 rows skipped the major ticks are 3 rows apart, with 2 minor ticks for the rows
        // between.
        last.XIntervalCount = S16(skip + 1);
        last.XInterval = skip + 1;
        last.XMinorTicks = S16(skip);
      }
      skip = std::max(skip, 0);
      const bool upper = e.XScaleItem >= 0;
      std::int32_t lowest = ScreenCharWidth + 4;
      const std::int32_t n = std::max<std::int32_t>(last.PointCount, 1);
      for (std::int32_t row = last.FirstRow; row <= last.LastRow; ++row) {
        const std::int32_t k = row - last.FirstRow;
        // Labels the last row of each group, so skipping 2 labels the third, sixth and ninth rows.
        // Rows without a string get no label.
        if (k % (skip + 1) != skip || s.XStringColumn->Cell(row) == NoValue) continue;
        const std::string label = text(row);
        const std::int32_t w = width(label);
        const std::uint8_t o = e.LabelOrientation == 1 ? 1 : e.LabelOrientation == 2 ? 2 : 0;
        NewText(plot, label, o, 0, S16(e.LabelFont), S16(e.LabelSize), S16(e.LabelStyle), 0, 0);
        TPlotTextItem& item = plot.TextItems.back();
        item.Angle = o == 2 ? 45 : 0;
        // Centres the label on its row's share of the frame: with 4 rows on a frame from 100 to
        // 500 the first centre is 150. This matches the half-row margins that NewPlotLine gave the
        // scale.
        const double c = fr.Left + (fr.Right - fr.Left) * (k + 0.5) / n;
        const double cos45 = std::cos(0.7853981633975);
        double left = 0, top = 0;
        if (!upper) {
          top = fr.Bottom + ScreenLineHeight / 5;
          if (o == 0) {
            left = c - w / 2.0;
          } else if (o == 1) {
            left = c - ScreenLineHeight / 2.0;
            top += ScreenLineHeight / 4;
            lowest = std::max<std::int32_t>(lowest, static_cast<std::int32_t>(std::lround(top)) + w + 6);
          } else {
            // At 45 degrees a text of width 100 spans about 71 pixels both ways, so its start
            // moves that far left and down and its end meets the tick.
            left = c - cos45 * w;
            top += std::lround(cos45 * w);
            lowest = std::max<std::int32_t>(lowest, static_cast<std::int32_t>(std::lround(top)) + 6);
          }
        } else {
          top = fr.Top - ScreenLineHeight * 3 / 4;
          left = c - (o == 0 ? w / 2.0 : ScreenLineHeight / 2.0);
          if (o == 1) top -= ScreenLineHeight / 2;
        }
        SetPackedRect(item.Bounds, static_cast<std::int32_t>(std::lround(left)), static_cast<std::int32_t>(std::lround(top)), 999, 999);
        item.Saved = item.Bounds;
        if (!upper && s.XTitleItem >= 0 && s.XTitleItem < static_cast<int>(plot.TextItems.size())) {
          TPlotTextItem& title = plot.TextItems[static_cast<std::size_t>(s.XTitleItem)];
          // Turned labels reach further down than the title's first place, so the title is pushed
          // below the lowest one found so far. Its right edge stays 999, so the size is still
          // measured when it is drawn.
          if (title.Bounds.Top < lowest) {
            const std::int32_t dy = lowest - title.Bounds.Top;
            title.Bounds.Top = S16(title.Bounds.Top + dy);
            title.Bounds.Bottom = S16(title.Bounds.Bottom + dy);
          }
        }
      }
    }
  }
  plot.Caption = e.Title.substr(0, 80);
  ProblemUnchanged = false;
  out.Accepted = true;
  return out;
}

}  // namespace qor::plots
