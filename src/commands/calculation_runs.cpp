#include "commands/calculation_runs.h"

#include "commands/program_mode.h"

#include <algorithm>
#include <cctype>

#include "core/error_state.h"
#include "core/external_routines.h"
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/solution_records.h"
#include "core/warnings.h"
#include "driver/minmax_services.h"
#include "driver/uncertainty_services.h"
#include "tables/table_model.h"

namespace qor::commands {

namespace {

// The modes every command of the Calculate menu starts from; a silent request makes the program silent
// while the command runs (no question, its error boxes kept) and puts the mode back after it.
class TSilentScope {
 public:
  explicit TSilentScope(bool silent) : scope_(TProgramModeScope::SilentIf(silent)) {}

 private:
  TProgramModeScope scope_;
};

bool SameTitle(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Every calculation first reads back the Diagram window's input open for editing; a value it refuses
// (its message shown) stops the calculation before anything else.
bool DiagramInputRefused(std::int32_t& id, std::string& text) {
  id = CurrentNeighbours().Diagram->UnloadHide();
  if (id <= 0) return false;
  text = MessageTextOf(id);
  return true;
}

// The mode the work of a Calculate command runs in: silent, hidden and sent by the command server when
// the request or the run it came from is; the Diagram window's inputs as the open problem has them.
TRunMode RunModeOf(const TCommandRequest& request) {
  TRunMode mode = ProgramRunMode();
  mode.Silent = mode.Silent || request.Silent;
  mode.Hidden = mode.Hidden || request.Hidden;
  mode.Server = mode.Server || request.Server;
  return mode;
}

TCompileOutcome RefusedOutcome() {
  TCompileOutcome outcome;
  if (!DiagramInputRefused(outcome.MessageId, outcome.Text)) return outcome;
  outcome.Result = outcome.MessageId;
  return outcome;
}

}  // namespace

TCompileOutcome RunSolve(const TCommandRequest& request) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  if (TCompileOutcome refused = RefusedOutcome(); refused.Failed()) return refused;
  OpenProblemSolution.TableRun = 0;
  OpenProblemSolution.UncertaintyResult = false;
  OpenProblemSolution.UncertaintyTableResult = false;
  UseDiagramInput = true;
  if (const auto line = MacroLineOf(request)) RecordMacroLine(*line);
  return CompileAndSolve(false, RunModeOf(request));
}

TCompileOutcome RunCheck(const TCommandRequest& request) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  // a check compiles: no routine of a user's library runs (one that does not return would hold it)
  const TUserRoutinesHold held;
  OpenProblemSolution.UncertaintyResult = false;
  OpenProblemSolution.UncertaintyTableResult = false;
  UseDiagramInput = true;
  ResetCommentList();
  ClearCompiledEquations();
  return CompileAndSolve(true, RunModeOf(request));
}

TCommandOutcome CheckOutcome(const TCompileOutcome& checked) {
  if (!checked.Failed()) {
    ClearPendingError();
    return TCommandOutcome::Done();
  }
  const TCommandOutcome pending = PendingOutcome(false);
  return pending.HasMessage() ? pending : TCommandOutcome::Of(checked);
}

TCompileOutcome RunMinMax(const TCommandRequest& request) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  if (TCompileOutcome refused = RefusedOutcome(); refused.Failed()) return refused;
  OpenProblemSolution.TableRun = 0;
  OpenProblemSolution.UncertaintyResult = false;
  OpenProblemSolution.UncertaintyTableResult = false;
  // A MINIMIZE or MAXIMIZE line names its variables: its search runs without the dialog. A search that
  // ended with a solution leaves results the Solution window shows as the search's (its min/max line)
  // until the next Solve, Solve Table or Uncertainty Propagation.
  const TRunMode mode = RunModeOf(request);
  return request.Objective.empty()
             ? CompileAndSearch({}, mode)
             : CompileAndSearchNamed(request.Objective, request.Independents, request.Maximize, mode);
}

namespace {

// The results to come are an uncertainty propagation's: the other kinds of result are cleared, and so is
// every variable's uncertainty of an earlier propagation.
void MarkUncertaintyRun() {
  OpenProblemSolution.MinMaxResult = false;
  OpenProblemSolution.UncertaintyTableResult = false;
  OpenProblemSolution.UncertaintyResult = true;
  if (MainModule != nullptr)
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      if (TVariableInfo* v = MainModule->Variable(k)) v->UncertaintyScratch = 0;
}

}  // namespace

TCompileOutcome RunMinMaxSearch(const TCommandRequest& request, const TMinMaxRequest& search,
                                std::int32_t* evaluations, bool* endedAtLimit) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  if (TCompileOutcome refused = RefusedOutcome(); refused.Failed()) return refused;
  OpenProblemSolution.TableRun = 0;
  OpenProblemSolution.UncertaintyResult = false;
  OpenProblemSolution.UncertaintyTableResult = false;
  return CompileAndSearchFor(search, evaluations, RunModeOf(request), endedAtLimit);
}

