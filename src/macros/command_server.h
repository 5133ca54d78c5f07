// The command server of a running copy: a local socket in the user's runtime folder, readable and
// writable by the user alone. A client connects, sends one request line and reads the acknowledgement
// line ("CalcsDone" or "Error"); a request that gets none is answered by closing the connection.
#pragma once

#include <QObject>
#include <string>

#include <sys/types.h>

#include "commands/command_server_lines.h"

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace qor::macros {

class TCommandServer : public QObject {
  Q_OBJECT
 public:
  TCommandServer(commands::TCommandServerHooks hooks, QObject* parent);
  // A server whose requests wait (connected, unanswered) until Serve gives it the commands to run: its
  // socket can be made before the windows the commands need exist.
  explicit TCommandServer(QObject* parent);
  ~TCommandServer() override;
  // The commands to run; requests that came before are carried out now.
  void Serve(commands::TCommandServerHooks hooks);
  bool Serving() const { return serving_; }
  // Listens at path. While another running copy serves it (one that is still closing, or a copy the user
  // started beside it), this one tries again every half second and takes the socket once that copy is
  // gone; a socket file that another copy puts in this one's place, or that goes, is noticed the same way.
  // False (the reason on standard error) when the socket cannot be made.
  bool Listen(const std::string& path);
  // True while the socket is this copy's.
  bool Listening() const;
  // Stops serving and frees the socket at once (before the rest of the program closes). The socket file
  // goes first, while this copy still holds its socket, so that a copy starting meanwhile never takes a
  // file this one then removes.
  void Close();
  std::string Path() const { return path_; }

 private:
  // One try at the socket: Taken when this copy listens now, Busy when another copy answers there.
  enum class TTry { Taken, Busy, Failed };
  TTry TryListen();
  // True while the file at the path is the socket this copy made.
  bool PathIsOurs() const;
  // Every half second: waiting for the socket, or checking that the file is still this copy's.
  void Tick();
  void Accept();
  void Read(QLocalSocket* socket);

  commands::TCommandServerHooks hooks_;
  QLocalServer* server_;
  QTimer* timer_;
  std::string path_;
  // The socket file this copy made (device and inode), while it listens.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::string error_;
  bool serving_ = false;
};

}  // namespace qor::macros
