/*
 * Builds the program's message texts and either shows them in boxes or leaves them as the pending
 * error. A text starts in the message table, has its %%1..%%4 filled, and goes through ShowBox to
 * the platform. SetError and SetIOError show nothing: they store an id, parameters or finished
 * text in ErrorNumber, MessageParams and MessageText, which ShowPendingError later turns into a
 * box. Because MessageParams is shared, functions that fill from it need their parameters stored
 * first, while MessageTextWith takes its own.
 */
#include "core/messages.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/services.h"
#include "core/message_ids.h"
#include "platform/services.h"

namespace qor {

namespace {

constexpr std::size_t MaxMessageLength = 255;
constexpr std::size_t MaxIOCodeLength = 15;

struct BoxStyle {
  platform::MessageIcon icon;
  unsigned buttons;
};

// A kind without a case of its own gets the plain error box with OK.
BoxStyle StyleOfKind(int kind) {
  using namespace platform;
  switch (kind) {
    case MsgInfo: return {MessageIcon::Information, ButtonOK};
    case MsgWarnOKCancel: return {MessageIcon::Warning, ButtonOK | ButtonCancel};
    case MsgErrorYesNo: return {MessageIcon::Error, ButtonYes | ButtonNo};
    case MsgWarning: return {MessageIcon::Warning, ButtonOK};
    case MsgInfoYesNo: return {MessageIcon::Information, ButtonYes | ButtonNo};
    case MsgWarnYesNo: return {MessageIcon::Warning, ButtonYes | ButtonNo};
    case MsgInfoYesNoAll: return {MessageIcon::Information, ButtonYes | ButtonNo | ButtonAll};
    case MsgInfoYesNoCancel: return {MessageIcon::Information, ButtonYes | ButtonNo | ButtonCancel};
    case MsgQuestionYesNoCancel: return {MessageIcon::Question, ButtonYes | ButtonNo | ButtonCancel};
    case MsgError:
    default: return {MessageIcon::Error, ButtonOK};
  }
}

// Makes ProgramFolder the current folder for its lifetime (when ProgramFolder is set and exists) and
// then goes back to the folder that was current before.
class ProgramFolderScope {
 public:
  ProgramFolderScope() {
    if (ProgramFolder.empty()) return;
    std::error_code ec;
    std::filesystem::path previous = std::filesystem::current_path(ec);
    if (ec) return;
    std::filesystem::current_path(ProgramFolder, ec);
    if (ec) return;
    // Stored only once the switch has worked, so after any failure changed_ stays false and the
    // destructor leaves the current folder alone.
    previous_ = std::move(previous);
    changed_ = true;
  }
  ~ProgramFolderScope() {
    if (!changed_) return;
    // The error_code form keeps a failed return to the old folder from throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  ProgramFolderScope(const ProgramFolderScope&) = delete;
  ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

 private:
  std::filesystem::path previous_;
  bool changed_ = false;
};

}  // namespace

namespace {

// Puts the parameters in place of %%1..%%4; cut keeps a parameter to MessageParamLength and the text to
// MaxMessageLength, as a message box shows them.
void FillPlaceholdersFrom(std::string& text, bool cut, const std::array<std::string, 5>& params) {
  if (cut && text.size() > MaxMessageLength) text.resize(MaxMessageLength);
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find("%%", from);
    // Stops also when "%%" ends the text, since no digit can follow it.
    if (at == std::string::npos || at + 2 >= text.size()) break;
    const char digit = text[at + 2];
    if (digit < '1' || digit > '4') {
      // Moves on by one character, not two, so overlapping signs are still found: in "%%%1" the
      // first try meets '%' as its digit, the second starts at index 1 and finds %%1.
      from = at + 1;  // not a placeholder: leave it and look further on
      continue;
    }
    std::string_view param = params[static_cast<std::size_t>(digit - '0')];
    if (cut && param.size() > MessageParamLength) param = param.substr(0, MessageParamLength);
    text.replace(at, 3, param);
    // Cut after each insertion, so a long parameter can push later placeholders off the end. From
    // may then lie past the text, as with 10 characters put in at 250 (from 260, size 255), which
    // ends the loop.
    if (cut && text.size() > MaxMessageLength) text.resize(MaxMessageLength);
    from = at + param.size();  // the inserted text is never searched again
  }
}

void FillPlaceholders(std::string& text, bool cut) { FillPlaceholdersFrom(text, cut, MessageParams); }

}  // namespace

void FillMessagePlaceholders(std::string& text) { FillPlaceholders(text, true); }

std::string MessageTextWith(std::int32_t id, const std::array<std::string, 4>& params) {
  // Moves the parameters up one slot so that index 1 matches %%1; MessageParams is neither read
  // nor changed.
  const std::array<std::string, 5> numbered{std::string(), params[0], params[1], params[2], params[3]};
  std::string text = MessageTableText(id);
  FillPlaceholdersFrom(text, true, numbered);
  return text;
}

std::string WholeMessageTextOf(TMessageId id) {
  std::string text = MessageTableText(id);
  FillPlaceholders(text, false);
  return text;
}

void GetMessageText(int /*ignored*/, TMessageId id, std::string& text) {
  text = MessageTableText(id);
  FillMessagePlaceholders(text);
}

std::string MessageTextOf(TMessageId id) {
  std::string text;
  GetMessageText(0, id, text);
  return text;
}

void SetError(TMessageId id, const std::string& p1, const std::string& p2, const std::string& p3,
              const std::string& p4) {
  // With all four empty, MessageParams keeps what the caller stored before. If even one is given,
  // all four slots are rewritten and the empty ones are cleared.
  if (!p1.empty() || !p2.empty() || !p3.empty() || !p4.empty()) {
    const std::string* params[] = {&p1, &p2, &p3, &p4};
    for (std::size_t i = 0; i < 4; ++i) MessageParams[i + 1] = params[i]->substr(0, MessageParamLength);
  }
  ErrorNumber = id;
}

namespace {

int ShowBox(const std::string& text, int kind, bool beep, int defaultResult = platform::ResultNone) {
  platform::Services& services = platform::CurrentServices();
  if (beep) RateLimitedBeep();
  const bool pumpEvents = kind >= 0;
  // A negative kind looks like its positive twin but skips the event processing below. Numbers
  // under the range are passed on as they are, so the lowest int is never negated.
  const BoxStyle style = StyleOfKind(kind < 0 && kind >= -MsgQuestionYesNoCancel ? -kind : kind);

  platform::MessageBoxRequest request;
  request.text = text;
  request.icon = style.icon;
  request.buttons = style.buttons;
  request.defaultResult = defaultResult;
  if (MessageHelpContext > 0) {
    request.buttons |= platform::ButtonHelp;
    request.helpContext = MessageHelpContext;
  }
  if (pumpEvents && services.processEvents && !platform::InSilentRun()) services.processEvents();

  int result = MrOK;
  {
    // The inner block limits the folder change to the time the box is open.
    ProgramFolderScope folder;
    result = platform::ShowMessageBoxRequest(request);
  }
  // A help context serves one box only; the next caller has to set it again.
  MessageHelpContext = 0;
  return result;
}

}  // namespace

namespace {
bool g_errorBoxesKept = false;
}  // namespace

// Saves the former setting first, so nested objects each put back what the enclosing one had set.
TKeptErrorBoxes::TKeptErrorBoxes(bool keep) : saved_(g_errorBoxesKept) { g_errorBoxesKept = keep; }

TKeptErrorBoxes::~TKeptErrorBoxes() { g_errorBoxesKept = saved_; }

bool ErrorBoxesKept() { return g_errorBoxesKept; }

// An error box, except in a run that keeps its error boxes (a macro file named on the command line, the
// command server, a diagram's macro link), where the text becomes the error the run reports.
static void ShowErrorOrKeepIt(const std::string& text) {
  if (ErrorBoxesKept()) {
    // Takes the place of any error already pending; with this id ShowPendingError shows
    // MessageText without a table lookup.
    ErrorNumber = msg::TextInMessageText;
    MessageText = text.substr(0, MaxMessageLength);
    return;
  }
  ShowMessageBox(text, MsgError, true);
}

int ShowMessageBox(const std::string& text, int kind, bool beep) {
  return ShowBox(text.substr(0, MaxMessageLength), kind, beep);
}

// Passes the text on whole, where the other two box functions cut it to MaxMessageLength.
int ShowListingBox(const std::string& text, int kind, bool beep) { return ShowBox(text, kind, beep); }

int ShowMessageBoxDefault(const std::string& text, int kind, bool beep, int defaultResult) {
  return ShowBox(text.substr(0, MaxMessageLength), kind, beep, defaultResult);
}

std::string IOErrorText(int code) {
  std::string text;
  if (code == IoAccessDenied) {
    GetMessageText(0, msg::FileAccessDeniedEither, text);
  } else if (code == 0 || code == 101) {
    text = "I/O error " + std::to_string(code) + ":  Disk full";
  } else if (const std::string meaning = IoCodeMeaning(code); !meaning.empty()) {
    text = meaning + " (I/O error " + std::to_string(code) + ")";
  } else {
    // Hands the code over directly, so MessageParams stays untouched.
    text = MessageTextWith(msg::UnexpectedIOError, {std::to_string(code).substr(0, MaxIOCodeLength), {}, {}, {}});
  }
  return text;
}

std::string IOReadErrorText(int code, const std::string& path) {
  if (code == IoFileNotFound) return MessageTextWith(msg::FileNotFound, {path.substr(0, MessageParamLength), {}, {}, {}});
  // a read refused as access denied: a folder or a device in the file's place is told as what it is
  if (code == IoAccessDenied) {
    // Refines only the local code, and so only the wording. If the status query fails, the answer
    // stays access denied.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!error && std::filesystem::is_directory(status)) code = IoIsFolder;
    else if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) code = IoNotRegularFile;
  }
  // Access denied always ends here with its fixed wording, even when IoCodeMeaning has no text for
  // it.
  if (const std::string meaning = IoCodeMeaning(code); !meaning.empty() || code == IoAccessDenied)
    return "File " + path.substr(0, MessageParamLength) + " cannot be read: " +
           (code == IoAccessDenied ? std::string("access is denied.") : meaning);
  return MessageTextWith(msg::IOErrorEncounteredWhile,
                         {std::to_string(code).substr(0, MaxIOCodeLength), path.substr(0, MessageParamLength), {}, {}});
}

