#include "debug/unit_check_commands.h"

#include <algorithm>
#include <cstdint>

#include "commands/program_mode.h"
#include "commands/command_registry.h"
#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "debug/debug_windows.h"
#include "driver/debug_diagnosis.h"
#include "driver/window_services.h"

namespace qor::debug {

namespace {

std::vector<std::string> g_lastUnitProblems;

// False when the command cannot run now (a calculation runs, or complex mode, which has no units).
bool CheckUnits(const TUnitCheckFrame& frame) {
  if ((frame.Busy && frame.Busy()) || Preferences.ComplexMode()) return false;
  const auto work = [&frame] {
    ErrorNumber = 0;
    // The check compiles the equations afresh, except while the results of the equations as they stand
    // are shown: then the solved problem is the one checked, and its call counts, blocks and residuals
    // stay as the result windows show them (a compile would start them anew).
    if ((SolutionCurrent || ResultsAvailable) && !EquationsChecked) {
      // The equations changed since the results shown: the compile replaces the records those results
      // are read from, so they are out of date, as after a change with "hide solution after change".
      SolutionCurrent = false;
      ResultsAvailable = false;
      DebugWindowOpened = false;
      if (frame.ResultsOutOfDate) frame.ResultsOutOfDate();
    }
    const bool solution = SolutionCurrent;
    if (!((SolutionCurrent || ResultsAvailable) && EquationsChecked)) EquationsChecked = false;
    CheckEquationsIfChanged(commands::ProgramRunMode(), true, true);
    if (frame.AfterCheck) frame.AfterCheck();
    SolutionCurrent = solution;
    if (ErrorNumber != 0) return;
    g_lastUnitProblems.clear();
    for (const TUnitProblem& p : ListUnitProblems())
      if (!p.Heading && p.Equation != nullptr)
        g_lastUnitProblems.push_back("line " + std::to_string(p.Equation->Line) + ": " + p.Message);
    OpenDebugWindow(2, MainModule);
  };
  if (frame.InCommand) frame.InCommand(work);
  else work();
  return true;
}

}  // namespace

void RegisterUnitCheckCommands(commands::TCommandRegistry& registry, TUnitCheckFrame frame) {
  commands::TCommandRecord r;
  if (const commands::TCommandRecord* existing = registry.Find("Calculate.CheckUnits")) r = *existing;
  r.Id = "Calculate.CheckUnits";
  r.Menu = "&Calculate";
  r.Group = "Calculate.Units";
  r.Text = "Check &Units";
  r.Shortcut = "F8";
  r.Kind = commands::TCommandKind::CheckUnits;
  // no units in complex mode, and no check in a distributable program
  r.Enabled = [] { return !Preferences.ComplexMode() && !DistributableMode; };
  r.EnabledWhileMenuOpen = true;
  r.Trigger = [frame] { CheckUnits(frame); };
  r.Run = [frame](const commands::TCommandRequest& q) {
    bool ran = false;
    {
      const auto silent = commands::TProgramModeScope::SilentIf(q.Silent);
      ran = CheckUnits(frame);
    }
    return commands::PendingOutcome(ran);
  };
  registry.Register(std::move(r));
}

bool HasUnitErrors() {
  if (!Preferences.AutoCheckUnits() || Preferences.ComplexMode() || ErrorNumber > 0 || !SolutionCurrent) return false;
  // the statements the Debug window would list, each checked afresh
  bool found = false;
  const TKeptErrorState kept;
  ForEachUnitCheckedStatement(Preferences.Byte(TPreferences::OffShowRoutineValues) != 0,
                              [&found](TModuleRecord& unit, std::int32_t routine, TEquationRecord& e) {
                                if (!found) found = IsUnitProblem(UnitCheckOf(unit, e, routine, true));
                              });
  return found;
}

const std::vector<std::string>& LastUnitProblems() { return g_lastUnitProblems; }

}  // namespace qor::debug
