/*
 * Turns a fatal signal or an uncaught exception into one last save, a note on stderr and an
 * immediate exit. OnFatalSignal and OnTerminate both get the save and the text from
 * SaveAfterFatalError, and g_handling, which they share, keeps a failure during the save from
 * starting another one.
 */
#include "shell/fatal_exit.h"

#include <csignal>
#include <cstdio>
#include <exception>

#include <unistd.h>

#include "commands/program_mode.h"
#include "driver/window_services.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "files/problem_file.h"

namespace qor::shell {

namespace {

volatile std::sig_atomic_t g_handling = 0;

void OnFatalSignal(int signal) {
  // a second fault while saving ends the program at once
  std::signal(signal, SIG_DFL);
  // A different signal raised by the save still arrives here, since only the first one was set
  // back to its default.
  if (g_handling != 0) _exit(128 + signal);
  g_handling = 1;
  const std::string note = SaveAfterFatalError(128 + signal);
  const ssize_t written = write(STDERR_FILENO, note.data(), note.size());
  (void)written;
  // _exit runs no atexit handlers or static destructors, which could touch damaged state. SIGSEGV
  // (11) gives exit code 139.
  _exit(128 + signal);
}

void OnTerminate() {
  if (g_handling == 0) {
    g_handling = 1;
    const std::string note = SaveAfterFatalError(1);
    std::fputs(note.c_str(), stderr);
  }
  _exit(1);
}

}  // namespace

std::string SaveAfterFatalError(int code) {
  std::string note = "Unexpected fatal error #" + std::to_string(code) + "\n";
  if (DistributableMode) return note;
  const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);  // no box may open now
  // The save comes before the lookup of the equation, so trouble in that lookup finds the save
  // already done.
  const bool saved = SaveProblemFile("QORERROR.QOR", false, false, false);
  const TModuleRecord* stopped = UnitOfLastCalculation();
  const TEquationRecord* last = stopped != nullptr ? stopped->ProblemEquation : nullptr;
  if (last != nullptr && !last->Text.empty()) {
    note += "Error while processing the following equation:\n" + last->Text + "\n\n";
  } else {
    note += "\n";
  }
  note += saved ? "Your file has been saved in QORERROR.QOR\n" : "Your file could not be saved in QORERROR.QOR\n";
  return note;
}

void InstallFatalExitHandler() {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, OnFatalSignal);
  // Without this an uncaught exception would end in abort and come in as SIGABRT instead of exit
  // code 1.
  std::set_terminate(OnTerminate);
}

}  // namespace qor::shell
