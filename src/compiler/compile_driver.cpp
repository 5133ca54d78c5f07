#include "compiler/compile_driver.h"

#include <algorithm>
#include <new>

#include "compiler/compiling_window.h"
#include "compiler/module_headers.h"
#include "compiler/routine_headers.h"
#include "compiler/routine_state.h"
#include "core/message_ids.h"
#include "core/solver_interface.h"
#include "compiler/include_files.h"
#include "compiler/statement_hooks.h"
#include "compiler/statement_reader.h"
#include "compiler/name_slots.h"
#include "compiler/variable_table.h"
#include "core/diagram_outputs.h"
#include "core/diagram_records.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "core/substance_table.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "platform/services.h"

namespace qor {

namespace {

// The first equation of the unit whose code names no variable, or nil.
const TEquationRecord* FirstEquationWithoutVariable(const TModuleRecord& unit) {
  for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    bool variable = false;
    for (std::int32_t i = 1; i <= e->CodeCount && i <= e->Code.Slots() && !variable; ++i) {
      const std::int32_t word = e->Code[i];
      if (word == CodeVariable || word == CodeImagVariable) variable = true;
      if (CodeTakesOperand(word)) ++i;
    }
    if (!variable && e->CodeCount > 0) return e;
  }
  return nullptr;
}

std::uint32_t TickCount() {
  platform::Services& services = platform::CurrentServices();
  return services.tickCount ? services.tickCount() : 0;
}

void SetCursor(platform::CursorShape shape) {
  platform::Services& services = platform::CurrentServices();
  if (services.setCursor) services.setCursor(shape);
}

TEquationEditor* Editor() { return CurrentNeighbours().Editor; }

// Freezes the editor for the compile and releases it on every way out.
class TEditorFreeze {
 public:
  TEditorFreeze() = default;
  TEditorFreeze(const TEditorFreeze&) = delete;
  TEditorFreeze& operator=(const TEditorFreeze&) = delete;
  ~TEditorFreeze() { Release(); }
  void Freeze(bool drawing) {
    TEquationEditor* editor = Editor();
    if (editor == nullptr) return;
    if (drawing) {
      editor->SetDrawingFrozen(true);
      frozen_ = true;
    }
    editor->SetSelectionHidden(true);
    editor->SetEditorVisible(false);
    hidden_ = true;
  }
  void Release() {
    TEquationEditor* editor = Editor();
    if (editor == nullptr) return;
    if (hidden_) {
      editor->SetSelectionHidden(false);
      editor->SetEditorVisible(true);
      hidden_ = false;
    }
    if (frozen_) {
      editor->SetDrawingFrozen(false);
      frozen_ = false;
    }
  }

 private:
  bool frozen_ = false;
  bool hidden_ = false;
};

void ReleaseCompileBuffer(TCompileState& state) {
  std::string().swap(state.Work->CompileBuffer);
  state.Work->CompileBufferLength = 0;
}

// The main loop's statement: the pending rest of a line or the next assembled statement.
void CompileStatements(TCompileState& state, bool queueOnly) {
  while ((queueOnly ? (!state.StatementQueue.empty() || !state.PendingRest.empty())
                    : (state.TextPos < state.Work->CompileBufferLength || !state.PendingRest.empty())) &&
         ErrorNumber == 0) {
    if (AbortRequested) break;
    std::string statement;
    if (!state.PendingRest.empty()) {
      statement = state.PendingRest;
      state.StatementPosition = state.PendingStart;
      state.StatementEnd = state.PendingEnd;
    } else {
      const TAssembly result = AssembleStatement(state, statement);
      if (result == TAssembly::Stop) break;
      if (result == TAssembly::Skip) {
        if (queueOnly && state.StatementQueue.empty()) break;
        continue;
      }
    }
    if (state.CommentDepth == 0 && UpperText(statement.substr(0, 8)) == "$INCLUDE") {
      // Reports its own errors; those of the included statements are reported as they are compiled.
      IncludeFileStatement(statement, state);
      continue;
    }
    ProcessStatement(statement, MaxTextLength, state);
  }
}

// A statement of a routine body with a GOTO: its target must be one labelled statement of the routine.
void ResolveGotoTarget(TRoutineRecord& routine, TEquationRecord& statement, TCompileState& state) {
  if (statement.CodeCount < 2 || statement.Code.Slots() < 2 || statement.Code[1] != CodeGoto) return;
  const std::int32_t label = statement.Code[2];
  std::int32_t count = 0;
  TEquationRecord* target = nullptr;
  for (TEquationRecord* s = routine.FirstStatement.get(); s != nullptr; s = s->Next.get())
    if (s->Label == label) {
      ++count;
      target = s;
    }
  state.StatementPosition = routine.HeaderPositions[0];
  state.StatementEnd = routine.HeaderPositions[1];
  if (count == 1) {
    if (!statement.JumpTargets) statement.JumpTargets = std::make_unique<TJumpTargets>();
    statement.JumpTargets->IfTrue = target;
  } else if (count == 0) {
    if (label > 29999) {
      ErrorNumber = msg::OneMoreENDIFKeywords;
    } else {
      SetError(msg::LabelNotFound, std::to_string(label));
    }
  } else if (label > 29999) {
    ErrorNumber = msg::ELSEStatementsAppearImproperly;
  } else {
    SetError(msg::MoreOneLabel, std::to_string(label));
  }
}

}  // namespace

