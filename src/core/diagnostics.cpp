/*
 * Builds failure records and carries them to and from the program-wide error state. DiagnosticOf
 * fills a record from the message table, TextDiagnostic takes a finished text, and the I/O
 * functions choose between the two by the code. RaiseDiagnostic writes a record into ErrorNumber,
 * MessageParams and MessageText, and PendingDiagnostic reads one back. That state has room for one
 * error, so a later raise replaces the earlier, and the range, line and equation of a record are
 * lost on the way.
 */
#include "core/diagnostics.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"

namespace qor {

std::array<std::string, 4> PendingMessageParams() {
  return {MessageParams[1], MessageParams[2], MessageParams[3], MessageParams[4]};
}

TDiagnostic DiagnosticOf(std::int32_t id, const std::string& p1, const std::string& p2, const std::string& p3,
                         const std::string& p4) {
  TDiagnostic diagnostic;
  diagnostic.MessageId = id;
  // Cut before the text is filled, so that Text and Params hold the same shortened words.
  diagnostic.Params = {p1.substr(0, MessageParamLength), p2.substr(0, MessageParamLength),
                       p3.substr(0, MessageParamLength), p4.substr(0, MessageParamLength)};
  diagnostic.Text = MessageTextWith(id, diagnostic.Params);
  return diagnostic;
}

TDiagnostic IOFailureOf(int code) {
  if (code == IoAccessDenied) return DiagnosticOf(msg::FileAccessDeniedEither);
  if (code == 0 || code == 101 || !IoCodeMeaning(code).empty()) {
    TDiagnostic diagnostic = TextDiagnostic(IOErrorText(code));
    // The text is already whole; the code is kept here for readers of the record. It also makes
    // RaiseDiagnostic overwrite all four parameters.
    diagnostic.Params[0] = std::to_string(code);
    return diagnostic;
  }
  return DiagnosticOf(msg::UnexpectedIOError, std::to_string(code));
}

std::string IOFailureReason(int code) {
  // These cases come before IoCodeMeaning, so their wording about the path wins over the general
  // one.
  switch (code) {
    case 2: return "its folder does not exist (or a link on its path leads nowhere)";
    case 3: return "a part of its path is not a folder";
    case 5: return "access is denied";
    case ELOOP: return "its path holds a loop of symbolic links";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EROFS: return "the file system is read-only";
    case ENAMETOOLONG: return "its name is too long";
    default: break;
  }
  // the other codes the program tells apart, in the words of a sentence's end
  std::string meaning = IoCodeMeaning(code);
  if (!meaning.empty()) {
    if (meaning.back() == '.') meaning.pop_back();
    // The reason ends a sentence begun by the caller: "Disk full." would become "disk full". The
    // cast is needed because tolower is undefined for negative char values.
    meaning[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(meaning[0])));
    return meaning;
  }
  // Zero and negative codes are no errno values, so -1 gives just "I/O error -1".
  const char* text = code > 0 ? std::strerror(code) : nullptr;
  return "I/O error " + std::to_string(code) + (text != nullptr ? std::string(" (") + text + ")" : std::string());
}

TDiagnostic WriteFailureOf(int code, const std::string& path) {
  if (code == 5) return DiagnosticOf(msg::FileAccessDeniedEither);
  // A file that is not there in a folder that is (and no link in its place): only an append, which adds to
  // a file that exists, fails so.
  if (code == 2) {
    std::error_code ignored;
    const std::filesystem::path target(path);
    // A bare file name has no parent path and lies in the current folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // exists follows links, so a link to nowhere counts as absent; is_symlink looks at the link
    // itself and keeps that case for the general text below. The error_code overloads do not throw
    // for file system errors.
    if (std::filesystem::is_directory(folder, ignored) && !std::filesystem::is_symlink(target, ignored) &&
        !std::filesystem::exists(target, ignored))
      return TextDiagnostic(path.substr(0, MessageParamLength) +
                            " was not written: there is no such file to add to (an append needs a file that exists).");
  }
  return TextDiagnostic(path.substr(0, MessageParamLength) + " was not written: " + IOFailureReason(code) + ".");
}

TDiagnostic TextDiagnostic(std::string text) {
  TDiagnostic diagnostic;
  diagnostic.MessageId = msg::TextInMessageText;
  diagnostic.Text = std::move(text);
  return diagnostic;
}

// Only the number is reset; MessageParams and MessageText keep their old contents.
void ClearPendingError() { ErrorNumber = 0; }

TDiagnostic PendingDiagnostic() {
  TDiagnostic diagnostic;
  diagnostic.MessageId = ErrorNumber;
  diagnostic.Params = PendingMessageParams();
  if (ErrorNumber == msg::TextInMessageText || ErrorNumber == msg::WarningInMessageText)
    diagnostic.Text = MessageText;
  else
    GetMessageText(0, ErrorNumber, diagnostic.Text);
  return diagnostic;
}

void RaiseDiagnostic(const TDiagnostic& diagnostic) {
  ErrorNumber = diagnostic.MessageId;
  // a record without parameters leaves them as they are, as SetError does
  bool any = false;
  for (const std::string& param : diagnostic.Params) any = any || !param.empty();
  // One filled parameter is enough to copy all four: {"x", "", "", ""} sets MessageParams[1] to
  // "x" and empties 2 to 4.
  if (any)
    for (std::size_t i = 0; i < diagnostic.Params.size(); ++i) MessageParams[i + 1] = diagnostic.Params[i];
  // For other ids the text is not stored, since PendingDiagnostic builds it again from the id and
  // the parameters.
  if (diagnostic.MessageId == msg::TextInMessageText || diagnostic.MessageId == msg::WarningInMessageText)
    MessageText = diagnostic.Text;
}

bool LeavePending(const TResult& result) {
  // A notice (negative id) counts as success too, so it is not left pending.
  if (result) return true;
  RaiseDiagnostic(result.Failure);
  return false;
}

std::string ErrorLineOf(const TDiagnostic& diagnostic) {
  std::string line = "error " + std::to_string(diagnostic.MessageId);
  if (diagnostic.Line > 0) line += " (line " + std::to_string(diagnostic.Line) + ")";
  return line + ": " + diagnostic.Text;
}

}  // namespace qor
