// Errors of calculations run from the Diagram window and from the menu after it: a statement of a
// chosen list entry that does not compile, and solve errors at equations of the Equations text and of
// the list entries. Each error is shown once, with its own message, selected in the Equations window
// when it has a place there; what an earlier report left behind is never shown with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_window.h"
#include "platform/text_codec.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "tables/table_model.h"

namespace qor::diagram {
namespace {

const std::string LogMessage =
    "Evaluation of this equation resulted in a logarithm of a number less than or equal to zero.  Try setting "
    "variable limits with the Variable Information command.";

class DiagramCalculateErrors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    DisposeAllTableWindows();
    ClearDiagram();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    DisposeAllTableWindows();
    ClearDiagram();
  }
  // A list input of F$ whose entries carry statements, and a Calculate button that solves. The
  // equations stand on one line without a line end, so the entry's statements compile after them: they
  // are the last statements of every compile.
  void MakeDiagram(const std::vector<std::string>& entries) {
    SetEquations("n$ = F$;y = 2*rho + mu");
    window_->Registry().Trigger("Calculate.Check");
    TDiagramItem list;
    list.Kind = DiagramInput;
    list.VarIndex = static_cast<std::int16_t>(LookupVariable(*MainModule, "F$"));
    ASSERT_GT(list.VarIndex, 0);
    list.Bounds = {20, 40, UnmeasuredEdge, UnmeasuredEdge};
    list.FontSize = 10;
    list.HasDropDown = true;
    list.DropDown.Entries = entries;
    DiagramModel().TextItems.push_back(list);
    DiagramModel().Main.Calculate = {"Calculate", {300, 10, 380, 35}, false, false};
    window_->Registry().Trigger("Windows.Diagram");
    form_ = DiagramWindow();
    ASSERT_NE(form_, nullptr);
    form_->Frame()->resize(480, 360);
    QApplication::processEvents();
    ASSERT_EQ(form_->DropDowns().size(), 1u);
  }
  void SetEquations(const std::string& text) { window_->Equations()->Memo()->SetText(text); }
  void Choose(int entry) { form_->DropDowns()[0]->setCurrentIndex(entry); }
  void ClickCalculate() {
    headless_->boxes.clear();
    QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  }
  void MenuSolve() {
    headless_->boxes.clear();
    window_->Registry().Trigger("Calculate.Solve");
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : headless_->boxes) texts.push_back(box.text);
    return texts;
  }
  // Puts the cursor at the start with nothing selected; an error selects its equation from there.
  void Unselect() { window_->Equations()->Memo()->SetSelection(0, 0); }
  std::string Selected() const {
    return platform::ToWindows1252(window_->Equations()->Memo()->textCursor().selectedText());
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  TDiagramForm* form_ = nullptr;
};

TEST_F(DiagramCalculateErrors, EachErrorShowsItsOwnMessageAtItsOwnPlace) {
  MakeDiagram({"Air//rho=1.2; mu=0", "Oil//rho=0.9; mu=2*(", "Gas//rho=0.5; mu=ln(rho - 5)"});

  // A Calculate that works: the entry's statements are the last ones compiled.
  Choose(0);
  ClickCalculate();
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_DOUBLE_EQ(static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, "y"))->Value), 2.4);

  // A statement of the entry that does not compile: the statement stands in front of the message, in
  // one box, and nothing is selected (it has no place in the text).
  Choose(1);
  Unselect();
  ClickCalculate();
  const std::vector<std::string> compileError = Boxes();
  ASSERT_EQ(compileError.size(), 1u) << "the error is shown once";
  EXPECT_EQ(compileError[0].rfind("Diagram input error: mu=2*(.  ", 0), 0u) << compileError[0];
  EXPECT_EQ(Selected(), "");

  // The equations are edited so that the next solve fails at an equation of the text: Solve from the
  // menu shows that error's own message and selects its equation, as without the Diagram window.
  Choose(0);
  SetEquations("n$ = F$;y = ln(rho - 5)");
  Unselect();
  MenuSolve();
  EXPECT_EQ(Boxes(), std::vector<std::string>{LogMessage});
  EXPECT_EQ(Selected(), "y = ln(rho - 5)");
  // The same from the Diagram window's Calculate button.
  Unselect();
  ClickCalculate();
  EXPECT_EQ(Boxes(), std::vector<std::string>{LogMessage});
  EXPECT_EQ(Selected(), "y = ln(rho - 5)");

  // A solve error at an equation of the entry: its own statement in front, nothing selected, from the
  // menu and from the button alike, whether the compile read the entry's statements last or a line of
  // the text (a text that ends in a line end).
  Choose(2);
  for (const char* equations : {"n$ = F$;y = 2*rho + mu", "n$ = F$\r\ny = 2*rho + mu\r\n"}) {
    SetEquations(equations);
    for (const bool fromDiagram : {false, true}) {
      Unselect();
      if (fromDiagram) {
        ClickCalculate();
      } else {
        MenuSolve();
      }
      EXPECT_EQ(Boxes(), std::vector<std::string>{"Diagram input error: mu=ln(rho-5).  " + LogMessage})
          << equations << fromDiagram;
      EXPECT_EQ(Selected(), "") << equations << fromDiagram;
    }
  }
}

// A Calculate button that runs the Parametric table without its dialog: a run that fails at an equation
// of the text shows that error's message with the equation selected, and one that fails at an equation
// of the chosen entry shows the entry's statement in front.
TEST_F(DiagramCalculateErrors, ATableRunErrorShowsItsOwnMessageAtItsOwnPlace) {
  MakeDiagram({"Air//rho=1.2; mu=0", "Oil//rho=0.9; mu=2*(", "Gas//rho=0.5; mu=ln(rho - 5)"});
  SetEquations("n$ = F$;y = 2*rho + mu + a");
  window_->Registry().Trigger("Calculate.Check");
  ASSERT_GT(LookupVariable(*MainModule, "a"), 0);
  ParametricColumnVars[0] = LookupVariable(*MainModule, "a");
  ParametricColumnVars[1] = LookupVariable(*MainModule, "y");
  TTableForm* table = NewTable(TableParametric, 2, 2);
  ASSERT_NE(table, nullptr);
  for (int run = 1; run <= 2; ++run) table->SetmyCell(0, 0, run, run, 1, 1);
  TDiagramWindowState& main = DiagramModel().Main;
  main.CalcCommand = CalcSolveTable;
  main.CalcSkipConfirm = true;
  main.CalcTableNumber = 0;

  // What an earlier report left: the entry's statement that did not compile.
  Choose(1);
  ClickCalculate();
  ASSERT_EQ(Boxes().size(), 1u);
  ASSERT_EQ(Boxes()[0].rfind("Diagram input error: mu=2*(.  ", 0), 0u) << Boxes()[0];

  struct TCase {
    int Entry;
    const char* Equations;
    std::string Box;
    const char* Selected;
  };
  const TCase cases[] = {
      {0, "n$ = F$;y = ln(a*rho - 5)", LogMessage, "y = ln(a*rho - 5)"},
      {2, "n$ = F$;y = 2*rho + mu + a", "Diagram input error: mu=ln(rho-5).  " + LogMessage, ""},
  };
  for (const TCase& c : cases) {
    Choose(c.Entry);
    SetEquations(c.Equations);
    Unselect();
    ClickCalculate();
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.Box}) << c.Equations;
    EXPECT_EQ(Selected(), c.Selected) << c.Equations;
  }
}

}  // namespace
}  // namespace qor::diagram
