// The Find Minimum or Maximum dialog, Determine Propagation of Uncertainty and the grid of the measured
// variables' uncertainties, driven from the main window's commands with every modal answered by a script.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/progress_dialog.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "results/solution_form.h"
#include "settings_dialogs/variable_info_dialog.h"
#include "shell/calculation_commands.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/minmax_dialog.h"
#include "shell/modal_runner.h"
#include "shell/uncertainty_dialogs.h"
#include "shell_test_support.h"
#include "solver/minmax.h"
#include "solver/uncertainty.h"
#include "tables/table_model.h"
#include "tables/table_text.h"
#include "../program_mode_for_tests.h"


namespace qor::shell {
namespace {

// One scripted step per modal dialog shown, in order; a dialog beyond the script fails the test and is
// cancelled.

class CalculationDialogsTest : public ::testing::Test {
 protected:
  // Qt widgets cannot be built before an application object exists, so this runs once ahead of the
  // suite's first test.
  static void SetUpTestSuite() { EnsureApplication(); }
  // The engine and its data come first, then an empty problem, then the window that works on them.
  // The dialog services are registered for the fixture's lifetime, and the script runner goes in
  // last, before a test can issue a command.
  void SetUp() override {
    headless_ = StartEngineWithData();
    headless_->advancePerRead = 1000;  // every beep sounds
    ResetProblem();
    window_ = std::make_unique<TQOR_D>();
    TWindowServices dialogs;
    AddCalculationDialogs(dialogs);
    dialogs_.emplace(dialogs);
    // The runner works on the fixture's own steps_ and shown_, not on copies. A step queued later,
    // even from inside another step that is still running, is therefore found when its dialog
    // opens.
    RunScriptedDialogs(steps_, &shown_);
  }
  // Undoes the process-wide state a test may have changed, so that the next test does not inherit
  // it. The modal runner goes first because it refers to members of this fixture, which is about
  // to be destroyed.
  void TearDown() override {
    SetModalRunner({});
    dialogs_.reset();
    test_support::SetProgramSilent(false);
    OpenProblemSolution.UncertaintyResult = false;
    OpenProblemSolution.UncertaintyTableResult = false;
    RecordingMacro = false;
    SetMacroRecorder(nullptr);
    window_.reset();
    // The steps are used up as dialogs appear. Any left over mean that a dialog the test counted
    // on never opened, which would otherwise pass unnoticed because the expectations inside the
    // step never ran.
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted dialogs were not shown";
  }
  void Equations(const std::string& text) { window_->Equations()->Memo()->SetText(text); }
  // Compiles for Min/Max and shows the dialog to the step (the step's result ends it).
  void MinMax(TStep step) {
    // The step has to be queued before the command runs: RunCommand shows the dialog modally and
    // comes back only when the step has ended it.
    steps_.push_back(std::move(step));
    window_->RunCommand("Calculate.MinMax");
  }
  // Texts of the message boxes recorded so far, oldest first, so back() is the latest one. The
  // record keeps growing within a test unless the test clears headless_->boxes itself.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& box : headless_->boxes) texts.push_back(box.text);
    return texts;
  }
  // The name is looked up in MainModule as it stands, so the equations must have been compiled by
  // a command first. Setting the text with Equations() is not enough.
  static std::int32_t Var(const std::string& name) {
    return LookupVariable(*MainModule, name);
  }
  // The index is passed on without a check, so the name must exist in the compiled module. The
  // reference gives direct write access to the variable's record.
  static TVariableInfo& Info(const std::string& name) { return *MainModule->Variable(Var(name)); }
  // The match is on the whole text, so "x" does not find "x[2]". The result is null when the list
  // has no such item, and callers have to allow for that.
  static QListWidgetItem* Item(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }
  // Names come back in list order, not in the order of the clicks: after clicking y and then x the
  // result is x, y.
  static QStringList Selected(QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->isSelected()) names << list->item(row)->text();
    return names;
  }
  static QStringList Items(QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }
  // A click on an item of the independent list: it toggles and becomes the caret item.
  static void Click2(TMinMaxDlg& d, const QString& name) {
    QListWidgetItem* item = Item(d.ListBox2, name);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and reports its own failures as well.
    ASSERT_NE(item, nullptr) << name.toStdString();
    item->setSelected(!item->isSelected());
    // NoUpdate moves the caret without touching the selection. The default would also change which
    // items are selected and spoil the toggle just made.
    d.ListBox2->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    // Changing the selection from code is not a mouse click, so the handler is called by hand. It
    // sees the item already toggled and already the caret item.
    d.ListBox2Click();
  }
  // Clearing first leaves exactly one objective selected. No click handler is called here, so the
  // tests that use this rely on the dialog reacting to the selection change itself.
  static void Choose1(TMinMaxDlg& d, const QString& name) {
    d.ListBox1->clearSelection();
    QListWidgetItem* item = Item(d.ListBox1, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    item->setSelected(true);
  }
  // Writes the limits and guess straight into the variable's record, past the Variable Information
  // dialog and its checks. The caller keeps the guess between the limits. Tests use it so that OK
  // starts the search without first asking for bounds.
  static void Bounds(const std::string& name, Extended lower, Extended upper, Extended guess) {
    TVariableInfo& v = Info(name);
    v.Lower = lower;
    v.Upper = upper;
    v.Guess = guess;
  }

  // Set by StartEngineWithData and not released here. It records beeps and message boxes and
  // supplies the scripted answers to them.
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
  // Optional because the services can be registered only once SetUp has filled them in, and must
  // be taken back in TearDown before the window goes.
  std::optional<TScopedWindowServices> dialogs_;
  // Queue of answers, one for each modal dialog. A step that is about to open a nested dialog
  // appends that dialog's step first.
  std::vector<TStep> steps_;
  // Counts the modal dialogs shown since the start of the test or since the test last set it to
  // zero. Message boxes are recorded in headless_ and are not part of it.
  int shown_ = 0;
};

// ---- Find Minimum or Maximum -----------------------------------------------------------------------

TEST_F(CalculationDialogsTest, MethodCaptionsAndHeadingFollowTheDegreesOfFreedom) {
  // Degrees of freedom are unknowns less equations. The first text has x and y in one equation, 2
  // - 1 = 1, which calls for the one-dimensional methods. The second has x, y and z in one
  // equation, 3 - 1 = 2, which calls for the multidimensional ones.
  struct Case {
    std::string equations;
    QString select, label2, method1, method2;
  } cases[] = {
      {"y = (x - 2)^2 + 1", "Select 1", "independent variable", "Golden Section search", "Quadratic approximations"},
      {"z = (x - 1)^2 + (y - 2)^2", "Select 2", "independent variables", "Direct search method", "Variable metric method"},
  };
  for (const Case& c : cases) {
    Equations(c.equations);
    MinMax([&c](QDialog& dialog) {
      auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Find Minimum or Maximum"));
      EXPECT_EQ(d.Select->text(), c.select);
      EXPECT_EQ(d.Label2->text(), c.label2);
      EXPECT_EQ(d.Algorithm1->text(), c.method1);
      EXPECT_EQ(d.Algorithm2->text(), c.method2);
      // isVisibleTo asks whether the box would show if its dialog did, so the answer does not
      // depend on the dialog really being on screen.
      EXPECT_FALSE(d.TableGroupBox->isVisibleTo(&d));
      EXPECT_EQ(d.HelpContext, 46);
      d.CancelBtnClick();
      return d.result();
    });
    EXPECT_EQ(shown_, 1);
    // Reset so that the next case again checks for exactly one dialog.
    shown_ = 0;
  }
}

TEST_F(CalculationDialogsTest, SelectingOneMoreIndependentVariableDropsTheEarliestOther) {
  // Five unknowns, f, x, y, w and v, in three equations leave 5 - 3 = 2 independent variables to
  // choose.
  Equations("f = (x - 1)^2 + (y - 2)^2 + (w - 3)^2 + v^2\nw = x*y\nv = x + y");
  MinMax([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    EXPECT_EQ(d.Select->text(), QStringLiteral("Select 2"));
    // sorted by name, every unknown offered
    EXPECT_EQ(Items(d.ListBox2), (QStringList{"f", "v", "w", "x", "y"}));
    // The objective f is already selected when the dialog opens, before any click, so the clicks
    // below deal with the independent list alone.
    EXPECT_EQ(Selected(d.ListBox1), (QStringList{"f"}));
    Click2(d, "x");
    Click2(d, "y");
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"x", "y"}));
    Click2(d, "w");  // one too many: x, the earliest other, goes, not w
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"w", "y"}));
    Click2(d, "v");  // the earliest other is now w
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"v", "y"}));
    // However many clicks were made, the number of independent variables stays at the two degrees
    // of freedom, because every addition beyond it pushed another one out.
    EXPECT_EQ(MinMaxSettings.IndependentCount, 2);
    d.CancelBtnClick();
    return d.result();
  });
}