TCompileOutcome RunUncertaintyPropagation(const TCommandRequest& request, const TUncertaintyRequest& propagation,
                                          bool& propagated) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  propagated = false;
  if (TCompileOutcome refused = RefusedOutcome(); refused.Failed()) return refused;
  MarkUncertaintyRun();
  // The propagation follows at once, so the compile is a solve command's (an $IntegralTable is set up).
  TCompileRequest compile;
  compile.SolveCommand = true;
  compile.Uncertainty = true;
  compile.Mode = RunModeOf(request);
  TCompileOutcome outcome = CompileAndSolve(compile);
  if (!outcome.Failed()) propagated = PropagateUncertaintyRequest(propagation, compile.Mode);
  return outcome;
}

TCompileOutcome CompileForUncertainty(const TCommandRequest& request) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  if (TCompileOutcome refused = RefusedOutcome(); refused.Failed()) return refused;
  MarkUncertaintyRun();
  TCompileRequest compile;
  compile.Uncertainty = true;
  compile.Mode = RunModeOf(request);
  return CompileAndSolve(compile);
}

TCompileOutcome CompileForUncertaintyTable(const TCommandRequest& request) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  if (TCompileOutcome refused = RefusedOutcome(); refused.Failed()) return refused;
  OpenProblemSolution.MinMaxResult = false;
  OpenProblemSolution.UncertaintyResult = true;
  // The runs' inputs are not known yet: the equations are checked as the first run would see them.
  TCompileRequest check;
  check.CheckOnly = true;
  check.Uncertainty = true;
  check.Run = 1;
  check.Mode = RunModeOf(request);
  TCompileOutcome outcome;
  {
    const TWarningsRun warned(1);
    outcome = CompileAndSolve(check);
  }
  OpenProblemSolution.TableRun = 0;
  if (HasError() || outcome.Failed()) OpenProblemSolution.UncertaintyResult = false;
  return outcome;
}

TCompileOutcome CompileForMinMaxTable(const TCommandRequest& request) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  if (TCompileOutcome refused = RefusedOutcome(); refused.Failed()) return refused;
  OpenProblemSolution.UncertaintyResult = false;
  OpenProblemSolution.UncertaintyTableResult = false;
  TCompileRequest check;
  check.CheckOnly = true;
  check.Mode = RunModeOf(request);
  return CompileAndSolve(check);
}

TTableRunOutcome RunSolveTableRequest(const TCommandRequest& request) {
  TSilentScope silent(request.Silent);
  const TCalculationScope calculating;
  OpenProblemSolution.MinMaxResult = false;
  TTableRunOutcome outcome;
  if (DiagramInputRefused(outcome.MessageId, outcome.Text)) return outcome;
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) {
    MessageParams[1] = "Parametric";
    outcome.MessageId = msg::TableExistUseCommand;
    outcome.Text = MessageTextOf(msg::TableExistUseCommand);
    return outcome;
  }
  std::int32_t table = 1;
  if (!request.Table.empty()) {
    const auto it = std::find_if(form->Tabs.begin(), form->Tabs.end(),
                                 [&request](const std::string& tab) { return SameTitle(tab, request.Table); });
    // a table name that does not exist runs nothing and raises no error
    if (it == form->Tabs.end()) return outcome;
    table = static_cast<std::int32_t>(it - form->Tabs.begin()) + 1;
  }
  const std::int32_t first = request.FirstRun > 0 ? request.FirstRun : 1;
  const std::int32_t last = request.FirstRun > 0 ? request.LastRun : TableRows[TableParametric];
  // a line that says whether the Diagram's inputs take part chooses it as the dialog does
  if (request.UseDiagram) UseDiagramInput = *request.UseDiagram;
  return SolveTableCommand(table, first, last, false, RunModeOf(request));
}

TCommandOutcome TableRunCommandOutcome(const TTableRunOutcome& outcome) {
  if (!outcome.Failed()) return TCommandOutcome::Done();
  const std::string text = !outcome.Text.empty() ? outcome.Text
                           : outcome.MessageId == msg::TextInMessageText && !MessageText.empty()
                               ? MessageText
                               : MessageTextOf(outcome.MessageId);
  return TCommandOutcome::FailedText(text);
}

bool KeepTableRunFailure(const TTableRunOutcome& outcome) {
  const TCommandOutcome command = TableRunCommandOutcome(outcome);
  if (!command.Ok) RaiseDiagnostic(command.Diagnostic);
  return command.Ok;
}

}  // namespace qor::commands
