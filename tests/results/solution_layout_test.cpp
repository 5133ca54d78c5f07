// The Solution window's layout on a recording target: the fixed lines, the column grid, hidden and array
// variables, module instances, routine tabs, the unit-check lines and the visible-lines rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "results/solution_export.h"
#include "results_test_support.h"
#include "tables/arrays_table.h"

namespace qor::results {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class Layout : public ResultsTest {};

TEST_F(Layout, FixedLinesAndColumnGridAtExactPlaces) {
  ASSERT_EQ(Solve("a = 1.5\nb = 2.5\nc = 3.5"), 0);
  NoteCalculationTime(TCalculationClock{1000, 1000 + 12345});
  TRecordingCanvas& r = Draw(40);
  EXPECT_THAT(r.Lines(TestLineHeight),
              ElementsAre("Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]", "a = 1.5 b = 2.5 c = 3.5 ",
                          "No unit consistency or conversion problems were detected.", "Calculation time = 12.3 sec"));
  const auto* settings = r.FindText("Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->X, 14);
  EXPECT_EQ(settings->Y, LineY(0));
  EXPECT_EQ(settings->Color, (TRgb{255, 0, 0}));
  // "a = 1.5 " is 8 characters: column width (56 + 10) div 7 = 9, 40 div 9 = 4 columns, at most the 3
  // variables, step 40 div 3 = 13; the first column starts at column 2.
  EXPECT_EQ(r.FindText("a")->X, 2 * 7);
  EXPECT_EQ(r.FindText("b")->X, 15 * 7);
  EXPECT_EQ(r.FindText("c")->X, 28 * 7);
  EXPECT_EQ(r.FindText(" = 2.5 ")->X, 16 * 7);
  EXPECT_EQ(r.FindText("b")->Y, LineY(1));
  EXPECT_EQ(layout_.ColumnCount, 3);
  const auto* check = r.FindText("No unit consistency or conversion problems were detected.");
  EXPECT_EQ(check->Y, LineY(3));
  EXPECT_EQ(check->Color, (TRgb{0, 128, 0}));
  EXPECT_EQ(r.FindText("Calculation time = 12.3 sec")->Y, LineY(5));
  // The item rectangle: from 3 pixels left of the name to 6 past the value text, 2 above the line.
  EXPECT_EQ(Var("b")->DrawnRect, (TRect{15 * 7 - 3, LineY(1) - 2, 15 * 7 - 3 + 7 * 7 + (16 - 15) * 7 + 6, LineY(1) - 2 + 18}));
  EXPECT_FALSE(layout_.ButtonVisible);
  // A narrow window gives one column.
  EXPECT_THAT(Draw(5).Lines(TestLineHeight),
              ElementsAre("Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]", "a = 1.5 ", "b = 2.5 ", "c = 3.5 ",
                          "No unit consistency or conversion problems were detected.", "Calculation time = 12.3 sec"));
}

TEST_F(Layout, TextsOfTheFixedLines) {
  struct TCase {
    std::uint8_t System, Energy, Temperature, Pressure, Molar, Angle;
    const char* Text;
  };
  for (const TCase& c : {TCase{0, 1, 0, 0, 0, 0, "Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]"},
                         TCase{0, 0, 1, 3, 1, 1, "Unit Settings: [J]/[K]/[MPa]/[kmol]/[radians]"},
                         TCase{0, 1, 0, 1, 0, 0, "Unit Settings: [kJ]/[C]/[bar]/[kg]/[degrees]"},
                         TCase{1, 0, 0, 0, 0, 0, "Unit Settings: [F]/[psia]/[lbm]/[degrees]"},
                         TCase{1, 1, 1, 1, 1, 1, "Unit Settings: [R]/[atm]/[lbmol]/[radians]"},
                         TCase{1, 1, 0, 2, 0, 0, "Unit Settings: [F]/[Pa]/[lbm]/[degrees]"}}) {
    UnitSettings.UnitSystem = c.System;
    UnitSettings.EnergyUnit = c.Energy;
    UnitSettings.TemperatureUnit = c.Temperature;
    UnitSettings.PressureUnit = c.Pressure;
    UnitSettings.MolarUnits = c.Molar;
    UnitSettings.AngleUnit = c.Angle;
    EXPECT_EQ(TSolutionLayout::UnitSettingsLine(), c.Text);
  }
  Preferences.SetComplexMode(true);
  UnitSettings.AngleUnit = 1;
  EXPECT_EQ(TSolutionLayout::UnitSettingsLine(), "Complex Number Mode: Angular values in [radians]");
  Preferences.SetComplexMode(false);

  EXPECT_EQ(TSolutionLayout::CalculationTimeText(123), "12.3 sec");
  EXPECT_EQ(TSolutionLayout::CalculationTimeText(5), "0.5 sec");
  EXPECT_EQ(TSolutionLayout::CalculationTimeText(0), "0.0 sec");
  EXPECT_EQ(TSolutionLayout::CalculationTimeText(10), "1.0 sec");

  ASSERT_EQ(Solve("z = x^2 + y^2\nx = 1\ny = 2"), 0);
  MinMaxSettings.ObjectiveVar = static_cast<std::int16_t>(Index("z"));
  MinMaxSettings.IndependentCount = 2;
  MinMaxSettings.IndependentVars[1] = static_cast<std::int16_t>(Index("x"));
  MinMaxSettings.IndependentVars[2] = static_cast<std::int16_t>(Index("y"));
  MinMaxSettings.Maximize = false;
  EXPECT_EQ(TSolutionLayout::MinMaxLine(), "Minimization of z(x,y)");
  OpenProblemSolution.MinMaxResult = true;
  const auto* line = Draw().FindText("Minimization of z(x,y)");
  OpenProblemSolution.MinMaxResult = false;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Y, LineY(1));
  EXPECT_EQ(line->Color, (TRgb{0, 128, 0}));
}

TEST_F(Layout, HiddenVariablesAreLeftOut) {
  ASSERT_EQ(Solve("a = 1\nb = 2"), 0);
  Var("a")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(2, 0, HighlightHidden, 0));
  EXPECT_THAT(Draw().Lines(TestLineHeight), ElementsAre(HasSubstr("Unit Settings"), "b = 2 ", HasSubstr("No unit"),
                                                         HasSubstr("Calculation time")));
  EXPECT_EQ(Var("a")->DrawnRect, TRect{});
  EXPECT_TRUE(TSolutionLayout::VarinSolution());
  Var("b")->DisplayFormatCode = 0;
  EXPECT_THAT(Draw().Lines(TestLineHeight),
              ElementsAre(HasSubstr("Unit Settings"), HasSubstr("No unit"), HasSubstr("Calculation time")));
  EXPECT_FALSE(TSolutionLayout::VarinSolution());
}