// ---- Entries -------------------------------------------------------------------------------------

TCompileOutcome OutcomeOfErrorState(const TProblemCompileRecords& records, const TCompileRequest& request,
                                    std::int32_t degreesOfFreedom) {
  const bool showCheckResult = request.ShowCheckResult;
  const bool solveCommand = request.SolveCommand;
  const TReportedError& reported = records.LastReported;
  TCompileOutcome outcome;
  outcome.Result = ErrorNumber;
  outcome.DegreesOfFreedom = degreesOfFreedom;
  std::int32_t error = HasError() ? ErrorNumber : reported.MessageId;
  if (error <= 0) return outcome;
  if (error == msg::TextInMessageText && ErrorNumber == msg::TextInMessageText && request.CheckOnly && showCheckResult) {
    // The summary of a Check: a failure only when equations and variables do not balance.
    outcome.Summary = MessageText;
    if (degreesOfFreedom == 0) return outcome;
    outcome.MessageId = degreesOfFreedom > 0 ? 61 : 62;
    outcome.Text = "The problem" + MessageTextOf(outcome.MessageId);
    return outcome;
  }
  if (error == reported.MessageId && !reported.Text.empty()) {
    outcome.Text = reported.Text;
  } else if (error == msg::TextInMessageText || error == msg::WarningInMessageText) {
    outcome.Text = MessageText;
    if (error == msg::TextInMessageText && solveCommand && degreesOfFreedom != 0)
      error = degreesOfFreedom > 0 ? msg::UnderspecifiedCannotSolved : msg::OverspecifiedCannotSolved;
  } else {
    GetMessageText(0, error, outcome.Text);
  }
  if (error == reported.MessageId) {
    outcome.Start = reported.Start;
    outcome.End = reported.End;
    outcome.Line = reported.Line;
    outcome.Params = reported.Params;
    outcome.Equation = reported.Equation;
  } else {
    outcome.Params = PendingMessageParams();
  }
  outcome.MessageId = error;
  return outcome;
}

TCompileOutcome CompileProgram(TProblemCompileRecords& records, bool showCheckResult, bool solveCommand) {
  TCompileRequest request;
  request.ShowCheckResult = showCheckResult;
  request.SolveCommand = solveCommand;
  return CompileProgram(records, request);
}

TCompileOutcome CompileProgram(TProblemCompileRecords& records, const TCompileRequest& request) {
  const bool showCheckResult = request.ShowCheckResult;
  const bool solveCommand = request.SolveCommand;
  TCompileState state(records);
  state.ShowCheckResult = showCheckResult;
  state.SolveCommand = solveCommand;
  state.CreatingParametricTable = request.CreatingParametricTable;
  state.ImplicitCheck = request.ImplicitCheck;
  state.MinMaxSearch = request.MinMaxSearch;
  state.CheckOnly = request.CheckOnly;
  state.LoadingLibrary = request.LoadingLibrary;
  state.DiagramUpdateActive = request.DiagramUpdateActive;
  state.Uncertainty = request.Uncertainty;
  state.Run = request.Run;
  state.Mode = request.Mode;
  state.RecompileAfterReset = false;
  for (TReferenceDirective& directive : records.ReferenceDirectives) directive.Confirmed = false;
  CompileEquations(state);
  if (NoError() && state.RecompileAfterReset) {
    ClearCompiledEquations();
    CompileEquations(state);
  }
  std::erase_if(records.ReferenceDirectives, [](const TReferenceDirective& d) { return !d.Confirmed; });
  TCompileOutcome outcome = OutcomeOfErrorState(records, request, state.DegreesOfFreedom);
  outcome.Requests = std::move(state.Requests);
  outcome.SolveDue = state.SolveDue && NoError();
  return outcome;
}

