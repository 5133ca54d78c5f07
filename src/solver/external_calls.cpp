#include "solver/external_calls.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/outside_wait.h"
#include "core/services.h"
#include "platform/routine_host_protocol.h"
#include "platform/services.h"
#include "properties/fluid_library.h"
#include "properties/janaf.h"
#include "solver/evaluator.h"
#include "solver/function_tokens.h"

namespace qor {

namespace {

using namespace tokens;

namespace fs = std::filesystem;

// The text buffer handed to a routine: it is told of QOR_TEXT_SIZE bytes, and the room behind them keeps
// a routine that writes past the end (without a terminating zero) away from other memory. The text is
// read back bounded (BoundedText).
constexpr std::size_t BufferRoom = 16 * QOR_TEXT_SIZE;

struct TTextBuffer {
  std::array<char, BufferRoom> Bytes;
  explicit TTextBuffer(const std::string& text) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(QOR_TEXT_SIZE - 1));
    std::copy_n(text.begin(), n, Bytes.begin());
    std::fill(Bytes.begin() + static_cast<std::ptrdiff_t>(n), Bytes.begin() + QOR_TEXT_SIZE, '\0');
  }
  char* Data() { return Bytes.data(); }
  std::string Text() const { return BoundedText(Bytes.data()); }
};

// Makes the library's folder current for one call and the previous folder current again on every way
// out. The folder is changed only when it differs from the current one.
class TFolderSwitch {
 public:
  explicit TFolderSwitch(const std::string& folder) {
    if (folder.empty()) return;
    std::array<char, 4096> current{};
    if (getcwd(current.data(), current.size()) == nullptr) return;
    if (folder == current.data()) return;
    std::error_code ec;
    fs::current_path(folder, ec);
    if (!ec) previous_ = current.data();
  }
  ~TFolderSwitch() {
    std::error_code ec;
    if (!previous_.empty()) fs::current_path(previous_, ec);
  }
  TFolderSwitch(const TFolderSwitch&) = delete;
  TFolderSwitch& operator=(const TFolderSwitch&) = delete;

 private:
  std::string previous_;
};

// The text of a call's text argument (empty for an index of 0 or less).
std::string TextArgument(std::int64_t index) {
  if (index <= 0 || !IsStringIndex(index)) return {};
  return StringText(index);
}

// A value list over contiguous nodes, linked in order.
std::vector<QorValueNode> ValueList(const std::vector<double>& values) {
  std::vector<QorValueNode> nodes(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    nodes[i].value = values[i];
    nodes[i].next = i + 1 < values.size() ? &nodes[i + 1] : nullptr;
  }
  return nodes;
}

double ToDouble(Extended value) {
  const double d = static_cast<double>(value);
  return std::isfinite(d) || !std::isfinite(value) ? d : 1E+99;
}

// How a call in the host process ended.
enum class TOutsideCall {
  Returned,    // the routine returned; its answers are in the reply, the text buffer and the outputs
  Raised,      // the routine threw or crashed
  TimedOut,    // the routine did not return within the time limit of the calculation (the host was stopped)
  Cancelled,   // the user pressed Esc while the routine ran; the host was stopped (ErrorNumber 58)
  Unavailable  // the host could not run it (ErrorNumber and MessageText say why)
};

// A host that has not answered after this long is stopped even when the time limit of the calculation
// has run out before the call.
constexpr std::int64_t MinimumCallWaitMs = 1000;

// What is left of the time limit of the calculation of that clock (all of it outside a calculation).
std::int64_t CallWaitMs(const TCalculationClock* clock) {
  const std::int64_t limit = static_cast<std::int64_t>(StopCriteria.MaxElapsedTime) * 1000;
  const std::uint32_t now = platform::TickCountNow();
  const std::uint32_t start = clock != nullptr ? clock->Start : now;
  const std::int64_t used = now >= start ? static_cast<std::int64_t>(now - start) : 0;
  return std::max(limit - used, MinimumCallWaitMs);
}

