// Program start-up: the command line, the check for other running copies, the folder and recent-file
// lists, and the main window with the start problem.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QLockFile;

namespace qor::shell {

class TQOR_D;

struct TCommandLine {
  bool SilentMode = false;  // the first parameter is a macro file (.QMF)
  bool HiddenMode = false;  // the first parameter is /HIDE
  bool Multiple = false;    // a parameter contains /MULT: no instance check
  // A distributable program's embedded problem: the first parameter "/1" to "/5" (1 without one).
  int Variant = 1;
  std::string StartMacroFile;
  std::string FirstParameter;
  // "--data DIR" (or "--data=DIR") anywhere: the data folder, as a whole path; empty: the program's own
  // (beside it, the installed share/qorvant/data, the checkout's when it runs inside its build folder),
  // never the working folder's.
  std::string DataFolder;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& parameters);

// The running copies: each copy holds the lock of its number (1 for "QOR", 2.. for "QOR(n)") in folder for
// as long as it runs. Returns the number taken (1..10; 2 when all are held), and the locks in held. The
// holder of the first lock may be a copy that is closing: it is waited for 2 seconds, and when
// serverSocket is given and no copy answers there (the holder has let go of its command server and is
// about to let go of its lock, or has not made it yet), up to 15 seconds.
int ClaimInstanceNumber(const std::string& folder, std::vector<std::unique_ptr<QLockFile>>& held,
                        const std::string& serverSocket = {});

// The application title of a copy: "QOR" for the first, "QOR(n)" for a further one.
std::string InstanceTitle(int number);

// The folder list QOR.DIR: three lines (default folder of problem files, user-library folder, macro
// folder); a file of fewer than two lines gives three empty lines.
std::vector<std::string> ReadFolderList(const std::string& file);

// True when a file can be written in the folder.
bool FolderWritable(const std::string& folder);

// The second-copy warning (message 391 with Yes and No and the box "Do not show this dialog next time")
// through the message-box service, unless QOR.NWM exists in folder. Yes with the box ticked writes
// QOR.NWM there when the folder is writable. False when the user answers No.
bool ConfirmAnotherCopy(const std::string& folder);
// The answer for a start beside a running copy: a macro start (SilentMode) starts without a question, a
// /HIDE start does not start (message 2075 on standard error); a start with a person asks
// (ConfirmAnotherCopy).
bool AnswerAnotherCopy(const TCommandLine& line, const std::string& folder);

// The main window as start-up leaves it before the message loop: the lists of listFolder, the window
// maximised (minimised for a macro or /HIDE), the Equations window in front, the start file of the
// command line (or HELLO.QOR of the program folder) opened, the first silent check compile done.
std::unique_ptr<TQOR_D> StartMainWindow(const TCommandLine& line, const std::string& listFolder);

// Runs the program: start-up, the message loop, shut-down. Returns the exit code.
int RunProgram(int argc, char** argv);

}  // namespace qor::shell
