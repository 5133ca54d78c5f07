// MODULE and SUBPROGRAM units: headers, inline calls and run-time calls, compiled from text and solved.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "driver/problem_records.h"
#include "commands/program_mode.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "compiler/module_calls.h"
#include "compiler/module_headers.h"
#include "compiler/variable_table.h"
#include "core/function_table.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/property_object.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "solver/evaluator.h"
#include "core/progress_dialog.h"
#include "text_problem.h"

namespace qor {
namespace {

// Compiles small problem texts that declare units, solves them and inspects what the compile left
// behind. The fixture's Solve returns the error number, 0 for success; after it the tests read the
// solved values, the unit records in ModuleList, the equations and variables of MainModule, the
// last reported message and the recorded message boxes. Two ways of calling are told apart: a
// MODULE is copied into the main program as renamed equations and variables for each call, while a
// SUBPROGRAM keeps its own model and is solved at run time. This state is global and outlives a
// Solve, so tests that need a fresh start call SetUp again, and tests about what survives a
// compile leave it out.
class Modules : public testing_support::TTextProblemTest {};

using testing_support::Lines;

// Finds a unit by name regardless of case, since the uppercase form of the name is compared. The
// list owns the record, so the pointer must not be deleted; nullptr means that no unit has the
// name.
TModuleRecord* Unit(const std::string& name) {
  // Entry 0 is passed over and a slot may be empty, hence the start at 1 and the null check before
  // the name is read.
  for (std::size_t m = 1; m < ModuleList.size(); ++m)
    if (ModuleList[m] && ModuleList[m]->UpperName == UpperText(name)) return ModuleList[m].get();
  return nullptr;
}

// Index of a variable in the main program's table. The tests take a result above 0 as found and 0
// as not there.
std::int32_t MainIndex(const std::string& name) {
  const std::int32_t k = LookupVariable(*MainModule, name);
  return k;
}

// The header deliberately has a comma and no colon, so nothing in it says which parameter is the
// output.
const std::string Doubler = Lines({"MODULE M(a, b)", "  b = 2*a", "END"});

// The body has one equation for two parameters, which leaves one value to be given from outside:
// the first parameter becomes the input and the second the output. With a = 3 the call gives y =
// 6.
TEST_F(Modules, HeaderWithoutColonSplitsByBalance) {
  ASSERT_EQ(Solve(Doubler + "CALL M(3, y)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  TModuleRecord* m = Unit("M");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->InputCount, 1);
  EXPECT_EQ(m->OutputCount, 1);
  EXPECT_EQ(m->HasColon, 0);
  EXPECT_EQ(m->IsSubprogram, 0);
  EXPECT_EQ(m->Closed, 1);
  // Inputs are stored from index 1 and outputs from MaxParameters + 1, so this is the first output
  // whatever the number of inputs.
  const TVariableInfo* b = m->Variable(m->ParameterVariables[MaxParameters + 1]);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Name, "b");
  EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-12);
}

TEST_F(Modules, HeaderForms) {
  // The array range in the header stands for three separate inputs, which the call fills one by
  // one: y = 1 + 2 + 3 = 6.
  ASSERT_EQ(Solve(Lines({"SUBPROGRAM S(x[1..3] : y)", "  y = x[1] + x[2] + x[3]", "END", "CALL S(1, 2, 3 : t)"})), 0)
      << OpenProblemRecords.LastReported.Text;
  TModuleRecord* s = Unit("S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->IsSubprogram, 1);
  // The stored header begins with MODULE although the source says SUBPROGRAM, so the kind of a
  // unit has to be read from IsSubprogram and not from this text.
  EXPECT_EQ(s->HeaderText.substr(0, 6), "MODULE");
  EXPECT_EQ(s->InputCount, 3);
  EXPECT_EQ(s->OutputCount, 1);
  ASSERT_TRUE(s->ArgumentList);
  EXPECT_EQ(s->ArgumentList->GroupCount, 2);  // one group of three elements, then y
  EXPECT_EQ(s->ArgumentList->GroupSizes[1], 3);
  EXPECT_EQ(s->ArgumentList->GroupSizes[2], 1);
  EXPECT_NEAR(static_cast<double>(Value("t")), 6, 1e-12);
}

TEST_F(Modules, HeaderErrors) {
  struct Case {
    std::string text;
    std::int32_t error;
  };
  // The first two texts open a second unit before the END of the first. The last two pass the
  // limit of 300 parameters: 299 inputs and 2 outputs make 301, and 301 inputs are too many even
  // before the output is counted.
  const Case cases[] = {
      {Lines({"MODULE A(x : y)", "  MODULE B(p : q)", "END"}), msg::FunctionsProceduresModulesCannot},
      {Lines({"MODULE A(x : y)", "  y = x", "END", "SUBPROGRAM B(p : q)", "  SUBPROGRAM C(p : q)"}),
       msg::FunctionsProceduresModulesCannot},
      {Lines({"MODULE A x : y"}), msg::SyntaxErrorEncounteredFunction},
      {Lines({"MODULE A(x , y"}), msg::ColonSeparatingInputsOutputs},
      {Lines({"MODULE A(x : y"}), msg::SyntaxErrorEncounteredFunction},
      {Lines({"MODULE sin(x : y)", "  y = x", "END"}), msg::NameExistingUseDifferent},
      {Lines({"x = 1", "END"}), msg::ENDStatementClosesDuplicate},
      {"MODULE W(i[1..299] : o1, o2)\r\n", msg::OperationExceedsLimitInputs},
      {"MODULE W(i[1..301] : o1)\r\n", msg::OperationExceedsLimitInputs},
  };
  for (const Case& c : cases) {
    // The framework runs SetUp once for each test, not for each pass of a loop, so it is called by
    // hand to keep the units of one text out of the next.
    SetUp();
    Solve(c.text);
    EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, c.error) << c.text.substr(0, 80);
  }
  // A unit named like a unit of a loaded library.
  SetUp();
  // No text has declared LibUnit at this point, yet the result is used at once: the lookup itself
  // has to supply the record, which is then marked as a Subprogram that came from a library.
  TModuleRecord* library = FindModule("LibUnit");
  library->FromLibrary = 1;
  library->IsSubprogram = 1;
  Solve(Lines({"MODULE LibUnit(a : b)", "  b = a", "END"}));
  EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, msg::NameExistingUseDifferent);
  // The message has to name the kind of the unit already there, a Subprogram, and not that of the
  // MODULE being declared.
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("external Subprogram"), std::string::npos) << OpenProblemRecords.LastReported.Text;
  // 299 inputs and one output fit the limit of 300.
  SetUp();
  Solve("MODULE W(i[1..299] : o1)\r\n");
  // The text has neither a body nor an END, so some other error may well be reported; only the
  // limit message is ruled out. The input count shows that the header was still taken in full.
  EXPECT_NE(OpenProblemRecords.LastReported.MessageId, msg::OperationExceedsLimitInputs);
  EXPECT_EQ(Unit("W")->InputCount, 299);
}

