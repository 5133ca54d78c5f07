// The user commands as data: which command, with what arguments. A menu item, a tool button, a macro
// line and a qor-solve argument all end in one request; ParseMacroLine reads a macro line into one and
// MacroLineOf writes one back as the line a macro recording holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::commands {

enum class TCommandKind {
  Solve,
  SolveTable,
  Check,
  CheckUnits,
  MinMax,
  Uncertainty,
  New,
  Open,
  Merge,
  Save,
  SaveAs,
};

// The most independent variables a Min/Max search takes.
inline constexpr std::size_t MaxMinMaxIndependents = 10;

struct TCommandRequest {
  TCommandKind Kind = TCommandKind::Solve;
  // No questions and no message boxes that wait for an answer (the mode of scripted runs).
  bool Silent = false;
  // Open, Merge, Save, SaveAs: the file (empty: the command asks for one).
  std::string File;
  // Merge: the place in the Equations text the file goes to (nullopt: the end of the text).
  std::optional<std::int64_t> Position;
  // SolveTable: the table by its caption (empty: the current one) and its runs (0: every run).
  std::string Table;
  std::int32_t FirstRun = 0;
  std::int32_t LastRun = 0;
  // MinMax: maximise rather than minimise, the objective and the independent variables by name
  // (empty objective: the command asks for them in its dialog).
  bool Maximize = false;
  std::string Objective;
  std::vector<std::string> Independents;
};

// What reading a macro line came to: a request, a line of none of these commands (Foreign), or a line of
// one of them that cannot be read (Malformed, with the reason).
struct TParsedMacroLine {
  enum class TStatus { Parsed, Foreign, Malformed };
  TStatus Status = TStatus::Foreign;
  TCommandRequest Request;
  std::string Problem;
  bool Parsed() const { return Status == TStatus::Parsed; }
};

// The command word of a macro line (upper case; empty for a command that has none).
std::string_view MacroWordOf(TCommandKind kind);

// Reads one macro line. Keywords are compared upper-cased; "=" may stand for a blank between a keyword
// and its value; file names keep their case (OPEN takes the rest of the line, so a name may hold blanks).
TParsedMacroLine ParseMacroLine(std::string_view line);

// The macro line of a request; nullopt for a command that no macro line carries (Check Units,
// Uncertainty Propagation, Save As) or a request without the argument its line needs.
std::optional<std::string> MacroLineOf(const TCommandRequest& request);

}  // namespace qor::commands
