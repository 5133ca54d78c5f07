#include "debug/unit_check_commands.h"

#include <algorithm>
#include <cstdint>

#include "commands/command_registry.h"
#include "core/globals.h"
#include "core/problem_model.h"
#include "debug/debug_windows.h"
#include "driver/window_services.h"

namespace qor::debug {

namespace {

std::vector<std::string> g_lastUnitProblems;

void CollectUnitProblem(const TEquationRecord& equation, const std::string& text, void* context) {
  auto& lines = *static_cast<std::vector<std::string>*>(context);
  lines.push_back("line " + std::to_string(equation.Line) + ": " + text);
}

// False when the command cannot run now (a calculation runs, or complex mode, which has no units).
bool CheckUnits(const TUnitCheckFrame& frame) {
  if ((frame.Busy && frame.Busy()) || Preferences.ComplexMode()) return false;
  const auto work = [&frame] {
    ErrorNumber = 0;
    const bool solution = SolutionCurrent;
    EquationsChecked = false;
    CheckEquationsIfChanged(true, true);
    if (frame.AfterCheck) frame.AfterCheck();
    SolutionCurrent = solution;
    if (ErrorNumber != 0) return;
    g_lastUnitProblems.clear();
    ForEachProblemUnit(
        [](TModuleRecord& unit) { CheckUnitsOfModule(unit, &CollectUnitProblem, &g_lastUnitProblems); });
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
  r.Trigger = [frame] { CheckUnits(frame); };
  r.Run = [frame](const commands::TCommandRequest& q) {
    const bool saved = SilentMode;
    if (q.Silent) SilentMode = true;
    const bool ran = CheckUnits(frame);
    SilentMode = saved;
    return ran;
  };
  registry.Register(std::move(r));
}

bool HasUnitErrors() {
  if (!Preferences.AutoCheckUnits() || Preferences.ComplexMode() || ErrorNumber > 0 || !SolutionCurrent) return false;
  bool found = false;
  for (std::int32_t r = 1; r <= MaxRoutines && !found; ++r) {
    TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get();
    if (routine == nullptr || routine->FromLibrary != 0 || routine->CompiledMark == 0) continue;
    for (TEquationRecord* e = routine->FirstStatement.get(); e != nullptr && !found; e = e->Next.get()) {
      if (e->CheckUnits == 0) continue;
      ErrorNumber = 0;
      CheckUnitsOfEquation(e, 0, r, false);
      e->UnitCheckResult = static_cast<std::int16_t>(std::clamp<std::int32_t>(ErrorNumber, -32768, 32767));
      found = ErrorNumber > 0;
    }
  }
  for (const auto& unit : ModuleList) {
    if (found) break;
    if (!unit || unit->FromLibrary != 0) continue;
    for (TEquationRecord* e = unit->FirstEquation.get(); e != nullptr && !found; e = e->Next.get()) {
      if (e->CheckUnits == 0) continue;
      ErrorNumber = 0;
      CheckUnitsOfEquation(*unit, e, 0, false);
      e->UnitCheckResult = static_cast<std::int16_t>(std::clamp<std::int32_t>(ErrorNumber, -32768, 32767));
      found = ErrorNumber > 0;
    }
  }
  return found;
}

const std::vector<std::string>& LastUnitProblems() { return g_lastUnitProblems; }

}  // namespace qor::debug
