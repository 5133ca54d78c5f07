// The fixed-size sections of problem files (unit settings, stop criteria, Min/Max settings), the window
// positions, the uncertainty, custom-colour and string-value sections, and the built-in form of the
// plot and diagram sections.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "files/diagram_section.h"
#include "files/plot_section.h"
#include "files/problem_file.h"
#include "files/uncertainty_record.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Four int16 for the rectangle, a shown byte, two int16 of window data, an int16 stacking order, a
// spare int16 and an int16 of flags: 8 + 1 + 4 + 2 + 2 + 2.
constexpr std::size_t WindowRecordBytes = 19;

// A run number is stored as its low 16 bits in the record's int16 field and its bits above in a byte
// of the spare word; old files have 0 there, so their run numbers (at most 32,767) read as before.
std::int16_t RunRangeHighParts(std::int32_t first, std::int32_t last) {
  // Negative runs count as 0 here. Runs 70,000 and 140,000 have the high parts 1 and 2 and give 1
  // + 2 * 256 = 513; their low words are 4,464 and 8,928.
  const auto high = [](std::int32_t run) { return static_cast<std::uint16_t>((std::max(run, 0) >> 16) & 0xFF); };
  return static_cast<std::int16_t>(high(first) | (high(last) << 8));
}

std::int32_t RunFromParts(std::int16_t low, std::uint32_t high) {
  // The low half goes through uint16 first, since a run of 40,000 is stored as -25,536 and would
  // otherwise spread its sign over the high bits.
  return static_cast<std::int32_t>((high << 16) | static_cast<std::uint16_t>(low));
}
constexpr std::int32_t CurrentWindowRecords = 9;
constexpr std::int32_t WindowTagCount = 11;
constexpr std::int32_t TagEquations = 1, TagSolution = 2, TagResiduals = 3, TagParametric = 4, TagFormatted = 5,
                       TagDiagram = 7, TagPlot = 9;
constexpr std::size_t UncertaintyImageBytes = UncertaintySettingsBytes;
constexpr std::int32_t UncertaintyMarker = 30;
constexpr std::size_t UncertaintyRecordBytes = 20;
constexpr double IntegrationInUncertaintyFrom = 5.146;
constexpr Extended DegreeFactor = 3.14159265358979323846264338327950288L / 180.0L;

TPlotDiagramSections g_builtinSections;
TPlotDiagramSections* g_sections = nullptr;


}  // namespace

// ---- Fixed-size sections --------------------------------------------------------------------------

void WriteUnitSettings(TByteWriter& w, std::size_t bytes) { WriteUnitSettingsRecord(w, UnitSettings, bytes); }

// Lays out the full 32-byte record and writes its first bytes, so a shorter form is a prefix of
// the longest one. Asking for more than the record holds adds nothing.
void WriteUnitSettingsRecord(TByteWriter& w, const TUnitSettings& u, std::size_t bytes) {
  TByteWriter full;
  for (const std::uint8_t b : {u.UnitSystem, u.MolarUnits, u.TemperatureUnit, u.PressureUnit, u.AngleUnit, u.EnergyUnit})
    full.U8(b);
  full.Ext(u.AngleFactor);
  for (const std::int16_t v : u.Reserved) full.I16(v);
  w.Raw(full.Bytes().data(), std::min(bytes, full.Size()));
}

void ReadUnitSettings(TByteReader& r, std::size_t bytes) {
  const std::uint8_t* p = r.Take(bytes);
  if (p == nullptr) return;
  ReadUnitSettingsRecord(p, bytes, UnitSettings);
}

// Bytes 6 to 15 hold the stored angle factor, which is passed over because it follows from the
// angle unit. A record under 32 bytes is taken as having no energy unit or reserved words; they
// get 1 and zeros. The caller has to supply at least five bytes.
void ReadUnitSettingsRecord(const std::uint8_t* p, std::size_t bytes, TUnitSettings& u) {
  u.UnitSystem = p[0];
  u.MolarUnits = p[1];
  u.TemperatureUnit = p[2];
  u.PressureUnit = p[3];
  u.AngleUnit = p[4];
  if (bytes >= 32) {
    u.EnergyUnit = p[5];
    for (std::size_t i = 0; i < 8; ++i) u.Reserved[i] = GetI16(p, 16 + 2 * i);
  } else {
    u.EnergyUnit = 1;
    u.Reserved.fill(0);
  }
  // Angle unit 0 is degrees, with the factor pi / 180, about 0.01745; any other unit gets 1.
  u.AngleFactor = u.AngleUnit == 0 ? DegreeFactor : 1.0L;
}

