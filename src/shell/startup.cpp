#include "shell/startup.h"

#include <filesystem>
#include <cstdio>
#include <functional>
#include <fstream>
#include <optional>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocalSocket>
#include <QLockFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "commands/program_mode.h"
#include "commands/command_server_lines.h"
#include "core/replace_file.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "macros/command_server.h"
#include "macros/macro_commands.h"
#include "core/text_helpers.h"
#include "core/user_state.h"
#include "driver/engine.h"
#include "files/distributable.h"
#include "platform/console_text.h"
#include "platform/text_codec.h"
#include "platform/widgets/qt_services.h"
#include "shell/distributable_program.h"
#include "shell/equation_form.h"
#include "shell/fatal_exit.h"
#include "shell/main_window.h"
#include "shell/textbook_menus.h"
#include "driver/window_services.h"
#include "platform/services.h"

namespace fs = std::filesystem;

namespace qor::shell {

TCommandLine ParseCommandLine(const std::vector<std::string>& given) {
  TCommandLine line;
  // "--data DIR" is an option wherever it stands, never the file to open
  std::vector<std::string> parameters;
  for (std::size_t i = 0; i < given.size(); ++i) {
    std::string folder;
    if (given[i] == "--data" && i + 1 < given.size())
      folder = given[++i];
    else if (given[i].rfind("--data=", 0) == 0)
      folder = given[i].substr(7);
    else {
      parameters.push_back(given[i]);
      continue;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    line.DataFolder = ec ? folder : absolute.lexically_normal().string();
  }
  line.Variant = VariantOfCommandLine(parameters);
  // "/MULT" may stand anywhere; it is an option, never the file to open, so the first parameter is the
  // first one that is not "/MULT".
  std::vector<std::string> rest;
  for (const std::string& p : parameters) {
    if (UpperCase1252(p).find("/MULT") != std::string::npos) {
      line.Multiple = true;
      if (UpperCase1252(p) == "/MULT") continue;
    }
    rest.push_back(p);
  }
  if (rest.empty()) return line;
  const std::string upper = UpperCase1252(rest[0]);
  const std::string ext = UpperExtension(rest[0], 4);
  if (upper == "/HIDE") {
    line.FirstParameter = rest[0];
    line.HiddenMode = true;
    return line;
  }
  // A file named relative to the folder the program started in keeps that folder when the program
  // changes its current folder, and Save As opens there.
  std::error_code ec;
  const fs::path absolute = fs::absolute(rest[0], ec);
  line.FirstParameter = ec ? rest[0] : absolute.lexically_normal().string();
  if (ext == ".QMF") {
    line.SilentMode = true;
    line.StartMacroFile = line.FirstParameter;
    // A batch job is a run of its own beside any copy that is running: no one is there to answer the
    // question about other copies, and it serves no requests.
    line.Multiple = true;
  }
  return line;
}

constexpr int FirstLockWaitMilliseconds = 2000;
// A holder of the first lock whose command server does not answer is closing (it lets go of its socket
// before its lock) or still starting: it is waited for this long in all before this copy counts as a second.
constexpr int SilentHolderWaitMilliseconds = 15000;

namespace {

// True when the copy that holds the lock has ended but was not yet reaped by the program that started it
// (a zombie): its process id still exists, so the lock looks held, yet it will never be given up.
bool LockHolderHasEnded(const QLockFile& lock) {
  qint64 pid = 0;
  QString host;
  QString application;
  if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0) return false;
  if (!host.isEmpty() && host != QSysInfo::machineHostName()) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return false;
  // the state follows the name in parentheses, which may itself hold blanks and parentheses
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  const char state = line[close + 2];
  return state == 'Z' || state == 'X';
}

// True when a running copy answers at the command server's socket.
bool ServerAnswers(const std::string& socket) {
  QLocalSocket probe;
  probe.connectToServer(QString::fromStdString(socket));
  return probe.waitForConnected(1000);
}

// Takes the lock, waiting up to the time given for a copy that is closing; a lock left by a copy that
// has ended is taken over.
bool TakeLock(QLockFile& lock, int waitMilliseconds) {
  if (lock.tryLock(waitMilliseconds)) return true;
  return LockHolderHasEnded(lock) && lock.removeStaleLockFile() && lock.tryLock(0);
}

// The first lock: a copy that is closing (started again right after a quit) is waited for a moment, and
// longer while its command server is gone, which on a busy machine may take a few seconds; a copy that
// answers requests is running, and this copy counts as a second one.
bool TakeFirstLock(QLockFile& lock, const std::string& serverSocket) {
  if (TakeLock(lock, FirstLockWaitMilliseconds)) return true;
  if (serverSocket.empty()) return false;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < SilentHolderWaitMilliseconds - FirstLockWaitMilliseconds) {
    if (ServerAnswers(serverSocket)) return false;
    if (TakeLock(lock, 250)) return true;
  }
  return false;
}

}  // namespace