TEST_F(CalculationDialogsTest, TheObjectiveCannotStayAnIndependentVariable) {
  Equations("z = (x - 1)^2 + (y - 2)^2");
  MinMax([this](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    Choose1(d, "z");
    Click2(d, "x");
    Click2(d, "y");
    // The beep counter only grows, so the test compares it with its value just before the action.
    const long beeps = headless_->beeps;
    Choose1(d, "y");  // the new objective leaves the second list with a beep
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"x"}));
    EXPECT_GT(headless_->beeps, beeps);
    // Puts z back as the objective for the opposite conflict. The y that was dropped does not
    // return to the independent list, which is why x alone is expected below.
    Choose1(d, "z");
    Click2(d, "z");  // picking the objective as independent variable is undone at once
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"x"}));
    d.CancelBtnClick();
    return d.result();
  });
}

TEST_F(CalculationDialogsTest, ABlockOfItsOwnUnknownsIsOfferedInNeitherList) {
  // a and b are fixed by their own two equations; only x and y are free for the search
  Equations("a + b = 3\na - b = 1\ny = (x - a)^2 + b");
  MinMax([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    // The first two equations give a = 2 and b = 1 whatever x and y are. What is left is one
    // equation in x and y, so only those two can be the objective or the independent variable.
    EXPECT_EQ(Items(d.ListBox1), (QStringList{"x", "y"}));
    EXPECT_EQ(Items(d.ListBox2), (QStringList{"x", "y"}));
    d.CancelBtnClick();
    return d.result();
  });
}

TEST_F(CalculationDialogsTest, TooFewIndependentVariablesKeepTheDialogOpen) {
  // Three unknowns in one equation leave two degrees of freedom, and only x is going to be chosen.
  Equations("z = (x - 1)^2 + (y - 2)^2");
  MinMax([this](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    Choose1(d, "z");
    Click2(d, "x");
    d.OKBtnClick();
    // Rejected is also the result of a dialog that nothing has accepted yet. The check therefore
    // shows that OK did not accept, and the CancelBtnClick below is what ends the dialog.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
    EXPECT_EQ(Boxes().back(), "Select 2 independent variables");
    d.CancelBtnClick();
    return d.result();
  });
  // The refused OK must not have started a search, so no current solution may exist after the
  // command.
  EXPECT_FALSE(SolutionCurrent);
}

TEST_F(CalculationDialogsTest, UnboundedVariablesAskForBoundsAndTheBoundsDialogSetsThem) {
  Equations("y = (x - 2)^2 + 1");
  MinMax([this](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    Choose1(d, "y");
    Click2(d, "x");
    // No: the dialog stays open
    headless_->scriptedAnswers = {MrNo};
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Boxes().back(), MessageTextOf(msg::LowerUpperBoundsEach));
    // The comparison is with the whole button mask, so an additional Cancel button would fail it
    // too.
    EXPECT_EQ(headless_->boxes.back().buttons, unsigned{platform::ButtonYes | platform::ButtonNo});
    // Yes: Variable Information for x alone; a guess outside the limits is refused at once, then the
    // bounds are set
    headless_->scriptedAnswers = {MrYes};
    // Queued before OK is clicked, because the bounds dialog opens from within that click, while
    // the step of the Min/Max dialog is still running.
    steps_.push_back([this](QDialog& bounds) {
      auto& b = dynamic_cast<settings_dialogs::TVarInfoDlg&>(bounds);
      EXPECT_EQ(b.Grid->rowCount(), 1);
      EXPECT_EQ(b.Grid->item(0, 0)->text(), QStringLiteral("x"));
      using V = settings_dialogs::TVarInfoDlg;
      // The order of the entries matters, since each one is checked against the values already
      // there. A guess of 9 is fine while x is unbounded, and a lower limit of 0 lies below it,
      // but an upper limit of 5 would leave 9 outside and is refused.
      EXPECT_TRUE(b.EnterCell(0, V::ColGuess, "9"));
      EXPECT_TRUE(b.EnterCell(0, V::ColLower, "0"));
      EXPECT_FALSE(b.EnterCell(0, V::ColUpper, "5"));
      EXPECT_EQ(Boxes().back(),
                "The guess value for x (9) is not within the specified lower (0.0000E+00) and upper (5.0000E+00) limits.");
      // With the guess moved to 4 first, the same upper limit of 5 is now accepted, as 0 <= 4 <=
      // 5.
      EXPECT_TRUE(b.EnterCell(0, V::ColGuess, "4"));
      EXPECT_TRUE(b.EnterCell(0, V::ColUpper, "5"));
      b.accept();
      return b.result();
    });
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);  // the bounds are set, OK is pressed again
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    return d.result();
  });
  EXPECT_TRUE(SolutionCurrent);
  // The two tolerances belong together: near the minimum y = 1 + (x - 2)^2, so an x that is off by
  // 1E-3 shifts y by only 1E-6.
  EXPECT_NEAR(static_cast<double>(Info("x").Value), 2.0, 1e-3);
  EXPECT_NEAR(static_cast<double>(Info("y").Value), 1.0, 1e-6);
  EXPECT_EQ(Info("x").Lower, 0);
  EXPECT_EQ(Info("x").Upper, 5);
  EXPECT_TRUE(OpenProblemSolution.MinMaxResult);  // the Solution window shows the search
  window_->RunCommand("Calculate.Solve");
  EXPECT_FALSE(OpenProblemSolution.MinMaxResult);  // the next Solve is a plain solve
}

