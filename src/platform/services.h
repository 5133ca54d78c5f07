// Stand-ins for the platform: everything the engine asks of the windowing system, the keyboard, the clock,
// the clipboard, the locale and the process table goes through this one table of functions. The headless
// form (platform/headless.h) fills it for tests and command-line tools; the windows library fills it with
// Qt dialogs and Qt's clipboard at start.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor::platform {

enum class MessageIcon { Error, Information, Warning, Question };

// Buttons of a message box, combined as flags.
enum MessageButton : unsigned {
  ButtonOK = 1u << 0,
  ButtonCancel = 1u << 1,
  ButtonYes = 1u << 2,
  ButtonNo = 1u << 3,
  ButtonAll = 1u << 4,
  ButtonHelp = 1u << 5,
};

// Modal results returned by a message box.
enum ModalResult : int { ResultNone = 0, ResultOK = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7, ResultAll = 8 };

struct MessageBoxRequest {
  std::string text;       // Windows-1252
  MessageIcon icon = MessageIcon::Error;
  std::string caption;    // the title; empty: the icon's own ("Error", "Information", "Warning")
  unsigned buttons = ButtonOK;
  std::int32_t helpContext = 0;  // > 0: the box has a Help button that opens this context
  // The result of the button that Enter presses (ResultNo, ...); ResultNone: the first button.
  int defaultResult = 0;
  // A check box under the text (none when empty); its state when the box closes goes to *checked.
  std::string checkBox;
  bool* checked = nullptr;
};

enum class Key { Escape, Control, Shift };

// One key message taken out of the application's queue.
struct KeyMessage {
  Key key = Key::Escape;
  bool isEscape = false;  // the key is Esc
  bool down = false;      // key-down (else key-up)
};

enum class CursorShape { Normal, Hourglass, BusyPicture };

// Result of starting a program.
struct ProcessResult {
  bool started = false;
  int systemError = 0;  // 2: file not found; other values: the system's error number
  int exitCode = 0;
};

struct Services {
  // Shows a modal message box and returns the button pressed (ModalResult).
  std::function<int(const MessageBoxRequest&)> showMessageBox;
  // Sounds the system's message beep.
  std::function<void()> messageBeep;
  // Milliseconds since some fixed start (wraps as a 32-bit count).
  std::function<std::uint32_t()> tickCount;
  // Lets the application process its pending window messages.
  std::function<void()> processEvents;
  // While the program waits for a routine or a library that runs in a process of its own outside a
  // calculation: a note that says what is waited for (text) and that Esc ends the wait; input to the
  // windows is held back while it shows. hideWaitNote takes it away. Either may be empty (no note).
  std::function<void(const std::string& text)> showWaitNote;
  std::function<void()> hideWaitNote;
  // Takes the first pending key message (key-down or key-up) out of the queue, if any.
  std::function<std::optional<KeyMessage>()> takeKeyMessage;
  // True while the key is held down now.
  std::function<bool(Key)> keyDown;
  // Shows a cursor shape.
  std::function<void(CursorShape)> setCursor;
  // Clipboard text (Windows-1252 inside the engine).
  std::function<bool(const std::string&)> setClipboardText;
  std::function<std::string()> clipboardText;
  // The picture on the clipboard as PNG bytes with its size in pixels (empty bytes: no picture).
  struct ClipboardPicture {
    std::string Png;
    int Width = 0, Height = 0;
  };
  std::function<ClipboardPicture()> clipboardPicture;
  // Puts a picture on the clipboard in place of what it held: PNG bytes with its size in pixels and,
  // when not empty, the same picture as SVG; false when the clipboard cannot be written.
  std::function<bool(const ClipboardPicture& picture, const std::string& svg)> setClipboardPicture;
  // Opens a document with the program registered for its type; true when that program was started.
  std::function<bool(const std::string& path)> openDocument;
  // Starts a program with an argument vector (never through a shell) and, when wait is set, waits for
  // its end while letting window messages run.
  std::function<ProcessResult(const std::vector<std::string>& argv, bool wait)> runProgram;
  // The locale's decimal and list separators.
  std::function<char()> localeDecimalSeparator;
  std::function<char()> localeListSeparator;
  // Today's date and the time now in the locale's short forms (Windows-1252).
  std::function<std::string()> shortDateText;
  std::function<std::string()> shortTimeText;
  // True when the locale's language is French.
  std::function<bool()> localeIsFrench;
};

// The system locale's short date and time texts and its language, shared by the headless and the
// windowed services.
std::string SystemShortDateText();
std::string SystemShortTimeText();
bool SystemLocaleIsFrench();

// A run without a person in front of it (a macro file named on the command line or played by the command
// server, a diagram's macro link, a command-server request) shows no message box: while a TSilentRun
// lives, ShowMessageBoxRequest never calls showMessageBox. The box's text goes to the run's sink (its log)
// and the box answers as if the user took the choice that writes or shows nothing more: No to a question
// (no save, no overwrite, no window), else OK, else Cancel.
using SilentMessageSink = std::function<void(const MessageBoxRequest&, int answer)>;
class TSilentRun {
 public:
  // sink: where the texts of the boxes go (empty: standard error). Runs nest; the inner sink wins.
  explicit TSilentRun(SilentMessageSink sink);
  ~TSilentRun();
  TSilentRun(const TSilentRun&) = delete;
  TSilentRun& operator=(const TSilentRun&) = delete;

 private:
  SilentMessageSink previous_;
  bool wasSilent_;
};
// A TSilentRun is going on.
bool InSilentRun();
// The one way to a message box: the installed showMessageBox, or in a silent run the sink and the
// silent answer.
int ShowMessageBoxRequest(const MessageBoxRequest& request);
// The answer a silent run gives a box of these buttons.
int SilentAnswer(unsigned buttons);

// The services in use. The headless form is installed until the windows library replaces it.
Services& CurrentServices();
// The clock of the installed services in milliseconds (0 when it has none).
inline std::uint32_t TickCountNow() {
  Services& services = CurrentServices();
  return services.tickCount ? services.tickCount() : 0;
}

}  // namespace qor::platform
