#include "commands/macro_interpreter.h"
#include "commands/program_mode.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include <QDateTime>
#include <QLocale>

#include "commands/command_registry.h"
#include "commands/command_requests.h"
#include "commands/server_requests.h"
#include "commands/macro_words.h"
#include "commands/request_commands.h"
#include "commands/word_macro_commands.h"
#include "core/macro_recording.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/problem_state.h"
#include "core/replace_file.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "platform/services.h"
#include "tables/table_model.h"

namespace qor::commands {

namespace {

// Bounds the substitution of a parameter whose text holds "%%" and a number again.
constexpr int MaxSubstitutions = 1000;

bool g_running = false;

std::string Upper(std::string text) { return UpperCase1252(std::move(text)); }

std::string LeftTrimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

std::string Trimmed(const std::string& text) {
  std::string result = LeftTrimmed(text);
  while (!result.empty() && (result.back() == ' ' || result.back() == '\t' || result.back() == '\r')) result.pop_back();
  return result;
}

std::string NextToken(std::string& rest) {
  std::string token;
  SplitFirstWord(rest, token);
  return token;
}

// A file a line names to read: a relative name is sought in the run's folder first, then as the search
// path finds it; the name found is absolute, so that the problem's caption and the recent files name it
// wherever the program's working folder is.
bool FindMacroFile(const TMacroRun& run, const std::string& name, std::string& found) {
  const std::filesystem::path written(NativePath(name));
  if (!run.Folder.empty() && !written.is_absolute() && Upper(name) != "CLIPBOARD") {
    const std::string inFolder = FindFileNoCase(run.Folder, name);
    std::error_code error;
    if (!inFolder.empty() && std::filesystem::is_regular_file(inFolder, error)) {
      found = std::filesystem::absolute(inFolder).lexically_normal().string();
      return true;
    }
  }
  if (!FindFileOnPath(name, &found)) return false;
  if (found != "CLIPBOARD") found = std::filesystem::absolute(found).lexically_normal().string();
  return true;
}

// A file a line names to write: a relative name is taken in the run's folder.
std::string MacroWriteTarget(const TMacroRun& run, const std::string& name) {
  const std::filesystem::path written(NativePath(name));
  if (run.Folder.empty() || name.empty() || written.is_absolute() || Upper(name) == "CLIPBOARD") return name;
  return (std::filesystem::path(run.Folder) / written).lexically_normal().string();
}

void LogLine(TMacroRun& run, const std::string& text) {
  if (run.Log != nullptr) *run.Log << text << '\n';
}

// A command's note that it did not do what the line asked, written to the log of a run that goes on.
void LogFailure(TMacroRun& run, const std::string& text) {
  LogLine(run, text);
  run.State.LoggedErrors.push_back(text);
}

// A message of a command: the line's failure in a window run, else a log line of its own. In a window run
// it is also left pending, where the plot commands look for it to stop the rest of their line.
void MacroLogError(TMacroRun& run, const std::string& message) {
  if (run.WindowRun) {
    run.State.Reported = TCommandOutcome::FailedText(message);
    RaiseDiagnostic(run.State.Reported.Diagnostic);
  } else {
    LogFailure(run, message);
  }
}

// The run's log as the commands see it.
class TRunLog final : public TCommandLog {
 public:
  explicit TRunLog(TMacroRun& run) : run_(run) {}
  void Line(const std::string& text) override { LogLine(run_, text); }
  void Error(const std::string& text) override { MacroLogError(run_, text); }
  bool WindowRun() const override { return run_.WindowRun; }
  std::string Folder() const override { return run_.Folder; }

