// The command server of a running copy: a local socket in the user's runtime folder, readable and
// writable by the user alone. A client connects, sends one request line and reads the acknowledgement
// line ("CalcsDone" or "Error"); a request that gets none is answered by closing the connection.
#pragma once

#include <QObject>
#include <string>

#include "commands/command_server_lines.h"

class QLocalServer;
class QLocalSocket;

namespace qor::macros {

class TCommandServer : public QObject {
  Q_OBJECT
 public:
  TCommandServer(commands::TCommandServerHooks hooks, QObject* parent);
  ~TCommandServer() override;
  // Listens at path; false when another running copy serves it already or the socket cannot be made.
  bool Listen(const std::string& path);
  std::string Path() const { return path_; }

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  commands::TCommandServerHooks hooks_;
  QLocalServer* server_;
  std::string path_;
};

}  // namespace qor::macros