void ShowIOError(int code) {
  // Set before IOErrorText runs, because its access-denied text is filled from MessageParams.
  MessageParams[1] = std::to_string(code).substr(0, MaxIOCodeLength);
  ShowErrorOrKeepIt(IOErrorText(code));
}

void ShowWriteError(int code, const std::string& path) { ShowErrorOrKeepIt(WriteFailureOf(code, path).Text); }

void ShowFileReadError(int code, const std::string& path) {
  // Both slots must be set before MessageTextOf, which reads them for the placeholders.
  MessageParams[1] = std::to_string(code).substr(0, MaxIOCodeLength);
  MessageParams[2] = path.substr(0, MessageParamLength);
  ShowErrorOrKeepIt(MessageTextOf(msg::IOErrorEncounteredWhile));
}

// Follows the same cases as IOErrorText: codes with a ready wording store their full text, the
// others only an id that ShowPendingError looks up.
void SetIOError(int code) {
  if (code == IoAccessDenied) {
    SetError(msg::FileAccessDeniedEither);
  } else if (code == 0 || code == 101 || !IoCodeMeaning(code).empty()) {
    MessageParams[1] = std::to_string(code).substr(0, MaxIOCodeLength);
    ErrorNumber = msg::TextInMessageText;
    MessageText = IOErrorText(code);
  } else {
    SetError(msg::UnexpectedIOError, std::to_string(code));
  }
}

