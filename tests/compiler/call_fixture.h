// A fixture for the tests of compiled calls: the compiler fixture with the units, the substance table and
// the tables put back to their start state, and helpers that translate one statement directly (inside a
// routine or a MODULE) or one prepared text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compiler/builtin_calls.h"
#include "compiler/equation_records.h"
#include "compiler/name_resolution.h"
#include "compiler/variable_table.h"
#include "compiler_fixture.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "tables/table_model.h"

namespace qor {

class CallTest : public CompilerTest {
 protected:
  using Items = std::vector<std::string>;

  void SetUp() override {
    CompilerTest::SetUp();
    if (UnitList.Empty()) {
      ASSERT_TRUE(LoadUnitsFile(std::string(QOR_SOURCE_DATA_DIR) + "/UNITS.TXT"));
    }
    if (SubstanceCount == 0) BuildSubstanceTable();
    ResetCallState();
  }
  void TearDown() override {
    ResetCallState();
    CompilerTest::TearDown();
  }

  void ResetCallState() {
    DisposeAllTableWindows();
    DisposeLookupFileList();
    SetLookupFileLoader(nullptr);
    SetExternalFunctionFinder(nullptr);
    ConvertTempNoted = false;
    IntegrationSettings = TIntegrationSettings{};
    UnitSettings = TUnitSettings{};
    RoutineCount = 0;
    for (auto& routine : RoutineTable) routine.reset();
    headless_->boxes.clear();
    warnings_->Lines.clear();
  }

  // Compiles the text as Check; the code of equation n when it compiled, else empty.
  Items Code(const std::string& text, int n = 0) {
    if (Compile(text) != 0) return {};
    return Postfix(n);
  }

  // Translates one statement of the current unit or routine into a fresh equation (CompileProgram is not
  // run). Returns ErrorNumber.
  std::int32_t Translate(const std::string& statement) {
    std::string text = statement;
    compile_.Work->PendingCallLists.reset();
    compile_.Work->SumExpansionList.reset();
    compile_.CallStatementCompiling = false;
    compile_.ArrayRangeArguments = false;
    TranslateEquation(text, 255, 0, false, 1, compile_);
    return ErrorNumber;
  }
  Items Described() const {
    return compile_.CurrentEquation != nullptr ? DescribeCode(*compile_.CurrentEquation, compile_.Unit) : Items{};
  }

  // Runs the translator on a prepared text "(left)=(right)" plus the end mark in a scratch equation.
  std::int32_t TranslatePrepared(const std::string& prepared) {
    scratch_ = std::make_unique<TEquationRecord>();
    compile_.CurrentEquation = scratch_.get();
    EnterUnit(compile_, MainModule);
    std::string text = prepared + EndMarkChar;
    ToPostfix(text, 255, compile_);
    const std::int32_t error = ErrorNumber;
    compile_.CurrentEquation = nullptr;
    return error;
  }

  // A FUNCTION record made current (RoutineTable[k]); its own name is its first local.
  TRoutineRecord& EnterFunction(const std::string& name, std::int32_t k = 1) {
    auto routine = std::make_unique<TRoutineRecord>();
    routine->Name = name;
    routine->UpperName = UpperText(name);
    routine->FirstLocal = std::make_unique<TLocalVariable>();
    routine->FirstLocal->Name = name;
    routine->FirstLocal->UpperName = UpperText(name);
    RoutineTable[static_cast<std::size_t>(k)] = std::move(routine);
    if (RoutineCount < k) RoutineCount = k;
    compile_.CurrentRoutine = k;
    EnterUnit(compile_, MainModule);
    return *RoutineTable[static_cast<std::size_t>(k)];
  }
  // Appends a local to the routine with the given link and value.
  static TLocalVariable& AddLocal(TRoutineRecord& routine, const std::string& name, std::int32_t link,
                                  Extended value = LocalUnset) {
    std::unique_ptr<TLocalVariable>* tail = &routine.FirstLocal;
    while (*tail) tail = &(*tail)->Next;
    *tail = std::make_unique<TLocalVariable>();
    (*tail)->Name = name;
    (*tail)->UpperName = UpperText(name);
    (*tail)->Link = link;
    (*tail)->Value = value;
    return **tail;
  }

  // A Lookup Table window table titled `title` with the given column headers and rows.
  static TTableForm* LookupTable(const std::string& title, const std::vector<std::string>& headers,
                                 std::int32_t rows = 3) {
    TTableForm* form = NewTable(TableLookup, rows, static_cast<std::int32_t>(headers.size()));
    form->TableTitle = title;
    std::int32_t c = 0;
    for (TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get())
      column->Header = headers[static_cast<std::size_t>(c++)];
    form->MultipleTableRefresh();
    if (!form->Tabs.empty()) form->Tabs.back() = title;
    return form;
  }
  // A Parametric table of the main program's variables (created when absent).
  TTableForm* ParametricTable(const std::string& title, const std::vector<std::string>& variables) {
    EnterUnit(compile_, MainModule);
    ErrorNumber = 0;
    for (std::size_t c = 0; c < variables.size(); ++c)
      ParametricColumnVars[c] = static_cast<std::int16_t>(FindOrAddVariable(variables[c], 0, compile_));
    TTableForm* form = NewTable(TableParametric, 3, static_cast<std::int32_t>(variables.size()));
    form->TableTitle = title;
    form->MultipleTableRefresh();
    if (!form->Tabs.empty()) form->Tabs.back() = title;
    return form;
  }

  // The help context of the last message box (the error report consumes MessageHelpContext).
  std::int32_t LastHelp() const { return headless_->boxes.empty() ? 0 : headless_->boxes.back().helpContext; }

  static std::string Id(const std::string& text) { return std::to_string(StoreStringValue(text)); }
  static std::string Neg() { return "neg"; }

  std::unique_ptr<TEquationRecord> scratch_;
};

}  // namespace qor
