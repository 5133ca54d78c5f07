// Update Guesses and Reset Guesses: the question, the guesses they set, the macro line, and a solve of
// changed equations that starts from the guesses they left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/calculation_runs.h"
#include "commands/request_commands.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "shell/tool_commands.h"

namespace qor::shell {
namespace {

// Runs one-variable problems through the headless engine to show which value an iteration starts
// from. Each test solves x = 3.1, changes the guess of x by command, then solves sin(x) = 0, where
// the root reached reveals the guess in use. The fixture shares the engine's globals with other
// tests, so it sets units and macro recording before each test and puts them back after. X() needs
// a Solve first, since it looks x up in MainModule.
class Guesses : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    savedUnits_ = UnitSettings;
    // The expected roots, 0 and 3.14159, hold for sin in radians, so the angle setting is fixed
    // here.
    UnitSettings.AngleUnit = 1;
    UnitSettings.AngleFactor = 1;
    SetMacroRecorder(&recorder_);
    RecordingMacro = true;
  }
  void TearDown() override {
    UnitSettings = savedUnits_;
    RecordingMacro = false;
    // The recorder is a member of the fixture, so the global pointer must be dropped before the
    // fixture is destroyed.
    SetMacroRecorder(nullptr);
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
  }
  void Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    commands::TCommandRequest request;
    request.Kind = commands::TCommandKind::Solve;
    request.Silent = true;
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_FALSE(commands::RunSolve(request).Failed());
    recorder_.Lines.clear();
  }
  static TVariableInfo& X() { return *MainModule->Variable(LookupVariable(*MainModule, "x")); }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  TUnitSettings savedUnits_;
  THeadlessMacroRecorder recorder_;
};

TEST_F(Guesses, UpdateTakesTheCalculatedValuesAndTheNextSolveStartsFromThem) {
  Solve("x = 3.1\r\n");
  ASSERT_DOUBLE_EQ(static_cast<double>(X().Guess), 1);
  // No: nothing changes and nothing is recorded
  headless_->scriptedAnswers.push_back(MrNo);
  EXPECT_FALSE(UpdateGuessesCommand());
  EXPECT_DOUBLE_EQ(static_cast<double>(X().Guess), 1);
  EXPECT_TRUE(recorder_.Lines.empty());
  // Yes
  headless_->boxes.clear();
  // No answer is queued for this call, so the headless default has to count as consent.
  EXPECT_TRUE(UpdateGuessesCommand());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MessageTextOf(msg::CommandSetGuessValues));
  EXPECT_DOUBLE_EQ(static_cast<double>(X().Guess), 3.1);
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"UpdateGuesses"});
  // sin(x) = 0 has a root at every multiple of pi: the one found is the one next to the guess
  Solve("sin(x) = 0\r\n");
  EXPECT_NEAR(static_cast<double>(X().Value), 3.14159265358979, 1e-5);
}

TEST_F(Guesses, ResetPutsTheDefaultGuessesBackAndTheNextSolveStartsFromThem) {
  Solve("x = 3.1\r\n");
  // Moves the guess to 3.1 first; otherwise it would already be 1 and the reset would prove
  // nothing.
  ASSERT_TRUE(UpdateGuessesCommand());
  recorder_.Lines.clear();
  headless_->boxes.clear();
  ASSERT_TRUE(commands::RunResetGuesses(commands::TCommandRequest{}).Ok);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(static_cast<double>(X().Guess), 1);
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"ResetGuesses"});
  Solve("sin(x) = 0\r\n");
  EXPECT_NEAR(static_cast<double>(X().Value), 0, 1e-5);
}

}  // namespace
}  // namespace qor::shell
