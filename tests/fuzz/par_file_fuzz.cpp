// Fuzz target: stored Parametric tables (.PAR, `RetrieveParametricTable`): the header with the program
// version, the problem's name and the window rectangle, then the table block. Every input must end in a
// clean read or the refusal with 368, never a crash or a read past the input. A table read is stored
// again, and those bytes must read back and store the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_problem.h"
#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "driver/engine.h"
#include "files/par_file.h"
#include "tables/table_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  qor::fuzz::StartWithAnEmptyProblem();

  qor::TParWindow window;
  const qor::TResult result = qor::RetrieveParametricTable(data, size, &window);
  if (!result && result.Failure.MessageId != qor::msg::UnexpectedErrorOccurredWhile) std::abort();
  if (result && qor::TableForm(qor::TableParametric) != nullptr) {
    const std::string first = qor::ParFileBytes("FUZZ.QOR", window);
    qor::DisposeAllTableWindows();
    qor::TParWindow again;
    if (!qor::RetrieveParametricTable(reinterpret_cast<const std::uint8_t*>(first.data()), first.size(), &again))
      std::abort();
    if (again.Top != window.Top || again.Left != window.Left || again.Width != window.Width ||
        again.Height != window.Height)
      std::abort();
    if (qor::TableForm(qor::TableParametric) != nullptr && qor::ParFileBytes("FUZZ.QOR", again) != first) std::abort();
  }
  qor::DisposeAllTableWindows();
  qor::ReleaseProblemModel();
  qor::ErrorNumber = 0;
  return 0;
}
