// Error state and messages: the message table, placeholder filling, message boxes, I/O-error boxes and
// the rate-limited beep. The state itself (ErrorNumber, MessageParams, ...) is in core/error_state.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/message_ids.h"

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
  // a question: the question mark, "Confirm", Yes, No and Cancel
  MsgQuestionYesNoCancel = 9,
};

// Modal results of ShowMessageBox.
inline constexpr int MrOK = 1, MrCancel = 2, MrYes = 6, MrNo = 7, MrAll = 8;

// One entry of the message table.
struct TMessageEntry {
  TMessageId id;
  const char* text;  // Windows-1252, at most 255 characters
};

// The raw text of a message id ("" when the table has none).
const char* MessageTableText(TMessageId id);
// The whole message table, sorted by id.
std::span<const TMessageEntry> MessageTableEntries();

// Loads the text of id, cuts it to 255 characters and fills its placeholders "%%1".."%%4" from
// MessageParams. The first argument is ignored (callers pass 0, 1 or 1000).
void GetMessageText(int ignored, TMessageId id, std::string& text);
// Convenience form of GetMessageText.
std::string MessageTextOf(TMessageId id);
// The message with its parameters whole, for lists that have room for any length (the unit problems).
std::string WholeMessageTextOf(TMessageId id);
// Fills the placeholders of text in place, as GetMessageText does: each "%%n" (n from 1 to 4) is
// replaced by MessageParams[n] and the result is cut to 255 characters. Inserted parameter text is
// never searched again, so a parameter holding "%%1" appears literally; a "%%" not followed by a digit
// from 1 to 4 is left as it is.
void FillMessagePlaceholders(std::string& text);

// Sets ErrorNumber to id with up to four parameter texts (each cut to 120 characters). When any
// parameter text is non-empty, all four elements of MessageParams are set (the others become empty);
// SetError(id) alone leaves MessageParams as the caller filled them.
void SetError(TMessageId id, const std::string& p1 = {}, const std::string& p2 = {},
              const std::string& p3 = {}, const std::string& p4 = {});

// The error sink of a run without a person (a macro file named on the command line, a command-server
// request, a diagram's macro link, qor-solve, a silent check): while a TKeptErrorBoxes made with keep set
// lives, the error boxes of ShowIOError and ShowFileReadError and the equation error box of the driver
// show nothing (the text becomes the run's error), and a problem's write outside its folder is refused
// without a question. The command layer sets one up, from the mode of the request it runs, for the run's
// length; one made with keep clear lets the boxes show again for its length (a step that must speak to
// the user inside a silent run). Scopes nest; each puts back the state it found.
class TKeptErrorBoxes {
 public:
  explicit TKeptErrorBoxes(bool keep);
  ~TKeptErrorBoxes();
  TKeptErrorBoxes(const TKeptErrorBoxes&) = delete;
  TKeptErrorBoxes& operator=(const TKeptErrorBoxes&) = delete;

 private:
  bool saved_;
};
// A TKeptErrorBoxes with keep set is the innermost one living.
bool ErrorBoxesKept();

// Shows the text in a modal box of the given kind; returns the button pressed (MrOK ...). With the
// beep flag it calls RateLimitedBeep first. A Help button is added when MessageHelpContext > 0, and
// MessageHelpContext is 0 again after every box. While the box shows, ProgramFolder (when set) is the
// current folder.
int ShowMessageBox(const std::string& text, int kind, bool beep);
// ShowMessageBox whose Enter presses the button of defaultResult (MrNo, ...) instead of the first one: for
// questions whose first answer gives something away (a write the user did not ask for).
int ShowMessageBoxDefault(const std::string& text, int kind, bool beep, int defaultResult);
// ShowMessageBox for a listing that the box shows whole (a message text is cut to its 255 characters).
int ShowListingBox(const std::string& text, int kind, bool beep);
// Shows the error box for a run-time I/O result code: 5 access denied (message 388), 0 and 101 disk
// full, any other code message 389 with the code. MessageParams[1] holds the code afterwards. While the
// run keeps its error boxes (TKeptErrorBoxes) no box is shown: ErrorNumber becomes 100 with the text in
// MessageText (so does ShowFileReadError's).
void ShowIOError(int code);
// The text of a failed input/output's code: 388 for access denied, the disk-full text for 0 and 101, the
// meaning of a code the program knows (a full disk, a folder, a name too long ...), else message 389 with
// the code.
std::string IOErrorText(int code);
// The text for a file that could not be read: message 374 when it is not there, the meaning of a code the
// program knows with the file's name, else message 355.
std::string IOReadErrorText(int code, const std::string& path);
// Sets the error for a failed write's I/O result code (nothing shown): 5 access denied (message 388),
// any other code message 389 with the code.
void SetIOError(int code);
// The error box for a file that could not be written: what went wrong, in words, with the file's path
// (WriteFailureOf); kept as ShowIOError's while the run keeps its error boxes.
void ShowWriteError(int code, const std::string& path);
// The box of message 355 for a file that could not be read: the I/O code and the file's path.
void ShowFileReadError(int code, const std::string& path);
// Sounds the message beep at most once per second.
void RateLimitedBeep();
// Outermost error display: when ErrorNumber > 0 shows its text (kind MsgError, beep) and clears it.
// ErrorNumber 100 and 1000 show MessageText unchanged; 900 shows MessageText as a warning; any other
// id puts its looked-up text into MessageText first.
void ShowPendingError();

}  // namespace qor