// Runs a routine of the library in its host process: the request carries the name, the text buffer and
// the inputs; outputs (sized by the request's output count) receive the routine's outputs. The wait is
// what is left of the time limit of the calculation of the clock; while it lasts the keyboard is polled
// (which keeps the windows painted) and Esc stops the routine. Outside a calculation (no clock) only an
// Esc pressed during the wait counts, not a cancel left from an earlier calculation, and a note (its
// text: note, or one naming the routine) holds back the input to the windows while the wait lasts. A
// call made while the library still answers another (from the events a wait lets run) is refused at
// once.
TOutsideCall CallOutside(const TCalculationClock* clock, const std::string& folder, const std::string& libraryPath,
                         const std::string& name, platform::TRoutineRequest request, char* text,
                         const std::vector<double>& inputs,
                         std::vector<double>& outputs, platform::TRoutineReply& reply, std::string note = {}) {
  using namespace platform;
  TRoutineHost& host = RoutineHostFor(libraryPath, folder);
  if (host.Exchanging()) {
    MessageText = ("The external routine " + name + " cannot run now: its library is still answering an earlier "
                   "call (Esc stops that call).").substr(0, MaxTextLength);
    ErrorNumber = msg::TextInMessageText;
    return TOutsideCall::Unavailable;
  }
  if (clock == nullptr && note.empty()) note = "Waiting for the external routine " + name + " to answer.";
  request.NameLength = static_cast<std::uint32_t>(name.size());
  request.InputCount = static_cast<std::uint32_t>(inputs.size());
  request.OutputCount = static_cast<std::uint32_t>(outputs.size());
  // Kept from call to call: no allocation once the largest call has been seen.
  static std::vector<char> message, answer;
  message.resize(sizeof request + name.size() + QOR_TEXT_SIZE + inputs.size() * sizeof(double));
  char* at = message.data();
  std::memcpy(at, &request, sizeof request);
  at += sizeof request;
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  std::memcpy(at, text, QOR_TEXT_SIZE);
  at += QOR_TEXT_SIZE;
  if (!inputs.empty()) std::memcpy(at, inputs.data(), inputs.size() * sizeof(double));
  const std::size_t answerSize = sizeof reply + QOR_TEXT_SIZE + outputs.size() * sizeof(double);
  const bool earlier = AbortRequested;
  if (clock == nullptr) AbortRequested = false;
  THostOutcome outcome;
  {
    TOutsideWait wait(clock == nullptr ? note + "  Esc stops the wait." : std::string());
    outcome = host.Exchange(message, answer, answerSize, CallWaitMs(clock), [&wait] { return wait(); });
  }
  if (clock == nullptr && outcome != THostOutcome::Cancelled) AbortRequested = earlier;
  switch (outcome) {
    case THostOutcome::Answered:
      break;
    case THostOutcome::Cancelled:
      ErrorNumber = msg::CalculationsCancelledUser;
      return TOutsideCall::Cancelled;
    case THostOutcome::Died:
      return TOutsideCall::Raised;
    case THostOutcome::TimedOut:
      return TOutsideCall::TimedOut;
    case THostOutcome::NotStarted:
      MessageText = ("The external routine " + name + " cannot run: its library could not be started in a process of "
                     "its own (" + host.Failure() + ").").substr(0, MaxTextLength);
      ErrorNumber = msg::TextInMessageText;
      return TOutsideCall::Unavailable;
  }
  std::memcpy(&reply, answer.data(), sizeof reply);
  if (reply.Status == TReplyStatus::Thrown) return TOutsideCall::Raised;
  if (reply.Status != TReplyStatus::Done) {
    host.Stop();
    MessageText = ("The external routine " + name + " cannot run: its library " + libraryPath +
                   " could not be loaded in a process of its own.").substr(0, MaxTextLength);
    ErrorNumber = msg::TextInMessageText;
    return TOutsideCall::Unavailable;
  }
  std::memcpy(text, answer.data() + sizeof reply, QOR_TEXT_SIZE);
  if (!outputs.empty()) std::memcpy(outputs.data(), answer.data() + sizeof reply + QOR_TEXT_SIZE, outputs.size() * sizeof(double));
  return TOutsideCall::Returned;
}

