/*
 * Turns one CALL into generated equations, one per output, that share the same input text and
 * differ in the output name and the closing index. The name is looked up first, then the arguments
 * are counted and divided at the colon, and the counts go into both the procedure's record and the
 * equation text. Failures travel through the shared error state, so a true result means the name
 * was recognised, not that the call compiled.
 */
#include "compiler/external_procedure_calls.h"

#include <memory>

#include "compiler/argument_lists.h"
#include "compiler/compile_state.h"
#include "compiler/module_calls.h"
#include "compiler/routine_bodies.h"
#include "compiler/variable_table.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/substance_objects.h"

namespace qor {

namespace {

constexpr std::int32_t HelpCall = 148;

// The last ":" outside quotes.
std::size_t LastColon(const std::string& text) {
  bool quoted = false;
  std::size_t found = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The quote state flips before the colon test, so the colon inside 'C:data' is passed over and
    // the one between inputs and outputs is found.
    if (text[i] == '\'') quoted = !quoted;
    if (!quoted && text[i] == ':') found = i;
  }
  return found;
}

// The first argument is the text argument: a quoted text, or a name holding "$" before its first
// delimiter.
bool HasTextArgument(const std::string& arguments) {
  if (arguments.empty()) return false;
  if (arguments[0] == '\'') return true;
  // The scan stops at the first delimiter, so n$,x counts as having a text argument while x,n$
  // does not.
  for (char c : arguments) {
    if (c == '$') return true;
    if (IsDelimiterChar(c)) return false;
  }
  return false;
}

}  // namespace

bool TranslateExternalProcedureCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state) {
  const std::int32_t identifier = FindExternalProcedure(upper);
  if (identifier == 0) return false;
  const std::size_t open = text.find('(');
  MatchNameCase(state, text.substr(0, open), text.substr(0, open), state.StatementPosition + 5, NameKindFunction);
  std::unique_ptr<TArgumentList> head;
  TArgumentList* list = NewArgumentList(ArgsRoutineHeader, text.substr(0, open), head);
  if (list == nullptr) return true;
  std::string counted = text;
  std::size_t scan = 0;
  std::int32_t outputsWritten = 0, inputsWritten = 0, outputs = 0, inputs = 0, split = 0;
  CountCallArguments(counted, maxLength, open + 1, list, scan, outputsWritten, inputsWritten, outputs, inputs, 0,
                     split, state);
  if (HasError()) return true;
  const std::size_t colon = LastColon(text);
  if (colon == std::string::npos || outputs < 1) {
    MessageHelpContext = HelpCall;
    ErrorNumber = msg::ColonSeparatingInputsOutputs;
    return true;
  }
  std::string arguments = text.substr(open + 1, colon - open - 1);
  if (!HasTextArgument(arguments)) {
    // The blank text takes the first place and is counted too: with inputs x,y and outputs a,b,
    // inputs goes from 2 to 3, the record below gets InputCount 2, and the equations carry 3 and
    // 2.
    arguments = arguments.empty() ? std::string("' '") : "' '" + std::string(1, ArgumentSeparator) + arguments;
    ++inputs;
  }
  if (TExternalProcedure* record = ExternalProcedureBySequence(identifier)) {
    record->InputCount = inputs - 1;
    record->OutputCount = outputs;
  }
  const std::string sep(1, ArgumentSeparator);
  const std::string callHead = std::string(1, static_cast<char>(TokenExternalProcedure)) + "(" + arguments + sep +
                               std::to_string(inputs) + sep + std::to_string(outputs) + sep +
                               std::to_string(identifier);
  const char* assign = state.CurrentRoutine > 0 ? ":=" : "=";
  std::string outputList = text.substr(colon + 1);
  MarkRanges(outputList);
  // Declared outside the loop because every extraction works on the same list; it is freed after
  // the loop, which the error exits also reach through break.
  TNameList pending;
  TEquationRecord* last = nullptr;
  for (std::int32_t k = 1; k <= outputs && NoError(); ++k) {
    std::string name;
    std::int32_t mark = 0;
    ExtractNextArgument(pending, name, outputList, mark, maxLength, state);
    if (HasError()) break;
    if (name.empty()) {
      MessageHelpContext = HelpCall;
      ErrorNumber = msg::NumberInputOutputVariables;
      break;
    }
    TEquationRecord* record =
        CompileGenerated(name + assign + callHead + sep + std::to_string(k) + ")", maxLength, name.back() == '$', state);
    if (record == nullptr) break;
    MarkEquationForRecompile(*record);
    record->OneUnknownEligible = 0;
    record->ComplexPart = 2;
    LinkPendingJump(state);
    last = record;
    if (!CompileImaginaryPartOfOutput(name, *record, maxLength, state)) break;
  }
  FreeNameList(pending);
  if (HasError() || last == nullptr) return true;
  // The argument list goes to the record of the last output; on the earlier returns head still
  // owns it and releases it.
  AppendCallList(last, std::move(head));
  return true;
}

}  // namespace qor
