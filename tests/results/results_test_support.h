// What the tests of the result windows share: the engine started with the shipped data, a problem
// compiled and solved from its text, and the Solution window's layout drawn on a recording target with
// fixed metrics (characters 7 pixels wide, 5 in the small kinds, line pitch 18, line 0 at y = 5).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../shell/shell_test_support.h"
#include "core/display_attributes.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "driver/calculation_time.h"
#include "driver/engine.h"
#include "driver/models/recording_canvas.h"
#include "results/solution_layout.h"
#include "../program_mode_for_tests.h"

namespace qor::results {

inline constexpr std::int32_t TestCharWidth = 7;
inline constexpr std::int32_t TestLineHeight = 18;  // ScreenLineHeight 16 + 2

// A problem with a FUNCTION called twice, a PROCEDURE called once and a MODULE with two instances.
inline constexpr const char* RoutineProblem =
    "FUNCTION f(x)\n f := x*2\nEND\n"
    "PROCEDURE p(u : v, w)\n v := u + 1\n w := u*3\nEND\n"
    "MODULE Sq(a : b)\n b = a^2\nEND\n"
    "y = f(3)\nz = f(4)\nCALL p(2 : q, r)\nCALL Sq(2 : y1)\nCALL Sq(3 : y2)";

class ResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    TEngineOptions options;
    options.DataFolder = QOR_SOURCE_DATA_DIR;
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    ScreenCharWidth = TestCharWidth;
    ScreenLineHeight = TestLineHeight - 2;
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
    Preferences.SetByte(TPreferences::OffUseArraysWindow, 0);  // array variables stay in the Solution window
    Preferences.SetAutoCheckUnits(true);
    Preferences.SetComplexMode(false);
    OpenProblemSolution.UncertaintyResult = false;
    OpenProblemSolution.MinMaxResult = false;
    OpenProblemSolution.TableRun = 0;
    test_support::SetProgramSilent(true);
    NoteCalculationTime(TCalculationClock{1000, 1000 + 12345});
    UnitSettings = TUnitSettings{};
  }
  void TearDown() override {
    test_support::SetProgramSilent(false);
    OpenProblemSolution.UncertaintyResult = false;
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    Preferences.SetByte(TPreferences::OffUseArraysWindow, 0);
  }
  // Compiles and solves; the error left (0 when none).
  std::int32_t Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSolve(false, commands::ProgramRunMode());
    TSolutionLayout::ClearUnitsCheck();
    return ErrorNumber > 0 ? ErrorNumber : 0;
  }
  static TVariableInfo* Var(const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    return k > 0 ? MainModule->Variable(k) : nullptr;
  }
  static std::int32_t Index(const std::string& name) {
    return LookupVariable(*MainModule, name);
  }
  // Lays out the main program (or the given tab) for widthChars characters on a fresh recording.
  TRecordingCanvas& Draw(std::int32_t widthChars = 80, std::int32_t clientHeight = 100000) {
    recording_ = TRecordingCanvas(TestCharWidth, 5);
    layout_.Target = &recording_;
    layout_.PrintLine = -1;
    layout_.TopOffset = 5;
    layout_.ClientHeight = clientHeight;
    layout_.DisplaySolution(widthChars);
    layout_.Target = nullptr;
    return recording_;
  }
  static std::int32_t LineY(std::int32_t line) { return line * TestLineHeight + 5; }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  TSolutionLayout layout_;
  TRecordingCanvas recording_;
};

}  // namespace qor::results