TEST_F(Modules, UnbalancedUnitGives251WithTheDebugOffer) {
  // With a given, the unit has the two unknowns b and c but a single equation.
  Solve(Lines({"MODULE M(a : b)", "  b = a + c", "END", "x = 1"}));
  EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, msg::NumberEquationsModuleSubprogram);
  // The report also records which unit is out of balance, so that the debug offer in the message
  // box concerns M and not the main program.
  EXPECT_EQ(OpenProblemRecords.DebugModule, Unit("M"));
  EXPECT_EQ(Unit("M")->CountsMismatch, 1);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_NE(headless_->boxes.back().buttons & platform::ButtonYes, 0u);
  EXPECT_NE(headless_->boxes.back().text.find(MessageTextOf(msg::ShowDebugInformation)), std::string::npos);
  // The implicit check of the counts is left out in a check that asks for it.
  SetUp();
  neighbours_->Editor.SetText(Lines({"MODULE M(a : b)", "  b = a + c", "END"}));
  TCompileRequest implicitCheck;
  implicitCheck.Mode = commands::ProgramRunMode();
  implicitCheck.CheckOnly = true;
  implicitCheck.ImplicitCheck = true;
  CompileProgram(OpenProblemRecords, implicitCheck);
  EXPECT_NE(OpenProblemRecords.LastReported.MessageId, msg::NumberEquationsModuleSubprogram);
}

