#include "macros/command_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace qor::macros {

namespace {

// The longest request taken: room for a line that names files of the longest paths the system allows.
constexpr qint64 MaxRequestBytes = 65536;
constexpr int TickMilliseconds = 500;
constexpr int Backlog = 50;

// A listening socket bound at a private name beside path and then renamed to path, so that a file left by
// a copy that ended is replaced in one step and no client ever meets a half-made socket. The socket file
// gets rights for the user alone. -1 and the reason on failure.
int MakeListeningSocket(const std::string& path, std::string& error) {
  static unsigned serial = 0;
  const std::string staging = path + "." + std::to_string(::getpid()) + "." + std::to_string(++serial);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() + 1 > sizeof address.sun_path || staging.size() + 1 > sizeof address.sun_path) {
    error = "the socket's path is too long";
    return -1;
  }
  std::memcpy(address.sun_path, staging.c_str(), staging.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  const auto fail = [&](const char* step) {
    error = std::string(step) + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(staging.c_str());
    return -1;
  };
  ::unlink(staging.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return fail("bind");
  if (::chmod(staging.c_str(), S_IRUSR | S_IWUSR) != 0) return fail("chmod");
  if (::listen(fd, Backlog) != 0) return fail("listen");
  if (::rename(staging.c_str(), path.c_str()) != 0) return fail("rename");
  return fd;
}

}  // namespace

TCommandServer::TCommandServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), timer_(new QTimer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &TCommandServer::Accept);
  timer_->setInterval(TickMilliseconds);
  connect(timer_, &QTimer::timeout, this, &TCommandServer::Tick);
}

TCommandServer::TCommandServer(commands::TCommandServerHooks hooks, QObject* parent) : TCommandServer(parent) {
  Serve(std::move(hooks));
}

void TCommandServer::Serve(commands::TCommandServerHooks hooks) {
  hooks_ = std::move(hooks);
  serving_ = true;
  Accept();
}

TCommandServer::~TCommandServer() { Close(); }

bool TCommandServer::PathIsOurs() const {
  struct stat st {};
  return server_->isListening() && ::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
         st.st_dev == device_ && st.st_ino == inode_;
}

void TCommandServer::Close() {
  timer_->stop();
  if (!server_->isListening()) return;
  // The file goes while this copy's socket still answers: a copy that starts now finds this one busy
  // until the file is gone, and never makes a file of its own that this one would remove.
  if (PathIsOurs()) ::unlink(path_.c_str());
  server_->close();
  device_ = 0;
  inode_ = 0;
}

bool TCommandServer::Listening() const { return PathIsOurs(); }

TCommandServer::TTry TCommandServer::TryListen() {
  const QString name = QString::fromStdString(path_);
  {
    // a copy that answers there keeps its socket; a socket left by a copy that ended is replaced
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) return TTry::Busy;
  }
  const int fd = MakeListeningSocket(path_, error_);
  if (fd < 0) return TTry::Failed;
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !server_->listen(fd)) {
    error_ = server_->errorString().toStdString();
    ::close(fd);
    return TTry::Failed;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return TTry::Taken;
}

void TCommandServer::Tick() {
  if (server_->isListening()) {
    if (PathIsOurs()) return;
    // The file was removed, or another copy made its own in its place (it serves the requests now): this
    // copy stops listening and waits for the socket as at its start.
    server_->close();
    device_ = 0;
    inode_ = 0;
  }
  if (TryListen() == TTry::Failed) {
    std::fprintf(stderr, "The command server cannot listen at %s: %s\n", path_.c_str(), error_.c_str());
    timer_->stop();
  }
}

bool TCommandServer::Listen(const std::string& path) {
  Close();
  path_ = path;
  switch (TryListen()) {
    case TTry::Failed:
      std::fprintf(stderr, "The command server cannot listen at %s: %s\n", path_.c_str(), error_.c_str());
      return false;
    case TTry::Busy:
      // The copy there may be closing (a copy started right after another one quit): this copy serves
      // the requests as soon as that one is gone.
    case TTry::Taken:
      break;
  }
  timer_->start();
  return true;
}

void TCommandServer::Accept() {
  // before Serve the connections wait in the server's queue
  if (!serving_) return;
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    if (socket->canReadLine()) Read(socket);
  }
}

void TCommandServer::Read(QLocalSocket* socket) {
  const bool whole = socket->canReadLine();
  if (!whole && socket->bytesAvailable() <= MaxRequestBytes) return;  // the rest of the line is to come
  // one request per connection: later lines are not read
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  const QByteArray line = socket->readLine(MaxRequestBytes + 1);
  const QPointer<QLocalSocket> alive(socket);
  std::optional<std::string> answer;
  if (!whole || !line.endsWith('\n')) {
    // a line longer than any request is refused without being run, never run cut
    std::fprintf(stderr, "The request is longer than %lld characters and was not carried out.\n",
                 static_cast<long long>(MaxRequestBytes));
    std::fflush(stderr);
    answer = commands::ErrorAnswer;
  } else {
    // The request may show a message box whose event loop runs while the client gives up: its socket is
    // then closed and deleted under us, and the answer has nowhere to go.
    answer = commands::CarryOutServerLine(line.toStdString(), hooks_);
  }
  if (alive.isNull() || socket->state() != QLocalSocket::ConnectedState) return;
  if (answer) {
    socket->write(QByteArray::fromStdString(*answer + "\n"));
    socket->flush();
  }
  socket->disconnectFromServer();
}

}  // namespace qor::macros
