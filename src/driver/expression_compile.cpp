#include "driver/expression_compile.h"

#include "compiler/compile_state.h"
#include "compiler/statement_hooks.h"
#include "driver/problem_records.h"

namespace qor {

// The statement is compiled in the main program, outside any routine: its compile state starts there.
std::unique_ptr<TEquationRecord> CompileMainProgramStatement(std::string statement, std::size_t length,
                                                             bool uncertainty) {
  TCompileState state(OpenProblemRecords);
  state.CompilingExpression = true;
  state.Uncertainty = uncertainty;
  TranslateStatement(statement, length, 0, 0, 0, state);
  return std::move(state.Work->CompiledExpressionRecord);
}

}  // namespace qor