TEST_F(Modules, MainProgramRangeStartsAfterTheEnd) {
  const std::string text = Lines({"x = 1", "MODULE M(a : b)", "  b = 2*a", "END", "CALL M(x : y)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  // The search gives a zero-based offset, so the D of END lies at end + 2. The two checks below
  // accept end + 3 to end + 5.
  const auto end = static_cast<std::int32_t>(text.find("END"));
  EXPECT_GT(MainModule->HeaderPosition, end + 2);  // one past the END statement (its line end counts to it)
  EXPECT_LE(MainModule->HeaderPosition, end + 5);
  // The main program's equations before and after the unit both stay.
  EXPECT_NEAR(static_cast<double>(Value("x")), 1, 0);
  EXPECT_NEAR(static_cast<double>(Value("y")), 2, 1e-12);
}

// The first call turns 3 into y1 = 6 and the second turns 6 into y2 = 12, which works only if each
// call has variables of its own. The term with unused0 is multiplied by 0 and leaves the results
// alone.
TEST_F(Modules, TwoInlineCallsMakeTwoInstanceSets) {
  const std::string text = Lines({"MODULE M(a : b)", "  b = 2*a + unused0*0", "  unused0 = 5", "  spare = 1",
                                  "END", "CALL M(3 : y1)", "CALL M(y1 : y2)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  TModuleRecord* m = Unit("M");
  ASSERT_NE(m, nullptr);
  // An instance variable is named by the unit's index, the number of the call and its own name:
  // for a unit with index 2, the a of the first call is @2\1.a. The doubled backslash is only the
  // C++ escape.
  const std::string p1 = "@" + std::to_string(m->ModuleIndex) + "\\1.";
  const std::string p2 = "@" + std::to_string(m->ModuleIndex) + "\\2.";
  EXPECT_GT(MainIndex(p1 + "a"), 0);
  EXPECT_GT(MainIndex(p1 + "b"), 0);
  EXPECT_GT(MainIndex(p2 + "b"), 0);
  EXPECT_NEAR(static_cast<double>(Value("y1")), 6, 1e-12);
  EXPECT_NEAR(static_cast<double>(Value("y2")), 12, 1e-12);
  EXPECT_NEAR(static_cast<double>(Value(p2 + "a")), 6, 1e-12);
  std::int32_t copies1 = 0, copies2 = 0, bound = 0;
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the instance's prefix. The unit has three equations, hence three copies for
    // each call.
    if (e->Text.rfind("@" + std::to_string(m->ModuleIndex) + "\\1: ", 0) == 0) ++copies1;
    if (e->Text.rfind("@" + std::to_string(m->ModuleIndex) + "\\2: ", 0) == 0) ++copies2;
    // An equation that stands for an inline call carries the unit's index with a minus sign; the
    // copied body equations are recognised by their text instead.
    if (e->CalledModule == -m->ModuleIndex) ++bound;
  }
  EXPECT_EQ(copies1, 3);
  EXPECT_EQ(copies2, 3);
  EXPECT_EQ(bound, 2);  // the last binding equation of each call stands for the CALL
  ASSERT_TRUE(m->CallResults);
  EXPECT_EQ(m->CallResults->size(), 2u);
}

TEST_F(Modules, VariablesUnusedInThisCompileGetNoInstance) {
  const std::string first = Lines({"MODULE M(a : b)", "  b = 2*a + old", "  old = 0", "END", "CALL M(1 : y)"});
  ASSERT_EQ(Solve(first), 0) << OpenProblemRecords.LastReported.Text;
  const std::string prefix = "@" + std::to_string(Unit("M")->ModuleIndex) + "\\1.";
  EXPECT_GT(MainIndex(prefix + "old"), 0);
  // The model is dropped and set up anew, so that the two compiles that follow start from an empty
  // state and share only what the first of them leaves.
  ReleaseProblemModel();
  SetUp();
  ASSERT_EQ(Solve(first), 0);
  // The unit keeps its variable table across compiles; a variable no equation uses any more stays out.
  ASSERT_EQ(Solve(Lines({"MODULE M(a : b)", "  b = 2*a", "END", "CALL M(1 : y)"})), 0) << OpenProblemRecords.LastReported.Text;
  const TModuleRecord* m = Unit("M");
  bool hasOld = false;
  // The unit's own table is searched by name, because the point is that old is still listed there
  // even though the new text does not mention it.
  for (std::int32_t k = 1; k <= m->VariableCount; ++k) hasOld = hasOld || m->Variable(k)->Name == "old";
  EXPECT_TRUE(hasOld);
  const std::int32_t old = MainIndex(prefix + "old");
  // The main table may still hold the instance's name from the earlier compile, but then it must
  // not count as an unknown, or the system would have one unknown too many. Index 0 is tested
  // first so that it is not used to fetch a variable.
  EXPECT_TRUE(old == 0 || MainModule->Variable(old)->UnknownNo == 0);
}

TEST_F(Modules, GuessAndLimitsAreInherited) {
  // The instance of an input takes the actual's guess and the narrower of the two ranges.
  neighbours_->Editor.SetText(Lines({"MODULE M(a : b)", "  b = a^2", "END", "CALL M(x : 4)"}));
  TCompileRequest check;
  check.Mode = commands::ProgramRunMode();
  check.CheckOnly = true;
  // This compile only checks the text. It creates the variables, so that guesses and limits can be
  // put on them before the solve.
  CompileProgram(OpenProblemRecords, check);
  TModuleRecord* m = Unit("M");
  ASSERT_NE(m, nullptr);
  const std::int32_t x = MainIndex("x");
  ASSERT_GT(x, 0);
  TVariableInfo* a = m->Variable(m->ParameterVariables[1]);
  a->Lower = 0;
  a->Upper = 100;
  TVariableInfo* vx = MainModule->Variable(x);
  vx->Guess = 3;
  vx->Lower = -5;
  vx->Upper = 10;
  // There is no SetUp before this solve, because it would start the model afresh and the limits
  // just entered have to reach this compile. The ranges 0 to 100 and -5 to 10 meet in 0 to 10, and
  // the guess 3 comes from x. Of the roots 2 and -2 of a^2 = 4 only 2 lies inside.
  ASSERT_EQ(Solve(Lines({"MODULE M(a : b)", "  b = a^2", "END", "CALL M(x : 4)"})), 0) << OpenProblemRecords.LastReported.Text;
  const TVariableInfo* inst = MainModule->Variable(MainIndex("@" + std::to_string(m->ModuleIndex) + "\\1.a"));
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->Guess, 3);
  EXPECT_EQ(inst->Lower, 0);
  EXPECT_EQ(inst->Upper, 10);
  EXPECT_NEAR(static_cast<double>(Value("x")), 2, 1e-9);  // the positive root, from the limits
}

TEST_F(Modules, InlineCallErrors) {
  struct Case {
    std::string text;
    std::int32_t error;
  };
  // In order: three arguments for two parameters, a comma where the header has a colon, one output
  // too many, a unit that calls itself, and a unit that does not exist.
  const Case cases[] = {
      {Doubler + "CALL M(1, 2, 3)\r\n", msg::NumberArgumentsCallStatement},
      {Lines({"MODULE N(a : b)", "  b = a", "END", "CALL N(1, y)"}), msg::ColonSeparatingInputsOutputsUsed},
      {Lines({"MODULE N(a : b)", "  b = a", "END", "CALL N(1 : y, z)"}), msg::NumberArgumentsCallStatement},
      {Lines({"MODULE N(a : b)", "  CALL N(a : b)", "END"}), msg::RecursionNotSupportedFunctions},
      {Lines({"CALL Nowhere(1 : y)"}), msg::MissingUserFunctionImproper},
  };
  for (const Case& c : cases) {
    SetUp();
    Solve(c.text);
    EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, c.error) << c.text;
  }
  SetUp();
  // Complex mode is a program-wide preference, so it is set back below. The check in between is an
  // EXPECT, which carries on after a failure, so the reset is still reached.
  Preferences.SetComplexMode(true);
  Solve(Lines({"MODULE N(a : b)", "  b = a", "END", "CALL N(1 : y)"}));
  EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, msg::CurrentImplementationNotAllow);
  Preferences.SetComplexMode(false);
}