// Min/Max Table through its dialog: the table form of the Min/Max dialog, then one search per run of
// the chosen range, each giving what a single search with that run's input gives.
TEST_F(CalculationDialogsTest, MinMaxTableSearchesEachRunOfTheRange) {
  Equations("y = (x - a)^2 + 3");
  // Compiles the equations so that a, x and y exist and have indices for the columns below.
  window_->RunCommand("Calculate.Check");
  const std::int32_t a = Var("a"), x = Var("x"), y = Var("y");
  ASSERT_GT(a, 0);
  const std::int32_t columns[] = {a, x, y};
  // The array counts from 0 while FindColumn counts from 1: a, x and y in slots 0, 1 and 2 become
  // table columns 1, 2 and 3. It is filled before NewTable, which builds the columns.
  for (std::size_t c = 0; c < 3; ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(columns[c]);
  TTableForm* form = NewTable(TableParametric, 10, 3);
  ASSERT_NE(form, nullptr);
  // Gives a the run number as its value. The minimum of run r is then at x = r with y = 3, so
  // every run has a different answer that is easy to check.
  for (int run = 1; run <= 10; ++run) form->SetmyCell(0, 0, run, run, 1, 1);
  // The chosen range is global state from which the dialog fills its two run boxes. Taking 3 to 7
  // of 10 leaves runs on both sides that must stay empty.
  FirstRun = 3;
  LastRun = 7;
  // Queued directly instead of through MinMax(), because that helper issues the command for a
  // single search.
  steps_.push_back([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    EXPECT_TRUE(d.TableGroupBox->isVisibleTo(&d));
    EXPECT_EQ(d.SpinFirst->value(), 3);
    EXPECT_EQ(d.SpinLast->value(), 7);
    // The limits reach beyond the optimum of every run, so no search ends at a bound.
    Bounds("x", -20, 20, 0);
    Choose1(d, "y");
    Click2(d, "x");
    d.OKBtnClick();
    return d.result();
  });
  window_->RunCommand("Calculate.MinMaxTable");
  EXPECT_EQ(shown_, 1);
  // The results of a table run are in the table's cells, so the mark of a single search stays off.
  EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
  for (int run = 1; run <= 10; ++run) {
    const Extended xr = FindColumn(form->FirstColumn, 2)->Cell(run);
    const Extended yr = FindColumn(form->FirstColumn, 3)->Cell(run);
    if (run < 3 || run > 7) {
      EXPECT_EQ(xr, NoValue) << run;  // outside the range nothing is calculated
      continue;
    }
    // In run 5, for example, a is 5, so the search should end at x = 5 and y = 3. An input carried
    // over from the run before would give x = 4.
    EXPECT_NEAR(static_cast<double>(xr), run, 1E-3) << run;
    EXPECT_NEAR(static_cast<double>(yr), 3, 1E-6) << run;
  }
}

// The progress window of a calculation whose Abort is pressed at its first redraw.
class TAbortedProgress : public TProgressDlg {
 public:
  // Has the plain function form that SetProgressDlgFactory takes, so that the calculation creates
  // this window in place of its usual one.
  static std::unique_ptr<TProgressDlg> Make() { return std::make_unique<TAbortedProgress>(); }

 protected:
  void ProcessMessages() override {
    // Presses Abort only while no cancel is pending, so later redraws do not press it again. The
    // base class still does its own processing afterwards, as for a press by the user.
    if (!AbortRequested) AbortClick();
    TProgressDlg::ProcessMessages();
  }
};

// A Min/Max Table whose search was aborted leaves nothing behind: the next Min/Max Table shows no box
// of that cancel before its dialog (the block analysis of its preparation polls the keyboard), offers
// the independent variable again, and searches every run.
TEST_F(CalculationDialogsTest, AMinMaxTableAfterAnAbortedOneStartsAfresh) {
  Equations("y = (x - a)^2 + 3");
  window_->RunCommand("Calculate.Check");
  const std::int32_t columns[] = {Var("a"), Var("x"), Var("y")};
  for (std::size_t c = 0; c < 3; ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(columns[c]);
  TTableForm* form = NewTable(TableParametric, 3, 3);
  ASSERT_NE(form, nullptr);
  for (int run = 1; run <= 3; ++run) form->SetmyCell(0, 0, run, run, 1, 1);
  FirstRun = 1;
  LastRun = 3;
  // Only the first table command runs with the aborting window. The factory is taken back as soon
  // as that command returns, so that the second one can finish.
  SetProgressDlgFactory(&TAbortedProgress::Make);
  steps_.push_back([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    Bounds("x", -20, 20, 0);
    Choose1(d, "y");
    Click2(d, "x");
    d.OKBtnClick();
    return d.result();
  });
  window_->RunCommand("Calculate.MinMaxTable");
  SetProgressDlgFactory(nullptr);
  EXPECT_FALSE(AbortRequested) << "the cancel outlived its table run";
  // Column 2 is x. An empty cell in the last run shows that the abort ended the whole table and
  // not just the search of one run.
  EXPECT_EQ(FindColumn(form->FirstColumn, 2)->Cell(3), NoValue);

  // Forgets the boxes of the aborted run, so that the checks below see only those of the second
  // command.
  headless_->boxes.clear();
  headless_->advancePerRead = 300;  // every poll of the keyboard looks at it
  steps_.push_back([this](QDialog& dialog) {
    // The frequent keyboard polling is wanted only for the preparation ahead of the dialog. Once
    // the dialog is open it is switched off again.
    headless_->advancePerRead = 0;
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list here.
    EXPECT_TRUE(Boxes().empty()) << "before the dialog: " << Boxes().front();
    EXPECT_TRUE(Items(d.ListBox2).contains(QStringLiteral("x"))) << Items(d.ListBox2).join(u',').toStdString();
    Choose1(d, "y");
    // Click2 toggles, so clicking an x that is still selected from the first command would
    // deselect it and leave no independent variable.
    if (!Selected(d.ListBox2).contains(QStringLiteral("x"))) Click2(d, "x");  // the last choice is kept
    d.OKBtnClick();
    return d.result();
  });
  window_->RunCommand("Calculate.MinMaxTable");
  headless_->advancePerRead = 0;
  EXPECT_EQ(shown_, 2);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // All runs must be filled now, including run 3, which the aborted command left empty.
  for (int run = 1; run <= 3; ++run)
    EXPECT_NEAR(static_cast<double>(FindColumn(form->FirstColumn, 2)->Cell(run)), run, 1E-3) << run;
}

// The min/max line of the Solution window belongs to results a search gave. A Min/Max Table asked for
// while the window shows a plain solve's results leaves them without it, while its dialog is open and
// after it.
TEST_F(CalculationDialogsTest, AMinMaxTableLeavesShownResultsOfASolveWithoutTheMinMaxLine) {
  // A fully determined problem: x = 4 and a = 1 give y = 3^2 + 3 = 12, with nothing left to
  // search.
  Equations("y = (x - a)^2 + 3\nx = 4\na = 1");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  results::TSolutionForm& solution = *window_->Solution();
  // Text that the listing holds only for results of a search, so looking for it tells the two
  // kinds of display apart.
  const QString line = QStringLiteral("Minimization of");
  EXPECT_FALSE(solution.Listing().contains(line)) << solution.Listing().toStdString();
  // the same objective with a taken from the Parametric table and x left to the search
  Equations("y = (x - a)^2 + 3");
  window_->RunCommand("Calculate.Check");
  const std::int32_t columns[] = {Var("a"), Var("x"), Var("y")};
  for (std::size_t c = 0; c < 3; ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(columns[c]);
  TTableForm* form = NewTable(TableParametric, 2, 3);
  ASSERT_NE(form, nullptr);
  // With a given by the table, y and x remain in one equation, which leaves the single degree of
  // freedom the search needs.
  for (int run = 1; run <= 2; ++run) form->SetmyCell(0, 0, run, run, 1, 1);
  // Capturing the locals by reference is fine because the step runs inside the RunCommand below,
  // while they still exist. The listing is looked at here to catch a line that appears as soon as
  // the dialog opens.
  steps_.push_back([&solution, &line](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    EXPECT_FALSE(solution.Listing().contains(line)) << solution.Listing().toStdString();
    d.CancelBtnClick();
    return d.result();
  });
  window_->RunCommand("Calculate.MinMaxTable");
  EXPECT_EQ(shown_, 1);
  EXPECT_FALSE(solution.Listing().contains(line)) << solution.Listing().toStdString();
}

TEST_F(CalculationDialogsTest, OKStoresTheSettingsAndRecordsTheMacroLine) {
  // Collects the recorded macro lines. Both the recorder and the RecordingMacro flag are set
  // before the command runs.
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  // The maximum is 7, at x = 1 and y = 2, inside the limits of -5 to 5 set below.
  Equations("z = -(x - 1)^2 - (y - 2)^2 + 7");
  MinMax([this](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    Bounds("x", -5, 5, 0);
    Bounds("y", -5, 5, 0);
    d.MaximizeB->setChecked(true);
    d.Algorithm1->setChecked(true);
    Choose1(d, "z");
    // y is clicked before x on purpose, to show that the recorded line does not follow the order
    // of the clicks.
    Click2(d, "y");
    Click2(d, "x");
    d.ShowArrays2CB->setChecked(false);
    // a call limit or tolerance that is no number keeps the dialog open with a beep
    const long beeps = headless_->beeps;
    d.MaxItV->setText(QStringLiteral("many"));
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_GT(headless_->beeps, beeps);
    // The call limit is made valid before the tolerance is spoilt, so the second refusal can come
    // only from the tolerance.
    d.MaxItV->setText(QStringLiteral("300"));
    d.TolV->setText(QStringLiteral("1e-x"));
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    d.TolV->setText(QStringLiteral("1E-6"));
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    return d.result();
  });
  EXPECT_TRUE(MinMaxSettings.Maximize);
  EXPECT_EQ(MinMaxSettings.Method, 1);
  EXPECT_EQ(MinMaxSettings.MaxFunctionCalls, 300);
  // An exact comparison with a long double literal. Where long double is wider than double, a
  // tolerance that had passed through a double on its way from the text would not be equal.
  EXPECT_EQ(MinMaxSettings.Tolerance, 1E-6L);
  EXPECT_EQ(MinMaxSettings.ObjectiveVar, Var("z"));
  EXPECT_EQ(MinMaxShowArrays2, 0);
  ASSERT_FALSE(recorder.Lines.empty());
  // The line names the direction, the objective and then the independent variables in list order,
  // hence x before y.
  EXPECT_EQ(recorder.Lines.back(), "MAXIMIZE z x y");
  EXPECT_NEAR(static_cast<double>(Info("z").Value), 7.0, 1e-4);

  // The next showing starts from the stored settings.
  MinMaxShowArrays2 = 1;
  MinMax([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    EXPECT_TRUE(d.MaximizeB->isChecked());
    EXPECT_TRUE(d.Algorithm1->isChecked());
    EXPECT_EQ(d.MaxItV->text(), QStringLiteral("300"));
    // The tolerance was typed as 1E-6 but comes back in the dialog's own number format, so the
    // check is against the formatted text.
    EXPECT_EQ(d.TolV->text(), QStringLiteral("1.000E-06"));
    EXPECT_EQ(Selected(d.ListBox1), (QStringList{"z"}));
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"x", "y"}));
    d.CancelBtnClick();
    return d.result();
  });
}