TEST_F(Layout, ArrayVariablesGoToTheArraysWindowWithANote) {
  Preferences.SetByte(TPreferences::OffUseArraysWindow, 1);
  ASSERT_EQ(Solve("x[1] = 1\nx[2] = 2\ny = 3"), 0);
  BuildArraysTable(MainModule, false);
  ASSERT_NE(Var("x[1]")->ArrayRow, NoArrayRow);
  TRecordingCanvas& r = Draw();
  EXPECT_THAT(r.Lines(TestLineHeight), ElementsAre(HasSubstr("Unit Settings"), "y = 3 ", HasSubstr("No unit"),
                                                   HasSubstr("Calculation time"), "Array variables are in the Arrays window"));
  const auto* note = r.FindText("Array variables are in the Arrays window");
  EXPECT_EQ(note->Y, LineY(7));  // two lines after the time line
  EXPECT_EQ(note->Color, (TRgb{0, 0, 255}));
  Preferences.SetByte(TPreferences::OffUseArraysWindow, 0);
  EXPECT_THAT(Draw().Lines(TestLineHeight), ElementsAre(HasSubstr("Unit Settings"), "x1 = 1 x2 = 2 y = 3 ",
                                                         HasSubstr("No unit"), HasSubstr("Calculation time")));
}

