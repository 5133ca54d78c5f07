#include "platform/routine_host.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace qor::platform {

namespace {

// The descriptor number the host reads its socket from.
constexpr int HostSocketDescriptor = 3;
// How long one receive waits before the deadline of the call is looked at again.
constexpr int ReceiveSliceMs = 20;

}  // namespace

std::string DefaultRoutineHostProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "qor-routine-host";
  return (self.parent_path() / "qor-routine-host").string();
}

TRoutineHost::TRoutineHost(std::string program, std::string library, std::string folder)
    : program_(std::move(program)), library_(std::move(library)), folder_(std::move(folder)) {}

bool TRoutineHost::Start() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    failure_ = std::strerror(errno);
    return false;
  }
  // The child's end moves to a fixed number; keep it off that number first so that the move clears
  // close-on-exec.
  int childEnd = pair[1];
  if (childEnd == HostSocketDescriptor) {
    childEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, HostSocketDescriptor + 1);
    close(pair[1]);
    if (childEnd < 0) {
      failure_ = std::strerror(errno);
      close(pair[0]);
      return false;
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childEnd, HostSocketDescriptor);
  std::string program = program_, library = library_, folder = folder_, parent = std::to_string(getpid());
  char* argv[] = {program.data(), library.data(), folder.data(), parent.data(), nullptr};
  pid_t pid = -1;
  const int code = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(childEnd);
  if (code != 0) {
    failure_ = program_ + ": " + std::strerror(code);
    close(pair[0]);
    return false;
  }
  timeval slice{0, ReceiveSliceMs * 1000};
  setsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
  pid_ = pid;
  socket_ = pair[0];
  return true;
}

void TRoutineHost::Stop() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (pid_ > 0) {
    // A process already ending on a signal of its own keeps that signal as its status: the kill
    // changes only one that still runs (and its own SIGKILL is not kept).
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    lastSignal_ = WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL ? WTERMSIG(status) : 0;
  }
  pid_ = -1;
}

void TRoutineHost::Finish(std::int64_t waitMs) {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (pid_ <= 0) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  int status = 0;
  while (true) {
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_ || (ended < 0 && errno != EINTR)) {
      lastSignal_ = ended == pid_ && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      pid_ = -1;
      return;
    }
    if (Clock::now() >= deadline) break;
    usleep(1000);
  }
  Stop();
}

THostOutcome TRoutineHost::Exchange(const std::vector<char>& request, std::vector<char>& reply, std::size_t replySize,
                                    std::int64_t timeoutMs, const std::function<bool()>& cancelled) {
  if (exchanging_) {
    failure_ = "it is still answering an earlier call";
    return THostOutcome::NotStarted;
  }
  struct TExchanging {
    bool& flag;
    explicit TExchanging(bool& f) : flag(f) { flag = true; }
    ~TExchanging() { flag = false; }
  } exchanging(exchanging_);
  if (pid_ <= 0 && !Start()) return THostOutcome::NotStarted;
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Stop();
      return THostOutcome::Died;
    }
    sent += static_cast<std::size_t>(n);
  }
  reply.resize(replySize);
  // The receive gives up after ReceiveSliceMs (the socket's timeout), so that the deadline and the
  // caller's cancel test are looked at without a poll before every receive.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t received = 0;
  while (received < replySize) {
    const ssize_t n = recv(socket_, reply.data() + received, replySize - received, 0);
    if (n > 0) {
      received += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (cancelled && cancelled()) {
        Stop();
        return THostOutcome::Cancelled;
      }
      if (Clock::now() < deadline) continue;
      Stop();
      return THostOutcome::TimedOut;
    }
    Stop();
    return THostOutcome::Died;
  }
  return THostOutcome::Answered;
}

}  // namespace qor::platform
