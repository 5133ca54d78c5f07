// The plot section of problem files: every plot of the Plot window with its curves and their values,
// error bars, text items, drawing objects and settings, in the current form, the 5.182 form and the
// forms of older versions, which the reader converts.

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/diagnostics.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/plot_records.h"
#include "core/services.h"
#include "files/plot_section.h"
#include "files/problem_file.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Versions at which the layout changes: a file of at least the given version has the feature, an
// older one is read by the earlier rule. The writer's old form has to agree with what the reader
// expects below 5.5.
constexpr double TypedPlotCountFrom = 3.9;
constexpr double SizeWordsFrom = 5.5;
constexpr double CurvesFrom = 3.0;
constexpr double ObjectsFrom = 4.015;
constexpr double ExtendedValuesFrom = 3.91;

// ---- Record images ------------------------------------------------------------------------------

void PutU8(std::uint8_t* p, std::size_t at, std::uint8_t v) { p[at] = v; }
// Copied byte by byte because the fields are packed: offsets such as 109 and 95 are not multiples
// of four.
void PutFloat(std::uint8_t* p, std::size_t at, float v) { std::memcpy(p + at, &v, 4); }
float GetFloat(const std::uint8_t* p, std::size_t at) {
  float v;
  std::memcpy(&v, p + at, 4);
  return v;
}
// N comes from the array's type, so the number of bytes copied follows the field's declaration.
// Lengthening such an array would overwrite the field at the next offset, and PutBytes and
// GetBytes would do so alike.
template <std::size_t N>
void PutBytes(std::uint8_t* p, std::size_t at, const std::array<std::uint8_t, N>& a) {
  std::memcpy(p + at, a.data(), N);
}
template <std::size_t N>
void GetBytes(const std::uint8_t* p, std::size_t at, std::array<std::uint8_t, N>& a) {
  std::memcpy(a.data(), p + at, N);
}

// The curve image. The value references are written as 0 except the error-value references, which
// are 1 exactly when the curve has those error values (the reader tests them).
void PutCurve(const TPlotCurve& c, std::uint8_t* p) {
  // Clears the bytes that no field below covers, such as 2 to 9 and 180 to 183. WritePlot passes
  // an uninitialised buffer, so without this they would carry stray memory into the file.
  std::memset(p, 0, PlotCurveBytes);
  PutI16(p, 0, c.PointCount);
  PutU8(p, 10, c.Kind);
  PutU8(p, 11, c.SplineFit);
  PutU8(p, 12, c.XLog);
  PutU8(p, 13, c.YLog);
  PutU8(p, 14, c.XGrid);
  PutU8(p, 15, c.YGrid);
  PutExt(p, 16, c.XMin);
  PutExt(p, 26, c.YMin);
  PutExt(p, 36, c.XMax);
  PutExt(p, 46, c.YMax);
  PutI16(p, 56, c.FirstRow);
  PutI16(p, 58, c.LastRow);
  PutI16(p, 60, c.XColumn);
  PutI16(p, 62, c.YColumn);
  PutI16(p, 64, c.XIntervalCount);
  PutI16(p, 66, c.YIntervalCount);
  // A name takes a length byte and 30 characters, 31 bytes in all: 68 + 31 = 99 is where YName
  // starts, and 99 + 31 = 130 is where the curve mark starts.
  PutShortString(p, 68, c.XName, 30);
  PutShortString(p, 99, c.YName, 30);
  WriteReal48(c.CurveMark, p + 130);
  PutU8(p, 136, c.SplineAllowed);
  PutU8(p, 137, c.XLogEveryDigit);
  PutU8(p, 138, c.YLogEveryDigit);
  PutU8(p, 139, c.XErrorBars);
  PutU8(p, 140, c.YErrorBars);
  PutI32(p, 141, c.XErrors.empty() ? 0 : 1);
  PutI32(p, 145, c.YErrors.empty() ? 0 : 1);
  PutI16(p, 149, c.TableKind);
  PutI16(p, 151, c.YAxis);
  PutI16(p, 153, c.CurveNumber);
  PutI16(p, 155, c.XDigits);
  PutI16(p, 157, c.YDigits);
  PutU8(p, 159, c.XStyle);
  PutU8(p, 160, c.YStyle);
  PutI16(p, 161, c.XMinorTicks);
  PutI16(p, 163, c.YMinorTicks);
  PutI16(p, 165, c.SymbolSize);
  PutI16(p, 167, c.SymbolStep);
  PutI16(p, 169, c.LineCode);
  PutI16(p, 171, c.Symbol);
  PutI16(p, 173, c.Color);
  PutU8(p, 175, c.AutoUpdate);
  PutI16(p, 176, c.XZeroLine);
  PutI16(p, 178, c.YZeroLine);
  PutI32(p, 184, c.TableNumber);
  PutU8(p, 188, c.AllRows);
  PutBytes(p, 189, c.Reserved189);
  PutI16(p, 208, c.XAxis);
  PutI16(p, 210, c.ZChoice);
  PutExt(p, 212, c.XInterval);
  PutExt(p, 222, c.YInterval);
  PutI16(p, 232, c.Reserved232);
  PutI16(p, 234, c.Reserved234);
  for (std::size_t i = 0; i < 8; ++i) PutI32(p, 236 + 4 * i, c.Reserved236[i]);
  PutShortString(p, 268, c.ZName, 30);
  PutShortString(p, 299, c.ColorName, 30);
  PutBytes(p, 330, c.Reserved330);
  PutBytes(p, 361, c.Reserved361);
}

