#include "results/solution_commands.h"

#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "results/solution_form.h"

namespace qor::results {

bool ResultsShowable() { return SolutionCurrent || ResultsAvailable; }

void RegisterSolutionCommands(commands::TCommandRegistry& registry, std::function<TSolutionForm&()> form, int order) {
  commands::TCommandRecord record;
  record.Id = "Windows.Solution";
  record.Menu = "&Windows";
  record.Group = "Windows.Views";
  record.Text = "&Solution";
  record.Shortcut = "Ctrl+U";
  record.Order = order;
  // Solution is there only for a solved problem or the values of a failed solve, never after a check
  // or compile that ended in an error. Once the menu closes the item answers its shortcut again, and
  // the command refuses by itself.
  record.Enabled = &ResultsShowable;
  record.EnabledWhileMenuOpen = true;
  record.ButtonName = "SolnWindowButton1";
  record.Hint = "Solution Window";
  record.ButtonLabel = "So";
  record.ButtonGroup = "window";
  record.Trigger = [form = std::move(form)] {
    if (!ResultsShowable()) return;  // nothing solved: no values to show
    form().BringToFront();
    RecordMacroLine("Show Solution");
  };
  registry.Register(std::move(record));
}

}  // namespace qor::results
