/*
 * Fills a command registry with handlers that carry out requests directly on an editor object,
 * without dialogs. Each handler answers only true or false; what went wrong travels in the global
 * error state. The calculation handlers pass the request to a run function and reduce its outcome
 * to that answer, while the file handlers work through the problem-file functions and the editor's
 * text.
 */
#include "commands/headless_commands.h"

#include <algorithm>

#include "commands/calculation_runs.h"
#include "commands/problem_files.h"
#include "commands/request_commands.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_reset.h"
#include "core/write_targets.h"

namespace qor::commands {

namespace {

// A failed outcome leaves its error; one that left none gets a message naming the command.
bool Succeeded(bool failed, const char* command) {
  if (!failed) return true;
  // An error already pending is kept, because it says more than the general text built here.
  if (NoError()) {
    ErrorNumber = msg::TextInMessageText;
    MessageText = std::string(command) + " failed.";
  }
  return false;
}

}  // namespace

void RegisterHeadlessCommands(TCommandRegistry& registry, TEquationEditor& editor) {
  // The handlers run long after this function has returned, so they copy this pointer and capture
  // none of its locals.
  TEquationEditor* e = &editor;
  const auto add = [&](const char* id, TCommandKind kind, std::function<bool(const TCommandRequest&)> run) {
    TCommandRecord record;
    record.Id = id;
    record.Kind = kind;
    record.Run = std::move(run);
    registry.Register(std::move(record));
  };
  add("File.New", TCommandKind::New, [e](const TCommandRequest&) {
    ResetProblem();
    e->SetText("");
    return true;
  });
  add("File.Open", TCommandKind::Open, [e](const TCommandRequest& q) {
    if (q.File.empty()) return Succeeded(true, "Open without a file name");
    // Cleared before the read, so a failed open also leaves no solution marked as current.
    SolutionCurrent = false;
    if (!ReadProblem(q.File, *e)) return Succeeded(true, "Open");
    SetProblemFolderOf(q.File);
    return true;
  });
  add("File.Merge", TCommandKind::Merge, [e](const TCommandRequest& q) {
    std::string text;
    if (!ReadMergeFile(q.File, text)) return Succeeded(true, "Merge");
    std::string whole = e->Text();
    // A missing or unusable position appends: with 10 characters of text, 0 to 10 are taken as
    // given, while -1 and 11 both insert at 10.
    std::size_t at = whole.size();
    if (q.Position && *q.Position >= 0 && static_cast<std::size_t>(*q.Position) <= whole.size())
      at = static_cast<std::size_t>(*q.Position);
    whole.insert(at, text);
    e->SetText(whole);
    return NoError();
  });
  add("File.Save", TCommandKind::Save, [](const TCommandRequest& q) {
    if (q.File.empty()) return Succeeded(true, "Save without a file name");
    return Succeeded(!SaveProblemAs(q.File, false, false), "Save");
  });
  add("Calculate.Check", TCommandKind::Check,
      [](const TCommandRequest& q) { return Succeeded(RunCheck(q).Failed(), "Check"); });
  add("Calculate.Solve", TCommandKind::Solve,
      [](const TCommandRequest& q) { return Succeeded(RunSolve(q).Failed(), "Solve"); });
  add("Calculate.SolveTable", TCommandKind::SolveTable,
      [](const TCommandRequest& q) { return KeepTableRunFailure(RunSolveTableRequest(q)); });
  add("Calculate.MinMax", TCommandKind::MinMax,
      [](const TCommandRequest& q) { return Succeeded(RunMinMax(q).Failed(), "Min/Max"); });
  RegisterRequestCommands(registry);
}

}  // namespace qor::commands