// Reads a curve image (padded with zeros to 524 bytes); xRef and yRef are the stored error-value
// references.
void GetCurve(const std::uint8_t* p, TPlotCurve& c, std::int32_t& xRef, std::int32_t& yRef) {
  c.PointCount = GetI16(p, 0);
  c.Kind = p[10];
  c.SplineFit = p[11];
  c.XLog = p[12];
  c.YLog = p[13];
  c.XGrid = p[14];
  c.YGrid = p[15];
  c.XMin = GetExt(p, 16);
  c.YMin = GetExt(p, 26);
  c.XMax = GetExt(p, 36);
  c.YMax = GetExt(p, 46);
  c.FirstRow = GetI16(p, 56);
  c.LastRow = GetI16(p, 58);
  c.XColumn = GetI16(p, 60);
  c.YColumn = GetI16(p, 62);
  c.XIntervalCount = GetI16(p, 64);
  c.YIntervalCount = GetI16(p, 66);
  c.XName = GetShortString(p, 68, 30);
  c.YName = GetShortString(p, 99, 30);
  c.CurveMark = ReadReal48(p + 130);
  c.SplineAllowed = p[136];
  c.XLogEveryDigit = p[137];
  c.YLogEveryDigit = p[138];
  c.XErrorBars = p[139];
  c.YErrorBars = p[140];
  // The references go back to the caller instead of into the curve: ReadPlot needs them to decide
  // whether an error-bar record follows and which of its values to keep.
  xRef = GetI32(p, 141);
  yRef = GetI32(p, 145);
  c.TableKind = GetI16(p, 149);
  c.YAxis = GetI16(p, 151);
  c.CurveNumber = GetI16(p, 153);
  c.XDigits = GetI16(p, 155);
  c.YDigits = GetI16(p, 157);
  c.XStyle = p[159];
  c.YStyle = p[160];
  c.XMinorTicks = GetI16(p, 161);
  c.YMinorTicks = GetI16(p, 163);
  c.SymbolSize = GetI16(p, 165);
  c.SymbolStep = GetI16(p, 167);
  c.LineCode = GetI16(p, 169);
  c.Symbol = GetI16(p, 171);
  c.Color = GetI16(p, 173);
  c.AutoUpdate = p[175];
  c.XZeroLine = GetI16(p, 176);
  c.YZeroLine = GetI16(p, 178);
  c.TableNumber = GetI32(p, 184);
  c.AllRows = p[188];
  GetBytes(p, 189, c.Reserved189);
  c.XAxis = GetI16(p, 208);
  c.ZChoice = GetI16(p, 210);
  c.XInterval = GetExt(p, 212);
  c.YInterval = GetExt(p, 222);
  c.Reserved232 = GetI16(p, 232);
  c.Reserved234 = GetI16(p, 234);
  for (std::size_t i = 0; i < 8; ++i) c.Reserved236[i] = GetI32(p, 236 + 4 * i);
  c.ZName = GetShortString(p, 268, 30);
  c.ColorName = GetShortString(p, 299, 30);
  GetBytes(p, 330, c.Reserved330);
  GetBytes(p, 361, c.Reserved361);
}

// Writes one piece of an item's text together with all the item's other fields. The piece and its
// length byte must end before offset 81, where the bounds start. Selected is not stored; its place
// stays zero.
void PutTextItem(const TPlotTextItem& t, const std::string& piece, bool continued, std::uint8_t* p) {
  std::memset(p, 0, PlotTextItemBytes);
  PutShortString(p, 0, piece, TextPieceLength);
  PutRect(p, 81, t.Bounds);
  PutRect(p, 93, t.Saved);
  PutI16(p, 101, t.LegendCurve);
  PutI16(p, 103, t.Color);
  PutI16(p, 105, t.Size);
  PutI16(p, 107, t.Font);
  PutFloat(p, 109, t.Visibility);
  PutI16(p, 113, t.Style);
  PutU8(p, 115, t.Opaque);
  PutU8(p, 116, t.Framed);
  PutU8(p, 117, t.Orientation);
  PutI16(p, 118, t.Angle);
  PutU8(p, 121, t.Reserved121);
  // Set for the second and later pieces of a long text; ReadPlot then adds the piece to the item
  // before it and ignores the piece's other fields.
  PutU8(p, 122, continued ? 1 : 0);
  PutBytes(p, 123, t.Reserved123);
  PutU8(p, 127, t.ShowName);
  PutU8(p, 128, t.ShowUnits);
  PutU8(p, 129, t.LiveValue);
  PutI16(p, 130, t.Variable);
  PutI16(p, 132, t.TitleOf);
  PutI16(p, 134, t.Reserved134);
  for (std::size_t i = 0; i < 4; ++i) PutI32(p, 136 + 4 * i, t.Reserved136[i]);
}

// Reads a text item image (padded to 152 bytes); the run-time state fields come back cleared.
void GetTextItem(const std::uint8_t* p, TPlotTextItem& t, bool& continued) {
  t.Text = GetShortString(p, 0, TextPieceLength);
  t.Bounds = GetRect(p, 81);
  t.Saved = GetRect(p, 93);
  t.LegendCurve = GetI16(p, 101);
  t.Color = GetI16(p, 103);
  t.Size = GetI16(p, 105);
  t.Font = GetI16(p, 107);
  t.Visibility = GetFloat(p, 109);
  t.Style = GetI16(p, 113);
  t.Opaque = p[115];
  t.Framed = p[116];
  t.Orientation = p[117];
  t.Angle = GetI16(p, 118);
  t.Selected = 0;
  t.Reserved121 = 0;
  continued = p[122] != 0;
  GetBytes(p, 123, t.Reserved123);
  t.ShowName = p[127];
  t.ShowUnits = p[128];
  t.LiveValue = p[129];
  t.Variable = GetI16(p, 130);
  t.TitleOf = GetI16(p, 132);
  t.Reserved134 = GetI16(p, 134);
  for (std::size_t i = 0; i < 4; ++i) t.Reserved136[i] = GetI32(p, 136 + 4 * i);
}

// Makes the fixed part of an object only. The picture's bytes are not in it, so whoever writes the
// record has to write them separately, as WritePlot does for kind 3.
void PutObject(const TObjectItem& o, std::uint8_t* p) {
  std::memset(p, 0, PlotObjectBytes);
  PutU8(p, 0, o.Kind);
  PutI16(p, 1, o.LineType);
  PutI16(p, 3, o.OldLineColor);
  PutRect(p, 5, o.Bounds);
  PutI32(p, 13, static_cast<std::int32_t>(o.LineColor));
  PutI32(p, 17, static_cast<std::int32_t>(o.FillColor));
  PutBytes(p, 21, o.Reserved21);
  PutU8(p, 53, o.ArrowType);
  PutU8(p, 54, o.Selected);
  PutU8(p, 55, o.Locked);
  PutU8(p, 56, o.SingleHead);
  PutI16(p, 57, o.Level);
  PutI16(p, 59, o.ArrowSize);
  PutI16(p, 61, o.Reserved61);
  PutI16(p, 63, o.OldFillColor);
  PutU8(p, 65, o.FillStyle);
  PutU8(p, 66, o.Reserved66);
  PutRect(p, 67, o.Saved);
  PutBytes(p, 75, o.Reserved75);
  PutU8(p, 77, o.Transparent);
  PutU8(p, 78, o.FillWindow);
  PutBytes(p, 79, o.Reserved79);
  PutFloat(p, 95, o.Scale);
  PutI32(p, 103, o.Reserved103);
  // GetObject does not read this length back; ReadPlot takes the one stored between the record and
  // the picture's bytes.
  PutI32(p, 107, static_cast<std::int32_t>(o.Picture.size()));
}