// A call in an equation gives the unit's inputs and then the number of the output it returns: a call
// that leaves the number out or names no output is the user's mistake, reported with the call.
TEST_F(Modules, EquationCallsOfASubprogramWithAWrongOutputNumber) {
  const std::string unit = Lines({"SUBPROGRAM S(a: b)", "  b = 2*a", "END", "CALL S(1: r)", ""});
  struct Case {
    std::string equation;
    std::int32_t error;
    std::string call;
  };
  // S has one input and one output, so a right call has two arguments and the second must be
  // exactly 1. A number written in the call can be quoted in the message; where the output number
  // is a variable, the call is shown as S(...).
  const Case cases[] = {
      {"z2 = S(4, 2)", msg::CallAsksOutputOutput, "S(4,2)"},
      {"z = S(9)", msg::CallGivesArgumentTakes, "S(9)"},
      {"z = S(9, 0)", msg::CallAsksOutputOutput, "S(9,0)"},
      {"z = S(9, 1, 2)", msg::CallGivesArgumentTakes, "S(9,1,2)"},
      {"z = S(9, 1.5)", msg::CallAsksOutputOutput, "S(9,1.5)"},
      {"z = S(9, k)\r\nk = 2", msg::CallAsksOutputOutput, "S(...)"},
      // an output number given by a variable is refused at run time as a written 1.5 is, not rounded
      {"z = S(9, k)\r\nk = 0.6", msg::CallAsksOutputOutput, "The call S(...) asks for output 0.6 of Subprogram S"},
      {"z = S(9, k)\r\nk = 1.4", msg::CallAsksOutputOutput, "The call S(...) asks for output 1.4 of Subprogram S"},
      {"z = S(9, k)\r\nk = 1.5", msg::CallAsksOutputOutput, "The call S(...) asks for output 1.5 of Subprogram S"},
  };
  for (const Case& c : cases) {
    SetUp();
    Solve(unit + c.equation);
    EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, c.error) << c.equation;
    EXPECT_NE(OpenProblemRecords.LastReported.Text.find(c.call), std::string::npos)
        << c.equation << ": " << OpenProblemRecords.LastReported.Text;
    EXPECT_NE(OpenProblemRecords.LastReported.Text.find("Subprogram S"), std::string::npos) << c.equation;
  }
  // The output number may also be computed, as long as it comes out as exactly 1: 2/2 is accepted.
  // Each form gives 2 * 9 = 18.
  for (const char* whole : {"z = S(9, 1)", "z = S(9, k)\r\nk = 1", "z = S(9, k)\r\nk = 2/2"}) {
    SetUp();
    ASSERT_EQ(Solve(unit + whole), 0) << whole << ": " << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(Value("z"), 18) << whole;
  }
}

