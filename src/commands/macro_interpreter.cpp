#include "commands/macro_interpreter.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include <QDateTime>
#include <QLocale>

#include "commands/command_registry.h"
#include "commands/command_requests.h"
#include "commands/plot_macro_commands.h"
#include "commands/request_commands.h"
#include "commands/word_macro_commands.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "files/solution_file.h"
#include "platform/services.h"
#include "tables/table_model.h"

namespace qor::commands {

namespace {

constexpr std::size_t MaxMacroLine = 255;
// Bounds the substitution of a parameter whose text holds "%%" and a number again.
constexpr int MaxSubstitutions = 1000;

bool g_running = false;
// A QUIT line ended a file run.
bool g_quitLine = false;
// The messages a file run wrote to its log and went on after (its outcome carries them).
std::vector<std::string> g_loggedErrors;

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
  SplitFirstToken(rest, token);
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

// A message of a command: the run's error in a window run, else a log line of its own.
void MacroLogError(TMacroRun& run, const std::string& message) {
  if (run.WindowRun) {
    ErrorNumber = msg::TextInMessageText;
    MessageText = message;
  } else {
    LogLine(run, message);
    g_loggedErrors.push_back(message);
  }
}

// A command's note that it did not do what the line asked, written to the log of a run that goes on.
void LogFailure(TMacroRun& run, const std::string& text) {
  LogLine(run, text);
  g_loggedErrors.push_back(text);
}

void SetMessage(const std::string& text) {
  ErrorNumber = msg::TextInMessageText;
  MessageText = text.substr(0, 255);
}

void NotBuilt(const std::string& command) {
  SetMessage("The macro command " + command + " is not built yet: the run stops here.");
}

// How the plot commands write to this run's log.
TPlotMacroLog PlotLog(TMacroRun& run) {
  return {run.WindowRun, [&run](const std::string& text) { LogLine(run, text); },
          [&run](const std::string& text) { MacroLogError(run, text); }};
}

TCommandRegistry& RegistryOf(TMacroRun& run) { return run.Registry != nullptr ? *run.Registry : Commands(); }

// Runs a request read from a line through the registry; a line that cannot be read or a command that
// nothing runs here is an error naming the line.
void RunParsed(TMacroRun& run, TParsedMacroLine parsed, const std::string& line) {
  if (!parsed.Parsed()) {
    if (parsed.Status == TParsedMacroLine::TStatus::Malformed && parsed.MessageId == msg::TextInMessageText)
      SetMessage(parsed.MessageParam + ": " + line);
    else if (parsed.Status == TParsedMacroLine::TStatus::Malformed && parsed.MessageId != 0)
      SetError(parsed.MessageId, parsed.MessageParam);
    else if (parsed.Status == TParsedMacroLine::TStatus::Malformed)
      SetMessage(parsed.Problem + ": " + line);
    else
      SetError(msg::UnrecognizedCommand, line.substr(0, 120));
    return;
  }
  TCommandRegistry& registry = RegistryOf(run);
  if (registry.FindKind(parsed.Request.Kind) == nullptr) {
    NotBuilt(std::string(MacroWordOf(parsed.Request.Kind)) + " (no command runs it here)");
    return;
  }
  parsed.Request.Silent = SilentMode;
  const bool ran = registry.Run(parsed.Request);
  if (!ran && NoError()) SetMessage("The macro command could not be carried out: " + line);
}

void RunRequest(TMacroRun& run, const std::string& line) { RunParsed(run, ParseMacroLine(line), line); }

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

// VARINFO: a program unit that does not exist takes nothing, and the log says so.
void MacroVarInfo(TMacroRun& run, const std::string& line) {
  TParsedMacroLine parsed = ParseVarInfoLine(line);
  if (parsed.Parsed() && !parsed.Request.Unit.empty()) {
    const std::string wanted = Upper(parsed.Request.Unit);
    bool found = false;
    for (const auto& unit : ModuleList) found = found || (unit != nullptr && Upper(unit->Name) == wanted);
    if (!found) {
      LogFailure(run, "Program unit " + parsed.Request.Unit + " does not exist; nothing was set: " + line);
      return;
    }
  }
  if (parsed.Parsed())
    LogLine(run, "Setting VarInfo for " + parsed.Request.Variable + ":" + VarInfoLogItems(parsed.Request));
  RunParsed(run, std::move(parsed), line);
}

void MacroDefVarInfo(TMacroRun& run, const std::string& line) {
  TParsedMacroLine parsed = ParseDefVarInfoLine(line);
  if (parsed.Parsed())
    LogLine(run, "Setting Default VarInfo for " + parsed.Request.Variable + "  " + VarInfoLogItems(parsed.Request));
  RunParsed(run, std::move(parsed), line);
}

// LOADLIB and OPENLOOK: the file is sought on the search path first.
void MacroFileRequest(TMacroRun& run, TParsedMacroLine parsed, const std::string& line, TMessageId missing,
                      const std::string& logText) {
  if (parsed.Parsed()) {
    std::string found;
    if (!FindMacroFile(run, parsed.Request.File, found) || found == "CLIPBOARD") {
      SetError(missing, parsed.Request.File);
      return;
    }
    LogLine(run, logText + parsed.Request.File);
    parsed.Request.File = found;
  }
  RunParsed(run, std::move(parsed), line);
}

void MacroNewTable(TMacroRun& run, const std::string& line) {
  TParsedMacroLine parsed = ParseNewTableLine(line);
  if (parsed.Parsed())
    LogLine(run, "Creating Parametric Table '" + parsed.Request.Table + "' with " +
                     std::to_string(parsed.Request.Rows) + " rows and variables " + parsed.Request.LogText);
  RunParsed(run, std::move(parsed), line);
}

// ALTERVAL: a variable that is not a column of the table writes the message and the line to the log,
// and the run goes on.
void MacroAlterValues(TMacroRun& run, const std::string& line) {
  if (TableForm(TableParametric) == nullptr) {
    SetError(msg::ALTERVALMacroCommandCannot);
    return;
  }
  TParsedMacroLine parsed = ParseAlterValuesLine(line);
  if (parsed.Parsed()) {
    const TCommandRequest& q = parsed.Request;
    if (!TableOfRequestExists(TRequestTable::Parametric, q.Table)) {
      SetError(msg::ALTERVALMacroCommandCannot);
      return;
    }
    if (!IsParametricTableColumn(q.Table, q.Variable)) {
      MessageParams[1] = "Variable " + q.Variable;
      LogFailure(run, MessageTextOf(msg::NotParametricTable) + " " + line);
      ErrorNumber = 0;
      return;
    }
    LogLine(run, "Altering values for " + q.Variable + "  " + q.LogText);
  }
  RunParsed(run, std::move(parsed), line);
}

void MacroNewLookup(TMacroRun& run, const std::string& line) {
  TParsedMacroLine parsed = ParseNewLookupLine(line);
  if (parsed.Parsed())
    LogLine(run, "New Lookup Table '" + parsed.Request.Table + "' with " + std::to_string(parsed.Request.Rows) +
                     " rows and " + std::to_string(parsed.Request.Columns) + " columns.");
  RunParsed(run, std::move(parsed), line);
}

void MacroSaveTable(TMacroRun& run, const std::string& line) {
  TParsedMacroLine parsed = ParseSaveTableLine(line);
  if (parsed.Parsed()) {
    const char* what = parsed.Request.TableKind == TRequestTable::Parametric ? "Parametric"
                       : parsed.Request.TableKind == TRequestTable::Lookup   ? "Lookup"
                                                                             : "Arrays";
    LogLine(run, std::string("Saving ") + what + " Table to file " + parsed.Request.File);
    parsed.Request.File = MacroWriteTarget(run, parsed.Request.File);
  }
  RunParsed(run, std::move(parsed), line);
}

// SOLVETABLE ['table'] [ROWS a..b]: the table's runs, after a log line that names the table and the runs.
// Without the Parametric window the line stops the run; a table name that is not one of its tabs runs
// nothing and raises no error.
void MacroSolveTable(TMacroRun& run, const std::string& line) {
  TParsedMacroLine parsed = ParseMacroLine(line);
  if (parsed.Parsed()) {
    const TTableForm* form = TableForm(TableParametric);
    if (form == nullptr) {
      SetError(msg::ALTERVALMacroCommandCannot);
      return;
    }
    const TCommandRequest& q = parsed.Request;
    std::int32_t tab = form->CurrentTable;
    if (!q.Table.empty()) {
      tab = 0;
      for (std::size_t i = 0; i < form->Tabs.size() && tab == 0; ++i)
        if (Upper(form->Tabs[i]) == Upper(q.Table)) tab = static_cast<std::int32_t>(i) + 1;
      if (tab == 0) return;
    }
    const TTableRecord* record = form->Record(tab);
    const std::int32_t rows = record != nullptr ? record->Rows : TableRows[TableParametric];
    const std::string name = Upper(q.Table.empty() && record != nullptr ? record->Title : q.Table);
    const std::int32_t first = q.FirstRun > 0 ? q.FirstRun : 1;
    const std::int32_t last = q.FirstRun > 0 ? q.LastRun : rows;
    LogLine(run, "Solving Table '" + name + "'  Runs " + std::to_string(first) + ".." + std::to_string(last));
  }
  RunParsed(run, std::move(parsed), line);
}

// UNITS keyword ...: the unit system's fields, later keywords overriding earlier ones.
void MacroSetUnits(TMacroRun& run, const std::string& line) {
  std::string rest = Upper(line.substr(5));
  LogLine(run, "Setting the Unit Sytem to " + line.substr(5));
  static const char* const keywords[] = {"C", "F", "K", "R", "KPA", "PSIA", "BAR", "ATM",
                                         "MASS", "MOLAR", "RAD", "DEG", "PA", "MPA", "J", "KJ"};
  for (std::string token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
    int index = 0;
    for (int i = 0; i < 16; ++i)
      if (token == keywords[i]) index = i + 1;
    TUnitSettings& u = UnitSettings;
    switch (index) {
      case 1: u.UnitSystem = 0; u.TemperatureUnit = 0; break;
      case 2: u.UnitSystem = 1; u.TemperatureUnit = 0; break;
      case 3: u.UnitSystem = 0; u.TemperatureUnit = 1; break;
      case 4: u.UnitSystem = 1; u.TemperatureUnit = 1; break;
      case 5: u.UnitSystem = 0; u.PressureUnit = 0; break;
      case 6: u.UnitSystem = 1; u.PressureUnit = 0; break;
      case 7: u.UnitSystem = 0; u.PressureUnit = 1; break;
      case 8: u.UnitSystem = 1; u.PressureUnit = 1; break;
      case 9: u.MolarUnits = 0; break;
      case 10: u.MolarUnits = 1; break;
      case 11: u.AngleUnit = 1; break;
      case 12: u.AngleUnit = 0; break;
      case 13: u.UnitSystem = 0; u.PressureUnit = 2; break;
      case 14: u.UnitSystem = 0; u.PressureUnit = 3; break;
      case 15: u.UnitSystem = 0; u.EnergyUnit = 0; break;
      case 16: u.UnitSystem = 0; u.EnergyUnit = 1; break;
      default: break;  // not a unit word: skipped
    }
  }
}

// STOPCRIT [IT n] [TIME n] [RES x] [VAR x]: read whole before anything is set.
void MacroStopCriteria(const std::string& upper) {
  std::string rest = upper;
  NextToken(rest);
  TStopCriteria criteria = StopCriteria;
  for (std::string token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
    if (token == "IT" || token == "TIME") {
      const std::string value = NextToken(rest);
      const auto number = WholeNumber(value);
      if (!number || *number < 0 || *number > INT32_MAX) {
        SetMessage("STOPCRIT " + token + " needs a whole number, not '" + value + "': " + upper);
        return;
      }
      (token == "IT" ? criteria.MaxIterations : criteria.MaxElapsedTime) = static_cast<std::int32_t>(*number);
    } else if (token == "RES" || token == "VAR") {
      const std::string value = NextToken(rest);
      Extended number = 0;
      if (!StrToRealOK(value, number)) {
        SetMessage("STOPCRIT " + token + " needs a number, not '" + value + "': " + upper);
        return;
      }
      (token == "RES" ? criteria.MaxResidual : criteria.MaxChange) = number;
    }
  }
  StopCriteria = criteria;
}

// SAVESOL file [/APPEND]; a name of three characters or fewer saves nothing.
void MacroSaveSolution(TMacroRun& run, const std::string& line) {
  std::string rest = line;
  NextToken(rest);
  const std::string written = NextToken(rest);
  const std::optional<std::string> unquoted = MacroFileName(written);
  if (!unquoted) {
    SetError(msg::UnmatchedQuoteMarks, written);
    return;
  }
  const std::string& file = *unquoted;
  if (file.size() <= 3) return;
  const bool append = Upper(rest).find("APPEND") != std::string::npos;
  LogLine(run, "Saving Solution Window to file " + file);
  SaveSolution(MacroWriteTarget(run, file), append);
}

// MINIMIZE / MAXIMIZE: every variable must exist before the search runs.
void MacroOptimize(TMacroRun& run, const std::string& line) {
  const TParsedMacroLine parsed = ParseMacroLine(line);
  if (parsed.Parsed()) {
    std::vector<std::string> names{parsed.Request.Objective};
    names.insert(names.end(), parsed.Request.Independents.begin(), parsed.Request.Independents.end());
    for (const std::string& name : names) {
      // the search's variables are the main program's
      if (MainModule == nullptr || LookupVariable(*MainModule, name) == 0) {
        SetError(msg::VariableNotExist, name);
        return;
      }
    }
    LogLine(run, line);
  }
  RunRequest(run, line);
}

}  // namespace

bool PrepareMacroLine(std::string& line, const std::vector<std::string>* parameters, std::string& problem) {
  if (line.size() > MaxMacroLine) line.resize(MaxMacroLine);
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
    if (line.size() > MaxMacroLine) line.resize(MaxMacroLine);
  }
}

