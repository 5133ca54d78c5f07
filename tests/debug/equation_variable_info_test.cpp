// Variable Information for one equation, from the Residuals window (Check Units, then Yes) and from the
// Check Units list (Set Variable Units): the dialog lists the equation's own variables, each once, of the
// equation's own program unit (the main program or a SUBPROGRAM).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/problem_model.h"
#include "core/problem_state.h"
#include "core/variable_lookup.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "platform/headless.h"
#include "settings_dialogs/variable_info_dialog.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"

namespace qor::debug {
namespace {

// Triggers the unit checks of the Residuals window and the Check Units list without a user, and
// compares the variable dialog that opens with the expected names and program unit. The fixture
// solves a small problem with one SUBPROGRAM and gives some variables clashing units. A
// replacement modal runner records each variable dialog in shown_ and rejects it, so a test acts
// first and then reads shown_.
struct TShownDialog {
  std::vector<std::string> Names;
  std::string Unit;
  bool UnitFixed = false;
};

class EquationVariableInfo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
    // Copies the contents while the dialog is still alive. Any other kind of dialog is rejected
    // unrecorded, so the size of shown_ counts variable dialogs only.
    previous_ = shell::SetModalRunner([this](QDialog& d) {
      auto* info = dynamic_cast<settings_dialogs::TVarInfoDlg*>(&d);
      if (info == nullptr) return static_cast<int>(QDialog::Rejected);
      TShownDialog shown;
      for (int r = 0; r < info->Grid->rowCount(); ++r) shown.Names.push_back(info->RowName(r));
      shown.Unit = info->BlocksBox->currentText().toStdString();
      shown.UnitFixed = !info->BlocksBox->isEnabled();
      shown_.push_back(shown);
      return static_cast<int>(QDialog::Rejected);
    });
    window_->Equations()->Memo()->SetText(
        "SUBPROGRAM pyth(u, v : w)\r\n  w = u + v\r\nEND\r\n"
        "CALL pyth(u1, v1 : w1)\r\nu1 = 1\r\nv1 = 2\r\n"
        "a = 3\r\nb = 4\r\nc = sqrt(a^2 + b^2)\r\nd = 1\r\ne = 2\r\n");
    window_->Registry().Trigger("Calculate.Solve");
    ASSERT_TRUE(SolutionCurrent);
    // metres beside seconds, in the main program and in the SUBPROGRAM
    MainModule->Variable(LookupVariable(*MainModule, "a"))->Units = "m";
    MainModule->Variable(LookupVariable(*MainModule, "b"))->Units = "s";
    for (const auto& unit : ModuleList)
      if (unit && unit->Name == "pyth") {
        // A borrowed pointer: ModuleList keeps ownership of the unit.
        sub_ = unit.get();
        // With these units u + v adds m to s, just as a^2 + b^2 adds m^2 to s^2 in the main
        // program.
        sub_->Variable(LookupVariable(*sub_, "u"))->Units = "m";
        sub_->Variable(LookupVariable(*sub_, "v"))->Units = "s";
      }
    ASSERT_NE(sub_, nullptr);
  }
  void TearDown() override {
    // The installed runner captures this fixture, so it must not outlive the test.
    shell::SetModalRunner(previous_);
    window_.reset();
  }
  // Matches the text anywhere in the equation, not only at its start, and returns the first hit or
  // null. The stored text is searched, hence "u+v" for a line typed as "u + v".
  static TEquationRecord* EquationOf(TModuleRecord& unit, const std::string& start) {
    for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->Text.find(start) != std::string::npos) return e;
    return nullptr;
  }
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  shell::TModalRunner previous_;
  TModuleRecord* sub_ = nullptr;
  std::vector<TShownDialog> shown_;
};

TEST_F(EquationVariableInfo, TheResidualsWindowListsTheEquationsOwnVariables) {
  ShowResidualsWindow();
  TResidualForm* residuals = ResidualsWindow();
  ASSERT_NE(residuals, nullptr);
  residuals->ShowMenus = false;
  struct TCase {
    TModuleRecord* Unit;
    std::string Equation;
    std::vector<std::string> Names;
    std::string UnitShown;
  };
  const TCase cases[] = {{MainModule, "sqrt", {"c", "a", "b"}, "MAIN program"},
                         {sub_, "u+v", {"w", "u", "v"}, "Subprogram PYTH"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Equation);
    residuals->SelectedEquation = EquationOf(*c.Unit, c.Equation);
    ASSERT_NE(residuals->SelectedEquation, nullptr);
    // Both cases share the fixture; without this the second would find two records.
    shown_.clear();
    // Queued before the call, because the question is asked while CheckUnits runs.
    headless_->scriptedAnswers.push_back(6);  // Yes: Show Variable Information
    residuals->CheckUnits();
    ASSERT_EQ(shown_.size(), 1u);
    // Comparing vectors also checks order and repeats: c = sqrt(a^2 + b^2) must give exactly c, a,
    // b.
    EXPECT_EQ(shown_[0].Names, c.Names);
    EXPECT_EQ(shown_[0].Unit, c.UnitShown);
    EXPECT_TRUE(shown_[0].UnitFixed);
  }
}

TEST_F(EquationVariableInfo, TheCheckUnitsListListsTheEquationsOwnVariables) {
  TDebugForm* form = OpenDebugWindow(2, MainModule);
  ASSERT_NE(form, nullptr);
  form->ShowMenus = false;
  // Sets by hand what a click on the equation would leave, before the menu handler reads it.
  form->Clicked.Kind = TDebugHit::OnEquation;
  form->Clicked.Equation = EquationOf(*sub_, "u+v");
  form->Clicked.Unit = sub_;
  form->Clicked.Routine = 0;
  ASSERT_NE(form->Clicked.Equation, nullptr);
  form->SetVariableUnits1Click();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].Names, (std::vector<std::string>{"w", "u", "v"}));
  // The window was opened for MainModule, so this name has to come from the clicked equation's
  // unit.
  EXPECT_EQ(shown_[0].Unit, "Subprogram PYTH");
}

}  // namespace
}  // namespace qor::debug
