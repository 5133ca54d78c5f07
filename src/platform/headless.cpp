/*
 * Fills the program's Services with versions that need no screen. InstallHeadless resets the
 * shared g_headless and installs functions that work on it: message boxes, keys, clipboard and
 * clock are answered from its fields, and calls such as beeps, cursors and opened documents are
 * recorded there. Anything scripted must therefore be set after InstallHeadless. Programs are
 * really started, through StartProgram, and the date, time and French-locale queries go to the
 * system functions.
 */
#include "platform/headless.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace qor::platform {

namespace {
HeadlessState g_headless;

// Milliseconds of the system's monotonic clock. The coarse clock (the time of the last timer tick, a few
// ms at most behind) is read for it: the calculations look at the clock at every equation run, and the
// coarse clock costs a fraction of the precise one, whose resolution nothing here needs (polls 250 ms
// apart, time limits in seconds). The precise clock stands in where the coarse one is not offered.
std::uint32_t SystemTickCount() {
  // Seconds are multiplied in 64 bits and only the sum is cut to 32: 12 s and 345678901 ns give
  // 12345. The count wraps after about 49.7 days, but an unsigned difference of two counts stays
  // right across one wrap.
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000U +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000U);
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The answer to a box with neither a scripted answer nor a default of its own; OK goes before Yes,
// and Cancel is returned even when the box did not offer it.
int DefaultAnswer(unsigned buttons) {
  if (buttons & ButtonOK) return ResultOK;
  if (buttons & ButtonYes) return ResultYes;
  return ResultCancel;
}
}  // namespace

HeadlessState& Headless() { return g_headless; }

HeadlessState& InstallHeadless() {
  // Assigned in place, so references from earlier calls stay valid but see all scripts and records
  // emptied.
  g_headless = HeadlessState{};
  Services& s = CurrentServices();
  s.showMessageBox = [](const MessageBoxRequest& r) {
    g_headless.boxes.push_back(r);
    // Only a box with a check box uses up a scripted check; with none left the box is unchecked.
    // Checks and answers are separate queues, so each must be scripted in the order of its own
    // boxes.
    if (!r.checkBox.empty() && r.checked != nullptr) {
      *r.checked = !g_headless.scriptedChecks.empty() && g_headless.scriptedChecks.front();
      if (!g_headless.scriptedChecks.empty()) g_headless.scriptedChecks.pop_front();
    }
    // A scripted answer wins over the box's default and is not compared with the buttons offered.
    if (!g_headless.scriptedAnswers.empty()) {
      int a = g_headless.scriptedAnswers.front();
      g_headless.scriptedAnswers.pop_front();
      return a;
    }
    return r.defaultResult != ResultNone ? r.defaultResult : DefaultAnswer(r.buttons);
  };
  s.messageBeep = [] { ++g_headless.beeps; };
  s.tickCount = [] {
    ++g_headless.clockReads;
    if (g_headless.systemClock) return SystemTickCount();
    // The simulated clock returns its value before advancing: from 1000 with a step of 5, reads
    // give 1000, then 1005. With a step of 0 time stands still unless the clock field is changed.
    std::uint32_t now = g_headless.clock;
    g_headless.clock += g_headless.advancePerRead;
    return now;
  };
  s.processEvents = [] { ++g_headless.processEventsCalls; };
  s.takeKeyMessage = []() -> std::optional<KeyMessage> {
    if (g_headless.keyQueue.empty()) return std::nullopt;
    KeyMessage k = g_headless.keyQueue.front();
    g_headless.keyQueue.pop_front();
    return k;
  };
  // Held keys are separate from keyQueue: a queued Escape does not make escapeDown true.
  s.keyDown = [](Key k) {
    switch (k) {
      case Key::Escape: return g_headless.escapeDown;
      case Key::Control: return g_headless.controlDown;
      case Key::Shift: return g_headless.shiftDown;
    }
    return false;
  };
  s.setCursor = [](CursorShape c) { g_headless.cursors.push_back(c); };
  s.setClipboardText = [](const std::string& t) {
    if (!g_headless.clipboardAvailable) return false;
    g_headless.clipboard = t;
    // Text and picture displace each other, as on a real clipboard; setClipboardPicture clears the
    // text in turn.
    g_headless.clipboardPng.clear();
    return true;
  };
  s.clipboardText = [] { return g_headless.clipboardAvailable ? g_headless.clipboard : std::string(); };
  s.clipboardPicture = [] {
    Services::ClipboardPicture p;
    if (g_headless.clipboardAvailable)
      p = {g_headless.clipboardPng, g_headless.clipboardPictureWidth, g_headless.clipboardPictureHeight};
    return p;
  };
  s.setClipboardPicture = [](const Services::ClipboardPicture& p, const std::string& svg) {
    if (!g_headless.clipboardAvailable) return false;
    g_headless.clipboard.clear();
    g_headless.clipboardPng = p.Png;
    g_headless.clipboardPictureWidth = p.Width;
    g_headless.clipboardPictureHeight = p.Height;
    g_headless.clipboardSvg = svg;
    return true;
  };
  s.openDocument = [](const std::string& path) {
    g_headless.openedDocuments.push_back(path);
    return g_headless.documentOpener;
  };
  s.runProgram = [](const std::vector<std::string>& argv, bool wait) {
    // Recorded before the start, so a program that could not be started is listed too. While one
    // is waited for, processEventsCalls grows with its running time.
    g_headless.programsRun.push_back(argv);
    return StartProgram(argv, wait, [] { ++g_headless.processEventsCalls; });
  };
  s.localeDecimalSeparator = [] { return g_headless.decimalSeparator; };
  s.localeListSeparator = [] { return g_headless.listSeparator; };
  s.shortDateText = SystemShortDateText;
  s.shortTimeText = SystemShortTimeText;
  s.localeIsFrench = SystemLocaleIsFrench;
  return g_headless;
}

ProcessResult StartProgram(const std::vector<std::string>& argv, bool wait,
                           const std::function<void()>& whileWaiting) {
  ProcessResult result;
  if (argv.empty() || argv[0].empty()) {
    result.systemError = ENOENT;
    return result;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The spawn call takes pointers to non-const char but does not change the strings; argv owns
  // them and outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (rc != 0) {
    result.systemError = rc;
    return result;
  }
  result.started = true;
  if (!wait) return result;
  for (;;) {
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child runs, which lets whileWaiting be
    // called about every 10 ms; a blocking wait would hold it up until the exit.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // A child ended by a signal has no exit status and gives -1.
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    // The child can no longer be waited for, for instance because its status was already
    // collected; started stays true and exitCode keeps its initial value.
    if (done < 0) break;
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return result;
}

}  // namespace qor::platform
