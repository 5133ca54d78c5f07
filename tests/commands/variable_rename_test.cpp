// Renaming variables and arrays: the name checks, the records under their new names in the name hash,
// and the replacement in the Equations text (whole names only, never in comments or string constants).
#include "commands/variable_rename.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "driver/engine.h"

namespace qor::commands {
namespace {

// Gives each test a unit of its own with seven names, not entered in ModuleList, so a rename in
// one test is not seen by the next.
class VariableRename : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    // Sized and zeroed before names are added, since 0 in a slot means no record. The extra hash
    // entry and the one blank record take up index 0, so real slots and records count from 1 and 0
    // can mean not found.
    unit_.NameHash.assign(NameHashSlots + 1, 0);
    unit_.Variables.resize(1);
    for (const char* name : {"A", "AB", "A_1", "x[1]", "x[2]", "x[10]", "y"}) AppendVariable(unit_, name);
  }
  // Goes from name to slot and from slot to record number, and gives 0 when the name is not there.
  // Names are passed in upper case: the record Speed is found as SPEED.
  std::int32_t Find(const std::string& upper) const {
    const std::int32_t slot = FindVariableIn(unit_, upper);
    return slot > 0 ? unit_.NameHash[static_cast<std::size_t>(slot)] : 0;
  }
  TModuleRecord unit_;
};

TEST_F(VariableRename, ReplacesOnlyWholeNamesOutsideCommentsAndStrings) {
  struct TCase {
    const char* label;
    const char* text;
    const char* search;
    const char* replacement;
    bool prefixOnly;
    const char* expected;
  };
  // The search name is in upper case but matches both cases in the text, so the lone a of the
  // first row also becomes B. With prefixOnly the search ends in the bracket and what follows it
  // is left alone; ax[1] stays because a letter stands before the x.
  const std::vector<TCase> cases = {
      {"plain, longer names and subscripts stay", "A = AB + A_1 + a\nBA = 2*A", "A", "B", false,
       "B = AB + A_1 + B\nBA = 2*B"},
      {"brace and quoted comments stay", "A = 1 {A is set} \"A again\"\nc = A", "A", "B", false,
       "B = 1 {A is set} \"A again\"\nc = B"},
      {"nested braces stay comment", "{ outer {A} A } A = 1", "A", "Z", false, "{ outer {A} A } Z = 1"},
      {"string constants stay", "s$ = 'A' || A$\nA = 3", "A", "Q", false, "s$ = 'A' || A$\nQ = 3"},
      {"a string variable is renamed whole", "A$ = 'A$'\nb$ = A$", "A$", "N$", false, "N$ = 'A$'\nb$ = N$"},
      {"backslash and digit before keep it", "x\\A = 1\n2A = 3\nA=4", "A", "B", false, "x\\A = 1\n2A = 3\nB=4"},
      {"longer replacement keeps the rest", "A=A+A", "A", "Long_name", false, "Long_name=Long_name+Long_name"},
      {"array prefix: every element and index", "x[1] = 2\nx[i] = i\nsum(x[1..2]) = ax[1]\n{x[1]}", "X[", "Vec[",
       true, "Vec[1] = 2\nVec[i] = i\nsum(Vec[1..2]) = ax[1]\n{x[1]}"},
  };
  for (const TCase& c : cases) {
    std::string text = c.text;
    const std::int32_t change =
        ReplaceNameInText(text, 0, static_cast<std::int32_t>(text.size()), c.search, c.replacement, c.prefixOnly);
    EXPECT_EQ(text, c.expected) << c.label;
    // The return value is the growth of the text: A=A+A has 5 characters and its result 29, so 24
    // comes back.
    EXPECT_EQ(change, static_cast<std::int32_t>(text.size()) - static_cast<std::int32_t>(std::string(c.text).size()))
        << c.label;
  }
}

TEST_F(VariableRename, ReplacesOnlyWithinTheUnitsRange) {
  // The module's text runs from 13 to 28: the main program's A outside it stays.
  std::string text = "A = 1\nMODULE m\nA = 2\nEND\nA = A";
  // MODULE starts at offset 6 and END at 21, so the range is 6 to 23, the D of END. The A at 15 is
  // inside; those at 0, 25 and 29 are outside.
  const std::size_t from = text.find("MODULE"), to = text.find("END") + 2;
  ReplaceNameInText(text, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to), "A", "B", false);
  EXPECT_EQ(text, "A = 1\nMODULE m\nB = 2\nEND\nA = A");
}