// ErrorNumber 100 with the combined texts of 662 and 663.
void ReportException(const std::string& name) {
  std::string first, second;
  MessageParams[1] = name.substr(0, MessageParamLength);
  GetMessageText(0, msg::UnresolvableErrorEncounteredWhile, first);
  GetMessageText(0, msg::CallingParametersDLFDLP, second);
  MessageText = (first + "  " + second).substr(0, MaxTextLength);
  ErrorNumber = msg::TextInMessageText;
}

// A routine's answer text: empty, or equal to the text it was given, is no message.
bool RoutineMessage(const std::string& answer, const std::string& given) {
  if (answer.empty() || answer == given) return false;
  MessageText = answer;
  ErrorNumber = msg::TextInMessageText;
  return true;
}

void ExternalFunctionToken(TEvaluation& run, std::int32_t /*token*/) {
  if (!NeedWords(run, 1)) return;
  const std::int64_t count = RoundedWord(Entry(run, 0));
  if (count < 1 || count > static_cast<std::int64_t>(run.RealTop) - 2) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  const auto c = static_cast<std::int32_t>(count);
  std::vector<double> arguments;
  for (std::int32_t depth = c - 1; depth >= 1; --depth) arguments.push_back(ToDouble(Entry(run, depth)));
  const std::string given = TextArgument(RoundedWord(Entry(run, c)));
  const std::int64_t identifier = RoundedWord(Entry(run, c + 1));
  KeepDeepest(run, c + 2);
  if (run.CallCursor != nullptr) run.CallCursor = run.CallCursor->Next.get();
  TExternalFunction* record = ExternalFunctionBySequence(static_cast<std::int32_t>(identifier));
  if (record == nullptr || (ExternalRoutinesInProcess && !BindInProgram(*record))) {
    SetError(msg::ExternalProcedureNotFound, std::to_string(identifier));
    Entry(run, 0) = NotAvailable;
    return;
  }
  if (UserRoutinesHeld) {
    ErrorNumber = msg::NeverShown;
    Entry(run, 0) = NotAvailable;
    return;
  }
  std::vector<QorValueNode> inputs = ValueList(arguments);
  TTextBuffer buffer(given);
  Extended result = NotAvailable;
  ++record->CallCount;
  if (ExternalRoutinesInProcess) {
    const TFolderSwitch folder(record->Folder);
    try {
      result = record->Entry(buffer.Data(), QOR_MODE_CALL, inputs.empty() ? nullptr : inputs.data());
    } catch (...) {
      ReportException(record->Name);
      Entry(run, 0) = NotAvailable;
      return;
    }
  } else {
    platform::TRoutineRequest request{};
    request.Kind = platform::TRoutineKind::Function;
    request.Mode = QOR_MODE_CALL;
    platform::TRoutineReply reply{};
    std::vector<double> noOutputs;
    const TOutsideCall outcome =
        CallOutside(run.Context.Clock, record->Folder, record->LibraryPath, record->Name, request, buffer.Data(),
                    arguments, noOutputs, reply);
    if (outcome != TOutsideCall::Returned) {
      if (outcome == TOutsideCall::Raised) ReportException(record->Name);
      // a routine that does not return ends the calculation at its time limit, as any long calculation
      if (outcome == TOutsideCall::TimedOut) ErrorNumber = msg::MaximumTimeSpecifiedStop;
      Entry(run, 0) = NotAvailable;
      return;
    }
    result = reply.Result;
  }
  if (RoutineMessage(buffer.Text(), given)) result = 0;
  Entry(run, 0) = result;
  if (run.ComplexMode) run.SetRealResult();
}

