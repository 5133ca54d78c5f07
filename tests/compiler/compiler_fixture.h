// A fixture for compiler tests: headless services and editor, a fresh main program, the program-wide
// compile state put back to its start values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "compiler/compiling_window.h"
#include "compiler/postfix.h"
#include "core/solver_interface.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "../program_mode_for_tests.h"

namespace qor {

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(true, true));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    warnings_ = engine.Warnings;
    ResetGlobals();
    if (FunctionTable[1].UpperName.empty()) BuildFunctionTable();
    CreateMainProgramRecord();
    compile_.Unit = MainModule;
    compile_.CheckOnly = true;  // the translator called directly works as in a Check
  }
  void TearDown() override {
    OpenProblemRecords.ReusableEquations.Clear();
    ReleaseProblemModel();
    ResetGlobals();
  }

  static void ResetGlobals() {
    ReleaseProblemModel();
    OpenProblemRecords.ReusableEquations.Clear();
    ResetSolverInterface();
    DefaultVarInfo = InitialDefaultVarInfo();
    Preferences = InitialPreferences();
    StringValues = {"??"};
    ErrorNumber = 0;
    MessageParams = {};
    MessageText.clear();
    MessageHelpContext = 0;
    MaxVariables = 10000;
    AbortRequested = false;
    test_support::SetProgramSilent(false);
    test_support::SetProgramHidden(false);
    test_support::SetProgramServer(false);
    DecimalSeparator = '.';
    ArgumentSeparator = ',';
    StatementSeparator = ';';
    CommentList.clear();
    PreviousComments.clear();
    OpenProblemRecords.ReferenceDirectives.clear();
    EquationsChecked = false;
    SolutionCurrent = false;
  }

  // Sets the editor's text and compiles it as Check (or as Solve).
  std::int32_t Compile(const std::string& text, bool check = true) {
    neighbours_->Editor.SetText(text);
    TCompileRequest request;
    request.Mode = commands::ProgramRunMode();
    request.CheckOnly = check;
    request.SolveCommand = !check;
    return CompileProgram(OpenProblemRecords, request).Result;
  }

  static TVariableInfo* Var(const std::string& name) {
    const std::int32_t index = LookupVariable(*MainModule, name);
    return index > 0 ? MainModule->Variable(index) : nullptr;
  }

  // Equation n (from 0) of the main program.
  static TEquationRecord* Equation(int n) {
    TEquationRecord* e = MainModule->FirstEquation.get();
    for (int i = 0; i < n && e != nullptr; ++i) e = e->Next.get();
    return e;
  }

  static int EquationCount() {
    int n = 0;
    for (TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) ++n;
    return n;
  }

  static std::vector<std::string> Postfix(int n) {
    const TEquationRecord* e = Equation(n);
    return e != nullptr ? DescribeCode(*e, MainModule) : std::vector<std::string>{};
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  THeadlessWarningsView* warnings_ = nullptr;
  // The compile state handed to the translator when a test calls it directly (CompileProgram makes its own).
  TCompileState compile_{OpenProblemRecords};
};

}  // namespace qor
