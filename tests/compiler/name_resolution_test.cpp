/*
 * Compiles short equation texts and compares the postfix code, the records and the error numbers
 * that result, to pin down what each kind of name turns into. In the expected lists operands come
 * before the operation that uses them, and "#n" marks a call by its token number. Tests that use
 * Translate first enter a unit or function and then read compile_.CurrentEquation; tests that use
 * Compile or Code read the finished equations by index. ErrorNumber, MessageParams, RoutineTable,
 * ModuleList and ConstantsList are global, so results are checked before the next compile can
 * replace them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "call_fixture.h"
#include "core/constants_list.h"
#include "core/problem_state.h"
#include "core/property_object.h"
#include "core/services.h"
#include "core/substance_table.h"

namespace qor {
namespace {

using NameResolution = CallTest;

// A user FUNCTION f(a) of one parameter, not being compiled.
void DeclareFunction(const std::string& name, std::int32_t k = 1) {
  auto routine = std::make_unique<TRoutineRecord>();
  routine->Name = name;
  routine->UpperName = UpperText(name);
  routine->ParameterCount = 1;
  routine->ArgumentList = std::make_unique<TArgumentList>();
  routine->ArgumentList->GroupCount = 1;
  // Groups are numbered from 1, so the single group sits at index 1. Its size has to agree with
  // ParameterCount, since the argument list describes the same one parameter.
  routine->ArgumentList->GroupSizes[1] = 1;
  // The table takes ownership, and a record already in slot k is destroyed by the assignment.
  // Finish filling in the record before this move, because the local pointer is null afterwards.
  RoutineTable[static_cast<std::size_t>(k)] = std::move(routine);
  // The count is only ever raised: with RoutineCount at 3, declaring slot 1 leaves it at 3, so
  // higher slots stay within the count.
  if (RoutineCount < k) RoutineCount = k;
}

// A function name is a call only when "(" follows: "y=sin(x)" yields x and then #228, while
// "y=sin" yields an ordinary operand named sin. The special names come back in upper case however
// they were typed. A "." or "#" inside a name does not split it, so a.b and c#d are one operand
// each.
TEST_F(NameResolution, NamesAreFunctionsConstantsSpecialNamesOrVariables) {
  const struct {
    const char* text;
    Items code;
  } cases[] = {
      {"y=sin(x)", {"y", "x", "#228", "="}},
      {"y=foo", {"y", "foo", "="}},
      {"y=sin", {"y", "sin", "="}},
      {"y=TableRun#", {"y", "TABLERUN#", "="}},
      {"y$=TABLENAME$", {"y$", "TABLENAME$", "="}},
      // A name runs over letters, digits and "_" to the first other character.
      {"y_1a=x2_b*Sin(z_9)^w", {"y_1a", "x2_b", "z_9", "#228", "w", "^", "*", "="}},
      {"y=a.b+c#d", {"y", "a.b", "c#d", "+", "="}},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.text), c.code) << c.text << " error " << ErrorNumber;

  // An unknown name before "(" cannot fall back to being a variable, so it is an error. The
  // message parameter carries the word "Function" and the name as typed, whereas an undefined name
  // ending in "#" is reported by its name alone.
  EXPECT_EQ(Compile("y=Foo2(x)+1"), 378);
  EXPECT_EQ(MessageParams[1], "Function Foo2");
  EXPECT_EQ(LastHelp(), 84);
}

TEST_F(NameResolution, NamedConstantsReferToTheirEntry) {
  // Each line of the constants text has six fields split by tabs: name, description, then two
  // pairs of value and unit.
  ASSERT_TRUE(ReadConstantsText("g#\tGravity\t9.80665\tm/s^2\t32.174\tft/s^2\r\n"
                                "R#\tGas constant\t8.314462618\tkJ/kmol-K\t1.98588\tBtu/lbmol-R\r\n",
                                ConstantsList));
  // An index of 0 is a valid find, hence the test for not negative. The index is looked up instead
  // of written as a number because the code refers to the constant by its place in the list.
  const std::int32_t r = FindNamedConstant("R#");
  ASSERT_GE(r, 0);
  // The constant was defined as "R#" and is used as "r#": the lookup ignores case.
  EXPECT_EQ(Code("y=2*r#"), (Items{"y", "2", "const " + std::to_string(r), "*", "="}));
  // A name ending in "#" that is no constant is not defined: it must not become an unknown.
  EXPECT_EQ(Compile("y=q#"), 378);
  EXPECT_EQ(MessageParams[1], "q#");
  // With the list empty, g# fails although the text read above defined it. Constants are looked up
  // in the list as it stands at compile time.
  ConstantsList.clear();
  EXPECT_EQ(Compile("y=g#"), 378);
  ConstantsList.clear();
}

TEST_F(NameResolution, UserFunctionCallsTakeTheirArgumentList) {
  EnterUnit(compile_, MainModule);
  DeclareFunction("f");
  // Both uses of f are in one equation: with "(" it calls the routine, and without it f is a plain
  // variable, added to the result of the call.
  ASSERT_EQ(Translate("y=f(x)+f"), 0);
  EXPECT_EQ(Described(), (Items{"y", "x", "1", ",", "#208", "f", "+", "="}));
  const TEquationRecord* e = compile_.CurrentEquation;
  ASSERT_NE(e->Calls, nullptr);
  EXPECT_EQ(e->Calls->Kind, 1);
  EXPECT_EQ(e->Calls->Count, 1);
  // An equation that calls a user function is kept out of the solve for a single unknown, and the
  // routine's own record notes that it is called.
  EXPECT_EQ(e->OneUnknownEligible, 0);
  EXPECT_EQ(RoutineTable[1]->Called, 1);
  EXPECT_EQ(e->Text.front(), '~');
  // The argument list waits in PendingCallLists until the call's token is translated, then moves
  // to the equation's Calls. One left here would be taken by a later call.
  EXPECT_EQ(compile_.Work->PendingCallLists, nullptr);

  // f was declared with one parameter, so a second argument gives error 7. A call that never
  // closes its parenthesis gives error 1.
  EXPECT_EQ(Translate("y=f(x,z)"), 7);
  EXPECT_EQ(Translate("y=f(x"), 1);
}

TEST_F(NameResolution, RoutinesCannotCallThemselves) {
  TRoutineRecord& f = EnterFunction("f");
  EXPECT_EQ(Translate("f:=f(x)"), 38);
  // Its own name without "(" is its result, and the routine is compiled again next time.
  f.NeedsRecompile = 0;
  ASSERT_EQ(Translate("f:=2"), 0);
  EXPECT_EQ(f.NeedsRecompile, 1);
  // Local 0 is the function's result, so assigning to f inside f writes that slot and makes no
  // call.
  EXPECT_EQ(Described(), (Items{"local 0", "2", "="}));
}

TEST_F(NameResolution, TableRunInsideAFunctionMarksTheFunction) {
  TRoutineRecord& g = EnterFunction("g");
  ASSERT_EQ(Translate("g:=TABLERUN#"), 0);
  EXPECT_EQ(g.UsesTableRun, 1);
}

TEST_F(NameResolution, ElementsWithRunTimeSubscriptsBecomeArrayElementCalls) {
  TRoutineRecord& g = EnterFunction("g");
  AddLocal(g, "i", 1);
  // X[i] has a subscript known only at run time, so the code carries the array name and the
  // subscript for call #234. X[2] is settled during translation and becomes an ordinary local: g
  // is local 0, i is local 1, so X[2] gets local 2.
  ASSERT_EQ(Translate("g:=X[i]+X[2]"), 0);
  EXPECT_EQ(Described(),
            (Items{"local 0", "1", "'X'", ",", "local 1", ",", "2", ",", "#234", "local 2", "+", "="}));
}

TEST_F(NameResolution, PropertyCallsMakeTheirObjectAndCompileInputsAndSubstance) {
  // The input values keep their written order and the substance name follows them. The input
  // letters are absent from the code; they survive only as InputKinds in the property object.
  EXPECT_EQ(Code("h=Enthalpy(Steam,T=100,P=1)"), (Items{"h", "100", "1", ",", "'Steam'", ",", "#211", "="}));
  const TPropertyObject* object = Equation(0)->PropertyObjects;
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Token, 211);
  EXPECT_EQ(object->SubstanceRow, FindSubstanceRow("STEAM"));
  EXPECT_EQ(object->InputCount, 2);
  // T is kind 1 and P is kind 2; the unused third place stays 0.
  EXPECT_EQ(object->InputKinds, (std::array<std::int32_t, 3>{1, 2, 0}));
  EXPECT_EQ(object->NameIndex, StoreStringValue("Steam"));
  EXPECT_EQ(object->CheckOnly, 0);
  EXPECT_EQ(object->Next, nullptr);

  const struct {
    const char* text;
    Items code;
  } cases[] = {
      {"m=MolarMass(air)", {"m", "1", "'Air'", ",", "#217", "="}},
      {"c=Cp(Steam,t=100,p=1)", {"c", "8", "100", ",", "1", ",", "'Steam'", ",", "#216", "="}},
      {"w=HumRat(AirH2O,T=25,R=0.5,P=100)", {"w", "25", "0.5", ",", "100", ",", "'AirH2O'", ",", "#221", "="}},
      {"h=Enthalpy(F$,T=100,P=1)", {"h", "100", "1", ",", "F$", ",", "#211", "="}},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.text), c.code) << c.text << " error " << ErrorNumber;
  ASSERT_EQ(Compile("h=Enthalpy(F$,T=100,P=1)"), 0);
  // With a string variable as the substance, the name is unknown at compile time. The object
  // therefore has no table row and no name index, and the code passes F$ itself.
  EXPECT_EQ(Equation(0)->PropertyObjects->SubstanceRow, 0);
  EXPECT_EQ(Equation(0)->PropertyObjects->NameIndex, 0);

  // Two calls in one equation: one object each, in the order of the calls.
  ASSERT_EQ(Compile("h=Enthalpy(Steam,T=Temperature(Steam,P=1,X=0),P=1)"), 0);
  // The pointer has to be fetched again, because the earlier one belongs to an equation of a
  // previous compile.
  object = Equation(0)->PropertyObjects;
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->Next, nullptr);
  EXPECT_EQ(object->Token, 211);
  // The outer Enthalpy call opens first in the text, so its object (211) heads the list, although
  // in postfix the inner Temperature call (209) is evaluated first as an argument.
  EXPECT_EQ(object->Next->Token, 209);
  EXPECT_EQ(object->Next->InputKinds, (std::array<std::int32_t, 3>{2, 7, 0}));
}

// Calls that name one substance, however its name is written, compile alike: each gets its own object, and
// every object's name index is the string value that holds the name as the substance table writes it.
TEST_F(NameResolution, CallsOfOneSubstanceCompileAlikeWithAnObjectEach) {
  // The lone 's$' statement is equation 3, which is why the table below goes from 2 to 4. It
  // stores the name in lower case ahead of h4, and h4 must still get the table's spelling.
  ASSERT_EQ(Compile("h1=Enthalpy(R134a,T=300,P=500)\r\n"
                    "h2=Enthalpy(r134a,T=310,P=500)\r\n"
                    "h3=Enthalpy('R134A',T=320,P=500)\r\n"
                    "s$='r134a'\r\n"
                    "h4=Enthalpy( R134a ,T=330,P=500)\r\n"
                    "t=Temperature(R134a,P=500,h=h1)\r\n"
                    "m=MolarMass(R134a)"),
            0);
  // Storing a text that is already there gives back its existing index, so this finds the value
  // the compile stored.
  const long name = StoreStringValue("R134a");
  const struct {
    int equation;
    Items code;
    // Kinds follow the order in which the inputs are written: P and then h gives 2, 3, 0.
    // MolarMass takes no inputs, so all three places are 0.
    std::array<std::int32_t, 3> kinds;
  } cases[] = {
      {0, {"h1", "300", "500", ",", "'R134a'", ",", "#211", "="}, {1, 2, 0}},
      {1, {"h2", "310", "500", ",", "'R134a'", ",", "#211", "="}, {1, 2, 0}},
      {2, {"h3", "320", "500", ",", "'R134a'", ",", "#211", "="}, {1, 2, 0}},
      {4, {"h4", "330", "500", ",", "'R134a'", ",", "#211", "="}, {1, 2, 0}},
      {5, {"t", "500", "h1", ",", "'R134a'", ",", "#209", "="}, {2, 3, 0}},
      {6, {"m", "1", "'R134a'", ",", "#217", "="}, {0, 0, 0}},
  };
  std::vector<const TPropertyObject*> objects;
  for (const auto& c : cases) {
    EXPECT_EQ(Postfix(c.equation), c.code) << c.equation;
    const TPropertyObject* object = Equation(c.equation)->PropertyObjects;
    ASSERT_NE(object, nullptr) << c.equation;
    EXPECT_EQ(object->SubstanceRow, FindSubstanceRow("R134A")) << c.equation;
    EXPECT_EQ(object->NameIndex, name) << c.equation;
    EXPECT_EQ(object->InputKinds, c.kinds) << c.equation;
    EXPECT_EQ(object->Next, nullptr) << c.equation;
    // Equal contents are not enough: comparing addresses with all earlier objects shows that no
    // two equations share one.
    for (const TPropertyObject* other : objects) EXPECT_NE(object, other) << c.equation;
    objects.push_back(object);
  }
  // String indices count from 1 while the vector counts from 0, hence the subtraction.
  EXPECT_EQ(StringValues[static_cast<std::size_t>(name - 1)], "R134a");
}

// The quoted substance name a call hands on is read as the string value its object names, whatever
// texts of that name other equations stored before or after it; quoted texts after the translation keep
// their equal signs to themselves.
TEST_F(NameResolution, TheSubstanceOperandIsTheStringValueOfTheObject) {
  ASSERT_EQ(Compile("s$='r134a'\r\n"
                    "h=Enthalpy(R134a,T=300,P=500)+0*StringLen('r134a=x')\r\n"
                    "q$='R134A'\r\n"
                    "g=Enthalpy(R134a,T=Temperature(R134a,P=500,h=h),P=500)"),
            0);
  const long name = StoreStringValue("R134a");
  // Equations 1 and 3 hold the property calls; 0 and 2 only store other spellings of the name.
  for (const int n : {1, 3}) {
    const TEquationRecord* e = Equation(n);
    ASSERT_NE(e->PropertyObjects, nullptr) << n;
    std::vector<std::int32_t> expected;
    for (const TPropertyObject* object = e->PropertyObjects; object != nullptr; object = object->Next) {
      EXPECT_EQ(object->NameIndex, name) << n;
      expected.push_back(object->NameIndex);
    }
    std::vector<std::int32_t> operands;
    // Operands are numbered from 1 up to and including the count. Keeping just those equal to the
    // name index means the comparison also checks their number: one for equation 1, two for
    // equation 3.
    for (std::int32_t k = 1; k <= e->IntOperandCount; ++k)
      if (e->IntOperands[k] == name) operands.push_back(e->IntOperands[k]);
    EXPECT_EQ(operands, expected) << n;
  }
  EXPECT_EQ(Postfix(1),
            (Items{"h", "300", "500", ",", "'R134a'", ",", "#211", "0", "13", "'r134a=x'", ",", "#247", "*", "+", "="}));
}

// An empty p1 or a help of 0 means that the row does not check that value. An input with an
// unknown letter gives 28, while one with no "=" at all gives 27. Three known inputs end in 201,
// but a fourth turns the error into 28.
TEST_F(NameResolution, BadPropertyCallsGiveTheirMessages) {
  const struct {
    const char* text;
    std::int32_t error;
    const char* p1;
    std::int32_t help;
  } cases[] = {
      {"h=Enthalpy(Steam,Q=1,P=1)", 28, "", 129},
      {"h=Enthalpy(Unobtainium,T=1,P=1)", 29, "Unobtainium", 360},
      {"h=Enthalpy(Steam,C=1,P=1)", 28, "", 0},
      {"h=Enthalpy(Steam,W=1,P=1)", 28, "", 0},
      {"h=Enthalpy(Steam,T=1,P=1,H=2,U=3)", 28, "", 0},
      {"h=Enthalpy(Steam,TT=1,P=1)", 28, "", 0},
      {"h=Enthalpy(Steam)", 27, "", 129},
      {"h=Enthalpy(Steam,100,P=1)", 27, "", 129},
      {"m=MolarMass(Steam,T=1)", 27, "", 129},
      {"h=Enthalpy(Steam,T=1,P=1,H=2)", 201, "", 0},
      {"h=Enthalpy(Steam,T=1,P=1,H=2,U=3,S=4)", 28, "", 0},
      {"h=Enthalpy(Steam,=1,P=1)", 28, "", 0},
      {"h=Enthalpy(Steam,\xE9=1,P=1)", 28, "", 129},
      {"h=Enthalpy(Steam,T=1,P)", 27, "", 129},
      {"h=Enthalpy(,T=1,P=1)", 29, "", 360},
      {"h=Enthalpy(Steam,T=1,P=1)+Enthalpy(Stem,T=1,P=1)", 29, "Stem", 360},
      // The check call of the operation refuses what it cannot compute.
      {"t=Temperature(Air,T=300)", 101, "", 0},
  };
  for (const auto& c : cases) {
    // The help context is global, so it is cleared for each row; otherwise a number set by one row
    // could carry over into the next.
    MessageHelpContext = 0;
    EXPECT_EQ(Compile(c.text), c.error) << c.text;
    if (*c.p1 != '\0') {
      EXPECT_EQ(MessageParams[1], c.p1) << c.text;
    }
    if (c.help != 0) {
      EXPECT_EQ(LastHelp(), c.help) << c.text;
    }
  }
}

TEST_F(NameResolution, ComplexModeCompilesPairsOfParts) {
  EnterUnit(compile_, MainModule);
  MainModule->ComplexMode = 1;
  // In complex mode a variable name expands to its real and imaginary parts, two entries in the
  // code, while the unit i stays a single item.
  ASSERT_EQ(Translate("z=x+i"), 0);
  EXPECT_EQ(Described(), (Items{"z_r", "imag z_i", "x_r", "imag x_i", "i", "+", "="}));
  const TVariableInfo* real = MainModule->Variable(LookupVariable(*MainModule, "Z_R"));
  const TVariableInfo* imag = MainModule->Variable(LookupVariable(*MainModule, "Z_I"));
  ASSERT_NE(real, nullptr);
  ASSERT_NE(imag, nullptr);
  EXPECT_EQ(imag->IsImaginaryPart, 1);
  EXPECT_EQ(real->IsImaginaryPart, 0);
  // The two parts refer to each other by index, so either one leads to its partner.
  EXPECT_EQ(real->PartnerIndex, LookupVariable(*MainModule, "Z_I"));
  EXPECT_EQ(imag->PartnerIndex, LookupVariable(*MainModule, "Z_R"));

  // Naming a part directly on the left assigns that part alone: no pair is generated, and a flag
  // on the equation tells which half it sets.
  ASSERT_EQ(Translate("z_r=3"), 0);
  EXPECT_EQ(Described(), (Items{"z_r", "3", "="}));
  EXPECT_EQ(compile_.CurrentEquation->LhsIsRealPart, 1);
  ASSERT_EQ(Translate("z_i=4"), 0);
  EXPECT_EQ(compile_.CurrentEquation->LhsIsImagPart, 1);
  // A string is not complex.
  ASSERT_EQ(Translate("s$='a'"), 0);
  EXPECT_EQ(Described(), (Items{"s$", "'a'", "="}));
  MainModule->ComplexMode = 0;
}

TEST_F(NameResolution, ModuleAndExternalCalls) {
  TModuleRecord* unit = NewModuleRecord();
  unit->Name = "Pump";
  unit->UpperName = "PUMP";
  unit->Defined = 1;
  unit->InputCount = 1;  // Pump(input, output number)
  unit->OutputCount = 2;
  EnterUnit(compile_, MainModule);
  ASSERT_EQ(Translate("y=Pump(a,b)"), 0);
  EXPECT_EQ(Described(), (Items{"y", "a", "b", ",", "#253", "="}));
  // The new record is the last in ModuleList, so its index is the size less one.
  EXPECT_EQ(compile_.CurrentEquation->CalledModule, static_cast<std::int32_t>(ModuleList.size()) - 1);

  // The finder receives the name in upper case, and 0 means there is no such external function.
  // The 7 returned here reappears as the first operand of each call below.
  SetExternalFunctionFinder([](const std::string& upper) -> std::int32_t { return upper == "EXTF" ? 7 : 0; });
  const std::string text = Id("abc");
  EXPECT_EQ(Code("y=ExtF('abc',x)"), (Items{"y", "7", text, ",", "x", ",", "2", ",", "#255", "="}));
  // The text argument has a fixed place in the code: when the call gives none, 0 fills it, so x
  // stays in the same position.
  EXPECT_EQ(Code("y=ExtF(x)"), (Items{"y", "7", "0", ",", "x", ",", "2", ",", "#255", "="}));
  // A string variable written first is the text argument.
  EXPECT_EQ(Code("y=ExtF(s$,x)"), (Items{"y", "7", "s$", ",", "x", ",", "2", ",", "#255", "="}));
  ASSERT_NE(Equation(0)->Calls, nullptr);
  EXPECT_EQ(Equation(0)->Calls->Kind, ArgsExternalOrBuiltIn);
}

TEST_F(NameResolution, LongVariableNamesAreCutWithAWarning) {
  Preferences.SetWarningsEnabled(true);
  // The name has 35 characters: 26 letters and 9 digits. The first 30 are kept, ending in "1234",
  // and the warning quotes the full name.
  const std::string name = "abcdefghijklmnopqrstuvwxyz123456789";
  ASSERT_EQ(Compile("y=" + name), 0);
  ASSERT_FALSE(warnings_->Lines.empty());
  EXPECT_NE(warnings_->Lines[0].find("Variable " + name + " has been truncated."), std::string::npos);
  EXPECT_NE(Var(name.substr(0, 30)), nullptr);
}

TEST_F(NameResolution, DateAndTimeAreStringsAndMarkTheEquation) {
  // The clock may tick during the compile, so the time is read on both sides of it and either text
  // is accepted.
  const std::string before = CurrentTimeText();
  ASSERT_EQ(Compile("d$=DATE$\nt$=TIME$"), 0);
  const std::string after = CurrentTimeText();
  EXPECT_EQ(Postfix(0), (Items{"d$", "'" + CurrentDateText() + "'", "="}));
  const Items time = Postfix(1);
  ASSERT_EQ(time.size(), 3u);
  EXPECT_TRUE(time[1] == "'" + before + "'" || time[1] == "'" + after + "'") << time[1];
  EXPECT_EQ(Equation(0)->Text.front(), '~');
  EXPECT_EQ(Equation(1)->Text.front(), '~');
}

TEST_F(NameResolution, AFailedCallIsSelectedInTheEquationsWindow) {
  EXPECT_EQ(Compile("x = 1\r\ny = 2*foo(x, 3) + foo"), 378);
  // Equation texts are stored without blanks, but the selection counts in the editor's text,
  // blanks included. It must cover the failed call from its name to its own ")", not the bare foo
  // after it.
  const std::string text = neighbours_->Editor.Text();
  EXPECT_EQ(text.substr(static_cast<std::size_t>(neighbours_->Editor.SelStart()),
                        static_cast<std::size_t>(neighbours_->Editor.SelLength())),
            "foo(x, 3)");
  // The second call of a function whose first call compiled.
  EXPECT_EQ(Compile("y = sin(x) + sin(x, 2)"), 312);
  EXPECT_EQ(neighbours_->Editor.Text().substr(static_cast<std::size_t>(neighbours_->Editor.SelStart()),
                                              static_cast<std::size_t>(neighbours_->Editor.SelLength())),
            "sin(x, 2)");
  // The second property call of a line, whose first call compiled.
  EXPECT_EQ(Compile("y = Enthalpy(Steam, T=100, P=1) + Enthalpy(Steam, TT=100, P=1)"), 28);
  EXPECT_EQ(neighbours_->Editor.Text().substr(static_cast<std::size_t>(neighbours_->Editor.SelStart()),
                                              static_cast<std::size_t>(neighbours_->Editor.SelLength())),
            "Enthalpy(Steam, TT=100, P=1)");
}

}  // namespace
}  // namespace qor
