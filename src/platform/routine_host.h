// A library of external routines run in a process of its own: the program starts qor-routine-host with
// the library, talks to it over a socket pair, and a crash or a hang inside a routine ends only that
// process. The messages exchanged are in platform/routine_host_protocol.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor::platform {

enum class THostOutcome {
  Answered,   // the reply is complete
  Died,       // the process ended before it answered (a crash inside the routine)
  TimedOut,   // no answer in time; the process was stopped
  Cancelled,  // the caller gave up waiting (the user pressed Esc); the process was stopped
  NotStarted  // the process could not be started (the reason in Failure())
};

class TRoutineHost {
 public:
  // program: the host executable; library: the library file it loads; folder: its current folder.
  TRoutineHost(std::string program, std::string library, std::string folder);
  TRoutineHost(const TRoutineHost&) = delete;
  TRoutineHost& operator=(const TRoutineHost&) = delete;
  ~TRoutineHost() { Stop(); }

  // Sends one request and waits at most timeoutMs for the whole reply (replySize bytes); starts the
  // process first when none runs. While it waits, cancelled (when given) is asked every few
  // milliseconds; it may let the windows run, and true stops the wait. Any outcome but Answered leaves
  // no process: the next call starts one. The process ends with the program.
  THostOutcome Exchange(const std::vector<char>& request, std::vector<char>& reply, std::size_t replySize,
                        std::int64_t timeoutMs, const std::function<bool()>& cancelled = {});
  const std::string& Failure() const { return failure_; }
  // The signal (other than the SIGKILL that stops it) that ended the last process stopped, 0 when none.
  int LastSignal() const { return lastSignal_; }
  bool Running() const { return pid_ > 0; }
  // A request is waiting for its reply (Exchange has not returned): a second request made meanwhile (from
  // the events the wait lets run) is refused with NotStarted and this reason, never sent.
  bool Exchanging() const { return exchanging_; }
  // Ends the process (if one runs) and waits for it.
  void Stop();
  // Closes the process's socket, so that it ends as after the program's last request (its libraries
  // unloaded as at any end), and waits at most waitMs for that before it is stopped.
  void Finish(std::int64_t waitMs);

 private:
  bool Start();

  std::string program_, library_, folder_, failure_;
  pid_t pid_ = -1;
  int socket_ = -1;
  int lastSignal_ = 0;
  bool exchanging_ = false;
};

// The host executable next to the running program (qor-routine-host in the folder of /proc/self/exe).
std::string DefaultRoutineHostProgram();

}  // namespace qor::platform
