// Fuzz target: the lines of macro files (.QMF). The input is the file: its lines are read as a run
// reads them, "%%n" parameters put in, and each line read by the macro-line reader and by the readers of
// single commands, and by the plot commands (with a plot model that makes an empty plot per curve). A
// line read into a request that a macro line carries must be written back as a line that reads again.

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_requests.h"
#include "commands/macro_interpreter.h"
#include "commands/plot_macro_commands.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/plot_records.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "fuzz_files.h"
#include "../program_mode_for_tests.h"

namespace qc = qor::commands;

namespace {

void ReadLine(const std::string& line) {
  const qc::TParsedMacroLine parsed = qc::ParseMacroLine(line);
  if (parsed.Parsed()) {
    if (const std::optional<std::string> again = qc::MacroLineOf(parsed.Request)) {
      const qc::TParsedMacroLine reread = qc::ParseMacroLine(*again);
      // a Solve Table line reads back as the same request (its runs and its Diagram choice)
      if (!reread.Parsed() ||
          (parsed.Request.Kind == qc::TCommandKind::SolveTable && !reread.Request.SameCommand(parsed.Request))) {
        std::fprintf(stderr, "read: [%s]\nwritten back: [%s]\n", line.c_str(), again->c_str());
        std::abort();
      }
    }
  }
  for (auto* reader : {&qc::ParseVarInfoLine, &qc::ParseDefVarInfoLine, &qc::ParseLoadLibraryLine,
                       &qc::ParseNewTableLine, &qc::ParseAlterValuesLine, &qc::ParseNewLookupLine,
                       &qc::ParseOpenLookupLine, &qc::ParseSetCellLine, &qc::ParseSaveTableLine,
                       &qc::ParsePasteLine, &qc::ParseShowLine, &qc::ParseCopyLine, &qc::ParsePrintSetupLine,
                       &qc::ParsePrintLine})
    (void)reader(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  qor::PlotList.clear();
  qor::ErrorNumber = 0;
  qor::test_support::SetProgramSilent(true);

  std::vector<std::string> lines;
  if (!qc::ReadMacroFile(qor::fuzz::InputFile("FUZZ.QMF", data, size), lines)) std::abort();
  const std::vector<std::string> parameters = {"first", "2.5", "'a b'", ""};
  qc::TPlotMacroLog log;
  log.Line = [](const std::string&) {};
  log.LogError = [](const std::string&) {};
  for (std::string line : lines) {
    std::string problem;
    if (!qc::PrepareMacroLine(line, &parameters, problem)) continue;
    ReadLine(line);
    std::string upper = line;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.starts_with("NEWPLOT") || upper.starts_with("NEWXYPLOT") || upper.starts_with("OVERLAYPLOT"))
      qc::MacroNewPlot(upper, log);
    else if (upper.starts_with("MODIFYAXIS"))
      qc::MacroModifyAxis(upper, log);
    else if (upper.starts_with("MODIFYPLOT"))
      qc::MacroModifyPlot(upper, log);
    else if (upper.starts_with("DELETEPLOT"))
      qc::MacroDeletePlot(upper, log);
    qor::ErrorNumber = 0;
  }
  qor::PlotList.clear();
  qor::ReleaseProblemModel();
  return 0;
}