TEST_F(CalculationDialogsTest, CancelRunsNothingAndASilentRunShowsNoDialog) {
  Equations("y = (x - 2)^2 + 1");
  MinMax([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    d.CancelBtnClick();
    return d.result();
  });
  EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
  EXPECT_FALSE(SolutionCurrent);
  // Cancelling must not bring up the Solution window either.
  EXPECT_FALSE(window_->Solution()->Shown());

  // Silent: the settings as they stand, no dialog
  test_support::SetProgramSilent(true);
  // The silent run reads these settings instead of asking. They are filled after the first command
  // because Var needs the compiled equations.
  MinMaxSettings.ObjectiveVar = static_cast<std::int16_t>(Var("y"));
  MinMaxSettings.IndependentCount = 1;
  // The list of independent variables counts from 1, so the first and only entry is in slot 1.
  MinMaxSettings.IndependentVars[1] = static_cast<std::int16_t>(Var("x"));
  Bounds("x", 0, 5, 1);
  shown_ = 0;
  window_->RunCommand("Calculate.MinMax");
  EXPECT_EQ(shown_, 0);
  EXPECT_NEAR(static_cast<double>(Info("x").Value), 2.0, 1e-3);
}

TEST_F(CalculationDialogsTest, ArrayElementsHideAndModuleNamesShowByTheirModule) {
  // x[1] is fixed by its own equation. That leaves x[2], y and z in one equation, so two
  // independent variables are to be chosen.
  Equations("x[1] = 2\nz = (x[2] - 1)^2 + (y - x[1])^2");
  MinMax([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    Choose1(d, "z");
    Click2(d, "x[2]");
    Click2(d, "y");
    // x[1] is missing from the list because it is already determined, not because it is an array
    // element: x[2] is shown.
    EXPECT_EQ(Items(d.ListBox2), (QStringList{"x[2]", "y", "z"}));
    d.ShowArrays2CB->setChecked(false);
    d.ShowArrays2CBClick();
    EXPECT_EQ(Items(d.ListBox2), (QStringList{"y", "z"}));
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"y"}));  // kept while it stays listed
    d.ShowArrays2CB->setChecked(true);
    d.ShowArrays2CBClick();
    // Hiding the array elements dropped x[2] from the selection, and showing them again does not
    // bring that choice back.
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"y"}));
    d.CancelBtnClick();
    return d.result();
  });
  ASSERT_FALSE(ModuleList.empty());
  EXPECT_EQ(ModulePrefixedName("@0\\T"), ModuleList[0]->Name + "\\T");
  EXPECT_EQ(ModulePrefixedName("@77\\T"), "77\\T");
  EXPECT_EQ(ModulePrefixedName("plain"), "plain");
}

