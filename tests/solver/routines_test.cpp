// User FUNCTION and PROCEDURE blocks, CALL statements and DUPLICATE loops: compiled from text and solved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "compiler/variable_table.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "text_problem.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

// Compiles and solves texts containing user routines, CALL statements and DUPLICATE loops, then
// checks the values, message numbers and compiled records they leave. Solve returns 0 or a message
// number; details are read from shared globals such as MessageParams, RoutineTable and MainModule.
// The routine table outlives a single Solve, and several tests depend on that by solving two texts
// in a row, while others call SetUp between texts to start afresh. Time limits and the abort key
// are driven through a simulated clock and key queue, so endless loops end without real waiting.
class Routines : public testing_support::TTextProblemTest {
 protected:
  // Entries run from 1 to RoutineCount and may be empty, so each pointer is tested before its name
  // is read. Only the searched name is put in upper case here, because the record already stores
  // its own that way. The table keeps ownership; nullptr means no routine has the name.
  static TRoutineRecord* Routine(const std::string& name) {
    for (std::int32_t n = 1; n <= RoutineCount; ++n)
      if (RoutineTable[static_cast<std::size_t>(n)] && RoutineTable[static_cast<std::size_t>(n)]->UpperName == UpperText(name))
        return RoutineTable[static_cast<std::size_t>(n)].get();
    return nullptr;
  }
};

using testing_support::Lines;


const std::string Friction = Lines({"FUNCTION fr(Re, rr)",
                                     "  IF (Re < 2300) THEN",
                                     "    fr := 64/Re",
                                     "  ELSE",
                                     "    fr := 0.25/(log10(rr/3.7 + 5.74/Re^0.9))^2",
                                     "  ENDIF",
                                     "END"});