// The list convention: outputs of the last executed call, or of a new call.
bool CallListProcedure(const TCalculationClock* clock, TExternalProcedure& record, const std::vector<double>& inputs,
                       std::int32_t outputs, std::int64_t textIndex, const std::string& given) {
  const bool same = record.CacheValid && record.CachedStringIndex == textIndex && record.CachedInputs == inputs &&
                    static_cast<std::int32_t>(record.CachedOutputs.size()) == outputs;
  if (same) return true;
  record.CacheValid = false;
  std::vector<QorValueNode> in = ValueList(inputs);
  std::vector<QorValueNode> out = ValueList(std::vector<double>(static_cast<std::size_t>(outputs), -999.0));
  TTextBuffer buffer(given);
  ++record.CallCount;
  if (record.BuiltIn || ExternalRoutinesInProcess) {
    const TFolderSwitch folder(record.Folder);
    try {
      if (record.BuiltIn) {
        // JANAF: the same arguments, handed to the program's own routine.
        std::string text = given;
        std::vector<double> values(static_cast<std::size_t>(outputs), -999.0);
        Janaf(text, QOR_MODE_CALL, inputs, values);
        for (std::size_t i = 0; i < out.size() && i < values.size(); ++i) out[i].value = values[i];
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(QOR_TEXT_SIZE - 1));
        std::copy_n(text.begin(), n, buffer.Data());
        buffer.Data()[n] = '\0';
      } else {
        record.Entry(buffer.Data(), QOR_MODE_CALL, in.empty() ? nullptr : in.data(), out.empty() ? nullptr : out.data());
      }
    } catch (...) {
      ReportException(record.Name);
      return false;
    }
  } else {
    platform::TRoutineRequest request{};
    request.Kind = platform::TRoutineKind::ListProcedure;
    request.Mode = QOR_MODE_CALL;
    platform::TRoutineReply reply{};
    std::vector<double> values(static_cast<std::size_t>(outputs), -999.0);
    const TOutsideCall outcome =
        CallOutside(clock, record.Folder, record.LibraryPath, record.Name, request, buffer.Data(), inputs, values, reply);
    if (outcome == TOutsideCall::Raised) ReportException(record.Name);
    if (outcome == TOutsideCall::TimedOut) ErrorNumber = msg::MaximumTimeSpecifiedStop;
    if (outcome != TOutsideCall::Returned) return false;
    for (std::size_t i = 0; i < out.size(); ++i) out[i].value = values[i];
  }
  if (RoutineMessage(buffer.Text(), given)) return false;
  record.CachedInputs = inputs;
  record.CachedOutputs.resize(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) record.CachedOutputs[i] = out[i].value;
  record.CachedStringIndex = static_cast<std::int32_t>(textIndex);
  record.CacheValid = true;
  return true;
}