// The same calls of a SUBPROGRAM that no CALL statement calls (or only one after the equation): the
// count and the output number are named as above, where "Function Twice is not defined" was said, and a
// right call solves whatever the order of the lines.
TEST_F(Modules, EquationCallsOfASubprogramThatNoCallStatementCalled) {
  const std::string unit = Lines({"SUBPROGRAM Twice(a: b)", "  b = 2*a", "END", ""});
  struct Case {
    std::string equation;
    std::int32_t error;
    std::string text;
  };
  // The last text does contain a CALL, but after the faulty equation; the message must still be
  // about the equation's argument count.
  const Case cases[] = {
      {"z = Twice(1, 2, 3)", msg::CallGivesArgumentTakes,
       "The call Twice(1,2,3) gives 3 argument(s): Subprogram Twice takes its 1 input(s) and then the number of the "
       "output that the call returns."},
      {"z = Twice(1)", msg::CallGivesArgumentTakes, "The call Twice(1) gives 1 argument(s)"},
      {"z = Twice(1, 2)", msg::CallAsksOutputOutput,
       "The call Twice(1,2) asks for output 2 of Subprogram Twice, which has 1 output(s)"},
      {"z = Twice(1, 2, 3)\r\nCALL Twice(1: r)", msg::CallGivesArgumentTakes, "The call Twice(1,2,3) gives 3 argument(s)"},
  };
  for (const Case& c : cases) {
    SetUp();
    Solve(unit + c.equation);
    EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, c.error) << c.equation;
    EXPECT_NE(OpenProblemRecords.LastReported.Text.find(c.text), std::string::npos)
        << c.equation << ": " << OpenProblemRecords.LastReported.Text;
  }
  // The CALL works with the input 5 and the equation with 3, so z = 6 in each order also shows
  // that the result of one call is not handed to the other.
  for (const std::string& lines : {std::string("z = Twice(3, 1)"), std::string("z = Twice(3, 1)\r\nCALL Twice(5: r)"),
                                   std::string("CALL Twice(5: r)\r\nz = Twice(3, 1)")}) {
    SetUp();
    ASSERT_EQ(Solve(unit + lines), 0) << lines << ": " << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(Value("z"), 6) << lines;
  }
}

