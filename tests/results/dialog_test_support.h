// The fixture of the tests that run the result windows' dialogs and copies: a user command's run (not
// silent), the problem unchanged at the start, and the modal dialogs back on exec() afterwards.
#pragma once

#include "results_test_support.h"
#include "window_kit/modal_dialog.h"
#include "../program_mode_for_tests.h"

namespace qor::results {

class DialogTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    test_support::SetProgramSilent(false);
    ProblemUnchanged = true;
  }
  void TearDown() override {
    SetModalDialogRunner({});
    ResultsTest::TearDown();
  }
};

}  // namespace qor::results
