#include "driver/problem_records.h"

#include <cstdlib>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"

namespace qor {

TProblemCompileRecords OpenProblemRecords;

bool ReportsAsDiagramInput(std::int32_t id, const TEquationRecord* equation) {
  // Statements from the Diagram window's inputs compile at position -1; an included file's equations
  // keep the position of their $INCLUDE statement.
  if (equation == nullptr || equation->TextStart >= 0 || equation->FromInclude == 0) return false;
  const std::int32_t shown = std::abs(id);
  if (shown != msg::TextInMessageText && shown != msg::WarningInMessageText && shown != msg::TableRunUnbalanced &&
      shown != msg::CalculationsCancelledUser) {
    const std::string statement = equation->Text.empty() ? MessageTextOf(msg::DiagramInputError)
                                                         : MessageTextOf(msg::DiagramInputError) + ": " + equation->Text;
    MessageText = statement.substr(0, MaxTextLength);
  }
  return true;
}

}  // namespace qor
