// Uncertainty propagation on problems typed as text, compiled in uncertainty mode as the Uncertainty
// Propagation command compiles them; the entries go in as the uncertainty grid takes them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/problem_records.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "solver/uncertainty.h"
#include "compiler/compile_driver.h"
#include "driver/table_runs.h"
#include "tables/table_model.h"
#include "text_problem_fixture.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

// Checks the derivatives, the combined uncertainty and the solution left behind when errors in
// measured inputs are carried through small equation sets. A test compiles its text first, then
// sends a request naming the calculated variable and the measured ones, and reads the outcome from
// the variables of MainModule and from UncertaintySettings. Both are global state, so a compile
// has to come before a request or a variable lookup. The table tests compile with CheckOnly
// instead, fill the table and UncertaintySettings by hand, and let RunSolveTable propagate run by
// run.
class Uncertainty : public TTextProblemTest {
 protected:
  // The base set-up does not touch UncertaintySettings, so the choices of the previous problem are
  // cleared here. Some tests call this again in mid-body to start a second problem from the same
  // clean state.
  void SetUp() override {
    TTextProblemTest::SetUp();
    UncertaintySettings = TUncertaintySettings{};
  }
  void Compile(const std::string& text) {
    neighbours_->Editor.SetText(text);
    TCompileRequest compile;
    compile.Mode = commands::ProgramRunMode();
    compile.SolveCommand = true;
    compile.Uncertainty = true;
    CompileAndSolve(compile);
    ASSERT_EQ(ErrorNumber, 0);
  }
  // The reference points into the compiled problem, so tests also write through it, as with Lower
  // and Uncertainty. The lookup result is used unchecked: the name must occur in the text compiled
  // last.
  static TVariableInfo& V(const std::string& name) { return *MainModule->Variable(LookupVariable(*MainModule, name)); }
  // The index is the place in the request's measured list, counted from 1, and not the variable's
  // own index. After a request measuring only w, Derivative(1) is dz/dw although x and y come
  // earlier in the text.
  static Extended Derivative(std::int32_t i) { return UncertaintySettings.UncertaintyValues[static_cast<std::size_t>(i)]; }
};

TEST_F(Uncertainty, ProductOfTwoMeasuredVariables) {
  struct Case {
    const char* what;
    std::vector<TUncertaintyRequest::TMeasured> measured;
  };
  // The three cases state the same uncertainties in different ways, so one set of expected results
  // serves all: 0.05 relative on a = 2 is 0.1, and ua and u_b hold 0.1 and 0.2.
  for (const Case& c : {Case{"absolute (blanks inside are removed)", {{"a", "0.1", false}, {"b", " 0. 2", false}}},
                        Case{"relative on a", {{"a", "0.05", true}, {"b", "0.2", false}}},
                        Case{"named variables", {{"a", "ua", false}, {"b", "u_b", false}}}}) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh problem, so the loop runs the set-up and tear-down itself, besides
    // the pair the framework runs around the whole test.
    SetUp();
    Compile("a = 2\nb = 3\nua = 0.1\nu_b = 0.2\ny = a*b\n");
    ASSERT_TRUE(RunUncertaintyRequest({"y", c.measured}, commands::ProgramRunMode())) << ErrorNumber;
    EXPECT_NEAR(static_cast<double>(Derivative(1)), 3.0, 1E-9);
    EXPECT_NEAR(static_cast<double>(Derivative(2)), 2.0, 1E-9);
    // The contributions add in quadrature: dy/da = b = 3 gives 3*0.1 = 0.3, dy/db = a = 2 gives
    // 2*0.2 = 0.4, and sqrt(0.09 + 0.16) = 0.5.
    EXPECT_NEAR(static_cast<double>(V("y").Uncertainty), 0.5, 1E-9);
    // The result is stored as an absolute uncertainty even when an input was given as relative.
    EXPECT_EQ(V("y").RelativeUncertainty, 0);
    EXPECT_EQ(V("y").Value, 6);
    EXPECT_EQ(V("a").Value, 2);  // the measured values are put back
    EXPECT_EQ(V("y").Guess, 6);
    EXPECT_TRUE(SolutionCurrent);
    EXPECT_EQ(ProgressDlg, nullptr);
    TearDown();
  }
}

