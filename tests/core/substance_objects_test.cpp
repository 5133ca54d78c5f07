/*
 * Checks how routine-local variables and string variables behave once the headless engine is
 * running. The tests work on the globals SavedVariableInfo, RoutineTable, MainModule and
 * ErrorNumber, so the fixtures fill them before a test and empty them afterwards.
 * InitLocalVariable is followed from saved display settings to a fresh local, and
 * LookupStringVariable from a name to its stored text. A "~" put in front of an equation's text
 * marks it for recompiling, and the lookups are checked for that side effect too.
 */
#include "core/message_ids.h"
#include "core/substance_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

// Error state is global and outlives a test, so it is cleared on both sides: after StartEngine,
// which must come first, and again on the way out.
class SubstanceObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  void TearDown() override {
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
};

// ---- Compiler services ------------------------------------------------------------------------------

TEST_F(SubstanceObjectsTest, MarkEquationForRecompileAddsOneTilde) {
  TEquationRecord equation;
  MarkEquationForRecompile(equation);
  // Empty text gets no mark, and text that already starts with "~" does not get a second one.
  EXPECT_EQ(equation.Text, "");
  equation.Text = "X=Y+1";
  MarkEquationForRecompile(equation);
  EXPECT_EQ(equation.Text, "~X=Y+1");
  MarkEquationForRecompile(equation);
  EXPECT_EQ(equation.Text, "~X=Y+1");
}

class LocalVariableTest : public SubstanceObjectsTest {
 protected:
  void SetUp() override {
    // The base SetUp must run first so that the engine is up before routine 3 is put in place;
    // TearDown undoes the steps in reverse.
    SubstanceObjectsTest::SetUp();
    SavedVariableInfo.clear();
    RoutineTable[3] = std::make_unique<TRoutineRecord>();
    RoutineTable[3]->Name = "MyFunc";
  }
  void TearDown() override {
    SavedVariableInfo.clear();
    RoutineTable[3].reset();
    SubstanceObjectsTest::TearDown();
  }
  static void AddSaved(const std::string& name, const std::string& routineUpper, std::int32_t routineNo,
                       const std::string& units) {
    TLocalVariable& saved = SavedVariableInfo.emplace_back();
    saved.Name = name;
    // In a saved entry UpperName holds the routine's name in capitals, while in a live local it
    // holds the variable's own.
    saved.UpperName = routineUpper;
    saved.RoutineNo = routineNo;
    saved.Units = units;
    saved.Format = TNumberFormat{StyleFixed, 2};
    saved.DisplayFormatCode = 7;
    saved.KeptFlag = 1;
  }
};

TEST_F(LocalVariableTest, NewLocalsStartUnsetWithTheirKind) {
  struct Case {
    std::string name;
    std::string expectedName;
    std::uint8_t isString;
  };
  // The "$" counts only at the end of the name, ahead of any index: "List$[3]" is a string,
  // "Dollar$x" is not. The last name has 34 characters and is cut to 30, that is 26 capitals plus
  // "abcd".
  const Case cases[] = {
      {"Name$", "Name$", 1},
      {"List$[3]", "List$[3]", 1},
      {"X[3]", "X[3]", 0},
      {"Dollar$x", "Dollar$x", 0},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLocalVariable local;
    // Old values are planted first, so the checks prove that initialisation overwrites a reused
    // record.
    local.Value = 5;
    local.Units = "old";
    InitLocalVariable(local, 3, 2, c.name);
    EXPECT_EQ(local.Name, c.expectedName);
    EXPECT_EQ(local.UpperName, UpperName30(c.expectedName));
    EXPECT_EQ(local.Value, LocalUnset);
    EXPECT_EQ(local.Units, "");
    EXPECT_EQ(local.Link, 2);
    EXPECT_EQ(local.RoutineNo, 3);
    EXPECT_EQ(local.UnitsUnset, 1);
    EXPECT_EQ(local.DisplayFormatCode, 1);
    EXPECT_EQ(local.KeptFlag, 0);
    EXPECT_EQ(local.IsString, c.isString);
    EXPECT_EQ(local.Format, (TNumberFormat{c.isString ? StyleString : StyleAutomatic, 4}));
  }
}

