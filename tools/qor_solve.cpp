// qor-solve: compiles an Equations text from a file and, when a solver is installed (and --check is not
// given), solves it. For tests, benchmarks and scripting; the options, the output and the exit statuses
// are described with the command line's request in commands/solve_cli.h (and printed by --help).

#include <cstdio>

#include "commands/solve_cli.h"
#include "core/messages.h"
#include "core/services.h"
#include "platform/console_text.h"
#include "platform/heap_pages.h"

namespace {

// Results that never reached their file are no results, the text of --help included: the run fails and
// says why.
int Finished(int status) {
  if (const int error = qor::platform::FinishStandardOutput(); error != 0) {
    std::fprintf(stderr, "error 389: The results were not written to standard output: %s\n",
                 qor::IOErrorText(qor::IoCodeOfErrno(error)).c_str());
    std::fflush(stderr);
    return status != 0 ? status : 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // large problems read records scattered over tens of megabytes
  qor::platform::PrepareLargePageHeap();
  // the library's own notes are not the program's messages
  qor::platform::QuietLibraryMessages();
  // the engine's text is Windows-1252; the terminal reads UTF-8
  qor::platform::ConvertStandardStreamsToUtf8();
  qor::commands::TSolveCliRequest request;
  if (const auto status = qor::commands::ParseSolveArguments(argc, argv, request)) return Finished(*status);
  return Finished(qor::commands::RunSolveCli(request));
}