 private:
  TMacroRun& run_;
};

// A failure told by its text (cut to the 255 characters of a message).
TCommandOutcome Message(const std::string& text) { return TCommandOutcome::FailedText(text.substr(0, 255)); }

TCommandOutcome NotBuilt(const std::string& command) {
  return Message("The macro command " + command + " is not built yet: the run stops here.");
}

TCommandRegistry& RegistryOf(TMacroRun& run) { return run.Registry != nullptr ? *run.Registry : Commands(); }

// The command that runs a kind: the run's registry first (the windows' commands), then the commands
// that need no window.
const TCommandRecord* CommandOf(TMacroRun& run, TCommandKind kind) {
  if (const TCommandRecord* record = RegistryOf(run).FindKind(kind)) return record;
  return MacroCommands().FindKind(kind);
}

// One line as the run received it: the line without its leading blanks in its own case, and the line
// upper-cased with them.
struct TLineForms {
  std::string Line;
  std::string Upper;
};

// Runs a request read from a line through its command; a line that cannot be read or a command that
// nothing runs here is an error naming the line.
TCommandOutcome RunParsed(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (!parsed.Parsed()) {
    if (parsed.Status == TParsedMacroLine::TStatus::Malformed && parsed.MessageId == msg::TextInMessageText)
      return Message(parsed.MessageParam + ": " + line);
    if (parsed.Status == TParsedMacroLine::TStatus::Malformed && parsed.MessageId != 0)
      return TCommandOutcome::FailedWith(parsed.MessageId, parsed.MessageParam);
    if (parsed.Status == TParsedMacroLine::TStatus::Malformed) return Message(parsed.Problem + ": " + line);
    return TCommandOutcome::FailedWith(msg::UnrecognizedCommand, line.substr(0, 120));
  }
  TCommandRequest& request = parsed.Request;
  const TCommandRecord* record = CommandOf(run, request.Kind);
  if (record == nullptr) return NotBuilt(std::string(MacroWordOf(request.Kind)) + " (no command runs it here)");
  // the run's flags, and the program's mode the run started in (a macro file named on the command line, a
  // command-server request, a hidden start; the Diagram input setting of the open problem)
  const TRunMode program = ProgramRunMode();
  request.Silent = run.Flags.Silent || program.Silent;
  request.Hidden = run.Flags.Hidden || program.Hidden;
  request.DiagramInput = run.Flags.DiagramInput && program.DiagramInput;
  request.Server = run.Flags.Server || program.Server;
  TRunLog log(run);
  request.Log = &log;
  run.State.Reported = {};
  TCommandOutcome outcome = record->Run(request);
  // New and a Merge at a place record their lines here, as the registry's own run does
  if (outcome.Ok && (request.Kind == TCommandKind::New || request.Kind == TCommandKind::Merge))
    if (const auto recorded = MacroLineOf(request)) RecordMacroLine(*recorded);
  // the command's own failure first, then a message it reported through the log of a window run
  if (outcome.HasMessage()) return outcome;
  if (!run.State.Reported.Ok) return run.State.Reported;
  if (!outcome.Ok) return Message("The macro command could not be carried out: " + line);
  return outcome;
}

// The items of a VARINFO or DEFVARINFO request as its log line shows them.
std::string VarInfoLogItems(const TCommandRequest& request) {
  std::string text;
  for (const TVarInfoItem& item : request.Items) {
    switch (item.Item) {
      case TVarInfoItem::TItem::Guess: text += "Guess=" + item.Text + "  "; break;
      case TVarInfoItem::TItem::Lower: text += "Lower=" + item.Text + "  "; break;
      case TVarInfoItem::TItem::Upper: text += "Upper=" + item.Text + "  "; break;
      case TVarInfoItem::TItem::Display: text += "Format=" + item.Text + "  "; break;
      case TVarInfoItem::TItem::Units: text += "Units=" + item.Text; break;
    }
  }
  return text;
}

// OPEN: the file is sought in the run's folder and on the search path; the request names it whole.
TCommandOutcome MacroOpen(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (parsed.Parsed()) {
    std::string found;
    if (!FindMacroFile(run, parsed.Request.File, found))
      return TCommandOutcome::FailedWith(msg::FileNotFound, parsed.Request.File);
    LogLine(run, "Opening " + parsed.Request.File);
    parsed.Request.File = found;
  }
  return RunParsed(run, std::move(parsed), line);
}

// VARINFO: a program unit that does not exist takes nothing, and the log says so.
TCommandOutcome MacroVarInfo(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (parsed.Parsed() && !parsed.Request.Unit.empty()) {
    const std::string wanted = Upper(parsed.Request.Unit);
    bool found = false;
    for (const auto& unit : ModuleList) found = found || (unit != nullptr && Upper(unit->Name) == wanted);
    if (!found) {
      LogFailure(run, "Program unit " + parsed.Request.Unit + " does not exist; nothing was set: " + line);
      return TCommandOutcome::Done();
    }
  }
  if (parsed.Parsed())
    LogLine(run, "Setting VarInfo for " + parsed.Request.Variable + ":" + VarInfoLogItems(parsed.Request));
  return RunParsed(run, std::move(parsed), line);
}

// LOADLIB and OPENLOOK: the file is sought on the search path first.
TCommandOutcome MacroFileRequest(TMacroRun& run, TParsedMacroLine parsed, const std::string& line,
                                 TMessageId missing, const std::string& logText) {
  if (parsed.Parsed()) {
    std::string found;
    if (!FindMacroFile(run, parsed.Request.File, found) || found == "CLIPBOARD")
      return TCommandOutcome::FailedWith(missing, parsed.Request.File);
    LogLine(run, logText + parsed.Request.File);
    parsed.Request.File = found;
  }
  return RunParsed(run, std::move(parsed), line);
}

// ALTERVAL: a variable that is not a column of the table writes the message and the line to the log,
// and the run goes on.
TCommandOutcome MacroAlterValues(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (TableForm(TableParametric) == nullptr) return TCommandOutcome::FailedWith(msg::ALTERVALMacroCommandCannot);
  if (parsed.Parsed()) {
    const TCommandRequest& q = parsed.Request;
    if (!TableOfRequestExists(TRequestTable::Parametric, q.Table))
      return TCommandOutcome::FailedWith(msg::ALTERVALMacroCommandCannot);
    if (!IsParametricTableColumn(q.Table, q.Variable)) {
      LogFailure(run, DiagnosticOf(msg::NotParametricTable, "Variable " + q.Variable).Text + " " + line);
      return TCommandOutcome::Done();
    }
    LogLine(run, "Altering values for " + q.Variable + "  " + q.LogText);
  }
  return RunParsed(run, std::move(parsed), line);
}

// A save line whose file name has 3 characters or fewer (or none) saves nothing. The macro window's
// line does nothing more; a run without a person logs it as a failure (the run goes on, and ends
// without success). True when the line saves nothing.
bool SaveNameTooShort(TMacroRun& run, const char* word, const std::string& file) {
  if (file.size() > 3) return false;
  if (!run.WindowRun)
    LogFailure(run, std::string(word) + (file.empty() ? std::string() : " " + file) +
                        ": nothing was saved (a file name of 3 characters or fewer saves nothing).");
  return true;
}

// SAVETABLE, SAVELOOK and SAVEARR: the log names the file as written, the request the file in the
// run's folder.
TCommandOutcome MacroSaveTable(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (parsed.Parsed()) {
    const TRequestTable kind = parsed.Request.TableKind;
    const char* word = kind == TRequestTable::Parametric ? "SAVETABLE"
                       : kind == TRequestTable::Lookup   ? "SAVELOOK"
                                                         : "SAVEARR";
    // A table name that is none of the window's tabs: the macro window saves the table shown, a run
    // without a person stops, as for SOLVETABLE, rather than report a save of another table.
    if (!run.WindowRun && kind != TRequestTable::Arrays && !parsed.Request.Table.empty() &&
        !TableOfRequestExists(kind, parsed.Request.Table))
      return TCommandOutcome::FailedWith(kind == TRequestTable::Parametric ? msg::ParametricTableNotExist
                                                                           : msg::LookupTableNotExist,
                                         parsed.Request.Table);
    if (SaveNameTooShort(run, word, parsed.Request.File)) return TCommandOutcome::Done();
    const char* what = parsed.Request.TableKind == TRequestTable::Parametric ? "Parametric"
                       : parsed.Request.TableKind == TRequestTable::Lookup   ? "Lookup"
                                                                             : "Arrays";
    LogLine(run, std::string("Saving ") + what + " Table to file " + parsed.Request.File);
    parsed.Request.File = MacroWriteTarget(run, parsed.Request.File);
  }
  return RunParsed(run, std::move(parsed), line);
}

// SOLVETABLE ['table'] [ROWS a..b]: the table's runs, after a log line that names the table and the runs.
// A table that is not there (no Parametric window, or a name that is none of its tabs) stops the run
// with a message that names it; only in the macro window does a name that is not a tab run nothing and
// raise no error.
TCommandOutcome MacroSolveTable(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (parsed.Parsed()) {
    const TTableForm* form = TableForm(TableParametric);
    const TCommandRequest& q = parsed.Request;
    if (form == nullptr)
      return q.Table.empty() ? TCommandOutcome::FailedWith(msg::TableExistUseCommand, "Parametric")
                             : TCommandOutcome::FailedWith(msg::ParametricTableNotExist, q.Table);
    std::int32_t tab = form->CurrentTable;
    if (!q.Table.empty()) {
      tab = 0;
      for (std::size_t i = 0; i < form->Tabs.size() && tab == 0; ++i)
        if (Upper(form->Tabs[i]) == Upper(q.Table)) tab = static_cast<std::int32_t>(i) + 1;
      if (tab == 0)
        return run.WindowRun ? TCommandOutcome::Done() : TCommandOutcome::FailedWith(msg::ParametricTableNotExist, q.Table);
    }
    const TTableRecord* record = form->Record(tab);
    const std::int32_t rows = record != nullptr ? record->Rows : TableRows[TableParametric];
    const std::string name = Upper(q.Table.empty() && record != nullptr ? record->Title : q.Table);
    const std::int32_t first = q.FirstRun > 0 ? q.FirstRun : 1;
    const std::int32_t last = q.FirstRun > 0 ? q.LastRun : rows;
    // Runs the table does not have: a run without a person stops with the first of them rather than
    // solve fewer runs than it asked for; the macro window keeps running the runs there are.
    if (!run.WindowRun)
      for (const std::int32_t asked : {first, last})
        if (asked < 1 || asked > rows)
          return TCommandOutcome::FailedWith(msg::RowOutsideRangeTable, std::to_string(asked), "Parametric");
    LogLine(run, "Solving Table '" + name + "'  Runs " + std::to_string(first) + ".." + std::to_string(last));
  }
  return RunParsed(run, std::move(parsed), line);
}

// MINIMIZE / MAXIMIZE: every variable must exist before the search runs.
TCommandOutcome MacroOptimize(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (parsed.Parsed()) {
    std::vector<std::string> names{parsed.Request.Objective};
    names.insert(names.end(), parsed.Request.Independents.begin(), parsed.Request.Independents.end());
    for (const std::string& name : names) {
      // the search's variables are the main program's
      if (MainModule == nullptr || LookupVariable(*MainModule, name) == 0)
        return TCommandOutcome::FailedWith(msg::VariableNotExist, name);
    }
    LogLine(run, line);
  }
  return RunParsed(run, std::move(parsed), line);
}

// Carries out the request of one line with the log lines of its command around it; nullopt when the
// line turns out to be no command here (a table command whose table window does not exist).
std::optional<TCommandOutcome> RunMacroRequest(TMacroRun& run, TParsedMacroLine parsed, const TLineForms& forms) {
  const std::string& line = forms.Line;
  TCommandRequest& q = parsed.Request;
  switch (q.Kind) {
    case TCommandKind::Open: return MacroOpen(run, std::move(parsed), line);
    case TCommandKind::Units:
      if (parsed.Parsed()) LogLine(run, "Setting the Unit Sytem to " + q.LogText);
      break;
    case TCommandKind::Quit:
      if (!run.WindowRun && (run.Flags.Server || ServingServerRequest())) {
        // another program's run never throws away changes not saved unless its line says so
        const std::string words = LeftTrimmed(forms.Line);
        if (TCommandOutcome refused = RequestQuitRefusal(words.size() > 4 ? words.substr(4) : std::string());
            !refused.Ok)
          return refused;
      }
      LogLine(run, "Quitting");
      if (!run.WindowRun) {
        if (run.Quit) run.Quit();
        run.State.QuitLine = true;  // ends the run without an error
      }
      return TCommandOutcome::Done();
    case TCommandKind::SolveTable: return MacroSolveTable(run, std::move(parsed), line);
    case TCommandKind::Solve:
      LogLine(run, "Solving " + (run.ProblemFileName ? run.ProblemFileName() : std::string()));
      break;
    case TCommandKind::SaveSolution:
      if (parsed.Parsed()) {
        if (SaveNameTooShort(run, "SAVESOL", q.File)) return TCommandOutcome::Done();
        LogLine(run, "Saving Solution Window to file " + q.File);
        q.File = MacroWriteTarget(run, q.File);
      }
      break;
    case TCommandKind::SaveTable:
      // SAVETABLE and SAVELOOK are taken only while their table window exists; a run without a person
      // says which table is missing rather than call the line unknown
      if (parsed.Parsed() && q.TableKind != TRequestTable::Arrays && !TableOfRequestExists(q.TableKind)) {
        if (run.WindowRun) return std::nullopt;
        const bool parametric = q.TableKind == TRequestTable::Parametric;
        if (q.Table.empty())
          return TCommandOutcome::FailedWith(msg::TableExistUseCommand, parametric ? "Parametric" : "Lookup");
        return TCommandOutcome::FailedWith(parametric ? msg::ParametricTableNotExist : msg::LookupTableNotExist,
                                           q.Table);
      }
      if (!parsed.Parsed()) {
        std::string rest = forms.Upper;
        const std::string first = NextToken(rest);
        if ((first.starts_with("SAVETABLE") && !TableOfRequestExists(TRequestTable::Parametric)) ||
            (first.starts_with("SAVELOOK") && !TableOfRequestExists(TRequestTable::Lookup)))
          return std::nullopt;
      }
      return MacroSaveTable(run, std::move(parsed), line);
    case TCommandKind::NewTable:
      if (parsed.Parsed())
        LogLine(run, "Creating Parametric Table '" + q.Table + "' with " + std::to_string(q.Rows) +
                         " rows and variables " + q.LogText);
      break;
    case TCommandKind::AlterValues: return MacroAlterValues(run, std::move(parsed), line);
    case TCommandKind::VarInfo: return MacroVarInfo(run, std::move(parsed), line);
    case TCommandKind::DefVarInfo:
      if (parsed.Parsed())
        LogLine(run, "Setting Default VarInfo for " + q.Variable + "  " + VarInfoLogItems(q));
      break;
    case TCommandKind::LoadLibrary:
      return MacroFileRequest(run, std::move(parsed), line, msg::NotLoadLibraryFile, "Loading library file ");
    case TCommandKind::Print: {
      // one log line: "Printing " and a piece for each window printed, however the command ends
      std::string printed;
      q.PrintLog = &printed;
      q.File = run.SourceName;
      TCommandOutcome outcome = RunParsed(run, std::move(parsed), line);
      LogLine(run, "Printing " + printed);
      return outcome;
    }
    case TCommandKind::Save:
      if (parsed.Parsed()) {
        LogLine(run, "Saving " + q.File);
        q.File = MacroWriteTarget(run, q.File);
      }
      break;
    case TCommandKind::Merge:
      LogLine(run, "Merging " + LeftTrimmed(line.substr(5)));
      // a relative name is sought in the run's folder first, as OPEN's is
      if (std::string found; parsed.Parsed() && FindMacroFile(run, q.File, found) && found != "CLIPBOARD") q.File = found;
      break;
    case TCommandKind::New: LogLine(run, "NEW"); break;
    case TCommandKind::UpdateGuesses: LogLine(run, "Updating guess values"); break;
    case TCommandKind::ResetGuesses: LogLine(run, "Reseting guess values"); break;
    case TCommandKind::StopCriteria:
      if (!parsed.Parsed()) return Message(parsed.Problem);
      break;
    case TCommandKind::NewLookup:
      if (parsed.Parsed())
        LogLine(run, "New Lookup Table '" + q.Table + "' with " + std::to_string(q.Rows) + " rows and " +
                         std::to_string(q.Columns) + " columns.");
      break;
    case TCommandKind::OpenLookup:
      return MacroFileRequest(run, std::move(parsed), line, msg::LookupTableFileName, "Opening Lookup File ");
    case TCommandKind::SetCell:
      // a cell of a table that does not exist: the table is named (after what the line itself lacks)
      if (parsed.Parsed() && !TableOfRequestExists(q.TableKind, q.Table))
        return TCommandOutcome::FailedWith(q.TableKind == TRequestTable::Parametric ? msg::ParametricTableNotExist
                                                                                     : msg::LookupTableNotExist,
                                           q.Table);
      if (TCommandOutcome outcome = RunParsed(run, std::move(parsed), line); !outcome.Ok) return outcome;
      LogLine(run, "");
      return TCommandOutcome::Done();
    case TCommandKind::Copy:
      // a table name that is none of the window's tabs: a run without a person stops, as SAVETABLE does,
      // rather than copy another table
      if (parsed.Parsed() && !run.WindowRun && (q.Target == "PARAMETRICTABLE" || q.Target == "LOOKUPTABLE") &&
          !q.Table.empty() && TableOfRequestExists(q.TableKind) && !TableOfRequestExists(q.TableKind, q.Table))
        return TCommandOutcome::FailedWith(q.TableKind == TRequestTable::Parametric ? msg::ParametricTableNotExist
                                                                                     : msg::LookupTableNotExist,
                                           q.Table);
      break;
    case TCommandKind::Show: LogLine(run, line); break;
    case TCommandKind::MinMax: return MacroOptimize(run, std::move(parsed), line);
    default: break;
  }
  return RunParsed(run, std::move(parsed), line);
}

}  // namespace

bool PrepareMacroLine(std::string& line, const std::vector<std::string>* parameters, std::string& problem) {
  if (line.find("//") != std::string::npos) {
    line = " ";
    return true;
  }
  if (parameters == nullptr) return true;
  for (int substitutions = 0;; ++substitutions) {
    const std::size_t at = line.find("%%");
    if (at == std::string::npos) return true;
    if (substitutions >= MaxSubstitutions) {
      problem = "The macro parameters replace each other without end: " + line.substr(0, 120);
      return false;
    }
    std::size_t end = at + 2;
    while (end < line.size() && line[end] != ' ' && line[end] != ArgumentSeparator) ++end;
    const std::string number = line.substr(at + 2, end - at - 2);
    const auto n = WholeNumber(number);
    if (!n) {
      problem = "The macro parameter number '" + number + "' is not a whole number: " + line.substr(0, 120);
      return false;
    }
    if (*n < 1 || *n > static_cast<std::int64_t>(parameters->size())) return true;
    line = line.substr(0, at) + (*parameters)[static_cast<std::size_t>(*n - 1)] + line.substr(end);
  }
}

TCommandOutcome DoMacroCommand(const std::string& received, TMacroRun& run, bool* taken) {
  // the commands still read what the steps they call leave pending: each line starts without one
  ClearPendingError();
  TLineForms forms;
  // the line is taken whole: a name in it is never cut
  forms.Line = Trimmed(received);
  forms.Upper = Upper(received);
  while (!forms.Upper.empty() && (forms.Upper.back() == '\r' || forms.Upper.back() == '\n')) forms.Upper.pop_back();
  TParsedMacroLine parsed = ParseMacroLine(received);
  // A line that arrives while a calculation lets events run (the macro window played meanwhile, a link's
  // macro) is refused as a second Solve is: it would change what the calculation works on.
  if (CalculationRunning() && parsed.Status != TParsedMacroLine::TStatus::Foreign && !forms.Line.empty()) {
    if (taken != nullptr) *taken = true;
    const TCommandOutcome refused = TCommandOutcome::FailedWith(msg::NotCarriedOutCalculation, forms.Line.substr(0, 120));
    RaiseDiagnostic(refused.Diagnostic);
    return refused;
  }
  std::optional<TCommandOutcome> outcome;
  if (parsed.Status != TParsedMacroLine::TStatus::Foreign) outcome = RunMacroRequest(run, std::move(parsed), forms);
  if (taken != nullptr) *taken = outcome.has_value();
  if (!outcome && !forms.Line.empty()) {
    // a file run logs the line and stops at it; the macro window shows the message as the line's
    outcome = TCommandOutcome::FailedWith(msg::UnrecognizedCommand, received.substr(0, 120));
    if (run.WindowRun)
      outcome = TCommandOutcome::FailedText(outcome->Message);
    else
      LogFailure(run, outcome->Message);
  }
  if (!outcome) return TCommandOutcome::Done();
  // the failure stays pending for the code that still reads the error state after a line
  if (outcome->HasMessage()) RaiseDiagnostic(outcome->Diagnostic);
  return *outcome;
}

TMacroOutcome RunMacroLines(const std::vector<std::string>& lines, TMacroRun& run) {
  TMacroOutcome outcome;
  if (g_running) {
    outcome.Completed = false;
    outcome.Message = "A macro is already running; " + run.SourceName + " was not started.";
    return outcome;
  }
  g_running = true;
  run.State = {};
  // A run without a person: the boxes its commands would show go to the log instead.
  std::optional<platform::TSilentRun> silent;
  if (!run.WindowRun) silent.emplace([&run](const platform::MessageBoxRequest& box, int answer) {
      if (box.icon == platform::MessageIcon::Error) {
        LogFailure(run, box.text);
        return;
      }
      const unsigned choices = box.buttons & ~static_cast<unsigned>(platform::ButtonHelp);
      if (choices == platform::ButtonOK) {
        LogLine(run, box.text);
        return;
      }
      const char* taken = answer == platform::ResultNo       ? "No"
                          : answer == platform::ResultCancel ? "Cancel"
                          : answer == platform::ResultYes    ? "Yes"
                                                             : "OK";
      LogLine(run, box.text + " (answered " + taken + ")");
    });
  ResetWordDocument();
  // A run that comes while a calculation lets events run (the macro window played meanwhile, a Diagram
  // link) has its lines refused; whatever error state they leave, the calculation's own stands again
  // afterwards, so that a refused line never ends or fails the calculation it was refused for.
  std::optional<TKeptErrorState> calculationsError;
  if (CalculationRunning()) calculationsError.emplace();
  const bool windowRunning = MacroWindowRunning;
  MacroWindowRunning = run.WindowRun;
  const auto now = [] {
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
  };
  LogLine(run, "Starting execution of " + run.SourceName + " at: " + now());
  for (const auto& [text, failure] : run.StartMessages) {
    if (failure)
      LogFailure(run, text);
    else
      LogLine(run, text);
  }
  if (run.Log != nullptr) run.Log->flush();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    run.State.Line = static_cast<int>(i);
    ClearPendingError();
    std::string line = lines[i];
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::string problem;
    TCommandOutcome done;
    if (!PrepareMacroLine(line, run.Parameters, problem)) {
      done = Message(problem);
      RaiseDiagnostic(done.Diagnostic);
    } else if (!line.empty() && line.front() == ';') {
      LogLine(run, line);
    } else {
      done = DoMacroCommand(line, run);
    }
    if (run.Log != nullptr) run.Log->flush();
    if (!done.Ok) {
      run.State.Failure = done;
      LogLine(run, "*** Error *** " + done.Message);
      outcome.Completed = false;
      outcome.ErrorLine = static_cast<int>(i);
      outcome.Message = done.Message;
      if (run.ShowError) run.ShowError(outcome.ErrorLine, outcome.Message);
      break;
    }
    if (run.State.QuitLine) {
      run.State.QuitLine = false;
      outcome.Quit = true;
      break;
    }
    if (run.AfterLine && !run.AfterLine()) {
      outcome.Completed = false;
      outcome.Stopped = true;
      outcome.ErrorLine = static_cast<int>(i);
      outcome.Message = "The macro was stopped after line " + std::to_string(i + 1) + ".";
      LogLine(run, outcome.Message);
      break;
    }
  }
  LogLine(run, "Stopping at: " + now());
  if (run.Log != nullptr) run.Log->flush();
  outcome.LoggedErrors = std::move(run.State.LoggedErrors);
  run.State.LoggedErrors.clear();
  MacroWindowRunning = run.WindowRun ? true : windowRunning;
  g_running = false;
  return outcome;
}

