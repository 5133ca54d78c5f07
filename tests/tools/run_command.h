// Runs a shell command line as a process and collects what it prints: the command-line drivers' tests.
#pragma once

#include <string>

#include "../child_process.h"

struct RunResult {
  int status = -1;  // exit status; -1 when the process did not exit (a crash, an abort or the time limit)
  std::string out;  // standard output and standard error together (the command redirects 2>&1)
};

// The run is killed, with all it started, when it outlasts the limit.
inline RunResult RunCommand(const std::string& command, std::chrono::seconds limit = std::chrono::seconds(300)) {
  const qor::test_support::ShellRun run = qor::test_support::RunShell(command, limit);
  return RunResult{run.status, run.out};
}
