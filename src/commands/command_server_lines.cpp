#include "commands/command_server_lines.h"

#include <filesystem>

#include <QDir>
#include <QStandardPaths>

#include "commands/command_registry.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "files/solution_file.h"

namespace qor::commands {

namespace {

constexpr std::size_t MaxRequest = 255;
bool g_playing = false;

std::string Answer() { return HasError() ? ErrorAnswer : CalcsDoneAnswer; }

std::string Trim(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(start, end - start + 1);
}

// Restores a flag however the command ends.
class TFlag {
 public:
  TFlag(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TFlag() { flag_ = saved_; }
  TFlag(const TFlag&) = delete;
  TFlag& operator=(const TFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

bool RunKind(TCommandServerHooks& hooks, TCommandKind kind, const std::string& file = {}) {
  TCommandRegistry& registry = hooks.Macro.Registry != nullptr ? *hooks.Macro.Registry : Commands();
  TCommandRequest request;
  request.Kind = kind;
  request.File = file;
  request.Silent = true;
  if (registry.FindKind(kind) == nullptr) {
    ErrorNumber = msg::TextInMessageText;
    MessageText = "No command runs " + std::string(MacroWordOf(kind)) + " here.";
    return false;
  }
  const bool ran = registry.Run(request);
  if (!ran && NoError()) {
    ErrorNumber = msg::TextInMessageText;
    MessageText = std::string(MacroWordOf(kind)) + " could not be carried out.";
  }
  return ran;
}

}  // namespace

std::optional<std::string> CarryOutServerLine(const std::string& text, TCommandServerHooks& hooks) {
  std::string request = text.substr(0, MaxRequest);
  while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) request.pop_back();
  const std::string leading = request.substr(std::min(request.size(), request.find_first_not_of(" \t")));
  const std::string upper = UpperCase1252(leading);
  ErrorNumber = 0;
  if (!upper.empty() && upper.front() == '[') {
    // the first and the last character go, whatever the last one is
    const std::string line = leading.size() >= 2 ? leading.substr(1, leading.size() - 2) : std::string();
    TFlag silent(SilentMode, false);
    TFlag active(DDEActive, true);
    TMacroRun run = hooks.Macro;
    run.WindowRun = false;
    run.Quit = hooks.Quit;
    DoMacroCommand(line, run);
    return Answer();
  }
  const std::size_t blank = upper.find(' ');
  const std::string command = upper.substr(0, blank);
  // the file keeps its own letter case: file names are case-sensitive here
  const std::string argument = blank == std::string::npos ? std::string() : Trim(leading.substr(blank + 1));
  if (command == "PLAY") {
    TFlag silent(SilentMode, true);
    std::string found;
    if (argument.empty() || !FindFileOnPath(argument, &found)) {
      if (hooks.ShowError) hooks.ShowError(argument + " was not found");
      return std::nullopt;
    }
    if (g_playing || MacroRunActive()) return std::nullopt;
    TFlag playing(g_playing, true);
    TMacroRun run = hooks.Macro;
    run.SourceName = argument;
    run.Quit = hooks.Quit;
    const std::string logFolder =
        hooks.LogFolder.empty() ? std::filesystem::absolute(found).parent_path().string() : hooks.LogFolder;
    const TMacroOutcome outcome = RunMacroFile(found, logFolder, run);
    // A message a command only logged before the run went on means the macro did not do all it was asked:
    // the answer is "Error" as for a line that stopped the run.
    if (!outcome.Clean() && NoError()) {
      ErrorNumber = msg::TextInMessageText;
      MessageText = !outcome.Message.empty()       ? outcome.Message
                    : !outcome.LoggedErrors.empty() ? outcome.LoggedErrors.front()
                                                    : "The macro " + argument + " did not run to its end.";
    }
    return Answer();
  }
  if (command == "RUN") {
    std::string found;
    if (argument.empty() || !FindFileOnPath(argument, &found)) {
      SetError(msg::FileNotFound, argument);
      if (hooks.ShowError) hooks.ShowError(MessageTextOf(msg::FileNotFound));
      return std::nullopt;
    }
    if (!RunKind(hooks, TCommandKind::Open, found)) return Answer();
    TFlag silent(SilentMode, true);
    if (!RunKind(hooks, TCommandKind::Solve)) return Answer();
    const std::string upperName = UpperCase1252(found);
    const std::size_t qor = upperName.find(".QOR");
    const std::string textFile = (qor == std::string::npos ? found : found.substr(0, qor)) + ".TXT";
    SaveSolution(textFile, false);
    return Answer();
  }
  if (command == "SOLVE") {
    TFlag silent(SilentMode, true);
    TFlag active(DDEActive, true);
    RunKind(hooks, TCommandKind::Solve);
    return Answer();
  }
  if (command == "QUIT") {
    if (hooks.Quit) hooks.Quit();
    return std::nullopt;
  }
  return std::nullopt;
}

std::string CommandServerSocketPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("QOR")).toStdString();
}

}  // namespace qor::commands