int MacroExitStatus(const TMacroOutcome& outcome) { return outcome.Clean() && !outcome.Stopped ? 0 : 1; }

int ReadMacroFileLines(const std::string& file, std::vector<std::string>& lines) {
  lines.clear();
  std::string data;
  if (const int code = ReadFileText(file, data); code != 0) return code;
  // every line whole, however long: a line is never run cut
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return 0;
}

std::string WriteMacroFile(const std::string& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const int code = WriteFileReplacing(file, text);
  return code == 0 ? std::string() : WriteFailureOf(code, file).Text;
}

bool ReadMacroFile(const std::string& file, std::vector<std::string>& lines) {
  return ReadMacroFileLines(file, lines) == 0;
}

TMacroOutcome RunMacroFile(const std::string& file, const std::string& logFolder, TMacroRun& run) {
  std::vector<std::string> lines;
  const int code = ReadMacroFileLines(file, lines);
  std::ofstream log;
  std::ostream* previous = run.Log;
  if (!logFolder.empty()) {
    log.open(std::filesystem::path(logFolder) / "QORMacro.log", std::ios::binary | std::ios::trunc);
    if (log) run.Log = &log;
  }
  if (run.SourceName.empty()) run.SourceName = file;
  run.WindowRun = false;
  // a macro that cannot be read runs nothing, and the run says why and ends without success
  if (code != 0) {
    lines.clear();
    const std::string why = IOReadErrorText(code, file);
    run.StartMessages.emplace_back(why, true);
  }
  TMacroOutcome outcome = RunMacroLines(lines, run);
  if (code != 0 && outcome.Message.empty()) {
    outcome.Completed = false;
    outcome.Message = IOReadErrorText(code, file);
  }
  run.Log = previous;
  return outcome;
}

bool MacroRunActive() { return g_running; }

}  // namespace qor::commands
