#include "commands/command_server_lines.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include <QDir>
#include <QStandardPaths>

#include "commands/command_registry.h"
#include "commands/program_mode.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/macro_recording.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "files/solution_file.h"
#include "platform/services.h"

namespace qor::commands {

namespace {

bool g_playing = false;
// Set for the length of a request that found the problem with changes not saved.
bool g_foundUnsavedEdits = false;
// Set while a request of another program is carried out.
bool g_serving = false;

// The answer to a request: "Error" when the request ended with a failure, else "CalcsDone".
std::string AnswerOf(const TCommandOutcome& outcome) { return outcome.Ok ? CalcsDoneAnswer : ErrorAnswer; }

std::string Trim(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(start, end - start + 1);
}

// A request's text as a message can show it: characters that are no text (a zero byte, a control
// character) are shown as "?", and the text is cut to 120 characters.
std::string PrintableRequest(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (shown.size() >= 120) break;
    if (c == '\n' || c == '\r') continue;
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  }
  return shown;
}

// A request that is not carried out: its message goes to standard error, and it is answered "Error".
std::string RefusedRequest(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  return ErrorAnswer;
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

// A request has no person in front of it: no box is shown while it is carried out. A box's text goes
// to standard error, and an error's text stays the request's error, so that it is answered "Error".
class TServerSilence {
 public:
  TServerSilence()
      : silent_(TProgramModeScope::TFlag::Silent, true), run_([this](const platform::MessageBoxRequest& box, int) {
          std::fprintf(stderr, "%s\n", box.text.c_str());
          std::fflush(stderr);
          if (box.icon == platform::MessageIcon::Error && error_.empty()) error_ = box.text;
        }) {}
  // The outcome with the error of a box, when the command itself gave no message. A failure whose
  // message no box has told yet goes to standard error too: a request's messages are all told there.
  TCommandOutcome Kept(TCommandOutcome outcome) const {
    if (!error_.empty() && !outcome.HasMessage()) return TCommandOutcome::FailedText(error_);
    if (!outcome.Ok && !outcome.Message.empty() && outcome.Message != error_) {
      std::fprintf(stderr, "%s\n", outcome.Message.c_str());
      std::fflush(stderr);
    }
    return outcome;
  }

 private:
  TProgramModeScope silent_;
  platform::TSilentRun run_;
  std::string error_;
};

// The program's working folder: relative names of a request are taken there.
std::string WorkingFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

std::string Absolute(const std::string& file) {
  return file == "CLIPBOARD" ? file : std::filesystem::absolute(file).lexically_normal().string();
}

TCommandOutcome RunKind(TCommandServerHooks& hooks, TCommandKind kind, const std::string& file = {}) {
  TCommandRegistry& registry = hooks.Macro.Registry != nullptr ? *hooks.Macro.Registry : Commands();
  TCommandRequest request;
  request.Kind = kind;
  request.File = file;
  request.Silent = true;
  request.Server = ProgramMode().Server;
  if (registry.FindKind(kind) == nullptr)
    return TCommandOutcome::FailedText("No command runs " + std::string(MacroWordOf(kind)) + " here.");
  const TCommandOutcome outcome = registry.Run(request);
  if (!outcome.Ok && !outcome.HasMessage())
    return TCommandOutcome::FailedText(std::string(MacroWordOf(kind)) + " could not be carried out.");
  return outcome;
}

// [macro line]: one macro line with the server's flags; its relative names are taken in the working
// folder.
std::optional<std::string> RunServerMacroLine(const std::string& line, TCommandServerHooks& hooks) {
  TServerSilence silence;
  TFlag edits(g_foundUnsavedEdits, g_foundUnsavedEdits || !ProblemUnchanged);
  TFlag serving(g_serving, true);
  const TProgramModeScope active(TProgramModeScope::TFlag::Server, true);
  TMacroRun run = hooks.Macro;
  run.WindowRun = false;
  run.Quit = hooks.Quit;
  run.Flags.Silent = true;
  run.Flags.Server = true;
  if (run.Folder.empty()) run.Folder = WorkingFolder();
  run.State = {};
  TCommandOutcome outcome = silence.Kept(DoMacroCommand(line, run));
  // a message the command only logged (a save of a name too short to write ...) goes to standard error, as
  // a box's text does, and means the line did not do what it was asked, as for a PLAY
  for (const std::string& message : run.State.LoggedErrors) std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  if (outcome.Ok && !run.State.LoggedErrors.empty()) outcome = TCommandOutcome::FailedText(run.State.LoggedErrors.front());
  return AnswerOf(outcome);
}

// A PLAY or RUN of a file that is not there: told without a box (the hook writes to standard error) and
// answered "Error".
std::string MissingFileAnswer(const std::string& file, TCommandServerHooks& hooks) {
  // a name that is there but is no file (a folder, a device) is told as what it is
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  const std::string text = file.empty() || !std::filesystem::exists(status)
                               ? DiagnosticOf(msg::FileNotFound, file).Text
                               : IOReadErrorText(std::filesystem::is_directory(status) ? IoIsFolder : IoNotRegularFile, file);
  if (hooks.ShowError) {
    hooks.ShowError(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  return ErrorAnswer;
}

std::optional<std::string> RunPlay(const TCommandRequest& q, TCommandServerHooks& hooks) {
  TServerSilence silence;
  TFlag edits(g_foundUnsavedEdits, g_foundUnsavedEdits || !ProblemUnchanged);
  TFlag serving(g_serving, true);
  std::string found;
  if (q.File.empty() || !FindFileOnPath(q.File, &found)) return MissingFileAnswer(q.File, hooks);
  if (g_playing || MacroRunActive())
    return RefusedRequest("PLAY " + q.File + " was not carried out: a macro is running.");
  TFlag playing(g_playing, true);
  TMacroRun run = hooks.Macro;
  run.SourceName = q.File;
  run.Quit = hooks.Quit;
  run.Flags.Silent = true;
  run.Folder = std::filesystem::absolute(found).parent_path().string();
  const std::string logFolder = hooks.LogFolder.empty() ? run.Folder : hooks.LogFolder;
  const TMacroOutcome outcome = RunMacroFile(found, logFolder, run);
  // The answer is that of the program started with the macro file: a message a command only logged
  // before the run went on means the macro did not do all it was asked, as for a line that stopped it.
  if (MacroExitStatus(outcome) == 0) return AnswerOf(TCommandOutcome::Done());
  return AnswerOf(TCommandOutcome::FailedText(!outcome.Message.empty()       ? outcome.Message
                                              : !outcome.LoggedErrors.empty() ? outcome.LoggedErrors.front()
                                                                              : "The macro " + q.File + " did not run to its end."));
}

// The result files RUN requests of this copy wrote: a later RUN of the same problem writes its results
// there again, and no other file is written over.
std::set<std::string>& RunResultFiles() {
  static std::set<std::string> files;
  return files;
}

std::optional<std::string> RunProblem(const TCommandRequest& q, TCommandServerHooks& hooks) {
  std::string found;
  TServerSilence silence;
  if (q.File.empty() || !FindFileOnPath(q.File, &found)) return MissingFileAnswer(q.File, hooks);
  found = Absolute(found);
  // the open problem's changes that are not saved are never thrown away by a request
  if (!ProblemUnchanged) return AnswerOf(silence.Kept(RefusalToDiscardEdits(found)));
  const std::string upperName = UpperCase1252(found);
  const std::size_t qor = upperName.find(".QOR");
  const std::string textFile = (qor == std::string::npos ? found : found.substr(0, qor)) + ".TXT";
  // A file of that name that the run did not make (the problem's own text, a lookup file, the
  // problem itself when it is named .TXT) is never written over: the request is refused before it acts.
  std::error_code error;
  if ((std::filesystem::exists(textFile, error) || std::filesystem::is_symlink(textFile, error)) &&
      (textFile == found || !RunResultFiles().contains(textFile)))
    return AnswerOf(silence.Kept(TCommandOutcome::FailedWith(msg::NotWrittenFileName, textFile)));
  TFlag edits(g_foundUnsavedEdits, false);
  TFlag serving(g_serving, true);
  TCommandOutcome outcome = RunKind(hooks, TCommandKind::Open, found);
  if (outcome.Ok) outcome = RunKind(hooks, TCommandKind::Solve);
  if (!outcome.Ok) return AnswerOf(silence.Kept(outcome));
  SaveSolution(textFile, false, ProgramRunMode());
  RunResultFiles().insert(textFile);
  return AnswerOf(silence.Kept(PendingOutcome()));
}

std::optional<std::string> RunServerSolve(const TCommandRequest&, TCommandServerHooks& hooks) {
  TServerSilence silence;
  const TProgramModeScope active(TProgramModeScope::TFlag::Server, true);
  return AnswerOf(silence.Kept(RunKind(hooks, TCommandKind::Solve)));
}

std::optional<std::string> RunServerQuit(const TCommandRequest& q, TCommandServerHooks& hooks) {
  if (const TCommandOutcome refused = RequestQuitRefusal(q.File); !refused.Ok) {
    std::fprintf(stderr, "%s\n", refused.Message.c_str());
    std::fflush(stderr);
    return ErrorAnswer;
  }
  if (hooks.Quit) hooks.Quit();
  return std::nullopt;
}

// The server's words and their runs.
struct TServerWord {
  const char* Word;
  TCommandKind Kind;
  std::optional<std::string> (*Run)(const TCommandRequest&, TCommandServerHooks&);
};

constexpr TServerWord ServerWords[] = {
    {"PLAY", TCommandKind::PlayMacro, &RunPlay},
    {"RUN", TCommandKind::RunProblem, &RunProblem},
    {"SOLVE", TCommandKind::Solve, &RunServerSolve},
    {"QUIT", TCommandKind::Quit, &RunServerQuit},
};

}  // namespace

bool ServerRequestFoundUnsavedEdits() { return g_foundUnsavedEdits; }

bool ServingServerRequest() { return g_serving; }

TCommandOutcome RefusalToDiscardEdits(const std::string& replacement) {
  return TCommandOutcome::FailedWith(msg::NotTakenProblemShown, replacement);
}

TCommandOutcome RequestQuitRefusal(const std::string& afterQuit) {
  if (UpperCase1252(Trim(afterQuit)) == "/DISCARD") return TCommandOutcome::Done();
  if (ProblemUnchanged && !UnsavedMacroLines()) return TCommandOutcome::Done();
  return TCommandOutcome::FailedWith(msg::QUITNotCarriedOut);
}

TServerLine ParseServerLine(const std::string& text) {
  TServerLine parsed;
  // the request is taken whole: a name in it is never cut
  std::string request = text;
  while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) request.pop_back();
  const std::string leading = request.substr(std::min(request.size(), request.find_first_not_of(" \t")));
  const std::string upper = UpperCase1252(leading);
  if (!upper.empty() && upper.front() == '[') {
    // the first and the last character go; a last one that is not "]" leaves the request unclosed
    parsed.Known = parsed.Macro = true;
    const std::size_t last = leading.find_last_not_of(" \t");
    parsed.Unclosed = last == 0 || leading[last] != ']';
    parsed.Line = parsed.Unclosed ? leading.substr(1) : leading.substr(1, last - 1);
    return parsed;
  }
  const std::size_t blank = upper.find(' ');
  const std::string command = upper.substr(0, blank);
  for (const TServerWord& word : ServerWords) {
    if (command != word.Word) continue;
    parsed.Known = true;
    parsed.Request.Kind = word.Kind;
    parsed.Request.Silent = true;
    parsed.Request.Server = true;
    // the file keeps its own letter case: file names are case-sensitive here
    parsed.Request.File = blank == std::string::npos ? std::string() : Trim(leading.substr(blank + 1));
  }
  return parsed;
}

std::optional<std::string> CarryOutServerLine(const std::string& text, TCommandServerHooks& hooks) {
  const TServerLine parsed = ParseServerLine(text);
  ClearPendingError();
  // Every request that is not carried out is answered, with what is wrong on standard error: a request
  // of no known word (an empty line, zero bytes, text in another encoding), a macro request without its
  // line or without its closing "]".
  if (!parsed.Known) return RefusedRequest(DiagnosticOf(msg::UnrecognizedCommand, PrintableRequest(text)).Text);
  if (parsed.Macro && parsed.Unclosed)
    return RefusedRequest("A macro request is one macro line between [ and ]; the request has no closing ]: " +
                          PrintableRequest(text));
  if (parsed.Macro && Trim(parsed.Line).empty())
    return RefusedRequest("A macro request is one macro line between [ and ]; the request holds no line: " +
                          PrintableRequest(text));
  // A request that arrives while a calculation lets events run is refused, as a second Solve is: no line
  // changes (or reads half-made) what the calculation works on.
  if (CalculationRunning() && (parsed.Macro || parsed.Request.Kind != TCommandKind::Quit)) {
    const std::string what = parsed.Macro ? "[" + parsed.Line + "]"
                             : parsed.Request.Kind == TCommandKind::PlayMacro ? "PLAY " + parsed.Request.File
                             : parsed.Request.Kind == TCommandKind::RunProblem ? "RUN " + parsed.Request.File
                                                                               : std::string(MacroWordOf(parsed.Request.Kind));
    const std::string text = DiagnosticOf(msg::NotCarriedOutCalculation, what.substr(0, 120)).Text;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return ErrorAnswer;
  }
  if (parsed.Macro) return RunServerMacroLine(parsed.Line, hooks);
  for (const TServerWord& word : ServerWords)
    if (word.Kind == parsed.Request.Kind) return word.Run(parsed.Request, hooks);
  return std::nullopt;
}

std::string CommandServerSocketPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("QOR")).toStdString();
}

}  // namespace qor::commands