void GetObject(const std::uint8_t* p, TObjectItem& o) {
  o.Kind = p[0];
  o.LineType = GetI16(p, 1);
  o.OldLineColor = GetI16(p, 3);
  o.Bounds = GetRect(p, 5);
  o.LineColor = static_cast<std::uint32_t>(GetI32(p, 13));
  o.FillColor = static_cast<std::uint32_t>(GetI32(p, 17));
  GetBytes(p, 21, o.Reserved21);
  o.ArrowType = p[53];
  o.Selected = p[54];
  o.Locked = p[55];
  o.SingleHead = p[56];
  o.Level = GetI16(p, 57);
  o.ArrowSize = GetI16(p, 59);
  o.Reserved61 = GetI16(p, 61);
  o.OldFillColor = GetI16(p, 63);
  o.FillStyle = p[65];
  o.Reserved66 = p[66];
  o.Saved = GetRect(p, 67);
  GetBytes(p, 75, o.Reserved75);
  o.Transparent = p[77];
  o.FillWindow = p[78];
  GetBytes(p, 79, o.Reserved79);
  o.Scale = GetFloat(p, 95);
  o.Reserved103 = GetI32(p, 103);
}

void PutSettings(const TPlotSettings& s, std::uint8_t* p) {
  std::memset(p, 0, PlotSettingsBytes);
  PutRect(p, 0, s.Frame);
  PutI16(p, 8, s.LayoutPixelsPerInchX);
  PutI16(p, 10, s.LayoutPixelsPerInchY);
  PutI16(p, 12, s.PropertySubstance);
  PutBytes(p, 14, s.AutoScale);
  PutI16(p, 18, s.WhiteWindow);
  // Four parallel arrays of four 16-bit values lie one after another from offset 20, so the last
  // size is at 44 + 6 = 50 and ends where AxisColor begins. The offsets stand apart, at 361, near
  // the end of the record.
  for (std::size_t i = 0; i < 4; ++i) {
    PutI16(p, 20 + 2 * i, s.LabelColor[i]);
    PutI16(p, 28 + 2 * i, s.LabelStyle[i]);
    PutI16(p, 36 + 2 * i, s.LabelFont[i]);
    PutI16(p, 44 + 2 * i, s.LabelSize[i]);
    PutI16(p, 361 + 2 * i, s.LabelOffset[i]);
  }
  PutI16(p, 52, s.AxisColor);
  PutU8(p, 54, s.ThickBorder);
  PutI16(p, 55, s.Reserved55);
  PutI16(p, 57, s.MajorTickSize);
  PutI16(p, 59, s.MinorTickSize);
  PutI16(p, 61, s.GridStyle);
  PutI16(p, 63, s.GridColor);
  PutI16(p, 65, s.ToolBarLeft);
  PutI16(p, 67, s.ToolBarTop);
  PutU8(p, 69, s.PropertyUnitFlags);
  PutU8(p, 70, s.Reserved70);
  PutU8(p, 71, s.PrintDescription);
  PutU8(p, 72, s.Reserved72);
  PutU8(p, 77, s.ContourScale);
  PutU8(p, 78, s.ToolBarVisible);
  PutBytes(p, 79, s.Reserved79);
  PutShortString(p, 81, s.Description, 255);
  PutI32(p, 337, s.Reserved337);
  PutBytes(p, 341, s.View3DFlags);
  PutBytes(p, 349, s.Reserved349);
  PutI16(p, 357, s.WindowHeight);
  PutI16(p, 359, s.WindowWidth);
  for (std::size_t i = 0; i < 12; ++i) PutI32(p, 369 + 4 * i, s.View3DPositions[i]);
  PutI32(p, 417, static_cast<std::int32_t>(s.BackColor));
}

void GetSettings(const std::uint8_t* p, TPlotSettings& s) {
  s.Frame = GetRect(p, 0);
  s.LayoutPixelsPerInchX = GetI16(p, 8);
  s.LayoutPixelsPerInchY = GetI16(p, 10);
  s.PropertySubstance = GetI16(p, 12);
  GetBytes(p, 14, s.AutoScale);
  s.WhiteWindow = GetI16(p, 18);
  for (std::size_t i = 0; i < 4; ++i) {
    s.LabelColor[i] = GetI16(p, 20 + 2 * i);
    s.LabelStyle[i] = GetI16(p, 28 + 2 * i);
    s.LabelFont[i] = GetI16(p, 36 + 2 * i);
    s.LabelSize[i] = GetI16(p, 44 + 2 * i);
    s.LabelOffset[i] = GetI16(p, 361 + 2 * i);
  }
  s.AxisColor = GetI16(p, 52);
  s.ThickBorder = p[54];
  s.Reserved55 = GetI16(p, 55);
  s.MajorTickSize = GetI16(p, 57);
  s.MinorTickSize = GetI16(p, 59);
  s.GridStyle = GetI16(p, 61);
  s.GridColor = GetI16(p, 63);
  s.ToolBarLeft = GetI16(p, 65);
  s.ToolBarTop = GetI16(p, 67);
  s.PropertyUnitFlags = p[69];
  s.Reserved70 = p[70];
  s.PrintDescription = p[71];
  s.Reserved72 = p[72];
  s.ContourScale = p[77];
  s.ToolBarVisible = p[78];
  GetBytes(p, 79, s.Reserved79);
  s.Description = GetShortString(p, 81, 255);
  s.Reserved337 = GetI32(p, 337);
  GetBytes(p, 341, s.View3DFlags);
  GetBytes(p, 349, s.Reserved349);
  s.WindowHeight = GetI16(p, 357);
  s.WindowWidth = GetI16(p, 359);
  for (std::size_t i = 0; i < 12; ++i) s.View3DPositions[i] = GetI32(p, 369 + 4 * i);
  s.BackColor = static_cast<std::uint32_t>(GetI32(p, 417));
}