// The array convention; an error code without a text gives message 324, and the next call runs again.
bool CallArrayProcedure(const TSolveContext& context, TExternalProcedure& record, const std::vector<double>& inputs,
                        std::int32_t outputs, std::int64_t textIndex, const std::string& given) {
  const TCalculationClock* clock = context.Clock;
  bool same = record.CachedStringIndex == textIndex && record.CacheValid;
  for (std::size_t i = 0; i < inputs.size() && same; ++i) same = record.CachedInputs[i] == inputs[i];
  if (same) return true;
  std::vector<double> in(std::max<std::size_t>(inputs.size(), 20), 0.0);
  std::copy(inputs.begin(), inputs.end(), in.begin());
  std::vector<double> out(std::max<std::size_t>(static_cast<std::size_t>(outputs), 20), -999.0);
  TTextBuffer buffer(given);
  std::int32_t flag = 0;
  std::int32_t inputCount = static_cast<std::int32_t>(inputs.size());
  std::int32_t outputCount = outputs;
  ++record.CallCount;
  std::string answer;
  bool raised = false;
  if (record.BuiltIn) {
    // VEZUREZ6: the same arguments, handed to the program's own routine (which runs the outside
    // fluid-property library for the request in a process of its own). It waits as for the routines of
    // other libraries: what is left of the calculation's time limit, with Esc polled meanwhile; a crash
    // or a hang of the library is reported as theirs is.
    TFluidLibraryWait wait;
    wait.Milliseconds = CallWaitMs(clock);
    wait.Cancelled = [] {
      platform::Services& services = platform::CurrentServices();
      if (services.processEvents) services.processEvents();
      CheckAbort();
      return AbortRequested;
    };
    const bool earlier = AbortRequested;
    if (clock == nullptr) AbortRequested = false;
    TFluidLibraryOutcome outcome = TFluidLibraryOutcome::Answered;
    try {
      answer = given;
      outcome = Vezurez6(answer, flag, inputCount, in, outputCount, out, wait);
      if (out.size() < static_cast<std::size_t>(outputs)) out.resize(static_cast<std::size_t>(outputs), -999.0);
    } catch (...) {
      raised = true;
    }
    if (clock == nullptr && outcome != TFluidLibraryOutcome::Cancelled) AbortRequested = earlier;
    if (outcome == TFluidLibraryOutcome::Cancelled) {
      ErrorNumber = msg::CalculationsCancelledUser;
      record.CacheValid = false;
      return false;
    }
    if (outcome != TFluidLibraryOutcome::Answered) raised = true;
  } else if (ExternalRoutinesInProcess) {
    try {
      record.FortranEntry(buffer.Data(), static_cast<std::int32_t>(given.size()), &flag, &inputCount, in.data(),
                          &outputCount, out.data());
    } catch (...) {
      raised = true;
    }
  } else {
    platform::TRoutineRequest request{};
    request.Kind = platform::TRoutineKind::ArrayProcedure;
    request.TextLength = static_cast<std::int32_t>(given.size());
    request.Flag = flag;
    platform::TRoutineReply reply{};
    std::vector<double> values(static_cast<std::size_t>(outputs), -999.0);
    const TOutsideCall outcome =
        CallOutside(clock, record.Folder, record.LibraryPath, record.Name, request, buffer.Data(), inputs, values, reply);
    if (outcome == TOutsideCall::Unavailable || outcome == TOutsideCall::Cancelled) {
      record.CacheValid = false;
      return false;
    }
    // a routine that does not return ends the calculation at its time limit, as any long calculation
    if (outcome == TOutsideCall::TimedOut) {
      record.CacheValid = false;
      ErrorNumber = msg::MaximumTimeSpecifiedStop;
      return false;
    }
    raised = outcome == TOutsideCall::Raised;
    if (!raised) {
      flag = reply.Flag;
      std::copy(values.begin(), values.end(), out.begin());
    }
  }
  if (!record.BuiltIn) answer = buffer.Text();
  if (raised) {
    std::string text;
    MessageParams[1] = record.Name.substr(0, MessageParamLength);
    GetMessageText(0, msg::UnresolvableErrorEncounteredWhile, text);
    // The outside fluid-property library says what became of it (a crash, or a wait that ran out).
    if (record.BuiltIn && !answer.empty() && answer != given) text += answer;
    record.CacheValid = false;
    // in a run of a table the box names the run
    if (context.Run > 0 && !context.Mode.Silent) text = "Run " + std::to_string(context.Run) + ": " + text;
    if (context.Mode.Silent) {
      // No box in a run without a person: the failure itself is the run's error, not a cancel.
      MessageText = text.substr(0, MaxTextLength);
      ErrorNumber = msg::TextInMessageText;
      return false;
    }
    ShowMessageBox(text, MsgError, true);
    ErrorNumber = msg::CalculationsCancelledUser;
    return false;
  }
  record.CachedStringIndex = static_cast<std::int32_t>(textIndex);
  for (std::int32_t i = 0; i < outputs; ++i) record.CachedOutputs[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(i)];
  if (flag != 0) {
    if (!RoutineMessage(answer, given)) SetError(msg::ErrorExternalRoutine, std::to_string(flag), record.Name);
    std::fill(record.CachedInputs.begin(), record.CachedInputs.end(), std::numeric_limits<double>::infinity());
    record.CacheValid = false;
    return false;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) record.CachedInputs[i] = inputs[i];
  record.CacheValid = true;
  return true;
}