int ClaimInstanceNumber(const std::string& folder, std::vector<std::unique_ptr<QLockFile>>& held,
                        const std::string& serverSocket) {
  int number = 0;
  for (int n = 1; n <= 10; ++n) {
    const std::string name = n == 1 ? "QORApp.lock" : "QORApp(" + std::to_string(n) + ").lock";
    auto lock = std::make_unique<QLockFile>(QString::fromStdString((fs::path(folder) / name).string()));
    lock->setStaleLockTime(0);
    if (n == 1 ? TakeFirstLock(*lock, serverSocket) : TakeLock(*lock, 0)) {
      held.push_back(std::move(lock));
      number = n;
      break;
    }
  }
  return number == 0 ? 2 : number;
}

std::string InstanceTitle(int number) { return number <= 1 ? "QOR" : "QOR(" + std::to_string(number) + ")"; }

bool FolderWritable(const std::string& folder) {
  const fs::path probe = fs::path(folder) / ".qor-write-check";
  std::ofstream out(probe, std::ios::binary);
  if (!out) return false;
  out.close();
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
}

std::vector<std::string> ReadFolderList(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 2) lines.assign(3, std::string());
  while (lines.size() < 3) lines.emplace_back();
  return lines;
}

bool ConfirmAnotherCopy(const std::string& folder) {
  if (fs::exists(fs::path(folder) / "QOR.NWM")) return true;
  if (commands::ProgramMode().Silent) return true;
  bool dontShowAgain = false;
  platform::MessageBoxRequest request;
  request.text = MessageTextOf(msg::QORCurrentlyRunningStart);
  request.icon = platform::MessageIcon::Warning;
  request.buttons = platform::ButtonYes | platform::ButtonNo;
  request.checkBox = "Do not show this dialog next time";
  request.checked = &dontShowAgain;
  platform::Services& services = platform::CurrentServices();
  const int answer = services.showMessageBox ? services.showMessageBox(request) : platform::ResultYes;
  if (answer != platform::ResultYes) return false;
  if (dontShowAgain && FolderWritable(folder)) {
    WriteFileReplacing((fs::path(folder) / "QOR.NWM").string(), "N\r\n");
  }
  return true;
}

bool AnswerAnotherCopy(const TCommandLine& line, const std::string& folder) {
  // A start without a person asks nothing: a macro file runs in a copy of its own, and a hidden start
  // (made to serve requests) leaves the running copy to serve them, saying so on standard error.
  if (line.SilentMode) return true;
  if (line.HiddenMode) {
    std::fprintf(stderr, "%s\n", MessageTextOf(msg::QORCurrentlyRunningHidden).c_str());
    std::fflush(stderr);
    return false;
  }
  return ConfirmAnotherCopy(folder);
}

namespace {

// The folder of the lists (recent files, folders, the start-up choice): the user's own configuration
// folder, never the data folder the program reads (which may be shared or read only).
std::string ListFolder() { return UserStateFolder(); }

}  // namespace

namespace {

// The messages of a start without a person (a macro file named on the command line, a /HIDE start that
// serves requests): no box is shown from the engine's start to the start problem's check; each box's text
// goes to standard error at once and is kept (with whether it was an error) for the macro's log.
class TUnattendedStart {
 public:
  explicit TUnattendedStart(bool unattended) {
    if (!unattended) return;
    run_.emplace([this](const platform::MessageBoxRequest& box, int) {
      std::fprintf(stderr, "%s\n", box.text.c_str());
      std::fflush(stderr);
      Messages.emplace_back(box.text, box.icon == platform::MessageIcon::Error);
    });
  }
  std::vector<std::pair<std::string, bool>> Messages;