TEST_F(CalculationDialogsTest, TableModeOffersTheColumnsWithoutEntriesAndClampsTheRunRange) {
  Equations("y = (x - 2)^2 + a");
  window_->RunCommand("Calculate.Check");
  // a is entered in both runs; x and y are not
  ASSERT_TRUE(ReadParametricResultsText("a\tx\ty\r\n1\t\t\r\n2\t\t\r\n", "runs.txt")) << ErrorNumber;
  const TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  ASSERT_GE(form->TabIndex, 0);
  FirstRun = 1;
  LastRun = 2;
  // Filled in by PrepareMinMax, which has to succeed before the dialog is built, as the dialog
  // takes the number of independent variables from it.
  std::int32_t freedom = 0;
  ASSERT_TRUE(PrepareMinMax(true, freedom, commands::ProgramRunMode())) << ErrorNumber;
  // Built directly and never run modally, so it takes no step from the script and the test can
  // press OK several times.
  TMinMaxDlg d(nullptr, true, freedom);
  EXPECT_EQ(d.HelpContext, 47);
  EXPECT_TRUE(d.TableGroupBox->isVisibleTo(&d));
  const QString tab = QString::fromStdString(form->Tabs[static_cast<std::size_t>(form->TabIndex)]);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Minimize or Maximize Table  ") + tab);
  EXPECT_EQ(d.TableIDBox->text(), QStringLiteral(" ") + tab);
  EXPECT_EQ(Items(d.ListBox1), (QStringList{"x", "y"}));
  EXPECT_EQ(Items(d.ListBox2), (QStringList{"x", "y"}));
  struct Case {
    int first, last;
    std::int32_t firstRun, lastRun;
  } cases[] = {{5, 2, 1, 2}, {2, 1, 2, 2}, {1, 9, 1, 2}};
  // The table has two runs. A first run of 5 is past the end and becomes 1, a last run of 1 below
  // a first run of 2 becomes 2, and a last run of 9 becomes 2.
  for (const Case& c : cases) {
    d.SpinFirst->setValue(c.first);
    d.SpinLast->setValue(c.last);
    d.OKBtnClick();  // the run range is taken before anything else is checked
    EXPECT_EQ(FirstRun, c.firstRun) << c.first << " " << c.last;
    EXPECT_EQ(LastRun, c.lastRun) << c.first << " " << c.last;
  }
}

// ---- Uncertainty propagation ------------------------------------------------------------------------

class UncertaintyDialogsTest : public CalculationDialogsTest {
 protected:
  // Compiles for uncertainty propagation and shows Determine Propagation of Uncertainty to the step.
  void Propagate(TStep step) {
    // Queued ahead of the command for the same reason as in MinMax: the command returns only after
    // the dialog has closed.
    steps_.push_back(std::move(step));
    window_->RunCommand("Calculate.Uncertainty");
  }
  // Makes the given names the complete selection of measured variables, replacing whatever was
  // selected. Each name must be in the list, as the item is used without a check.
  static void Measure(TUncert& d, const QStringList& names) {
    d.ListBox2->clearSelection();
    for (const QString& name : names) Item(d.ListBox2, name)->setSelected(true);
  }
};

TEST_F(UncertaintyDialogsTest, ThePropagationGivesTheRootSumOfSquaresAndTheSolutionCaption) {
  Equations("x = 200\ny = 3\nz = x*y\nw = z + 1");
  Propagate([this](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Determine Propagation of Uncertainty"));
    // x and y are set to constants and so can be measured, while z and w depend on other variables
    // and are offered as calculated.
    EXPECT_EQ(Items(d.ListBox1), (QStringList{"w", "z"}));
    EXPECT_EQ(Items(d.ListBox2), (QStringList{"x", "y"}));
    EXPECT_FALSE(d.OK->isEnabled());
    EXPECT_FALSE(d.SetUncertB->isEnabled());
    Item(d.ListBox1, "z")->setSelected(true);
    Measure(d, {"x", "y"});
    EXPECT_TRUE(d.OK->isEnabled());
    EXPECT_TRUE(d.SetUncertB->isEnabled());
    // The grid opens from within SetUncertBClick, so its step is queued before that call.
    steps_.push_back([](QDialog& grid) {
      auto& g = dynamic_cast<TMeasuredUncertainties&>(grid);
      EXPECT_EQ(g.Grid->rowCount(), 2);
      // The grid's methods take a column and a row, with row 0 as the heading: row 1 is x and row
      // 2 is y. Column 0 holds the name, column 3 the absolute and column 4 the relative
      // uncertainty. Grid->rowCount() and currentRow() leave the heading out and count from 0.
      EXPECT_EQ(g.CellText(0, 1), "x");
      EXPECT_EQ(g.CellText(3, 1), "unspecified");
      g.GridSetEditText(3, "2", 1, false);
      EXPECT_TRUE(g.GridSelectCell(4, 2));
      g.GridMouseDown(4, 2);  // y's uncertainty is relative
      g.GridSetEditText(4, "0.0 1", 2, false);  // blanks are removed
      EXPECT_EQ(g.CellText(4, 2), "0.01");
      g.OKClick();
      return g.result();
    });
    d.SetUncertBClick();
    d.OKClick();
    return d.result();
  });
  const TVariableInfo& z = Info("z");
  EXPECT_NEAR(static_cast<double>(z.Value), 600.0, 1e-9);
  // dz/dx = 3 with u 2; dz/dy = 200 with u 0.01 * 3
  EXPECT_NEAR(static_cast<double>(z.Uncertainty), std::sqrt(36.0 + 36.0), 1e-6);
  // The array holds the partial derivatives, counted from 1 in the order of the measured
  // variables. Slot 1 is dz/dx = y = 3 and slot 2 is dz/dy = x = 200. Each contributes 6 to the
  // root sum of squares, 3 * 2 and 200 * 0.03.
  EXPECT_NEAR(static_cast<double>(UncertaintySettings.UncertaintyValues[1]), 3.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(UncertaintySettings.UncertaintyValues[2]), 200.0, 1e-4);
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle().toStdString(), MessageTextOf(msg::ResultsUncertaintyAnalysis) + "z");
  // The Solution window shows the uncertainty table until the next Solve clears the mode.
  EXPECT_TRUE(OpenProblemSolution.UncertaintyResult);
  // The propagation must leave every variable's scratch field at zero, or a later calculation
  // would start from leftovers.
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) EXPECT_EQ(MainModule->Variable(k)->UncertaintyScratch, 0);
  window_->RunCommand("Calculate.Solve");
  EXPECT_FALSE(OpenProblemSolution.UncertaintyResult);
}

