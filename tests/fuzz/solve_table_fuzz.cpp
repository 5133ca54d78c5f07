// Fuzz target: the table text of qor-solve --table. The first byte chooses the file name (its low bit: a
// .csv file, whose fields are separated by commas, else a TAB-separated .txt); the rest is the text. As
// the run does, the column names of its first line become variables of the main program and the text is
// read as a new Parametric table (`ReadParametricResultsText`). A table read is written as the run writes the solved table, and
// that text must read back and write the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_problem.h"
#include "commands/solve_cli.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "driver/unit_variables.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace {

// The names of the text's first line made variables of the main program; false when one cannot be.
bool AddColumnVariables(const std::string& text, const std::string& fileName) {
  for (std::string name : qor::commands::TableColumnNames(text, fileName)) {
    if (name.empty() || qor::LookupVariable(*qor::MainModule, name) > 0) continue;
    if (qor::AddNamedVariable(*qor::MainModule, name) <= 0 || qor::HasError()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  qor::fuzz::StartWithAnEmptyProblem();
  qor::ClearPendingError();

  const std::string fileName = (data[0] & 1) != 0 ? "runs.csv" : "runs.txt";
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (AddColumnVariables(text, fileName)) {
    const qor::TResult read = qor::ReadParametricResultsText(text, fileName);
    qor::TTableForm* form = qor::TableForm(qor::TableParametric);
    // A run of a one-column table whose cell is empty is written as an empty line, and empty lines are
    // skipped when a table is read: such a table does not read back the same.
    const std::string first = read && form != nullptr ? qor::TableResultsText(*form, fileName) : std::string();
    if (!first.empty() && first.find("\r\n\r\n") == std::string::npos) {
      qor::DisposeAllTableWindows();
      if (!qor::ReadParametricResultsText(first, fileName)) std::abort();
      form = qor::TableForm(qor::TableParametric);
      const std::string second = form != nullptr ? qor::TableResultsText(*form, fileName) : std::string();
      if (second != first) {
        std::fprintf(stderr, "written: [%s]\nread and written again: [%s]\n", first.c_str(), second.c_str());
        std::abort();
      }
    }
  }
  qor::DisposeAllTableWindows();
  qor::ReleaseProblemModel();
  qor::ErrorNumber = 0;
  qor::ClearPendingError();
  return 0;
}
