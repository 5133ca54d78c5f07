// The headless form of the platform services: message boxes answered from a script and recorded, a
// clock and key queue driven by the caller, an in-memory clipboard. Tests and command-line tools use it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qor::platform {

struct HeadlessState {
  // Every message box shown, in order.
  std::vector<MessageBoxRequest> boxes;
  // Answers for the next boxes, taken from the front; when empty, the box's first button answers
  // (OK for OK boxes, Yes for Yes/No boxes).
  std::deque<int> scriptedAnswers;
  // The states a box's check box is left in, taken from the front by boxes that have one (unticked
  // when empty).
  std::deque<bool> scriptedChecks;
  // The clock: tickCount() returns it; clockReads counts the reads. advancePerRead is added after each read.
  std::uint32_t clock = 0;
  std::uint32_t advancePerRead = 0;
  long clockReads = 0;
  // The system's monotonic clock in place of the driven one: command-line runs need time to pass, or
  // the time limit of the Stop Criteria would never end an endless calculation.
  bool systemClock = false;
  // Pending key messages, taken by takeKeyMessage() from the front.
  std::deque<KeyMessage> keyQueue;
  bool escapeDown = false, controlDown = false, shiftDown = false;
  long beeps = 0;
  long processEventsCalls = 0;
  std::vector<CursorShape> cursors;
  std::string clipboard;
  bool clipboardAvailable = true;
  // The picture on the clipboard (PNG bytes, empty: none) and its size.
  std::string clipboardPng;
  int clipboardPictureWidth = 0, clipboardPictureHeight = 0;
  // The SVG form of the picture put there by setClipboardPicture (empty: none).
  std::string clipboardSvg;
  // Documents opened and programs run; documentOpener answers openDocument.
  std::vector<std::string> openedDocuments;
  std::vector<std::vector<std::string>> programsRun;
  bool documentOpener = false;
  char decimalSeparator = '.';
  char listSeparator = ',';
};

// Installs the headless services with a fresh state and returns that state.
HeadlessState& InstallHeadless();
// The state of the installed headless services.
HeadlessState& Headless();

// Starts a program for real with an argument vector (no shell) and optionally waits for it; used by the
// headless and the windowed services alike.
ProcessResult StartProgram(const std::vector<std::string>& argv, bool wait,
                           const std::function<void()>& whileWaiting);

}  // namespace qor::platform
