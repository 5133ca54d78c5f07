// Error state and messages: the message table, placeholder filling, message boxes, I/O-error boxes and
// the rate-limited beep. The state itself (ErrorNumber, MessageParams, ...) is in core/globals.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/globals.h"

namespace qor {

using TMessageId = std::int32_t;

// Kind of a message box: chooses the icon and the buttons. A negative kind shows the same box as its
// absolute value without letting pending window messages run first.
enum TMessageKind : int {
  MsgError = 0,
  MsgInfo = 1,
  MsgWarnOKCancel = 2,
  MsgErrorYesNo = 3,
  MsgWarning = 4,
  MsgInfoYesNo = 5,
  MsgWarnYesNo = 6,
  MsgInfoYesNoAll = 7,
  MsgInfoYesNoCancel = 8,
};

// Modal results of ShowMessageBox.
inline constexpr int MrOK = 1, MrCancel = 2, MrYes = 6, MrNo = 7, MrAll = 8;

// The raw text of a message id ("" when the table has none).
const char* MessageTableText(TMessageId id);

// Loads the text of id, cuts it to 255 characters and fills its placeholders "%%1".."%%4" from
// MessageParams. The first argument is ignored (callers pass 0, 1 or 1000).
void GetMessageText(int ignored, TMessageId id, std::string& text);
// Convenience form of GetMessageText.
std::string MessageTextOf(TMessageId id);

// Sets ErrorNumber to id with up to four parameter texts (each cut to 120 characters).
void SetError(TMessageId id, const std::string& p1 = {}, const std::string& p2 = {},
              const std::string& p3 = {}, const std::string& p4 = {});

// Shows the text in a modal box of the given kind; returns the button pressed (MrOK ...).
int ShowMessageBox(const std::string& text, int kind, bool beep);
// Shows the error box for a run-time I/O result code.
void ShowIOError(int code);
// Sounds the message beep at most once per second.
void RateLimitedBeep();
// Outermost error display: when ErrorNumber > 0 shows its text (kind MsgError, beep) and clears it.
void ShowPendingError();

}  // namespace qor