// ---- Writing ------------------------------------------------------------------------------------

// A curve carries an error-bar record exactly when it comes from the Parametric table and holds error
// values; the record stores the error-value references that tell the reader so.
bool HasErrorBarRecord(const TPlotCurve& c) {
  // Either direction alone is enough: a curve with only x errors still gets the record, and
  // WriteValues fills the y part with zeros. The entry count and the writing loop in WritePlot
  // both ask this function, so they agree.
  return c.TableKind == 1 && (!c.XErrors.empty() || !c.YErrors.empty());
}

// The first n values (0 past the end of the array), 10 bytes each, put straight into the buffer.
void WriteValues(TByteWriter& out, const std::vector<Extended>& values, std::size_t n) {
  std::string& bytes = out.Bytes();
  // The old end is remembered as an offset, and the pointer is taken only after the resize,
  // because growing the string can move its bytes.
  const std::size_t at = bytes.size();
  bytes.resize(at + 10 * n);
  auto* p = reinterpret_cast<std::uint8_t*>(bytes.data() + at);
  const std::size_t present = std::min(n, values.size());
  for (std::size_t i = 0; i < present; ++i) std::memcpy(p + 10 * i, &values[i], 10);
  std::memset(p + 10 * present, 0, 10 * (n - present));  // zero bytes are the value 0
}

// Writes the first size bytes of an image. The old form is simply the leading part of the current
// one, so a field beyond the short length is left out of it.
void WriteRecordImage(TByteWriter& out, const std::uint8_t* image, std::size_t size) { out.Raw(image, size); }

// The source table number the writer stores: the number when it still names a table of its kind.
std::int32_t StoredTableNumber(const TPlotCurve& c) {
  if (c.TableKind >= 1 && c.TableKind <= 4) {
    const std::int32_t count = TableCount(c.TableKind);
    // Kind 4 also accepts number 0 but needs its window to exist; the other kinds count from 1.
    // With three tables of kind 1, number 3 is kept and number 5 is stored as 0.
    if (c.TableKind == 4)
      return TableForm(4) != nullptr && c.TableNumber >= 0 && c.TableNumber <= count ? c.TableNumber : 0;
    return c.TableNumber >= 1 && c.TableNumber <= count ? c.TableNumber : 0;
  }
  return 0;
}

// Writes one plot in the order ReadPlot takes it: curves with their values, text records, drawing
// objects, settings. False means the writing has to stop. The plot is not const because a stale
// table number in a curve is corrected in place.
bool WritePlot(TProblemFileWriter& w, TPlotRecord& plot) {
  TByteWriter& out = w.Out;
  const bool old = w.OldForm;
  const std::size_t curveBytes = old ? PlotCurveShortBytes : PlotCurveBytes;
  std::int32_t entries = 0;
  // One curve without points is enough to make the whole plot count as empty. It is then written
  // as a zero entry count and nothing else, and reading it back adds no plot to the list.
  bool empty = plot.Curves.empty();
  for (const TPlotCurve& c : plot.Curves) {
    if (c.PointCount <= 0) empty = true;
    // An error-bar record counts as an entry of its own. Two curves, one of them with error
    // values, give 3 entries, and ReadPlot steps its counter past the extra one in the same way.
    entries += HasErrorBarRecord(c) ? 2 : 1;
  }
  if (empty) entries = 0;
  const std::string name = "the plot " + plot.Caption;
  // The point count is stored in 16 bits, hence the limit of 32767. All curves are checked before
  // the plot's first byte is written, so a refusal here does not leave half a plot behind.
  for (const TPlotCurve& c : plot.Curves)
    if (c.XValues.size() > 32767 || c.PointCount < 0) return w.RefuseSize(name, c.XValues.size(), "points", 32767);
  if (!w.Count16(static_cast<std::size_t>(entries), name, "curves")) return false;
  if (entries == 0) return w.FlushIfLarge();
  std::uint8_t image[PlotCurveBytes];
  for (TPlotCurve& c : plot.Curves) {
    // The size word lets a reader cope with records longer or shorter than its own. The old form
    // has no such word, and its reader relies on the fixed short length.
    if (!old) {
      out.I32(static_cast<std::int32_t>(PlotCurveBytes));
      c.TableNumber = StoredTableNumber(c);
    }
    PutCurve(c, image);
    WriteRecordImage(out, image, curveBytes);
    // The point count decides the length, not the arrays: a longer array is cut and a shorter one
    // filled with zeros, so the reader can work out the length from the record alone.
    const auto n = static_cast<std::size_t>(c.PointCount);
    WriteValues(out, c.XValues, n);
    WriteValues(out, c.YValues, n);
    if (HasErrorBarRecord(c)) {
      // The error-bar record is a copy of its curve with the number negated and line and symbol
      // set to zero. No size word goes before it, since the reader skips as many bytes as the
      // curve's own record had.
      TPlotCurve copy = c;
      copy.CurveNumber = static_cast<std::int16_t>(-c.CurveNumber);
      copy.LineCode = 0;
      copy.Symbol = 0;
      PutCurve(copy, image);
      WriteRecordImage(out, image, curveBytes);
      WriteValues(out, c.XErrors, n);
      WriteValues(out, c.YErrors, n);
    }
    if (!w.FlushIfLarge()) return false;
  }
  const std::size_t itemBytes = old ? PlotTextItemShortBytes : PlotTextItemBytes;
  // Starts at 1 for the tab caption, which is stored as a text record after the items.
  std::int32_t stored = 1;
  for (const TPlotTextItem& t : plot.TextItems) {
    if (t.Text.empty() || t.Bounds.Left == t.Bounds.Right || t.Bounds.Top == t.Bounds.Bottom) continue;
    // A text takes one record, or two or three when it is longer than one or two pieces. The loop
    // below has to write exactly this many, so its skip test must stay the same as this one and
    // StoredTextLength must not allow a fourth piece.
    stored += 1 + (t.Text.size() > TextPieceLength ? 1 : 0) + (t.Text.size() > 2 * TextPieceLength ? 1 : 0);
  }
  if (!w.Count16(static_cast<std::size_t>(stored), name, "text records")) return false;
  std::uint8_t item[PlotTextItemBytes];
  for (const TPlotTextItem& t : plot.TextItems) {
    if (t.Text.empty() || t.Bounds.Left == t.Bounds.Right || t.Bounds.Top == t.Bounds.Bottom) continue;
    for (std::size_t start = 0; start < std::min(t.Text.size(), StoredTextLength); start += TextPieceLength) {
      PutTextItem(t, t.Text.substr(start, TextPieceLength), start > 0, item);
      WriteRecordImage(out, item, itemBytes);
    }
  }
  // The caption's record is all zeros but for its text and the marker in the LegendCurve place, by
  // which ReadPlot tells it from an ordinary item. Coming last, it does not shift the positions of
  // the items.
  std::memset(item, 0, sizeof item);
  PutShortString(item, 0, plot.Caption, TextPieceLength);
  PutI16(item, 101, TabCaptionMarker);
  WriteRecordImage(out, item, itemBytes);
  const std::size_t objectBytes = old ? PlotObjectShortBytes : PlotObjectBytes;
  if (!w.Count16(plot.ObjectItems.size(), name, "drawing objects")) return false;
  std::uint8_t object[PlotObjectBytes];
  for (const TObjectItem& o : plot.ObjectItems) {
    PutObject(o, object);
    WriteRecordImage(out, object, objectBytes);
    // Only kind 3 is followed by a length and the picture's bytes. ReadPlot tests the same kind,
    // so the two conditions must change together or the records after it would be read from the
    // wrong place.
    if (o.Kind == 3) {
      out.I32(static_cast<std::int32_t>(o.Picture.size()));
      out.Raw(o.Picture.data(), o.Picture.size());
    }
  }
  if (!old) out.I32(static_cast<std::int32_t>(PlotSettingsBytes));
  std::uint8_t settings[PlotSettingsBytes];
  PutSettings(plot.Settings, settings);
  WriteRecordImage(out, settings, old ? PlotSettingsShortBytes : PlotSettingsBytes);
  return w.FlushIfLarge();
}