void ExternalProcedureToken(TEvaluation& run, std::int32_t /*token*/) {
  using layout::ExternalProcedureTop;
  if (!NeedWords(run, 4)) return;
  const std::int64_t p = RoundedWord(Entry(run, ExternalProcedureTop::OutputDepth));
  const std::int64_t identifier = RoundedWord(Entry(run, ExternalProcedureTop::IdentifierDepth));
  const std::int64_t m = RoundedWord(Entry(run, ExternalProcedureTop::OutputsDepth));
  const std::int64_t k1 = RoundedWord(Entry(run, ExternalProcedureTop::InputCountDepth));
  if (k1 < 1 || m < 1 || p < 1 || p > m || k1 + 4 > run.RealTop || m > 100000) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  const auto k = static_cast<std::int32_t>(k1 - 1);
  std::vector<double> inputs;
  for (std::int32_t i = 1; i <= k; ++i) inputs.push_back(ToDouble(Entry(run, 4 + k - i)));
  const std::int64_t textIndex = RoundedWord(Entry(run, 4 + k));
  KeepDeepest(run, k + 5);
  TExternalProcedure* record = ExternalProcedureBySequence(static_cast<std::int32_t>(identifier));
  if (record == nullptr || (ExternalRoutinesInProcess && !BindInProgram(*record))) {
    SetError(msg::ExternalProcedureNotFound, std::to_string(identifier));
    Entry(run, 0) = NotAvailable;
    return;
  }
  if (UserRoutinesHeld && !(record->BuiltIn && !record->FortranConvention)) {
    ErrorNumber = msg::NeverShown;
    Entry(run, 0) = NotAvailable;
    return;
  }
  const std::string given = TextArgument(textIndex);
  bool ok = false;
  if (record->FortranConvention) {
    if (k > QOR_MAX_ARRAY_VALUES || m > QOR_MAX_ARRAY_VALUES) {
      SetError(msg::ProcedurePassesMostInputs, record->Name,
               std::to_string(k) + " inputs and " + std::to_string(m) + " outputs");
      Entry(run, 0) = NotAvailable;
      return;
    }
    ok = CallArrayProcedure(run.Context, *record, inputs, static_cast<std::int32_t>(m), textIndex, given);
  } else {
    ok = CallListProcedure(run.Context.Clock, *record, inputs, static_cast<std::int32_t>(m), textIndex, given);
  }
  if (!ok) {
    Entry(run, 0) = HasError() && ErrorNumber == msg::TextInMessageText ? 1 : NotAvailable;
    return;
  }
  Entry(run, 0) = record->CachedOutputs[static_cast<std::size_t>(p - 1)];
  if (run.ComplexMode) run.SetRealResult();
}

// The note shown while a routine is asked for its example.
std::string ExampleNote(const std::string& name) { return "Waiting for " + name + " to give its example."; }

// An example the routine did not give: true (the call gave nothing) after a box that says why, for a
// routine that ran into the time limit or could not run; silently for the Esc that stopped it.
bool UnansweredExample(TOutsideCall outcome, const std::string& name) {
  if (outcome == TOutsideCall::Returned || outcome == TOutsideCall::Raised) return false;
  if (outcome == TOutsideCall::TimedOut) {
    ShowMessageBox(name + " did not give its example within " +
                       std::to_string(static_cast<std::int64_t>(StopCriteria.MaxElapsedTime)) +
                       " seconds (the time limit of the Stop Criteria) and was stopped.",
                   MsgError, true);
  } else if (outcome == TOutsideCall::Unavailable) {
    ShowMessageBox(MessageText, MsgError, true);
  }
  // the routine's failure is told by its box: nothing is left pending for a calculation to come
  ErrorNumber = 0;
  AbortRequested = false;
  return true;
}

}  // namespace

