/*
 * Checks how a problem is emptied: the full reset, the lighter clearing of compiled equations, and
 * the single dispose steps for equations, routines, modules, comments, lookup files and the
 * diagram window. The tests fill the global model through the fixture's helpers, run one of these
 * functions and then inspect the globals. Effects on windows, tables and plots are read from the
 * headless neighbours, mostly from their call log. A theme throughout is that library routines and
 * modules survive while user ones go, so the survivors move to lower positions and references to
 * them must be renumbered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/solution_records.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/property_object.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/settings.h"

namespace qor {
namespace {

// Besides the model, these tests change settings globals that a model release does not cover here,
// so TearDown puts units, preferences and min/max settings back by hand.
class ProblemReset : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(true));
    // The neighbours belong to the engine and the fixture only borrows the pointer. Tests
    // expecting a call to be absent rely on the log holding none from earlier tests.
    n_ = engine.Neighbours;
    ReleaseProblemModel();
    ResetIncludesLibraries = false;
    ErrorNumber = 0;
    CreateMainProgramRecord();
  }
  void TearDown() override {
    ReleaseProblemModel();
    ResetIncludesLibraries = false;
    UnitSettings = DefaultUnitSettings = TUnitSettings{};
    Preferences = DefaultPreferences = InitialPreferences();
    MinMaxSettings = TMinMaxSettings{};
  }

  // Compares whole log entries, arguments included: "Results.ResetWindow 2" does not match a
  // search for "Results.ResetWindow".
  bool Logged(const std::string& call) const {
    return std::find(n_->Log.begin(), n_->Log.end(), call) != n_->Log.end();
  }

  // An equation owning one record of every kind an equation can own.
  static std::unique_ptr<TEquationRecord> FullEquation(const std::string& text) {
    auto e = std::make_unique<TEquationRecord>();
    e->Text = text;
    AddConstant(e.get(), 2);
    AddIntOperand(e.get(), 5);
    EmitCode(e.get(), OpEquals);
    // These objects are made with plain new and linked by raw pointers, so once attached they are
    // the equation's to free. Two are chained so that disposal has to follow Next.
    auto first = new TPropertyObject;
    first->Next = new TPropertyObject;
    e->PropertyObjects = first;
    std::unique_ptr<TArgumentList> pending;
    NewArgumentList(ArgsExternalOrBuiltIn, "Lookup", pending);
    AddArgument(*pending, 0);
    AppendArrayArgumentList(e.get(), TakeFirstArgumentList(pending));
    e->IntegralTerms = std::make_unique<TIntegralTerm>();
    e->IntegralTerms->Next = std::make_unique<TIntegralTerm>();
    e->SumRecords = std::make_unique<TSumRecord>();
    e->JumpTargets = std::make_unique<TJumpTargets>();
    e->DuplicateInfo = std::make_unique<TDuplicateInfo>();
    // The template is itself an equation record, so disposing of an equation has to cope with one
    // nested inside it.
    e->DuplicateInfo->Template = std::make_unique<TEquationRecord>();
    e->DuplicateInfo->Loops.push_back({"i", "1", "N", 1});
    return e;
  }

  // Puts a routine in the table at position n with two locals, one named after the routine and one
  // named x. Both carry n as RoutineNo, which must change when the table is packed.
  static TRoutineRecord& AddRoutine(std::int32_t n, const std::string& name, bool library) {
    auto r = std::make_unique<TRoutineRecord>();
    r->Name = name;
    r->UpperName = UpperName30(name);
    r->FromLibrary = library ? 1 : 0;
    r->FirstStatement = FullEquation(name + "=1");
    r->FirstLocal = std::make_unique<TLocalVariable>();
    r->FirstLocal->Name = name;
    r->FirstLocal->UpperName = r->UpperName;
    r->FirstLocal->RoutineNo = n;
    r->FirstLocal->Next = std::make_unique<TLocalVariable>();
    r->FirstLocal->Next->Name = "x";
    r->FirstLocal->Next->UpperName = "X";
    r->FirstLocal->Next->RoutineNo = n;
    r->CallSnapshot = std::make_unique<TLocalVariable>();
    // LocalArray holds plain pointers into the chain owned by FirstLocal, so the chain must stay
    // alive as long as the array is used.
    r->LocalArray = {r->FirstLocal.get(), r->FirstLocal->Next.get()};
    NewArgumentList(ArgsRoutineHeader, name, r->ArgumentList);
    RoutineTable[static_cast<std::size_t>(n)] = std::move(r);
    // Taking the maximum lets routines be added in any order without lowering the count.
    RoutineCount = std::max(RoutineCount, n);
    return *RoutineTable[static_cast<std::size_t>(n)];
  }

  // Each equation is put in front, so the last one made heads the list: with count 3 the first
  // text is x2=1. ProblemEquation then points at that head without owning it.
  static void AddEquations(TModuleRecord& m, int count) {
    for (int i = 0; i < count; ++i) {
      auto e = FullEquation("x" + std::to_string(i) + "=1");
      e->Next = std::move(m.FirstEquation);
      m.FirstEquation = std::move(e);
    }
    m.ProblemEquation = m.FirstEquation.get();
  }

  THeadlessNeighbours* n_ = nullptr;
};

// Dirties nearly every kind of state, runs one reset and checks each in turn. The user routine and
// user module stand before the library ones on purpose, so that the libraries have to move down to
// position 1.
TEST_F(ProblemReset, ResetEmptiesTheProblemAndKeepsLibraries) {
  AppendVariable(*MainModule, "X");
  AppendVariable(*MainModule, "Y");
  AddEquations(*MainModule, 3);
  MainModule->IntegrationCount = 2;
  MainModule->RowHeads[1] = MainModule->OccurrenceNodes.Take();  // nodes come from the unit's store
  AddRoutine(1, "UserFirst", false);
  AddRoutine(2, "LibFunc", true);
  TModuleRecord* user = FindModule("UserMod");
  AppendVariable(*user, "A");
  AddEquations(*user, 2);
  TModuleRecord* library = FindModule("LibMod");
  library->FromLibrary = 1;
  library->Defined = 1;
  AddEquations(*library, 1);
  CommentList.push_back(TCommentItem{});
  n_->Shell.HelpMenu = {"1", "2", "3", "4", "5", "6", "7", "8", "Lib help"};
  n_->Results.DebugWindow = true;
  n_->Editor.SetText("x = 1\r\ny = 2");
  // The defaults are changed before the reset, so the later comparison shows that the settings are
  // copied from the current defaults and not from built-in values.
  DefaultUnitSettings.UnitSystem = 1;
  DefaultPreferences.SetComplexMode(true);
  MinMaxSettings.MaxFunctionCalls = 9;
  MinMaxSettings.Tolerance = 0.5L;
  MinMaxSettings.Method = 1;
  MinMaxSettings.IndependentVars[3] = 4;
  OpenProblemSolution.MinMaxResult = true;
  ProblemUnchanged = false;
  UseDiagramInput = false;
  ErrorNumber = msg::NotEqualSign;
  UncertaintySettings.MeasuredCount = 3;
  UncertaintySettings.MeasuredVars[2] = 9;

  ResetProblem();

  EXPECT_EQ(MainModule->VariableCount, 0);
  EXPECT_TRUE(std::all_of(MainModule->NameHash.begin(), MainModule->NameHash.end(), [](auto s) { return s == 0; }));
  EXPECT_EQ(MainModule->FirstEquation, nullptr);
  EXPECT_EQ(MainModule->ProblemEquation, nullptr);
  EXPECT_EQ(MainModule->IntegrationCount, 0);
  EXPECT_EQ(MainModule->RowHeads[1], nullptr);
  ASSERT_EQ(RoutineCount, 1);
  EXPECT_EQ(RoutineTable[1]->Name, "LibFunc");
  // The number kept in the locals has to follow the routine from table position 2 to 1.
  EXPECT_EQ(RoutineTable[1]->FirstLocal->RoutineNo, 1);
  EXPECT_EQ(RoutineTable[2], nullptr);
  ASSERT_EQ(ModuleList.size(), 2u);
  EXPECT_EQ(ModuleList[1].get(), library);
  EXPECT_EQ(library->ModuleIndex, 1);
  // The library module keeps its equations but loses its Defined mark, so it counts as not defined
  // in the emptied problem.
  EXPECT_EQ(library->Defined, 0);
  EXPECT_NE(library->FirstEquation, nullptr);
  EXPECT_TRUE(CommentList.empty());

  EXPECT_EQ(UnitSettings, DefaultUnitSettings);
  EXPECT_EQ(Preferences, DefaultPreferences);
  EXPECT_FALSE(MinMaxSettings.Maximize);
  EXPECT_EQ(MinMaxSettings.MaxFunctionCalls, 400);
  EXPECT_EQ(MinMaxSettings.Tolerance, 1.0E-4L);
  EXPECT_EQ(MinMaxSettings.Method, 2);
  EXPECT_EQ(MinMaxSettings.IndependentVars[3], 0);
  EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
  EXPECT_TRUE(ProblemUnchanged);
  EXPECT_TRUE(UseDiagramInput);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(UncertaintySettings.MeasuredCount, 0);
  EXPECT_EQ(UncertaintySettings.MeasuredVars[2], -1);
  EXPECT_EQ(SteamStateCache[1], -999);
  EXPECT_EQ(SteamStateCache[10], 0);

  // The ninth help item, standing for a library's entry, is removed and the eight before it
  // remain.
  EXPECT_EQ(n_->Shell.HelpMenu.size(), 8u);
  EXPECT_EQ(n_->Shell.SaveItemCaption, "Save ");
  EXPECT_EQ(n_->Editor.Text(), "");
  EXPECT_FALSE(n_->Results.DebugWindow);
  for (const char* call : {"Tables.DisposeTables", "Plots.DisposeAll", "Plots.CloseWindow", "Tables.ClearTableLists",
                           "Tables.DisposeUnkeptLookupFiles", "Results.ResetWindow 2", "Results.ResetWindow 3",
                           "Results.ResetWindow 5", "Editor.FormResize", "Diagram.DisposeHotAreas"})
    EXPECT_TRUE(Logged(call)) << call;
}

// Shows the two switches of the reset. With the argument true, tables and plots are left alone;
// with ResetIncludesLibraries set, library routines and modules go too, and just the main module
// remains.
TEST_F(ProblemReset, ExitResetReleasesLibrariesAndLoadingKeepsTables) {
  AddRoutine(1, "LibFunc", true);
  FindModule("LibMod")->FromLibrary = 1;
  ResetProblem(true);  // the reset of a library load
  // The log is read before the second reset, because that one is expected to dispose of tables and
  // plots.
  EXPECT_FALSE(Logged("Tables.DisposeTables"));
  EXPECT_FALSE(Logged("Plots.DisposeAll"));
  EXPECT_EQ(RoutineCount, 1);
  EXPECT_EQ(ModuleList.size(), 2u);
  ResetIncludesLibraries = true;
  ResetProblem();
  EXPECT_EQ(RoutineCount, 0);
  EXPECT_EQ(RoutineTable[1], nullptr);
  EXPECT_EQ(ModuleList.size(), 1u);
}

// Clearing drops what compiling produced, such as unknown numbers, array rows, user equations and
// routines, and sets the caches to NoValue. The variable and its value 3.5 remain, as do the
// library's equations.
TEST_F(ProblemReset, ClearCompiledEquationsKeepsValues) {
  const std::int32_t x = AppendVariable(*MainModule, "X");
  MainModule->Variable(x)->Value = 3.5L;
  MainModule->Variable(x)->UnknownNo = 1;
  MainModule->Variable(x)->ArrayRow = 4;
  MainModule->ParameterValues[7] = 2;
  AddEquations(*MainModule, 2);
  AddRoutine(1, "F", false);
  TModuleRecord* library = FindModule("LibMod");
  library->FromLibrary = 1;
  AddEquations(*library, 1);
  EquationsChecked = true;
  SteamStateCache[3] = 1;

  ClearCompiledEquations();

  const TVariableInfo& v = *MainModule->Variable(x);
  EXPECT_EQ(v.Value, 3.5L);
  EXPECT_EQ(v.UnknownNo, 0);
  EXPECT_EQ(v.ArrayRow, -32766);
  EXPECT_EQ(MainModule->ParameterValues[7], NoValue);
  EXPECT_EQ(MainModule->FirstEquation, nullptr);
  EXPECT_EQ(MainModule->ProblemEquation, nullptr);
  EXPECT_NE(library->FirstEquation, nullptr);
  EXPECT_EQ(RoutineCount, 0);
  EXPECT_FALSE(EquationsChecked);
  EXPECT_EQ(SteamStateCache[3], NoValue);
  EXPECT_EQ(MHStateCache[10], NoValue);
}

// DisposeEquation takes the owning link itself, frees the first record and moves the next one up
// into the link. Calling it until the link is null therefore empties the list: one call here, then
// two in the loop.
TEST_F(ProblemReset, DisposeEquationWalksTheList) {
  AddEquations(*MainModule, 3);
  TEquationRecord* second = MainModule->FirstEquation->Next.get();
  DisposeEquation(MainModule->FirstEquation);
  EXPECT_EQ(MainModule->FirstEquation.get(), second);
  int freed = 0;
  while (MainModule->FirstEquation) {
    DisposeEquation(MainModule->FirstEquation);
    ++freed;
  }
  EXPECT_EQ(freed, 2);
  // AddEquations had aimed this at the first record, which has been freed, so the pointer is
  // cleared before TearDown releases the model.
  MainModule->ProblemEquation = nullptr;
  DisposeEquation(MainModule->FirstEquation);  // nil: nothing
}

// A local with KeptFlag set has its format and units saved before its routine goes, so they are
// not lost with it. The library routines at positions 2 and 4 then move to 1 and 2.
TEST_F(ProblemReset, DisposedRoutinesKeepTheLocalsTheUserFormatted) {
  TRoutineRecord& r = AddRoutine(1, "Heat", false);
  TLocalVariable& x = *r.FirstLocal->Next;
  x.KeptFlag = 1;
  x.Units = "kJ";
  x.Format = TNumberFormat{StyleFixed, 2};
  AddRoutine(2, "Lib", true);
  AddRoutine(3, "Cool", false);
  AddRoutine(4, "Lib2", true);
  // A library routine that calls the other one keeps calling it after the table is packed.
  NewArgumentList(4, "Lib2", RoutineTable[2]->FirstStatement->Calls);

  DisposeRoutines();

  ASSERT_EQ(SavedVariableInfo.size(), 1u);
  EXPECT_EQ(SavedVariableInfo[0].Name, "x");
  // The saved entry pairs the local's own name with the routine's upper case name, which tells x
  // of Heat from an x elsewhere.
  EXPECT_EQ(SavedVariableInfo[0].UpperName, "HEAT");
  EXPECT_EQ(SavedVariableInfo[0].Units, "kJ");
  EXPECT_EQ(SavedVariableInfo[0].Format, (TNumberFormat{StyleFixed, 2}));
  ASSERT_EQ(RoutineCount, 2);
  EXPECT_EQ(RoutineTable[1]->Name, "Lib");
  EXPECT_EQ(RoutineTable[2]->Name, "Lib2");
  EXPECT_EQ(RoutineTable[2]->FirstLocal->RoutineNo, 2);
  // Kind in this call list is the number of the called routine, so the 4 must become 2 along with
  // Lib2; left as it was, it would point past the packed table.
  EXPECT_EQ(RoutineTable[1]->FirstStatement->Calls->Kind, 2);
  EXPECT_EQ(RoutineTable[3], nullptr);
}

// A, B and C take positions 1 to 3 after the main program. Removing A and C moves B from 2 to 1,
// and its own CalledModule reference has to change the same way.
TEST_F(ProblemReset, ModulesArePackedAndRenumbered) {
  FindModule("A");
  TModuleRecord* lib = FindModule("B");
  lib->FromLibrary = 1;
  FindModule("C");
  AddEquations(*lib, 1);
  lib->FirstEquation->CalledModule = 2;  // B calls itself at its old position
  DisposeModules();
  ASSERT_EQ(ModuleList.size(), 2u);
  EXPECT_EQ(ModuleList[1].get(), lib);
  EXPECT_EQ(lib->ModuleIndex, 1);
  EXPECT_EQ(lib->FirstEquation->CalledModule, 1);
  EXPECT_EQ(FindModule("b"), lib);
}

// Comments with a place on screen are carried into PreviousComments and the rest are dropped. The
// old content of PreviousComments is replaced, so the plain comment at offset 9 vanishes from both
// lists.
TEST_F(ProblemReset, PlacedCommentsSurviveACompile) {
  TCommentItem placed;
  placed.StartOffset = 4;
  placed.PlacedX = 30;
  TCommentItem plain;
  plain.StartOffset = 9;
  PreviousComments.push_back(plain);
  CommentList = {placed, plain};
  ResetCommentList();
  EXPECT_TRUE(CommentList.empty());
  ASSERT_EQ(PreviousComments.size(), 1u);
  EXPECT_EQ(PreviousComments[0].StartOffset, 4);
}

// Emptying Text is how an equation is marked for compiling again. The token in the code decides,
// not the argument list named Lookup, since both equations have that list and the second one keeps
// its text.
TEST_F(ProblemReset, LookupEquationsAreCompiledAgain) {
  AddEquations(*MainModule, 2);
  TEquationRecord& lookup = *MainModule->FirstEquation;
  EmitCode(&lookup, TokenLookupRow);
  // With no module given, the equations are not touched.
  DisposeLookupFiles(nullptr);
  EXPECT_FALSE(lookup.Text.empty());
  DisposeLookupFiles(MainModule);
  EXPECT_TRUE(lookup.Text.empty());
  EXPECT_FALSE(MainModule->FirstEquation->Next->Text.empty());
  EXPECT_TRUE(Logged("Tables.DisposeUnkeptLookupFiles"));
}

// The log entries hold the position and size of each button, so a changed layout number makes this
// test fail.
TEST_F(ProblemReset, DiagramButtonsGoBackToTheirPlaces) {
  n_->Diagram.Shown = true;
  ResetDiagramWindow();
  EXPECT_FALSE(n_->Diagram.Shown);
  for (const char* call : {"Diagram.PlaceButton Help Help 60,80 42", "Diagram.PlaceButton Calculate Calculate 140,80 98 glyph",
                           "Diagram.PlaceButton Save Save 60,120 42", "Diagram.PlaceButton Load Load 140,120 42",
                           "Diagram.ResetView", "Diagram.DisposeDiagramText", "Diagram.DisposeMetaFile"})
    EXPECT_TRUE(Logged(call)) << call;
}

// Each equation owns the next through a unique_ptr, so destroying the head directly would nest one
// destructor call per equation, 100000 deep, and could exhaust the stack. The clearing has to
// detach and free them one at a time.
TEST_F(ProblemReset, LongEquationListsAreFreedWithoutRecursion) {
  TEquationRecord* tail = nullptr;
  for (int i = 0; i < 100000; ++i) {
    auto e = std::make_unique<TEquationRecord>();
    if (tail == nullptr) {
      MainModule->FirstEquation = std::move(e);
      // The tail pointer lets each record be added at the end without walking the list again.
      tail = MainModule->FirstEquation.get();
    } else {
      tail->Next = std::move(e);
      tail = tail->Next.get();
    }
  }
  ClearCompiledEquations();
  EXPECT_EQ(MainModule->FirstEquation, nullptr);
}

}  // namespace
}  // namespace qor