// ---- Reading ------------------------------------------------------------------------------------

enum class TPlotRead { Ok, Failed, Truncated };

// Takes a record image of `size` bytes into a zero-padded buffer of `full` bytes (bytes beyond `full`
// in a record of a later version are read and dropped).
bool TakeImage(TByteReader& in, std::size_t size, std::vector<std::uint8_t>& buffer, std::size_t full) {
  const std::uint8_t* p = in.Take(size);
  if (p == nullptr) return false;
  // A short record from an older file leaves zeros behind it, so the Get functions can read their
  // full range of offsets without a length test.
  buffer.assign(std::max(full, size), 0);
  std::memcpy(buffer.data(), p, size);
  return true;
}

// Both layouts take 10 bytes a value. In the older one all the 6-byte reals come first and the
// spare bytes after them: 3 values are 18 bytes of reals and then 12 skipped. The check for all 30
// at the start means neither step can run short.
bool ReadValues(TProblemFileReader& r, std::size_t n, std::vector<Extended>& values) {
  const bool extended = r.Typed && r.From(ExtendedValuesFrom);
  const std::size_t bytes = 10 * n;  // extended values, or 6-byte reals and a skipped 4-byte word each
  if (!r.In.Has(bytes)) return false;
  values.assign(n, 0.0L);
  const std::uint8_t* p = r.In.Take(extended ? 10 * n : 6 * n);
  if (extended) {
    // The 10 bytes of each stored value are the value's own bytes (the rest of each element stays 0).
    static_assert(sizeof(Extended) >= 10);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(&values[i], p + 10 * i, 10);
  } else {
    for (std::size_t i = 0; i < n; ++i) values[i] = ReadReal48(p + 6 * i);
    r.In.Skip(4 * n);
  }
  return true;
}

// Ten bytes a value holds for both layouts, so no version test is needed.
bool SkipValues(TProblemFileReader& r, std::size_t n) { return r.In.Skip(10 * n); }

// Gives a curve the fields its file's version did not have. The tests are not alternatives: a file
// of version 3.1 passes through all the older cases in turn. Their order counts, as the table kind
// set for versions below 3.2 is used again in the 5.5 step.
void ConvertCurve(TProblemFileReader& r, TPlotCurve& c, bool first) {
  if (r.Below(3.2)) {
    c.TableKind = 1;
    if (MainModule != nullptr) {
      // In these versions the column number is looked up as a variable's number to find the axis
      // name. When no variable is found, the name stays as it was read.
      if (const TVariableInfo* v = MainModule->Variable(c.XColumn)) c.XName = v->Name;
      if (const TVariableInfo* v = MainModule->Variable(c.YColumn)) c.YName = v->Name;
    }
  }
  if (r.Below(3.41)) c.YAxis = first ? 1 : 2;
  if (r.Below(4.04)) c.CurveMark = -999.9L;
  if (r.Below(4.64)) {
    c.XErrorBars = 0;
    c.YErrorBars = 0;
  }
  if (r.Below(4.896)) {
    c.SymbolSize = 6;
    c.SymbolStep = 1;
  }
  if (r.Below(5.5)) {
    c.TableNumber = 0;
    // Plots of these versions name no table, so they go to the first one of their kind, provided
    // that its window exists.
    if ((c.TableKind == 1 || c.TableKind == 2) && TableForm(c.TableKind) != nullptr) c.TableNumber = 1;
    c.ZName.clear();
    c.XAxis = 1;
    c.ZChoice = 0;
    c.Reserved236.fill(0);
    c.AllRows = 0;
    c.Reserved189.fill(0);
  }
  if (r.Below(6.04)) {
    c.XAxis = 1;
    c.ZChoice = 0;
    // The interval is worked out from the older interval count: a scale from 0 to 10 with 5
    // intervals gives 2. A count of 0 gives 1, which avoids dividing by zero.
    c.XInterval = c.XIntervalCount == 0 ? 1.0L : (c.XMax - c.XMin) / c.XIntervalCount;
    c.YInterval = c.YIntervalCount == 0 ? 1.0L : (c.YMax - c.YMin) / c.YIntervalCount;
  } else {
    // The tables must already be in place when the plots are read, since a number that names none
    // of them is reset to 0 here. Kind 4 keeps its number whatever the count is.
    const std::int32_t count = c.TableKind > 0 ? TableCount(c.TableKind) : 0;
    const bool found = c.TableKind > 0 && count > 0 && c.TableNumber >= 1 && c.TableNumber <= count;
    if (!found && c.TableKind != 4) c.TableNumber = 0;
  }
}

