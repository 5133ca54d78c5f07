// The command server's requests: another program sends a running copy one line at a time and gets an
// acknowledgement with a result ("CalcsDone", or "Error" when the command left an error), never data.
// No request shows a message box: a box's text goes to standard error (a PLAY's to its log), and an error
// box makes the answer "Error"; a PLAY or RUN whose file is not found is told through ShowError and is
// answered "Error". No request discards changes of the open problem that are not saved: a RUN, or an
// OPEN or NEW of a request, that would replace such a problem is refused. Relative file names are taken
// in the program's working folder.
//   [macro line]  runs one macro line
//   PLAY file     runs a macro file (answered when it ends, as the program started with the file ends:
//                 "Error" also when a command only logged a message and the run went on; a PLAY during
//                 another one is ignored)
//   RUN file      opens a problem, solves it and saves the solution text beside it (NAME.QOR -> NAME.TXT)
//   SOLVE         solves the open problem
//   QUIT          ends the program at once (no question, no save; no answer); over changes not saved it is
//                 refused (answered "Error") unless it reads QUIT /DISCARD
// Other lines are ignored without an answer. Nothing a line holds is ever run by a shell.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/macro_interpreter.h"
#include "commands/server_requests.h"

namespace qor::commands {

struct TCommandServerHooks {
  // The run of macros (registry, problem file name); its Quit is not used (QUIT ends the program here).
  TMacroRun Macro;
  // The folder of the macro log of a PLAY (empty: the macro file's folder).
  std::string LogFolder;
  // Ends the program.
  std::function<void()> Quit;
  // Tells of a PLAY or RUN whose file does not exist (never by a box: nobody is there); empty: nothing.
  std::function<void(const std::string&)> ShowError;
};

// Whether the request being served found the open problem with changes not saved (a person's edits):
// a command that would replace the problem (OPEN, NEW) refuses while they are still not saved.
bool ServerRequestFoundUnsavedEdits();
// The refusal of such a command: message 2142 naming what would have replaced the problem.
TCommandOutcome RefusalToDiscardEdits(const std::string& replacement);


inline constexpr const char* CalcsDoneAnswer = "CalcsDone";
inline constexpr const char* ErrorAnswer = "Error";

// A request line read: a macro line in brackets (Macro, the line without them in Line), or one of the
// server's words as a request (PLAY: PlayMacro, RUN: RunProblem, SOLVE, QUIT; the file in File, silent
// and from the server); Known is false for any other line.
struct TServerLine {
  bool Known = false;
  bool Macro = false;
  // A macro request whose line does not end with "]": it is not carried out.
  bool Unclosed = false;
  std::string Line;
  TCommandRequest Request;
};
TServerLine ParseServerLine(const std::string& text);

// Carries out one request line: reads it, finds the run of its word and runs it; the answer, or nullopt
// when the request gets none.
std::optional<std::string> CarryOutServerLine(const std::string& text, TCommandServerHooks& hooks);

// The server's socket: "QOR" in the user's runtime folder (the temporary folder when there is none).
std::string CommandServerSocketPath();

}  // namespace qor::commands
