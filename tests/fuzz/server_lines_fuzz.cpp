// Fuzz target: the request lines of the command server (`ParseServerLine`). The input is what clients
// send, one request per line, each cut to the 4096 bytes the server reads of a connection. A line is a
// macro line in brackets, one of the server's words, or nothing the server knows; a macro line is then
// read by the macro-line reader, and a request read from it must be written back as a line that reads.
// The lines are only read here: running them would open, solve and write whatever files they name.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands/command_requests.h"
#include "commands/command_server_lines.h"
#include "driver/engine.h"

namespace qc = qor::commands;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, std::min<std::size_t>(end - start, 4096));
    start = end;
    const qc::TServerLine parsed = qc::ParseServerLine(line);
    if (parsed.Macro && !parsed.Known) std::abort();
    if (!parsed.Known && (!parsed.Line.empty() || !parsed.Request.File.empty())) std::abort();
    if (!parsed.Macro) continue;
    const qc::TParsedMacroLine macro = qc::ParseMacroLine(parsed.Line);
    if (!macro.Parsed()) continue;
    if (const std::optional<std::string> again = qc::MacroLineOf(macro.Request))
      if (!qc::ParseMacroLine(*again).Parsed()) {
        std::fprintf(stderr, "read: [%s]\nwritten back: [%s]\n", parsed.Line.c_str(), again->c_str());
        std::abort();
      }
  }
  return 0;
}
