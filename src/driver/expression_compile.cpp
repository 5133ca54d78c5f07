#include "driver/expression_compile.h"

#include "compiler/compile_state.h"
#include "compiler/statement_hooks.h"
#include "core/globals.h"
#include "driver/problem_records.h"

namespace qor {

namespace {

// The current unit, which the statement's compile changes, put back on every way out (the statement
// is compiled outside any routine: its compile state starts there).
class TExpressionScope {
 public:
  TExpressionScope() : module_(CurrentModule) { CurrentModule = MainModule; }
  ~TExpressionScope() { CurrentModule = module_; }
  TExpressionScope(const TExpressionScope&) = delete;
  TExpressionScope& operator=(const TExpressionScope&) = delete;

 private:
  TModuleRecord* module_;
};

}  // namespace

std::unique_ptr<TEquationRecord> CompileMainProgramStatement(std::string statement, std::size_t length,
                                                             bool uncertainty) {
  TExpressionScope scope;
  TCompileState state(OpenProblemRecords);
  state.CompilingExpression = true;
  state.Uncertainty = uncertainty;
  TranslateStatement(statement, length, 0, 0, 0, state);
  return std::move(state.Work->CompiledExpressionRecord);
}

}  // namespace qor
