// The macro language: a macro (.QMF file or the macro window's lines) holds one command per line. The
// interpreter reads each line (a line holding "//" does nothing, "%%n" takes the n-th parameter) into the
// request of its command (ParseMacroLine), finds the registered command of the request's kind, runs it
// and writes the command's log lines; the run stops at the first line that leaves an error. Every
// command is a registered one: those the menus and the tool bar also run come from the run's registry, so
// a macro line does exactly what the menu item does, the others (macro_commands) need no window; a
// command whose window does not exist yet stops the run with an error that names it.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_requests.h"

namespace qor::commands {

class TCommandRegistry;

// What a run has come to so far: the line it is on (counted from 0), whether a QUIT line ended it, the
// messages its commands wrote to the log and went on after, and the failure that stopped it.
struct TMacroRunState {
  int Line = -1;
  bool QuitLine = false;
  std::vector<std::string> LoggedErrors;
  TCommandOutcome Failure;
  // The message the line's command reported through the log of a window run (the line fails with it
  // when the command's outcome names no failure of its own).
  TCommandOutcome Reported;
};

// How the requests of a run are carried out (the requests carry them down): no questions and no boxes
// that wait for an answer; no window shown or raised; the Diagram window's inputs take part in a solve;
// the command server runs the lines.
struct TMacroRunFlags {
  bool Silent = false;
  bool Hidden = false;
  bool DiagramInput = true;
  bool Server = false;
};

// How one run is carried out.
struct TMacroRun {
  // The name the log's first line gives ("MACROWINDOW" for the macro window's lines).
  std::string SourceName;
  // The macro window's lines: an error is also shown (a file run only logs it), a QUIT line does
  // nothing, and handler messages stop the run. Any other run has no person in front of it: no message
  // box is shown while it goes on; a box's text goes to the log (an error's also counts as a message
  // the run went on after).
  bool WindowRun = false;
  // The texts that replace "%%1", "%%2" ... (nullptr: no substitution).
  const std::vector<std::string>* Parameters = nullptr;
  // The macro log (nullptr: none), flushed after every line.
  std::ostream* Log = nullptr;
  // The registry the requests run through (nullptr: the program's).
  TCommandRegistry* Registry = nullptr;
  // Ends the program (QUIT outside a window run); empty: QUIT ends the run only.
  std::function<void()> Quit;
  // Called after each line (the window lets pending events run); false stops the run (Esc, Stop).
  std::function<bool()> AfterLine;
  // The current problem file (for SOLVE's log line; empty when untitled).
  std::function<std::string()> ProblemFileName;
  // Called when the run stops at an error: the line (counted from 0) and the message.
  std::function<void(int, const std::string&)> ShowError;
  // The folder relative file names of the lines are taken in (the macro file's; empty: the working
  // folder): OPEN m.eqn opens, and the problem is then named by, that folder's m.eqn.
  std::string Folder;
  TMacroRunFlags Flags;
  // The messages of the program's start before the run (a library the start-up scan could not load),
  // each with whether it was an error: the log gets them after its first line, and each error counts as a
  // message the run went on after.
  std::vector<std::pair<std::string, bool>> StartMessages;
  // The run's own state (reset as the run starts).
  TMacroRunState State;
};

struct TMacroOutcome {
  // Every line ran (or QUIT ended the run) without an error.
  bool Completed = true;
  // The user stopped the run before its end.
  bool Stopped = false;
  // The line that stopped the run (counted from 0; -1: none) and its message.
  int ErrorLine = -1;
  std::string Message;
  // A QUIT line ended the run (outside a window run).
  bool Quit = false;
  // The messages of commands that a file run only wrote to its log before it went on (an undefined
  // plot, a WORD command that failed ...); a run with any of them did not do all it was asked.
  std::vector<std::string> LoggedErrors;
  // Every line ran and no command reported a message on the way.
  bool Clean() const { return Completed && LoggedErrors.empty(); }
};

// A line as the run reads it: blanked when it holds "//"; "%%n" replaced by the n-th parameter until a
// number outside the list (that "%%" and every later one stay). A "%%" whose number is not a whole
// number, or a substitution that does not end, gives false with the reason in problem.
bool PrepareMacroLine(std::string& line, const std::vector<std::string>* parameters, std::string& problem);

// Carries out one macro line: reads it into a request, finds the command of its kind, runs it and writes
// its log lines. The outcome carries the line's failure (a line that no command took and is not blank:
// message 359 naming it); the failure is also left as the pending error for code that still reads the
// error state. taken (when given) tells whether a command took the line.
TCommandOutcome DoMacroCommand(const std::string& line, TMacroRun& run, bool* taken = nullptr);

// Runs the lines from the first to the end or to the first error, writing the log.
TMacroOutcome RunMacroLines(const std::vector<std::string>& lines, TMacroRun& run);

// The status a run without a person ends with, the same for the program started with a macro file and
// for the command server's answer to PLAY: 0 when every line ran and no command reported a message on
// the way, 1 otherwise.
int MacroExitStatus(const TMacroOutcome& outcome);

// Reads a macro file's lines, each whole; false when it cannot be read.
bool ReadMacroFile(const std::string& file, std::vector<std::string>& lines);
// ReadMacroFile with the I/O code of the failure (0 when read).
int ReadMacroFileLines(const std::string& file, std::vector<std::string>& lines);
// Writes the lines of a macro (each ended by CR LF) as the file, whole or not at all: a failure (a full
// disk, a folder that is not there ...) leaves the file as it was. Empty when written, else the message
// that says what went wrong.
std::string WriteMacroFile(const std::string& file, const std::vector<std::string>& lines);

// Runs a macro file with its log QORMacro.log in logFolder (empty: no log). A file that cannot be read
// runs nothing: the log says why, and the run ends without success.
TMacroOutcome RunMacroFile(const std::string& file, const std::string& logFolder, TMacroRun& run);

// A run is going on (a second one is refused).
bool MacroRunActive();

}  // namespace qor::commands