void ConvertTextItem(TProblemFileReader& r, TPlotTextItem& t, std::int32_t position, const TPlotSettings& frame) {
  if (r.Below(5.5)) {
    t.Reserved123.fill(0);
    t.ShowName = 0;
    t.ShowUnits = 0;
    t.LiveValue = 0;
    t.Variable = 0;
    t.TitleOf = 0;
    t.Reserved134 = 0;
    t.Reserved136.fill(0);
  }
  // Comes after the 5.5 step and overrides part of it: an item from version 5.4 first has its name
  // and units switched off and ends with both switched on.
  if (r.Below(6.005)) {
    t.Variable = 0;
    t.ShowName = 1;
    t.ShowUnits = 1;
    t.LiveValue = 0;
  }
  // Untyped files get a fixed look and a place worked out from the item's position. The first
  // three have places of their own; the fourth goes to left 25 * 4 + 100 = 200 and top 25 * 4 + 60
  // = 160.
  if (!r.Typed) {
    t.Size = 12;
    t.Color = 1;
    t.Style = 1;
    std::int16_t left = 0, top = 0;
    switch (position) {
      case 1: left = 240, top = 280; break;
      case 2: left = 40, top = 140; break;
      case 3: left = 440, top = 140; break;
      default:
        left = static_cast<std::int16_t>(25 * position + 100);
        top = static_cast<std::int16_t>(25 * position + 60);
    }
    t.Bounds = TPackedRect{left, top, 999, 999};
  }
  if (position == 3 && t.Bounds.Left > frame.Frame.Right) t.LegendCurve = 0;
  // Older coordinates do not allow for the row of plot tabs. Items, objects and the frame all move
  // down by the same height, so they keep their places relative to each other.
  if (r.Below(5.507)) {
    t.Bounds.Top = static_cast<std::int16_t>(t.Bounds.Top + PlotTabRowHeight);
    t.Bounds.Bottom = static_cast<std::int16_t>(t.Bounds.Bottom + PlotTabRowHeight);
  }
}

TRgb OldColor(std::int16_t index) { return RGBColorOfIndex(index); }
// Red is the lowest byte, then green, then blue: red 255, green 128 and blue 0 give 255 + 128 *
// 256 = 33023.
std::uint32_t ColorValue(TRgb c) {
  return static_cast<std::uint32_t>(c.Red) | static_cast<std::uint32_t>(c.Green) << 8 | static_cast<std::uint32_t>(c.Blue) << 16;
}

void ConvertObject(TProblemFileReader& r, TObjectItem& o) {
  if (o.Kind == 0) {
    if (r.Below(5.014)) {
      o.ArrowSize = 3;
      o.SingleHead = 1;
    } else if (o.ArrowSize < 1 || o.ArrowSize > 10) {
      o.ArrowSize = 3;
    }
    // An object of kind 0 whose two corners coincide would have no extent, so it is made 10 wide.
    if (o.Bounds.Left == o.Bounds.Right && o.Bounds.Top == o.Bounds.Bottom)
      o.Bounds.Right = static_cast<std::int16_t>(o.Bounds.Left + 10);
  }
  if (r.Below(5.042)) {
    // The RGB value replaces the colour index, which is cleared once it has been used.
    o.FillColor = ColorValue(OldColor(o.OldFillColor));
    o.OldFillColor = 0;
    o.LineColor = ColorValue(OldColor(o.OldLineColor));
    o.OldLineColor = 0;
  }
  if (r.Below(5.5)) {
    o.Reserved75.fill(0);
    o.Transparent = 0;
    o.FillWindow = 0;
    o.Reserved79.fill(0);
    // Scale is the one field here whose neutral value is not zero.
    o.Scale = 1.0f;
    o.Reserved103 = 0;
  }
  if (r.Below(5.507)) {
    o.Bounds.Top = static_cast<std::int16_t>(o.Bounds.Top + PlotTabRowHeight);
    o.Bounds.Bottom = static_cast<std::int16_t>(o.Bounds.Bottom + PlotTabRowHeight);
  }
}

void ConvertSettings(TProblemFileReader& r, TPlotSettings& s) {
  if (r.Below(6.516)) s.BackColor = SystemButtonFace;
  if (r.Below(6.511)) s.Description.clear();
  if (r.Below(6.04)) s.WhiteWindow = s.LabelColor[0];
  // This step must come before the tool bar's: the tool bar takes its top from the frame and has
  // to get the shifted one. Its left edge is 50 to the right of the frame, so a frame ending at
  // 600 puts it at 650.
  if (r.Below(5.507)) {
    s.Frame.Top = static_cast<std::int16_t>(s.Frame.Top + PlotTabRowHeight);
    s.Frame.Bottom = static_cast<std::int16_t>(s.Frame.Bottom + PlotTabRowHeight);
  }
  if (r.Below(4.882)) {
    s.ToolBarVisible = 1;
    s.ToolBarLeft = static_cast<std::int16_t>(s.Frame.Right + 50);
    s.ToolBarTop = s.Frame.Top;
  }
  if (r.Below(5.182)) s.AutoScale.fill(0);
  if (r.Below(5.5)) {
    s.Reserved79.fill(0);
    s.Reserved337 = 0;
    s.View3DFlags.fill(0);
    s.Reserved349.fill(0);
    s.WindowHeight = 300;
    s.WindowWidth = 400;
    s.LabelOffset.fill(0);
    s.View3DPositions.fill(0);
  }
  if (r.Below(4.04)) s.PropertySubstance = -1;
}

