#include "macros/macro_commands.h"

#include <cstdio>
#include <filesystem>

#include <QCoreApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "commands/command_registry.h"
#include "commands/command_server_lines.h"
#include "commands/macro_interpreter.h"
#include "commands/request_commands.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/services.h"
#include "macros/command_server.h"
#include "macros/macro_window.h"
#include "macros/window_requests.h"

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

}  // namespace

TMacroWindow* MacroWindow() { return g_window.data(); }
TCommandServer* CommandServer() { return g_server.data(); }

void CloseMacroWindow() {
  if (g_window == nullptr) return;
  g_window->AskToSave();
  if (g_frame != nullptr)
    delete g_frame.data();  // with the window in it
  else
    delete g_window.data();
  RecordingMacro = false;
}

TMacroWindow* OpenMacroWindow(const TMacroHost& host, std::string fileName) {
  CloseMacroWindow();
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
  return macro;
}

void RegisterMacroCommands(commands::TCommandRegistry& registry, TMacroHost host) {
  host.Registry = &registry;
  commands::TCommandRecord record;
  record.Id = "File.MakeMacro";
  record.Menu = "&File";
  record.Text = "Open or Create Macro File...";
  record.Order = 60;
  record.Trigger = [host] {
    if (g_window != nullptr) {
      CloseMacroWindow();
      return;
    }
    QFileDialog dialog(host.Area, QStringLiteral("Enter filename of new or existing macro file"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QStringLiteral("QOR Macro Files (*.qmf)"), QStringLiteral("Text Files (*.txt)"),
                           QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenMacroWindow(host, dialog.selectedFiles().front().toStdString());
  };
  registry.Register(std::move(record));
  // the requests that macro lines and the command server run: the windows' own first
  RegisterWindowRequests(registry, host.Area);
  commands::RegisterRequestCommands(registry);
}

TCommandServer* StartCommandServer(const TMacroHost& host, const std::string& path) {
  if (g_server != nullptr) delete g_server.data();
  commands::TCommandServerHooks hooks;
  hooks.Macro = MacroRunOf(host);
  hooks.Quit = [] { QCoreApplication::exit(0); };
  hooks.ShowError = [](const std::string& text) { ShowMessageBox(text, MsgError, true); };
  auto* server = new TCommandServer(std::move(hooks), host.Area);
  if (!server->Listen(path.empty() ? commands::CommandServerSocketPath() : path)) {
    // the socket cannot be made: this copy takes no requests
    delete server;
    return nullptr;
  }
  g_server = server;
  return server;
}

int RunStartMacro(const TMacroHost& host, const std::string& file) {
  SilentMode = true;
  commands::TMacroRun run = MacroRunOf(host);
  run.SourceName = file;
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
  // Messages the run logged and went on after end it with a failure status too.
  for (const std::string& message : outcome.LoggedErrors) std::fprintf(stderr, "%s: %s\n", file.c_str(), message.c_str());
  if (!outcome.Completed) {
    std::fprintf(stderr, "%s (line %d): %s\n", file.c_str(), outcome.ErrorLine + 1, outcome.Message.c_str());
    return 1;
  }
  return outcome.LoggedErrors.empty() ? 0 : 1;
}

}  // namespace qor::macros
