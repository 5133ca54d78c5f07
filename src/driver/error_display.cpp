/*
 * Takes the user to the place of a compile error and then tells them what it is. Selecting the
 * range and showing the box are decided separately, so an error without a usable line still gets
 * its box, and a run that keeps its boxes back can still move the selection. The shorter overload
 * only supplies the generated flag from the open problem's records.
 */
#include "driver/error_display.h"

#include <algorithm>
#include <cstdlib>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "driver/problem_records.h"

namespace qor {

void DisplayEqnError(std::int32_t id, const std::string& text, std::int32_t start, std::int32_t end,
                     std::int32_t line) {
  DisplayEqnError(id, text, start, end, line, OpenProblemRecords.LastStatementGenerated);
}

void DisplayEqnError(std::int32_t id, const std::string& text, std::int32_t start, std::int32_t end,
                     std::int32_t line, bool generated) {
  // A warning whose text is in MessageText shows nothing at all while warnings are switched off.
  if (std::abs(id) == msg::WarningInMessageText && !Preferences.WarningsEnabled()) return;
  TEquationEditor* editor = CurrentNeighbours().Editor;
  if (id != msg::NotEnoughMemoryComplete && line > 0 && !OpenProblemRecords.LoadingLibrary && !DistributableMode && !generated &&
      editor != nullptr) {
    if (TShellService* shell = CurrentNeighbours().Shell) shell->ActivateEquationsWindow();
    editor->SetEditorVisible(true);
    editor->Focus();
    const std::string body = editor->Text();
    const auto size = static_cast<std::int32_t>(body.size());
    // Positions may lie outside the present text. With 10 characters, 4 to 50 becomes 4 to 10, and
    // an end before the start becomes an empty range at the start.
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    // The range ends before a line end.
    while (end > start && (body[static_cast<std::size_t>(end - 1)] == '\r' || body[static_cast<std::size_t>(end - 1)] == '\n'))
      --end;
    // the erring line is centred in the editor
    editor->SelectRange(start, end, line);
  }
  if (id == msg::CalculationsCancelledUser || id == msg::NeverShown || ErrorBoxesKept()) return;
  ShowMessageBox(text, (id == msg::WarningInMessageText || id == msg::OneMoreEquationsConstrained) ? MsgWarning : MsgError, true);
}

}  // namespace qor