TEST_F(Layout, ModuleInstancesAndRoutineTabs) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  ASSERT_EQ(Solve(RoutineProblem), 0);
  layout_.Tabs = {{"Main", 0}, {"f", -1}, {"p", -2}, {"Sq", 1}};
  layout_.TabsVisible = true;

  layout_.TabIndex = 3;
  TRecordingCanvas& module = Draw(60);
  EXPECT_THAT(module.Lines(TestLineHeight),
              ElementsAre("Local variables in Module Sq\\1  (CALL Sq(2:y1))", "a = 2 b = 4 ",
                          "Local variables in Module Sq\\2  (CALL Sq(3:y2))", "a = 3 b = 9 "));
  const auto* heading = module.FindText("Local variables in Module Sq\\2  (CALL Sq(3:y2))");
  EXPECT_EQ(ResultFontKind(heading->Font), FontBold);
  EXPECT_EQ(heading->Y, LineY(3));  // one blank line between the instances

  layout_.TabIndex = 1;
  EXPECT_THAT(Draw(60).Lines(TestLineHeight), ElementsAre("Local variables in Function f (2 calls)", "f=8x=4"));
  RoutineTable[1]->CallCount = 1;
  EXPECT_THAT(Draw(60).Lines(TestLineHeight), ElementsAre("Local variables in Function f (1 call)", "f=8x=4"));
  // A PROCEDURE tab starts with its second local.
  layout_.TabIndex = 2;
  TRecordingCanvas& procedure = Draw(60);
  EXPECT_THAT(procedure.Lines(TestLineHeight), ElementsAre("Local variables in Procedure p (1 call)", "u=2v=3w=6"));
  EXPECT_EQ(procedure.FindText("u")->Y, LineY(1));

  // The main tab: module-instance variables are not listed there.
  layout_.TabIndex = 0;
  EXPECT_THAT(Draw(60).Lines(TestLineHeight),
              ElementsAre(HasSubstr("Unit Settings"), "q = 3 r = 6 y = 6 y1 = 4 y2 = 9 z = 8 ", HasSubstr("No unit"),
                          HasSubstr("Calculation time")));
}

// With units listed on tabs of their own, the main tab names the table run whose values the variables
// hold.
TEST_F(Layout, TheMainTabNamesTheTableRunOfItsValues) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  ASSERT_EQ(Solve(RoutineProblem), 0);
  layout_.Tabs = {{"Main", 0}, {"Sq", 1}};
  layout_.TabsVisible = true;
  layout_.TabIndex = 0;
  OpenProblemSolution.TableRun = 4;
  EXPECT_THAT(Draw(60).Lines(TestLineHeight), Contains("(Parametric Table Run 4)"));
  OpenProblemSolution.TableRun = 0;
  EXPECT_THAT(Draw(60).Lines(TestLineHeight), Not(Contains(HasSubstr("Parametric Table Run"))));
}

// The window may paint while the engine works in a unit (the progress window lets events through during a
// solve): drawing any tab, and the text copied from it, take the unit the tab shows.
TEST_F(Layout, DrawingTakesTheUnitOfTheTab) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  ASSERT_EQ(Solve("SUBPROGRAM Sub(a : u)\n u = a*2\nEND\nb = 5\nCALL Sub(b : d)"), 0);
  TModuleRecord* sub = nullptr;
  for (std::size_t i = 1; i < ModuleList.size(); ++i)
    if (ModuleList[i] && ModuleList[i]->Name == "Sub") sub = ModuleList[i].get();
  ASSERT_NE(sub, nullptr);
  layout_.Tabs = {{"Main", 0}, {"Sub", sub->ModuleIndex}};
  layout_.TabsVisible = true;
  layout_.TabIndex = 1;
  EXPECT_THAT(Draw(60).Lines(TestLineHeight), ElementsAre("Local variables in Subprogram Sub (1 call)", "a = 5 u = 10 "));
  EXPECT_THAT(SolutionClipboardText(layout_), HasSubstr("u=10"));
  layout_.TabIndex = 0;
  EXPECT_THAT(Draw(60).Lines(TestLineHeight), Contains("b = 5 d = 10 "));
}

