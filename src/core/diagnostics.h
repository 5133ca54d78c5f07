// A failure (or a warning) as it crosses from one layer to the next: the message of the message table with
// its parameters, where in the Equations text it was reported and the equation it came from. The compile
// records and the outcomes of a compile, a solve and a table run carry one; the commands, the command
// server's answer and qor-solve read it instead of the program-wide error state (ErrorNumber, MessageText,
// MessageParams), which stands only inside the folders that still set it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace qor {

struct TDiagnostic {
  // The message id: 0 none, above 0 an error, below 0 a notice raised inside a calculation. 100 and 900
  // carry a text given whole (Text).
  std::int32_t MessageId = 0;
  // The message text with its parameters filled in (the message table's text, or the text given whole).
  std::string Text;
  // Where it was reported: 0-based offsets of the Equations text (End exclusive; both 0 when it was not
  // reported at a range) and the 1-based line (0 when it names no line).
  std::int32_t Start = 0;
  std::int32_t End = 0;
  std::int32_t Line = 0;
  // The parameters the text was filled from (MessageParams[1..4]).
  std::array<std::string, 4> Params;
  // The equation it was reported at, as the compiler keeps it (empty when it names none).
  std::string Equation;

  bool Failed() const { return MessageId > 0; }
};

// What a step that can fail comes to: true when it succeeded, else false with the record of its failure.
// A record that did not fail (message id 0 or a notice) is success.
struct TResult {
  TDiagnostic Failure;
  TResult() = default;
  TResult(TDiagnostic failure) : Failure(std::move(failure)) {}  // NOLINT: a failure is a result
  explicit operator bool() const { return !Failure.Failed(); }
};

// The record of message id with up to four parameters (each cut to 120 characters, as SetError cuts
// them), its text filled from them.
TDiagnostic DiagnosticOf(std::int32_t id, const std::string& p1 = {}, const std::string& p2 = {},
                         const std::string& p3 = {}, const std::string& p4 = {});
// The record of an input/output failure by its code, as SetIOError raises it: 388 for code 5 (access
// denied), else 389 naming the code.
TDiagnostic IOFailureOf(int code);
// The record of a failure to write the file at path, by its I/O code: 388 for code 5 (access denied),
// else a text (message 100) that says what went wrong in words (a folder of the path that does not exist or a link to one that
// leads nowhere, a loop of symbolic links, a full disk, ...).
TDiagnostic WriteFailureOf(int code, const std::string& path);
// What the I/O code (the codes of IoCodeOfErrno) means, in words.
std::string IOFailureReason(int code);
// The record of a failure told by its text alone (message 100 with the text given whole).
TDiagnostic TextDiagnostic(std::string text);
// The text of message id as GetMessageText gives it (cut to 255 characters), its placeholders filled from
// the parameters given (params[0] fills "%%1") instead of the error state's.
std::string MessageTextWith(std::int32_t id, const std::array<std::string, 4>& params);
// No error pending: code that reads what the steps it calls leave behind starts from here.
void ClearPendingError();
// The pending error state as a record: ErrorNumber, MessageParams and the text (MessageText for 100 and
// 900, else the message filled from the parameters). No range, line or equation.
TDiagnostic PendingDiagnostic();
// The parameters of the error state (MessageParams[1..4]) as a record holds them.
std::array<std::string, 4> PendingMessageParams();
// Leaves the record as the pending error for code that still reads the error state: ErrorNumber, the
// parameters (left as they are when the record has none, as SetError leaves them), and MessageText for a
// text given whole.
void RaiseDiagnostic(const TDiagnostic& diagnostic);
// For a caller that still reads the error state: a failure is left as the pending error (RaiseDiagnostic);
// a success leaves the error state as it is. True when the step succeeded.
bool LeavePending(const TResult& result);
// The one-line form of an error: "error N: TEXT", or "error N (line L): TEXT" when it names a line.
std::string ErrorLineOf(const TDiagnostic& diagnostic);

}  // namespace qor