 private:
  std::optional<platform::TSilentRun> run_;
};

}  // namespace

int RunProgram(int argc, char** argv) {
  platform::QuietLibraryMessages();
  QApplication app(argc, argv);
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
  const TCommandLine line = ParseCommandLine(parameters);
  std::optional<TUnattendedStart> unattended;
  unattended.emplace(line.SilentMode || line.HiddenMode);

  TEngineOptions options;
  // the data folder named, else the program's own: never one the program merely runs in
  options.DataFolder = line.DataFolder.empty() ? FindDataFolder() : line.DataFolder;
  // The windowed services first, so that the messages of the start-up (a missing QOR.DFT, an
  // unsupported decimal separator) are shown; a missing defaults file ends the program.
  options.PlatformServices = &platform::InstallQtServices;
  options.HeadlessServices = false;
  // The user libraries load once the windows exist (StartMainWindow).
  options.Libraries = false;
  // The start failed (its message was shown): the program ends without success.
  if (StartEngine(options).MustEnd) return 1;
  InstallFatalExitHandler();

  const std::string lists = ListFolder();
  std::vector<std::unique_ptr<QLockFile>> locks;
  int number = 1;
  if (!line.Multiple) {
    // the locks of the running copies live in the user's runtime folder, like the named objects of a
    // session
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    number = ClaimInstanceNumber(runtime.toStdString(), locks, commands::CommandServerSocketPath());
    if (number > 1) {
      // The first copy may have been closing after all: when it is gone while the question is shown, the
      // question goes and this copy is the first one (it serves the requests).
      auto first = std::make_unique<QLockFile>(QString::fromStdString((fs::path(runtime.toStdString()) / "QORApp.lock").string()));
      first->setStaleLockTime(0);
      bool becameFirst = false;
      QTimer watch;
      watch.setInterval(250);
      QObject::connect(&watch, &QTimer::timeout, [&] {
        if (becameFirst || !first->tryLock(0)) return;
        becameFirst = true;
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
      });
      watch.start();
      const bool another = AnswerAnotherCopy(line, lists);
      watch.stop();
      if (becameFirst || first->tryLock(0)) {
        locks.clear();
        locks.push_back(std::move(first));
        number = 1;
      } else if (!another) {
        // a hidden start that did not start has not done what it was started for
        return line.HiddenMode ? 1 : 0;
      }
    }
  }
  QApplication::setApplicationName(QString::fromStdString(InstanceTitle(number)));
  // the /HIDE start hides the program's work to its end
  const commands::TProgramModeScope hidden(commands::TProgramModeScope::TFlag::Hidden, line.HiddenMode);
  FolderList = ReadFolderList((fs::path(lists) / "QOR.DIR").string());
  FluidLibraryFolders = TakeFluidLibraryFolders(FolderList);

  // Other programs drive this copy through its command server. Its socket is made before the windows
  // (which take a while on a busy machine): a client that connects meanwhile waits for its answer rather
  // than finding no copy at all.
  if (!line.SilentMode) macros::ListenForRequests();
  const std::unique_ptr<TQOR_D> window = StartMainWindow(line, lists);
  // the start is over: a macro run and the requests keep their own boxes from here
  const std::vector<std::pair<std::string, bool>> startMessages = std::move(unattended->Messages);
  unattended.reset();
  // a macro file named on the command line runs, and the program ends with it
  TQOR_D* w = window.get();
  // A QUIT request ends the program as File > Exit does, without its question (nobody is there to answer):
  // the lists are written before the client is let go; the problem is not saved and its autosave copy
  // stays.
  const auto beforeQuit = [w] {
    const commands::TProgramModeScope speaking(commands::TProgramModeScope::TFlag::Silent, false);
    w->ProblemFile().WriteListFiles();
  };
  const macros::TMacroHost host{&w->Registry(), w->Area(), [w] { return w->ProblemFile().FileName; }, beforeQuit};
  if (line.SilentMode) return macros::RunStartMacro(host, line.StartMacroFile, startMessages);
  macros::StartCommandServer(host);
  const int status = app.exec();
  // The socket and the instance lock are free before the windows close: a copy started right after a
  // QUIT serves requests and counts as the first one.
  if (macros::TCommandServer* server = macros::CommandServer()) server->Close();
  locks.clear();
  return status;
}