TEST_F(Layout, UnitCheckLinesAndTheButton) {
  ASSERT_EQ(Solve("L = 2\nt = 3\nv = L + t"), 0);
  Var("L")->Units = "m";
  Var("t")->Units = "s";
  Var("v")->Units = "m";
  TSolutionLayout::ClearUnitsCheck();
  TRecordingCanvas& r = Draw(80);
  const std::string text = "1 potential unit problem was detected.";
  const auto* line = r.FindText(text);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Color, (TRgb{255, 0, 0}));
  EXPECT_EQ(line->X, 14);
  EXPECT_TRUE(layout_.ButtonVisible);
  EXPECT_EQ(layout_.ButtonLeft, static_cast<std::int32_t>(text.size()) * 7 + 25);
  EXPECT_EQ(layout_.ButtonTop, line->Y - (25 - TestLineHeight) / 2);
  EXPECT_GE(layout_.RangeX, layout_.ButtonLeft + 87 + 5);

  // The result is kept until the checks are marked pending again.
  MainModule->FirstEquation->Next->Next->UnitCheckResult = 0;
  EXPECT_EQ(Draw(80).FindText(text), nullptr);
  TSolutionLayout::ClearUnitsCheck();
  EXPECT_NE(Draw(80).FindText(text), nullptr);

  // Two problems, and none once the units agree.
  ASSERT_EQ(Solve("L = 2\nt = 3\nv = L + t\nw = t + L"), 0);
  Var("L")->Units = "m";
  Var("t")->Units = "s";
  TSolutionLayout::ClearUnitsCheck();
  EXPECT_NE(Draw(80).FindText("2 potential unit problems were detected."), nullptr);
  Var("t")->Units = "m";
  Var("v")->Units = "m";
  Var("w")->Units = "m";
  TSolutionLayout::ClearUnitsCheck();
  EXPECT_NE(Draw(80).FindText("No unit consistency or conversion problems were detected."), nullptr);
  EXPECT_FALSE(layout_.ButtonVisible);

  // Without automatic checks there is no check line and the time follows after two lines.
  Preferences.SetAutoCheckUnits(false);
  TRecordingCanvas& plain = Draw(80);
  EXPECT_EQ(plain.FindText("No unit consistency or conversion problems were detected."), nullptr);
  EXPECT_EQ(plain.Texts().back().rfind("Calculation time = ", 0), 0u);
  EXPECT_EQ(plain.Calls.back().Y, LineY(3));
}

TEST_F(Layout, OnlyVisibleLinesAreDrawnButTheRangeCoversAll) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "v" + std::to_string(1000 + i) + " = " + std::to_string(i) + "\n";
  ASSERT_EQ(Solve(text), 0);
  // One column: 200 variable lines from line 1.
  layout_.ScrollY = LineY(100);
  TRecordingCanvas& r = Draw(10, 5 * TestLineHeight);
  for (const auto& op : r.Calls) {
    if (op.Kind != "text") continue;
    EXPECT_GE(op.Y, layout_.ScrollY - TestLineHeight) << op.Text;
    EXPECT_LE(op.Y, layout_.ScrollY + 5 * TestLineHeight) << op.Text;
  }
  EXPECT_NE(r.FindText("v1100"), nullptr);
  EXPECT_NE(r.FindText("v1099"), nullptr);  // one line above the visible area
  EXPECT_EQ(r.FindText("v1098"), nullptr);
  EXPECT_EQ(r.FindText("v1001"), nullptr);
  // 200 lines of variables, the check line (2 on), the time line: the last line is 204.
  EXPECT_EQ(layout_.PrintLine, 204);
  EXPECT_EQ(layout_.RangeY, (204 + 2) * TestLineHeight + TestLineHeight / 2);
  layout_.ScrollY = 0;
}

