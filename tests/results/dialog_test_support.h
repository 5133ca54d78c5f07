// The fixture of the tests that run the result windows' dialogs and copies: a user command's run (not
// silent), the problem unchanged at the start, and the modal dialogs back on exec() afterwards.
#pragma once

#include "results/modal_dialog.h"
#include "results_test_support.h"

namespace qor::results {

class DialogTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    SilentMode = false;
    ProblemUnchanged = true;
  }
  void TearDown() override {
    SetModalDialogRunner({});
    ResultsTest::TearDown();
  }
};

}  // namespace qor::results
