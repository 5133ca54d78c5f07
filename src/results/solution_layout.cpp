/*
 * Lays out the solution text line by line on a canvas and uses the same path for the screen, paper
 * and pictures. DisplaySolution resets the shared drawing state, writes the settings and min/max
 * lines, then the content of the current tab, then the main program, and ends with the scroll
 * ranges. DrawVariableList goes through a sorted list twice: the first pass measures the items so
 * that ComputeGrid can choose the columns, and the second draws them and stores on each variable
 * the rectangle it took. PrintLine, CharWidth, LastTextWidth, uncertainty_ and Target carry state
 * between these steps, so the order of calls matters.
 */
#include "results/solution_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "driver/calculation_time.h"
#include "driver/debug_diagnosis.h"
#include "driver/window_services.h"
#include "core/display_attributes.h"
#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "driver/calculation_time.h"
#include "driver/window_services.h"

namespace qor::results {

namespace {

constexpr std::size_t PrefPrintInColor = 144;

// Halves go away from zero, so an offset of 2 * Scale at a scale of 1.25 is 2.5 and becomes 3
// pixels.
std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

bool SubscriptsShown() { return Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0; }

bool MainInComplexMode() { return MainModule != nullptr && MainModule->ComplexMode != 0; }

// The name an item shows: a module-instance name without its "@unit\call." prefix.
std::string ShownName(const std::string& name) {
  // The empty test comes first because front() on an empty string is undefined. A plain name
  // passes through unparsed.
  if (name.empty() || name.front() != '@') return name;
  std::int32_t unit = 0, call = 0;
  std::string rest;
  ParseInstanceName(name, unit, call, rest);
  return rest;
}

// A string variable holds a number in Value; it is rounded to the nearest integer to look up the
// text, which is then put in single quotes.
std::string StringValueText(const TVariableInfo& v) {
  return "'" + GetStringValue(std::lround(static_cast<double>(v.Value))) + "'";
}

// Measures through the drawing target it wraps and draws nothing: an item laid out on it takes the
// widths of the fonts it will be drawn in.
class TMeasuringTarget final : public TCanvas {
 public:
  // Only a reference is kept, so the wrapped canvas must outlive this object.
  explicit TMeasuringTarget(TCanvas& real) : real_(real) {}
  void SetPen(TPenStyle, std::int32_t, TRgb) override {}
  void SetBrush(TBrushStyle, TRgb) override {}
  void Line(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void Polyline(const std::vector<TPoint>&) override {}
  void Polygon(const std::vector<TPoint>&) override {}
  void Rectangle(const TIntRect&, std::int32_t) override {}
  void Ellipse(const TIntRect&) override {}
  void Arc(const TIntRect&, std::int32_t, std::int32_t) override {}
  void Dot(std::int32_t, std::int32_t, std::int32_t) override {}
  void FillRect(const TIntRect&, TRgb) override {}
  void InvertRect(const TIntRect&) override {}
  // The font really changes on the wrapped canvas, since the widths have to come from it.
  // ItemWidth therefore calls ResetFont when it has finished measuring.
  void SetFont(const TCanvasFont& font) override { real_.SetFont(font); }
  std::int32_t TextWidth(const std::string& text) override { return real_.TextWidth(text); }
  std::int32_t TextHeight(const std::string& text) override { return real_.TextHeight(text); }
  using TCanvas::Text;
  void Text(std::int32_t, std::int32_t, const std::string&, TRgb) override {}
  void Accent(TAccent, char, std::int32_t, double, std::int32_t, std::int32_t) override {}
  void SetClip(const TIntRect*) override {}
  bool Picture(const TIntRect&, const std::string&) override { return true; }

 private:
  TCanvas& real_;
};

}  // namespace

// Either count is enough: a unit with instances but no counted calls still qualifies.
bool UnitCalled(const TModuleRecord& unit) { return unit.InstanceCount > 0 || unit.CallCount > 0; }

bool UnitShown(const TModuleRecord& unit) {
  return unit.FromLibrary == 0 && unit.CountsMismatch == 0 && UnitCalled(unit);
}

bool ShowRoutineValuesOn() { return Preferences.Byte(TPreferences::OffShowRoutineValues) != 0; }
bool UseArraysWindowOn() { return Preferences.UseArraysWindow(); }
bool PrintInColorOn() { return Preferences.Byte(PrefPrintInColor) != 0; }
void SetPrintInColor(bool inColor) { Preferences.SetByte(PrefPrintInColor, inColor ? 1 : 0); }

// ---- Fixed lines ---------------------------------------------------------------------------------

std::string TSolutionLayout::UnitSettingsLine() {
  // With an SI system, energy and temperature codes 1 and 0, and the other codes 0, the line reads
  // "Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]". The other system has no energy entry and
  // starts with the temperature. In complex mode only the angle unit is given.
  const TUnitSettings& u = UnitSettings;
  const std::string angle = u.AngleUnit == 0 ? "[degrees]" : "[radians]";
  if (MainInComplexMode() || Preferences.ComplexMode()) return "Complex Number Mode: Angular values in " + angle;
  const bool si = u.UnitSystem == 0;
  std::string text = "Unit Settings: ";
  if (si) text += u.EnergyUnit == 0 ? "[J]/" : "[kJ]/";
  text += u.TemperatureUnit == 0 ? (si ? "[C]" : "[F]") : (si ? "[K]" : "[R]");
  text += "/";
  // Codes 0 and 1 name a different unit in each system, while code 2 and the default read the same
  // in both.
  switch (u.PressureUnit) {
    case 0: text += si ? "[kPa]" : "[psia]"; break;
    case 1: text += si ? "[bar]" : "[atm]"; break;
    case 2: text += "[Pa]"; break;
    default: text += "[MPa]"; break;
  }
  text += "/";
  text += u.MolarUnits == 0 ? (si ? "[kg]" : "[lbm]") : (si ? "[kmol]" : "[lbmol]");
  return text + "/" + angle;
}

std::string TSolutionLayout::MinMaxLine() {
  std::string text = MinMaxSettings.Maximize ? "Maximization of " : "Minimization of ";
  // An index without a variable, or a missing main program, gives an empty name instead of a null
  // access.
  const auto name = [](std::int32_t k) {
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(k) : nullptr;
    return v != nullptr ? v->Name : std::string();
  };
  text += name(MinMaxSettings.ObjectiveVar) + "(";
  // The list of independent variables is read from index 1 and capped at ten entries, whatever the
  // stored count says.
  for (std::int32_t j = 1; j <= std::min<std::int32_t>(MinMaxSettings.IndependentCount, 10); ++j)
    text += name(MinMaxSettings.IndependentVars[static_cast<std::size_t>(j)]) + ",";
  // The loop leaves a comma after the last name, and this turns it into the closing bracket:
  // "P(x,y," becomes "P(x,y)".
  text.back() = ')';
  return text;
}

std::string TSolutionLayout::CalculationTimeText(std::uint32_t tenths) {
  std::string digits = std::to_string(tenths);
  // The separator goes in before the last digit, so 125 tenths becomes 12.5 and 5 tenths becomes
  // .5 until the zero is added below.
  digits.insert(digits.size() - 1, 1, DecimalSeparator);
  // A time under one second keeps its leading zero: "0.5 sec", never ".5 sec".
  if (digits.front() == DecimalSeparator) digits.insert(0, "0");
  return digits + " sec";
}

// ---- The layout ------------------------------------------------------------------------------------

void TSolutionLayout::DisplaySolution(std::int32_t widthChars) {
  // Kept in a local because uncertainty_ is switched for the main program's list further down and
  // then has to be put back.
  const bool propagation = OpenProblemSolution.UncertaintyResult;
  uncertainty_ = propagation;
  widthChars_ = widthChars;
  RepaintRequested = false;
  arraysLeftOut_ = false;
  colWidth_ = columns_ = step_ = 1;
  // Paper gets colour only when the preference asks for it; the screen has it unless Shift is
  // held, which turns it off for both.
  ColorOutput = !Printing || PrintInColorOn();
  if (ShiftKeyDown()) ColorOutput = false;
  if (!Printing) {
    Scale = 1.0;
    PreviewCommand = 0;
    leftCol_ = 2;
    LeftMargin = 0;
    CharWidth = ScreenCharWidth;
    ResultLineHeight = ScreenLineHeight + 2;
    rectHeight_ = ResultLineHeight;
  } else {
    leftCol_ = 0;
    LeftMargin = PrintLeftMargin;
    CharWidth = PrintCharWidth;
    ResultLineHeight = PrintLineHeight;
    rectHeight_ = PrintLineHeight - 2;
    // The title is written on the first tab only, so printing further tabs does not repeat it.
    if (TabIndex == 0) {
      AdvancePrintLines(1);
      WriteStr(0, PrintLine, "SOLUTION", KindNormal);
    }
  }
  // A zero width or height would collapse the item rectangles and the scroll range computed from
  // them.
  if (CharWidth < 1) CharWidth = 1;
  if (ResultLineHeight < 1) ResultLineHeight = 1;

  // Unit-settings and min/max lines.
  std::int32_t widest = 0;
  // DrawVariableList falls back on this text for its heading width when it has no heading, so text
  // from an earlier drawing must not remain.
  lastMeasured_.clear();
  if ((!TabsVisible || TabIndex == 0) && !CopyingPicture) {
    AdvancePrintLines(1);
    lastMeasured_ = UnitSettingsLine();
    if (OktoPrint()) WriteStr(leftCol_, PrintLine, lastMeasured_, KindRed);
    // The font is reset before measuring, so the width does not depend on whether the line was
    // drawn just before.
    ResetFont();
    widest = TextWidthP(lastMeasured_);
  }
  if (OpenProblemSolution.MinMaxResult) {
    AdvancePrintLines(1);
    lastMeasured_ = MinMaxLine();
    if (OktoPrint()) WriteStr(leftCol_, PrintLine, lastMeasured_, KindGreen);
    ResetFont();
    widest = std::max(widest, TextWidthP(lastMeasured_));
  }
  // This value stands only when no list is drawn; DrawVariableList replaces it with its own
  // heading width.
  widestHeading_ = widest;
  ResetFont();

  // The tab's own content: a routine, a module's instances or a subprogram.
  const bool routines = ShowRoutineValuesOn();
  // On screen with routine values turned off the tab counts as already drawn. Otherwise the flag
  // starts false and is tested again after DrawRoutineTab to decide whether the units are
  // searched.
  TabDrawn = Printing ? false : !routines;
  CurrentTab = "Main";
  if (routines) {
    if (TabIndex < 0) TabIndex = 0;
    if (TabIndex < static_cast<std::int32_t>(Tabs.size())) CurrentTab = Tabs[static_cast<std::size_t>(TabIndex)].Caption;
    DrawRoutineTab();
    if (!TabDrawn) {
      for (std::size_t i = 1; i < ModuleList.size(); ++i) {
        TModuleRecord& unit = *ModuleList[i];
        // The tab is matched to its unit by name without regard to case, and units that fail
        // UnitShown are passed over.
        if (!UnitShown(unit) || UpperCase1252(unit.Name) != UpperCase1252(CurrentTab)) continue;
        // Instances are drawn for n = 1, 2, 3 and so on until DrawVariableList finds no variable
        // of that instance and returns false. The numbering must therefore have no gaps, or the
        // later instances are not listed.
        if (unit.IsSubprogram == 0) {
          // a MODULE's instances are variables of the main program
          if (MainModule != nullptr)
            for (std::int32_t n = 1; DrawVariableList(*MainModule, static_cast<std::int32_t>(i), n); ++n) AdvancePrintLines(1);
        } else {
          // A subprogram owns its variables, so its own record is passed with call 0, which
          // selects the plain names.
          DrawVariableList(unit, static_cast<std::int32_t>(i), 0);
          TabUnitCheck(CountUnitProblemsOf(unit), "Subprogram");
          if (!Printing) TabDrawn = true;
        }
      }
    }
  }

  // The main program.
  const bool mainShown = MainModule != nullptr && (!TabsVisible || CurrentTab == "Main" || propagation);
  if (mainShown) {
    // After a propagation the tabs after the first list the main program without the uncertainty table.
    uncertainty_ = propagation && TabIndex <= 0;
    DrawVariableList(*MainModule, 0, 0);
    uncertainty_ = propagation;
    const bool checks = Preferences.AutoCheckUnits() && !MainInComplexMode();
    if (checks && !CopyingPicture) MainUnitCheck();
    if (!checks) ButtonVisible = false;
    if (!Printing && !CopyingPicture) {
      // The division truncates: 1290 milliseconds gives 12 tenths, shown as 1.2 sec.
      const std::uint32_t tenths = CalculationMilliseconds() / 100;
      AdvancePrintLines(checks ? 1 : 2);
      if (OktoPrint()) WriteStr(leftCol_, PrintLine, "Calculation time = " + CalculationTimeText(tenths), KindGreen);
    }
    // The flag is set in the draw pass of DrawVariableList, so this notice can only come after the
    // lists.
    if (arraysLeftOut_) {
      AdvancePrintLines(2);
      if (OktoPrint()) WriteStr(leftCol_, PrintLine, "Array variables are in the Arrays window", KindBlue);
      AdvancePrintLines(1);
    }
  } else {
    ResetFont();
  }

  // Scroll ranges.
  TextY = std::max(0, (PrintLine + 2) * ResultLineHeight + ResultLineHeight / 2);
  // With PrintLine at 10 and lines of 20 pixels, TextY is 12 * 20 + 10 = 250, which leaves some
  // room below the last line.
  RangeY = TextY;
  // The widest of the heading, the grid and a floor of 250 pixels wins. Three columns of 20
  // characters at 8 pixels give 480 + 25 = 505.
  RangeX = std::max({widestHeading_, colWidth_ * columns_ * ScreenCharWidth + 25, 250});
  if (ButtonVisible) RangeX = std::max(RangeX, ButtonLeft + ButtonWidth + ScrollX + 5);
}

// Works on a copy, so the scroll position, target and grid of this layout stay as they are. The
// variable records are shared and not copied, so their DrawnRect is rewritten by this drawing too.
// The result is the index of the last line used.
std::int32_t TSolutionLayout::DrawWhole(TCanvas& target, std::int32_t widthChars, bool picture) const {
  TSolutionLayout drawing = *this;
  drawing.Target = &target;
  drawing.PreviewCommand = 0;
  // Each block advances before it writes, so the count starts one before the first line.
  drawing.PrintLine = -1;
  drawing.TopOffset = 5;
  drawing.ScrollX = drawing.ScrollY = 0;
  // A height far beyond the length of a listing, so that the window's bottom edge does not cut the
  // drawing short.
  drawing.ClientHeight = 1 << 29;
  drawing.CopyingPicture = picture;
  drawing.DisplaySolution(widthChars);
  return drawing.PrintLine;
}

// Only the main program's list leaves arrays to the Arrays window, and not while it carries the
// uncertainty table.
bool TSolutionLayout::ArrayLeftOut(const TVariableInfo& v, std::int32_t unit) const {
  return unit == 0 && !uncertainty_ && UseArraysWindowOn() && v.ArrayRow != NoArrayRow;
}

// Decides by name alone whether a variable belongs to the list being drawn. An instance name for
// unit 2, call 3 qualifies only when those two numbers are asked for and routine values are on; a
// plain name qualifies whenever call is 0. The answer is both returned and left in nameOk.
bool TSolutionLayout::Qualifies(const TVariableInfo& v, std::int32_t unit, std::int32_t call, bool& nameOk) {
  if (!v.Name.empty() && v.Name.front() == '@') {
    std::int32_t u = 0, c = 0;
    std::string rest;
    ParseInstanceName(v.Name, u, c, rest);
    nameOk = ShowRoutineValuesOn() && unit > 0 && call > 0 && u == unit && c == call;
  } else {
    nameOk = call == 0;
  }
  return nameOk;
}

// The item as plain text without fonts. It serves as the width estimate when there is no target
// and as the fallback text for the heading width.
std::string TSolutionLayout::ItemText(const TModuleRecord& m, const TVariableInfo& v, std::int32_t index) const {
  if (v.IsString != 0) return ShownName(v.Name) + " = " + StringValueText(v);
  std::string name = ShownName(v.Name);
  std::string value;
  if (m.ComplexMode != 0) {
    std::int16_t partner = v.PartnerIndex;
    // When both parts are shown as one item, the name loses its last two characters. The partner
    // index is a local copy here, so the variable is left unchanged.
    if (PartnerInUse(&m, partner) && name.size() >= 2) name.resize(name.size() - 2);
    value = ComplexValueText(&m, index, partner, UnpackDisplayFormatCode(v.DisplayFormatCode).ComplexStyle);
  } else {
    value = DisplayNumber(v.Format, v.Value) + UncertaintyText(&m, index, uncertainty_);
  }
  return name + " = " + value + " " + BracketedUnits(v.Units);
}

void TSolutionLayout::ComputeGrid(std::int32_t widest, std::int32_t count) {
  // The widest item and a gap of 10 pixels, rounded up to whole characters of the output in use, so
  // that the next column starts clear of the widest item. A list with nothing measured still gets a
  // column width of one character, since nothing is drawn in the columns.
  const std::int32_t charWidth = std::max(1, CharWidth);
  // Adding charWidth - 1 before dividing rounds up: a widest item of 95 pixels at scale 1 and 8
  // pixels per character gives (95 + 10 + 7) / 8 = 14 characters.
  colWidth_ = std::max(1, (widest + 10 * Round(Scale) + charWidth - 1) / charWidth);
  // No more columns than variables are made, so a short list spreads over the width: 100
  // characters allow 7 columns of 14, but 4 variables give 4 columns with a step of 25.
  columns_ = std::min(widthChars_ / colWidth_, std::max(count, 0));
  if (columns_ > 0) {
    step_ = widthChars_ / columns_;
  } else {
    // Reached when the list is empty or the window is narrower than one column. A single column is
    // then used, and the division by zero is avoided.
    columns_ = 1;
    step_ = 1;
  }
  // The uncertainty columns take the rest of the line, so each variable gets a line of its own.
  if (uncertainty_) columns_ = 1;
}

// Returns false, with nothing drawn and no line used, when no variable belongs to the given unit
// and call. Both passes must apply the same filters, otherwise the grid is sized for other items
// than those drawn.
bool TSolutionLayout::DrawVariableList(TModuleRecord& unitRecord, std::int32_t unit, std::int32_t call) {
  TModuleRecord* const m = &unitRecord;
  const bool complex = m->ComplexMode != 0;
  bool shown = false;
  std::int32_t widest = 0;
  // Measure pass.
  for (std::int32_t s = 1; s <= m->SortedCount; ++s) {
    const std::int32_t k = m->SortedVariables[static_cast<std::size_t>(s)];
    TVariableInfo* v = m->Variable(k);
    if (v == nullptr) continue;
    bool nameOk = false;
    if (!Qualifies(*v, unit, call, nameOk)) continue;
    // Set before the display filters below, so an instance whose variables are all hidden still
    // gets its heading and a true result, and the caller goes on to the next instance.
    shown = true;
    std::int32_t row = -1;
    if (!UncertaintyRowOf(m, k, uncertainty_, row)) continue;
    if (v->DisplayFormatCode == 0 || UnpackDisplayFormatCode(v->DisplayFormatCode).Highlight <= 0) continue;
    if (ArrayLeftOut(*v, unit)) continue;
    // An imaginary part whose partner is in use is drawn within the partner's item, so it takes no
    // cell of its own.
    if (complex && v->IsString == 0 && v->IsImaginaryPart != 0) {
      std::int16_t partner = v->PartnerIndex;
      if (PartnerInUse(m, partner)) continue;
    }
    // Ends up holding the last item measured, not the widest one.
    lastMeasured_ = ItemText(*m, *v, k);
    widest = std::max(widest, ItemWidth(*m, *v, k));
  }
  if (!shown) return false;
  AdvancePrintLines(1);
  ComputeGrid(widest, m->VariableCount);

  // Heading.
  std::string heading;
  bool headed = false;
  if (unit > 0 && unit < static_cast<std::int32_t>(ModuleList.size())) {
    const TModuleRecord& u = *ModuleList[static_cast<std::size_t>(unit)];
    heading = "Local variables in " + std::string(u.IsSubprogram != 0 ? "Subprogram " : "Module ") + u.Name;
    if (u.IsSubprogram != 0) heading += " (" + std::to_string(u.CallCount) + (u.CallCount == 1 ? " call)" : " calls)");
    if (call > 0) {
      // The main program's variable count sized the grid, but an instance has at most its own
      // unit's variables, so the columns are limited again.
      columns_ = std::min<std::int32_t>(columns_, std::max<std::int32_t>(1, u.VariableCount));
      heading += "\\" + std::to_string(call);
      if (u.CallResults && call <= static_cast<std::int32_t>(u.CallResults->size()))
        heading += "  (" + (*u.CallResults)[static_cast<std::size_t>(call - 1)] + ")";
    }
    // Each 0xFF character is shown as two dots. The search resumes two places on, just after the
    // inserted text.
    for (std::size_t p = heading.find('\xFF'); p != std::string::npos; p = heading.find('\xFF', p + 2))
      heading.replace(p, 1, "..");
    if (OktoPrint()) WriteStr(leftCol_, PrintLine, heading, KindBold);
    AdvancePrintLines(1);
    headed = true;
  } else if (unit == 0 && ShowRoutineValuesOn() && (ModuleList.size() > 1 || uncertainty_)) {
    // The list counts as headed even when neither branch below sets a text; the heading then stays
    // empty and its width is taken as 0.
    headed = true;
    if (uncertainty_) {
      heading = std::string("Variable") + '\xB1' + "Uncertainty";
      DrawUncertaintyHeadings();
      AdvancePrintLines(1);
    } else if (OpenProblemSolution.TableRun > 0) {
      heading = "(Parametric Table Run " + std::to_string(OpenProblemSolution.TableRun) + ")";
      if (OktoPrint()) WriteStr(leftCol_, PrintLine, heading, KindBold);
      AdvancePrintLines(1);
    }
  }
  // The comparison is with the column count of the list drawn before, so it has to precede the
  // assignment to ColumnCount. Instance lists do not ask for a repaint.
  if (columns_ != ColumnCount && call == 0) RepaintRequested = true;
  if (uncertainty_) columns_ = 1;
  ColumnCount = columns_;
  const std::string& measured = headed ? heading : lastMeasured_;
  widestHeading_ = measured.empty() ? 0 : TextWidthP(measured) * 5 / 4;

  // Draw pass.
  colCounter_ = 0;
  const bool screen = !Printing && !CopyingPicture;
  for (std::int32_t s = 1; s <= m->SortedCount; ++s) {
    if (PreviewCommand > 1) break;
    const std::int32_t k = m->SortedVariables[static_cast<std::size_t>(s)];
    TVariableInfo* v = m->Variable(k);
    if (v == nullptr) continue;
    bool nameOk = false;
    if (!Qualifies(*v, unit, call, nameOk)) continue;
    std::int32_t row = -1;
    if (!UncertaintyRowOf(m, k, uncertainty_, row)) continue;
    // Passed on through the member: DrawItem adds the uncertainty columns only when this is above
    // 0.
    UncertaintyRow = row;
    if (v->DisplayFormatCode == 0) continue;
    if (ArrayLeftOut(*v, unit)) {
      arraysLeftOut_ = true;
      continue;
    }
    // Cleared before the checks below, so that an item that is hidden, merged into its partner or
    // off the visible lines keeps no rectangle from an earlier drawing.
    v->DrawnRect = TRect{};
    const TDisplayAttributes parts = UnpackDisplayFormatCode(v->DisplayFormatCode);
    if (parts.Highlight == 0) continue;
    if (complex && v->IsString == 0 && v->IsImaginaryPart != 0) {
      std::int16_t partner = v->PartnerIndex;
      const bool inUse = PartnerInUse(m, partner);
      v->PartnerIndex = partner;
      if (inUse) continue;
    }
    // The line is broken when another item needs room, not when the row fills, so a full last row
    // leaves no blank line behind it.
    if (colCounter_ == columns_) {
      colCounter_ = 0;
      AdvancePrintLines(1);
    }
    const bool visible = OktoPrint();
    if (visible) {
      // An item with a background goes round twice. The first round draws the text to find its
      // extent, the fill then covers that text, and the second round draws it again on top;
      // filled_ ends the loop.
      filled_ = false;
      for (;;) {
        if (SelectAllPending) {
          // A negative format code marks a selected variable. Taking the absolute value first
          // keeps one that is already selected from being switched off.
          v->DisplayFormatCode = static_cast<std::int16_t>(-std::abs(v->DisplayFormatCode));
          SelectedVar = k;
          SelectedModule = m->ModuleIndex;
        }
        const std::int32_t kind = parts.Highlight == 3 ? KindBold : KindNormal;
        const std::int32_t start = colCounter_ * step_ + leftCol_;
        std::int32_t lastCol = start;
        if (complex && v->IsString == 0) DrawComplexItem(*m, *v, k, start, kind, parts, lastCol);
        else DrawItem(*m, *v, k, start, kind, parts, lastCol);
        TRect& r = v->DrawnRect;
        // The rectangle reaches 3 pixels past the text on both sides. With start 27, lastCol 35, 8
        // pixels per character, no margin and a last piece of 40 pixels, Left is 213 and Right is
        // 213 + 40 + 64 + 6 = 323, while the text runs from 216 to 320.
        r.Left = start * CharWidth - 3 + LeftMargin;
        r.Right = r.Left + LastTextWidth + (lastCol - start) * CharWidth + 6;
        r.Top = PrintLine * ResultLineHeight + TopOffset - Round(2 * Scale);
        r.Bottom = r.Top + rectHeight_;
        // Highlight 2 underlines the item and 4 draws a box around it; 3 was already handled by
        // the choice of the bold kind.
        if (parts.Highlight == 2 && Target != nullptr) BlackLine(*Target, r.Left, r.Bottom - 2, r.Right, r.Bottom - 2);
        if (parts.Highlight == 4 && Target != nullptr) {
          BlackLine(*Target, r.Left, r.Top, r.Right, r.Top);
          BlackLine(*Target, r.Right, r.Top, r.Right, r.Bottom);
          BlackLine(*Target, r.Right, r.Bottom, r.Left, r.Bottom);
          BlackLine(*Target, r.Left, r.Bottom, r.Left, r.Top);
        }
        if (parts.BackColour > 0 && !filled_) {
          if (ColorOutput && Target != nullptr) Target->FillRect(IntRect(r), SolutionBackColor(parts.BackColour));
          filled_ = true;
          continue;  // the text lies on the fill
        }
        break;
      }
    }
    // Counted for items off the visible lines as well, so scrolling does not move the others to
    // different cells.
    ++colCounter_;
    // Done last, so the inversion takes in the text, the fill and the lines. Paper and copied
    // pictures show no selection.
    if (screen && visible && v->DisplayFormatCode < 0 && Target != nullptr) Target->InvertRect(IntRect(v->DrawnRect));
  }
  return true;
}

std::int32_t TSolutionLayout::ItemWidth(const TModuleRecord& m, TVariableInfo& v, std::int32_t index) {
  // Without a target there are no fonts: the width counted in characters.
  if (Target == nullptr) return NameDisplayWidth(ItemText(m, v, index));
  // The item is laid out as it is drawn, on a target that only measures: the name with its subscripts
  // and symbols, the value and the units each in their own font, at the columns they will take.
  TCanvas* const real = Target;
  TMeasuringTarget measuring(*real);
  // Drawing on the measuring target changes these members, so they are saved here and put back
  // below; the caller relies on them.
  const std::int32_t savedTextY = TextY, savedWidth = LastTextWidth, savedRow = UncertaintyRow;
  Target = &measuring;
  // Keeps DrawItem from adding the uncertainty columns, so the width covers only the name, value
  // and units.
  UncertaintyRow = -1;
  const TDisplayAttributes parts = UnpackDisplayFormatCode(v.DisplayFormatCode);
  const std::int32_t kind = parts.Highlight == 3 ? KindBold : KindNormal;
  std::int32_t lastCol = 0;
  const std::int16_t partner = v.PartnerIndex;
  if (m.ComplexMode != 0 && v.IsString == 0) DrawComplexItem(m, v, index, 0, kind, parts, lastCol);
  else DrawItem(m, v, index, 0, kind, parts, lastCol);
  // DrawComplexItem writes the partner index back to the variable, and measuring must not leave
  // that change.
  v.PartnerIndex = partner;
  // The item was laid out from column 0, so its width is the start of its last piece plus that
  // piece's length: column 12 at 8 pixels and 30 pixels of text give 126.
  const std::int32_t width = lastCol * CharWidth + LastTextWidth;
  Target = real;
  TextY = savedTextY;
  LastTextWidth = savedWidth;
  UncertaintyRow = savedRow;
  ResetFont();
  return width;
}

// On return lastCol is the column where the last piece starts. Together with LastTextWidth it
// gives the right edge, so lastCol must move whenever a further piece is written.
void TSolutionLayout::DrawItem(const TModuleRecord& m, TVariableInfo& v, std::int32_t index, std::int32_t col, std::int32_t kind,
                               const TDisplayAttributes& parts, std::int32_t& lastCol) {
  DrawVariableName(col, PrintLine, ShownName(v.Name), kind, parts.TextColour, parts.BackColour);
  const std::string value = v.IsString != 0 ? StringValueText(v) : DisplayNumber(v.Format, v.Value);
  WriteStr(col, PrintLine, " = " + value + UncertaintyText(&m, index, uncertainty_) + " ", kind, parts.TextColour, parts.BackColour);
  lastCol = col;
  col += ColumnsOf(LastTextWidth);
  if (v.IsString != 0) return;
  if (!v.Units.empty()) {
    if (SubscriptsShown()) {
      WriteNiceUnits(v.Units, col, PrintLine);
      lastCol = col;
    } else {
      const std::string units = BracketedUnits(v.Units);
      // Without any unit text nothing is written, and lastCol stays on the value, to which
      // LastTextWidth still belongs.
      if (!units.empty()) {
        WriteStr(col, PrintLine, units, KindBlue);
        lastCol = col;
      }
    }
  }
  if (uncertainty_ && UncertaintyRow > 0) DrawUncertaintyColumns(v, UncertaintyRow, kind, lastCol);
}

// Draws both parts as one item under the shared name and keeps the same rule for lastCol as
// DrawItem. It also stores the partner index it used on the variable.
void TSolutionLayout::DrawComplexItem(const TModuleRecord& m, TVariableInfo& v, std::int32_t index, std::int32_t col, std::int32_t kind,
                                      const TDisplayAttributes& parts, std::int32_t& lastCol) {
  std::int16_t partner = v.PartnerIndex;
  const bool inUse = PartnerInUse(&m, partner);
  v.PartnerIndex = partner;
  std::string name = ShownName(v.Name);
  if (inUse && name.size() >= 2) name.resize(name.size() - 2);
  DrawVariableName(col, PrintLine, name, kind, parts.TextColour, parts.BackColour);
  const std::string value = ComplexValueText(&m, index, partner, parts.ComplexStyle);
  const std::size_t sep = value.find(PolarSeparator);
  // Rectangular style, or a value without the separator, is written in one piece. A polar value
  // takes three, because the angle sign comes from the symbol font and needs its own write.
  if (parts.ComplexStyle == 0 || sep == std::string::npos) {
    WriteStr(col, PrintLine, " = " + value + " ", kind, parts.TextColour, parts.BackColour);
  } else {
    WriteStr(col, PrintLine, " = " + value.substr(0, sep), kind, parts.TextColour, parts.BackColour);
    col += ColumnsOf(LastTextWidth);
    WriteStr(col, PrintLine, "\xD0", KindSymbol);
    col += ColumnsOf(LastTextWidth);
    WriteStr(col, PrintLine, value.substr(sep + 1) + " ", kind, parts.TextColour, parts.BackColour);
  }
  lastCol = col;
  col += ColumnsOf(LastTextWidth);
  if (!v.Units.empty()) {
    if (SubscriptsShown()) {
      WriteNiceUnits(v.Units, col, PrintLine);
    } else {
      const std::string units = BracketedUnits(v.Units);
      if (units.empty()) return;
      WriteStr(col, PrintLine, units, KindBlue);
    }
    lastCol = col;
  }
}

// True as soon as one thing worth showing is found: a local of a routine that is not from the
// library, when routine values are on, or else a displayed variable of the main program.
bool TSolutionLayout::VarinSolution() {
  if (ShowRoutineValuesOn()) {
    for (std::int32_t k = 1; k <= RoutineCount; ++k) {
      // Routine slots are numbered from 1 and may be empty, hence the null test.
      const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get();
      if (r != nullptr && r->FromLibrary == 0 && r->FirstLocal) return true;
    }
  }
  const TModuleRecord* m = MainModule;
  if (m == nullptr) return false;
  for (std::int32_t k = 1; k <= m->VariableCount; ++k) {
    const TVariableInfo* v = m->Variable(k);
    if (v == nullptr || UnpackDisplayFormatCode(v->DisplayFormatCode).Highlight <= 0) continue;
    // Follows the rule of ArrayLeftOut, but reads the stored result flag because a static function
    // has no uncertainty_ to ask.
    if (v->ArrayRow != NoArrayRow && UseArraysWindowOn() && !OpenProblemSolution.UncertaintyResult) continue;
    return true;
  }
  return false;
}

}  // namespace qor::results