TEST_F(Layout, NothingMeasuredWithWideCharactersDoesNotDivideByZero) {
  ASSERT_EQ(Solve("a = 1\nb = 2"), 0);
  Var("a")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, HighlightHidden, 0));
  Var("b")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, HighlightHidden, 0));
  ScreenCharWidth = 50;  // wider than the 10 pixels of the column-width formula
  ScreenLineHeight = 16;
  TRecordingCanvas& r = Draw(3);
  EXPECT_EQ(r.FindText("a"), nullptr);
  EXPECT_EQ(layout_.ColumnCount, 2);  // a column width of one character, at most the two variables
}

TEST_F(Layout, HighlightsBackgroundsAndTheSelection) {
  ASSERT_EQ(Solve("a = 1\nb = 2\nc = 3\nd = 4\ne = 5"), 0);
  Var("a")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, HighlightUnderline, 0));
  Var("b")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, HighlightBold, 0));
  Var("c")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, HighlightBox, 0));
  Var("d")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(2, 1, HighlightNormal, 0));
  Var("e")->DisplayFormatCode = static_cast<std::int16_t>(-PackDisplayFormatCode(0, 0, HighlightNormal, 0));
  TRecordingCanvas& r = Draw(5);  // one column
  std::vector<std::string> kinds;
  for (const auto& op : r.Calls)
    if (op.Kind != "text") kinds.push_back(op.Kind);
  // Underline, four lines of the box, the fill under d, the inversion of the selected e.
  EXPECT_THAT(kinds, ElementsAre("line", "line", "line", "line", "line", "fill", "invert"));
  const TRect a = Var("a")->DrawnRect;
  EXPECT_EQ(r.Calls[3].Kind, "line");
  EXPECT_EQ(r.Calls[3].Y, a.Bottom - 2);
  EXPECT_EQ(r.Calls[3].X, a.Left);
  EXPECT_EQ(r.Calls[3].X2, a.Right);
  EXPECT_EQ(ResultFontKind(r.FindText(" = 2 ")->Font), FontBold);
  // d: drawn, filled with the yellow of background 1, then drawn again on the fill in red.
  std::int32_t dTexts = 0;
  bool filledBeforeLast = false;
  for (const auto& op : r.Calls) {
    if (op.Kind == "fill") {
      filledBeforeLast = true;
      EXPECT_EQ(op.Color, SolutionBackColor(1));
      EXPECT_EQ((TRect{op.X, op.Y, op.X2, op.Y2}), Var("d")->DrawnRect);
    }
    if (op.Kind == "text" && op.Text == " = 4 ") {
      ++dTexts;
      EXPECT_EQ(op.Color, SolutionTextColor(2));
    }
  }
  EXPECT_EQ(dTexts, 2);
  EXPECT_TRUE(filledBeforeLast);
  for (const auto& op : r.Calls)
    if (op.Kind == "invert") {
      EXPECT_EQ((TRect{op.X, op.Y, op.X2, op.Y2}), Var("e")->DrawnRect);
    }
  // The clipboard picture has no inversion and no unit-settings line.
  layout_.CopyingPicture = true;
  TRecordingCanvas& picture = Draw(5);
  layout_.CopyingPicture = false;
  for (const auto& op : picture.Calls) EXPECT_NE(op.Kind, "invert");
  EXPECT_EQ(picture.FindText("Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]"), nullptr);
  EXPECT_EQ(picture.Texts().back(), " = 5 ");  // no unit check and no time in the picture
}