void WriteStopCriteria(TByteWriter& w) { WriteStopCriteriaRecord(w, StopCriteria); }

// Two 10-byte extended numbers and two int32 make the 28 bytes that the reader takes, hence its
// offsets 0, 10, 20 and 24.
void WriteStopCriteriaRecord(TByteWriter& w, const TStopCriteria& c) {
  w.Ext(c.MaxResidual);
  w.Ext(c.MaxChange);
  w.I32(c.MaxIterations);
  w.I32(c.MaxElapsedTime);
}

void ReadStopCriteria(TByteReader& r) {
  const std::uint8_t* p = r.Take(28);
  if (p == nullptr) return;
  ReadStopCriteriaRecord(p, StopCriteria);
}

void ReadStopCriteriaRecord(const std::uint8_t* p, TStopCriteria& c) {
  c.MaxResidual = GetExt(p, 0);
  c.MaxChange = GetExt(p, 10);
  c.MaxIterations = GetI32(p, 20);
  c.MaxElapsedTime = GetI32(p, 24);
}

// The order here fixes the reader's offsets; the fields add up to 1 + 2 + 2 + 10 + 2 + 20 + 2 + 4
// = 43 bytes. The variables are counted from 1, so element 0 is not stored.
void WriteMinMaxBlock(TByteWriter& w) {
  const TMinMaxSettings& m = MinMaxSettings;
  w.U8(m.Maximize ? 1 : 0);
  w.I16(m.ObjectiveVar);
  w.I16(m.MaxFunctionCalls);
  w.Ext(m.Tolerance);
  w.I16(m.IndependentCount);
  for (std::size_t i = 1; i <= 10; ++i) w.I16(m.IndependentVars[i]);
  w.I16(m.Method);
  w.Raw(m.Reserved.data(), m.Reserved.size());
}

void ReadMinMaxBlock(TByteReader& r) {
  const std::uint8_t* p = r.Take(43);
  if (p == nullptr) return;
  TMinMaxSettings& m = MinMaxSettings;
  m.Maximize = p[0] != 0;
  m.ObjectiveVar = GetI16(p, 1);
  m.MaxFunctionCalls = GetI16(p, 3);
  m.Tolerance = GetExt(p, 5);
  m.IndependentCount = GetI16(p, 15);
  for (std::size_t i = 1; i <= 10; ++i) m.IndependentVars[i] = GetI16(p, 17 + 2 * (i - 1));
  m.Method = GetI16(p, 37);
  std::memcpy(m.Reserved.data(), p + 39, 4);
}

// ---- Window positions ---------------------------------------------------------------------------

namespace {
// The table-run settings as the Parametric window's record holds them.
std::int16_t TableRunFlags() {
  // One bit each: updated guesses with diagram input give 1 + 4 = 5.
  return static_cast<std::int16_t>((UpdateGuessesAfterRun ? 1 : 0) + (StopOnWarning ? 2 : 0) + (UseDiagramInput ? 4 : 0));
}
}  // namespace

