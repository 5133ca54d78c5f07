// The Options menu's settings commands: Unit System (menu item and SI tool button), Stop Criteria,
// Preferences and Default Info.
#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::settings_dialogs {

// Shows a modal dialog and returns its result (the window library's runner, which a test can answer).
using TDialogRunner = std::function<int(QDialog&)>;

// Registers the settings commands; window is the parent of their dialogs, run shows them, and
// preferencesApplied runs after Preferences changed the preferences.
void RegisterSettingsCommands(commands::TCommandRegistry& registry, QWidget& window, TDialogRunner run,
                              std::function<void()> preferencesApplied);
// Opens Specify Unit System over the parent.
int ExecUnitSystemDialog(QWidget* parent, const TDialogRunner& run);

}  // namespace qor::settings_dialogs
