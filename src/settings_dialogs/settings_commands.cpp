#include "settings_dialogs/settings_commands.h"

#include "commands/command_registry.h"
#include "settings_dialogs/unit_system_dialog.h"

namespace qor::settings_dialogs {

int ExecUnitSystemDialog(QWidget* parent) {
  TUnitSysDlg dialog(parent);
  return dialog.exec();
}

void RegisterSettingsCommands(commands::TCommandRegistry& registry, QWidget& window) {
  QWidget* w = &window;
  // The unit system: the tool button's record gains its Options menu item.
  commands::TCommandRecord r;
  if (const commands::TCommandRecord* existing = registry.Find("Options.UnitSystem")) r = *existing;
  r.Id = "Options.UnitSystem";
  r.Menu = "&Options";
  r.Text = "&Unit System...";
  r.Trigger = [w] { ExecUnitSystemDialog(w); };
  registry.Register(std::move(r));
}

}  // namespace qor::settings_dialogs
