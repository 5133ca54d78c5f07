/*
 * Checks how names are resolved and how the records behind them are kept up to date. Variables are
 * looked up in the main program, in modules and subprograms, and among a routine's locals through
 * a hash; other tests cover string values, displayed names, the list of unknowns, guesses and the
 * summary text after compiling. All of it works on global state such as MainModule, RoutineTable,
 * StringValues and ErrorNumber, so the fixture builds an empty model before each test and releases
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagram_records.h"
#include "core/message_ids.h"
#include "commands/program_mode.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"

namespace qor {
namespace {

class VariableLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(true));
    neighbours_ = engine.Neighbours;
    // The old model goes first and the new main program record is made last, once the defaults and
    // preferences are back at their initial values. From then on the tests can use MainModule
    // directly.
    ReleaseProblemModel();
    DefaultVarInfo = InitialDefaultVarInfo();
    Preferences = InitialPreferences();
    // Entry 0 is a placeholder, and the string tests rely on it: a variable's value counts from 1,
    // so the value 1 points at this entry.
    StringValues = {"??"};
    ErrorNumber = 0;
    MessageParams = {};
    UseDiagramInput = true;
    FrenchLocale = false;
    DecimalSeparator = '.';
    CreateMainProgramRecord();
  }
  void TearDown() override {
    ReleaseProblemModel();
    DefaultVarInfo = InitialDefaultVarInfo();
    Preferences = InitialPreferences();
    StringValues = {"??"};
    FrenchLocale = false;
    DecimalSeparator = '.';
    ErrorNumber = 0;
  }

  // Adds variables (entered in the sorted list) and equations to a unit.
  static void Populate(TModuleRecord& m, int variables, int equations) {
    // Numbering goes on from the current count, so a second call adds to the unit instead of
    // repeating names. The summary tests use this to change a unit step by step.
    for (int i = 0; i < variables; ++i) AppendVariable(m, "V" + std::to_string(m.VariableCount + 1));
    m.SortedCount = m.VariableCount;
    for (int i = 0; i < equations; ++i) {
      auto e = std::make_unique<TEquationRecord>();
      // The old head must be moved into Next before the new record becomes the head, or the rest
      // of the list would be lost. The equations end up in reverse order, which does not matter
      // where only their number counts.
      e->Next = std::move(m.FirstEquation);
      m.FirstEquation = std::move(e);
    }
  }

  // A routine at table entry n with the given locals, its index built the way the routine END builds
  // it: 4 slots per local, each local at the slot the lookup gives.
  static TRoutineRecord& MakeRoutine(std::int32_t n, const std::vector<std::string>& names) {
    auto r = std::make_unique<TRoutineRecord>();
    r->Name = "F" + std::to_string(n);
    r->UpperName = UpperName30(r->Name);
    // tail points to the pointer that is to own the next local, so the list keeps the order of
    // names without a special case for the first one.
    std::unique_ptr<TLocalVariable>* tail = &r->FirstLocal;
    std::int32_t link = 0;
    for (const std::string& name : names) {
      auto local = std::make_unique<TLocalVariable>();
      local->Name = name;
      local->UpperName = UpperName30(name);
      // The link is the position counted from 0, whereas LookupLocalVariable returns the position
      // counted from 1.
      local->Link = link++;
      local->RoutineNo = n;
      *tail = std::move(local);
      tail = &(*tail)->Next;
    }
    RoutineTable[static_cast<std::size_t>(n)] = std::move(r);
    if (RoutineCount < n) RoutineCount = n;
    TRoutineRecord& routine = *RoutineTable[static_cast<std::size_t>(n)];
    routine.LocalCount = static_cast<std::int32_t>(names.size());
    routine.LocalHashSize = 4 * routine.LocalCount;
    // Slots count from 1 because 0 means no slot, hence the extra element. Two locals give 8 slots
    // and a vector of 9.
    routine.LocalHash.assign(static_cast<std::size_t>(routine.LocalHashSize + 1), nullptr);
    for (TLocalVariable* l = routine.FirstLocal.get(); l != nullptr; l = l->Next.get()) {
      routine.LocalArray.push_back(l);
      // The routine must already be in the table with its hash size set, because the lookup reads
      // both. Each local is stored before the next is looked up, so a name that meets a taken slot
      // is sent on to a free one.
      const std::int32_t slot = FindLocalVariable(l->UpperName, n);
      // A slot of 0 means the lookup found no place; the local then stays in the list and in
      // LocalArray but not in the hash.
      if (slot > 0) routine.LocalHash[static_cast<std::size_t>(slot)] = l;
    }
    return routine;
  }

  THeadlessNeighbours* neighbours_ = nullptr;
};

TEST_F(VariableLookup, LookupVariableFindsNamesInAnyCase) {
  AppendVariable(*MainModule, "Tin");
  const std::int32_t k = AppendVariable(*MainModule, "X[3]");
  // Positions count from 1, so 0 is free to mean not found.
  EXPECT_EQ(LookupVariable(*MainModule, "tin"), 1);
  EXPECT_EQ(LookupVariable(*MainModule, "x[3]"), k);
  EXPECT_EQ(LookupVariable(*MainModule, "Tout"), 0);
  // A name that is not there is an ordinary answer and sets no error; only a unit's own name does,
  // as the next tests show.
  EXPECT_EQ(ErrorNumber, 0);
}

// A lookup in a named unit searches that unit only.
TEST_F(VariableLookup, LookupInAGivenUnitSearchesThatUnit) {
  // No unit of this name was set up, so FindModule also serves to add one.
  TModuleRecord* sub = FindModule("Pump");
  sub->IsSubprogram = 1;
  AppendVariable(*MainModule, "Tin");
  const std::int32_t own = AppendVariable(*sub, "Flow");
  EXPECT_EQ(LookupVariable(*sub, "flow"), own);
  EXPECT_EQ(LookupVariable(*sub, "Tin"), 0);
  EXPECT_EQ(LookupVariable(*MainModule, "TIN"), 1);
  EXPECT_EQ(LookupVariable(*MainModule, "Flow"), 0);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(LookupVariable(*sub, "pump"), 0);  // the unit's own name
  EXPECT_EQ(ErrorNumber, msg::NotVariableNamed);
  ErrorNumber = 0;
}

TEST_F(VariableLookup, AUnitsOwnNameIsMessage253) {
  struct Case {
    bool subprogram;
    const char* first;
  };
  // The flag alone chooses the word in the message. The name is printed as the unit was created,
  // Pump, although PUMP was looked up.
  for (const Case& c : {Case{false, "Module Pump"}, Case{true, "Subprogram Pump"}}) {
    ErrorNumber = 0;
    TModuleRecord* m = FindModule("Pump");
    m->IsSubprogram = c.subprogram ? 1 : 0;
    EXPECT_EQ(LookupVariable(*m, "PUMP"), 0);
    EXPECT_EQ(ErrorNumber, msg::NotVariableNamed);
    // MessageTextOf gets just the number, so the text must be read while what the lookup left
    // behind is still in place.
    EXPECT_EQ(MessageTextOf(msg::NotVariableNamed), std::string(c.first) + " can not have a variable named Pump.");
  }
  ErrorNumber = 0;
  AppendVariable(*MainModule, "Main");
  EXPECT_EQ(LookupVariable(*MainModule, "MAIN"), 1);  // the main program may use its own name
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(VariableLookup, LocalsAreFoundThroughTheRoutineHash) {
  // The first local carries the routine's own name. Six locals give 24 slots.
  const std::vector<std::string> names = {"F1", "a", "b", "c[1]", "c[2]", "total"};
  TRoutineRecord& r = MakeRoutine(1, names);
  for (const std::string& name : names) {
    const std::int32_t slot = FindLocalVariable(UpperName30(name), 1);
    ASSERT_GT(slot, 0) << name;
    ASSERT_NE(r.LocalHash[static_cast<std::size_t>(slot)], nullptr) << name;
    EXPECT_EQ(r.LocalHash[static_cast<std::size_t>(slot)]->UpperName, UpperName30(name));
  }
  const std::int32_t absent = FindLocalVariable("ZZ", 1);
  // For an unknown name the lookup may give 0 or a free slot, so a caller must also test whether
  // the slot is empty before using it.
  if (absent > 0) {
    EXPECT_EQ(r.LocalHash[static_cast<std::size_t>(absent)], nullptr);
  }
  EXPECT_EQ(FindLocalVariable("A", 0), 0);
  // 301 lies outside the valid routine numbers and must be answered with 0 without reading the
  // table there.
  EXPECT_EQ(FindLocalVariable("A", 301), 0);
  EXPECT_EQ(FindLocalVariable("A", 2), 0);  // no such routine
}

TEST_F(VariableLookup, SmallOrFullLocalHashesGiveNoSlot) {
  MakeRoutine(1, {"F1"});  // 4 slots: too few to be used
  EXPECT_EQ(FindLocalVariable("F1", 1), 0);
  // A probe that would pass the last slot ends with 0 (there is no wrap-around).
  TRoutineRecord& r = MakeRoutine(2, {"F2", "a"});
  TLocalVariable* other = r.LocalArray[0];
  // Two locals give 8 slots. As QQQ is not among them, the slot returned is the free one where its
  // search stops.
  const std::int32_t start = FindLocalVariable("QQQ", 2);
  ASSERT_GT(start, 0);
  // Every slot from there to the last now holds a local of another name, so the search meets
  // neither QQQ nor a free slot. The loop includes LocalHashSize because slots count from 1.
  for (std::int32_t s = start; s <= r.LocalHashSize; ++s) r.LocalHash[static_cast<std::size_t>(s)] = other;
  EXPECT_EQ(FindLocalVariable("QQQ", 2), 0);
}

TEST_F(VariableLookup, LookupLocalVariableGivesPositionLinkAndValue) {
  // c[1] gets no value, which leads to the error below. F3 has no value either, but it has no
  // subscript and raises none.
  TRoutineRecord& r = MakeRoutine(3, {"F3", "x", "c[1]", "g[2]"});
  r.LocalArray[1]->Value = 2.5L;
  r.LocalArray[3]->Link = -7;  // a $COMMON variable of the main program
  std::int32_t link = -1;
  Extended value = -1;
  EXPECT_EQ(LookupLocalVariable("X", 3, link, value), 2);
  EXPECT_EQ(link, 1);
  EXPECT_EQ(value, 2.5L);
  EXPECT_EQ(LookupLocalVariable("f3", 3, link, value), 1);
  EXPECT_EQ(link, 0);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(LookupLocalVariable("G[2]", 3, link, value), 4);
  EXPECT_EQ(link, -7);
  // g[2] has no value set, yet the negative link keeps it from being reported as c[1] is.
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(LookupLocalVariable("C[1]", 3, link, value), 3);
  EXPECT_EQ(ErrorNumber, msg::ValueSubscriptNotSet);
  ErrorNumber = 0;
  EXPECT_EQ(LookupLocalVariable("nothing", 3, link, value), 0);
  // The link was 2 after c[1], so the zeros here show that a failed lookup clears both results
  // rather than leaving old ones.
  EXPECT_EQ(link, 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(LookupLocalVariable("x", 77, link, value), 0);
}

TEST_F(VariableLookup, StringVariableTextReadsTheStringTable) {
  StringValues = {"??", "first", "second text", "third"};
  AppendVariable(*MainModule, "A$");
  AppendVariable(*MainModule, "B");
  AppendVariable(*MainModule, "P$");
  AppendVariable(*MainModule, "Big$");
  // The value 3 stands for entry 2, second text, since values count from 1 and the table from 0.
  MainModule->Variable(1)->Value = 3;
  MainModule->Variable(2)->Value = 3;
  MainModule->Variable(3)->Value = 1;  // the placeholder is never returned
  // The table has four entries, so 9 points past its end and the lookup must fall back to the
  // name.
  MainModule->Variable(4)->Value = 9;
  TRoutineRecord& r = MakeRoutine(1, {"F1", "s$"});
  // Only the whole part counts: 4.4 is taken as 4 and gives entry 3, third.
  r.LocalArray[1]->Value = 4.4L;
  struct Case {
    const char* name;
    std::int32_t routine;
    const char* text;
  };
  // Whenever no string can be found, the name itself comes back: for B, which is no string
  // variable, for a value outside the table, for an unknown name and for a lone $. Routine 0
  // searches the given unit, and 1 searches the locals of that routine.
  const Case cases[] = {{"A$", 0, "second text"}, {"B", 0, "B"},   {"P$", 0, "P$"}, {"Big$", 0, "Big$"},
                        {"Nope$", 0, "Nope$"},     {"s$", 1, "third"}, {"$", 0, "$"}};
  for (const Case& c : cases) {
    std::string text;
    StringVariableText(MainModule, c.name, c.routine, text);
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST_F(VariableLookup, ExpandModulePrefixShowsTheUnitName) {
  FindModule("M");
  struct Case {
    const char* name;
    const char* text;
  };
  // The number between @ and the backslash becomes the unit's name, with 0 for the main program; 7
  // has no unit and stays a number. Only then does the point turn into a colon and a blank.
  // Without a number or a backslash the name is left alone. The last case shows the cut at 30
  // characters: 2 + 26 + 2 leaves no room for 0123.
  const Case cases[] = {
      {"@1\\X.Y", "M\\X: Y"},
      {"@0\\A", "Main\\A"},
      {"@7\\X.Y", "7\\X: Y"},
      {"X.Y", "X.Y"},
      {"@\\X", "@\\X"},
      {"@1X", "@1X"},
      {"@1\\Abcdefghijklmnopqrstuvwxyz.0123", "M\\Abcdefghijklmnopqrstuvwxyz: "},
  };
  for (const Case& c : cases) {
    std::string text;
    ExpandModulePrefix(c.name, text);
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST_F(VariableLookup, RemoveUnknownClosesTheGap) {
  Populate(*MainModule, 7, 0);
  const std::int16_t order[] = {4, 2, 7, 5};
  for (std::int16_t k : order) {
    // The count is raised first because the list starts at 1. The variable gets its position in
    // return, so list and variables point at each other and both sides must be corrected on
    // removal.
    MainModule->Unknowns[static_cast<std::size_t>(++MainModule->UnknownCount)] = k;
    MainModule->Variable(k)->UnknownNo = MainModule->UnknownCount;
  }
  // The argument is a variable number, not a position. Variables 7 and 5 each move down one place,
  // and their UnknownNo must follow.
  RemoveUnknown(*MainModule, 2);
  ASSERT_EQ(MainModule->UnknownCount, 3);
  EXPECT_EQ(MainModule->Unknowns[1], 4);
  EXPECT_EQ(MainModule->Unknowns[2], 7);
  EXPECT_EQ(MainModule->Unknowns[3], 5);
  EXPECT_EQ(MainModule->Variable(7)->UnknownNo, 2);
  EXPECT_EQ(MainModule->Variable(5)->UnknownNo, 3);
  RemoveUnknown(*MainModule, 6);
  // Variable 6 is not in the list, so the call must change nothing.
  EXPECT_EQ(MainModule->UnknownCount, 3);
}

TEST_F(VariableLookup, CountEquationsLeavesNoCursor) {
  Populate(*MainModule, 0, 3);
  EXPECT_EQ(CountEquations(*MainModule), 3);
}

TEST_F(VariableLookup, FreeRoutineEquationTextsEmptiesEveryStatement) {
  TRoutineRecord& r = MakeRoutine(1, {"F1"});
  r.FirstStatement = std::make_unique<TEquationRecord>();
  r.FirstStatement->Text = "F1=2*x";
  r.FirstStatement->Next = std::make_unique<TEquationRecord>();
  r.FirstStatement->Next->Text = "x=3";
  FreeRoutineEquationTexts(1);
  // Routines 0 and 400 do not exist, and the calls must simply return.
  FreeRoutineEquationTexts(0);
  FreeRoutineEquationTexts(400);
  // The statement records stay linked and only their texts are emptied.
  EXPECT_TRUE(r.FirstStatement->Text.empty());
  EXPECT_TRUE(r.FirstStatement->Next->Text.empty());
}

TEST_F(VariableLookup, UpdateGuessesTakesValuesButNotNoValue) {
  Populate(*MainModule, 3, 0);
  MainModule->Variable(1)->Value = 5;
  MainModule->Variable(2)->Guess = 7;  // value not set yet
  MainModule->Variable(3)->Value = -2;
  TModuleRecord* sub = FindModule("S");
  sub->IsSubprogram = 1;
  sub->Defined = 1;
  AppendVariable(*sub, "Y");
  sub->Variable(1)->Value = 11;
  TModuleRecord* mod = FindModule("M");
  mod->Defined = 1;
  mod->InstanceCount = 1;
  AppendVariable(*mod, "A");
  AppendVariable(*mod, "B");
  // A module with a single instance has its variables represented in the main program, and BlockNo
  // gives the number of that main variable. The guess of A is therefore taken from main variable
  // 1, whose value is 5.
  mod->Variable(1)->BlockNo = 1;  // instance of A is main variable 1
  mod->Variable(2)->BlockNo = 3;  // the main program's last variable also supplies a guess
  TModuleRecord* unused = FindModule("N");
  AppendVariable(*unused, "Z");
  unused->Variable(1)->Value = 9;

  UpdateGuesses(1);
  EXPECT_EQ(MainModule->Variable(1)->Guess, 5);
  // Variable 2 never got a value, so its guess of 7 must survive; copying the marker for no value
  // would spoil the next start.
  EXPECT_EQ(MainModule->Variable(2)->Guess, 7);
  EXPECT_EQ(sub->Variable(1)->Guess, 1);  // only the main program was asked for

  // With -1 the update covers the main program and the units defined in this compilation.
  UpdateGuesses(-1);
  EXPECT_EQ(MainModule->Variable(3)->Guess, -2);
  EXPECT_EQ(sub->Variable(1)->Guess, 11);
  EXPECT_EQ(mod->Variable(1)->Guess, 5);
  EXPECT_EQ(mod->Variable(2)->Guess, -2);
  EXPECT_EQ(unused->Variable(1)->Guess, 1);  // not defined in this compilation

  mod->InstanceCount = 2;  // two instances: no single main variable stands for it
  MainModule->Variable(1)->Value = 50;
  UpdateGuesses(3);
  // Main variable 1 now holds 50, so a guess still at 5 shows that nothing was copied.
  EXPECT_EQ(mod->Variable(1)->Guess, 5);
  UpdateGuesses(0);
  UpdateGuesses(99);
}

TEST_F(VariableLookup, ResetGuessesTakesTheLetterDefaults) {
  // Entry 1 serves names that begin with A: guess 10 and limits 0 and 100. Entry 2 keeps its
  // initial values, so beta gets the guess 1 and an infinite lower limit.
  DefaultVarInfo[1] = TDefaultVarInfo{10, 0, 100, StyleAutomatic, 3, ""};
  Populate(*MainModule, 0, 0);
  AppendVariable(*MainModule, "alpha");
  AppendVariable(*MainModule, "beta");
  for (int k = 1; k <= 2; ++k) {
    TVariableInfo* v = MainModule->Variable(k);
    v->Guess = 42;
    v->Lower = -5;
    v->Upper = 5;
    // These are set to non-zero values so that the checks can see the reset clear them along with
    // the numbers.
    v->GuessVar = 2;
    v->UpperVar = 1;
  }
  TModuleRecord* library = FindModule("L");
  // With these two marks the unit counts as a library unit, whose guesses must outlast even a
  // reset of everything.
  library->FromLibrary = 1;
  library->HeaderRead = 1;
  AppendVariable(*library, "alpha");
  library->Variable(1)->Guess = 42;

  // A positive argument resets just that variable of the main program, while 0 resets them all.
  ResetGuesses(2);
  EXPECT_EQ(MainModule->Variable(1)->Guess, 42);
  EXPECT_EQ(MainModule->Variable(2)->Guess, 1);
  EXPECT_EQ(MainModule->Variable(2)->Lower, -Infinity);
  EXPECT_EQ(MainModule->Variable(2)->GuessVar, 0);
  ResetGuesses(0);
  const TVariableInfo& a = *MainModule->Variable(1);
  EXPECT_EQ(a.Guess, 10);
  EXPECT_EQ(a.Lower, 0);
  EXPECT_EQ(a.Upper, 100);
  EXPECT_EQ(a.GuessVar, 0);
  EXPECT_EQ(a.UpperVar, 0);
  EXPECT_EQ(library->Variable(1)->Guess, 42);
}

// ---- Check summary -------------------------------------------------------------------------------

struct SummaryCase {
  const char* label;
  // The degrees of freedom are variables minus parametric minus equations; the first case gives 5
  // - 2 - 3 = 0.
  int variables, equations, parametric;
  std::uint32_t milliseconds;
  std::string expected;
};

TEST_F(VariableLookup, CheckSummaryOfTheMainProgram) {
  const std::string ok = "No syntax errors were detected.  Compilation time: ";
  // A single equation or variable is written as the word one, and other counts, 0 included, as
  // digits with a plural. Seconds are cut to tenths and not rounded: 123456 ms gives 123.4. The
  // time appears only when the counts balance.
  const SummaryCase cases[] = {
      {"balanced with a table", 5, 3, 2, 1250,
       "There are 3 equations and 5 variables with 2 set in the Parametric table.  " + ok + "1.2 sec"},
      {"one equation", 1, 1, 0, 500, "There is one equation and one variable.  " + ok + "0.5 sec"},
      {"empty", 0, 0, 0, 0, "There are 0 equations and 0 variables.  " + ok + "0.0 sec"},
      {"underspecified", 4, 2, 0, 100,
       "There are 2 equations and 4 variables.  The problem is underspecified and cannot be solved."},
      {"overspecified", 2, 3, 0, 100,
       "There are 3 equations and 2 variables.  The problem is overspecified and cannot be solved."},
      {"long compile", 2, 2, 0, 123456, "There are 2 equations and 2 variables.  " + ok + "123.4 sec"},
  };
  for (const SummaryCase& c : cases) {
    // Populate adds to what is there, so each case needs a new, empty main program.
    ReleaseProblemModel();
    CreateMainProgramRecord();
    Populate(*MainModule, c.variables, c.equations);
    std::string text;
    const std::int32_t freedom = CheckSummaryText(*MainModule, c.parametric, text, commands::ProgramRunMode(), c.milliseconds);
    EXPECT_EQ(text, c.expected) << c.label;
    EXPECT_EQ(freedom, c.variables - c.parametric - c.equations) << c.label;
  }
}

// Input items of the problem's Diagram for the first n variables.
void DiagramInputItems(std::int16_t n) {
  // Items left from an earlier call would be counted as inputs too.
  ClearDiagram();
  for (std::int16_t k = 1; k <= n; ++k) {
    TDiagramItem item;
    item.Kind = DiagramInput;
    item.VarIndex = k;
    DiagramModel().TextItems.push_back(item);
  }
}

TEST_F(VariableLookup, CheckSummaryOptions) {
  Populate(*MainModule, 6, 2);
  const std::uint32_t compileMilliseconds = 1200;
  std::string text;

  MainModule->IntegrationCount = 1;
  // One variable used for integration and three set in the table leave 6 - 1 - 3 - 2 = 0 degrees
  // of freedom.
  EXPECT_EQ(CheckSummaryText(*MainModule, 3, text, commands::ProgramRunMode(), compileMilliseconds), 0);
  EXPECT_EQ(text, "There are 2 equations and 6 variables with 1 variable used for integration and 3 set in the "
                  "Parametric table.  No syntax errors were detected.  Compilation time: 1.2 sec");

  MainModule->IntegrationCount = 2;
  // two inputs in the problem's Diagram (they count whether or not its window is shown)
  DiagramInputItems(2);
  // Here the Diagram supplies what the table did before: 6 - 2 - 2 - 2 = 0.
  CheckSummaryText(*MainModule, 0, text, commands::ProgramRunMode(), compileMilliseconds);
  // Cleared straight after the call, so that the later calls in this test find no Diagram inputs.
  ClearDiagram();
  EXPECT_EQ(text, "There are 2 equations and 6 variables with 2 variables used for integration and 2 set in the "
                  "Diagram.  No syntax errors were detected.  Compilation time: 1.2 sec");
  UseDiagramInput = false;
  MainModule->IntegrationCount = 0;
  Preferences.SetComplexMode(true);
  DecimalSeparator = ',';
  // a Check does not call an underspecified problem unsolvable
  EXPECT_EQ(CheckSummaryText(*MainModule, 0, text, commands::ProgramRunMode(), compileMilliseconds, false, true), 4);
  EXPECT_EQ(text, "There are 2 equations and 6 variables in complex number mode.  No syntax errors were detected.  "
                  "Compilation time: 1,2 sec");

  // the run of a Min/Max search: the free unknowns are its independent variables
  CheckSummaryText(*MainModule, 0, text, commands::ProgramRunMode(), compileMilliseconds, true);
  // Neither a verdict nor a time follows, since the four free variables are what the search is
  // meant to vary.
  EXPECT_EQ(text, "There are 2 equations and 6 variables in complex number mode.  ");
  Populate(*MainModule, 11, 0);  // 17 variables, 2 equations: 15 degrees of freedom
  CheckSummaryText(*MainModule, 0, text, commands::ProgramRunMode(), compileMilliseconds, true);
  // With 15 free variables the whole summary gives way to the message about the limit on a search.
  EXPECT_EQ(text, MessageTextOf(msg::MinimizationMaximizationPossibleOnly));
}

TEST_F(VariableLookup, CheckSummaryOfUnits) {
  TModuleRecord* m = FindModule("Pump");
  // Inputs are taken off the count that is shown: 5 variables less 2 inputs give the 3 in the
  // text. As many equations as that leave the unit without outputs.
  m->InputCount = 2;
  Populate(*m, 5, 3);
  std::string text;
  CheckSummaryText(*m, 0, text, commands::ProgramRunMode(), 0);
  EXPECT_EQ(text, "There are 3 equations and 3 variables.  Module Pump is missing one or more equations since it "
                  "currently does not have any outputs.");
  m->IsSubprogram = 1;
  CheckSummaryText(*m, 0, text, commands::ProgramRunMode(), 0);
  EXPECT_EQ(text, "There are 3 equations and 3 variables.  Subprogram Pump is missing one or more equations since "
                  "it currently does not have any outputs.");
  // Six variables less 2 inputs make 4 against 3 equations, so the unit now lacks an equation.
  Populate(*m, 1, 0);
  CheckSummaryText(*m, 0, text, commands::ProgramRunMode(), 0);
  EXPECT_EQ(text, "There are 3 equations and 4 variables.  Module Pump is underspecified and cannot be solved.");
}

TEST_F(VariableLookup, CheckSummaryInFrench) {
  FrenchLocale = true;
  const std::uint32_t compileMilliseconds = 1200;
  Populate(*MainModule, 5, 3);
  std::string text;
  CheckSummaryText(*MainModule, 2, text, commands::ProgramRunMode(), compileMilliseconds);
  // Accented letters are single bytes, and the literal is split after E9 because the e that
  // follows would be read as part of the hex escape. Sentences with no French wording remain in
  // English.
  EXPECT_EQ(text, "Il y a 3 \xE9quations et 5 variables avec 2 fix\xE9" "e(s) dans la table param\xE9trique.  "
                  "No syntax errors were detected.  Temps de compilation: 1.2 sec");
  // Now 6 variables less one for integration and one from the Diagram stand against 3 equations,
  // which leaves one degree of freedom.
  Populate(*MainModule, 1, 0);
  MainModule->IntegrationCount = 1;
  DiagramInputItems(1);
  CheckSummaryText(*MainModule, 0, text, commands::ProgramRunMode(), compileMilliseconds);
  ClearDiagram();
  EXPECT_EQ(text, "Il y a 3 \xE9quations et 6 variables avec 1 variable utilis\xE9" "e pour cette integration et 1 "
                  "fix\xE9" "e(s) dans le diagramme.  Le probl\xE8me  is underspecified and cannot be solved.");
  neighbours_->Diagram.Shown = false;
  MainModule->IntegrationCount = 0;

  TModuleRecord* m = FindModule("Pump");
  // Pump has no inputs here, so one equation for one variable completes it, unlike the balanced
  // Pump with two inputs in CheckSummaryOfUnits.
  Populate(*m, 1, 1);
  CheckSummaryText(*m, 0, text, commands::ProgramRunMode(), compileMilliseconds);
  EXPECT_EQ(text, "There is one equation and une variable.  No syntax errors were detected.  Temps de compilation: "
                  "1.2 sec");
  // The second equation outnumbers the single variable, which makes the unit overspecified.
  Populate(*m, 0, 1);
  CheckSummaryText(*m, 0, text, commands::ProgramRunMode(), compileMilliseconds);
  EXPECT_EQ(text, "Il y a 2 \xE9quations et une variable.  Le module Pump is overspecified and cannot be solved.");
}

}  // namespace
}  // namespace qor
