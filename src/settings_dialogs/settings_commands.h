// The Options menu's settings commands: Unit System (menu item and SI tool button), Stop Criteria,
// Preferences, Default Info and Variable Info.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace qor {
struct TModuleRecord;
}

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::settings_dialogs {

// Shows a modal dialog and returns its result (the window library's runner, which a test can answer).
using TDialogRunner = std::function<int(QDialog&)>;

// Registers the settings commands; window is the parent of their dialogs, run shows them, and
// preferencesApplied runs after Preferences changed the preferences, unitsChanged after OK or Store of
// the unit system (results shown until then were calculated in other units).
void RegisterSettingsCommands(commands::TCommandRegistry& registry, QWidget& window, TDialogRunner run,
                              std::function<void()> preferencesApplied, std::function<void()> unitsChanged = {});
// Options > Variable Info (menu item and tool button): the check compile, then the Variable Information
// dialog when there are variables. problemFileName names the problem for the dialog; afterCheck runs
// after the check compile whatever its outcome (the Equations window forgets its undo steps).
void RegisterVariableInfoCommand(commands::TCommandRegistry& registry, QWidget& window, TDialogRunner run,
                                 std::function<std::string()> problemFileName, std::function<void()> afterCheck);
// Variable Information for one equation (the Residuals window's and the Check Units list's): the
// dialog lists only the variables given (the equation's, each once) of the equation's own program unit,
// without compiling anything. A variable of a MODULE instance (its name begins with "@") gives message
// 467 instead. OK marks every equation's unit check pending. The dialog's result (0 when not shown).
int ShowEquationVariableInfo(QWidget* parent, TModuleRecord* unit, const std::vector<std::int32_t>& variables,
                             const TDialogRunner& run);
// Opens Specify Unit System over the parent.
int ExecUnitSystemDialog(QWidget* parent, const TDialogRunner& run);

}  // namespace qor::settings_dialogs