// Writes a count, the window records and the active window's number. The current form has nine
// records; the older form has eight windows followed by one record per plot, all of these built on
// the Plot window's placement.
void WriteWindowPositions(TProblemFileWriter& wr) {
  TByteWriter& w = wr.Out;
  const std::int32_t count = wr.OldForm ? 8 + PlotCount : CurrentWindowRecords;
  w.I16(static_cast<std::int16_t>(count));
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t tag = std::min(i, CurrentWindowRecords);
    const TWindowPlacement& p = WindowPlacements[static_cast<std::size_t>(tag)];
    if (!p.Exists) {
      // This rectangle is 20 by 20, and the reader takes over just sizes above 50, so a window
      // that was not there gets no placement from it.
      for (const std::int16_t v : {20, 20, 40, 40}) w.I16(v);
      if (tag != TagParametric || TableForm(TableParametric) == nullptr) {
        w.Zeros(WindowRecordBytes - 8);
        continue;
      }
      // The table runs' settings and run range live in the Parametric window's record: a problem with a
      // Parametric table saved before that window was ever placed (a run without windows) keeps them all
      // the same.
      w.U8(0);
      w.I16(static_cast<std::int16_t>(FirstRun & 0xFFFF));
      w.I16(static_cast<std::int16_t>(LastRun & 0xFFFF));
      w.I16(0);
      w.I16(RunRangeHighParts(FirstRun, LastRun));
      w.I16(TableRunFlags());
      continue;
    }
    // A plot record of the older form: the Plot window's left and top with its plot's own window size.
    const TPlotRecord* plot =
        wr.OldForm && i >= 9 && static_cast<std::size_t>(i - 9) < PlotList.size() ? &PlotList[static_cast<std::size_t>(i - 9)] : nullptr;
    w.I16(p.Left);
    w.I16(p.Top);
    w.I16(plot != nullptr && plot->Settings.WindowWidth > 0 ? static_cast<std::int16_t>(p.Left + plot->Settings.WindowWidth) : p.Right);
    w.I16(plot != nullptr && plot->Settings.WindowHeight > 0 ? static_cast<std::int16_t>(p.Top + plot->Settings.WindowHeight)
                                                              : p.Bottom);
    bool shown = p.Shown;
    // Solution and Formatted are saved as hidden, and Residuals too unless the solution is
    // current; the reader marks the solution as not current in any case.
    if (tag == TagSolution || tag == TagFormatted || (tag == TagResiduals && !SolutionCurrent)) shown = false;
    w.U8(shown ? 1 : 0);
    if (tag == TagParametric) {
      w.I16(static_cast<std::int16_t>(FirstRun & 0xFFFF));
      w.I16(static_cast<std::int16_t>(LastRun & 0xFFFF));
    } else if (tag == TagDiagram) {
      w.I16(DiagramOriginX);
      w.I16(DiagramOriginY);
    } else {
      w.I32(0);
    }
    // A hidden window gets order 0, which the reader takes as not shown.
    std::int32_t z = p.Shown ? p.ZOrder : 0;
    if (tag == TagResiduals || (tag == TagSolution && !SolutionCurrent)) z = 0;
    w.I16(static_cast<std::int16_t>(z));
    // Runs beyond 65,535: the high parts of the run range go into the spare word of the record, the
    // first run's in its low byte and the last run's in its high byte (older versions wrote 0 there).
    w.I16(tag == TagParametric ? RunRangeHighParts(FirstRun, LastRun) : static_cast<std::int16_t>(0));
    std::int16_t flags = 0;
    if (tag == TagParametric)
      flags = TableRunFlags();
    else if (tag == TagPlot && !wr.OldForm)
      flags = static_cast<std::int16_t>(CurrentPlotNumber);
    w.I16(flags);
  }
  std::int32_t active = ActiveChildWindow;
  if (active == TagPlot && PlotCount == 0) active = 1;
  if (active < 1 || active > count) active = 1;
  // The sign carries the maximized state: -4 is window 4 maximized. The index is limited because
  // the older form can count past the window tags.
  if (WindowPlacements[static_cast<std::size_t>(std::min(active, WindowTagCount))].Maximized) active = -active;
  w.I16(static_cast<std::int16_t>(active));
}

