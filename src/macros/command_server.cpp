#include "macros/command_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace qor::macros {

namespace {

constexpr qint64 MaxRequestBytes = 4096;

}  // namespace

TCommandServer::TCommandServer(commands::TCommandServerHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), server_(new QLocalServer(this)) {
  // the user alone may connect: the socket file gets no rights for the group or others
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TCommandServer::Accept);
}

TCommandServer::~TCommandServer() { server_->close(); }

bool TCommandServer::Listen(const std::string& path) {
  const QString name = QString::fromStdString(path);
  {
    // a copy that answers there keeps its socket; a socket left by a copy that ended goes
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) return false;
  }
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) return false;
  path_ = path;
  return true;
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
