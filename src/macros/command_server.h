// The command server of a running copy: a local socket in the user's runtime folder, readable and
// writable by the user alone. A client connects, sends one request line and reads the acknowledgement
// line ("CalcsDone" or "Error"); a request that gets none is answered by closing the connection.
#pragma once

#include <QObject>
#include <string>

#include "commands/command_server_lines.h"

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace qor::macros {

class TCommandServer : public QObject {
  Q_OBJECT
 public:
  TCommandServer(commands::TCommandServerHooks hooks, QObject* parent);
  ~TCommandServer() override;
  // Listens at path. While another running copy serves it (one that is still closing, or a copy the user
  // started beside it), this one tries again every half second and takes the socket once that copy is
  // gone. False when the socket cannot be made.
  bool Listen(const std::string& path);
  // True while the socket is this copy's.
  bool Listening() const;
  // Stops serving and frees the socket at once (before the rest of the program closes).
  void Close();
  std::string Path() const { return path_; }

 private:
  // One try at the socket: Taken when this copy listens now, Busy when another copy answers there.
  enum class TTry { Taken, Busy, Failed };
  TTry TryListen();
  void Accept();
  void Read(QLocalSocket* socket);

  commands::TCommandServerHooks hooks_;
  QLocalServer* server_;
  QTimer* retry_;
  std::string path_;
};

}  // namespace qor::macros
