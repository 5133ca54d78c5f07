// The file and calculation commands of the windowless tests and benchmarks of macro lines and command-server
// requests: a registry of the requests the main window's commands carry (New, Open, Merge, Save, Check,
// Solve, Solve Table, Min/Max, and the requests of variable information and tables), run on the engine's
// editor without dialogs. No program builds this registry: the program's own commands (shell_commands)
// are checked through its main window in tests/macros; what is checked here is the interpreter and the
// server's reading and answering of what the commands hand back.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "commands/calculation_runs.h"
#include "commands/command_registry.h"
#include "commands/problem_files.h"
#include "commands/request_commands.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "core/write_targets.h"

namespace qor::commands {

namespace headless_detail {

// The outcome of a command's work: the error the work left, else done, or a message naming the command
// when it failed without one.
inline TCommandOutcome Succeeded(bool failed, const char* command) {
  const TCommandOutcome pending = PendingOutcome(!failed);
  if (pending.Ok || pending.HasMessage()) return pending;
  return TCommandOutcome::FailedText(std::string(command) + " failed.");
}

}  // namespace headless_detail

inline void RegisterHeadlessCommands(TCommandRegistry& registry, TEquationEditor& editor) {
  TEquationEditor* e = &editor;
  const auto add = [&](const char* id, TCommandKind kind, std::function<TCommandOutcome(const TCommandRequest&)> run) {
    TCommandRecord record;
    record.Id = id;
    record.Kind = kind;
    record.Run = std::move(run);
    registry.Register(std::move(record));
  };
  add("File.New", TCommandKind::New, [e](const TCommandRequest&) {
    ResetProblem();
    e->SetText("");
    return PendingOutcome();
  });
  add("File.Open", TCommandKind::Open, [e](const TCommandRequest& q) {
    if (q.File.empty()) return headless_detail::Succeeded(true, "Open without a file name");
    SolutionCurrent = false;
    if (!ReadProblem(q.File, *e)) return headless_detail::Succeeded(true, "Open");
    SetProblemFolderOf(q.File);
    return PendingOutcome();
  });
  add("File.Merge", TCommandKind::Merge, [e](const TCommandRequest& q) {
    std::string text;
    if (!ReadMergeFile(q.File, text)) return headless_detail::Succeeded(true, "Merge");
    std::string whole = e->Text();
    std::size_t at = whole.size();
    if (q.Position && *q.Position >= 0 && static_cast<std::size_t>(*q.Position) <= whole.size())
      at = static_cast<std::size_t>(*q.Position);
    whole.insert(at, text);
    e->SetText(whole);
    return PendingOutcome();
  });
  add("File.Save", TCommandKind::Save, [](const TCommandRequest& q) {
    if (q.File.empty()) return headless_detail::Succeeded(true, "Save without a file name");
    return headless_detail::Succeeded(!SaveProblemAs(q.File, false, false), "Save");
  });
  add("Calculate.Check", TCommandKind::Check,
      [](const TCommandRequest& q) { return CheckOutcome(RunCheck(q)); });
  add("Calculate.Solve", TCommandKind::Solve,
      [](const TCommandRequest& q) { return headless_detail::Succeeded(RunSolve(q).Failed(), "Solve"); });
  add("Calculate.SolveTable", TCommandKind::SolveTable,
      [](const TCommandRequest& q) { return TableRunCommandOutcome(RunSolveTableRequest(q)); });
  add("Calculate.MinMax", TCommandKind::MinMax,
      [](const TCommandRequest& q) { return headless_detail::Succeeded(RunMinMax(q).Failed(), "Min/Max"); });
  RegisterRequestCommands(registry);
}

}  // namespace qor::commands
