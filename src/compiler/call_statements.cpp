/*
 * Compiles CALL statements by turning them into ordinary equations. The statement is stripped of
 * blanks and its upper-cased name is offered first to the routine table, then to ERROR and
 * WARNING, then to the unit calls and last to the external procedures. A procedure call becomes
 * one generated equation per output, each sent through TranslateEquation, and the resulting
 * records are adjusted afterwards. Failures travel through the global ErrorNumber, so a handler's
 * true result means that the name was claimed, not that compilation succeeded.
 */
#include "compiler/call_statements.h"

#include <vector>

#include "compiler/argument_lists.h"
#include "compiler/compile_state.h"
#include "compiler/equation_records.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/module_calls.h"
#include "compiler/routine_bodies.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/substance_objects.h"

namespace qor {

namespace {

constexpr std::int32_t HelpCall = 148;
constexpr std::int32_t HelpCallError = 168;

// Sets the help context along with the error number, so that the message for a misplaced ERROR or
// WARNING gets its own help page.
void CallError(std::int32_t id) {
  MessageHelpContext = id == msg::CallERRORCallWARNING ? HelpCallError : HelpCall;
  ErrorNumber = id;
}

// Blanks go, except inside single quotes.
std::string RemoveBlanksOutsideQuotes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (char c : text) {
    // A doubled quote inside a string flips the flag twice and so leaves the quoted state
    // unchanged.
    if (c == '\'') quoted = !quoted;
    if (c != ' ' || quoted) out += c;
  }
  return out;
}

// The call's argument list in the record's chain (the last one of the procedure's name).
TArgumentList* CallList(TEquationRecord* record, const std::string& upperName) {
  TArgumentList* found = nullptr;
  if (record == nullptr) return nullptr;
  // The scan runs to the end of the chain instead of stopping at the first match, so a later list
  // with the same name replaces an earlier one.
  for (TArgumentList* list = record->Calls.get(); list != nullptr; list = list->Next.get())
    if (list->Kind > 0 && UpperText(list->Name) == upperName) found = list;
  return found;
}

// Returns false only for other names, which lets the caller go on trying. Outside a routine
// (CurrentRoutine of 0 or less) the statement is claimed but refused.
bool TranslateErrorOrWarning(const std::string& text, const std::string& upper, std::size_t maxLength, TCompileState& state) {
  if (upper != "ERROR" && upper != "WARNING") return false;
  if (state.CurrentRoutine <= 0) {
    CallError(msg::CallERRORCallWARNING);
    return true;
  }
  const std::size_t open = text.find('(');
  // The function name doubles as the assignment target: ERROR(X) becomes ERROR:=ERROR(X).
  std::string generated = text.substr(0, open) + ":=" + text;
  state.CallStatementCompiling = true;
  TEquationRecord* before = state.CurrentEquation;
  TranslateEquation(generated, maxLength, state.StatementPosition, false, state.CompileLineCount, state);
  state.CallStatementCompiling = false;
  if (ErrorNumber != 0) return true;
  // The record is changed only if the translation made a new one; otherwise the previous
  // statement's equation would be altered.
  if (state.CurrentEquation != nullptr && state.CurrentEquation != before) {
    state.CurrentEquation->ComplexPart = 2;
    state.CurrentEquation->JumpTargets.reset();
  }
  LinkPendingJump(state);
  return true;
}

// Returns true once the name is claimed, even with ErrorNumber set. The routine table is searched
// before ERROR and WARNING, so a user routine with one of those names takes precedence.
bool TranslateProcedureCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state) {
  std::int32_t slot = 0;
  for (std::int32_t n = 1; n <= RoutineCount && n <= MaxRoutines && slot == 0; ++n)
    if (const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(n)].get(); r != nullptr && r->UpperName == upper)
      slot = n;
  if (slot == 0) return TranslateErrorOrWarning(text, upper, maxLength, state);
  // A routine may not call itself; the slot comparison catches the direct case.
  if (slot == state.CurrentRoutine) {
    ErrorNumber = msg::RecursionNotSupportedFunctions;
    return true;
  }
  const TRoutineRecord& routine = *RoutineTable[static_cast<std::size_t>(slot)];
  const std::size_t open = text.find('(');
  // Counting works on a copy, because text is still needed unchanged to build the generated
  // equations.
  std::string counted = text;
  std::size_t scan = 0;
  std::int32_t outputsWritten = 0, inputsWritten = 0, outputs = 0, inputs = 0, split = 0;
  CountCallArguments(counted, maxLength, open + 1, nullptr, scan, outputsWritten, inputsWritten, outputs, inputs, 0,
                     split, state);
  if (ErrorNumber != 0) return true;
  const bool colon = FindCallColon(text) != std::string::npos;
  if (!colon) outputs = outputsWritten = 0;
  // Either count may match: the one compared with the routine's full totals, or the one as written
  // compared with its header.
  const bool inputsMatch = inputs == routine.ParameterCount || inputsWritten == routine.InputCount;
  const bool outputsMatch = outputs == routine.OutputCount || outputsWritten == routine.HeaderCounts;
  if (routine.OutputCount == 0 || !inputsMatch || !outputsMatch) {
    CallError(msg::NumberInputOutputVariables);
    return true;
  }
  const std::size_t at = FindCallColon(text);
  if (at == std::string::npos) {
    CallError(msg::ColonSeparatingInputsOutputs);
    return true;
  }
  std::string outputList = text.substr(at + 1);
  const std::string head = text.substr(0, at);
  MarkRanges(outputList);
  const char* assign = state.CurrentRoutine > 0 ? ":=" : "=";
  TNameList pending;
  std::vector<std::int32_t> outputMarks;
  std::vector<TEquationRecord*> records;
  for (std::int32_t k = 1; k <= outputs && ErrorNumber == 0; ++k) {
    std::string name;
    std::int32_t mark = 0;
    ExtractNextArgument(pending, name, outputList, mark, maxLength, state);
    if (ErrorNumber != 0 || name.empty()) {
      if (ErrorNumber == 0) CallError(msg::NumberInputOutputVariables);
      break;
    }
    outputMarks.push_back(mark);
    state.StringOutputArgument = name.back() == '$';
    // The head has no closing parenthesis, so the output's index can be appended as an extra last
    // argument. With a comma as separator, P(A,B:X,Y) in the main program gives X=P(A,B,1) and
    // then Y=P(A,B,2); inside a routine := is used. RestoreRanges undoes the marking that
    // MarkRanges applied to the output list.
    std::string generated = RestoreRanges(name + assign + head + ArgumentSeparator + std::to_string(k) + ")");
    state.CallStatementCompiling = true;
    TEquationRecord* before = state.CurrentEquation;
    TranslateEquation(generated, maxLength, state.StatementPosition, false, state.CompileLineCount, state);
    state.CallStatementCompiling = false;
    state.StringOutputArgument = false;
    if (ErrorNumber != 0) break;
    TEquationRecord* record = state.CurrentEquation;
    // An unchanged current equation means that no record was produced for this output, so there is
    // nothing to adjust below.
    if (record == nullptr || record == before) {
      CallError(msg::NumberInputOutputVariables);
      break;
    }
    MarkEquationForRecompile(*record);
    record->JumpTargets.reset();
    record->OneUnknownEligible = 0;
    record->ComplexPart = 2;
    records.push_back(record);
    // A pending jump has to land on the first output's equation, so that none of the call's
    // outputs is skipped.
    if (k == 1) LinkPendingJump(state);
    if (!CompileImaginaryPartOfOutput(name, *record, maxLength, state)) break;
  }
  // Reached after a break as well, so the names still pending are released before the error
  // return.
  FreeNameList(pending);
  if (ErrorNumber != 0) return true;
  // The offset 5 skips the keyword and the blank after it, to reach the procedure name in the
  // statement.
  MatchNameCase(state, text.substr(0, open), routine.Name, state.StatementPosition + 5, NameKindFunction);
  // Every record's call list learns the output groups and counts, for the array arguments at run time.
  for (TEquationRecord* record : records) {
    TArgumentList* list = CallList(record, upper);
    if (list == nullptr) {
      ErrorNumber = msg::SyntaxError;
      return true;
    }
    // The group count is stored before the output marks are appended, so it describes the list as
    // it stood without them.
    list->CallGroups = list->GroupCount;
    list->CallOutputs = outputs;
    for (std::int32_t mark : outputMarks)
      if (!AddArgument(*list, mark)) return true;
  }
  return true;
}

}  // namespace

// The statement must hold at least five characters, the keyword and one separator, since substr(5)
// throws on a shorter text.
void TranslateCall(std::string& statement, std::size_t maxLength, TCompileState& state) {
  const std::string keyword = statement.substr(0, 4);
  const std::string text = RemoveBlanksOutsideQuotes(statement.substr(5));
  const std::size_t open = text.find('(');
  if (open == std::string::npos || open < 1) {
    CallError(msg::MissingUserFunctionImproper);
    return;
  }
  const std::string upper = UpperText(text.substr(0, open));
  bool taken = TranslateProcedureCall(text, maxLength, upper, state);
  // Each further handler runs only if the name is still unclaimed and no error is set, so the
  // first error reported is kept.
  if (!taken && ErrorNumber == 0) taken = TranslateUnitCall(text, maxLength, upper, state);
  if (!taken && ErrorNumber == 0) taken = TranslateExternalProcedureCall(text, maxLength, upper, state);
  if (!taken && ErrorNumber == 0) {
    CallError(msg::MissingUserFunctionImproper);
    return;
  }
  if (ErrorNumber == 0) MatchNameCase(state, keyword, "CALL", state.StatementPosition, NameKindKeyword);
}

}  // namespace qor