TEST_F(Layout, SelectAllPendingSelectsEveryDrawnItem) {
  ASSERT_EQ(Solve("a = 1\nb = 2\nc = 3"), 0);
  Var("b")->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, HighlightHidden, 0));
  layout_.SelectAllPending = true;
  Draw();
  layout_.SelectAllPending = false;
  EXPECT_LT(Var("a")->DisplayFormatCode, 0);
  EXPECT_EQ(Var("b")->DisplayFormatCode, 0 + PackDisplayFormatCode(0, 0, HighlightHidden, 0));
  EXPECT_LT(Var("c")->DisplayFormatCode, 0);
  EXPECT_EQ(layout_.SelectedVar, Index("c"));
}

// A proportional font: digits and capitals are wider than the average character the columns count in.
class TProportionalTarget : public TRecordingCanvas {
 public:
  TProportionalTarget() : TRecordingCanvas(TestCharWidth, 5) {}
  void SetFont(const TCanvasFont& font) override {
    TRecordingCanvas::SetFont(font);
    const TFontKind kind = ResultFontKind(font);
    small_ = kind == FontSmall || kind == FontSymbolSmall;
  }
  std::int32_t TextWidth(const std::string& text) override {
    std::int32_t width = 0;
    for (const char c : text) {
      const bool wide = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '$' || c == 'm' || c == 'w';
      width += small_ ? (wide ? 8 : 5) : (wide ? 12 : c == ' ' || c == 'i' || c == 'l' ? 4 : 7);
    }
    return width;
  }

 private:
  bool small_ = false;
};

// The columns are as wide as the widest item drawn in the target's fonts: no item runs into the next
// one, and each item's rectangle holds the texts drawn for it.
TEST_F(Layout, ItemsMeasuredInTheTargetsFontsNeverOverlap) {
  ASSERT_EQ(Solve("cost_energy = 4335 \"[$]\"\ncost_pipe = 14417 \"[$]\"\nWW = 88888\nP_m = 3000 \"[kPa]\"\n"
                  "MM = cost_energy + cost_pipe"),
            0);
  for (const std::uint8_t subscripts : {1, 0}) {
    Preferences.SetByte(TPreferences::OffDisplaySubscripts, subscripts);
    for (const std::int32_t width : {60, 80, 120}) {
      TProportionalTarget target;
      layout_.Target = &target;
      layout_.PrintLine = -1;
      layout_.TopOffset = 5;
      layout_.ClientHeight = 100000;
      layout_.DisplaySolution(width);
      layout_.Target = nullptr;
      ASSERT_GT(layout_.ColumnCount, 1) << width;
      std::vector<std::pair<std::string, TRect>> items;
      for (const char* name : {"cost_energy", "cost_pipe", "WW", "P_m", "MM"}) items.emplace_back(name, Var(name)->DrawnRect);
      for (std::size_t i = 0; i < items.size(); ++i) {
        const TRect& a = items[i].second;
        ASSERT_GT(a.Right, a.Left) << items[i].first;
        for (std::size_t j = i + 1; j < items.size(); ++j) {
          const TRect& b = items[j].second;
          const bool apart = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
          EXPECT_TRUE(apart) << items[i].first << " and " << items[j].first << " overlap at width " << width
                             << " with subscripts " << int(subscripts);
        }
      }
      // every text drawn on an item's line between its left edge and the next item's lies inside it
      for (const auto& op : target.Calls) {
        if (op.Kind != "text" || op.Text.empty()) continue;
        TProportionalTarget measure;
        measure.SetFont(op.Font);
        const std::int32_t right = op.X + measure.TextWidth(op.Text);
        for (const auto& [name, r] : items) {
          if (op.X >= r.Left && op.X < r.Right && op.Y >= r.Top - 8 && op.Y < r.Bottom) {
            EXPECT_LE(right, r.Right) << "'" << op.Text << "' of " << name;
          }
        }
      }
    }
  }
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
}

}  // namespace
}  // namespace qor::results
