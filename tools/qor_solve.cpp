// qor-solve: compiles an Equations text from a file and, when a solver is installed (and --check is not
// given), solves it. For tests, benchmarks and scripting; the options, the output and the exit statuses
// are described with the command line's request in commands/solve_cli.h (and printed by --help).

#include "commands/solve_cli.h"
#include "platform/console_text.h"
#include "platform/heap_pages.h"

int main(int argc, char** argv) {
  // large problems read records scattered over tens of megabytes
  qor::platform::PrepareLargePageHeap();
  // the engine's text is Windows-1252; the terminal reads UTF-8
  qor::platform::ConvertStandardStreamsToUtf8();
  qor::commands::TSolveCliRequest request;
  if (const auto status = qor::commands::ParseSolveArguments(argc, argv, request)) return *status;
  return qor::commands::RunSolveCli(request);
}