void CheckIfNeeded(TProblemCompileRecords& records, bool update, const TCompileRequest& request) {
  ErrorNumber = 0;
  if (!EquationsChecked) {
    TCompileRequest check;
    check.CheckOnly = true;
    check.DiagramUpdateActive = request.DiagramUpdateActive;
    check.CreatingParametricTable = request.CreatingParametricTable;
    check.ImplicitCheck = request.ImplicitCheck || !update;
    check.Mode = request.Mode;
    CompileProgram(records, check);
  } else {
    update = false;
  }
  SolutionCurrent = false;
  // The solve of single equations below and the windows after it work on the main program.
  records.LastCalculationUnit = MainModule;
  if (NoError() && update) {
    SetCursor(platform::CursorShape::Hourglass);
    if (!EquationsChecked && MainModule != nullptr) SolverInterface().SolveSingleEquations(*MainModule, true, request.Mode);
    EquationsChecked = NoError();
    ErrorNumber = 0;
  }
  SetCursor(platform::CursorShape::Normal);
}

void CompileEquations(TCompileState& state) {
  TEquationEditor* editor = Editor();

  // A fresh compile state for the same request, the warnings and the lists.
  state = state.Fresh();
  // Errors reported after the compile (by the solve) are shown as those of the statement compiled last.
  struct TKeepGeneratedMark {
    TCompileState& State;
    ~TKeepGeneratedMark() { State.Records->LastStatementGenerated = State.GeneratedStatement; }
  } keepGeneratedMark{state};
  WarningsIssued = false;
  SetupForWarnings();
  // The unit check the Solution window made was of the equations compiled before: nothing is known of
  // these until the window checks them.
  OpenProblemSolution.UnitCheckProblems = -1;
  state.CompileStartTime = TickCount();
  if (MainModule == nullptr) CreateMainProgramRecord();
  EnterUnit(state, MainModule);
  DebugWindowOpened = false;
  TProblemCompileRecords& records = *state.Records;
  records.DebugModule = nullptr;
  MainModule->IntegrationCount = 0;
  MainModule->ProblemEquation = nullptr;
  if (!state.LoadingLibrary) records.IncludeFileList.clear();
  SetCursor(platform::CursorShape::Hourglass);
  ResetCommentList();
  state.CompilingExpression = false;
  ResetRoutineCompileState();

  // Reference states and the editor's line table.
  for (std::int32_t row = 1; row <= SubstanceCount && row < SubstanceTableRows; ++row)
    SubstanceTable[static_cast<std::size_t>(row)].ReferenceState = 0;
  if (editor != nullptr) editor->LineStarts().assign(static_cast<std::size_t>(editor->LineCount()) + 1, 0);

  // The compiling window.
  if (!state.LoadingLibrary && !state.Mode.Silent && !state.Mode.Server && !state.DiagramUpdateActive) {
    Compiling().Show(state.Mode.Hidden);
  } else {
    Compiling().Hide();
  }

  // Comments and the records of the previous compile.
  AbortRequested = false;
  records.ReusableEquations.Clear();
  records.ReusableEquations.Assign(std::move(MainModule->FirstEquation));
  DropMarkedEquations(records);
  ResultsAvailable = false;
  state.CurrentRoutine = 0;
  state.CurrentModuleIndex = 0;
  state.MainEquationsStarted = false;
  state.Work->CompiledExpressionRecord.reset();

  // Units and routines.
  for (auto& unit : ModuleList) {
    if (!unit) continue;
    if (unit->CallResults) unit->CallResults->clear();
    unit->CommonVariables.clear();  // $COMMON links of a unit are made again by its statements
    if (!state.LoadingLibrary && unit->FromLibrary == 0) {
      unit->CallState = {0, 0};
      unit->UnknownCount = 0;
      unit->SortedCount = 0;
      unit->EquationCount = 0;
      unit->InstanceCount = 0;
      unit->CallCount = 0;
      unit->DecompositionMark = 0;
      if (!unit->IsMainProgram()) unit->HeaderRead = 0;
      for (std::int32_t k = 1; k <= unit->VariableCount; ++k)
        if (TVariableInfo* v = unit->Variable(k)) v->UnknownNo = 0;
    }
  }
  state.SolveCounter = 0;
  ForgetNameIndex();
  MainModule->CallState = {1, 1};
  for (std::int32_t r = 1; r <= RoutineCount && r <= MaxRoutines; ++r)
    if (TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get()) {
      routine->CompiledMark = 0;
      routine->Called = 0;
      routine->CallCount = 0;
    }

  // The view and the position.
  state.CurrentEquation = nullptr;
  if (editor != nullptr) state.SavedView = editor->SaveView();
  ErrorNumber = 0;
  state.StatementPosition = 0;
  state.StatementEnd = 0;
  state.CompileLineCount = 0;
  state.LineCount = editor != nullptr ? editor->LineCount() : 0;
  records.LastReported = TReportedError();

  // The Diagram window's inputs.
  if (!state.LoadingLibrary) {
    QueueDiagramInputs(state);
    if (ErrorNumber != 0) {
      if (!state.CheckOnly || state.ShowCheckResult) {
        ShowMessageBox(MessageText, MsgInfo, false);
      } else {
        ErrorNumber = 0;
      }
      SolutionCurrent = false;
      AbortRequested = true;
    }
  }

  // The copy of the text to compile.
  TEditorFreeze freeze;
  freeze.Freeze(!state.LoadingLibrary);
  try {
    state.Work->CompileBuffer = editor != nullptr ? editor->Text() : std::string();
    // A text whose length does not fit the buffer length is refused like a copy that cannot be made.
    if (state.Work->CompileBuffer.size() > MaxEquationsTextLength) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    ReleaseCompileBuffer(state);
    freeze.Release();
    Compiling().Hide();
    ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryCompleteOperation), MsgError, true);
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return;
  }
  state.Work->CompileBufferLength = static_cast<std::int32_t>(state.Work->CompileBuffer.size()) + 1;
  if (editor != nullptr) editor->ClearTextStyle(0, -1);

  // The statements of the text, then the queued statements.
  if (ErrorNumber == 0 && !AbortRequested) CompileStatements(state, false);
  if (ErrorNumber == 0 && !AbortRequested) {
    state.MainEquationsStarted = true;
    CompileStatements(state, true);
  }

  // A DUPLICATE loop left open.
  if (ErrorNumber == 0 && !AbortRequested && !state.Work->DuplicateLoops.empty()) {
    MessageHelpContext = 102;
    ErrorNumber = msg::OneMoreDuplicateStatements;
    state.StatementPosition = state.LastGoodStart;
    ReportCompileError(state);
  }
  state.Work->DuplicateLoops.clear();
  state.Work->CurrentDuplicate = -1;
  if (state.CurrentModuleIndex > 0 && state.CurrentRoutine == 0) {
    // A unit left open: the main program's records come back for disposal (the end-of-text check
    // still sees the open unit).
    records.ReusableEquations.Clear();
    records.ReusableEquations = std::move(state.Work->SavedReusableEquations);
    state.Work->SavedReusableEquations = TReusableEquations();
    EnterUnit(state, MainModule);
  }
  if (state.CurrentRoutine > 0) {
    // A routine left open: the main program's records come back for disposal.
    records.ReusableEquations.Clear();
    records.ReusableEquations = std::move(state.Work->SavedReusableEquations);
    state.Work->SavedReusableEquations = TReusableEquations();
  }

  // The end of the text.
  state.CompileEndTime = TickCount();
  state.Requests.CompileMilliseconds = state.CompileEndTime - state.CompileStartTime;
  const std::int32_t bufferLength = state.Work->CompileBufferLength;
  ReleaseCompileBuffer(state);
  if (editor != nullptr) {
    std::vector<std::int32_t>& table = editor->LineStarts();
    const auto last = static_cast<std::size_t>(std::max(state.LineCount, 0));
    if (table.size() < last + 1) table.resize(last + 1, 0);
    table[last] = state.StatementEnd + 1;
  }
  Compiling().Hide();
  freeze.Release();
  if (!state.LoadingLibrary && state.Run == 0) SetCursor(platform::CursorShape::Hourglass);

  // The editor's view comes back as it was before the compile.
  if (ErrorNumber == 0 && !state.LoadingLibrary && editor != nullptr) editor->RestoreView(state.SavedView);
  // Records not reused are freed also after an error: their code refers to variables by number, and a
  // reset before the next compile may renumber the variables.
  DisposeUnusedEquations(records);
  if (!state.CheckOnly && state.Unit != nullptr)
    for (TEquationRecord* e = state.Unit->FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->SolvedAtCompile == 0) e->Residual = NoValue;

  // End-of-text checks, then the summary, or the mark that the problem is ready to solve.
  if (ErrorNumber == 0 && !AbortRequested) {
    CheckRoutinesClosed(state);
    if (ErrorNumber != 0) {
      ReportCompileError(state);
    } else if (state.CommentDepth > 0) {
      state.SetErrorAt(msg::UnmatchedCommentDelimeters, state.CommentStart, bufferLength - 1);
      ReportCompileError(state);
    } else {
      SolutionCurrent = true;
      if (state.Unit != nullptr && state.Unit->SortedCount == 0) {
        // Equations but no variable at all ("1 = 2"): nothing can be solved or checked, and saying
        // nothing would pass the text as correct.
        if (const TEquationRecord* e = FirstEquationWithoutVariable(*state.Unit)) {
          ErrorNumber = msg::NotContainVariable;
          state.StatementPosition = e->TextStart;
          state.StatementEnd = e->TextEnd;
          state.CompileLineCount = e->Line;
          state.Unit->ProblemEquation = const_cast<TEquationRecord*>(e);
          ReportCompileError(state);
          SolutionCurrent = false;
        }
      } else if (state.Unit != nullptr && state.Unit->SortedCount > 0) {
        SortVariableNames(*state.Unit, 1, state.Unit->SortedCount);
        if (state.SolveCommand) {
          SolverInterface().SetupIntegralTable(state);
          if (HasError()) {
            state.StatementPosition = 0;
            state.StatementEnd = 0;
            ReportCompileError(state);
            SolutionCurrent = false;
            return;
          }
        }
        if (!state.CheckOnly) {
          // The compiled problem is left for the after-compile solve of the caller (the driver).
          if (!state.LoadingLibrary && NoError()) state.SolveDue = true;
        } else if (state.ShowCheckResult) {
          SolverInterface().AssignIntegrationSlots(*state.Unit);
          std::string summary;
          state.DegreesOfFreedom = CheckSummaryText(*state.Unit, 0, summary, state.Mode,
                                                    state.CompileEndTime - state.CompileStartTime, false, true);
          if (state.Mode.Silent) {
            MessageText = summary;
            ErrorNumber = msg::TextInMessageText;
          } else {
            ShowMessageBox(summary, MsgInfo, false);
          }
        }
      }
    }
  }

  MarkEquationsChecked();
  SetCursor(platform::CursorShape::Normal);
}