// All three entries match "speed" when letter case is ignored, so the routine decides. "MYFUNC"
// matches by name although its number is 1, "GONE" matches by its number 3, and "OTHERFUNC" with 9
// matches neither and stays. A matched entry is removed, so the list goes from 3 to 2 to 1 and the
// third local starts without units.
TEST_F(LocalVariableTest, SavedDisplaySettingsAreTakenOnceByRoutineNameOrNumber) {
  AddSaved("speed", "OTHERFUNC", 9, "m/s other");
  AddSaved("SPEED", "MYFUNC", 1, "m/s");
  AddSaved("Speed", "GONE", 3, "km/h");
  TLocalVariable first;
  InitLocalVariable(first, 3, 1, "Speed");
  EXPECT_EQ(first.Units, "m/s");
  EXPECT_EQ(first.Format, (TNumberFormat{StyleFixed, 2}));
  EXPECT_EQ(first.DisplayFormatCode, 7);
  EXPECT_EQ(first.KeptFlag, 1);
  ASSERT_EQ(SavedVariableInfo.size(), 2u);
  TLocalVariable second;
  InitLocalVariable(second, 3, 1, "speed");
  EXPECT_EQ(second.Units, "km/h");  // matched by routine number
  ASSERT_EQ(SavedVariableInfo.size(), 1u);
  EXPECT_EQ(SavedVariableInfo[0].Units, "m/s other");
  TLocalVariable third;
  InitLocalVariable(third, 3, 1, "speed");
  EXPECT_EQ(third.Units, "");
  EXPECT_EQ(SavedVariableInfo.size(), 1u);
}

TEST_F(LocalVariableTest, StringVariableTextAndRecompileMark) {
  CreateMainProgramRecord();
  const std::int32_t textIndex = static_cast<std::int32_t>(StoreStringValue("Nitrogen"));
  const std::int32_t s = AppendVariable(*MainModule, "Fluid$");
  ASSERT_GT(s, 0);
  MainModule->Variable(s)->IsString = 1;
  MainModule->Variable(s)->Value = textIndex;
  const std::int32_t x = AppendVariable(*MainModule, "Plain$");
  MainModule->Variable(x)->Value = textIndex;
  MainModule->Variable(x)->IsString = 0;  // a variable of string form that holds a number
  TEquationRecord equation;
  equation.Text = "H=ENTHALPY(FLUID$,T=300)";

  // Starting at -1 shows that a failed lookup really writes 0. In that case the text returned is
  // the name as it was passed in.
  std::int32_t index = -1;
  std::string text;
  LookupStringVariable(MainModule, "X", 0, &equation, index, text);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(text, "X");
  LookupStringVariable(MainModule, "Absent$", 0, &equation, index, text);
  EXPECT_EQ(text, "Absent$");
  LookupStringVariable(MainModule, "Plain$", 0, &equation, index, text);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(text, "Plain$");
  // None of the lookups so far found a string, so the equation must still be unmarked.
  EXPECT_EQ(equation.Text, "H=ENTHALPY(FLUID$,T=300)");
  LookupStringVariable(MainModule, "fluid$", 0, &equation, index, text);
  EXPECT_EQ(index, textIndex);
  EXPECT_EQ(text, "Nitrogen");
  EXPECT_EQ(equation.Text, "~H=ENTHALPY(FLUID$,T=300)");

  // A local of a routine: every string-form name marks the equation.
  auto local = std::make_unique<TLocalVariable>();
  InitLocalVariable(*local, 3, 1, "Gas$");
  local->Value = textIndex;
  RoutineTable[3]->FirstLocal = std::move(local);
  equation.Text = "Y=1";
  LookupStringVariable(MainModule, "GAS$", 3, &equation, index, text);
  EXPECT_EQ(index, textIndex);
  EXPECT_EQ(text, "Nitrogen");
  EXPECT_EQ(equation.Text, "~Y=1");
  // A local that holds no string yet reports it.
  RoutineTable[3]->FirstLocal->Value = LocalUnset;
  // The error number is cleared so that the range error below can only come from the next lookup.
  ErrorNumber = 0;
  LookupStringVariable(MainModule, "Gas$", 3, &equation, index, text);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ErrorNumber, msg::StringIndexRangeError);
  ErrorNumber = 0;
  // The module made by this test is dropped and MainModule is reset with it, so no pointer to it
  // is left for later tests.
  ModuleList.clear();
  MainModule = nullptr;
}

}  // namespace
}  // namespace qor