TEST_F(Modules, PropertyObjectsAreCopiedPerInstance) {
  const std::string text = Lines({"MODULE Hm(T : h)", "  h = enthalpy(Air, T=T)", "END", "CALL Hm(300 : h1)",
                                  "CALL Hm(400 : h2)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  // The enthalpy of air rises with temperature, so the larger second value shows that each copy is
  // evaluated at its own T.
  EXPECT_GT(Value("h2"), Value("h1"));
  std::set<const TPropertyObject*> objects;
  // Inserting an address that is already in the set reports false, so an object shared by two
  // equations fails here. One property call in each of the two instances gives two objects.
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    for (const TPropertyObject* o = e->PropertyObjects; o != nullptr; o = o->Next) EXPECT_TRUE(objects.insert(o).second);
  EXPECT_EQ(objects.size(), 2u);
  // Compiling again frees the copies and makes new ones.
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
}

// ---- Run-time calls ---------------------------------------------------------------------------------

TEST_F(Modules, SubprogramCalledTwiceWithTheSameInputsIsSolvedOnce) {
  // The input 9 gives b = 3 and c = 4. The second CALL has the same input and can take over the
  // saved outputs, so the unit's counter stays at 1.
  const std::string text = Lines({"SUBPROGRAM S(a : b, c)", "  b^2 = a", "  c = b + 1", "END", "CALL S(9 : y, z)",
                                  "CALL S(9 : y2, z2)"});
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("y")), 3, 1e-6);
  EXPECT_NEAR(static_cast<double>(Value("z")), 4, 1e-6);
  EXPECT_NEAR(static_cast<double>(Value("z2")), 4, 1e-6);
  TModuleRecord* s = Unit("S");
  EXPECT_EQ(s->CallCount, 1);
  EXPECT_EQ(s->ParameterValues[1], 9);
  // A compile sets the saved values back: the unit is solved again.
  ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
  // The pointer was fetched before the second compile and is still used, so the test relies on the
  // unit's record being kept when the same text is compiled again.
  EXPECT_EQ(s->CallCount, 1);
  EXPECT_NEAR(static_cast<double>(Value("z2")), 4, 1e-6);
}