TEST_F(VariableRename, NameChecksGiveTheirMessages) {
  struct TCase {
    const char* name;
    std::int32_t error;
  };
  const std::vector<TCase> cases = {
      {"B", 0},          {"b_2", 0},        {"Z[3]", 0},        {"Z[1,2]", 0},     {"Q$", 0},
      {"1A", msg::NotLegalVariableName},    {"", msg::NotLegalVariableName},       {"_a", msg::NotLegalVariableName},
      {"a+b", msg::NotLegalVariableName},   {"a{", msg::NotLegalVariableName},     {"a\"", msg::NotLegalVariableName},
      {"a[x]", msg::NotLegalVariableName},  {"a[1", msg::NotLegalVariableName},    {"a^2", msg::NotLegalVariableName},
      {"AB", msg::VariableCannotChangedBecause}, {"ab", msg::VariableCannotChangedBecause},
      // Only the letter case changed: the upper-case name is in use, by the variable itself.
      {"a", msg::VariableCannotChangedBecause},
  };
  for (const TCase& c : cases) {
    // CheckRename leaves the names for the message here and MessageTextOf fills them in. They are
    // emptied for each row so that names left by the row before cannot make the text come out
    // right.
    MessageParams[1] = MessageParams[2] = "";
    EXPECT_EQ(CheckRename(unit_, "A", c.name), c.error) << c.name;
    if (c.error == msg::VariableCannotChangedBecause) {
      EXPECT_EQ(MessageTextOf(c.error), std::string("Variable A cannot be changed to ") + c.name +
                                            " because variable " + c.name + " is already defined.");
    } else if (c.error == msg::NotLegalVariableName) {
      EXPECT_EQ(MessageTextOf(c.error), std::string(c.name) + " is not a legal variable name.");
    }
  }
}

TEST_F(VariableRename, RecordsAreFoundUnderTheirNewNames) {
  const std::int32_t a = Find("A");
  ASSERT_GT(a, 0);
  RenameVariableRecord(unit_, a, "Speed");
  EXPECT_EQ(Find("A"), 0);
  // The record keeps its number through the rename; only its name and its place in the hash
  // change, so a number held from before still leads to it.
  EXPECT_EQ(Find("SPEED"), a);
  EXPECT_EQ(unit_.Variable(a)->Name, "Speed");
  // The names after it in the same probe chain are still found.
  for (const char* other : {"AB", "A_1", "Y"}) EXPECT_GT(Find(other), 0) << other;
  // A new variable of the old name gets a record of its own.
  const std::int32_t again = AppendVariable(unit_, "A");
  EXPECT_EQ(Find("A"), again);
  EXPECT_NE(again, a);

  EXPECT_EQ(RenameArrayRecords(unit_, "x", "Vec"), 3);
  for (const char* element : {"VEC[1]", "VEC[2]", "VEC[10]"}) EXPECT_GT(Find(element), 0) << element;
  EXPECT_EQ(Find("X[1]"), 0);
  EXPECT_EQ(unit_.Variable(Find("VEC[10]"))->Name, "Vec[10]");
}

TEST_F(VariableRename, TheQuestionNamesThePlaceOnlyWithSeveralUnits) {
  ModuleList.clear();
  ModuleList.push_back(std::make_unique<TModuleRecord>());
  // This reference stays good after the second push_back: the list may move its pointers, but not
  // the records they own.
  TModuleRecord& main = *ModuleList[0];
  EXPECT_EQ(RenameQuestion(main, "A", "B", false), "Change every occurrence of variable A to B?");
  EXPECT_EQ(RenameQuestion(main, "X[]", "Y[]", true), "Change every occurrence of array X[] to Y[]?");
  ModuleList.push_back(std::make_unique<TModuleRecord>());
  TModuleRecord& module = *ModuleList[1];
  module.ModuleIndex = 1;
  module.Name = "Pump";
  // The same record and arguments as in the first question; only the length of ModuleList has
  // changed, and that brings in the place.
  EXPECT_EQ(RenameQuestion(main, "A", "B", false), "Change every occurrence of variable A in the main program to B?");
  EXPECT_EQ(RenameQuestion(module, "X[]", "Y[]", true), "Change every occurrence of array X[] in Module Pump to Y[]?");
  // The list is global, so it is left empty for later tests. The records go with it, and main and
  // module must not be used after this.
  ModuleList.clear();
}

}  // namespace
}  // namespace qor::commands