// Reads one plot into a new record of the plot list. Truncated means the place in the data is lost
// and nothing after it can be read. Failed means the plot is unusable but was read to its end, so
// the next one can follow. The caller removes the record in both cases.
TPlotRead ReadPlot(TProblemFileReader& r, std::size_t oldSettingsBytes) {
  TByteReader& in = r.In;
  std::int16_t entries = 0;
  if (!in.I16(entries)) return TPlotRead::Truncated;
  // An empty plot is this count alone. It returns before a record is made, so the list can end up
  // shorter than the stored number of plots.
  if (entries == 0) return TPlotRead::Ok;
  if (entries < 0) return TPlotRead::Truncated;  // a count no file holds
  TPlotRecord& plot = CreatePlotRecord();
  bool failed = false;
  std::vector<std::uint8_t> image;
  std::size_t curveBytes = PlotCurveShortBytes;
  for (std::int32_t k = 0; k < entries; ++k) {
    TPlotCurve c;
    std::int32_t xRef = 0, yRef = 0;
    // Three ways to find the record's length: a size word from 5.5 on, the short length from 3.0
    // on, and the oldest length before that. The error-bar record further down reuses the value
    // found here.
    if (r.From(CurvesFrom)) {
      if (r.From(SizeWordsFrom)) {
        std::int32_t size = 0;
        if (!in.I32(size)) return TPlotRead::Truncated;
        if (size < 0 || !in.Has(static_cast<std::size_t>(size))) return TPlotRead::Truncated;
        curveBytes = static_cast<std::size_t>(size);
      }
    } else {
      curveBytes = PlotCurveOldestBytes;
    }
    if (!TakeImage(in, curveBytes, image, PlotCurveBytes)) return TPlotRead::Truncated;
    if (r.From(CurvesFrom)) GetCurve(image.data(), c, xRef, yRef);
    else c.PointCount = GetI16(image.data(), 0);
    // Reading goes on after this so that the data is used up to the end of the plot.
    if (c.PointCount <= 0) failed = true;  // the plot is passed over with a warning
    if (r.From(CurvesFrom)) ConvertCurve(r, c, k == 0);
    // Below 4.64 these bytes are not taken as references, so no error-bar record is looked for.
    if (r.Below(4.64)) xRef = yRef = 0;
    // A negative count has to become 0 before the conversion, as it would turn into a huge
    // unsigned length.
    const std::size_t n = c.PointCount > 0 ? static_cast<std::size_t>(c.PointCount) : 0;
    if (!ReadValues(r, n, c.XValues) || !ReadValues(r, n, c.YValues)) return TPlotRead::Truncated;
    if (c.TableKind == 1 && (xRef != 0 || yRef != 0)) {
      // The error-bar record: a copy of the curve record, then the x and the y error values.
      if (!in.Skip(curveBytes)) return TPlotRead::Truncated;
      // each direction's values are there whether the curve keeps them or not
      const auto errors = [&](std::int32_t ref, std::vector<Extended>& values) {
        // A direction without a reference still has its bytes in the file; skipping them keeps the
        // next read in step.
        return ref != 0 ? ReadValues(r, n, values) : SkipValues(r, n);
      };
      if (!errors(xRef, c.XErrors) || !errors(yRef, c.YErrors)) return TPlotRead::Truncated;
      // Entries of 3 can be a curve, its error-bar record and another curve: the counter goes from
      // 0 to 1 here, and the loop moves it on to 2.
      ++k;
    }
    plot.Curves.push_back(std::move(c));
  }
  if (r.Below(CurvesFrom)) {
    // A plot of these versions is its curves alone: no text items, objects or settings follow them, and
    // the plot keeps the settings of a new plot.
    plot.Curves.clear();
    ShowMessageBox(MessageTextOf(msg::PlotOldVersionQOR), MsgError, true);
    return failed ? TPlotRead::Failed : TPlotRead::Ok;
  } else {
    const std::size_t itemBytes = r.Below(SizeWordsFrom) ? PlotTextItemShortBytes : PlotTextItemBytes;
    std::int16_t items = 0;
    if (!in.I16(items)) return TPlotRead::Truncated;
    // The room for all items is checked at once, which is why the result of TakeImage in the loop
    // is not tested.
    if (items < 0 || !in.Has(static_cast<std::size_t>(items) * itemBytes)) return TPlotRead::Truncated;
    for (std::int32_t p = 1; p <= items; ++p) {
      TakeImage(in, itemBytes, image, PlotTextItemBytes);
      TPlotTextItem t;
      bool continued = false;
      GetTextItem(image.data(), t, continued);
      // Below 6.527 the flag is disregarded, so a record other than the caption becomes an item of
      // its own.
      if (r.Below(6.527)) continued = false;
      if (t.LegendCurve == TabCaptionMarker) {
        plot.Caption = t.Text;
      } else if (continued) {
        // A continuation with no item before it is dropped.
        if (!plot.TextItems.empty()) plot.TextItems.back().Text += t.Text;
      } else {
        ConvertTextItem(r, t, p, plot.Settings);
        plot.TextItems.push_back(std::move(t));
      }
    }
    // Files below 4.015 have no object count; reading one would take the first two bytes of the
    // settings.
    if (r.From(ObjectsFrom)) {
      const std::size_t objectBytes = r.Below(SizeWordsFrom) ? PlotObjectShortBytes : PlotObjectBytes;
      std::int16_t objects = 0;
      if (!in.I16(objects)) return TPlotRead::Truncated;
      if (objects < 0 || !in.Has(static_cast<std::size_t>(objects) * objectBytes)) return TPlotRead::Truncated;
      for (std::int32_t k = 0; k < objects; ++k) {
        if (!TakeImage(in, objectBytes, image, PlotObjectBytes)) return TPlotRead::Truncated;
        TObjectItem o;
        GetObject(image.data(), o);
        if (o.Kind == 3) {
          std::int32_t length = 0;
          // The length is checked against the remaining data before any of the picture is copied,
          // so a damaged length cannot cause a huge allocation.
          if (!in.I32(length) || length < 0 || !in.Has(static_cast<std::size_t>(length))) return TPlotRead::Truncated;
          const std::uint8_t* p = in.Take(static_cast<std::size_t>(length));
          o.Picture.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        }
        ConvertObject(r, o);
        plot.ObjectItems.push_back(std::move(o));
      }
    }
  }
  // Below 5.5 there is no size word, and the length comes from ReadPlotSection, which knows
  // whether the file has the oldest settings or the short ones.
  std::size_t settingsBytes = oldSettingsBytes;
  if (r.From(SizeWordsFrom)) {
    std::int32_t size = 0;
    if (!in.I32(size)) return TPlotRead::Truncated;
    if (size < 0) return TPlotRead::Truncated;
    settingsBytes = static_cast<std::size_t>(size);
  }
  if (!TakeImage(in, settingsBytes, image, PlotSettingsBytes)) return TPlotRead::Truncated;
  GetSettings(image.data(), plot.Settings);
  ConvertSettings(r, plot.Settings);
  // Done last, when all curves are in the plot and ConvertCurve has given them their axis numbers
  // and intervals.
  ShareAxisScales(plot);
  return failed ? TPlotRead::Failed : TPlotRead::Ok;
}

}  // namespace

