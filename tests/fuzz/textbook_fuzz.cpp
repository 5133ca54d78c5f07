// Fuzz target: textbook files (.TXB). The input is the file: its menu outline is read, then the problems
// of each chapter and section it names (and of numbers outside them), and each problem's file and help
// names are made into paths. Every input must end in a read or a refusal with its message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "driver/engine.h"
#include "fuzz_files.h"
#include "core/textbook_file.h"
#include "../program_mode_for_tests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ErrorNumber = 0;
  qor::test_support::SetProgramSilent(true);

  const std::string path = qor::fuzz::InputFile("FUZZ.TXB", data, size);
  qor::TTextbookOutline outline;
  const bool read = qor::ReadTextbookOutline(path, outline);
  qor::ErrorNumber = 0;
  std::vector<int> numbers = {0, -1, 1000000};
  if (read)
    for (const qor::TTextbookEntry& e : outline.Entries) numbers.push_back(e.Number);
  for (const int number : numbers) {
    std::vector<qor::TTextbookProblem> problems;
    (void)qor::ReadTextbookProblems(path, number, problems);
    for (const qor::TTextbookProblem& p : problems) {
      (void)qor::TextbookPath(path, p.File);
      if (!p.Help.empty()) (void)qor::TextbookPath(path, p.Help);
    }
  }
  qor::ErrorNumber = 0;
  return 0;
}
