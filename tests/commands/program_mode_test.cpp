// The program's own run mode: one value, changed only by scopes that put it back, read where work starts to
// fill the mode the work carries; a silent scope keeps the run's error boxes.
#include "commands/program_mode.h"

#include <gtest/gtest.h>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_state.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor::commands {
namespace {

using TFlag = TProgramModeScope::TFlag;

class ProgramModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    headless_->boxes.clear();
    ErrorNumber = 0;
  }
  void TearDown() override {
    ErrorNumber = 0;
    UseDiagramInput = true;
  }
  platform::HeadlessState* headless_ = nullptr;
};

TEST_F(ProgramModeTest, ScopesSetOneFlagEachAndPutItBackNested) {
  ASSERT_EQ(ProgramMode(), TProgramMode{});
  {
    const TProgramModeScope hidden(TFlag::Hidden, true);
    {
      const TProgramModeScope server(TFlag::Server, true);
      const TProgramModeScope silent(TFlag::Silent, true);
      EXPECT_EQ(ProgramMode(), (TProgramMode{true, true, true}));
      {
        const TProgramModeScope speaking(TFlag::Silent, false);
        EXPECT_FALSE(ProgramMode().Silent);
        EXPECT_TRUE(ProgramMode().Server);
      }
      EXPECT_TRUE(ProgramMode().Silent);
    }
    EXPECT_EQ(ProgramMode(), (TProgramMode{false, true, false}));
    // a request that is not silent leaves a silent program silent, and a silent one makes it silent
    {
      const TProgramModeScope outer(TFlag::Silent, true);
      const auto notAsked = TProgramModeScope::SilentIf(false);
      EXPECT_TRUE(ProgramMode().Silent);
    }
    {
      const auto asked = TProgramModeScope::SilentIf(true);
      EXPECT_TRUE(ProgramMode().Silent);
    }
    EXPECT_FALSE(ProgramMode().Silent);
  }
  EXPECT_EQ(ProgramMode(), TProgramMode{});
}

TEST_F(ProgramModeTest, TheModeOfWorkIsTheProgramsFlagsAndTheProblemsDiagramSetting) {
  const TProgramModeScope silent(TFlag::Silent, true);
  const TProgramModeScope server(TFlag::Server, true);
  UseDiagramInput = false;
  const TRunMode mode = ProgramRunMode();
  EXPECT_TRUE(mode.Silent);
  EXPECT_FALSE(mode.Hidden);
  EXPECT_TRUE(mode.Server);
  EXPECT_FALSE(mode.DiagramInput);
  UseDiagramInput = true;
  EXPECT_TRUE(ProgramRunMode().DiagramInput);
}

// The error box of a failed read or write: shown to a person, kept as the run's error in a silent scope,
// shown again inside a scope that speaks for a step.
TEST_F(ProgramModeTest, ASilentScopeKeepsTheErrorBoxesOfItsRun) {
  ShowIOError(5);
  EXPECT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(ErrorNumber, 0);
  headless_->boxes.clear();
  {
    const TProgramModeScope silent(TFlag::Silent, true);
    EXPECT_TRUE(ErrorBoxesKept());
    ShowIOError(5);
    EXPECT_TRUE(headless_->boxes.empty());
    EXPECT_EQ(ErrorNumber, msg::TextInMessageText);
    EXPECT_EQ(MessageText, MessageTextOf(msg::FileAccessDeniedEither));
    ErrorNumber = 0;
    {
      const TProgramModeScope speaking(TFlag::Silent, false);
      EXPECT_FALSE(ErrorBoxesKept());
      ShowIOError(5);
      EXPECT_EQ(headless_->boxes.size(), 1u);
    }
    EXPECT_TRUE(ErrorBoxesKept());
  }
  EXPECT_FALSE(ErrorBoxesKept());
}

}  // namespace
}  // namespace qor::commands