void MarkEquationsChecked() {
  if (NoError()) {
    EquationsChecked = true;
  } else {
    SolutionCurrent = false;
    EquationsChecked = false;
  }
}

// ---- Errors --------------------------------------------------------------------------------------

namespace {
TErrorDisplay g_errorDisplay = nullptr;
}  // namespace

void SetErrorDisplay(TErrorDisplay display) { g_errorDisplay = display; }

namespace {

// The text of the equation (of any program unit) whose part of the Equations text (TextStart to TextEnd,
// both within) holds the range; empty for an empty range or one that lies in no equation.
std::string EquationAtRange(std::int32_t start, std::int32_t end) {
  if (end <= start) return {};
  for (const std::unique_ptr<TModuleRecord>& unit : ModuleList) {
    if (unit == nullptr) continue;
    for (const TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->TextStart < e->TextEnd && e->TextStart <= start && end <= e->TextEnd + 1) return e->Text;
  }
  return {};
}

}  // namespace

void ReportEqnError(TProblemCompileRecords& records, std::int32_t id, std::int32_t start, std::int32_t end,
                    std::int32_t line, bool generated) {
  std::string text;
  if (id == msg::TextInMessageText || id == msg::WarningInMessageText) {
    text = MessageText;
  } else if (id == msg::OneMoreEquationsConstrained && !MessageText.empty()) {
    // The constrained-equation check words this message itself: where no variable of the equation is at a
    // limit it names the equation and its residual instead of a constraint.
    text = MessageText;
  } else if (id != msg::CalculationsCancelledUser) {
    GetMessageText(0, id, text);
    if (generated && !MessageText.empty()) text = MessageText + ".  " + text;
  }
  TReportedError reported;
  reported.MessageId = id;
  reported.Text = text;
  reported.Start = start;
  reported.End = end;
  reported.Line = line;
  reported.Params = PendingMessageParams();
  reported.Equation = EquationAtRange(start, end);
  records.LastReported = std::move(reported);
  if (g_errorDisplay != nullptr) g_errorDisplay(id, text, start, end, line, generated);
}

