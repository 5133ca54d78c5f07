#include "macros/macro_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>

#include "commands/program_mode.h"
#include "core/file_dialogs.h"
#include "commands/command_registry.h"
#include "commands/command_server_lines.h"
#include "commands/macro_interpreter.h"
#include "commands/request_commands.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "macros/command_server.h"
#include "macros/macro_window.h"
#include "macros/window_requests.h"
#include "window_kit/modal_dialog.h"

namespace qor::macros {

namespace fs = std::filesystem;

namespace {

QPointer<TMacroWindow> g_window;
QPointer<QMdiSubWindow> g_frame;
QPointer<TCommandServer> g_server;

commands::TMacroRun MacroRunOf(const TMacroHost& host) {
  commands::TMacroRun run;
  run.Registry = host.Registry;
  run.ProblemFileName = host.ProblemFileName;
  return run;
}

// The File menu's macro items (found while the window opens: no walk of the widgets while one of them
// is being destroyed).
std::vector<QPointer<QAction>> MacroItems(const TMacroHost& host) {
  std::vector<QPointer<QAction>> items;
  if (host.Area == nullptr || host.Area->window() == nullptr) return items;
  for (QAction* item : host.Area->window()->findChildren<QAction*>(QStringLiteral("File.MakeMacro")))
    items.emplace_back(item);
  return items;
}

// The File menu's macro item reads "Close Macro" while a macro is being recorded, and its own text
// otherwise.
void ShowMacroItemText(const std::vector<QPointer<QAction>>& items, const TMacroHost& host, bool recording) {
  const commands::TCommandRecord* record = host.Registry != nullptr ? host.Registry->Find("File.MakeMacro") : nullptr;
  const QString text = recording ? QString::fromStdString(MessageTextOf(msg::CloseMacro))
                                 : QString::fromStdString(record != nullptr ? record->Text : std::string());
  if (text.isEmpty()) return;
  for (const QPointer<QAction>& item : items)
    if (item != nullptr) item->setText(text);
}

}  // namespace

TMacroWindow* MacroWindow() { return g_window.data(); }

void ShowMacroWindow() {
  if (g_window == nullptr) return;
  QWidget* shown = g_frame != nullptr ? static_cast<QWidget*>(g_frame.data()) : g_window.data();
  if (g_frame != nullptr && g_frame->mdiArea() != nullptr) {
    QMdiSubWindow* active = g_frame->mdiArea()->activeSubWindow();
    // a maximised window would cover it
    if (active != nullptr && active != g_frame && active->isMaximized()) active->showNormal();
  }
  shown->show();
  shown->raise();
  if (g_frame != nullptr && g_frame->mdiArea() != nullptr) g_frame->mdiArea()->setActiveSubWindow(g_frame);
  g_window->Memo()->setFocus();
}
TCommandServer* CommandServer() { return g_server.data(); }

bool CloseMacroWindow() {
  if (g_window == nullptr) return true;
  if (!g_window->AskToSave()) return false;
  if (g_frame != nullptr)
    delete g_frame.data();  // with the window in it
  else
    delete g_window.data();
  RecordingMacro = false;
  return true;
}

TMacroWindow* OpenMacroWindow(const TMacroHost& host, std::string fileName) {
  if (!CloseMacroWindow()) return nullptr;
  if (fs::path(fileName).extension().empty()) fileName += ".qmf";
  const fs::path folder = fs::absolute(fileName).parent_path();
  AddSearchDirectory(folder.string());
  auto* macro = new TMacroWindow(fileName, *host.Registry);
  QMdiSubWindow* frame = host.Area->addSubWindow(macro);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  const QRect area = host.Area->contentsRect();
  frame->setGeometry(0, std::max(0, area.height() - 130), std::max(200, area.width() - 4), 130);
  frame->show();
  host.Area->setActiveSubWindow(frame);
  g_window = macro;
  g_frame = frame;
  const std::vector<QPointer<QAction>> items = MacroItems(host);
  ShowMacroItemText(items, host, true);
  // however the window goes (the File command, its close box), the item reads its own text again
  QObject::connect(macro, &QObject::destroyed, host.Area, [items, host] { ShowMacroItemText(items, host, false); });
  // the problem files a run of the window opens keep it in view
  macro->KeepInView = [] {
    if (g_frame == nullptr || g_frame->mdiArea() == nullptr) return;
    bool covered = !g_frame->isVisible();
    for (QMdiSubWindow* other : g_frame->mdiArea()->subWindowList())
      covered = covered || (other != g_frame && other->isVisible() && other->isMaximized());
    if (covered) ShowMacroWindow();
  };
  return macro;
}

void RegisterMacroCommands(commands::TCommandRegistry& registry, TMacroHost host) {
  host.Registry = &registry;
  commands::TCommandRecord record;
  record.Id = "File.MakeMacro";
  record.Menu = "&File";
  record.Group = "File.Program";
  record.Order = 20;
  record.Text = "Open or Create Macro File...";
  record.Trigger = [host] {
    if (g_window != nullptr) {
      CloseMacroWindow();
      return;
    }
    QFileDialog dialog(host.Area, QStringLiteral("Enter filename of new or existing macro file"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(QString::fromLocal8Bit(MacroDialogFolder()));
    dialog.setNameFilters({QStringLiteral("QOR Macro Files (*.qmf)"), QStringLiteral("Text Files (*.txt)"),
                           QStringLiteral("All Files (*)")});
    if (results::ShowModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    RememberDialogChoice(dialog.selectedFiles().front().toStdString());
    OpenMacroWindow(host, dialog.selectedFiles().front().toStdString());
  };
  registry.Register(std::move(record));
  // Windows > Macro Window brings the open macro window to the front
  commands::TCommandRecord item;
  item.Id = "Windows.MacroWindow";
  item.Menu = "&Windows";
  item.Group = "Windows.Messages";
  item.Order = 30;
  item.Text = "&Macro Window";
  item.Enabled = [] { return g_window != nullptr; };
  item.EnabledWhileMenuOpen = true;
  item.Trigger = [] { ShowMacroWindow(); };
  registry.Register(std::move(item));
  // the requests that macro lines and the command server run: the windows' own first
  RegisterWindowRequests(registry, host.Area);
  commands::RegisterRequestCommands(registry);
}

TCommandServer* ListenForRequests(const std::string& path) {
  if (g_server != nullptr) delete g_server.data();
  auto* server = new TCommandServer(nullptr);
  if (!server->Listen(path.empty() ? commands::CommandServerSocketPath() : path)) {
    delete server;
    return nullptr;
  }
  g_server = server;
  return server;
}

TCommandServer* StartCommandServer(const TMacroHost& host, const std::string& path) {
  commands::TCommandServerHooks hooks;
  hooks.Macro = MacroRunOf(host);
  hooks.Quit = [before = host.BeforeQuit] {
    if (before) before();
    QCoreApplication::exit(0);
  };
  // a request has nobody in front of it: its file that is not found is told on standard error
  hooks.ShowError = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  const std::string at = path.empty() ? commands::CommandServerSocketPath() : path;
  if (g_server != nullptr && !g_server->Serving() && g_server->Path() == at) {
    // the socket was made while the program started: its waiting requests are carried out now
    g_server->setParent(host.Area);
    g_server->Serve(std::move(hooks));
    return g_server.data();
  }
  if (g_server != nullptr) delete g_server.data();
  auto* server = new TCommandServer(std::move(hooks), host.Area);
  if (!server->Listen(at)) {
    // the socket cannot be made: this copy takes no requests
    delete server;
    return nullptr;
  }
  g_server = server;
  return server;
}

int RunStartMacro(const TMacroHost& host, const std::string& file,
                  const std::vector<std::pair<std::string, bool>>& startMessages) {
  // the program runs without a person from here to its end
  const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);
  commands::TMacroRun run = MacroRunOf(host);
  run.Flags.Silent = true;
  run.SourceName = file;
  run.Folder = fs::absolute(file).parent_path().string();
  run.StartMessages = startMessages;
  run.AfterLine = [] {
    QCoreApplication::processEvents();
    return true;
  };
  std::vector<std::string> lines;
  if (!commands::ReadMacroFile(file, lines)) {
    std::fprintf(stderr, "The macro file %s cannot be read.\n", file.c_str());
    return 1;
  }
  const commands::TMacroOutcome outcome =
      commands::RunMacroFile(file, fs::absolute(file).parent_path().string(), run);
  // Messages the run logged and went on after end it with a failure status too. Those of the start come
  // first; they were written to standard error as the start gave them.
  std::size_t fromStart = 0;
  for (const auto& message : startMessages) fromStart += message.second ? 1 : 0;
  for (std::size_t i = std::min(fromStart, outcome.LoggedErrors.size()); i < outcome.LoggedErrors.size(); ++i)
    std::fprintf(stderr, "%s: %s\n", file.c_str(), outcome.LoggedErrors[i].c_str());
  if (!outcome.Completed)
    std::fprintf(stderr, "%s (line %d): %s\n", file.c_str(), outcome.ErrorLine + 1, outcome.Message.c_str());
  return commands::MacroExitStatus(outcome);
}

}  // namespace qor::macros