TEST_F(Uncertainty, SmallMeasuredValuesMoveByAnAbsoluteStepAndLimitsClampTheMoves) {
  // x = 0 cannot be moved by a factor: it moves by 1E-5 up and down. With its lower limit 0 the move down
  // is clamped and the difference quotient of x^2 divides by the clamped difference.
  Compile("x = 0\ny = x^2 + 3*x\nw = 0\nz = w^2\n");
  // Set after compiling, because the limit belongs to the compiled variable. Only w gets it; x
  // stays free to move both ways.
  V("w").Lower = 0;
  ASSERT_TRUE(RunUncertaintyRequest({"y", {{"x", "0.01", false}}}, commands::ProgramRunMode()));
  // The squares cancel between the two moves: (3E-5 + 1E-10) - (-3E-5 + 1E-10) = 6E-5, and divided
  // by 2E-5 that is 3.
  EXPECT_NEAR(static_cast<double>(Derivative(1)), 3.0, 1E-12);
  EXPECT_NEAR(static_cast<double>(V("y").Uncertainty), 0.03, 1E-12);
  ASSERT_TRUE(RunUncertaintyRequest({"z", {{"w", "1", false}}}, commands::ProgramRunMode()));
  // w moves between 0 and 1E-5, so the quotient is 1E-10 / 1E-5 = 1E-5. Moves to both sides would
  // give 0, and dividing by the full 2E-5 would give 5E-6.
  EXPECT_NEAR(static_cast<double>(Derivative(1)), 1E-5, 1E-12);
}

TEST_F(Uncertainty, OneMeasuredVariableGivesDerivativeTimesUncertainty) {
  Compile("p = 200\nq = -4*p + 1\n");
  ASSERT_TRUE(RunUncertaintyRequest({"q", {{"p", "0.01", true}}}, commands::ProgramRunMode()));  // 1 % of 200 counts as 2
  EXPECT_NEAR(static_cast<double>(Derivative(1)), -4.0, 1E-9);
  // The derivative keeps its sign but the uncertainty does not: |-4| * 2 = 8.
  EXPECT_NEAR(static_cast<double>(V("q").Uncertainty), 8.0, 1E-9);
}

TEST_F(Uncertainty, AnUncertaintyNamedByAVariableThatIsNotSetStopsThePropagation) {
  Compile("a = 2\nb = 3\ny = a*b\nh = y/2\n");
  // The grid refuses the entry at once.
  EXPECT_FALSE(RunUncertaintyRequest({"y", {{"a", "h", false}}}, commands::ProgramRunMode()));
  EXPECT_EQ(ErrorNumber, msg::SetValueUsedUncertainty);
  // A stored choice that names it (from a file) stops the propagation with no result.
  ErrorNumber = 0;
  // Emptied so that the count of exactly one box below covers only the propagation.
  headless_->boxes.clear();
  ASSERT_TRUE(RunUncertaintyRequest({"y", {{"a", "0.1", false}, {"b", "0.2", false}}}, commands::ProgramRunMode()));
  // The successful request has just filled this in. Blanking it lets the check below show that the
  // stopped propagation wrote no result.
  V("y").Uncertainty = NoValue;
  // Slot 2 is b, the second measured variable. Naming h here takes the place of the 0.2 entered
  // for it; h is computed from y, so it is not a set value.
  UncertaintySettings.UncertaintyVars[2] = static_cast<std::int16_t>(LookupVariable(*MainModule, "h"));
  EXPECT_FALSE(PropagateUncertainty(false, commands::ProgramRunMode()));
  EXPECT_EQ(ErrorNumber, msg::SetValueUsedUncertainty);
  EXPECT_EQ(V("y").Uncertainty, NoValue);
  EXPECT_EQ(V("y").Value, 6);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("h must be set to a value"), std::string::npos);
  EXPECT_EQ(ProgressDlg, nullptr);
}