TEST_F(UncertaintyDialogsTest, ARedVariableMovesToTheMeasuredList) {
  // z alone is unknown in its equation: it could be measured instead of calculated
  Equations("x = 200\ny = 3\nz = x*y\nw = z + 1");
  Propagate([](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    QListWidgetItem* z = Item(d.ListBox1, "z");
    // EXPECT and an early return instead of ASSERT, because ASSERT can only be used in functions
    // returning void and a step returns the dialog's result.
    EXPECT_NE(z, nullptr);
    if (z == nullptr) return d.result();
    EXPECT_EQ(z->foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(d.MoveLabel1->isVisibleTo(&d));
    d.ListBox1->clearSelection();
    z->setSelected(true);
    EXPECT_TRUE(d.IncludeBtn->isEnabled());
    // The same move can be made by dragging, so the drop must be allowed whenever the button is
    // enabled.
    EXPECT_TRUE(d.ListBox2DragOver());
    d.IncludeBtnClick();
    // z leaves the calculated list altogether and arrives in the measured list already selected,
    // while x and y stay unselected there.
    EXPECT_EQ(Items(d.ListBox1), (QStringList{"w"}));
    EXPECT_EQ(Selected(d.ListBox2), (QStringList{"z"}));
    EXPECT_TRUE(d.OK->isEnabled());
    EXPECT_FALSE(d.MoveLabel1->isVisibleTo(&d));
    d.reject();
    return d.result();
  });
}

TEST_F(UncertaintyDialogsTest, TheGridSwitchesKindsCopiesDownwardAndCancelRestores) {
  Equations("a = 50\nb = 0\nc = 4\nz = a + b + c");
  Propagate([this](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    Measure(d, {"a", "b", "c"});
    // Set outside the grid, so that Cancel has a real value to bring back and not just the
    // unspecified state.
    Info("c").Uncertainty = 0.25;
    steps_.push_back([](QDialog& grid) {
      auto& g = dynamic_cast<TMeasuredUncertainties&>(grid);
      g.GridSetEditText(3, "0.5", 1, false);
      g.GridMouseDown(4, 1);  // 0.5 of 50 is 0.01 relative
      EXPECT_EQ(Info("a").RelativeUncertainty, 1);
      EXPECT_NEAR(static_cast<double>(Info("a").Uncertainty), 0.01, 1e-15);
      EXPECT_EQ(g.CellText(3, 1), "");
      // Switching back multiplies by the value again: 0.01 * 50 = 0.5, the number first entered.
      g.GridMouseDown(3, 1);
      EXPECT_NEAR(static_cast<double>(Info("a").Uncertainty), 0.5, 1e-15);
      g.GridMouseDown(4, 2);  // b is 0: the number stays; unspecified stays unspecified
      EXPECT_EQ(Info("b").Uncertainty, NoValue);
      EXPECT_EQ(g.CellText(4, 2), "unspecified");
      g.GridSetEditText(4, "3", 2, false);
      // A relative 3 of a value of 0 is an absolute 0, so this switch does change the number.
      g.GridMouseDown(3, 2);
      EXPECT_EQ(Info("b").Uncertainty, 0);
      // Shift and Ctrl held: the entry goes into every row below
      g.GridSetEditText(3, "0.125", 1, true);
      EXPECT_EQ(Info("b").Uncertainty, 0.125L);
      EXPECT_EQ(Info("c").Uncertainty, 0.125L);
      g.CancelClick();
      return g.result();
    });
    d.SetUncertBClick();
    // The grid writes into the variables while it is open, so Cancel has to restore both the
    // number and the absolute or relative kind, also for rows changed only by the copy.
    EXPECT_EQ(Info("a").Uncertainty, NoValue);
    EXPECT_EQ(Info("a").RelativeUncertainty, 0);
    EXPECT_EQ(Info("c").Uncertainty, 0.25L);
    d.reject();
    return d.result();
  });
}

TEST_F(UncertaintyDialogsTest, EntriesNamingVariablesAreCheckedWhenTheCellIsLeft) {
  // dx has a value and may serve as an uncertainty. z is only calculated, and qq does not exist at
  // all.
  Equations("x = 200\ny = 3\ndx = 0.5\nz = x*y");
  Propagate([this](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    Measure(d, {"x", "y"});
    steps_.push_back([this](QDialog& grid) {
      auto& g = dynamic_cast<TMeasuredUncertainties&>(grid);
      struct Case {
        std::string entry;
        std::string message;  // empty: taken
      } cases[] = {
          {"qq", "Unrecognized variable: qq"},
          {"z", "z must be set to a value if it is to be used as the uncertainty value."},
          {"dx", ""},
      };
      for (const Case& c : cases) {
        headless_->boxes.clear();
        // Puts the caret back in x's cell, since the check under test happens on leaving that
        // cell.
        g.SelectCell(3, 1);
        g.GridSetEditText(3, c.entry, 1, false);
        // The return value says whether the move to y's row is allowed. The check of the pending
        // entry is made during this call.
        const bool left = g.GridSelectCell(3, 2);
        EXPECT_EQ(left, c.message.empty()) << c.entry;
        EXPECT_EQ(g.EntryPending, !c.message.empty()) << c.entry;
        if (!c.message.empty()) {
          EXPECT_EQ(headless_->boxes.size(), 1u) << c.entry;
          // EXPECT does not stop the step, so without this the next line would index an empty
          // list.
          if (headless_->boxes.empty()) continue;
          EXPECT_EQ(headless_->boxes[0].text, c.message);
          EXPECT_EQ(g.Grid->currentRow(), 0);  // back in the pending cell
          EXPECT_EQ(g.CellText(3, 1), c.entry);
          // OK is refused while the entry is pending
          g.OKClick();
          EXPECT_EQ(g.result(), QDialog::Rejected);
        }
      }
      EXPECT_EQ(g.CellText(3, 1), "dx");
      EXPECT_EQ(g.GridGetEditText(3, 1), "dx");
      // The cell goes on showing the name dx, while the variable receives dx's present value of
      // 0.5.
      EXPECT_EQ(Info("x").Uncertainty, 0.5L);
      // y is still unspecified: OK beeps and selects it
      const long beeps = headless_->beeps;
      g.OKClick();
      EXPECT_EQ(g.result(), QDialog::Rejected);
      EXPECT_GT(headless_->beeps, beeps);
      // currentRow counts from 0 without the heading, so 1 is y, the row still lacking a value.
      EXPECT_EQ(g.Grid->currentRow(), 1);
      g.GridSetEditText(3, "0.1", 2, false);
      g.OKClick();
      return g.result();
    });
    d.SetUncertBClick();
    Item(d.ListBox1, "z")->setSelected(true);
    d.OKClick();
    return d.result();
  });
  // x contributes 3 * 0.5 = 1.5 and y contributes 200 * 0.1 = 20, together about 20.06.
  EXPECT_NEAR(static_cast<double>(Info("z").Uncertainty), std::hypot(3 * 0.5, 200 * 0.1), 1e-6);
}

TEST_F(UncertaintyDialogsTest, AnUnspecifiedUncertaintyAtOKAsksAndNoCancels) {
  Equations("x = 200\ny = 3\nz = x*y");
  // Yes opens the grid and the dialog stays open
  Propagate([this](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    Measure(d, {"x"});
    // Set just before OK is clicked, to answer the question whether the uncertainties should be
    // specified now.
    headless_->scriptedAnswers = {MrYes};
    steps_.push_back([](QDialog& grid) {
      auto& g = dynamic_cast<TMeasuredUncertainties&>(grid);
      EXPECT_EQ(g.Grid->rowCount(), 1);
      // Leaving the grid without a value keeps x unspecified, so the second OK below has to ask
      // the same question again.
      g.CancelClick();
      return g.result();
    });
    d.OKClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Boxes().back(), "The uncertainty for each measured variable must be specified.  Do you wish to do that now?");
    // The question is not an error, so no error number may be left behind while the dialog stays
    // open.
    EXPECT_EQ(ErrorNumber, 0);
    // No ends the command without a propagation
    headless_->scriptedAnswers = {MrNo};
    d.OKClick();
    return d.result();
  });
  // After No neither an uncertainty nor the caption of an uncertainty analysis may appear.
  EXPECT_EQ(Info("z").Uncertainty, NoValue);
  EXPECT_NE(window_->Solution()->Frame()->windowTitle().toStdString(), MessageTextOf(msg::ResultsUncertaintyAnalysis) + "z");
}