// A rectangle takes 8 bytes in the order left, top, right, bottom; GetRect reads the same order.
void PutRect(std::uint8_t* p, std::size_t at, const TPackedRect& r) {
  PutI16(p, at, r.Left);
  PutI16(p, at + 2, r.Top);
  PutI16(p, at + 4, r.Right);
  PutI16(p, at + 6, r.Bottom);
}
TPackedRect GetRect(const std::uint8_t* p, std::size_t at) {
  return TPackedRect{GetI16(p, at), GetI16(p, at + 2), GetI16(p, at + 4), GetI16(p, at + 6)};
}

// Gives other code the same object image the section uses. The record must have room for
// PlotObjectBytes, since the whole length is cleared first.
void PutObjectRecord(const TObjectItem& o, std::uint8_t* record) { PutObject(o, record); }
void GetObjectRecord(const std::uint8_t* record, TObjectItem& o) { GetObject(record, o); }

namespace {

// The scale fields of one direction of a curve (x or y), so that both directions share one rule.
struct TAxisFields {
  // Also written through: ShareScalesOf stores a corrected axis number in the curve.
  std::int16_t TPlotCurve::*Axis;
  Extended TPlotCurve::*Min;
  Extended TPlotCurve::*Max;
  Extended TPlotCurve::*Interval;
  std::int16_t TPlotCurve::*Digits;
  std::uint8_t TPlotCurve::*Style;
};
constexpr TAxisFields XAxisFields{&TPlotCurve::XAxis, &TPlotCurve::XMin,    &TPlotCurve::XMax,
                                  &TPlotCurve::XInterval, &TPlotCurve::XDigits, &TPlotCurve::XStyle};
constexpr TAxisFields YAxisFields{&TPlotCurve::YAxis, &TPlotCurve::YMin,    &TPlotCurve::YMax,
                                  &TPlotCurve::YInterval, &TPlotCurve::YDigits, &TPlotCurve::YStyle};

// Every curve on an axis (1 or 2; other numbers become 1) takes the scale of the first curve on it.
void ShareScalesOf(TPlotRecord& plot, const TAxisFields& f) {
  // Indexed by axis number, so element 0 stays unused. The pointers hold because the loop changes
  // curves in place and does not add or remove one.
  const TPlotCurve* first[3] = {nullptr, nullptr, nullptr};
  for (TPlotCurve& c : plot.Curves) {
    if (c.*f.Axis < 1 || c.*f.Axis > 2) c.*f.Axis = 1;
    if (const TPlotCurve* owner = first[c.*f.Axis]; owner == nullptr) {
      first[c.*f.Axis] = &c;
    } else {
      // With curves on axes 1, 2 and 1 whose maxima are 10, 50 and 30, the third takes 10 from the
      // first. Settings not listed in TAxisFields, such as the logarithmic and grid flags, remain
      // the curve's own.
      c.*f.Min = owner->*f.Min;
      c.*f.Max = owner->*f.Max;
      c.*f.Interval = owner->*f.Interval;
      c.*f.Digits = owner->*f.Digits;
      c.*f.Style = owner->*f.Style;
    }
  }
}

}  // namespace

// The directions are handled apart, so a curve can take its x scale from one curve and its y scale
// from another.
void ShareAxisScales(TPlotRecord& plot) {
  ShareScalesOf(plot, XAxisFields);
  ShareScalesOf(plot, YAxisFields);
}

// Writes the number of plots and then the plots in list order, stopping at the first one that
// fails. It returns no result itself.
void WritePlotSection(TProblemFileWriter& w) {
  PlotCount = static_cast<std::int32_t>(PlotList.size());
  if (!w.Count16(PlotList.size(), "the problem", "plots")) return;
  for (TPlotRecord& plot : PlotList)
    if (!WritePlot(w, plot)) return;
}

// Replaces the whole plot list with the plots of the file. A file without a stored count holds
// exactly one plot, with settings of the oldest length.
bool ReadPlotSection(TProblemFileReader& r) {
  PlotList.clear();
  PlotCount = 0;
  std::int32_t plots = 1;
  std::size_t oldSettingsBytes = PlotSettingsOldestBytes;
  if (r.Typed && r.From(TypedPlotCountFrom)) {
    oldSettingsBytes = PlotSettingsShortBytes;
    std::int16_t p = 0;
    if (!r.In.I16(p)) return r.Truncated();
    if (p < 0) return r.Truncated();
    plots = p;
  }
  for (std::int32_t k = 1; k <= plots; ++k) {
    ClearPendingError();
    // A read may add one record or none, so the size from before it tells what to cut back to.
    // Plots read earlier stay in the list even when the section breaks off here.
    const std::size_t before = PlotList.size();
    const TPlotRead result = ReadPlot(r, oldSettingsBytes);
    if (result == TPlotRead::Truncated) {
      PlotList.resize(before);
      PlotCount = static_cast<std::int32_t>(PlotList.size());
      return r.Truncated();
    }
    if (result == TPlotRead::Failed) {
      PlotList.resize(before);
      // a warning: the other plots are read
      const TDiagnostic damaged =
          DiagnosticOf(msg::UnexpectedErrorOccurredWhile, "", "plot " + std::to_string(k) + " in " + r.FileName);
      ShowMessageBox(damaged.Text, -MsgWarning, true);
      CurrentPlotNumber = 1;
    }
  }
  PlotCount = static_cast<std::int32_t>(PlotList.size());
  // Empty or dropped plots can leave fewer than before, so a current number past the end goes back
  // to the first.
  if (CurrentPlotNumber > PlotCount) CurrentPlotNumber = 1;
  return true;
}

}  // namespace qor