TEST_F(Uncertainty, EntriesAndChoicesThatAreRefused) {
  Compile("a = 2\ny = 3*a\n");
  struct Case {
    std::vector<TUncertaintyRequest::TMeasured> measured;
    std::int32_t error;
  };
  // In order: a name that is not in the problem, text that is not a number, the calculated
  // variable measured against itself, and a blank entry that leaves nothing measured.
  for (const Case& c : {Case{{{"a", "nosuch", false}}, msg::UnrecognizedVariable},
                        Case{{{"a", "1.2.3", false}}, msg::NotNumberEnterNumerical},
                        Case{{{"y", "1", false}}, msg::UncertaintyPropagationCannotStart},
                        Case{{{"a", "", false}}, msg::UncertaintyPropagationCannotStart}}) {
    ErrorNumber = 0;
    // Cleared before each case so that no uncertainty from an earlier entry can stand in for the
    // one under test.
    V("a").Uncertainty = NoValue;
    EXPECT_FALSE(RunUncertaintyRequest({"y", c.measured}, commands::ProgramRunMode()));
    EXPECT_EQ(ErrorNumber, c.error) << c.measured[0].Uncertainty;
  }
}

TEST_F(Uncertainty, MoreThanThirtyMeasuredVariablesAreRefused) {
  std::string text = "y = 0";
  std::vector<TUncertaintyRequest::TMeasured> measured;
  for (int i = 1; i <= 31; ++i) {
    // Each pass puts a definition in front and a term at the end: after two passes the text is a2
    // = 2, a1 = 1, y = 0 + a1 + a2 on three lines.
    text = "a" + std::to_string(i) + " = " + std::to_string(i) + "\n" + text + " + a" + std::to_string(i);
    measured.push_back({"a" + std::to_string(i), "0.1", false});
  }
  Compile(text + "\n");
  EXPECT_FALSE(RunUncertaintyRequest({"y", measured}, commands::ProgramRunMode()));
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes.back().text, "Uncertainty analysis is limited to a maximum of 30 measured variables.");
  // With a31 dropped the request is exactly at the limit of 30. a31 stays in the equations as a
  // plain input and adds nothing to the uncertainty.
  measured.pop_back();
  ErrorNumber = 0;
  EXPECT_TRUE(RunUncertaintyRequest({"y", measured}, commands::ProgramRunMode()));
  // Every derivative is 1, so 30 equal terms of 0.1^2 = 0.01 are summed under the root, about
  // 0.548.
  EXPECT_NEAR(static_cast<double>(V("y").Uncertainty), std::sqrt(30 * 0.01), 1E-9);
}

