#include "driver/expression_compile.h"

#include "compiler/compile_state.h"
#include "compiler/statement_hooks.h"
#include "core/globals.h"
#include "driver/problem_records.h"

namespace qor {

namespace {

// The program-wide compile settings the statement's compile changes, put back on every way out.
class TExpressionScope {
 public:
  TExpressionScope() : module_(CurrentModule), routine_(CurrentRoutine) {
    CurrentModule = MainModule;
    CurrentRoutine = 0;
  }
  ~TExpressionScope() {
    CurrentModule = module_;
    CurrentRoutine = routine_;
  }
  TExpressionScope(const TExpressionScope&) = delete;
  TExpressionScope& operator=(const TExpressionScope&) = delete;

 private:
  TModuleRecord* module_;
  std::int32_t routine_;
};

}  // namespace

std::unique_ptr<TEquationRecord> CompileMainProgramStatement(std::string statement, std::size_t length) {
  TExpressionScope scope;
  TCompileState state(OpenProblemRecords);
  state.CompilingExpression = true;
  TranslateStatement(statement, length, 0, 0, 0, state);
  return std::move(state.Work->CompiledExpressionRecord);
}

}  // namespace qor
