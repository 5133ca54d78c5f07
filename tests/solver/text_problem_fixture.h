// The set-up of tests that type a problem as text and compile it as a command does: the whole engine
// started headless with the program's data folder, boxes answered from a script, and the problem and
// the run modes cleared afterwards.
#pragma once

#include <gtest/gtest.h>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "../program_mode_for_tests.h"

namespace qor {

class TTextProblemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    ErrorNumber = 0;
    AbortRequested = false;
    test_support::SetProgramSilent(false);
    StopCriteria = TStopCriteria{};
    headless_->boxes.clear();
  }
  void TearDown() override {
    ReleaseProgressDlg();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    AbortRequested = false;
    OpenProblemSolution.MinMaxResult = false;
    OpenProblemSolution.UncertaintyResult = false;
    test_support::SetProgramSilent(false);
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
};

}  // namespace qor
