#include "macros/command_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace qor::macros {

namespace {

constexpr qint64 MaxRequestBytes = 4096;
constexpr int RetryMilliseconds = 500;

}  // namespace

TCommandServer::TCommandServer(commands::TCommandServerHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), server_(new QLocalServer(this)), retry_(new QTimer(this)) {
  // the user alone may connect: the socket file gets no rights for the group or others
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TCommandServer::Accept);
  retry_->setInterval(RetryMilliseconds);
  connect(retry_, &QTimer::timeout, this, [this] {
    if (TryListen() != TTry::Busy) retry_->stop();
  });
}

TCommandServer::~TCommandServer() { Close(); }

void TCommandServer::Close() {
  retry_->stop();
  server_->close();
}

bool TCommandServer::Listening() const { return server_->isListening(); }

TCommandServer::TTry TCommandServer::TryListen() {
  const QString name = QString::fromStdString(path_);
  {
    // a copy that answers there keeps its socket; a socket left by a copy that ended goes
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) return TTry::Busy;
  }
  QLocalServer::removeServer(name);
  return server_->listen(name) ? TTry::Taken : TTry::Failed;
}

bool TCommandServer::Listen(const std::string& path) {
  Close();
  path_ = path;
  switch (TryListen()) {
    case TTry::Taken: return true;
    case TTry::Busy:
      // The copy there may be closing (a copy started right after another one quit): this copy serves
      // the requests as soon as that one is gone.
      retry_->start();
      return true;
    case TTry::Failed: break;
  }
  return false;
}

void TCommandServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    if (socket->canReadLine()) Read(socket);
  }
}

void TCommandServer::Read(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    // a line longer than any request is refused without being run
    if (socket->bytesAvailable() > MaxRequestBytes) socket->disconnectFromServer();
    return;
  }
  const QByteArray line = socket->readLine(MaxRequestBytes);
  // one request per connection: later lines are not read
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  // The request may show a message box whose event loop runs while the client gives up: its socket is then
  // closed and deleted under us, and the answer has nowhere to go.
  const QPointer<QLocalSocket> alive(socket);
  const std::optional<std::string> answer = commands::CarryOutServerLine(line.toStdString(), hooks_);
  if (alive.isNull() || socket->state() != QLocalSocket::ConnectedState) return;
  if (answer) {
    socket->write(QByteArray::fromStdString(*answer + "\n"));
    socket->flush();
  }
  socket->disconnectFromServer();
}

}  // namespace qor::macros
