/*
 * Exercises the path from program text to equation records: stripping blanks, rewriting signs and
 * special forms, reporting syntax errors, assigning constants at compile time, and reusing records
 * from one compile to the next. Most tests pass a whole program to Compile, which returns an error
 * number with 0 for success, and then inspect the records and variables it leaves behind. Tests
 * that call the preparation or assignment step directly enter MainModule first. The steps
 * communicate through shared globals such as MainModule, ErrorNumber and MessageParams, so a value
 * left by one call is visible to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/constants_list.h"
#include "commands/program_mode.h"
#include "compiler/equation_records.h"
#include "compiler_fixture.h"
#include "core/message_ids.h"
#include "properties/substance_factory.h"
#include "core/property_object.h"

namespace qor {
namespace {

using EquationRecords = CompilerTest;

// Identity is tested by comparing record addresses across compiles. The attached property object
// shows that a reused record also keeps its run-time state, while a retranslated statement starts
// with none.
TEST_F(EquationRecords, AnUnchangedEquationReusesItsRecord) {
  const std::string text = "y = x + 1\r\nz = y * 2\r\nx = 3";
  ASSERT_EQ(Compile(text), 0);
  TEquationRecord* first = Equation(0);
  TEquationRecord* second = Equation(1);
  // release() gives up the smart pointer's ownership, so from here the object is reached through
  // the raw pointer stored in the record.
  TPropertyObject* object = CreateSubstanceObject(0).release();
  ASSERT_NE(object, nullptr);
  first->PropertyObjects = object;

  ASSERT_EQ(Compile(text), 0);
  EXPECT_EQ(Equation(0), first);
  EXPECT_EQ(Equation(1), second);
  EXPECT_EQ(Equation(0)->PropertyObjects, object);
  // x = 3 has a record but is solved during compilation, so three statements leave two equations,
  // for the unknowns y and z.
  EXPECT_EQ(MainModule->EquationCount, 2);
  EXPECT_EQ(MainModule->UnknownCount, 2);  // x was set at compile time again
  EXPECT_EQ(Var("x")->UnknownNo, -1);

  // One character changed, also only its case, translates the statement afresh.
  ASSERT_EQ(Compile("y = X + 1\r\nz = y * 2\r\nx = 3"), 0);
  EXPECT_NE(Equation(0), first);
  EXPECT_EQ(Equation(0)->PropertyObjects, nullptr);
  EXPECT_EQ(Equation(1), second);
}

// The same text occurs twice, so matching must also hand out duplicates in order: the earlier a =
// b + 1 gets the earlier record and the later one gets the later record, although both have moved
// down a line.
TEST_F(EquationRecords, ReuseFollowsTheTextNotThePlace) {
  ASSERT_EQ(Compile("a = b + 1\r\nb = c * 2\r\na = b + 1"), 0);
  TEquationRecord* first = Equation(0);
  TEquationRecord* third = Equation(2);
  ASSERT_EQ(Compile("b = c * 2\r\na = b + 1\r\nd = 4\r\na = b + 1"), 0);
  EXPECT_EQ(Equation(1), first);
  EXPECT_EQ(Equation(3), third);
  EXPECT_EQ(Equation(1)->Line, 2);
  // TextStart is a zero-based offset into the program: the 9 characters of b = c * 2 plus the two
  // of the line break make 11.
  EXPECT_EQ(Equation(1)->TextStart, 11);
}

// Only a plain constant, optionally signed, is assigned while compiling. 2*3 is an expression, so
// v stays an unknown and its equation is the only one counted.
TEST_F(EquationRecords, AConstantIsAssignedAtCompileTime) {
  ASSERT_EQ(Compile("x = 5\r\nw = -5\r\nv = 2*3\r\ns$ = 'abc'"), 0);
  const TVariableInfo* x = Var("x");
  EXPECT_EQ(x->Value, 5);
  EXPECT_EQ(x->UnknownNo, -1);
  EXPECT_EQ(Equation(0)->SolvedAtCompile, 1);
  EXPECT_EQ(Equation(0)->BlockNo, SolvedAtCompileBlock);
  EXPECT_EQ(Equation(0)->Residual, 0);
  EXPECT_EQ(Var("w")->Value, -5);
  EXPECT_EQ(Var("v")->UnknownNo, 1);
  EXPECT_EQ(Equation(2)->SolvedAtCompile, 0);
  // A string variable keeps a handle in its numeric Value, and the text has to be fetched through
  // GetStringValue.
  EXPECT_EQ(GetStringValue(static_cast<long>(Var("s$")->Value)), "abc");
  EXPECT_EQ(MainModule->EquationCount, 1);
  EXPECT_EQ(MainModule->UnknownCount, 1);

  // A second assignment is refused with the variable's name as message parameter, and the first
  // value survives.
  EXPECT_EQ(Compile("x = 5\r\nx = 6"), 310);
  EXPECT_EQ(MessageParams[1], "x");
  EXPECT_EQ(Var("x")->Value, 5);
}

TEST_F(EquationRecords, AVariableSetToANamedConstantTakesItsUnits) {
  TConstantRecord r;
  r.Name = "R#";
  r.Value = {8.314L, 1.986L};
  r.Units = {"kJ/kmol-K", "Btu/lbmol-R"};
  ConstantsList = {r};
  // The lookup of a constant ignores case, since r# finds R#. Units pass on only when the constant
  // stands alone; the product 2*R# leaves m without any.
  ASSERT_EQ(Compile("gas = r#\r\nm = 2*R#"), 0);
  EXPECT_EQ(Postfix(0), (std::vector<std::string>{"gas", "const 0", "="}));
  EXPECT_EQ(Var("gas")->Units, "kJ/kmol-K");
  EXPECT_EQ(Var("m")->Units, "");
  // ConstantsList is global, so the entry must be removed or it would be visible to later tests.
  ConstantsList.clear();
}

TEST_F(EquationRecords, LimitsFollowTheirVariablesWhenAssigned) {
  ASSERT_EQ(Compile("lo = 2\r\nx = 5"), 0);
  TVariableInfo* x = Var("x");
  // LowerVar holds the index of the variable that supplies the limit, not the limit itself; the
  // next compile copies that variable's value, 2, into Lower.
  x->LowerVar = static_cast<std::int16_t>(LookupVariable(*MainModule, "lo"));
  ASSERT_EQ(Compile("lo = 2\r\nx = 5"), 0);
  EXPECT_EQ(x->Lower, 2);
}

// An implicit check is asked for by the command that compiles; it holds for that compile only.
TEST_F(EquationRecords, AnImplicitCheckIsPartOfTheRequestAndEndsWithItsCompile) {
  struct TCase {
    const char* what;
    bool implicitCheck;
    bool quickCheck;  // through CheckIfNeeded(update false) instead of CompileProgram
  } cases[] = {{"a check", false, false},
               {"an implicit check", true, false},
               {"a quick check is always implicit", false, true}};
  const std::string text = "PROCEDURE p(a : b)\r\n  b := 2*a\r\nEND\r\nlo = 2\r\nx = 5\r\nCALL p(x : y)";
  for (const TCase& c : cases) {
    // Each case starts from an empty model and an empty reuse pool, so neither records nor limits
    // come from the previous case.
    ReleaseProblemModel();
    OpenProblemRecords.ReusableEquations.Clear();
    CreateMainProgramRecord();
    ASSERT_EQ(Compile(text), 0) << c.what;
    TVariableInfo* x = Var("x");
    x->LowerVar = static_cast<std::int16_t>(LookupVariable(*MainModule, "lo"));
    // Minus infinity serves as a marker: it survives an implicit check and is replaced by 2, the
    // value of lo, in an ordinary one.
    x->Lower = -Infinity;
    ClearCompiledEquations();  // every statement is translated afresh
    neighbours_->Editor.SetText(text);
    TCompileRequest request;
    request.Mode = commands::ProgramRunMode();
    request.ImplicitCheck = c.implicitCheck;
    if (c.quickCheck) {
      EquationsChecked = false;
      CheckIfNeeded(OpenProblemRecords, false, request);
    } else {
      request.CheckOnly = true;
      CompileProgram(OpenProblemRecords, request);
    }
    ASSERT_EQ(ErrorNumber, 0) << c.what;
    const bool implicit = c.implicitCheck || c.quickCheck;
    // the limit of a variable assigned at compile time is left as it is
    EXPECT_EQ(Var("x")->Lower, implicit ? -Infinity : 2) << c.what;
    // a routine statement translated afresh marks its routine for recompiling
    ASSERT_NE(RoutineTable[1], nullptr) << c.what;
    EXPECT_EQ(RoutineTable[1]->NeedsRecompile, implicit ? 1 : 0) << c.what;

    // The next compile asks for itself: the check mode of this one does not carry over.
    ClearCompiledEquations();
    ASSERT_EQ(Compile(text), 0) << c.what;
    EXPECT_EQ(Var("x")->Lower, 2) << c.what;
    EXPECT_EQ(RoutineTable[1]->NeedsRecompile, 0) << c.what;
  }
}

// Calls the assignment step by itself, because a full compile would reset the integration slots
// that the test has to fill in.
TEST_F(EquationRecords, AnIntegrationVariableCannotBeSet) {
  ASSERT_EQ(Compile("t = 1"), 0);
  MainModule->IntegrationSlots[1].VarIndex = LookupVariable(*MainModule, "t");
  // The driver resets the slot count at each compile; set it where the translator reads it.
  EnterUnit(compile_, MainModule);
  MainModule->IntegrationCount = 1;
  ErrorNumber = 0;
  // The compile above already assigned t, so its unknown number is put back to 0 to let the
  // assignment be attempted again.
  Var("t")->UnknownNo = 0;
  TCompileState state(OpenProblemRecords);
  state.CurrentEquation = Equation(0);
  CompileTimeAssignment(state);
  EXPECT_EQ(ErrorNumber, msg::UsedIntegrationVariableCannot);
  EXPECT_EQ(MessageParams[1], "t");
}

// Where a text breaks several rules, the expected number also fixes the order of the checks. In
// x=a--b=c the double minus becomes a plus first, and the second equal sign then gives 13. In
// x=a)+(b the parentheses balance by count, so the error is 3 for the pairing and not 1.
TEST_F(EquationRecords, SyntaxErrorsOfEquations) {
  const struct {
    const char* text;
    std::int32_t error;
  } cases[] = {{"a b = 3", 9},      {"x = (a+b", 1},    {"(a+b", 1},       {"x=3=y", 13},      {"x = y[2", 76},
               {"x + y", 12},       {"x=", 3},          {"x=*y", 3},       {"x=()", 3},        {"x=f(a,)", 3},
               {"x=a)+(b", 3},      {"x+=y", 3},        {"IF x > 1 THEN y = 2", 244},          {"x = 'abc", 343},
               {"x = 'abc'", 245},  {"s$ = 3", 246},    {"s$ = t$ + 'a'", 245},                {"x=a:b", 85},
               {"2 = x + y + 'a'", 245},
               // Each forbidden pair of characters, and their harmless neighbours.
               {"x=y^+2", 3},       {"x=/y", 3},        {"x=(a)(b)", 3},   {"x=f(a^)", 3},     {"x=f(a*)", 3},
               {"x=f(a/)", 3},      {"x=f(a+)", 3},     {"x=f(a-)", 3},    {"x=max(a,,b)", 3}, {"x=max(a,:b)", 3},
               {"x=y*", 3},         {"x=(a)*(b)-y^(-2)+max(a,(b))/2", 0},
               // A forbidden pair is reported before a second equal sign; the parentheses and equal
               // signs are counted in the text with its sign pairs replaced.
               {"x=1=(a^)", 3},     {"x=(--a", 1},      {"x=a--b=c", 13},  {"x=a,b", 3},       {"x[1]=a]", 3}};
  for (const auto& c : cases) EXPECT_EQ(Compile(c.text), c.error) << c.text;
}

TEST_F(EquationRecords, AnErrorDiscardsTheStatementsText) {
  EXPECT_EQ(Compile("y = 1\r\nx = (a+b"), 1);
  // The failed record keeps no text, so the next compile translates it again.
  ASSERT_NE(Equation(1), nullptr);
  EXPECT_TRUE(Equation(1)->Text.empty());
  EXPECT_EQ(Equation(0)->Text, "y=1");
}

// Both sides come out in parentheses, followed by the end mark. A leading minus becomes NegateChar
// so that it differs from subtraction, and a leading plus disappears: x=+a+-b first loses its
// plus, then +- collapses to a minus, giving a-b. The minus of an exponent as in 1e-3 and anything
// inside quotes stay untouched.
TEST_F(EquationRecords, TextPreparation) {
  EnterUnit(compile_, MainModule);
  const std::string end(1, EndMarkChar);
  const std::string neg(1, NegateChar);
  const struct {
    const char* text;
    std::string prepared;
  } cases[] = {{"x=2**3", "(x)=(2^3)" + end},
               {"x=a--b", "(x)=(a+b)" + end},
               {"x=+a+-b", "(x)=(a-b)" + end},
               {"-x=a", "(" + neg + "x)=(a)" + end},
               {"x=-a", "(x)=(" + neg + "a)" + end},
               {"x=a*(-b)", "(x)=(a*(" + neg + "b))" + end},
               {"x=a*-b", "(x)=(a*" + neg + "b)" + end},
               {"x=a^-b/+c", "(x)=(a^" + neg + "b/c)" + end},
               {"x=1e-3+a", "(x)=(1e-3+a)" + end},
               {"x=f(+a,-b)", "(x)=(f(a," + neg + "b))" + end},
               {"s$=CONCAT$('','a b')", "(s$)=(CONCAT$('','a b'))" + end}};
  for (const auto& c : cases) {
    std::string text = c.text;
    PrepareEquationText(text, 255, compile_);
    EXPECT_EQ(ErrorNumber, 0) << c.text;
    EXPECT_EQ(text, c.prepared) << c.text;
  }
}

// The polar sign binds tighter than multiplication, so 2*r<(a+b) takes only r as the magnitude.
// For an imaginary part of 3, Imag(x) is 3i, and multiplying by -i gives the real number 3. A
// suffix is rewritten only on the right side and only when it ends the name.
TEST_F(EquationRecords, ComplexModeRewritesPolarFormsAndPartSuffixes) {
  EnterUnit(compile_, MainModule);
  MainModule->ComplexMode = 1;
  const std::string end(1, EndMarkChar);
  const struct {
    const char* text;
    std::string prepared;
  } cases[] = {{"z=3<45", "(z)=(PolarToRect(3,45))" + end},
               {"z=2*r<(a+b)", "(z)=(2*PolarToRect(r,(a+b)))" + end},
               {"y=x_R+1", "(y)=(Real(x)+1)" + end},
               // the real number the imaginary part holds, not imag's value 0 + Im(x) i
               {"y=x_i*2", "(y)=(Real(" + std::string(1, NegateChar) + "i*Imag(x))*2)" + end},
               {"x_R=2", "(x_R)=(2)" + end},
               {"y=x_Rate", "(y)=(x_Rate)" + end}};
  for (const auto& c : cases) {
    std::string text = c.text;
    PrepareEquationText(text, 255, compile_);
    EXPECT_EQ(ErrorNumber, 0) << c.text;
    EXPECT_EQ(text, c.prepared) << c.text;
  }
}

TEST_F(EquationRecords, BlanksGoNextToDelimitersAndStayInQuotes) {
  const struct {
    const char* text;
    const char* stripped;
    std::int32_t error;
  } cases[] = {{"x = a + b", "x=a+b", 0},
               {"  x = 1", "x=1", 0},
               {"s$ = 'a  b'", "s$='a  b'", 0},
               {"x = a b", "x=a", 9},
               {"x = f( a , b ) ", "x=f(a,b)", 0},
               {"x = a  +  b", "x=a+b", 0},
               {"x = a  b", "", 9},
               {"IF a b = 1", "", 244},
               {"x=f(a,b)", "x=f(a,b)", 0},
               {"h[1] = Enthalpy(R134a, T=TT[1], P=P0) ", "h[1]=Enthalpy(R134a,T=TT[1],P=P0)", 0},
               {" x= 2 ", "x=2", 0}};
  for (const auto& c : cases) {
    // Both values must be reset for every row: an error would carry over to the next one, and
    // leading blanks advance the position.
    ErrorNumber = 0;
    compile_.StatementPosition = 10;
    std::string text = c.text;
    StripEquationBlanks(text, 255, compile_);
    EXPECT_EQ(ErrorNumber, c.error) << c.text;
    // After an error the text is not compared, so the stripped column of those rows has no effect.
    if (c.error == 0) {
      EXPECT_EQ(text, c.stripped) << c.text;
    }
  }
  std::string leading = "  x = 1";
  compile_.StatementPosition = 10;
  ErrorNumber = 0;
  StripEquationBlanks(leading, 255, compile_);
  // Two leading blanks were removed, so the position moves from 10 to 12 and still points at the
  // statement's first character.
  EXPECT_EQ(compile_.StatementPosition, 12);
}

}  // namespace
}  // namespace qor
