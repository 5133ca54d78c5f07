// The fixture of the tests that compile an Equations text and solve it: a fresh engine with headless
// services per test, Solve(text) giving the error the user is shown, Value(name) a main-program value,
// and Lines({...}) joining lines with CR LF.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "../program_mode_for_tests.h"

namespace qor::testing_support {

class TTextProblemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseProblemModel();
    OpenProblemRecords.ReusableEquations.Clear();
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    Preferences = InitialPreferences();
    ErrorNumber = 0;
    MessageText.clear();
    MessageParams = {};
    OpenProblemRecords.LastReported.MessageId = 0;
    OpenProblemRecords.LastReported.Text.clear();
    test_support::SetProgramSilent(false);
    AbortRequested = false;
    StopCriteria = TStopCriteria{};
    headless_->boxes.clear();
  }
  void TearDown() override {
    ReleaseProgressDlg();
    OpenProblemRecords.ReusableEquations.Clear();
    ReleaseProblemModel();
    MainModule = nullptr;
    ErrorNumber = 0;
  }

  // Compiles and solves; the error the user is shown (0 when none).
  std::int32_t Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    OpenProblemRecords.LastReported.MessageId = 0;
    CompileAndSolve(false, commands::ProgramRunMode());
    return HasError() ? ErrorNumber : OpenProblemRecords.LastReported.MessageId;
  }
  Extended Value(const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    EXPECT_GT(k, 0) << name;
    return k > 0 ? MainModule->Variable(k)->Value : NoValue;
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
};

inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

}  // namespace qor::testing_support
