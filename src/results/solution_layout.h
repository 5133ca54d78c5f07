// The content of the Solution window: one layout routine (DisplaySolution) that lays out the current tab
// in text lines and character columns and draws it on a drawing target, for the screen, the printer and
// the clipboard picture. It covers the unit-settings and min/max lines, the variable grid of the main
// program and of module instances and subprograms, routine tabs with their locals, the unit-check lines,
// complex values, the uncertainty table, the calculation time and the note on array variables.
//
// The layout keeps the window's state that it reads and writes (tabs, selection, column count) as plain
// fields, so that it runs without widgets; the window (solution_form.h) copies the results to its
// widgets: the Check Units button's place, the scroll ranges and a request to paint once more.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/display_attributes.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "results/result_text.h"

namespace qor::results {

// Tab objects: 0 the main program, -k routine k, i program unit i, 999 the uncertainty results.
inline constexpr std::int32_t UncertaintyTabObject = 999;
inline constexpr std::int32_t MaxSolutionTabs = 300;

struct TSolutionTab {
  std::string Caption;
  std::int32_t Object = 0;
};

// Preference flags the layout reads.
bool ShowRoutineValuesOn();
bool UseArraysWindowOn();
bool PrintInColorOn();
// The Print dialog's "Print in color" box sets it for the job it starts (and the box's next opening).
void SetPrintInColor(bool inColor);

// A MODULE or SUBPROGRAM that the last compile called: module instances made, or subprogram calls run.
bool UnitCalled(const TModuleRecord& unit);
// A program unit that gets a tab: not from a library, without a structure error, called.
bool UnitShown(const TModuleRecord& unit);


class TSolutionLayout : public TResultText {
 public:
  // ---- Window state the layout reads and writes ----
  std::vector<TSolutionTab> Tabs;
  std::int32_t TabIndex = 0;
  // One print mark per tab: which tabs print and go into the report. The first is set from the start.
  std::array<bool, MaxSolutionTabs + 1> PrintMarks{true};
  bool TabsVisible = false;  // the tab panel shows
  std::string CurrentTab = "Main";
  bool TabDrawn = false;
  std::int32_t ColumnCount = 0;
  std::int32_t UncertaintyRow = -1;
  bool SelectAllPending = false;
  std::int32_t SelectedVar = 0;
  std::int32_t SelectedModule = 0;
  // Button "Check Units" (87 x 25): whether the paint shows it and where, in window coordinates.
  bool ButtonVisible = false;
  std::int32_t ButtonLeft = 0, ButtonTop = 0;
  static constexpr std::int32_t ButtonWidth = 87, ButtonHeight = 25;
  // Results of the last layout: scroll ranges and a request to paint once more (the column count changed).
  std::int32_t RangeX = 0, RangeY = 0;
  bool RepaintRequested = false;
  // The content of the calculation-time line is taken from these tick counts.
  // Lays out and draws the current tab for a line width of widthChars characters.
  void DisplaySolution(std::int32_t widthChars);
  // One whole pass on another target (the clipboard picture, the text listing): from line 0 with no
  // scrolling offset, every line drawn. A copy of the layout draws, so what the window's own painting
  // keeps between paints stays as it was. Returns the last line drawn.
  std::int32_t DrawWhole(TCanvas& target, std::int32_t widthChars, bool picture) const;

  // The texts of the fixed lines.
  static std::string UnitSettingsLine();
  static std::string MinMaxLine();
  // "Calculation time = " text of tenths of a second.
  static std::string CalculationTimeText(std::uint32_t tenths);

  // ---- Complex values and the uncertainty table ----
  // Each takes the unit whose variables index and partner number (the uncertainty table is of the main
  // program only). The uncertainty routines take whether the list is the uncertainty table (the results
  // are a propagation's, and the tab shows its table): otherwise every variable has a row (-1) and no
  // uncertainty text.
  static std::string ComplexValueText(const TModuleRecord* unit, std::int32_t index, std::int32_t partner,
                                      std::int32_t style);
  static bool PartnerInUse(const TModuleRecord* unit, std::int16_t& partner);
  static bool UncertaintyRowOf(const TModuleRecord* unit, std::int32_t index, bool table, std::int32_t& row);
  static std::string UncertaintyText(const TModuleRecord* unit, std::int32_t index, bool table);
  // The share of the result's uncertainty of measured variable j, as "12.34 %".
  static std::string UncertaintyShareText(std::int32_t j);

  // ---- Unit checks ----
  // Marks every statement's check pending (see the window's ClearUnitsCheck).
  static void ClearUnitsCheck();

  // True when the main program has something worth showing (Solve decides whether to show the window).
  static bool VarinSolution();

 private:
  // State of one DisplaySolution call.
  std::int32_t leftCol_ = 2;
  std::int32_t rectHeight_ = 18;
  std::int32_t widestHeading_ = 0;
  std::int32_t colWidth_ = 1, columns_ = 1, step_ = 1, colCounter_ = 0;
  std::int32_t widthChars_ = 0;
  bool arraysLeftOut_ = false;
  bool filled_ = false;
  // The variable list being drawn is the uncertainty table: the results are a propagation's
  // (OpenProblemSolution.UncertaintyResult when the layout starts), and the main program's list is that
  // of the first tab.
  bool uncertainty_ = false;
  std::string lastMeasured_;

  // The variables of m: those of program unit `unit` (0 the main program) and call (> 0 one instance
  // of an expanded MODULE, whose variables m, the main program, holds).
  bool DrawVariableList(TModuleRecord& m, std::int32_t unit, std::int32_t call);
  void ComputeGrid(std::int32_t widest, std::int32_t count);
  void DrawItem(const TModuleRecord& m, TVariableInfo& v, std::int32_t index, std::int32_t col, std::int32_t kind,
                const TDisplayAttributes& parts, std::int32_t& lastCol);
  void DrawComplexItem(const TModuleRecord& m, TVariableInfo& v, std::int32_t index, std::int32_t col, std::int32_t kind,
                       const TDisplayAttributes& parts, std::int32_t& lastCol);
  void DrawUncertaintyColumns(TVariableInfo& v, std::int32_t row, std::int32_t kind, std::int32_t& lastCol);
  void DrawUncertaintyHeadings();
  bool DrawRoutineTab();
  void MainUnitCheck();
  // The unit-check lines while the equations are not compiled: the check the last calculation had, or
  // that none was run.
  void UncheckedUnitsLines(const TProblemSolutionRecords& records);
  void TabUnitCheck(std::int32_t count, const char* what);
  void PlaceButton(std::int32_t textWidth, std::int32_t gap);
  std::string ItemText(const TModuleRecord& m, const TVariableInfo& v, std::int32_t index) const;
  // The width in pixels an item takes when drawn from its column: its rectangle less the margins.
  std::int32_t ItemWidth(const TModuleRecord& m, TVariableInfo& v, std::int32_t index);
  bool Qualifies(const TVariableInfo& v, std::int32_t unit, std::int32_t call, bool& nameOk);
  bool ArrayLeftOut(const TVariableInfo& v, std::int32_t unit) const;
};

}  // namespace qor::results