TEST_F(UncertaintyDialogsTest, TableModeListsTheColumnsAndNamedUncertaintiesNeedEnteredColumns) {
  Equations("y = a*x\nb = 2");
  window_->RunCommand("Calculate.Check");
  // a and x have entries in both runs and y has none, so y is the only column left to calculate. b
  // has a value in the equations but no column.
  ASSERT_TRUE(ReadParametricResultsText("a\tx\ty\r\n1\t3\t\r\n2\t4\t\r\n", "runs.txt")) << ErrorNumber;
  FirstRun = 1;
  LastRun = 2;
  // Set by hand because the dialog is built directly here and not by its command. The test clears
  // it again at its end.
  OpenProblemSolution.UncertaintyResult = true;
  TUncert d(nullptr, true);
  EXPECT_EQ(d.HelpContext, 204);
  EXPECT_EQ(Items(d.ListBox1), (QStringList{"y"}));
  EXPECT_EQ(Items(d.ListBox2), (QStringList{"a", "x"}));
  EXPECT_FALSE(d.IncludeBtn->isVisibleTo(&d));
  EXPECT_TRUE(d.SpinFirst->isVisibleTo(&d));
  Measure(d, {"a"});
  steps_.push_back([this](QDialog& grid) {
    auto& g = dynamic_cast<TMeasuredUncertainties&>(grid);
    EXPECT_EQ(g.HelpContext, 204);
    const std::string refused = "must appear in the Parametric table and its values must be specified if its value is to be used as the uncertainty for a.";
    // The two names fail for different reasons with the same message: y is a column without
    // entries, and b is not in the table at all.
    for (const std::string name : {"y", "b"}) {
      headless_->boxes.clear();
      g.GridSetEditText(3, name, 1, false);
      g.CheckEntry();
      EXPECT_TRUE(g.EntryPending) << name;
      EXPECT_EQ(Boxes(), std::vector<std::string>{name + " " + refused}) << name;
    }
    g.GridSetEditText(3, "x", 1, false);
    g.CheckEntry();
    EXPECT_FALSE(g.EntryPending);
    g.OKClick();
    return g.result();
  });
  d.SetUncertBClick();
  // Slot 1 belongs to the first measured variable, a, and holds the index of the variable whose
  // value serves as its uncertainty.
  EXPECT_EQ(UncertaintySettings.UncertaintyVars[1], Var("x"));
  d.SpinFirst->setValue(2);
  d.SpinLast->setValue(7);
  d.OKClick();  // table mode records the choice and the range; the table run propagates
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(UncertaintySettings.CalculatedVar, Var("y"));
  EXPECT_EQ(UncertaintySettings.MeasuredCount, 1);
  EXPECT_EQ(FirstRun, 2);
  // A last run of 7 in a table of two runs is cut back to 2.
  EXPECT_EQ(LastRun, 2);
  OpenProblemSolution.UncertaintyResult = false;
}