TEST_F(Uncertainty, SwitchingBetweenAbsoluteAndRelative) {
  Compile("a = 50\nz = 0\nn = 1\ny = a + z + n\n");
  ASSERT_TRUE(RunUncertaintyRequest({"y", {{"a", "0.5", false}, {"z", "0.3", false}, {"n", "1", false}}}, commands::ProgramRunMode()));
  SetUncertaintyRelative(1, true);
  EXPECT_EQ(V("a").RelativeUncertainty, 1);
  // The conversion divides by the value, 0.5 / 50 = 0.01, and switching back multiplies by it
  // again.
  EXPECT_NEAR(static_cast<double>(V("a").Uncertainty), 0.01, 1E-18);
  SetUncertaintyRelative(1, false);
  EXPECT_NEAR(static_cast<double>(V("a").Uncertainty), 0.5, 1E-18);
  SetUncertaintyRelative(2, true);  // a value of 0 keeps the number
  EXPECT_EQ(V("z").Uncertainty, 0.3L);
  V("n").Uncertainty = NoValue;
  SetUncertaintyRelative(3, true);  // unspecified stays unspecified
  EXPECT_EQ(V("n").Uncertainty, NoValue);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The Uncertainty Propagation Table over 10 runs gives, run by run, what 10 single propagations give
// with the run's inputs set in the equations; an uncertainty named by a column needs its cell entered.
TEST_F(Uncertainty, TableRunsGiveWhatSinglePropagationsGive) {
  // Only the shared equation: the single propagations put the inputs in front as equations, while
  // the table supplies them from its cells.
  const std::string model = "y = a*b^2 + exp(a/10)\n";
  std::vector<std::pair<Extended, Extended>> singles;  // value and uncertainty of y
  for (int run = 1; run <= 10; ++run) {
    SetUp();
    const std::string a = std::to_string(run), b = std::to_string(0.5 * run), ub = std::to_string(0.01 * run);
    Compile("a = " + a + "\nb = " + b + "\nub = " + ub + "\n" + model);
    ASSERT_TRUE(RunUncertaintyRequest({"y", {{"a", "0.1", false}, {"b", "ub", false}}}, commands::ProgramRunMode())) << ErrorNumber;
    // Copied out now, since the next pass compiles a new problem.
    singles.emplace_back(V("y").Value, V("y").Uncertainty);
  }

  SetUp();
  neighbours_->Editor.SetText(model);
  TCompileRequest check;
  check.Mode = commands::ProgramRunMode();
  // The model alone has one equation for a, b and y, so it is checked but not solved; the table
  // runs provide the missing inputs.
  check.CheckOnly = true;
  check.Uncertainty = true;
  CompileProgram(OpenProblemRecords, check);
  ASSERT_EQ(ErrorNumber, 0);
  // ub does not occur in the model, so it has to be added to the module before a column can refer
  // to it.
  const std::int32_t ub_ = AppendVariable(*MainModule, "ub");
  const std::int32_t a = LookupVariable(*MainModule, "a"), b = LookupVariable(*MainModule, "b"), y = LookupVariable(*MainModule, "y");
  ASSERT_GT(ub_, 0);
  const std::int32_t columns[] = {a, b, ub_, y};
  // The array counts from 0 and the table columns from 1: a, b, ub and y become columns 1 to 4.
  for (std::size_t c = 0; c < 4; ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(columns[c]);
  TTableForm* form = NewTable(TableParametric, 10, 4);
  ASSERT_NE(form, nullptr);
  for (int run = 1; run <= 10; ++run) {
    form->SetmyCell(0, 0, run, run, 1, 1);
    form->SetmyCell(0, 0, 0.5L * run, run, 2, 1);
    // The ub cell of run 7 stays empty on purpose; the second pass over the table depends on it.
    if (run != 7) form->SetmyCell(0, 0, 0.01L * run, run, 3, 1);
  }
  UncertaintySettings.CalculatedVar = y;
  UncertaintySettings.MeasuredCount = 2;
  UncertaintySettings.MeasuredVars[1] = a;
  UncertaintySettings.MeasuredVars[2] = b;
  // b takes its uncertainty from the ub column of the run, while a has the fixed number 0.1 set on
  // the variable itself.
  UncertaintySettings.UncertaintyVars[2] = static_cast<std::int16_t>(ub_);
  MainModule->Variable(a)->Uncertainty = 0.1L;
  UpdateGuessesAfterRun = false;
  FirstRun = 1;
  // The first pass ends before the gap at run 7, so it has to succeed throughout.
  LastRun = 6;
  // Silent mode is global. It is switched off again further down, and TearDown does so too, which
  // covers an assertion that leaves the test early.
  test_support::SetProgramSilent(true);
  TTableRunOutcome outcome = RunSolveTable(false, true, commands::ProgramRunMode());
  ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << MessageText;
  for (int run = 1; run <= 6; ++run) {
    const auto& [value, uncertainty] = singles[static_cast<std::size_t>(run - 1)];
    EXPECT_NEAR(static_cast<double>(FindColumn(form->FirstColumn, 4)->Cell(run)), static_cast<double>(value), 1E-9)
        << run;
    // The uncertainties are indexed by run number from 1, so the list must be longer than the run;
    // singles counts from 0.
    ASSERT_GT(form->TableUncertainties.size(), static_cast<std::size_t>(run));
    EXPECT_NEAR(static_cast<double>(form->TableUncertainties[static_cast<std::size_t>(run)]),
                static_cast<double>(uncertainty), 1E-6 * static_cast<double>(uncertainty))
        << run;
  }
  // run 7 has no uncertainty for b: message 599 names ub and the run; runs 8 to 10 are not calculated
  FirstRun = 1;
  LastRun = 10;
  outcome = RunSolveTable(false, true, commands::ProgramRunMode());
  test_support::SetProgramSilent(false);
  EXPECT_EQ(outcome.MessageId, msg::ValueProvidedRunParametric);
  EXPECT_EQ(MessageParams[1], "ub");
  EXPECT_EQ(MessageParams[2], "7");
  // Run 6 comes before the gap and still holds its uncertainty after the failed pass.
  EXPECT_NEAR(static_cast<double>(form->TableUncertainties[6]), static_cast<double>(singles[5].second),
              1E-6 * static_cast<double>(singles[5].second));
  EXPECT_EQ(FindColumn(form->FirstColumn, 4)->Cell(8), NoValue);
  DisposeAllTableWindows();
}

TEST_F(Uncertainty, WhatIsShownAfterwardsIsTheSolutionNotAMovedPoint) {
  // z = 10 ln(x/2) is 0 at x = 2 and w = z/x is 8: the solves at the moved points of x leave neither
  // -1E-4 nor 7.99992 behind, in a single propagation or in a run of the table.
  const std::string model = "z = x*y\nw = z/x\nq = 10*ln(x/2)\n";
  Compile("x = 2\ny = 8\n" + model);
  ASSERT_TRUE(RunUncertaintyRequest({"z", {{"x", "0.1", false}, {"y", "0.2", false}}}, commands::ProgramRunMode()));
  // These comparisons are exact, as a tolerance could hide a value left from a moved point.
  EXPECT_EQ(V("w").Value, 8);
  EXPECT_EQ(V("q").Value, 0);
  EXPECT_EQ(V("z").Value, 16);

  SetUp();
  neighbours_->Editor.SetText(model);
  TCompileRequest check;
  check.Mode = commands::ProgramRunMode();
  check.CheckOnly = true;
  check.Uncertainty = true;
  CompileProgram(OpenProblemRecords, check);
  ASSERT_EQ(ErrorNumber, 0);
  const std::int32_t x = LookupVariable(*MainModule, "x"), y = LookupVariable(*MainModule, "y"),
                     w = LookupVariable(*MainModule, "w"), q = LookupVariable(*MainModule, "q"),
                     z = LookupVariable(*MainModule, "z");
  // w and q are neither measured nor the calculated variable, so their columns, 3 and 4, show
  // which solve was written to the table last.
  const std::int32_t columns[] = {x, y, w, q, z};
  for (std::size_t c = 0; c < 5; ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(columns[c]);
  TTableForm* form = NewTable(TableParametric, 2, 5);
  ASSERT_NE(form, nullptr);
  for (int run = 1; run <= 2; ++run) {
    // x is 2 in run 1 and 4 in run 2 with y = 8 in both, so z is 16 and then 32, w is 8 in both,
    // and q is 0 only in run 1.
    form->SetmyCell(0, 0, 2 * run, run, 1, 1);
    form->SetmyCell(0, 0, 8, run, 2, 1);
  }
  UncertaintySettings.CalculatedVar = z;
  UncertaintySettings.MeasuredCount = 2;
  UncertaintySettings.MeasuredVars[1] = x;
  UncertaintySettings.MeasuredVars[2] = y;
  MainModule->Variable(x)->Uncertainty = 0.1L;
  MainModule->Variable(y)->Uncertainty = 0.2L;
  UpdateGuessesAfterRun = false;
  FirstRun = 1;
  LastRun = 2;
  test_support::SetProgramSilent(true);
  const TTableRunOutcome outcome = RunSolveTable(false, true, commands::ProgramRunMode());
  test_support::SetProgramSilent(false);
  ASSERT_FALSE(outcome.Failed()) << outcome.MessageId << " " << MessageText;
  EXPECT_EQ(FindColumn(form->FirstColumn, 3)->Cell(1), 8);
  EXPECT_EQ(FindColumn(form->FirstColumn, 4)->Cell(1), 0);
  EXPECT_EQ(FindColumn(form->FirstColumn, 5)->Cell(2), 32);
  EXPECT_EQ(FindColumn(form->FirstColumn, 3)->Cell(2), 8);
  DisposeAllTableWindows();
}

}  // namespace
}  // namespace qor