void ReportEqnError(TProblemCompileRecords& records, std::int32_t id, std::int32_t start, std::int32_t end,
                    std::int32_t line) {
  ReportEqnError(records, id, start, end, line, records.LastStatementGenerated);
}

void ReportCompileError(TCompileState& state) {
  TProblemCompileRecords& records = *state.Records;
  Compiling().Hide();
  if (ErrorNumber == msg::NumberEquationsModuleSubprogram) {
    if (TEquationEditor* editor = Editor())
      editor->SetSelection(state.StatementPosition, std::max(0, state.StatementEnd - state.StatementPosition));
    std::string summary;
    // The unit whose counts did not balance, else the program being compiled.
    if (TModuleRecord* unit = records.DebugModule != nullptr ? records.DebugModule : state.Unit)
      state.DegreesOfFreedom = CheckSummaryText(*unit, 0, summary, state.Mode, state.CompileEndTime - state.CompileStartTime,
                                                state.MinMaxSearch, state.CheckOnly);
    TReportedError reported;
    reported.MessageId = msg::NumberEquationsModuleSubprogram;
    reported.Text = summary;
    reported.Start = state.StatementPosition;
    reported.End = state.StatementPosition + std::max(0, state.StatementEnd - state.StatementPosition);
    reported.Line = state.CompileLineCount;
    reported.Params = PendingMessageParams();
    reported.Equation = EquationAtRange(reported.Start, reported.End);
    records.LastReported = std::move(reported);
    if (ShowMessageBox(summary + MessageTextOf(msg::ShowDebugInformation), MsgErrorYesNo, true) == MrYes) {
      // The decomposition runs without the pending error (it would report it again as its own).
      const std::int32_t pending = ErrorNumber;
      ErrorNumber = 0;
      SolverInterface().BlockEquationSets();
      ErrorNumber = pending;
      DebugWindowOpened = true;
    } else {
      ClearCompiledEquations();
      state.CurrentEquation = nullptr;  // freed with the rest
    }
  } else {
    ReportEqnError(records, ErrorNumber, state.StatementPosition, state.StatementEnd + 1, state.CompileLineCount,
                   state.GeneratedStatement);
  }
  if (state.CurrentEquation != nullptr) state.CurrentEquation->Text.clear();
}

