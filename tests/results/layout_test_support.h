// The Solution window's layout drawn on a recording target with fixed metrics: characters 7 pixels wide
// (5 in the small kinds), line pitch 18, line 0 at y = 5.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/display_attributes.h"
#include "core/display_helpers.h"
#include "core/globals.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "results/recording_target.h"
#include "results/solution_layout.h"
#include "results_test_support.h"

namespace qor::results {

inline constexpr std::int32_t TestCharWidth = 7;
inline constexpr std::int32_t TestLineHeight = 18;  // ScreenLineHeight 16 + 2

class LayoutTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    ScreenCharWidth = TestCharWidth;
    ScreenLineHeight = TestLineHeight - 2;
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
    Preferences.SetByte(TPreferences::OffUseArraysWindow, 0);
    Preferences.SetAutoCheckUnits(true);
    Preferences.SetComplexMode(false);
    MinMaxActive = false;
    CurrentRun = 0;
    SilentMode = true;
    UnitSettings = TUnitSettings{};
  }
  void TearDown() override {
    UncertaintyMode = false;
    ResultsTest::TearDown();
  }
  // Compiles and solves with the unit checks pending; the error left (0 when none).
  std::int32_t Solved(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSolve(false);
    TSolutionLayout::ClearUnitsCheck();
    CurrentModule = MainModule;
    return ErrorNumber > 0 ? ErrorNumber : 0;
  }
  static std::int32_t Index(const std::string& name) { return IndexOf(name); }
  // Lays out the main program (or the given tab) for widthChars characters on a fresh recording.
  TRecordingTarget& Draw(std::int32_t widthChars = 80, std::int32_t clientHeight = 100000) {
    recording_ = TRecordingTarget(TestCharWidth, 5);
    layout_.Target = &recording_;
    layout_.PrintLine = -1;
    layout_.TopOffset = 5;
    layout_.ClientHeight = clientHeight;
    layout_.DisplaySolution(widthChars);
    layout_.Target = nullptr;
    return recording_;
  }
  static std::int32_t LineY(std::int32_t line) { return line * TestLineHeight + 5; }

  TSolutionLayout layout_;
  TRecordingTarget recording_;
};

}  // namespace qor::results