// Needs the plots and the table rows to be known already: PlotCount and PlotList decide which
// records are used, and the Parametric table's rows limit the run range. A completed read leaves
// the solution marked as not current.
bool ReadWindowPositions(TProblemFileReader& r) {
  UseDiagramInput = true;
  r.Stacking.fill(0);
  std::int32_t count = 0;
  // Before 3.9 the file holds no count: 18 records below 3.2, then 9.
  if (r.Below(3.2)) {
    count = 18;
  } else if (r.Below(3.9)) {
    count = 9;
  } else {
    std::int16_t c = 0;
    if (!r.In.I16(c)) return r.Truncated();
    count = c;
  }
  // Covers all the records and the active window's two bytes at once, so taking a record in the
  // loop needs no check of its own.
  if (count < 0 || static_cast<std::size_t>(count) * WindowRecordBytes + 2 > r.In.Remaining()) return r.Truncated();
  const std::int32_t parametricRows = std::max(TableRows[TableParametric], 0);
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t tag = std::min(i, WindowTagCount);
    const std::uint8_t* p = r.In.Take(WindowRecordBytes);
    // The record is already consumed here, so skipping it keeps the position right. Records from 9
    // on need a plot: with two plots, record 11 and later ones are passed over.
    if (i >= 9 && i - 8 > PlotCount) continue;
    TWindowPlacement& place = WindowPlacements[static_cast<std::size_t>(tag)];
    const std::int16_t left = GetI16(p, 0), top = GetI16(p, 2), right = GetI16(p, 4), bottom = GetI16(p, 6);
    if (r.Below(5.507) && i >= 9 && r.Typed) {
      // Before 5.507 each plot had a window of its own: record 9 + k holds plot k + 1's window, whose size
      // the plot takes (its settings held none); only record 9 also places the Plot window.
      TPlotSettings& settings = PlotList[static_cast<std::size_t>(i - 9)].Settings;
      if (right - left > 50 && bottom - top > 50) {
        settings.WindowWidth = static_cast<std::int16_t>(right - left);
        settings.WindowHeight = static_cast<std::int16_t>(bottom - top);
      }
      if (i > 9) continue;
    }
    const bool shown = p[8] != 0;
    const std::int16_t data1 = GetI16(p, 9), data2 = GetI16(p, 11);
    const std::int16_t stacking = GetI16(p, 13);
    const std::int16_t flags = GetI16(p, 17);
    r.Stacking[static_cast<std::size_t>(tag)] = stacking;
    if (tag == TagParametric) {
      const std::uint16_t high = static_cast<std::uint16_t>(GetI16(p, 15));
      // Before 5.155 the first run stands in the flags word and no last run is read.
      FirstRun = r.Below(5.155) ? flags : RunFromParts(data1, high & 0xFF);
      // A first run outside the table falls back to 1, and a last run outside the range to the
      // table's last row: 3 to 50 in a table of 10 rows becomes 3 to 10.
      if (FirstRun < 1 || FirstRun > parametricRows) FirstRun = 1;
      if (r.From(5.155)) {
        LastRun = RunFromParts(data2, high >> 8);
        if (LastRun < FirstRun || LastRun > parametricRows) LastRun = parametricRows;
      }
      if (TableForm(TableParametric) != nullptr) {
        std::int32_t f = flags;
        // The bits are taken off from the top: 6 is at least 4, so diagram input is on; the 2 left
        // turns on StopOnWarning; the 0 left turns updated guesses off.
        UseDiagramInput = f >= 4;
        if (f >= 4) f -= 4;
        StopOnWarning = f >= 2;
        if (f >= 2) f -= 2;
        UpdateGuessesAfterRun = f > 0;
      }
    } else if (tag == TagPlot && r.From(5.507)) {
      CurrentPlotNumber = flags < 1 || flags > PlotCount ? 1 : flags;
    } else if (tag == TagDiagram) {
      DiagramOriginX = data1;
      DiagramOriginY = data2;
    }
    if (tag != 11) {
      if (!r.Typed) {
        place.Left = 20;
        place.Top = 20;
        place.Right = 370;
        place.Bottom = 270;
      } else if (right - left > 50 && bottom - top > 50) {
        place.Left = std::max<std::int16_t>(left, 0);
        place.Top = std::max<std::int16_t>(top, 0);
        place.Right = right;
        place.Bottom = bottom;
      }
    }
    // Files before 6.086 have their shown windows put at order 2, whatever the order word says;
    // Equations gets 1 after the loop.
    if (r.Below(6.086) && shown) r.Stacking[static_cast<std::size_t>(tag)] = 2;
  }
  std::int16_t active16 = 0;
  if (!r.In.I16(active16)) return r.Truncated();
  std::int32_t active = active16;
  if (r.Below(5.507)) {
    // Before 5.507 the number also chose the plot: 11 is plot 3 in the Plot window.
    if (active >= 9 && active <= 19) {
      CurrentPlotNumber = active - 8;
      active = TagPlot;
    } else {
      CurrentPlotNumber = 1;
    }
  }
  if (std::abs(active) > 10) active = 1;
  r.Maximize = active < 0;
  r.ActiveWindow = std::abs(active);
  // Both windows start hidden because a loaded problem has no current solution, as the flags below
  // record.
  r.Stacking[TagSolution] = 0;
  r.Stacking[TagResiduals] = 0;
  if (r.Below(6.086)) r.Stacking[TagEquations] = 1;
  SolutionCurrent = false;
  ResultsAvailable = false;
  for (std::int32_t tag = 1; tag <= WindowTagCount; ++tag) {
    TWindowPlacement& place = WindowPlacements[static_cast<std::size_t>(tag)];
    // Shown follows from the order and not from the record's shown byte, which counts just in
    // files before 6.086 through the step in the loop.
    place.ZOrder = r.Stacking[static_cast<std::size_t>(tag)];
    place.Shown = place.ZOrder > 0;
    place.Maximized = false;
  }
  ActiveChildWindow = r.ActiveWindow == 0 ? 1 : r.ActiveWindow;
  FileActiveChildWindow = ActiveChildWindow;
  WindowPlacements[static_cast<std::size_t>(ActiveChildWindow)].Maximized = r.Maximize;
  return true;
}

