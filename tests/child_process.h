// Child processes of the tests: each is ended and collected on every path of the test that starts it, and
// no wait for one is without a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string>

namespace qor::test_support {

// Owns a child process: the destructor kills it (and the process group it leads, if it made one) and
// collects it, so that a failing assertion or an exception leaves nothing running.
class ChildGuard {
 public:
  ChildGuard() = default;
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  ChildGuard(ChildGuard&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ~ChildGuard() { Kill(); }

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0; }

  // Waits for the child to end, at most `limit`; true with its wait status when it ended (it is then
  // collected and the guard is empty), false when it still runs.
  bool WaitFor(std::chrono::milliseconds limit, int* status = nullptr) {
    if (pid_ <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int raw = 0;
      const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
      if (r == pid_ || (r < 0 && errno != EINTR)) {
        if (status != nullptr) *status = raw;
        pid_ = -1;
        return r > 0;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      ::usleep(20000);
    }
  }

  // Kills the child (SIGKILL) and collects it.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);  // its group, when the child leads one (fails quietly when not)
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Called in a child after fork: the child is killed when the test process ends, however it ends (a
// test program killed at its time limit runs no destructor).
inline void EndWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent ended before the line above
}

struct ShellRun {
  int status = -1;        // exit status; -1 when the command did not exit (a signal, or killed at the limit)
  bool timedOut = false;  // killed when the limit passed
  std::string out;        // what it wrote to standard output
};

namespace child_detail {

inline void KillOwnGroup(int) { ::kill(0, SIGKILL); }

// The child of RunShell: it leads a process group, runs the shell in it and waits for it. When the test
// process ends, however it ends, the child is told (SIGTERM) and kills its whole group, so that nothing
// the command started is left behind holding the test's output. Only calls that are safe after fork.
[[noreturn]] inline void ShellInGroup(pid_t parent, int outFd, const char* command) {
  ::setpgid(0, 0);
  struct sigaction onEnd {};
  onEnd.sa_handler = KillOwnGroup;
  ::sigaction(SIGTERM, &onEnd, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) KillOwnGroup(0);  // the test ended before the line above
  const pid_t shell = ::fork();
  if (shell < 0) ::_exit(127);
  if (shell == 0) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &plain, nullptr);
    ::dup2(outFd, STDOUT_FILENO);
    ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(outFd);
  int raw = 0;
  while (::waitpid(shell, &raw, 0) < 0 && errno == EINTR) {
  }
  ::_exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0));
}

}  // namespace child_detail

// Runs a shell command line in a process group of its own and collects its standard output. A run that
// outlasts `limit` is killed with everything it started, and so is a run whose test process ends.
inline ShellRun RunShell(const std::string& command, std::chrono::seconds limit = std::chrono::seconds(300)) {
  ShellRun result;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  if (pid == 0) {
    ::close(fds[0]);
    child_detail::ShellInGroup(parent, fds[1], command.c_str());
  }
  ::setpgid(pid, pid);  // also from here, so that the group exists before any kill
  ChildGuard child(pid);
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::array<char, 4096> buffer{};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output
    result.out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int raw = 0;
  if (!result.timedOut) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (child.WaitFor(std::max(left, std::chrono::milliseconds(1000)), &raw)) {
      // a shell killed by a signal comes back as 128 + the signal (as a shell reports it)
      result.status = WIFEXITED(raw) && WEXITSTATUS(raw) <= 128 ? WEXITSTATUS(raw) : -1;
    } else {
      result.timedOut = true;
    }
  }
  if (result.timedOut) {
    result.out += "\n(killed: the time limit of " + std::to_string(limit.count()) + " s passed)\n";
  } else {
    ::kill(-pid, SIGKILL);  // whatever the command left running in its group
  }
  return result;  // the guard kills and collects a run that is still going
}

// The text of a small file such as /proc/PID/stat, "" when it cannot be read (the process may have ended
// while it was being read): plain reads that fail quietly.
inline std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
    if (text.size() > (1u << 20)) break;
  }
  ::close(fd);
  return text;
}

}  // namespace qor::test_support
