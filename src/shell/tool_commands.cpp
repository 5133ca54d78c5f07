#include "shell/tool_commands.h"

#include <utility>

#include <QTextCursor>

#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/variable_lookup.h"
#include "shell/calculator_window.h"
#include "shell/equation_form.h"
#include "shell/function_info_dialog.h"
#include "shell/library_help_window.h"
#include "shell/main_window.h"

namespace qor::shell {

namespace {

// Gives the record of id (registered by the menu layout or the shell) the action.
void SetTrigger(commands::TCommandRegistry& registry, const char* id, std::function<void()> trigger) {
  const commands::TCommandRecord* found = registry.Find(id);
  commands::TCommandRecord record = found != nullptr ? *found : commands::TCommandRecord{};
  record.Id = id;
  record.Trigger = std::move(trigger);
  registry.Register(std::move(record));
}

}  // namespace

bool UpdateGuessesCommand() {
  if (ShowMessageBox(MessageTextOf(msg::CommandSetGuessValues), MsgWarnYesNo, false) != MrYes) return false;
  UpdateGuesses(-1);
  RecordMacroLine("UpdateGuesses");
  return true;
}

void RegisterToolCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  SetTrigger(registry, "Windows.Calculator", [w] { ShowCalculator(w); });
  SetTrigger(registry, "Calculate.UpdateGuesses", [] { UpdateGuessesCommand(); });
  RegisterLibraryHelpCommands(registry, window);
  SetTrigger(registry, "Options.FunctionInfo", [w] {
    // Paste puts the example into the Equations window at its caret, in place of a selection there
    ShowFunctionInfo(w, [w](const QString& text) {
      TOwnerDrawMemo* memo = w->Equations()->Memo();
      QTextCursor cursor = memo->textCursor();
      cursor.insertText(text);
      memo->setTextCursor(cursor);
    });
  });
}

}  // namespace qor::shell