bool DoMacroCommand(const std::string& received, TMacroRun& run) {
  ErrorNumber = 0;
  std::string upperLine = Upper(received.substr(0, MaxMacroLine));
  while (!upperLine.empty() && (upperLine.back() == '\r' || upperLine.back() == '\n')) upperLine.pop_back();
  const std::string line = Trimmed(received.substr(0, MaxMacroLine));
  std::string rest = upperLine;
  const std::string first = NextToken(rest);
  const auto starts = [&](const char* word) { return upperLine.starts_with(word); };
  const auto firstBegins = [&](const char* word) { return first.starts_with(word); };

  if (starts("OPEN ")) {
    const std::string written = Trimmed(line.substr(4));
    const std::optional<std::string> unquoted = MacroFileName(written);
    if (!unquoted) {
      SetError(msg::UnmatchedQuoteMarks, written);
      return true;
    }
    const std::string& file = *unquoted;
    std::string found;
    if (!FindMacroFile(run, file, found)) {
      SetError(msg::FileNotFound, file);
      return true;
    }
    LogLine(run, "Opening " + file);
    RunRequest(run, "OPEN " + found);
    return true;
  }
  if (starts("UNITS")) {
    MacroSetUnits(run, line);
    return true;
  }
  if (starts("QUIT")) {
    LogLine(run, "Quitting");
    if (!run.WindowRun) {
      if (run.Quit) run.Quit();
      g_quitLine = true;  // ends the run without an error
    }
    return true;
  }
  if (firstBegins("SOLVETABLE")) {
    MacroSolveTable(run, line);
    return true;
  }
  if (starts("SOLVE")) {
    LogLine(run, "Solving " + (run.ProblemFileName ? run.ProblemFileName() : std::string()));
    RunRequest(run, "SOLVE");
    return true;
  }
  if (firstBegins("SAVESOL")) {
    MacroSaveSolution(run, line);
    return true;
  }
  // SAVETABLE and SAVELOOK are taken only while their table window exists
  if ((firstBegins("SAVETABLE") && TableOfRequestExists(TRequestTable::Parametric)) ||
      (firstBegins("SAVELOOK") && TableOfRequestExists(TRequestTable::Lookup)) || firstBegins("SAVEARR")) {
    MacroSaveTable(run, line);
    return true;
  }
  if (Upper(line).starts_with("NEWTABLE")) {
    MacroNewTable(run, line);
    return true;
  }
  if (firstBegins("ALTERVAL")) {
    MacroAlterValues(run, line);
    return true;
  }
  if (Upper(line).starts_with("VAR")) {
    MacroVarInfo(run, line);
    return true;
  }
  if (Upper(line).starts_with("DEFVARINFO")) {
    MacroDefVarInfo(run, line);
    return true;
  }
  if (first.find("LOADLIB") != std::string::npos) {
    MacroFileRequest(run, ParseLoadLibraryLine(line), line, msg::NotLoadLibraryFile, "Loading library file ");
    return true;
  }
  if (first == "PRINT") {
    // one log line: "Printing " and a piece for each window printed, however the command ends
    TParsedMacroLine parsed = ParseMacroLine(line);
    std::string printed;
    parsed.Request.PrintLog = &printed;
    parsed.Request.File = run.SourceName;
    RunParsed(run, std::move(parsed), line);
    LogLine(run, "Printing " + printed);
    return true;
  }
  if (first == "SAVE") {
    TParsedMacroLine parsed = ParseMacroLine(line);
    if (parsed.Parsed()) {
      LogLine(run, "Saving " + parsed.Request.File);
      parsed.Request.File = MacroWriteTarget(run, parsed.Request.File);
    }
    RunParsed(run, std::move(parsed), line);
    return true;
  }
  if (first == "MERGE") {
    LogLine(run, "Merging " + LeftTrimmed(line.substr(5)));
    RunRequest(run, line);
    return true;
  }
  if (first == "PASTE") {
    RunRequest(run, line);
    return true;
  }
  if (Trimmed(upperLine) == "NEW" && upperLine == "NEW") {
    LogLine(run, "NEW");
    RunRequest(run, line);
    return true;
  }
  if (starts("UPDATEGUESS")) {
    LogLine(run, "Updating guess values");
    UpdateGuesses(-1);
    return true;
  }
  if (starts("RESETGUESS")) {
    LogLine(run, "Reseting guess values");
    RunRequest(run, line);
    return true;
  }
  if (first == "PRINTSETUP") {
    RunRequest(run, line);
    return true;
  }
  if (first == "STOPCRIT") {
    MacroStopCriteria(upperLine);
    return true;
  }
  if (firstBegins("NEWLOOK")) {
    MacroNewLookup(run, line);
    return true;
  }
  if (firstBegins("OPENLOOK")) {
    MacroFileRequest(run, ParseOpenLookupLine(line), line, msg::LookupTableFileName, "Opening Lookup File ");
    return true;
  }
  if (first == "NEWPLOT" || first == "NEWXYPLOT" || first == "OVERLAYPLOT") {
    MacroNewPlot(upperLine, PlotLog(run));
    return true;
  }
  if (first.find("MODIFYAX") != std::string::npos) {
    MacroModifyAxis(upperLine, PlotLog(run));
    return true;
  }
  if (first == "MODIFYPLOT") {
    MacroModifyPlot(upperLine, PlotLog(run));
    return true;
  }
  if (starts("PROPPLOT")) {
    MacroPropertyPlot(upperLine, PlotLog(run));
    return true;
  }
  if (upperLine.find("DELETEPLOT") != std::string::npos) {
    MacroDeletePlot(upperLine, PlotLog(run));
    return true;
  }
  if (firstBegins("PARAMETRIC[") || firstBegins("LOOKUP[")) {
    // a line whose table, row or column cannot be read is not taken
    TParsedMacroLine parsed = ParseSetCellLine(line);
    if (parsed.Parsed() && TableOfRequestExists(parsed.Request.TableKind, parsed.Request.Table)) {
      RunParsed(run, std::move(parsed), line);
      if (NoError()) LogLine(run, "");
      return true;
    }
  }
  if (starts("COPY ")) {
    RunRequest(run, line);
    return true;
  }
  if (first == "SHOW") {
    LogLine(run, line);
    RunRequest(run, line);
    return true;
  }
  if (starts("WORD")) {
    MacroWord(line, {[&run](const std::string& text) { LogLine(run, text); },
                     [&run](const std::string& text) { MacroLogError(run, text); }});
    return true;
  }
  if (first == "MINIMIZE" || first == "MAXIMIZE") {
    MacroOptimize(run, line);
    return true;
  }
  if (first == "CHECK") {
    RunRequest(run, line);
    return true;
  }
  if (!line.empty()) {
    SetError(msg::UnrecognizedCommand, received.substr(0, 120));
    MacroLogError(run, MessageTextOf(msg::UnrecognizedCommand));
  }
  return false;
}