TEST_F(Routines, FunctionWithBlockIfSolvesBothBranches) {
  // Re = 1000 is below 2300 and takes the THEN branch, 64/1000 = 0.064; Re = 1e5 takes the ELSE
  // branch, whose formula is worked out again below for comparison.
  ASSERT_EQ(Solve(Friction + "x = fr(1000, 0.001)\r\ny = fr(1e5, 0.001)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("x")), 0.064, 1e-12);
  const double t = std::log10(0.001 / 3.7 + 5.74 / std::pow(1e5, 0.9));
  EXPECT_NEAR(static_cast<double>(Value("y")), 0.25 / (t * t), 1e-12);
}

TEST_F(Routines, ProcedureWithTwoOutputs) {
  const std::string text = Lines({"PROCEDURE stats(a, b : s, p)", "  s := a + b", "  p := a * b", "END",
                                  "CALL stats(3, 4 : s1, p1)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("s1")), 7, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("p1")), 12, 1e-9);
  const TRoutineRecord* p = Routine("stats");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ParameterCount, 2);
  EXPECT_EQ(p->OutputCount, 2);
  EXPECT_EQ(p->InputCount, 2);
}

TEST_F(Routines, OneLineIfElseAndOrRepeatAndGoto) {
  // UNTIL is tested after the body, so fact(5) multiplies by 1 to 5 and stops when i reaches 6. In
  // cnt the jump back to label 10 repeats until k is 7.
  const std::string text = Lines({"FUNCTION fact(n)", "  f := 1", "  i := 1", "  REPEAT", "    f := f * i",
                                  "    i := i + 1", "  UNTIL (i > n)", "  fact := f", "END",
                                  "FUNCTION sgn(x)", "  IF (x > 0) THEN sgn := 1 ELSE sgn := -1", "END",
                                  "FUNCTION cnt(n)", "  k := 0", "10: k := k + 1", "  IF (k < n) THEN GOTO 10",
                                  "  cnt := k", "END",
                                  "FUNCTION both(a, b)", "  both := 0", "  IF (a > 0) AND (b > 0) THEN both := 1",
                                  "  IF (a > 0) OR (b > 0) THEN both := both + 10", "END",
                                  "a = fact(5)", "b = sgn(-3)", "b2 = sgn(2)", "c = cnt(7)", "d = both(1, -1)",
                                  "e = both(1, 1)", "g = both(-1, -1)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("a")), 120, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("b")), -1, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("b2")), 1, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("c")), 7, 1e-9);
  // Each test in both adds its own amount, so the sum shows which held: (1, -1) passes only OR and
  // gives 10, (1, 1) passes both and gives 1 + 10 = 11, and (-1, -1) passes neither.
  EXPECT_NEAR(static_cast<double>(Value("d")), 10, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("e")), 11, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("g")), 0, 1e-9);
}

TEST_F(Routines, ConditionValueExactlyPointNineTakesTheSecondTarget) {
  // A bare number may stand as a condition. The value 0.9 itself does not count as true, so h
  // takes the ELSE result; a comparison that admitted equality would give 1.
  const std::string text = Lines({"FUNCTION h(v)", "  IF (v) THEN h := 1 ELSE h := 2", "END", "y = h(0.9)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("y")), 2, 1e-9);
}

TEST_F(Routines, HeaderAndBodyErrors) {
  struct Case {
    std::string text;
    std::int32_t id;
  };
  // Each text is a small one that triggers one message number. Number 84 covers three faulty
  // CALLs: one naming a FUNCTION, one without the colon before its outputs, and one with more
  // inputs than the header declares.
  const Case cases[] = {
      {Lines({"x = 1", "FUNCTION f(a)", "f := a", "END"}), 36},
      {Lines({"FUNCTION f(a)", "FUNCTION g(b)"}), 31},
      {Lines({"PROCEDURE p(a, b)", "END"}), 83},
      {Lines({"PROCEDURE p(a : b", "END"}), 339},
      {Lines({"FUNCTION f a", "END"}), 32},
      {Lines({"FUNCTION f(a, 1b)", "f := a", "END"}), 34},
      {Lines({"FUNCTION f(x[1..n, 1..2])", "f := 1", "END"}), 187},
      {Lines({"FUNCTION f(a)", "b := a", "END"}), 39},
      {Lines({"FUNCTION f(a)", "f := a"}), 30},
      {Lines({"END"}), 35},
      {Lines({"FUNCTION f(a)", "f := a", "END", "FUNCTION g(f)", "g := f", "END"}), 41},
      {Lines({"FUNCTION f(a)", "f := a", "GOTO 5", "END"}), 341},
      {Lines({"FUNCTION f(a)", "5: f := a", "5: f := 2", "IF (a > 100) THEN GOTO 5", "END"}), 92},
      {Lines({"FUNCTION f(a)", "f := a", "IF (a > 0) THEN", "f := 2", "END"}), 90},
      {Lines({"FUNCTION f(a)", "f := a", "UNTIL (a > 1)", "END"}), 80},
      {Lines({"FUNCTION f(a)", "f := a", "GOTO 40000", "END"}), 87},
      {Lines({"FUNCTION f(a)", "f = a", "END"}), 88},
      {Lines({"FUNCTION f(a)", "f := a", "IF a>0THEN f := 1", "END"}), 91},
      {Lines({"FUNCTION f(a)", "f := a", "END", "FUNCTION f(b)", "f := b", "END"}), 387},
      {Lines({"FUNCTION f(a)", "f := a", "END", "CALL f(1 : y)"}), 84},
      {Lines({"PROCEDURE p(a : b)", "b := a", "END", "CALL p(1, y)"}), 84},
      {Lines({"PROCEDURE p(a : b)", "b := a", "END", "CALL p(1, 2 : y)"}), 84},
      {Lines({"CALL ERROR('too large')"}), 171},
      {Lines({"CALL nothing(1 : y)"}), 15},
  };
  for (const Case& c : cases) {
    // Many texts define a routine f, so every case begins with a new SetUp; silent mode is then
    // set again, after SetUp rather than before it.
    SetUp();
    test_support::SetProgramSilent(true);
    EXPECT_EQ(Solve(c.text), c.id) << c.text;
  }
}

TEST_F(Routines, BuiltInNameIsNamedInTheClash) {
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Solve(Lines({"FUNCTION sin(x)", "sin := x", "END"})), 387);
  // Message 387 is also what a second user routine of the same name gives, so the parameter is
  // checked to see that the clash is blamed on the built-in function.
  EXPECT_EQ(MessageParams[2], "built-in mathematical function");
}

TEST_F(Routines, ProcedureOutputsWithARangeExpand) {
  // An output range counts once per element, so c[1..3] and d make OutputCount 4. With a = 2 the
  // third element is 3*2 = 6, and d, placed after the range, is 8.
  ASSERT_EQ(Solve(Lines({"PROCEDURE p(a : c[1..3], d)", "c[1] := a", "c[2] := 2*a", "c[3] := 3*a", "d := 4*a",
                         "END", "CALL p(2 : y[1..3], z)"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  const TRoutineRecord* p = Routine("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->OutputCount, 4);
  EXPECT_EQ(p->HeaderCounts, 2);
  EXPECT_NEAR(static_cast<double>(Value("y[3]")), 6, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("z")), 8, 1e-9);
}

TEST_F(Routines, UnchangedHeaderKeepsItsRecordAndAChangedOneIsRebuiltInItsSlot) {
  const std::string body = "f := 2*a\r\nEND\r\ny = f(3)\r\n";
  ASSERT_EQ(Solve("FUNCTION f(a)\r\n" + body), 0);
  // These raw pointers serve only to compare identity after the same text is solved again: equal
  // addresses show that neither the record nor its first statement was rebuilt. They are not used
  // after the header changes, when the table may have replaced what they point to.
  const TRoutineRecord* first = RoutineTable[1].get();
  const TEquationRecord* statement = first->FirstStatement.get();
  ASSERT_EQ(Solve("FUNCTION f(a)\r\n" + body), 0);
  EXPECT_EQ(RoutineTable[1].get(), first);
  EXPECT_EQ(RoutineTable[1]->FirstStatement.get(), statement);
  // One added space makes the header text differ although its meaning is the same. The count must
  // stay 1, so no second entry is added, and y is still 2*3 = 6.
  ASSERT_EQ(Solve("FUNCTION f(a )\r\n" + body), 0);
  EXPECT_EQ(RoutineCount, 1);
  EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-9);
}

TEST_F(Routines, The301stRoutineGives40) {
  std::string text;
  // Every name is different, so no name clash can stop the compile before the table is full; 300
  // routines fit and f301 is the one refused.
  for (int n = 1; n <= 301; ++n) text += "FUNCTION f" + std::to_string(n) + "(a)\r\nf" + std::to_string(n) + " := a\r\nEND\r\n";
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Solve(text), 40);
}

TEST_F(Routines, SameInputsRunTheBodyOnceAndTablerunRoutinesAlwaysRun) {
  ASSERT_EQ(Solve(Lines({"FUNCTION f(a)", "f := a + 1", "END", "y = f(1)", "z = f(1)", "w = f(2)"})), 0);
  // Three calls but two distinct inputs: f(1) is computed once and its result reused for z, while
  // f(2) needs a run of its own.
  EXPECT_EQ(Routine("f")->CallCount, 2);
  // TABLERUN# can change the result without any argument changing, so a reused result could be out
  // of date. The count is a lower bound because the solver may evaluate the equations more than
  // once.
  ASSERT_EQ(Solve(Lines({"FUNCTION g(a)", "g := a + TABLERUN#", "END", "y = g(1)", "z = g(1)"})), 0);
  EXPECT_GE(Routine("g")->CallCount, 2);
}

TEST_F(Routines, UnsetResultsAndOutputs) {
  test_support::SetProgramSilent(true);
  // With a = 1 the condition fails and f is never assigned; a function without a result has its
  // own message, distinct from the one for the unassigned PROCEDURE output c below.
  EXPECT_EQ(Solve(Lines({"FUNCTION f(a)", "IF (a > 5) THEN f := 1", "END", "y = f(1)"})), 381);
  SetUp();
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Solve(Lines({"PROCEDURE p(a : b, c)", "b := a", "END", "CALL p(1 : x, y)"})), 327);
}

TEST_F(Routines, ArrayArgumentsShorterOrLongerThanDeclared) {
  // A short array would leave its last elements unset for the routine to compute with: refused.
  EXPECT_EQ(Solve(Lines({"FUNCTION s(x[1..5])", "n := 0", "i := 1", "REPEAT",
                         "  IF (x[i] < 1E30) AND (x[i] > -1E30) THEN n := n + 1", "  i := i + 1", "UNTIL (i > 5)",
                         "s := n", "END", "DUPLICATE k = 1, 6", "a[k] = k", "END", "y = s(a[1..3])"})),
            msg::CallGivesValuesHolds)
      << OpenProblemRecords.LastReported.Text;
  SetUp();
  test_support::SetProgramSilent(true);
  // Too many values give a different message from too few. Its parameters carry the array, the
  // routine, the declared size 5 and the given size 6, in that order.
  EXPECT_EQ(Solve(Lines({"FUNCTION s(x[1..5])", "s := x[1]", "END", "DUPLICATE k = 1, 6", "a[k] = k", "END",
                         "y = s(a[1..6])"})),
            186);
  EXPECT_EQ(MessageParams[1], "Array x");
  EXPECT_EQ(MessageParams[2], "FUNCTION s");
  EXPECT_EQ(MessageParams[3], "5");
  EXPECT_EQ(MessageParams[4], "6");
}

TEST_F(Routines, RecursionThroughAnotherRoutineGives38) {
  test_support::SetProgramSilent(true);
  const std::string text = Lines({"FUNCTION f(a)", "f := g(a)", "END", "FUNCTION g(a)", "g := f(a)", "END", "y = f(1)"});
  // The first compile cannot see g from f; the second finds both and the cycle.
  Solve(Lines({"FUNCTION g(a)", "g := a", "END", "FUNCTION f(a)", "f := g(a)", "END"}));
  SetUp();
  test_support::SetProgramSilent(true);
  // This harmless g only puts both routines in the table. No SetUp may come between this Solve and
  // the next, because the next text has f before g, and f can find g only through the entry left
  // here.
  Solve(Lines({"FUNCTION g(a)", "g := a", "END", "FUNCTION f(a)", "f := g(a)", "END", "y = f(1)"}));
  std::int32_t id = Solve(Lines({"FUNCTION f(a)", "f := g(a)", "END", "FUNCTION g(a)", "g := f(a)", "END", "y = f(1)"}));
  (void)text;
  EXPECT_EQ(id, 38);
}

TEST_F(Routines, GotoLoopThatNeverEndsStopsAtTheTimeLimit) {
  test_support::SetProgramSilent(true);
  // The simulated clock jumps at every read, so this limit is passed after a few reads and the
  // test does not really wait.
  StopCriteria.MaxElapsedTime = 5;
  headless_->advancePerRead = 1000;  // every look at the clock is a second later
  const std::string text = Lines({"FUNCTION f(a)", "10: f := a", "GOTO 10", "END", "y = f(1)"});
  EXPECT_EQ(Solve(text), 50);
}

TEST_F(Routines, GotoLoopThatNeverEndsStopsAtTheAbortKey) {
  test_support::SetProgramSilent(true);
  headless_->advancePerRead = 50;
  const std::string text = Lines({"FUNCTION f(a)", "10: f := a", "GOTO 10", "END", "y = f(1)"});
  neighbours_->Editor.SetText(text);
  // The text is compiled on its own first to show that it is valid, and Escape is queued only
  // afterwards, so this step cannot use up the key meant for the solve.
  ASSERT_FALSE(CompileAndSolve(true, commands::ProgramRunMode()).Failed());  // compiled, not solved
  platform::KeyMessage esc;
  esc.down = true;
  esc.isEscape = true;
  headless_->keyQueue.push_back(esc);
  const std::int32_t id = Solve(text);
  // The abort may show as the returned message or as the flag, and either is accepted; in both
  // cases the solution must not be marked current.
  EXPECT_TRUE(id == msg::CalculationsCancelledUser || AbortRequested) << id;
  EXPECT_FALSE(SolutionCurrent);
}

TEST_F(Routines, DeepChainsOfCallsAreCutOffBeforeTheStackRunsOut) {
  // Each routine adds 1 to the result of the one before it, so f30(0) passes through 29 additions
  // and gives 29. The same text with f60 must end in a message, which puts the permitted depth
  // somewhere between the two.
  std::string text = "FUNCTION f1(a)\r\nf1 := a\r\nEND\r\n";
  for (int k = 2; k <= 60; ++k)
    text += "FUNCTION f" + std::to_string(k) + "(a)\r\nf" + std::to_string(k) + " := f" + std::to_string(k - 1) +
            "(a) + 1\r\nEND\r\n";
  ASSERT_EQ(Solve(text + "y = f30(0)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("y")), 29, 1e-9);
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Solve(text + "y = f60(0)\r\n"), 100);
  EXPECT_NE(MessageText.find("levels deep"), std::string::npos) << MessageText;
}

TEST_F(Routines, StringFunction) {
  ASSERT_EQ(Solve(Lines({"FUNCTION grade$(score)", "IF (score >= 50) THEN grade$ := 'pass' ELSE grade$ := 'fail'",
                         "END", "g$ = grade$(70)", "h$ = grade$(20)"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  std::string text;
  // Value returns numbers, so string results are fetched through this call, which fills text. 70
  // is at least 50 and gives pass; 20 gives fail.
  StringVariableText(MainModule, "g$", 0, text);
  EXPECT_EQ(text, "pass");
  StringVariableText(MainModule, "h$", 0, text);
  EXPECT_EQ(text, "fail");
}

TEST_F(Routines, RangesAsCallArguments) {
  // A range may fill separate parameters, and separate values may fill an array parameter. The
  // weights 1, 2 and 3 make the order matter: 1 + 2*2 + 3*3 = 14, whereas swapped elements would
  // give another sum.
  ASSERT_EQ(Solve(Lines({"PROCEDURE q(a, b, c : s)", "s := a + 2*b + 3*c", "END", "PROCEDURE r(v[1..3] : s)",
                         "s := v[1] + 2*v[2] + 3*v[3]", "END", "DUPLICATE k = 1, 3", "w[k] = k", "END",
                         "CALL q(w[1..3] : s1)", "CALL r(w[1..3] : s2)", "CALL r(1, 2, 3 : s3)"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("s1")), 14, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("s2")), 14, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("s3")), 14, 1e-9);
}

TEST_F(Routines, DuplicateLoops) {
  ASSERT_EQ(Solve(Lines({"DUPLICATE i = 1, 3", "X[i] = i*2", "END"})), 0);
  EXPECT_EQ(Value("X[3]"), 6);
  EXPECT_EQ(MainModule->EquationCount, 0);  // all three were set at compile time
  // The description of the loop hangs on the equation from the first pass. It keeps the line as
  // written, with i not yet replaced, and one Loops entry for each enclosing DUPLICATE.
  const TEquationRecord* first = MainModule->FirstEquation.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->DuplicateFlag, 1);
  ASSERT_TRUE(first->DuplicateInfo);
  EXPECT_EQ(first->DuplicateInfo->Template->Text, "X[i] = i*2");
  ASSERT_EQ(first->DuplicateInfo->Loops.size(), 1u);
  EXPECT_EQ(first->DuplicateInfo->Loops[0].IndexName, "i");
  EXPECT_FALSE(first->Next->DuplicateInfo);  // later passes keep no description
  // Whole words only: pi and x_i keep their letters, X[i+1] is substituted.
  ASSERT_EQ(Solve(Lines({"x_i = 5", "DUPLICATE i = 1, 2", "Y[i+1] = i*pi + x_i", "END"})), 0);
  EXPECT_NEAR(static_cast<double>(Value("Y[3]")), 2 * 3.14159265358979 + 5, 1e-9);
  // Nested and triangular: 3 + 2 + 1 inner passes.
  ASSERT_EQ(Solve(Lines({"DUPLICATE i = 1, 3", "DUPLICATE j = i, 3", "Z[i,j] = 10*i + j", "END", "END"})), 0);
  EXPECT_EQ(Value("Z[2,3]"), 23);
  std::int32_t zCount = 0;
  // Variables are numbered from 1. Calling rfind with position 0 tests only the start of the name,
  // so this counts just the elements of Z.
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
    if (MainModule->Variable(k)->Name.rfind("Z[", 0) == 0) ++zCount;
  EXPECT_EQ(zCount, 6);
  // An empty range compiles the body zero times.
  ASSERT_EQ(Solve(Lines({"q = 1", "DUPLICATE i = 3, 1", "W[i] = 1", "END"})), 0);
  // A result of 0 means the name is unknown, which is possible because variable numbers start at
  // 1.
  EXPECT_EQ(LookupVariable(*MainModule, "W[3]"), 0);
}

TEST_F(Routines, DuplicateErrors) {
  struct Case {
    std::string text;
    std::int32_t id;
  };
  // In order: a second inner loop after the first has closed, a semicolon between the limits, a
  // missing END, and a nested loop reusing the index of the one around it.
  const Case cases[] = {
      {Lines({"DUPLICATE i = 1, 3", "DUPLICATE j = 1, 2", "A[i,j] = 1", "END", "DUPLICATE k = 1, 2", "B[k] = 1", "END",
              "END"}),
       219},
      {Lines({"DUPLICATE i = 1; 3", "X[i] = 1", "END"}), 221},
      {Lines({"DUPLICATE i = 1, 3", "X[i] = 1"}), 222},
      {Lines({"DUPLICATE i = 1, 3", "DUPLICATE i = 1, 2", "X[i] = 1", "END", "END"}), 224},
  };
  for (const Case& c : cases) {
    SetUp();
    test_support::SetProgramSilent(true);
    EXPECT_EQ(Solve(c.text), c.id) << c.text;
  }
}

TEST_F(Routines, DuplicateTextGrowingPast252Gives340) {
  // The line is within the limit as written and outgrows it only on substitution: it is 240
  // characters long with 118 uses of i, and each becomes the three digits of 100, giving 240 +
  // 2*118 = 476.
  std::string body = "v[i] = i";
  while (body.size() < 240) body += "+i";
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Solve("DUPLICATE i = 100, 101\r\n" + body + "\r\nEND\r\n"), 340);
}

TEST_F(Routines, VariableOrderComparesSubscriptsAsNumbers) {
  // Plain text order would put X[10] before X[2], since it compares 1 with 2. In Y the first
  // subscript decides, so 1,12 comes before 2,1 although 12 is larger than 1.
  EXPECT_TRUE(VariableNameLess("X", "XA"));
  EXPECT_TRUE(VariableNameLess("XA", "X[2]"));
  EXPECT_TRUE(VariableNameLess("X[2]", "X[10]"));
  EXPECT_TRUE(VariableNameLess("Y[1,12]", "Y[2,1]"));
}

TEST_F(Routines, RoutineMovedInTheTableIsFoundByName) {
  // The factors differ so that a call reaching the wrong routine shows: g(2) is 3*2 = 6, while
  // f(2) would be 4.
  const std::string g = Lines({"FUNCTION g(a)", "g := 3*a", "END"});
  const std::string f = Lines({"FUNCTION f(a)", "f := 2*a", "END"});
  ASSERT_EQ(Solve(f + g + "y = g(2)\r\n"), 0);
  EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-9);
  // f goes: g moves to entry 1; the unchanged equation keeps the old number and finds g by name.
  ASSERT_EQ(Solve(g + "y = g(2)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(RoutineCount, 1);
  EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-9);
}

TEST_F(Routines, ErrorAndWarningInsideRoutines) {
  test_support::SetProgramSilent(true);
  // The call passes 5, above the bound of 2, so the routine stops the solve. Number 100 is also
  // returned for calls nested too deeply, so the message text is what tells the two apart.
  EXPECT_EQ(Solve(Lines({"FUNCTION f(a)", "IF (a > 2) THEN CALL ERROR('a is too large: XXXA1')", "f := a", "END",
                         "y = f(5)"})),
            100);
  EXPECT_NE(MessageText.find("a is too large"), std::string::npos) << MessageText;
  SetUp();
  // A warning does not end the run: the statement after it still executes, Solve returns 0 and y
  // is 5.
  ASSERT_EQ(Solve(Lines({"FUNCTION f(a)", "CALL WARNING('check a')", "f := a", "END", "y = f(5)"})), 0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("y")), 5, 1e-9);
}

TEST_F(Routines, RunTimeSubscriptsInsideRoutines) {
  // The subscript is a variable that changes while the loop runs, so each element must be located
  // during execution. Passes i = 1 to 4 store the squares, i = 5 ends the loop, and v[4] = 16 is
  // returned.
  ASSERT_EQ(Solve(Lines({"FUNCTION sq(n)", "i := 1", "REPEAT", "  v[i] := i*i", "  i := i + 1", "UNTIL (i > n)",
                         "sq := v[n]", "END", "y = sq(4)"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("y")), 16, 1e-9);
}

}  // namespace
}  // namespace qor