TEST_F(Modules, SubprogramInsideAFunctionWorksAndAModuleGives249) {
  // The function passes 3 to the unit and adds 1 to its output: 3 * 3 + 1 = 10. A SUBPROGRAM can
  // be solved while the function runs, whereas a MODULE works by merging its equations into the
  // main program.
  const std::string sub = Lines({"SUBPROGRAM Sq(a : b)", "  b = a*a", "END", "FUNCTION f(x)", "  CALL Sq(x : y)",
                                 "  f := y + 1", "END", "z = f(3)"});
  ASSERT_EQ(Solve(sub), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("z")), 10, 1e-9);
  SetUp();
  const std::string mod = Lines({"MODULE Sq(a : b)", "  b = a*a", "END", "FUNCTION f(x)", "  CALL Sq(x : y)",
                                 "  f := y + 1", "END", "z = f(3)"});
  EXPECT_EQ(Solve(mod), msg::FunctionProcedureCannotCall);
}

// A progress dialog that notes the unit each of its redraws names.
std::set<std::string> g_unitsDrawn;
class TUnitNotingDialog : public TProgressDlg {
 public:
  // Runs in place of the normal repaint and does not call it. The names go into a set, so repeated
  // redraws for one unit leave a single entry.
  void RepaintLabels() override { g_unitsDrawn.insert(SubProgramText); }
};

TEST_F(Modules, AUnitSolvedInsideAnIntegrationLeavesTheProgressDialogToTheStepping) {
  // The unit's output is known when it is compiled, so its solve has no block: outside an integration
  // that solve redraws the dialog with the unit's name; inside one, at every step, the stepping keeps
  // the dialog to itself.
  const std::string unit = Lines({"SUBPROGRAM S(a : b)", "  b = 5", "END"});
  // In the first text the unit is called once, outside any integration. In the second its output d
  // enters the derivative, so the call belongs to an integration from 0 to 1 in steps of 0.25.
  const struct {
    const char* main;
    bool unitDraws;
  } cases[] = {
      {"CALL S(x : y)\r\nx = 3\r\nz = y", true},
      {"CALL S(h : d)\r\ndhdt = -0.1*sqrt(h)*d\r\nh = 1 + Integral(dhdt, t, 0, 1, 0.25)", false},
  };
  SetProgressDlgFactory([]() -> std::unique_ptr<TProgressDlg> { return std::make_unique<TUnitNotingDialog>(); });
  // The destructor removes the factory however the test is left, including the early return of a
  // failed ASSERT in the loop. Otherwise later tests would go on getting this dialog.
  struct TFactoryReset {
    ~TFactoryReset() { SetProgressDlgFactory(nullptr); }
  } reset;
  headless_->advancePerRead = 1000;  // every redraw gets past the rate limit
  // The scripted clock jumps ahead at every reading, so the limit on elapsed time is raised to
  // keep it from ending the solve early.
  StopCriteria.MaxElapsedTime = 1E9L;
  for (const auto& c : cases) {
    g_unitsDrawn.clear();
    ASSERT_EQ(Solve(unit + c.main), 0) << c.main << " " << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(g_unitsDrawn.count("S"), c.unitDraws ? 1U : 0U) << c.main;
  }
}

}  // namespace
}  // namespace qor