// ---- Routines ------------------------------------------------------------------------------------

void CheckRoutinesClosed(TCompileState& state) {
  if (state.CurrentRoutine > 0 || state.CurrentModuleIndex > 0) {
    ErrorNumber = msg::EndStatementClosingFunction;
    return;
  }
  DisposeRoutinesNotMet();
  for (std::int32_t i = 1; i <= RoutineCount && i <= MaxRoutines && ErrorNumber == 0; ++i) {
    TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(i)].get();
    if (routine == nullptr) continue;
    std::int32_t n = 0;
    // The parameters follow the local of the routine's own name.
    const TLocalVariable* first = routine->FirstLocal ? routine->FirstLocal->Next.get() : nullptr;
    for (const TLocalVariable* local = first; local != nullptr && n < routine->ParameterCount && ErrorNumber == 0;
         local = local->Next.get(), ++n) {
      for (std::int32_t k = 1; k < i; ++k) {
        const TRoutineRecord* other = RoutineTable[static_cast<std::size_t>(k)].get();
        if (other == nullptr || local->UpperName != other->UpperName) continue;
        state.SetErrorAt(msg::NotUsedParameterBecause, routine->HeaderPositions[0], routine->HeaderPositions[1],
                   other->Name);
        FreeRoutineEquationTexts(i);
        break;
      }
    }
    if (ErrorNumber == 0) ResolveRoutineLabels(i, state);
  }
  if (ErrorNumber == 0) CheckRoutineRecursion(state);
}

