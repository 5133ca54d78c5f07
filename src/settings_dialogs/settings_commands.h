// The Options menu's settings commands: the Unit System dialog (menu item and SI tool button).
#pragma once

class QWidget;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::settings_dialogs {

// Registers the settings commands; window is the parent of their dialogs.
void RegisterSettingsCommands(commands::TCommandRegistry& registry, QWidget& window);
// Opens Specify Unit System over the parent.
int ExecUnitSystemDialog(QWidget* parent);

}  // namespace qor::settings_dialogs
