/*
 * Connects the Formatted Equations command to its window. Registration stores the frame inside the
 * trigger; when triggered, the equations are checked first, and the window is reset and raised
 * only if that leaves no error.
 */
#include "formatted/formatted_commands.h"

#include "commands/program_mode.h"
#include "commands/command_registry.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "driver/window_services.h"
#include "formatted/formatted_form.h"

namespace qor::formatted {

namespace {

void ShowFormattedEquations(const TFormattedCommandFrame& frame) {
  const bool solution = SolutionCurrent;
  AbortRequested = false;
  CheckEquationsIfChanged(commands::ProgramRunMode(), false);
  if (ErrorNumber == 0) {
    // The check must not cost the user a valid solution, so the flag saved before it is put back.
    SolutionCurrent = solution;
    TFormattedForm* form = TFormattedForm::Of(frame.Area);
    TFormattedForm::ShowEquationsWindow = frame.ShowEquations;
    form->FormActivate();
    form->BringToFront();
  }
  if (frame.AfterCheck) frame.AfterCheck();
}

}  // namespace

void RegisterFormattedCommands(commands::TCommandRegistry& registry, TFormattedCommandFrame frame) {
  commands::TCommandRecord r;
  // Starting from the existing record keeps any fields not set below.
  if (const commands::TCommandRecord* existing = registry.Find("Windows.FormattedEquations")) r = *existing;
  r.Id = "Windows.FormattedEquations";
  r.Menu = "&Windows";
  r.Group = "Windows.Views";
  r.Order = 20;
  r.Text = "&Formatted Equations";
  r.Shortcut = "Ctrl+F";
  r.ButtonName = "FmtEqnsWindowButton1";
  r.Hint = "Formatted Equations";
  r.ButtonLabel = "FE";
  r.ButtonGroup = "window";
  r.Trigger = [frame = std::move(frame)] { ShowFormattedEquations(frame); };
  registry.Register(std::move(r));
}

}  // namespace qor::formatted
