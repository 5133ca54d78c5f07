// What the tests of the result windows share: the application object, the engine started with the
// shipped data, and a problem compiled and solved from an Equations text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../shell/shell_test_support.h"
#include "core/globals.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor::results {

class ResultsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    TEngineOptions options;
    options.DataFolder = QOR_SOURCE_DATA_DIR;
    options.Constants = false;
    const TEngine engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    ErrorNumber = 0;
    SilentMode = false;
    MacroWindowRunning = false;
    UncertaintyMode = false;
    ProblemUnchanged = true;
  }
  void TearDown() override {
    SilentMode = false;
    MacroWindowRunning = false;
    Preferences = InitialPreferences();
    ErrorNumber = 0;
  }
  // Compiles and solves; fails the test on an error.
  void Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    const TCompileOutcome outcome = CompileAndSolve(false);
    ASSERT_FALSE(outcome.Failed()) << ErrorNumber << " " << MessageText;
    CurrentModule = MainModule;
  }
  // The main program's variable of a name (nullptr when there is none) and its index.
  static std::int32_t IndexOf(const std::string& name) {
    CurrentModule = MainModule;
    return LookupVariable(name);
  }
  static TVariableInfo* Var(const std::string& name) { return MainModule->Variable(IndexOf(name)); }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
};

}  // namespace qor::results
