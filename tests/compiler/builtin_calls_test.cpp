/*
 * Compiles short programs that call built-in functions and checks the postfix code, the records
 * kept with each equation, or the message number with its parameters and help context. Most tests
 * go through Compile, which runs the whole program compiler, and then read the result from the
 * main module's equations. Calls inside a FUNCTION or MODULE, prepared texts and limit expressions
 * are handed straight to the translator with the fixture's own compile state. Messages, string
 * ids, separators and settings are program-wide, so a test that changes one in the middle puts it
 * back before a later step relies on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "call_fixture.h"
#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "core/unit_expressions.h"

namespace qor {
namespace {

using BuiltinCalls = CallTest;

// The factor of ConvertUnits for two unit texts.
Extended Factor(const std::string& from, const std::string& to) {
  // ConvertUnits delivers the factor through its third argument; the text it also fills is
  // dropped. Since the expected value comes from the same routine, a comparison with Factor shows
  // that a folded constant kept its digits, not that the conversion itself is right.
  Extended factor = 0;
  std::string text;
  ErrorNumber = 0;
  ConvertUnits(from, to, factor, text);
  return factor;
}

TEST_F(BuiltinCalls, CallsCompileToTheirTokenWithSubCodeAndCompletedArguments) {
  // In the expected code "#n" is a function token and "," closes an argument. Functions that share
  // a token differ by the number in front: max and SUM of a plain list both end in #233, with 2
  // and 4 as first operand. The 3 before that token is the number of values.
  const struct {
    const char* text;
    Items code;
  } cases[] = {
      {"y=sin(x)", {"y", "x", "#228", "="}},
      {"y=Bessel_J0(x)", {"y", "3", "x", ",", "#200", "="}},
      {"y=max(a,b,c)", {"y", "2", "a", ",", "b", ",", "c", ",", "3", ",", "#233", "="}},
      {"y=SUM(a,b,c)", {"y", "4", "a", ",", "b", ",", "c", ",", "3", ",", "#233", "="}},
      {"y=SUM(x[i],i=1,3)", {"y", "#195", "x[1]", "x[2]", "+", "x[3]", "+", "#197", "#197", ",", "="}},
      {"y=2*PRODUCT(x[k],k=1,2)", {"y", "2", "#196", "x[1]", "x[2]", "*", "#197", "#197", ",", "*", "="}},
      {"y=ARRAYELMT('X',2)", {"y", "1", "'X'", ",", "2", ",", "2", ",", "#234", "="}},
      {"y=UnitSystem('Eng')", {"y", "2", "#248", "="}},
      {"y=UnitSystem('kPa')", {"y", "7", "#248", "="}},
      {"y=UnitSystem('c')", {"y", "11", "#248", "="}},
      {"y=IntegralValue(t,'x')", {"y", "3", "t", ",", "2", ",", "#249", "="}},
      {"y=UncertaintyOf(x)", {"y", "6", "x", ",", "2", ",", "#249", "="}},
      {"y=ConvertTemp('C','F',100)",
       {"y", "2", std::to_string(StoreStringValue("C") + 20000), ",", std::to_string(StoreStringValue("F") + 20000),
        ",", "100", ",", "#250", "="}},
      {"y=Convert(u$,'m')",
       {"y", "9999", "u$", ",", std::to_string(StoreStringValue("m") + 20000), ",", "#201", "="}},
  };
  // Code returns an empty list when the compile fails, so a failure shows up as a mismatch with
  // its error number printed.
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.text), c.code) << c.text << " error " << ErrorNumber;
  }
}

// ERROR and WARNING belong to FUNCTION and PROCEDURE bodies; in an equation of the main program the
// token's bookkeeping entry would become the equation's value (x = WARNING(5) gave x = 20).
TEST_F(BuiltinCalls, ErrorAndWarningCompileInsideRoutinesOnly) {
  for (const char* text : {"y=ERROR('Too hot',T)", "y=WARNING(5)", "y=2*Warning('Careful')"}) {
    EXPECT_EQ(Compile(text), 171) << text;
  }
  // The function's own name is its first local and shows as "local 0"; T and s$, appended with
  // links 1 and 2, show as "local 1" and "local 2".
  TRoutineRecord& f = EnterFunction("f");
  AddLocal(f, "T", 1);
  AddLocal(f, "s$", 2);
  // ERROR starts with 1 and WARNING with 20, followed by the id of the message text. ERROR(T) has
  // no text and gets id 0; ERROR(s$) gets -1 (written "1 neg"), and the string variable takes the
  // place of the value.
  const struct {
    const char* text;
    Items code;
  } cases[] = {
      {"f:=ERROR('Too hot',T)", {"local 0", "1", Id("Too hot"), ",", "local 1", ",", "#198", "="}},
      {"f:=ERROR(T)", {"local 0", "1", "0", ",", "local 1", ",", "#198", "="}},
      {"f:=WARNING('Careful')", {"local 0", "20", Id("Careful"), ",", "#198", "="}},
      {"f:=ERROR(s$)", {"local 0", "1", "1", "neg", ",", "local 2", ",", "#198", "="}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Translate(c.text), 0) << c.text;
    EXPECT_EQ(Described(), c.code) << c.text;
  }
  for (const char* text : {"f:=ERROR(T,T)", "f:=ERROR('a','b')"}) {
    EXPECT_EQ(Translate(text), 312) << text;
    EXPECT_EQ(MessageParams[1], "error") << text;
    EXPECT_EQ(MessageParams[2], "1 or 2") << text;
  }
  // EnterFunction made routine 1 current in the fixture's compile state; 0 is the main program
  // again.
  compile_.CurrentRoutine = 0;
}

TEST_F(BuiltinCalls, BadCallsGiveTheirMessages) {
  const struct {
    const char* text;
    std::int32_t error;
    // An empty p1 or p2 means that the parameter is not compared, not that it must be empty.
    const char* p1;
    const char* p2;
    // 0 means that the help context is not compared.
    std::int32_t help;
  } cases[] = {
      {"y=sin(a,b)", 312, "sin", "1", 118},
      {"y=2*PI(3)", 3, "", "", 0},
      {"y=Bessel_J0()", 3, "", "", 0},
      {"y=PRODUCT(a,b)", 233, "PRODUCT", "", 116},
      {"y=SUM(x[i],i=3,1)", 235, "", "", 122},
      {"y=PRODUCT(x[i],i=3,1)", 235, "", "", 116},
      {"y=SUM(SUM(z[i,j],j=1,2),i=1,2)", 231, "SUM", "", 122},
      {"y=SUM(x[i],i=1,M)", 227, "SUM", "", 102},
      {"y=sum(x[i],i=1,3/0)", 4, "", "", 0},
      {"y=SUM(x[i],i=1,s$)", 245, "", "", 190},
      {"y=Convert('ft')", 303, "", "", 181},
      {"y=Convert('ft','m','s')", 303, "", "", 181},
      {"y=Convert('ft','kg')", 352, "", "", 0},
      {"y=ConvertTemp('C','F')", 497, "", "", 323},
      {"y=Integral(x^2,5)", 25, "", "", 107},
      {"y=Integral(x^2,x,1)", 311, "", "", 107},
      {"y=Integral(x^2,x,0,1,0.1,3)", 311, "", "", 107},
      {"y=UnitSystem(SI)", 181, "", "", 128},
      {"y=UnitSystem('XY')", 181, "", "", 128},
      {"y=UnitSystem('SI','K')", 312, "unitsystem", "1", 128},
      {"y=Lookup(1,2,3,4)", 164, "", "", 110},
      {"y=LookupCol(1)", 165, "", "", 111},
      {"y=LookupRow(1,2,3,4)", 166, "", "", 112},
      {"y=TableValue(2,3)", 312, "tablevalue", "3", 124},
      {"y=UncertaintyOf(x+1)", 3, "", "", 0},
      {"y=IntegralValue(t)", 312, "integralvalue", "2", 322},
      {"y=Interpolate('a','b')", 377, "Interpolate", "", 183},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compile(c.text), c.error) << c.text;
    if (*c.p1 != '\0') {
      EXPECT_EQ(MessageParams[1], c.p1) << c.text;
    }
    if (*c.p2 != '\0') {
      EXPECT_EQ(MessageParams[2], c.p2) << c.text;
    }
    if (c.help != 0) {
      EXPECT_EQ(LastHelp(), c.help) << c.text;
    }
  }
}

// The first text never closes its quote; in the second a K stands between the closing quote and
// the ")". Both go to the translator already prepared, without the steps CompileProgram takes
// before it.
TEST_F(BuiltinCalls, AQuoteMissingInUnitSystemIsMessage182) {
  EXPECT_EQ(TranslatePrepared("(x)=(UnitSystem('SI))"), 182);
  EXPECT_EQ(TranslatePrepared("(x)=(UnitSystem('SI'K))"), 182);
}

TEST_F(BuiltinCalls, MinMaxListsKeepOneGroupPerArgumentAndRangesExpand) {
  ASSERT_EQ(Compile("y=max(a,b,c)"), 0);
  // The list belongs to the equation record, so this pointer is good only until the next compile.
  const TArgumentList* list = Equation(0)->ArrayArguments.get();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Kind, ArgsExternalOrBuiltIn);
  EXPECT_EQ(list->GroupCount, 3);
  EXPECT_EQ(list->Count, 3);
  // Groups are numbered from 1.
  for (int g = 1; g <= 3; ++g) EXPECT_EQ(list->GroupSizes[static_cast<std::size_t>(g)], 1);

  // X[1..3] stands for three values in one group.
  EXPECT_EQ(Code("y=Average(X[1..3],b)"),
            (Items{"y", "3", "X[1]", "X[2]", "X[3]", ",", "b", ",", "4", ",", "#233", "="}));
  // Code has compiled a new program, so the list is fetched again. The range X[1..3] makes group 1
  // three values wide, which gives 2 groups but the count 4 in the code.
  list = Equation(0)->ArrayArguments.get();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GroupCount, 2);
  EXPECT_EQ(list->GroupSizes[1], 3);
  EXPECT_EQ(list->GroupSizes[2], 1);
  // A range that runs downwards is an error, not an empty group.
  EXPECT_EQ(Compile("y=max(X[3..1],b)"), 14);
}

// With N=5 the limits show the order of evaluation: N-1-1 is (5-1)-1 = 3, not 5-(1-1) = 5; N/2/2
// gives 1, not 5/(2/2) = 5; and -1+2 is 1, because the sign belongs to the first 1 alone.
TEST_F(BuiltinCalls, SumLimitsAreIntegerExpressionsOfKnownVariables) {
  const struct {
    const char* limits;
    Items terms;
  } cases[] = {
      {"i=1,N-1-1", {"x[1]", "x[2]", "+", "x[3]", "+"}},
      {"i=1,N/2/2", {"x[1]"}},
      {"i=-1+2,3", {"x[1]", "x[2]", "+", "x[3]", "+"}},
      {"i=N-3,(N+1)/2", {"x[2]", "x[3]", "+"}},
      {"i=2*N-9,N*1", {"x[1]", "x[2]", "+", "x[3]", "+", "x[4]", "+", "x[5]", "+"}},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("N=5\ny=SUM(x[i],") + c.limits + ")";
    // The terms are added from left to right, so n terms bring n-1 plus signs and a single term
    // brings none.
    Items expected{"y", "#195"};
    expected.insert(expected.end(), c.terms.begin(), c.terms.end());
    expected.insert(expected.end(), {"#197", "#197", ",", "="});
    // N=5 is equation 0, so the SUM is equation 1.
    EXPECT_EQ(Code(text, 1), expected) << c.limits << " error " << ErrorNumber;
  }
}

TEST_F(BuiltinCalls, AKnownSumLimitIsWrittenIntoTheStoredTextAndMarksTheEquation) {
  ASSERT_EQ(Compile("N=4\ny=SUM(x[i],i=1,N)+N"), 0);
  const TEquationRecord* e = Equation(1);
  // Both uses of N become 4 in the stored text and the "~" marks the equation. The sum record
  // still holds the limit as typed, and the code still refers to the variable N after the sum.
  EXPECT_EQ(e->Text, "~y=SUM(x[i],i=1,4)+4");
  ASSERT_NE(e->SumRecords, nullptr);
  EXPECT_EQ(e->SumRecords->IndexName, "i");
  EXPECT_EQ(e->SumRecords->Expression, "x[i]");
  EXPECT_EQ(e->SumRecords->LowText, "1");
  EXPECT_EQ(e->SumRecords->HighText, "N");
  EXPECT_EQ(Postfix(1), (Items{"y", "#195", "x[1]", "x[2]", "+", "x[3]", "+", "x[4]", "+", "#197", "#197", ",", "N",
                               "+", "="}));
  // Limits written as digits leave the text alone.
  ASSERT_EQ(Compile("y=SUM(x[i],i=1,2)"), 0);
  EXPECT_EQ(Equation(0)->Text, "y=SUM(x[i],i=1,2)");
}

TEST_F(BuiltinCalls, ASumIndexThatADuplicateLoopUsesIsRefused) {
  // The loop's index, in any letter case, and inside a nested loop.
  for (const char* text : {"DUPLICATE i=1,3\r\ny[i]=SUM(x[i],i=1,3)\r\nEND",
                           "DUPLICATE i=1,3\r\ny[i]=PRODUCT(x[I],I=1,3)\r\nEND",
                           "DUPLICATE i=1,2\r\nDUPLICATE j=1,2\r\nz[i,j]=SUM(x[i],i=1,3)\r\nEND\r\nEND"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Compile(text), 224);
    // The index is reported in upper case, whichever case the text used.
    EXPECT_EQ(MessageParams[1], "I");
    EXPECT_EQ(MessageParams[2], "I");
    EXPECT_EQ(MessageParams[3], std::string(text).find("PRODUCT") != std::string::npos ? "PRODUCT function" : "SUM function");
    EXPECT_EQ(LastHelp(), 102);
  }
  // Another index inside the loop, the words in a string constant, and the same index once the loop has
  // ended.
  EXPECT_EQ(Compile("DUPLICATE i=1,3\r\ny[i]=SUM(x[k],k=1,3)\r\nEND"), 0);
  // The SUM here is only text inside quotes, so its i does not clash with the loop's.
  EXPECT_EQ(Compile("DUPLICATE i=1,3\r\ns$[i]='SUM(x[i],i=1,3)'\r\nEND"), 0);
  EXPECT_EQ(Compile("DUPLICATE i=1,3\r\nx[i]=i\r\nEND\r\ny=SUM(x[i],i=1,3)"), 0);
}

TEST_F(BuiltinCalls, SumExpansionStaysWithinItsLimits) {
  // Too many terms.
  EXPECT_EQ(Compile("y=SUM(k,k=1,100001)"), 75);
  // A term that would not fit the working text.
  std::string many = "i";
  // The term has 40 i's and 39 plus signs. With 99999 put in for i it is 40*5+39 = 239 characters
  // long, with 100000 it is 40*6+39 = 279.
  for (int k = 0; k < 39; ++k) many += "+i";
  EXPECT_EQ(Compile("y=SUM(" + many + ",i=99999,100000)"), 42);
  // A thousand short terms pass: the length limit applies to a single term, not to the whole
  // expanded sum.
  EXPECT_EQ(Compile("y=SUM(k,k=1,1000)+1"), 0);
}

TEST_F(BuiltinCalls, ConvertFoldsKnownUnitsAndKeepsRunTimeOnes) {
  ASSERT_EQ(Compile("y=Convert('ft','m')"), 0);
  const TEquationRecord* e = Equation(0);
  // The three constants, counted from 1, are the factor and the ids of the two unit texts, each
  // raised by 20000.
  ASSERT_EQ(e->ConstantCount, 3);
  EXPECT_NEAR(static_cast<double>(e->Constants[1]), 0.3048, 1e-15);
  EXPECT_EQ(e->Constants[2], StoreStringValue("ft") + 20000);
  EXPECT_EQ(e->Constants[3], StoreStringValue("m") + 20000);

  // A factor with more digits than the short form keeps them all.
  ASSERT_EQ(Compile("y=Convert('Btu','kJ')"), 0);
  // Compared exactly, since a factor cut short on its way through the equation text would differ
  // in the last digits.
  EXPECT_EQ(Equation(0)->Constants[1], Factor("Btu", "kJ"));

  // A string variable known at compile time folds and marks the equation for the next compile.
  ASSERT_EQ(Compile("u$='ft'\ny=Convert(u$,'in')"), 0);
  EXPECT_NEAR(static_cast<double>(Equation(1)->Constants[1]), 12.0, 1e-15);
  EXPECT_EQ(Equation(1)->Constants[2], StoreStringValue("ft") + 20000);
  EXPECT_EQ(Equation(1)->Text.front(), '~');

  // With the decimal comma the folded factor is written the way the translator reads it back.
  DecimalSeparator = ',';
  // The comma is now the decimal sign, so the arguments need another separator, as in the calls
  // below.
  ArgumentSeparator = ';';
  ASSERT_EQ(Compile("y=Convert('Btu';'kJ')"), 0);
  EXPECT_EQ(Equation(0)->Constants[1], Factor("Btu", "kJ"));
  ASSERT_EQ(Compile("y=Convert('ft';'m')"), 0);
  EXPECT_EQ(Equation(0)->Constants[1], Factor("ft", "m"));
  // The next call separates its arguments with a comma again.
  DecimalSeparator = '.';
  ArgumentSeparator = ',';

  // The dollar sign alone is a unit.
  ASSERT_EQ(Compile("y=Convert($,$)"), 0);
  EXPECT_EQ(Equation(0)->Constants[1], 1);
}

TEST_F(BuiltinCalls, ConvertBetweenTemperatureLettersGivesTheNoteOncePerRun) {
  ASSERT_EQ(Compile("y=Convert('C','F')"), 0);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MessageTextOf(msg::NoteConvertFunctionConverts));
  EXPECT_EQ(headless_->boxes[0].helpContext, 323);
  EXPECT_EQ(Equation(0)->Constants[1], Factor("C", "F"));
  EXPECT_TRUE(ConvertTempNoted);
  // The flag is set by now, so a second temperature conversion adds no box and the count stays at
  // 1.
  ASSERT_EQ(Compile("y=Convert(K,R)"), 0);
  EXPECT_EQ(headless_->boxes.size(), 1u);
  // With the flag cleared, the lack of a new box shows that the units ft and m bring no note, not
  // that the flag held it back.
  ConvertTempNoted = false;
  ASSERT_EQ(Compile("y=Convert('ft','m')"), 0);
  EXPECT_TRUE(headless_->boxes.size() == 1u);
}

TEST_F(BuiltinCalls, IntegralWithLimitsTakesItsVariableOutOfTheUnknowns) {
  ASSERT_EQ(Compile("y=Integral(2*x,x,0,1)"), 0);
  const TEquationRecord* e = Equation(0);
  const std::int32_t x = LookupVariable(*MainModule, "X");
  // The operands after the integrand are the variable's index, a key, the limits 0 and 1, and 999
  // where the call gives no step.
  EXPECT_EQ(Postfix(0), (Items{"y", "1", "2", "x", "*", ",", std::to_string(x), ",", "88881", ",", "0", ",", "1",
                               ",", "999", ",", "#251", "="}));
  ASSERT_NE(e->IntegralTerms, nullptr);
  EXPECT_EQ(e->IntegralTerms->Key, layout::IntegralFirstKey);
  EXPECT_EQ(e->IntegralTerms->VarIndex, x);
  EXPECT_EQ(e->IntegralTerms->AutomaticStep, 1);
  EXPECT_EQ(e->IntegralTerms->TableBased, 0);
  EXPECT_EQ(Var("x")->UnknownNo, -3);
  EXPECT_EQ(e->Text.front(), '~');

  // A given step; a second call in the same equation gets the next key.
  ASSERT_EQ(Compile("y=Integral(x,x,0,1,0.1)+Integral(x^2,x,0,1,0.1)"), 0);
  e = Equation(0);
  ASSERT_NE(e->IntegralTerms, nullptr);
  ASSERT_NE(e->IntegralTerms->Next, nullptr);
  EXPECT_EQ(e->IntegralTerms->AutomaticStep, 0);
  EXPECT_EQ(e->IntegralTerms->Next->Key, layout::IntegralFirstKey + 1);
  // The first call stores 6 constants: the leading 1, the variable's index, the key, both limits
  // and the step, which is why 0.1 is constant 6. The second stores 7, as the exponent 2 is added.
  EXPECT_EQ(e->ConstantCount, 13);
  EXPECT_EQ(e->Constants[6], 0.1L);

  // An integration variable that an equation sets.
  EXPECT_EQ(Compile("x=3\ny=Integral(x,x,0,1)"), 612);
  EXPECT_EQ(MessageParams[1], "x");
  // At most nine calls in one equation.
  std::string nine = "y=Integral(x,x,0,1)";
  // One call plus eight more makes nine, the most that is accepted.
  for (int k = 0; k < 8; ++k) nine += "+Integral(x,x,0,1)";
  EXPECT_EQ(Compile(nine), 0);
  // substr(2) drops the "y=", so nine calls are kept and a tenth is added.
  EXPECT_EQ(Compile("y=1+" + nine.substr(2) + "+Integral(x,x,0,1)"), 24);
}

TEST_F(BuiltinCalls, IntegralSlotsTakeTheStepRules) {
  // A solver's slot assignment: every integration variable of the unit gets the next slot.
  SolverInterface().AssignIntegrationSlots = [](TModuleRecord& unit) {
    // Counting starts afresh on each run, so slots from an earlier compile are not counted again.
    unit.IntegrationCount = 0;
    for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
      for (TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get()) {
        // Calls over the same variable share one slot.
        bool found = false;
        for (std::int32_t s = 1; s <= unit.IntegrationCount; ++s)
          found = found || unit.IntegrationSlots[static_cast<std::size_t>(s)].VarIndex == t->VarIndex;
        // The count is raised before it is used as the index, so slots start at 1.
        if (!found) unit.IntegrationSlots[static_cast<std::size_t>(++unit.IntegrationCount)].VarIndex = t->VarIndex;
      }
  };
  // With a negative fixed fraction the automatic slot gets 0.01, half the maximum of 0.02; the
  // positive 0.05 set further down is taken as it is.
  IntegrationSettings.FixedStepFraction = -1;
  IntegrationSettings.MaxStepFraction = 0.02L;
  ASSERT_EQ(Compile("y=Integral(x,x,0,1)\nz=Integral(t,t,0,2,0.5)"), 0);
  const TIntegrationSlot& automatic = MainModule->IntegrationSlots[1];
  const TIntegrationSlot& given = MainModule->IntegrationSlots[2];
  EXPECT_EQ(Equation(0)->IntegralTerms->Slot, 1);
  EXPECT_EQ(Equation(1)->IntegralTerms->Slot, 2);
  EXPECT_EQ(automatic.FixedStep, 1);
  EXPECT_EQ(automatic.StepFraction, 0.01L);
  EXPECT_EQ(given.FixedStep, 0);
  // The step 0.5 from the call is not in the slot after the compile; Step holds -999.
  EXPECT_EQ(given.Step, -999);
  IntegrationSettings.FixedStepFraction = 0.05L;
  ASSERT_EQ(Compile("y=Integral(x,x,0,1)"), 0);
  EXPECT_EQ(MainModule->IntegrationSlots[1].StepFraction, 0.05L);
}

TEST_F(BuiltinCalls, IntegralOverTheParametricTable) {
  // Check mode accepts it without the Parametric window; a Solve does not.
  ASSERT_EQ(Compile("y=Integral(2*x,x)"), 0);
  EXPECT_EQ(Equation(0)->IntegralTerms->TableBased, 1);
  EXPECT_EQ(Equation(0)->IntegralTerms->TableColumn, 0);
  // The second argument false compiles as a Solve.
  EXPECT_EQ(Compile("y=Integral(2*x,x)", false), 71);
  EXPECT_EQ(LastHelp(), 107);

  ParametricTable("Table 1", {"a", "x"});
  ASSERT_EQ(Compile("y=Integral(2*x,x)"), 0);
  const TIntegralTerm* term = Equation(0)->IntegralTerms.get();
  // Table columns count from 1, so x, the second one, is 2. Without limits the code ends after the
  // key, with no limits or step.
  EXPECT_EQ(term->TableColumn, 2);
  EXPECT_NE(term->ColumnRecord, nullptr);
  EXPECT_EQ(Postfix(0), (Items{"y", "1", "2", "x", "*", ",", std::to_string(LookupVariable(*MainModule, "X")), ",", "88881",
                               ",", "#251", "="}));
}

TEST_F(BuiltinCalls, IntegralInsideRoutinesAndModules) {
  TModuleRecord* unit = NewModuleRecord();
  unit->Name = "M";
  unit->UpperName = "M";
  unit->ModuleIndex = 1;
  EnterUnit(compile_, unit);
  compile_.CurrentModuleIndex = 1;
  EXPECT_EQ(Translate("y=Integral(f,x)"), 254);
  // Read directly, because Translate shows no message box that would use the context up.
  EXPECT_EQ(MessageHelpContext, 107);
  EXPECT_EQ(Translate("y=Integral(f,x,0,1)"), 0);
  // EnterFunction below returns to the main module but leaves this index alone, so it is cleared
  // here.
  compile_.CurrentModuleIndex = 0;

  EnterFunction("f");
  EXPECT_EQ(Translate("f:=Integral(t,t,0,1)"), 255);
  EXPECT_EQ(MessageHelpContext, 107);
}

TEST_F(BuiltinCalls, TableValueNamesItsColumnByARaisedIndex) {
  // A column given by name is its string id plus 9000, while a column number is passed unchanged,
  // which keeps the two apart. For c$ the id is not known yet, so the code adds the 9000 itself.
  const std::string column = std::to_string(StoreStringValue("x") + 9000);
  ParametricTable("Table 1", {"x"});
  EXPECT_EQ(Code("y=TableValue('Table 1',2,'x')"), (Items{"y", "'Table 1'", "2", ",", column, ",", "#252", "="}));
  // Two arguments: the Parametric window's first table.
  EXPECT_EQ(Code("y=TableValue(2,#x)"), (Items{"y", "'Table 1'", "2", ",", column, ",", "#252", "="}));
  EXPECT_EQ(Code("y=TableValue('Table 1',2,1)"), (Items{"y", "'Table 1'", "2", ",", "1", ",", "#252", "="}));
  EXPECT_EQ(Code("y=TableValue('Table 1',2,c$)"),
            (Items{"y", "'Table 1'", "2", ",", "c$", "9000", "+", ",", "#252", "="}));
}

TEST_F(BuiltinCalls, RewritesThatWouldOverflowTheWorkingTextAreRefused) {
  // Each folded Convert grows the text; the statement fits, its compiled form would not.
  std::string text = "y=0";
  while (text.size() < 230) text += "+Convert(ft,m)";
  // Each call adds 14 characters, so the loop stops after 17 of them at 3+17*14 = 241.
  ASSERT_LE(text.size(), 253u);
  EXPECT_EQ(Compile(text), 42);
}

TEST_F(BuiltinCalls, EvaluateBoundReportsItsFailures) {
  // EvaluateBound is called without CompileProgram, so the unit whose variables it looks up is set
  // here.
  EnterUnit(compile_, MainModule);
  const struct {
    const char* text;
    // Compared only when error is 0; the -1 of the failing cases is not checked.
    std::int32_t value;
    std::int32_t error;
  } cases[] = {{"7", 7, 0},       {"2+3*4", 14, 0},  {"(2+3)*4", 20, 0}, {"10/3", 3, 0},  {"-2*3", -6, 0},
               {"8-2-2", 4, 0},   {"1/0", -1, 4},    {"", -1, 227},      {"q", -1, 227},  {"q$", -1, 245},
               {"2.5", -1, 227},  {"(1", -1, 227},   {"sin(1)", -1, 227}, {"99999999999", -1, 227}};
  for (const auto& c : cases) {
    // Cleared for each case, so that an error from the one before cannot be taken for this one's.
    ErrorNumber = 0;
    const std::int32_t value = EvaluateBound(c.text, "SUM", compile_);
    EXPECT_EQ(ErrorNumber, c.error) << c.text;
    if (c.error == 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    if (c.error == msg::LowerUpperLimitCommand) {
      // The name passed as second argument comes back as the message's first parameter.
      EXPECT_EQ(MessageParams[1], "SUM");
    }
  }
}

}  // namespace
}  // namespace qor
