/*
 * Exercises the in-memory problem model: the name hash, variable records, equation pools, argument
 * lists, module records and the store of occurrence nodes. Most tests share a fixture that starts
 * a headless engine and builds a new main program record, so they begin with one module and no
 * variables. They call the model and then look straight into globals such as MainModule,
 * ModuleList and ErrorNumber. Refusals show up as a return value, an ErrorNumber or both, which is
 * why some tests set ErrorNumber back to 0 between two expected failures. The name hash and the
 * equation pools are read from index 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/property_object.h"
#include "core/error_state.h"
#include "core/problem_state.h"

namespace qor {
namespace {

// The model lives in globals that outlast a single test. SetUp and TearDown both release it and
// restore the letter defaults, so a test may change DefaultVarInfo or leave variables behind
// without disturbing the next one.
class ProblemModel : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly(true));
    // The old model has to go before CreateMainProgramRecord builds the new one below. Tests that
    // expect exactly one module, or index 1 for the first variable, depend on this order.
    ReleaseProblemModel();
    DefaultVarInfo = InitialDefaultVarInfo();
    MaxVariables = 10000;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    CreateMainProgramRecord();
  }
  void TearDown() override {
    ReleaseProblemModel();
    DefaultVarInfo = InitialDefaultVarInfo();
    // An argument of 0 asks for no simulated failures, so one that a test left unused cannot
    // strike the next test.
    SimulateAllocationFailures(0);
    ErrorNumber = 0;
  }
  // In C++ the remainder of a negative number is negative or zero, hence the abs: a hash of -3
  // gives slot 4. Adding 1 keeps the result in 1..14000.
  static std::int32_t Slot(const std::string& name) { return std::abs(VariableNameHash(name) % 14000) + 1; }
};

// Pins the exact slot numbers, checking the model's own lookup and the fixture's Slot against the
// same constants. For X, 92360 % 14000 = 8360, plus 1 is 8361. A[10] and A[19] meet in slot 8385
// because the last digit does not enter the sum.
TEST_F(ProblemModel, HashSlotsFollowTheNameArithmetic) {
  struct Case {
    const char* name;
    std::int32_t slot;
  };
  // X: 56 + 88*1024 - 31*32 + 199*16 = 92360; Y one more first and 1024 more last.
  // A[10]: 33 + 49*1024 - 28*32 + 59*16 + 3*49 - 20 = 50384. AB: 33 + 66*1024 - 31*32 + 34*16 = 67169.
  const Case cases[] = {{"X", 8361}, {"Y", 9386}, {"A[10]", 8385}, {"A[19]", 8385}, {"AB", 11170}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindVariableIn(*MainModule, c.name), c.slot) << c.name;
    EXPECT_EQ(Slot(c.name), c.slot) << c.name;
  }
}

// All ten names hash to one slot, so this checks linear probing. A[19] goes in first and takes the
// start slot, A[18] the one after it, and A[10] ends at start + 9.
TEST_F(ProblemModel, ArrayElementsThatShareASlotAreToldApartByInsertionOrder) {
  const std::int32_t start = Slot("A[10]");
  // Insert A[19] .. A[10] in reverse: each takes the next free slot after the first.
  for (int i = 19; i >= 10; --i) ASSERT_GT(AppendVariable(*MainModule, "A[" + std::to_string(i) + "]"), 0);
  for (int i = 19; i >= 10; --i) {
    const std::string name = "A[" + std::to_string(i) + "]";
    const std::int32_t slot = FindVariableIn(*MainModule, name);
    EXPECT_EQ(slot, start + (19 - i)) << name;
    // A slot holds a variable's index, not the record itself, so the name has to be compared
    // through Variable().
    const TVariableInfo* v = MainModule->Variable(MainModule->NameHash[static_cast<std::size_t>(slot)]);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->UpperName, name);
  }
  // For a name that is not stored, FindVariableIn returns the free slot where its probe stopped.
  // Callers must therefore test the slot's content for 0 and not the slot number.
  EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(FindVariableIn(*MainModule, "A[20]"))], 0);
}

// Fills every slot from the hash position of WRAPPED up to 14000, so the probe has to go on at
// slot 1. Slot 0 is not part of the ring.
TEST_F(ProblemModel, ProbeWrapsFromTheLastSlotToTheFirst) {
  const std::int32_t start = Slot("WRAPPED");
  const std::int32_t blocker = AppendVariable(*MainModule, "Q");
  const std::int32_t blockerSlot = FindVariableIn(*MainModule, "Q");
  // Q is taken out of its own slot so that its index stands only where the loop below plants it.
  // The record itself stays, and since its name differs from WRAPPED the probe moves on.
  MainModule->NameHash[static_cast<std::size_t>(blockerSlot)] = 0;
  for (std::int32_t s = start; s <= 14000; ++s) MainModule->NameHash[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(blocker);
  EXPECT_EQ(FindVariableIn(*MainModule, "WRAPPED"), 1);
  const std::int32_t index = AppendVariable(*MainModule, "Wrapped");
  EXPECT_EQ(MainModule->NameHash[1], index);
  EXPECT_EQ(FindVariableIn(*MainModule, "WRAPPED"), 1);
}

// A deleted entry is marked -1 and not 0, because 0 ends a probe: with 0 in the start slot, the
// search for A[11] would stop there and miss it.
TEST_F(ProblemModel, DeletedEntryIsPassedOverAndNotReused) {
  const std::int32_t start = Slot("A[10]");
  AppendVariable(*MainModule, "A[10]");
  const std::int32_t a11 = AppendVariable(*MainModule, "A[11]");
  MainModule->NameHash[static_cast<std::size_t>(start)] = -1;  // A[10] deleted
  EXPECT_EQ(FindVariableIn(*MainModule, "A[11]"), start + 1);
  EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(start + 1)], a11);
  const std::int32_t a12 = AppendVariable(*MainModule, "A[12]");
  // A[12] hashes to the start slot too, but passes both the -1 and A[11] and settles at start + 2.
  // Deleted slots are not refilled by an append.
  EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(start)], -1);
  EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(start + 2)], a12);
}

// The hash takes characters counted from the end of the name, so very short names are its edge
// case. Even the empty name must get an index and a slot in 1..14000.
TEST_F(ProblemModel, ShortAndOddNamesHashWithinTheirCharacters) {
  // A "]" at the end of a name of 1 or 2 characters: the character two before does not exist.
  for (const char* name : {"]", "A]", "", "[]"}) {
    const std::int32_t index = AppendVariable(*MainModule, name);
    ASSERT_GT(index, 0) << name;
    const std::int32_t slot = FindVariableIn(*MainModule, name);
    ASSERT_GE(slot, 1);
    ASSERT_LE(slot, 14000);
    EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(slot)], index) << name;
  }
}

// The 36 character name keeps its 26 letters and the digits 0123. The stored Name keeps its case,
// while UpperName is the form used for matching.
TEST_F(ProblemModel, NamesAreCutTo30CharactersAndFoundInAnyCase) {
  const std::string longName = "Abcdefghijklmnopqrstuvwxyz0123456789";
  const std::int32_t index = AppendVariable(*MainModule, longName);
  const TVariableInfo* v = MainModule->Variable(index);
  EXPECT_EQ(v->Name, longName.substr(0, 30));
  EXPECT_EQ(v->UpperName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(FindVariableIn(*MainModule, UpperName30(longName)))], index);
  // Both names are the same 30 characters once cut and raised to upper case, so the trailing ZZZ
  // makes no difference and the slots agree.
  EXPECT_EQ(FindVariableIn(*MainModule, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), FindVariableIn(*MainModule, UpperName30("abcdefghijklmnopqrstuvwxyz0123ZZZ")));
}

// Fills the model up to the MaxVariables set in SetUp. The append after that must return 0, set
// the error and its help context, and leave the count and the hash untouched.
TEST_F(ProblemModel, The10001stVariableIsRefusedWithMessage70) {
  for (int i = 1; i <= 10000; ++i) ASSERT_EQ(AppendVariable(*MainModule, "V" + std::to_string(i)), i);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(AppendVariable(*MainModule, "V10001"), 0);
  EXPECT_EQ(ErrorNumber, msg::QORProvidesMemorySpace);
  EXPECT_EQ(MessageHelpContext, 17);
  EXPECT_EQ(MainModule->VariableCount, 10000);
  std::string text;
  GetMessageText(0, msg::QORProvidesMemorySpace, text);
  EXPECT_EQ(text.rfind("QOR provides memory space for up to 10000 variables.", 0), 0u);
  EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(FindVariableIn(*MainModule, "V10001"))], 0);
  // A name added close to the limit is still found, so the refusal did no harm to the entries
  // already there.
  EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(FindVariableIn(*MainModule, "V9999"))], 9999);
}

// Defaults come from a table with one row per letter, A at 1 to Z at 26, chosen by the name's
// first letter in either case. The first part checks the untouched row, before the test changes
// the rows for T and H.
TEST_F(ProblemModel, NewVariablesTakeTheDefaultsOfTheirInitialLetter) {
  const TVariableInfo plain = *NewVariableRecord("x");
  EXPECT_EQ(plain.Guess, 1);
  EXPECT_EQ(plain.Lower, -Infinity);
  EXPECT_EQ(plain.Upper, Infinity);
  EXPECT_EQ(plain.Format, (TNumberFormat{StyleAutomatic, 3}));
  EXPECT_EQ(plain.Units, "");
  EXPECT_EQ(plain.Value, NoValue);
  EXPECT_EQ(plain.SavedValue, NoValue);
  EXPECT_EQ(plain.ArrayRow, -32766);
  EXPECT_EQ(plain.UncertaintyVar, -32760);
  EXPECT_EQ(plain.Uncertainty, NoValue);
  EXPECT_EQ(plain.DisplayFormatCode, 1);

  DefaultVarInfo[20] = TDefaultVarInfo{300, 200, 400, StyleFixed, 2, "K"};  // T
  DefaultVarInfo[8] = TDefaultVarInfo{5, 0, 10, StyleHidden, 4, ""};       // H
  // NewVariableRecord reads the row when it is called, so Tin gets the values written just above.
  const TVariableInfo tin = *NewVariableRecord("Tin");
  EXPECT_EQ(tin.Guess, 300);
  EXPECT_EQ(tin.Lower, 200);
  EXPECT_EQ(tin.Upper, 400);
  EXPECT_EQ(tin.Format, (TNumberFormat{StyleFixed, 2}));
  EXPECT_EQ(tin.Units, "K");
  // Hidden is not stored as a style of its own: the format falls back to automatic and
  // DisplayFormatCode becomes 0 instead of 1.
  const TVariableInfo hidden = *NewVariableRecord("h1");
  EXPECT_EQ(hidden.Format.Style, StyleAutomatic);
  EXPECT_EQ(hidden.DisplayFormatCode, 0);
  // A name with $ makes a string variable, also when a subscript follows as in T$[2]. It gets
  // string format, with value and guess both 1.
  const TVariableInfo text = *NewVariableRecord("name$");
  EXPECT_TRUE(text.IsString);
  EXPECT_EQ(text.Format, (TNumberFormat{StyleString, 0}));
  EXPECT_EQ(text.Value, 1);
  EXPECT_EQ(text.Guess, 1);
  EXPECT_TRUE(NewVariableRecord("T$[2]")->IsString);
  // A generated instance name takes the row of the first letter it holds.
  EXPECT_EQ(NewVariableRecord("@1\\2.Tout")->Guess, 300);
}

// Capacities count bytes while counts are in entries. Five constants fill 50 bytes, so each takes
// 10; five operands fill 20 bytes, so each takes 4. A pool grows by its first size, and only when
// an entry no longer fits.
TEST_F(ProblemModel, PoolsGrowInByteStepsWhenFull) {
  TEquationRecord e;
  EXPECT_EQ(e.ConstantCapacity, 50);
  EXPECT_EQ(e.IntOperandCapacity, 20);
  EXPECT_EQ(e.CodeCapacity, 200);
  for (int i = 1; i <= 5; ++i) AddConstant(&e, i);
  EXPECT_EQ(e.ConstantCapacity, 50);
  AddConstant(&e, 6);
  EXPECT_EQ(e.ConstantCapacity, 100);
  EXPECT_EQ(e.ConstantCount, 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(e.Constants[i], i);

  for (int i = 1; i <= 5; ++i) AddIntOperand(&e, 100 + i);
  EXPECT_EQ(e.IntOperandCapacity, 20);
  AddIntOperand(&e, 106);
  EXPECT_EQ(e.IntOperandCapacity, 40);
  EXPECT_EQ(e.IntOperands[6], 106);

  // 6 constants and 6 operands emitted 12 words; the 51st word grows the code to 400 bytes.
  for (int i = 13; i <= 50; ++i) EmitCode(&e, OpPlus);
  EXPECT_EQ(e.CodeCapacity, 200);
  EmitCode(&e, OpTimes);
  EXPECT_EQ(e.CodeCapacity, 400);
  EXPECT_EQ(e.CodeCount, 51);
  // Adding a constant or an operand also emits one code word. Words 1 to 6 thus belong to the
  // constants and 7 to 12 to the operands.
  EXPECT_EQ(e.Code[1], CodeConstant);
  EXPECT_EQ(e.Code[7], CodeIntOperand);
  EXPECT_EQ(e.Code[51], OpTimes);
  EXPECT_EQ(ErrorNumber, 0);
}

// When the pool cannot grow, AddConstant must change nothing: count, capacity and existing values
// stay, and no code word is emitted for the lost constant. Otherwise the code would refer to a
// constant that is not there.
TEST_F(ProblemModel, FailedGrowthLeavesThePoolAsItWas) {
  TEquationRecord e;
  for (int i = 1; i <= 5; ++i) AddConstant(&e, i);
  SimulateAllocationFailures(1);
  AddConstant(&e, 6);
  EXPECT_EQ(ErrorNumber, msg::NotEnoughMemoryComplete);
  EXPECT_EQ(e.ConstantCount, 5);
  EXPECT_EQ(e.ConstantCapacity, 50);
  EXPECT_EQ(e.CodeCount, 5);
  EXPECT_EQ(e.Constants[5], 5);
  ErrorNumber = 0;
  // Just one failure was asked for, so the same call now succeeds and the constant lands at index
  // 6.
  AddConstant(&e, 6);
  EXPECT_EQ(e.ConstantCount, 6);
  EXPECT_EQ(e.Constants[6], 6);
}

// An entry of 0 or more opens a new group, and -1 adds an element to the current one. Thus 7, -1,
// -1, 9 gives groups of 3 and 1. The list name is cut to 30 characters like a variable name.
TEST_F(ProblemModel, ArgumentGroupsFollowTheEntries) {
  std::unique_ptr<TArgumentList> chain;
  TArgumentList* list = NewArgumentList(ArgsExternalOrBuiltIn, "Interpolate2DMaximumLengthNameCutHere", chain);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Name, "Interpolate2DMaximumLengthName");
  EXPECT_EQ(list->Kind, -3);
  EXPECT_EQ(list->Capacity, 200);
  for (std::int32_t entry : {7, -1, -1, 9}) ASSERT_TRUE(AddArgument(*list, entry));
  EXPECT_EQ(list->GroupCount, 2);
  EXPECT_EQ(list->GroupSizes[1], 3);
  EXPECT_EQ(list->GroupSizes[2], 1);
  EXPECT_EQ(list->Count, 4);
  EXPECT_EQ(list->Entries[1], 7);
  EXPECT_EQ(list->Entries[4], 9);

  // A list emptied for reuse starts its groups again with its first entry.
  list->Count = 0;
  // GroupCount still held 2 here. An entry added while Count is 0 must start the groups afresh, or
  // the new one would become group 3.
  ASSERT_TRUE(AddArgument(*list, 0));
  EXPECT_EQ(list->GroupCount, 1);
}

// The limit of 300 is on groups, not entries: after 300 groups a -1 is still accepted, while a
// further 0 is refused and leaves both counts as they were.
TEST_F(ProblemModel, The301stGroupIsRefusedWithMessage14) {
  std::unique_ptr<TArgumentList> chain;
  TArgumentList* list = NewArgumentList(ArgsModuleCall, "M", chain);
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(AddArgument(*list, 0));
  EXPECT_EQ(list->Capacity, 1200);  // 300 entries of 4 bytes, grown in steps of 200
  ASSERT_TRUE(AddArgument(*list, -1));  // the last group may still grow
  EXPECT_EQ(list->GroupSizes[300], 2);
  EXPECT_FALSE(AddArgument(*list, 0));
  EXPECT_EQ(ErrorNumber, msg::SubscriptsEnclosedWithinSquare);
  EXPECT_EQ(list->GroupCount, 300);
  EXPECT_EQ(list->Count, 301);

  ErrorNumber = 0;
  TArgumentList* other = NewArgumentList(ArgsModuleCall, "N", chain);
  EXPECT_FALSE(AddArgument(*other, -1));  // a range element with no argument before it
  EXPECT_EQ(ErrorNumber, msg::SubscriptsEnclosedWithinSquare);
  EXPECT_EQ(other->Count, 0);
}

// New lists are put at the front of the pending chain, so G stands before F. Taking the first and
// appending it to the equation twice keeps that order and leaves the pending chain empty.
TEST_F(ProblemModel, ArgumentListsChainInFrontAndAppendAtTheEnd) {
  std::unique_ptr<TArgumentList> pending;
  NewArgumentList(208, "F", pending);
  NewArgumentList(208, "G", pending);
  EXPECT_EQ(pending->Name, "G");
  EXPECT_EQ(pending->Next->Name, "F");

  TEquationRecord e;
  AppendCallList(&e, TakeFirstArgumentList(pending));
  AppendCallList(&e, TakeFirstArgumentList(pending));
  EXPECT_EQ(pending, nullptr);
  ASSERT_NE(e.Calls, nullptr);
  EXPECT_EQ(e.Calls->Name, "G");
  EXPECT_EQ(e.Calls->Next->Name, "F");
  EXPECT_EQ(e.Calls->Next->Next, nullptr);

  // Appending null sets the error in both append functions. ErrorNumber is zeroed in between so
  // that the second check cannot pass on the first call's error.
  AppendCallList(&e, nullptr);
  EXPECT_EQ(ErrorNumber, msg::StackErrorReportProblem);
  ErrorNumber = 0;
  AppendArrayArgumentList(&e, nullptr);
  EXPECT_EQ(ErrorNumber, msg::StackErrorReportProblem);
}

// On a failed allocation the caller gets null and the chain is left as it was, here empty.
TEST_F(ProblemModel, NewArgumentListFailureIsMessage229) {
  std::unique_ptr<TArgumentList> chain;
  SimulateAllocationFailures(1);
  EXPECT_EQ(NewArgumentList(-1, "P", chain), nullptr);
  EXPECT_EQ(ErrorNumber, msg::StackErrorReportProblem);
  EXPECT_EQ(chain, nullptr);
}

// The main program sits at module index 0 and, unlike the units made by FindModule, owns the row,
// column, visit and block arrays. Their sizes are the limits plus one, 10000 + 1 and 14000 + 1, as
// the entries count from 1.
TEST_F(ProblemModel, MainProgramRecordHasTheSolverArrays) {
  const TModuleRecord& m = *MainModule;
  EXPECT_EQ(ModuleList.size(), 1u);
  EXPECT_EQ(m.Name, "Main");
  EXPECT_EQ(m.Title, "Main");
  EXPECT_EQ(m.ModuleIndex, 0);
  EXPECT_EQ(m.Defined, 1);
  EXPECT_EQ(m.HeaderRead, 1);
  EXPECT_EQ(m.FromLibrary, 0);
  EXPECT_EQ(m.EndPosition, 999999);
  EXPECT_EQ(m.CallResults, nullptr);
  EXPECT_EQ(m.CallVariables, nullptr);
  EXPECT_EQ(m.NameHash.size(), 14001u);
  EXPECT_EQ(m.RowHeads.size(), 10001u);
  EXPECT_EQ(m.ColumnHeads.size(), 10001u);
  EXPECT_EQ(m.VisitMarks.size(), 10001u);
  EXPECT_EQ(m.BlockEnds.size(), 10001u);
}

// Modules are matched by upper case name, so M finds the unit made for m and no second one is
// added. The long list of checks fixes the starting state of a new unit, including which arrays it
// gets.
TEST_F(ProblemModel, FindModuleMakesAUnitOnceWhateverTheCase) {
  TModuleRecord* m = FindModule("m", true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(FindModule("M"), m);
  EXPECT_EQ(ModuleList.size(), 2u);
  EXPECT_EQ(m->Name, "m");
  EXPECT_EQ(m->UpperName, "M");
  EXPECT_EQ(m->ModuleIndex, 1);
  EXPECT_EQ(m->Title, "Main");
  EXPECT_EQ(m->HasColon, 1);
  EXPECT_EQ(m->Defined, 0);
  EXPECT_EQ(m->FromLibrary, 1);
  EXPECT_EQ(m->CallingModule, 0);
  EXPECT_EQ(m->VariableCount, 0);
  EXPECT_EQ(m->IntegrationCount, 0);
  EXPECT_EQ(m->FirstEquation, nullptr);
  EXPECT_EQ(m->ProblemEquation, nullptr);
  for (std::size_t i = 1; i <= 300; ++i) EXPECT_EQ(m->ParameterValues[i], NoValue);
  for (std::size_t i = 1; i <= 600; ++i) EXPECT_EQ(m->ParameterVariables[i], 0);
  for (std::size_t i = 1; i <= 6; ++i) {
    EXPECT_EQ(m->SlotFlags[i], 0);
    EXPECT_EQ(m->SlotNumbers[i], 0);
    EXPECT_EQ(m->SlotValues[i], NoValue);
  }
  EXPECT_EQ(m->NameHash.size(), 14001u);
  EXPECT_EQ(m->Unknowns.size(), 10001u);
  EXPECT_EQ(m->SortedVariables.size(), 10001u);
  // The four solver arrays stay empty in a unit, so code that indexes them must use the main
  // program's record.
  EXPECT_TRUE(m->RowHeads.empty());
  EXPECT_TRUE(m->ColumnHeads.empty());
  EXPECT_TRUE(m->VisitMarks.empty());
  EXPECT_TRUE(m->BlockEnds.empty());
  ASSERT_NE(m->CallResults, nullptr);
  ASSERT_NE(m->CallVariables, nullptr);
  ASSERT_NE(m->ArgumentList, nullptr);
  EXPECT_EQ(m->ArgumentList->Kind, -20);
  EXPECT_EQ(m->ArgumentList->Name, "m");
  EXPECT_EQ(m->ArgumentList->Capacity, 200);
}

// Looking up an existing user module resets its variables' UnknownNo and empties its argument
// list. A library module is left alone unless the second argument is true.
TEST_F(ProblemModel, FindModuleAgainForgetsTheUnknownsOfItsVariables) {
  TModuleRecord* user = FindModule("U");
  TModuleRecord* library = FindModule("L");
  library->FromLibrary = 1;
  for (TModuleRecord* m : {user, library}) {
    AppendVariable(*m, "X");
    m->Variable(1)->UnknownNo = 4;
    AddArgument(*m->ArgumentList, 0);
  }
  FindModule("u");
  FindModule("l");
  EXPECT_EQ(user->Variable(1)->UnknownNo, 0);
  EXPECT_EQ(user->ArgumentList->Count, 0);
  EXPECT_EQ(library->Variable(1)->UnknownNo, 4);
  EXPECT_EQ(library->ArgumentList->Count, 1);
  FindModule("L", true);
  EXPECT_EQ(library->Variable(1)->UnknownNo, 0);
}

// The scan has to know which codes carry an operand. TokenLookupCol after CodeVariable and
// TokenLookup after CodeLocal are operand values that merely equal a token, and must not count as
// a hit.
TEST_F(ProblemModel, CodeScanSkipsOperandWords) {
  TEquationRecord e;
  for (std::int32_t w : {CodeVariable, TokenLookupCol, CodeLocal, TokenLookup, OpEquals}) EmitCode(&e, w);
  EXPECT_FALSE(CodeHoldsToken(e, TokenLookup, TokenLookupRow));
  // The TokenLookup that follows CodeEnd is an operand word as well, so the answer stays false
  // until a token stands where a code is expected.
  for (std::int32_t w : {CodeEnd, TokenLookup, 245, CodeArgsEnd}) EmitCode(&e, w);
  EXPECT_FALSE(CodeHoldsToken(e, TokenLookup, TokenLookupRow));
  EmitCode(&e, TokenLookupRow);
  EXPECT_TRUE(CodeHoldsToken(e, TokenLookup, TokenLookupRow));
}

// Each node hangs in a row list and a column list at once, so freeing by walking both would free
// it twice. The store frees the nodes and the heads are just cleared.
TEST_F(ProblemModel, OccurrenceListsAreFreedAndBothHeadsCleared) {
  // Nodes come from the unit's store, which goes with the lists.
  TOccurrenceNode* a = MainModule->OccurrenceNodes.Take();
  TOccurrenceNode* b = MainModule->OccurrenceNodes.Take();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  *a = TOccurrenceNode{1, 1, 0, nullptr, nullptr, 1, nullptr};
  *b = TOccurrenceNode{1, 2, 0, a, nullptr, 2, nullptr};
  // Row 1 starts at b, which links on to a, while the two nodes head columns 1 and 2.
  MainModule->RowHeads[1] = b;
  MainModule->ColumnHeads[1] = a;
  MainModule->ColumnHeads[2] = b;
  FreeOccurrenceLists();
  EXPECT_EQ(MainModule->RowHeads[1], nullptr);
  EXPECT_EQ(MainModule->ColumnHeads[1], nullptr);
  EXPECT_EQ(MainModule->ColumnHeads[2], nullptr);
  EXPECT_EQ(MainModule->OccurrenceNodes.Blocks(), 0u);
}

// Nodes are taken one after the other from blocks aligned to a cache line, fresh each one, and go back
// with the whole store; a block made elsewhere is kept and not taken from.
TEST(OccurrenceStore, NodesFollowOneAnotherInAlignedBlocks) {
  TOccurrenceStore store;
  std::vector<TOccurrenceNode*> taken;
  for (int k = 0; k < 5000; ++k) {
    TOccurrenceNode* node = store.Take();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Row, 0);
    EXPECT_EQ(node->Derivative, 0);
    EXPECT_EQ(node->NextInRow, nullptr);
    EXPECT_EQ(node->Equation, nullptr);
    node->Row = k;  // a node written is not handed out again
    taken.push_back(node);
  }
  // Counts the block starts. A node that does not directly follow the one before it must begin a
  // new block, and so be aligned.
  std::size_t starts = 1;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken[0]) % OccurrenceNodeAlignment, 0u);
  for (std::size_t k = 1; k < taken.size(); ++k) {
    EXPECT_EQ(taken[k]->Row, static_cast<std::int32_t>(k));
    if (taken[k] != taken[k - 1] + 1) {
      ++starts;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken[k]) % OccurrenceNodeAlignment, 0u);
    }
  }
  // Blocks grow: a few for thousands of nodes, not one per node.
  EXPECT_EQ(starts, store.Blocks());
  EXPECT_LE(store.Blocks(), 6u);
  TOccurrenceBlock block = NewOccurrenceBlock(3);
  ASSERT_TRUE(block);
  // The raw address is noted before the move, since the block variable gives up its ownership to
  // the store in Keep.
  TOccurrenceNode* const kept = block.get();
  store.Keep(std::move(block));
  TOccurrenceNode* next = store.Take();
  EXPECT_TRUE(next < kept || next >= kept + 3);
  store.Release();
  EXPECT_EQ(store.Blocks(), 0u);
  // Release empties the store but does not close it; the next Take allocates again.
  EXPECT_NE(store.Take(), nullptr);
}

// ProblemEquation is a plain pointer into the list that FirstEquation owns, so clearing it frees
// nothing.
TEST_F(ProblemModel, CancelClearsTheLastEquationLink) {
  MainModule->FirstEquation = std::make_unique<TEquationRecord>();
  MainModule->ProblemEquation = MainModule->FirstEquation.get();
  ClearLastEquationLinks();
  EXPECT_EQ(MainModule->ProblemEquation, nullptr);
}

}  // namespace
}  // namespace qor