void RateLimitedBeep() {
  platform::Services& services = platform::CurrentServices();
  if (!services.tickCount) return;
  const std::uint32_t now = services.tickCount();
  // Widened to 64 bits so the difference can be negative: a tick count that has started again from
  // a low value gives a large distance and beeps at once.
  const std::int64_t difference = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(LastBeepTime);
  if (std::llabs(difference) > 1000) {
    if (services.messageBeep) services.messageBeep();
    // Changed only when the limit has passed, so silent calls don't lengthen the wait. After a
    // beep at 4200, a call at 5000 is silent and one at 5201 beeps.
    LastBeepTime = now;
  }
}

void ShowPendingError() {
  if (NoError()) return;
  // 100 and 1000 (a table run whose equations and unknowns differ) carry their whole text in
  // MessageText, 900 a warning text; every other id is looked up.
  int kind = MsgError;
  if (ErrorNumber == msg::WarningInMessageText) {
    kind = MsgWarning;
  } else if (ErrorNumber != msg::TextInMessageText && ErrorNumber != msg::TableRunUnbalanced) {
    GetMessageText(0, ErrorNumber, MessageText);
  }
  // Cleared before the box: an error raised while the box is open stays pending for its own display.
  ErrorNumber = 0;
  const std::string text = MessageText;
  // Goes straight to the box, so ErrorBoxesKept has no effect here.
  ShowMessageBox(text, kind, true);
}

}  // namespace qor