bool DescribeExternalRoutine(bool function, std::size_t index, std::string& example) {
  example.clear();
  std::string name, folder, libraryPath;
  bool raised = false, arrayConvention = false;
  TTextBuffer buffer(std::string{});
  if (function) {
    if (index >= ExternalFunctions.size() || ExternalFunctions[index] == nullptr) return false;
    TExternalFunction& record = *ExternalFunctions[index];
    name = record.Name;
    if (ExternalRoutinesInProcess) {
      const TFolderSwitch switched(record.Folder);
      try {
        if (BindInProgram(record)) record.Entry(buffer.Data(), QOR_MODE_DESCRIBE, nullptr);
      } catch (...) {
        raised = true;
      }
    } else {
      platform::TRoutineRequest request{};
      request.Kind = platform::TRoutineKind::Function;
      request.Mode = QOR_MODE_DESCRIBE;
      platform::TRoutineReply reply{};
      std::vector<double> none;
      const TOutsideCall outcome = CallOutside(nullptr, record.Folder, record.LibraryPath, record.Name, request,
                                               buffer.Data(), {}, none, reply, ExampleNote(record.Name));
      if (UnansweredExample(outcome, record.Name)) return false;
      raised = outcome == TOutsideCall::Raised;
    }
  } else {
    if (index >= ExternalProcedures.size() || ExternalProcedures[index] == nullptr) return false;
    TExternalProcedure& record = *ExternalProcedures[index];
    name = record.Name;
    arrayConvention = record.FortranConvention;
    if (record.BuiltIn || ExternalRoutinesInProcess) {
      const TFolderSwitch switched(record.Folder);
      BindInProgram(record);
      try {
        std::string text;
        std::vector<double> inputs, outputs;
        if (record.BuiltIn && !arrayConvention) {
          Janaf(text, QOR_MODE_DESCRIBE, inputs, outputs);
        } else if (record.BuiltIn) {
          std::int32_t flag = QOR_MODE_DESCRIBE, inputCount = 0, outputCount = 0;
          Vezurez6(text, flag, inputCount, inputs, outputCount, outputs);
        } else if (!arrayConvention && record.Entry != nullptr) {
          record.Entry(buffer.Data(), QOR_MODE_DESCRIBE, nullptr, nullptr);
        } else if (record.FortranEntry != nullptr) {
          std::int32_t flag = QOR_MODE_DESCRIBE, inputCount = 0, outputCount = 0;
          std::vector<double> in(20, 0.0), out(20, 0.0);
          record.FortranEntry(buffer.Data(), QOR_TEXT_SIZE, &flag, &inputCount, in.data(), &outputCount, out.data());
        }
        if (record.BuiltIn) buffer = TTextBuffer(text);
      } catch (...) {
        raised = true;
      }
    } else {
      platform::TRoutineRequest request{};
      request.Kind = arrayConvention ? platform::TRoutineKind::ArrayProcedure : platform::TRoutineKind::ListProcedure;
      request.Mode = QOR_MODE_DESCRIBE;
      request.TextLength = QOR_TEXT_SIZE;
      request.Flag = QOR_MODE_DESCRIBE;
      platform::TRoutineReply reply{};
      std::vector<double> none;
      const TOutsideCall outcome = CallOutside(nullptr, record.Folder, record.LibraryPath, record.Name, request,
                                               buffer.Data(), {}, none, reply, ExampleNote(record.Name));
      if (UnansweredExample(outcome, record.Name)) return false;
      raised = outcome == TOutsideCall::Raised;
    }
  }
  if (raised) {
    std::string text;
    MessageParams[1] = name.substr(0, MessageParamLength);
    GetMessageText(0, msg::UnresolvableErrorEncounteredWhile, text);
    if (!arrayConvention) {
      std::string second;
      GetMessageText(0, msg::CallingParametersDLFDLP, second);
      text = (text + "  " + second).substr(0, MaxTextLength);
    }
    ShowMessageBox(text, MsgError, true);
    return false;
  }
  example = buffer.Text();
  return true;
}

void InstallExternalCallTokens() {
  SetTokenHandler(TokenExternalProcedure, ExternalProcedureToken);
  SetTokenHandler(TokenExternalFunction, ExternalFunctionToken);
}

}  // namespace qor
