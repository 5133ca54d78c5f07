// The macro commands of the main window: the File menu's macro-file command (opens the macro window,
// or closes it while it is open), the command server that other programs drive a running copy through,
// and the run of a macro file named on the command line.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qor::commands {
class TCommandRegistry;
}

class QMdiArea;

namespace qor::macros {

// What the macro commands need of the main window: its registry, its MDI area and the current problem file.
struct TMacroHost {
  commands::TCommandRegistry* Registry = nullptr;
  QMdiArea* Area = nullptr;
  std::function<std::string()> ProblemFileName;
  // What the program does before a QUIT request ends it (as File > Exit does, without its question).
  std::function<void()> BeforeQuit{};
};

class TMacroWindow;
class TCommandServer;

// Registers the macro-file command.
void RegisterMacroCommands(commands::TCommandRegistry& registry, TMacroHost host);

// Makes the command server's socket at path (empty: the user's runtime folder) before the window exists:
// clients that connect while the program starts wait for their answers until StartCommandServer. nullptr
// when the socket cannot be made (the reason on standard error).
TCommandServer* ListenForRequests(const std::string& path = {});
// Starts the command server of the window at path (empty: the user's runtime folder), or gives the server
// of ListenForRequests the window's commands; nullptr when the socket cannot be made. While another
// running copy serves the socket, the server waits for it and takes it once that copy is gone.
TCommandServer* StartCommandServer(const TMacroHost& host, const std::string& path = {});

// The macro window (nullptr while it is closed) and the command server (nullptr when another running
// copy serves the socket).
TMacroWindow* MacroWindow();
TCommandServer* CommandServer();

// Opens the macro window for a macro file (a window still open is closed first, asking to save); the
// file's lines are loaded when it exists. A name without an extension gets ".qmf". nullptr when the window
// open before could not be closed (its lines could not be saved).
TMacroWindow* OpenMacroWindow(const TMacroHost& host, std::string fileName);
// Closes the macro window (asking to save a modified macro). False when the window stays open because its
// lines were to be saved and could not be.
bool CloseMacroWindow();
// Shows the open macro window in front of the others, with the focus in its text (Windows > Macro Window).
void ShowMacroWindow();

// Runs a macro file as the program's start (no message boxes; its log beside it); the status the
// program ends with: 0 when every line ran and no command logged a message, 1 when a line failed, a
// command logged a message the run went on after (each is also written to standard error), or the file
// cannot be read. startMessages: the messages of the program's start before the run, each with whether
// it was an error (already written to standard error): the log gets them, and an error among them ends
// the run without success.
int RunStartMacro(const TMacroHost& host, const std::string& file,
                  const std::vector<std::pair<std::string, bool>>& startMessages = {});

}  // namespace qor::macros
