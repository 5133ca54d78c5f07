/*
 * Fills command records for the Options menu and hands them to the registry; choosing a command
 * later runs its Trigger, which builds the dialog on the stack and shows it through RunDialog.
 * Triggers hold copies of the runner and callbacks, but only a pointer to the parent window.
 * Variable Info differs from the other commands in that it checks the equations before deciding
 * whether to open its dialog. The per-equation variant skips that check and works on the unit and
 * variable list it is given.
 */
#include "settings_dialogs/settings_commands.h"

#include "commands/program_mode.h"
#include "commands/command_registry.h"
#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "driver/window_services.h"
#include "results/solution_layout.h"
#include "settings_dialogs/default_info_dialog.h"
#include "settings_dialogs/preferences_dialog.h"
#include "settings_dialogs/tolerances_dialog.h"
#include "settings_dialogs/unit_system_dialog.h"
#include "settings_dialogs/variable_info_dialog.h"

namespace qor::settings_dialogs {

namespace {

// Shows the dialog through the runner when one is given (tests answer it), else modally.
int RunDialog(QDialog& dialog, const TDialogRunner& run) { return run ? run(dialog) : dialog.exec(); }

}  // namespace

// The whole list is scanned before the dialog is built, so a single name starting with "@" refuses
// the request even if the other variables are ordinary. Indexes that give no variable, and
// variables with an empty name, do not block it; the empty test also has to come before Name[0] is
// read.
int ShowEquationVariableInfo(QWidget* parent, TModuleRecord* unit, const std::vector<std::int32_t>& variables,
                             const TDialogRunner& run) {
  if (unit == nullptr) return 0;
  for (const std::int32_t k : variables)
    if (const TVariableInfo* v = unit->Variable(k); v != nullptr && !v->Name.empty() && v->Name[0] == '@') {
      ShowMessageBox(MessageTextOf(msg::InvolvesVariableModuleSubprogram), MsgInfo, false);
      ErrorNumber = 0;
      return 0;
    }
  TVarInfoDlg dialog(parent);
  dialog.ShowOnly(unit, variables);
  const int result = RunDialog(dialog, run);
  // Only an accepted dialog resets the unit check; after Cancel the earlier check results stand.
  if (result == QDialog::Accepted) results::TSolutionLayout::ClearUnitsCheck();
  ErrorNumber = 0;
  return result;
}

int ExecUnitSystemDialog(QWidget* parent, const TDialogRunner& run) {
  TUnitSysDlg dialog(parent);
  return RunDialog(dialog, run);
}

// The window must outlive the registered triggers, since they keep its address and use it as
// dialog parent each time they run. The Enabled conditions read DistributableMode when called, so
// a later change of mode needs no new registration.
void RegisterSettingsCommands(commands::TCommandRegistry& registry, QWidget& window, TDialogRunner run,
                              std::function<void()> preferencesApplied, std::function<void()> unitsChanged) {
  QWidget* w = &window;
  // The unit system: its Options menu item and its tool button.
  commands::TCommandRecord r;
  // Starting from a copy of an already registered record keeps the fields not assigned below, for
  // example a shortcut set earlier. The registry's own record is not touched until Register is
  // called.
  if (const commands::TCommandRecord* existing = registry.Find("Options.UnitSystem")) r = *existing;
  r.Id = "Options.UnitSystem";
  r.ButtonName = "UnitSystemButton1";
  r.Hint = "Unit System";
  r.ButtonLabel = "SI";
  r.ButtonGroup = "edit";
  r.Menu = "&Options";
  r.Group = "Options.Settings";
  r.Order = 10;
  r.Text = "&Unit System";
  // none of the settings in a distributable program
  r.Enabled = [] { return !DistributableMode; };
  r.EnabledWhileMenuOpen = true;
  // unitsChanged defaults to an empty function, so it is tested before the call; a cancelled
  // dialog does not reach it.
  r.Trigger = [w, run, unitsChanged] {
    if (ExecUnitSystemDialog(w, run) == QDialog::Accepted && unitsChanged) unitsChanged();
  };
  registry.Register(std::move(r));

  // Tolerances: the stop criteria of the solver
  commands::TCommandRecord stop;
  // This record starts fresh, so nothing is carried over from an earlier registration under the
  // same Id.
  stop.Id = "Options.Tolerances";
  stop.Menu = "&Options";
  stop.Group = "Options.Settings";
  stop.Order = 20;
  stop.Text = "&Tolerances";
  // none of the settings in a distributable program
  stop.Enabled = [] { return !DistributableMode; };
  stop.EnabledWhileMenuOpen = true;
  stop.Trigger = [w, run] {
    TStopCritDlg dialog(w);
    RunDialog(dialog, run);
  };
  registry.Register(std::move(stop));

  commands::TCommandRecord preferences;
  preferences.Id = "Options.Preferences";
  preferences.Menu = "&Options";
  preferences.Group = "Options.Preferences";
  preferences.Text = "&Preferences";
  // none of the settings in a distributable program
  preferences.Enabled = [] { return !DistributableMode; };
  preferences.EnabledWhileMenuOpen = true;
  preferences.Trigger = [w, run, preferencesApplied] {
    // The callback goes into the dialog instead of being called after it, because the dialog
    // itself knows when the preferences were changed; its result is not needed here.
    TPreferencesDlg dialog(w, preferencesApplied);
    RunDialog(dialog, run);
  };
  registry.Register(std::move(preferences));

  commands::TCommandRecord defaults;
  // As with the unit system, fields set by an earlier registration survive unless they are
  // assigned below.
  if (const commands::TCommandRecord* existing = registry.Find("Options.DefaultInfo")) defaults = *existing;
  defaults.Id = "Options.DefaultInfo";
  defaults.Menu = "&Options";
  defaults.Group = "Options.Settings";
  defaults.Order = 30;
  defaults.Text = "&Default Info";
  // none of the settings in a distributable program
  defaults.Enabled = [] { return !DistributableMode; };
  defaults.EnabledWhileMenuOpen = true;
  defaults.Trigger = [w, run] {
    TDVarInfoDlg dialog(w);
    RunDialog(dialog, run);
  };
  registry.Register(std::move(defaults));
}

void RegisterVariableInfoCommand(commands::TCommandRegistry& registry, QWidget& window, TDialogRunner run,
                                 std::function<std::string()> problemFileName, std::function<void()> afterCheck) {
  QWidget* w = &window;
  commands::TCommandRecord r;
  // Enabled is not assigned in this function, so a condition in an existing record stays in force.
  if (const commands::TCommandRecord* existing = registry.Find("Options.VariableInfo")) r = *existing;
  r.Id = "Options.VariableInfo";
  r.ButtonName = "VariableInfo1";
  r.Hint = "Variable Info";
  r.ButtonLabel = "VI";
  r.ButtonGroup = "edit";
  r.Menu = "&Options";
  r.Group = "Options.Info";
  r.Order = 10;
  r.Text = "&Variable Info";
  r.Shortcut = "F9";
  r.Trigger = [w, run, problemFileName, afterCheck] {
    // Cleared first so that the test after the check sees only errors raised by this run.
    ErrorNumber = 0;
    // Remembered before the check, which may change the flag; opening the dialog alone should not
    // make a current solution count as outdated.
    const bool solution = SolutionCurrent;
    EquationsChecked = false;
    CheckEquationsIfChanged(commands::ProgramRunMode(), true, true);
    // The error and the main module's count matter only while ModuleList has at most one entry.
    // With an error and one entry the dialog stays closed; with an error and two entries it still
    // opens.
    if ((ErrorNumber == 0 && MainModule != nullptr && MainModule->SortedCount > 0) || ModuleList.size() > 1) {
      // Put back only when the dialog opens; otherwise the flag stays as the check left it. This
      // must precede the dialog, so that changes made during it are not overwritten.
      SolutionCurrent = solution;
      TVarInfoDlg dialog(w);
      if (problemFileName) dialog.ProblemFile = problemFileName();
      RunDialog(dialog, run);
    }
    // Runs after the dialog has closed, or directly after the check when no dialog was shown.
    if (afterCheck) afterCheck();
    // Cleared again so that this check does not count for later work, as the dialog may have
    // changed the variable information it was based on.
    EquationsChecked = false;
  };
  registry.Register(std::move(r));
}

}  // namespace qor::settings_dialogs
