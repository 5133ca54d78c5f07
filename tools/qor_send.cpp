// qor-send: sends one request line to the command server of a running copy and prints its answer.
//
//   qor-send [--socket PATH] [--timeout SECONDS] REQUEST...
//
// The words of REQUEST are joined by blanks ("qor-send SOLVE", "qor-send RUN /data/case.qor",
// "qor-send '[UNITS K]'"). The answer ("CalcsDone" or "Error") goes to standard output. Status: 0 for
// CalcsDone, 1 for Error, 3 when the request got no answer (an unknown request, a missing file), 4 when a
// copy was there but did not take the request or answer it within the time limit, 2 when no running copy
// could be reached or the command line is wrong. QUIT gets no answer: the copy closing the connection
// after it is its success (0). Without --timeout it waits for as long as the command runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QLocalSocket>

#include "commands/command_server_lines.h"
#include "platform/console_text.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qor-send [--socket PATH] [--timeout SECONDS] REQUEST...\n");
  return 2;
}

// Why no copy took the connection, in words of this program's own (the socket library's texts name its
// functions).
std::string ConnectFailure(const QLocalSocket& socket, const std::string& path) {
  switch (socket.error()) {
    case QLocalSocket::ServerNotFoundError: return "there is no socket there (no copy of the program is running)";
    case QLocalSocket::ConnectionRefusedError: return "the socket is there, but no copy of the program takes connections";
    case QLocalSocket::SocketAccessError: return "this user may not use the socket";
    case QLocalSocket::SocketResourceError: return "the system has no room for another connection";
    case QLocalSocket::SocketTimeoutError: return "the copy did not take the connection in time";
    default: break;
  }
  return path.size() >= 108 ? "the socket's path is longer than a local socket's name may be"
                            : "the connection could not be made";
}

}  // namespace

int main(int argc, char** argv) {
  qor::platform::QuietLibraryMessages();
  QCoreApplication app(argc, argv);
  std::string socketPath;
  bool socketPathGiven = false;
  int timeoutMs = -1;
  std::string request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (request.empty() && arg == "--socket" && i + 1 < argc) {
      socketPath = argv[++i];
      socketPathGiven = true;
    } else if (request.empty() && arg == "--timeout" && i + 1 < argc) {
      char* end = nullptr;
      const long seconds = std::strtol(argv[++i], &end, 10);
      if (end == nullptr || *end != '\0' || seconds <= 0 || seconds > 86400) return Usage();
      timeoutMs = static_cast<int>(seconds * 1000);
    } else if (request.empty() && (arg == "--help" || arg == "-h")) {
      Usage();
      return 0;
    } else {
      if (!request.empty()) request += ' ';
      request += arg;
    }
  }
  if (request.empty() || request.find('\n') != std::string::npos) return Usage();
  if (socketPathGiven && socketPath.empty()) {
    std::fprintf(stderr, "qor-send: --socket names no path\n");
    return 2;
  }
  if (socketPath.empty()) socketPath = qor::commands::CommandServerSocketPath();

  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  if (!socket.waitForConnected(timeoutMs < 0 ? 5000 : timeoutMs)) {
    // a copy that is there but does not take the connection in time is not the same as none at all
    if (socket.error() == QLocalSocket::SocketTimeoutError) {
      std::fprintf(stderr, "qor-send: the copy at %s did not take the request within the time limit\n",
                   socketPath.c_str());
      return 4;
    }
    std::fprintf(stderr, "qor-send: no running copy answers at %s: %s\n", socketPath.c_str(),
                 ConnectFailure(socket, socketPath).c_str());
    return 2;
  }
  socket.write(QByteArray::fromStdString(request + "\n"));
  socket.flush();
  QByteArray answer;
  while (socket.state() == QLocalSocket::ConnectedState) {
    if (!socket.waitForReadyRead(timeoutMs)) {
      if (socket.state() != QLocalSocket::ConnectedState) break;
      std::fprintf(stderr, "qor-send: the copy did not answer within the time limit\n");
      return 4;
    }
    answer += socket.readAll();
  }
  answer += socket.readAll();
  const std::string text = answer.trimmed().toStdString();
  if (text.empty()) {
    // QUIT is never answered: the connection closed after it is the copy going
    const qor::commands::TServerLine sent = qor::commands::ParseServerLine(request);
    if (sent.Known && !sent.Macro && sent.Request.Kind == qor::commands::TCommandKind::Quit) return 0;
    return 3;
  }
  std::printf("%s\n", text.c_str());
  if (text == qor::commands::CalcsDoneAnswer) return 0;
  if (text == qor::commands::ErrorAnswer) return 1;
  return 2;
}