TMacroOutcome RunMacroLines(const std::vector<std::string>& lines, TMacroRun& run) {
  TMacroOutcome outcome;
  if (g_running) {
    outcome.Completed = false;
    outcome.Message = "A macro is already running; " + run.SourceName + " was not started.";
    return outcome;
  }
  g_running = true;
  g_loggedErrors.clear();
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
  const bool windowRunning = MacroWindowRunning;
  MacroWindowRunning = run.WindowRun;
  const auto now = [] {
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
  };
  LogLine(run, "Starting execution of " + run.SourceName + " at: " + now());
  if (run.Log != nullptr) run.Log->flush();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ErrorNumber = 0;
    std::string line = lines[i];
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::string problem;
    if (!PrepareMacroLine(line, run.Parameters, problem)) {
      SetMessage(problem);
    } else if (!line.empty() && line.front() == ';') {
      LogLine(run, line);
    } else {
      DoMacroCommand(line, run);
    }
    if (run.Log != nullptr) run.Log->flush();
    if (ErrorNumber >= 1) {
      if (ErrorNumber != msg::TextInMessageText) GetMessageText(0, ErrorNumber, MessageText);
      LogLine(run, "*** Error *** " + MessageText);
      outcome.Completed = false;
      outcome.ErrorLine = static_cast<int>(i);
      outcome.Message = MessageText;
      if (run.ShowError) run.ShowError(outcome.ErrorLine, outcome.Message);
      break;
    }
    if (g_quitLine) {
      g_quitLine = false;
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
  outcome.LoggedErrors = std::move(g_loggedErrors);
  g_loggedErrors.clear();
  MacroWindowRunning = run.WindowRun ? true : windowRunning;
  g_running = false;
  return outcome;
}

int MacroExitStatus(const TMacroOutcome& outcome) { return outcome.Clean() && !outcome.Stopped ? 0 : 1; }

bool ReadMacroFile(const std::string& file, std::vector<std::string>& lines) {
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  if (!in) return false;
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > MaxMacroLine) line.resize(MaxMacroLine);
    lines.push_back(line);
  }
  return true;
}

TMacroOutcome RunMacroFile(const std::string& file, const std::string& logFolder, TMacroRun& run) {
  std::vector<std::string> lines;
  if (!ReadMacroFile(file, lines)) lines.clear();
  std::ofstream log;
  std::ostream* previous = run.Log;
  if (!logFolder.empty()) {
    log.open(std::filesystem::path(logFolder) / "QORMacro.log", std::ios::binary | std::ios::trunc);
    if (log) run.Log = &log;
  }
  if (run.SourceName.empty()) run.SourceName = file;
  run.WindowRun = false;
  TMacroOutcome outcome = RunMacroLines(lines, run);
  run.Log = previous;
  return outcome;
}

bool MacroRunActive() { return g_running; }

}  // namespace qor::commands