void ResolveRoutineLabels(std::int32_t i, TCompileState& state) {
  if (i < 1 || i > MaxRoutines) return;
  TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(i)].get();
  if (routine == nullptr) return;
  for (TEquationRecord* s = routine->FirstStatement.get(); s != nullptr && ErrorNumber == 0; s = s->Next.get()) {
    ResolveGotoTarget(*routine, *s, state);
    if (s->JumpTargets && ErrorNumber == 0) {
      // the branches of a one-line IF
      if (TEquationRecord* t = s->JumpTargets->IfTrue; t != nullptr && t != s) ResolveGotoTarget(*routine, *t, state);
      if (TEquationRecord* f = s->JumpTargets->IfFalse; f != nullptr && f != s && ErrorNumber == 0)
        ResolveGotoTarget(*routine, *f, state);
    }
  }
}

// ---- Housekeeping --------------------------------------------------------------------------------

void DropMarkedEquations(TProblemCompileRecords& records) { records.ReusableEquations.DropMarked(); }

void DisposeUnusedEquations(TProblemCompileRecords& records) { records.ReusableEquations.Clear(); }


void QueueDiagramInputs(TCompileState& state) {
  state.StatementQueue.clear();
  // the values kept for the Diagram's outputs over a table run give way to the calculation now starting
  DiagramOutputPins().clear();
  // the inputs count whether or not the Diagram window is shown: they are saved with the problem
  if (!DiagramInputsApply(state.Mode) || state.Unit == nullptr) return;
  for (TDiagramItem& item : DiagramModel().TextItems) {
    if (item.Kind != DiagramInput) continue;
    TVariableInfo* v = state.Unit->Variable(item.VarIndex);
    if (v == nullptr) continue;  // removed at the window's next activation
    if (v->UnknownNo < 0) {
      // Set already by an earlier input of this pass.
      SetError(msg::AlreadySpecifiedEquationsDiagram, v->Name);
      MessageText = MessageTextOf(msg::AlreadySpecifiedEquationsDiagram);
      return;
    }
    if (item.HasDropDown && !item.DropDown.Entries.empty()) {
      const auto chosen = static_cast<std::size_t>(
          std::clamp<std::int32_t>(item.DropDown.Chosen, 0, static_cast<std::int32_t>(item.DropDown.Entries.size()) - 1));
      const std::string entry = item.DropDown.Entries[chosen];
      item.Value = static_cast<Extended>(StoreStringValue(entry));
      item.Text = entry;
      const std::size_t cut = entry.find("//");
      if (cut != std::string::npos) {
        std::string statements = entry.substr(cut + 2);
        // No blank before "=?".
        for (std::size_t at = statements.find("=?"); at != std::string::npos; at = statements.find("=?", at + 2))
          while (at > 0 && statements[at - 1] == ' ') statements.erase(--at, 1);
        state.CompileLineCount = -99;
        std::size_t start = 0;
        while (start <= statements.size()) {
          std::size_t end = statements.find(StatementSeparator, start);
          // A CALL keeps its ":" when ":" separates statements.
          while (end != std::string::npos && StatementSeparator == ':' &&
                 UpperText(TrimLeadingBlanks(statements.substr(start, end - start))).rfind("CALL", 0) == 0)
            end = statements.find(StatementSeparator, end + 1);
          if (end == std::string::npos) end = statements.size();
          const std::string piece = TrimLeadingBlanks(statements.substr(start, end - start));
          if (!piece.empty() && piece.find("=?") == std::string::npos) state.StatementQueue.push_back(piece);
          start = end + 1;
        }
        state.CompileLineCount = 0;
      }
    }
    v->Value = item.Value;
    v->OccurrenceMark = 1;
    MarkVariableUsed(item.VarIndex, "", state);
    RemoveUnknown(*state.Unit, item.VarIndex);
    v->UnknownNo = -1;
  }
}

}  // namespace qor