namespace {

// Holds back the busy cursor of the work done while it lives (the cursor service does nothing meanwhile).
class TCursorChangesHeld {
 public:
  TCursorChangesHeld() : services_(platform::CurrentServices()), saved_(std::move(services_.setCursor)) {
    services_.setCursor = [](platform::CursorShape) {};
  }
  ~TCursorChangesHeld() { services_.setCursor = std::move(saved_); }
  TCursorChangesHeld(const TCursorChangesHeld&) = delete;
  TCursorChangesHeld& operator=(const TCursorChangesHeld&) = delete;

 private:
  platform::Services& services_;
  std::function<void(platform::CursorShape)> saved_;
};

}  // namespace

std::unique_ptr<TQOR_D> StartMainWindow(const TCommandLine& line, const std::string& listFolder) {
  auto window = std::make_unique<TQOR_D>();
  window->InstallCalculationWindows();
  window->ProblemFile().ListFolder = listFolder;
  // A distributable program offers its own problems in the File menu, not the recent files.
  if (!DistributableMode) window->ProblemFile().LoadRecentFiles();
  if (line.SilentMode || line.HiddenMode) {
    window->showMinimized();
  } else {
    window->showMaximized();
  }
  TEquationForm& equations = *window->Equations();
  equations.Memo()->ResetEditor();
  if (!line.SilentMode) {
    equations.Show();
    equations.Frame()->showMaximized();
    equations.BringToFront();
    equations.Memo()->setFocus();
    equations.Memo()->SetSelection(0, 0);
  }
  // The user libraries of USERLIB and of the user-library folder, before the start problem opens.
  {
    // a distributable program loads them as an ordinary program does
    const bool distributable = DistributableMode;
    DistributableMode = false;
    Engine().LoadLibraries();
    DistributableMode = distributable;
  }
  // the textbook menus the scan found; the choice among several is offered where the start is shown
  if (TTextbookMenus* textbooks = TextbookMenusOf(*window))
    textbooks->LoadFoundAtStartup(!line.SilentMode && !line.HiddenMode);
  ProblemUnchanged = true;
  if (DistributableMode) {
    // The problem comes from the program's own file, whatever the command line names.
    StartDistributableProgram(*window, line.Variant, line.SilentMode || line.HiddenMode);
  } else if (!line.SilentMode && !line.FirstParameter.empty() && !line.HiddenMode) {
    window->ProblemFile().ReadaFile(line.FirstParameter);
  } else if (line.FirstParameter.empty() && !DistributableMode) {
    // Shift or Esc held at start keeps the start problem closed
    platform::Services& services = platform::CurrentServices();
    const bool held = services.keyDown &&
                      (services.keyDown(platform::Key::Shift) || services.keyDown(platform::Key::Escape));
    const fs::path hello = fs::path(ProgramFolder) / "HELLO.QOR";
    std::error_code ec;
    if (!held && fs::is_regular_file(hello, ec)) window->ProblemFile().ReadaFile(hello.string());
  }
  if (!ControlKeyHeld()) {
    ErrorNumber = 0;
    // The checks of the start run no external routine (one that never returns would keep the window
    // from showing).
    const TUserRoutinesHold held;
    // They run before the window is first drawn, and show no busy cursor: the cursor would be set and put
    // back before anything of the window is on the screen, and the first busy cursor reads its pictures
    // from the cursor theme, which costs more than the check of a short problem.
    const TCursorChangesHeld cursorHeld;
    window->ProblemFile().DiagramUpdate();
    if (!EquationsChecked) {
      // the start reports no equation error: the user sees them at Check or Solve
      const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);
      CheckEquationsIfChanged(commands::ProgramRunMode(), false);
      ErrorNumber = 0;
    }
    window->ProblemFile().FixNoUnitCheckInfo();
  }
  if (window->ActiveChildTag() == TagEquations) equations.Memo()->setFocus();
  equations.Memo()->document()->clearUndoRedoStacks();
  return window;
}

}  // namespace qor::shell