// ---- Uncertainty, custom colours, string values -------------------------------------------------

void WriteUncertaintySection(TProblemFileWriter& wr) {
  TByteWriter& w = wr.Out;
  w.I32(UncertaintyMarker);
  // The integration settings go into slots 26 to 30 of a copy, so the live uncertainty settings
  // stay as they are. The reader takes them out of the same slots.
  TUncertaintySettings packed = UncertaintySettings;
  const TIntegrationSettings& s = IntegrationSettings;
  packed.UncertaintyValues[26] = s.FixedStepFraction;
  packed.UncertaintyValues[27] = s.MinStepFraction;
  packed.UncertaintyValues[28] = s.MaxStepFraction;
  packed.UncertaintyValues[29] = s.ReduceStepError;
  packed.UncertaintyValues[30] = s.IncreaseStepError;
  packed.ReservedWords[30] = static_cast<std::int16_t>(s.StepCheckInterval);
  packed.ReservedBytes[30] = s.UseRichardson;
  std::uint8_t image[UncertaintyImageBytes];
  PackUncertaintySettings(packed, image);
  w.Raw(image, sizeof image);
  // Collected first because the count comes before the records. With PurgeVars or no main module
  // the list is empty and a count of 0 is written.
  std::vector<std::int32_t> set;
  if (!wr.PurgeVars && MainModule != nullptr)
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      if (const TVariableInfo* v = MainModule->Variable(k); v != nullptr && v->Uncertainty != NoValue) set.push_back(k);
  w.I32(static_cast<std::int32_t>(set.size()));
  for (const std::int32_t k : set) {
    const TVariableInfo* v = MainModule->Variable(k);
    w.I32(k);
    w.Ext(v->Uncertainty);
    w.I16(v->UncertaintyVar);
    w.I16(v->UncertaintyScratch);
    w.U8(v->RelativeUncertainty);
    w.U8(v->UncertaintyFlag);
  }
  w.I32(0);
}

bool ReadUncertaintySection(TProblemFileReader& r) {
  std::int32_t marker = 0;
  if (!r.In.I32(marker)) return r.Truncated();
  const std::uint8_t* p = r.In.Take(UncertaintyImageBytes);
  if (p == nullptr) return r.Truncated();
  std::uint8_t image[UncertaintyImageBytes];
  std::memcpy(image, p, sizeof image);
  if (r.From(IntegrationInUncertaintyFrom)) {
    TIntegrationSettings& s = IntegrationSettings;
    s.FixedStepFraction = GetExt(image, 402);
    s.MinStepFraction = GetExt(image, 412);
    s.MaxStepFraction = GetExt(image, 422);
    s.ReduceStepError = GetExt(image, 432);
    s.IncreaseStepError = GetExt(image, 442);
    s.StepCheckInterval = GetI16(image, 574);
    s.UseRichardson = image[606];
    // The shared slots are cleared once their values are out and before the image is unpacked;
    // otherwise step sizes would turn up as uncertainty values. Five 10-byte numbers from 402 on
    // take 50 bytes.
    std::memset(image + 402, 0, 50);
    for (const std::size_t at : {504, 506, 508, 510, 512, 566, 568, 570, 572, 574}) PutI16(image, at, 0);
    std::memset(image + 602, 0, 5);
  }
  UnpackUncertaintySettings(image, UncertaintySettings);
  // The file shares the slots of derivatives 26 to 30 with the integration settings: with more than 25
  // measured variables those derivatives were not stored.
  if (r.From(IntegrationInUncertaintyFrom) && UncertaintySettings.MeasuredCount > 25)
    for (std::size_t i = 26; i <= 30; ++i) UncertaintySettings.UncertaintyValues[i] = NoValue;
  std::int32_t count = 0;
  if (!r.In.I32(count)) return r.Truncated();
  // Dividing avoids the overflow that multiplying a large count could bring. With 100 bytes left,
  // 5 records are the most allowed, and the reads in the loop then have their bytes.
  if (count < 0 || static_cast<std::size_t>(count) > r.In.Remaining() / UncertaintyRecordBytes) return r.Truncated();
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t k = 0;
    r.In.I32(k);
    TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(k) : nullptr;
    if (v == nullptr) {
      const TDiagnostic unreadable = DiagnosticOf(MsgUncertaintyRead);
      ShowMessageBox(unreadable.Text, MsgError, false);
      return r.Fail(unreadable);
    }
    r.In.Ext(v->Uncertainty);
    r.In.I16(v->UncertaintyVar);
    std::int16_t second = 0;
    // Read to keep the position and then dropped: the scratch value starts at 0 after a load.
    r.In.I16(second);
    v->UncertaintyScratch = 0;
    r.In.U8(v->RelativeUncertainty);
    r.In.U8(v->UncertaintyFlag);
  }
  std::int32_t end = 0;
  if (!r.In.I32(end)) return r.Truncated();
  return true;
}