// The table command checks the equations as the runs see them (y = a*x alone is underspecified), asks
// for the choice in table mode, and each run then propagates it: u(y) = x * u(a).
TEST_F(UncertaintyDialogsTest, TheTableCommandChoosesInTableModeAndEachRunPropagates) {
  Equations("y = a*x");
  window_->RunCommand("Calculate.Check");
  ASSERT_TRUE(ReadParametricResultsText("a\tx\ty\r\n1\t3\t\r\n2\t4\t\r\n", "runs.txt")) << ErrorNumber;
  FirstRun = 1;
  LastRun = 2;
  steps_.push_back([this](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    EXPECT_TRUE(d.TableMode);
    EXPECT_EQ(d.HelpContext, 204);
    EXPECT_EQ(Items(d.ListBox1), (QStringList{"y"}));
    Measure(d, {"a"});
    steps_.push_back([](QDialog& grid) {
      auto& g = dynamic_cast<TMeasuredUncertainties&>(grid);
      EXPECT_EQ(g.HelpContext, 204);
      // An absolute uncertainty of 0.1 for a, the same in both runs.
      g.GridSetEditText(3, "0.1", 1, false);
      g.OKClick();
      return g.result();
    });
    d.SetUncertBClick();
    d.SpinFirst->setValue(1);
    d.SpinLast->setValue(2);
    d.OKClick();
    return d.result();
  });
  window_->RunCommand("Calculate.UncertaintyTable");
  const TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  // The uncertainties are indexed by run number from 1, so two runs need three slots and slot 0 is
  // not looked at.
  ASSERT_GE(form->TableUncertainties.size(), 3u);
  // The first entry only fills slot 0. Run 1 has x = 3, giving 3 * 0.1 = 0.3, and run 2 has x = 4,
  // giving 0.4.
  const Extended expected[] = {0, 0.3L, 0.4L};
  for (std::int32_t run = 1; run <= 2; ++run) {
    const auto r = static_cast<std::size_t>(run);
    // y itself must be calculated along with its uncertainty: 1 * 3 = 3 in run 1 and 2 * 4 = 8 in
    // run 2.
    EXPECT_NEAR(static_cast<double>(FindColumn(form->FirstColumn, 3)->Cell(run)), run == 1 ? 3.0 : 8.0, 1E-9) << run;
    EXPECT_NEAR(static_cast<double>(form->TableUncertainties[r]), static_cast<double>(expected[r]), 1E-6) << run;
  }
  EXPECT_TRUE(OpenProblemSolution.UncertaintyTableResult);
  // The next check clears what the table shows.
  window_->RunCommand("Calculate.Check");
  EXPECT_FALSE(OpenProblemSolution.UncertaintyTableResult);
}

TEST_F(UncertaintyDialogsTest, ThirtyMeasuredVariablesAtMost) {
  std::string text, sum = "z = 0";
  // Builds m1 = 1 up to m31 = 31 and z as their sum, one measurable variable more than the limit.
  for (int i = 1; i <= 31; ++i) {
    text += "m" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    sum += " + m" + std::to_string(i);
  }
  Equations(text + sum);
  Propagate([this](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    EXPECT_EQ(d.ListBox2->count(), 31);
    for (int row = 0; row < d.ListBox2->count(); ++row) {
      d.ListBox2->item(row)->setSelected(true);
      // Every variable gets an uncertainty, so that nothing but their number can be the reason for
      // the refusal.
      Info(d.ListBox2->item(row)->text().toStdString()).Uncertainty = 0.1;
    }
    d.OKClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Boxes().back(), "Uncertainty analysis is limited to a maximum of 30 measured variables.");
    d.SetUncertBClick();  // the grid has no room either
    EXPECT_EQ(Boxes().back(), "Uncertainty analysis is limited to a maximum of 30 measured variables.");
    // Leaves exactly 30, the largest number allowed. Which one is dropped makes no difference, as
    // all have the same weight in the sum.
    d.ListBox2->item(0)->setSelected(false);
    d.OKClick();
    return d.result();
  });
  // Every partial derivative is 1, so the result is the square root of 30 * 0.1^2, about 0.548.
  EXPECT_NEAR(static_cast<double>(Info("z").Uncertainty), std::sqrt(30 * 0.01), 1e-9);
}

TEST_F(UncertaintyDialogsTest, AVariableNamedAsUncertaintyThatIsNotSetStopsThePropagation) {
  // u is set when the grid takes it and calculated by the time of the propagation
  Equations("x = 200\ny = 3\nz = x*y");
  Propagate([this](QDialog& dialog) {
    auto& d = dynamic_cast<TUncert&>(dialog);
    Measure(d, {"x"});
    // With a number present the dialog has no reason to ask for a missing uncertainty, so OK gets
    // as far as the variable named in the next line.
    Info("x").Uncertainty = 1;
    UncertaintySettings.UncertaintyVars[1] = static_cast<std::int16_t>(Var("z"));
    Item(d.ListBox1, "z")->setSelected(true);
    d.OKClick();
    return d.result();
  });
  EXPECT_EQ(Boxes().back(), "z must be set to a value if it is to be used as the uncertainty value.");
  // The propagation stopped before it stored a result.
  EXPECT_EQ(Info("z").Uncertainty, NoValue);
}

TEST_F(UncertaintyDialogsTest, ASilentRunPropagatesTheStoredChoiceWithoutADialog) {
  Equations("x = 200\ny = 3\nz = x*y");
  window_->RunCommand("Calculate.Check");
  // Empties the stored choice, so that only the entries written below take part.
  ResetMeasuredList();
  UncertaintySettings.CalculatedVar = Var("z");
  UncertaintySettings.MeasuredCount = 1;
  UncertaintySettings.MeasuredVars[1] = Var("y");
  // Zero means that no variable is named, so the number in y's own record is used.
  UncertaintySettings.UncertaintyVars[1] = 0;
  Info("y").Uncertainty = 0.5;
  test_support::SetProgramSilent(true);
  window_->RunCommand("Calculate.Uncertainty");
  EXPECT_EQ(shown_, 0);
  // dz/dy = x = 200 and u(y) = 0.5 give 100. x is not in the stored list and adds nothing.
  EXPECT_NEAR(static_cast<double>(Info("z").Uncertainty), 100.0, 1e-6);
}

}  // namespace
}  // namespace qor::shell

namespace qor::shell {
namespace {

TEST_F(CalculationDialogsTest, AMinMaxThatStopsBeforeTheOptimumShowsTheLastIterationValues) {
  Equations("y = (x - 2)^2 + 1");
  MinMax([](QDialog& dialog) {
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    // The search starts at -4, a good way from the minimum at x = 2, so it cannot be finished at
    // once.
    Bounds("x", -5, 5, -4);
    Choose1(d, "y");
    Click2(d, "x");
    // Two function calls are too few to get there, so the search ends at its limit and not at an
    // optimum.
    d.MaxItV->setText(QStringLiteral("2"));
    d.OKBtnClick();
    return d.result();
  });
  // Values exist and are displayed, but they are not a solution: SolutionCurrent stays false and
  // the caption says so.
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle(), QStringLiteral("Last Iteration Values"));
}

}  // namespace
}  // namespace qor::shell
