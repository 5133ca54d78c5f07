// Routine tabs of the Solution window and the unit-check lines that close a listing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "driver/debug_diagnosis.h"
#include "driver/window_services.h"
#include "core/display_attributes.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "driver/window_services.h"
#include "results/solution_layout.h"

namespace qor::results {

namespace {

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// A string local keeps the number of its text in Value, a floating-point field; rounding brings
// back the whole number that GetStringValue takes.
std::string LocalValueText(const TLocalVariable& local) {
  if (local.IsString != 0) return "'" + GetStringValue(std::lround(static_cast<double>(local.Value))) + "'";
  return DisplayNumber(local.Format, local.Value);
}

// The count texts of messages 459 and 460: " was" for one problem, "s were" for more.
std::string ProblemCountText(std::int32_t id, std::int32_t count, const char* what) {
  // MessageParams is shared state: parameters set for another message must survive this one, so
  // the old five are put back once the text is built.
  const std::array<std::string, 5> saved = MessageParams;
  MessageParams[1] = std::to_string(count);
  MessageParams[2] = count == 1 ? " was" : "s were";
  MessageParams[3] = what != nullptr ? what : "";
  std::string text = MessageTextOf(id);
  MessageParams = saved;
  return text;
}

}  // namespace

// Routine statements are reset only with automatic checking on and complex mode off, the same
// condition under which DrawRoutineTab counts their problems. Library routines stay as they are;
// the equations of the modules are reset in either case.
void TSolutionLayout::ClearUnitsCheck() {
  if (Preferences.AutoCheckUnits() && !(MainModule != nullptr && MainModule->ComplexMode != 0)) {
    for (std::int32_t k = 1; k <= RoutineCount; ++k) {
      TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get();
      if (r == nullptr || r->FromLibrary != 0) continue;
      for (TEquationRecord* e = r->FirstStatement.get(); e != nullptr; e = e->Next.get()) e->UnitCheckResult = EquationUnitsNotChecked;
    }
  }
  for (auto& unit : ModuleList)
    for (TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get()) e->UnitCheckResult = EquationUnitsNotChecked;
}

void TSolutionLayout::PlaceButton(std::int32_t textWidth, std::int32_t gap) {
  ButtonLeft = textWidth + gap - ScrollX;
  ButtonTop = PrintLine * ResultLineHeight + TopOffset - (ButtonHeight - ResultLineHeight) / 2 - ScrollY;
}

void TSolutionLayout::MainUnitCheck() {
  const bool routines = ShowRoutineValuesOn();
  TProblemSolutionRecords& records = OpenProblemSolution;
  if (MainModule != nullptr && MainModule->FirstEquation == nullptr && MainModule->VariableCount > 0 && !EquationsChecked) {
    // The equations were let go since the values were calculated (a change of the unit settings drops
    // them): nothing is checked now, and the line says what is known, the check of the last calculation
    // or none.
    UncheckedUnitsLines(records);
    return;
  }
  const std::int32_t problems = CountUnitProblems(routines);
  // The count is stored together with the unit settings it was made with, because
  // UncheckedUnitsLines later reports this count and compares those settings with the current
  // ones. Zero means checked without a problem, a negative count that no check was made.
  records.UnitCheckProblems = problems;
  records.UnitCheckSettings = UnitSettings;
  AdvancePrintLines(2);
  if (problems == 0) {
    if (OktoPrint()) WriteStr(leftCol_, PrintLine, MessageTextOf(msg::NoUnitConsistencyConversion), KindGreen);
    ButtonVisible = false;
  } else {
    const std::string text = ProblemCountText(msg::PotentialUnitProblemDetected460, problems, nullptr);
    if (OktoPrint()) WriteStr(leftCol_, PrintLine, text, KindRed);
    PlaceButton(TextWidthP(text), 25);
    // With routine tabs on, the button belongs to the Main tab; without them there are no tabs to
    // tell apart and any problem shows it.
    ButtonVisible = CurrentTab == "Main" || !routines;
  }
  AdvancePrintLines(1);
}

void TSolutionLayout::UncheckedUnitsLines(const TProblemSolutionRecords& records) {
  ButtonVisible = false;
  AdvancePrintLines(2);
  const std::int32_t problems = records.UnitCheckProblems;
  if (problems < 0) {
    if (OktoPrint()) WriteStr(leftCol_, PrintLine, "The units of the equations have not been checked.", KindBlue);
    AdvancePrintLines(1);
    return;
  }
  std::string text = problems == 0 ? MessageTextOf(msg::NoUnitConsistencyConversion)
                                   : ProblemCountText(msg::PotentialUnitProblemDetected460, problems, nullptr);
  // "... detected." becomes "... detected in the last calculation."
  if (!text.empty() && text.back() == '.') text.pop_back();
  text += " in the last calculation.";
  if (OktoPrint()) WriteStr(leftCol_, PrintLine, text, problems == 0 ? KindGreen : KindRed);
  AdvancePrintLines(1);
  if (!(records.UnitCheckSettings == UnitSettings)) {
    if (OktoPrint())
      WriteStr(leftCol_, PrintLine, "The unit settings have changed since: the equations have not been checked with them.",
               KindBlue);
    AdvancePrintLines(1);
  }
}

// The first line advance is made in each case, also when there is nothing to report. While
// printing with problems found, the method returns before the text and leaves ButtonVisible
// unchanged.
void TSolutionLayout::TabUnitCheck(std::int32_t count, const char* what) {
  AdvancePrintLines(1);
  if (count == 0) {
    ButtonVisible = false;
    return;
  }
  if (Printing) return;
  AdvancePrintLines(1);
  const std::string text = ProblemCountText(msg::PotentialUnitProblemDetected, count, what);
  if (OktoPrint()) WriteStr(leftCol_, PrintLine, text, KindRed);
  PlaceButton(TextWidthP(text), 35);
  ButtonVisible = true;
}

// Draws the first called, non-library routine whose name equals CurrentTab without regard to case,
// and returns true only if it did. Once TabDrawn is set, a further call returns false until the
// flag is reset.
bool TSolutionLayout::DrawRoutineTab() {
  if (!ShowRoutineValuesOn() || TabDrawn) return false;
  for (std::int32_t k = 1; k <= RoutineCount; ++k) {
    TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get();
    if (r == nullptr || r->FromLibrary != 0 || r->Called == 0) continue;
    if (UpperCase1252(r->Name) != UpperCase1252(CurrentTab)) continue;
    TabDrawn = true;
    const bool function = r->OutputCount == 0;
    // The listed locals, sorted by array name.
    std::vector<TLocalVariable*> locals;
    TLocalVariable* l = r->FirstLocal.get();
    // A routine with outputs is a procedure, and its first local is not listed; CopyRoutineLocals
    // skips the same one.
    if (!function && l != nullptr) l = l->Next.get();
    for (; l != nullptr; l = l->Next.get())
      if (l->Value != LocalUnset && l->Value != NoValue && l->DisplayFormatCode != 0) locals.push_back(l);
    std::vector<std::string> names;
    for (const TLocalVariable* x : locals) names.push_back(x->Name);
    std::vector<int> order(locals.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indexes instead of the pointers keeps names and units matched to locals: names c, a,
    // b compared alphabetically give the order 1, 2, 0. The stable sort leaves names that compare
    // equal in the routine's own order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return CompareArrayNames(names, a, b) < 0; });
    std::int32_t widest = 0;
    std::vector<std::string> units(locals.size());
    for (std::size_t i = 0; i < locals.size(); ++i) {
      StringVariableText(UnitOfLastCalculation(), locals[i]->Units, k, units[i]);
      const std::string text = locals[i]->Name + " = " + LocalValueText(*locals[i]) + (units[i].empty() ? "" : " [" + units[i] + "]");
      widest = std::max(widest, NameDisplayWidth(text));
    }
    ComputeGrid(widest, static_cast<std::int32_t>(locals.size()));
    const std::string heading = "Local variables in " + std::string(function ? "Function " : "Procedure ") + r->Name + " (" +
                                std::to_string(r->CallCount) + (r->CallCount < 2 ? " call)" : " calls)");
    AdvancePrintLines(1);
    if (OktoPrint()) WriteStr(leftCol_, PrintLine, heading, KindBold);
    AdvancePrintLines(1);
    widestHeading_ = std::max(widestHeading_, TextWidthP(heading));
    colCounter_ = 0;
    for (const int i : order) {
      TLocalVariable& local = *locals[static_cast<std::size_t>(i)];
      if (local.Link < 0) continue;
      // The line break comes before the next item, not after a full row: with 3 columns the fourth
      // local moves to a new line, while exactly 3 locals leave no empty line behind.
      if (colCounter_ == columns_) {
        colCounter_ = 0;
        AdvancePrintLines(1);
      }
      if (OktoPrint()) {
        const TDisplayAttributes parts = UnpackDisplayFormatCode(local.DisplayFormatCode);
        std::int32_t col = colCounter_ * step_ + leftCol_;
        const std::int32_t kind = parts.Highlight == 3 ? KindBold : KindNormal;
        TRect& rect = local.DrawnRect;
        if (parts.BackColour > 0 && ColorOutput && Target != nullptr) Target->FillRect(IntRect(rect), SolutionBackColor(parts.BackColour));
        if (!Printing) {
          // The rectangle starts without width, 3 pixels left of the name, and grows with each
          // part drawn: the name's width plus 6, a margin of 3 on either side, then the value,
          // then the units. Mouse clicks are tested against it, so printing must not change it.
          rect.Left = rect.Right = col * CharWidth - 3;
          rect.Top = PrintLine * ResultLineHeight + TopOffset - Round(2 * Scale);
          rect.Bottom = rect.Top + rectHeight_;
        }
        DrawVariableName(col, PrintLine, local.Name, kind, parts.TextColour, parts.BackColour);
        if (!Printing) rect.Right += NameDisplayWidth(local.Name) + 6;
        WriteStr(col, PrintLine, "=" + LocalValueText(local), kind, parts.TextColour, parts.BackColour);
        if (!Printing) rect.Right += LastTextWidth;
        const std::string& u = units[static_cast<std::size_t>(i)];
        if (!u.empty()) {
          // The division drops the rest of a character and the 1 makes up for it: a value 50
          // pixels wide at 8 pixels per character gives 6 + 1, so the units start 7 columns after
          // col.
          const std::int32_t unitsCol = col + LastTextWidth / CharWidth + 1;
          if (Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0) {
            WriteNiceUnits(local.Units, unitsCol, PrintLine);
            if (!Printing) rect.Right += LastTextWidth;
          } else {
            WriteStr(unitsCol, PrintLine, "  [" + u + "]", KindBlue);
            if (!Printing) rect.Right += LastTextWidth;
          }
        }
        if (Target != nullptr) {
          if (parts.Highlight == 2) BlackLine(*Target, rect.Left, rect.Bottom - 2, rect.Right, rect.Bottom - 2);
          // A bold item's rectangle is widened by a ninth, 90 pixels to 100. Multiplying first
          // matters, as 10 / 9 alone would be 1 in integers.
          if (parts.Highlight == 3) rect.Right = rect.Left + (rect.Right - rect.Left) * 10 / 9;
          if (parts.Highlight == 4) {
            BlackLine(*Target, rect.Left, rect.Top, rect.Right, rect.Top);
            BlackLine(*Target, rect.Right, rect.Top, rect.Right, rect.Bottom);
            BlackLine(*Target, rect.Right, rect.Bottom, rect.Left, rect.Bottom);
            BlackLine(*Target, rect.Left, rect.Bottom, rect.Left, rect.Top);
          }
        }
        // During a select-all pass each local drawn becomes selected before the test below, so the
        // same pass already shows it inverted. Inverting comes last, over text, underline and
        // frame.
        if (SelectAllPending) local.Selected = 1;
        if (local.Selected != 0 && !Printing && Target != nullptr) Target->InvertRect(IntRect(rect));
      }
      // Counted also when OktoPrint refused the drawing, so that later locals keep their row and
      // column.
      ++colCounter_;
    }
    AdvancePrintLines(1);
    const std::int32_t problems = Preferences.AutoCheckUnits() && !(MainModule != nullptr && MainModule->ComplexMode != 0)
                                      ? CountUnitProblemsOfRoutine(k)
                                      : 0;
    TabUnitCheck(problems, function ? "Function" : "Procedure");
    return true;
  }
  return false;
}

}  // namespace qor::results