// Each colour is a length and a short string. The length includes the count byte: 7 characters
// give 8, then 7, then the text. Longer texts are cut at 255, the most that the count byte can
// hold.
void WriteCustomColors(TProblemFileWriter& wr) {
  TByteWriter& w = wr.Out;
  w.I32(static_cast<std::int32_t>(CustomColors.size()));
  for (const std::string& c : CustomColors) {
    const std::string text = c.substr(0, std::min<std::size_t>(c.size(), 255));
    w.I32(static_cast<std::int32_t>(text.size() + 1));
    w.ShortString(text, text.size());
  }
}

bool ReadCustomColors(TProblemFileReader& r) {
  std::int32_t count = 0;
  if (!r.In.I32(count)) return r.Truncated();
  if (count < 0 || static_cast<std::size_t>(count) > r.In.Remaining() / 5) return r.Truncated();
  // An empty list leaves the present colours in place.
  if (count == 0) return true;
  // Filled apart and moved in at the end, so a damaged entry leaves CustomColors unchanged.
  std::vector<std::string> colors;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t len = 0;
    if (!r.In.I32(len) || len < 1 || len > 256 || !r.In.Has(static_cast<std::size_t>(len))) return r.Truncated();
    const std::uint8_t* p = r.In.Take(static_cast<std::size_t>(len));
    colors.emplace_back(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], static_cast<std::size_t>(len - 1)));
  }
  CustomColors = std::move(colors);
  return true;
}

// Writes an empty list: a length of 1 and a zero byte, at which ReadStringValueList cuts the text
// to nothing.
void WriteStringValueStub(TProblemFileWriter& wr) {
  wr.Out.I32(1);
  wr.Out.U8(0);
}

// ---- Plot and diagram sections: the built-in form -------------------------------------------------

void TPlotDiagramSections::WritePlotSection(TProblemFileWriter& w) { qor::WritePlotSection(w); }

// The qor:: is needed in these forwarders, as the plain name would find the member itself and call
// it without end.
bool TPlotDiagramSections::ReadPlotSection(TProblemFileReader& r) { return qor::ReadPlotSection(r); }

void TPlotDiagramSections::WriteDiagramSection(TProblemFileWriter& w) { qor::WriteDiagramSection(w); }

bool TPlotDiagramSections::ReadDiagramSection(TProblemFileReader& r) { return qor::ReadDiagramSection(r); }

// Adds the file's lines to StringValues, keeping what is there and skipping empty lines and
// duplicates. PrepareOldDropDowns runs before the text is read and FillOldDropDowns after it, when
// the values are in place.
bool TPlotDiagramSections::ReadStringValueList(TProblemFileReader& r) {
  PrepareOldDropDowns(r);
  std::int32_t len = 0;
  if (!r.In.I32(len)) return r.Truncated();
  if (len < 0 || !r.In.Has(static_cast<std::size_t>(len))) return r.Truncated();
  if (len > 0) {
    const std::uint8_t* p = r.In.Take(static_cast<std::size_t>(len));
    std::string text(reinterpret_cast<const char*>(p), static_cast<std::size_t>(len));
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (!line.empty() && std::find(StringValues.begin(), StringValues.end(), line) == StringValues.end())
        StringValues.push_back(line);
      start = end + 2;
    }
  }
  return FillOldDropDowns(r);
}

void TPlotDiagramSections::WriteDiagramObjects(TProblemFileWriter& w) { qor::WriteDiagramObjects(w); }

bool TPlotDiagramSections::ReadDiagramObjects(TProblemFileReader& r) { return qor::ReadDiagramObjects(r); }

// The pointer is kept but not owned: the object has to stay alive while it is set. Null brings the
// built-in sections back.
void SetPlotDiagramSections(TPlotDiagramSections* sections) { g_sections = sections; }
TPlotDiagramSections& PlotDiagramSections() { return g_sections != nullptr ? *g_sections : g_builtinSections; }

}  // namespace qor
