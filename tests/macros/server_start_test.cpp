// The command server of the program as shipped comes up at every start, also on a loaded machine and when
// a copy is started right after the one before it quit (or while it quits) or was killed (and not yet
// reaped): each copy is asked through qor-send and answers. QUIT ends a copy as File > Exit does.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Threads that keep the processors busy while they live.
class TLoad {
 public:
  explicit TLoad(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i)
      threads_.emplace_back([this] {
        volatile unsigned long spin = 0;
        while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
      });
  }
  ~TLoad() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void EnsureCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "test_macros";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

TEST(CommandServerStart, EveryCopyStartedRightAfterTheLastOneEndedAnswersUnderLoad) {
  EnsureCoreApplication();
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qorvant") || !QFileInfo::exists(tools + "/qor-send"))
    GTEST_SKIP() << "qorvant or qor-send is not built";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString runtime = dir.filePath("run");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // one runtime folder for every copy: the socket and the instance locks are the same ones each time
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));

  const TLoad load(std::max(2u, std::thread::hardware_concurrency() / 2));
  constexpr int Starts = 50;
  std::vector<std::unique_ptr<QProcess>> copies;
  std::vector<std::unique_ptr<QProcess>> quitting;
  QProcess* previousQuit = nullptr;  // the copy before, when it was sent QUIT
  int answered = 0;
  for (int start = 0; start < Starts; ++start) {
    auto copy = std::make_unique<QProcess>();
    copy->setProcessEnvironment(env);
    copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy->start(tools + "/qorvant", {});
    ASSERT_TRUE(copy->waitForStarted(30000)) << "start " << start;
    // asked until it answers: a copy that never serves its socket fails here (the limit is generous, for a
    // loaded machine)
    bool answers = false;
    QElapsedTimer timer;
    timer.start();
    while (!answers && timer.elapsed() < 60000 && copy->state() == QProcess::Running) {
      QProcess client;
      client.setProcessEnvironment(env);
      client.start(tools + "/qor-send", {"--timeout", "10", "[UNITS K]"});
      client.waitForFinished(30000);
      answers = client.readAllStandardOutput() == "CalcsDone\n";
      // the copy before, sent QUIT, may still be answering: only an answer after it has ended is this one's
      if (answers && previousQuit != nullptr) {
        previousQuit->waitForFinished(0);
        answers = previousQuit->state() == QProcess::NotRunning;
      }
      if (!answers) QThread::msleep(100);
    }
    EXPECT_TRUE(answers) << "copy " << start << " did not answer";
    if (answers) ++answered;
    if (start + 1 - answered >= 3) {
      copy->kill();
      copies.push_back(std::move(copy));
      break;  // enough to show the fault; the rest would only wait as long again
    }
    // The copies are ended in turn through QUIT (waiting for the server to let go, as a client would),
    // through QUIT without waiting (the next copy starts while this one closes), and killed and left
    // unreaped for a while, as a script that starts the next copy at once leaves them: the next copy
    // starts at once in every case.
    if (start % 3 == 0) {
      QProcess quit;
      quit.setProcessEnvironment(env);
      quit.start(tools + "/qor-send", {"QUIT"});
      quit.waitForFinished(30000);
    } else if (start % 3 == 1) {
      auto quit = std::make_unique<QProcess>();
      quit->setProcessEnvironment(env);
      quit->start(tools + "/qor-send", {"QUIT"});
      quitting.push_back(std::move(quit));
    } else {
      ::kill(static_cast<pid_t>(copy->processId()), SIGKILL);
    }
    previousQuit = start % 3 == 2 ? nullptr : copy.get();
    copies.push_back(std::move(copy));
  }
  for (const auto& copy : copies) {
    if (!copy->waitForFinished(30000)) copy->kill();
    copy->waitForFinished(5000);
  }
  for (const auto& quit : quitting) quit->waitForFinished(30000);
  EXPECT_EQ(answered, Starts);
}

// QUIT ends the program as File > Exit does, without a question: the recent files and the folder list are
// written (into the user's configuration folder) before the client is let go, and the program ends with
// success.
TEST(CommandServerStart, QuitWritesTheListsAsExitDoes) {
  EnsureCoreApplication();
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qorvant") || !QFileInfo::exists(tools + "/qor-send"))
    GTEST_SKIP() << "qorvant or qor-send is not built";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString runtime = dir.filePath("run");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  const QString lists = dir.filePath("config/qorvant");

  QProcess copy;
  copy.setProcessEnvironment(env);
  copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  copy.start(tools + "/qorvant", {});
  ASSERT_TRUE(copy.waitForStarted(30000));
  bool answers = false;
  QElapsedTimer timer;
  timer.start();
  while (!answers && timer.elapsed() < 60000 && copy.state() == QProcess::Running) {
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(tools + "/qor-send", {"--timeout", "10", "[UNITS K]"});
    client.waitForFinished(30000);
    answers = client.readAllStandardOutput() == "CalcsDone\n";
    if (!answers) QThread::msleep(100);
  }
  ASSERT_TRUE(answers);
  EXPECT_FALSE(QFileInfo::exists(lists + "/QOR.DIR")) << "written before the end";
  QProcess quit;
  quit.setProcessEnvironment(env);
  quit.start(tools + "/qor-send", {"QUIT"});
  ASSERT_TRUE(quit.waitForFinished(30000));
  // the lists are there when the client is let go, before the program has ended
  EXPECT_TRUE(QFileInfo::exists(lists + "/QOR.DIR"));
  EXPECT_TRUE(QFileInfo::exists(lists + "/QOR.FNL"));
  ASSERT_TRUE(copy.waitForFinished(30000));
  EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(copy.exitCode(), 0);
}

// A copy that finds the first copy's lock held by a copy that answers requests asks whether to start
// another copy; when that copy ends while the question is up, the question goes by itself and the new copy
// runs as the first one, serving the requests.
TEST(CommandServerStart, TheQuestionAboutAnotherCopyGoesWhenThatCopyEnds) {
  EnsureCoreApplication();
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qorvant") || !QFileInfo::exists(tools + "/qor-send"))
    GTEST_SKIP() << "qorvant or qor-send is not built";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString runtime = dir.filePath("run");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));

  // the running copy: the first lock and a command server that takes connections
  auto lock = std::make_unique<QLockFile>(runtime + "/QORApp.lock");
  ASSERT_TRUE(lock->tryLock(0));
  auto running = std::make_unique<QLocalServer>();
  ASSERT_TRUE(running->listen(runtime + "/QOR"));

  QProcess copy;
  copy.setProcessEnvironment(env);
  copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  copy.start(tools + "/qorvant", {});
  ASSERT_TRUE(copy.waitForStarted(30000));
  // the new copy asks (it waits 2 seconds for the lock first); the running copy then ends
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 6000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    while (QLocalSocket* c = running->nextPendingConnection()) delete c;
  }
  ASSERT_EQ(copy.state(), QProcess::Running);
  running.reset();
  lock.reset();

  bool answers = false;
  timer.restart();
  while (!answers && timer.elapsed() < 60000 && copy.state() == QProcess::Running) {
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(tools + "/qor-send", {"--timeout", "10", "[UNITS K]"});
    client.waitForFinished(30000);
    answers = client.readAllStandardOutput() == "CalcsDone\n";
    if (!answers) QThread::msleep(200);
  }
  EXPECT_TRUE(answers) << "the new copy did not go on after the running copy ended";
  EXPECT_TRUE(QFileInfo::exists(runtime + "/QORApp.lock")) << "the new copy holds the first lock";
  QProcess quit;
  quit.setProcessEnvironment(env);
  quit.start(tools + "/qor-send", {"QUIT"});
  quit.waitForFinished(30000);
  if (!copy.waitForFinished(30000)) copy.kill();
}

// A /HIDE start beside a running copy has nobody to ask whether to start another copy: it answers No,
// says so on standard error and ends with a status that is not 0, rather than wait on the question.
TEST(CommandServerStart, AHiddenStartBesideARunningCopyEndsWithoutAsking) {
  EnsureCoreApplication();
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qorvant")) GTEST_SKIP() << "qorvant is not built";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString runtime = dir.filePath("run");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  // the running copy: the first lock and a command server that takes connections
  QLockFile lock(runtime + "/QORApp.lock");
  ASSERT_TRUE(lock.tryLock(0));
  QLocalServer running;
  ASSERT_TRUE(running.listen(runtime + "/QOR"));

  QProcess copy;
  copy.setProcessEnvironment(env);
  copy.start(tools + "/qorvant", {"/HIDE"});
  ASSERT_TRUE(copy.waitForStarted(30000));
  QElapsedTimer timer;
  timer.start();
  while (copy.state() == QProcess::Running && timer.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    while (QLocalSocket* c = running.nextPendingConnection()) delete c;
  }
  const bool ended = copy.state() != QProcess::Running;
  if (!ended) {
    copy.kill();
    copy.waitForFinished(10000);
  }
  ASSERT_TRUE(ended) << "the hidden start waits on a question nobody can answer";
  EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(copy.exitCode(), 0);
  const QString told = QString::fromLocal8Bit(copy.readAllStandardError());
  EXPECT_TRUE(told.contains("does not start another copy")) << told.toStdString();
}

// qor-send counts the connection closed after QUIT as success (QUIT is never answered); any other request
// that goes unanswered is still status 3. A stand-in server reads each request and closes unanswered.
TEST(CommandServerStart, QorSendCountsTheCloseAfterQuitAsSuccess) {
  EnsureCoreApplication();
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qor-send")) GTEST_SKIP() << "qor-send is not built";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QLocalServer server;
  const QString path = dir.filePath("QOR");
  ASSERT_TRUE(server.listen(path));
  QStringList received;
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, &received] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &received] {
        if (!socket->canReadLine()) return;
        received << QString::fromUtf8(socket->readLine()).trimmed();
        socket->disconnectFromServer();
      });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  const auto send = [&](const QStringList& words) {
    QProcess client;
    client.start(tools + "/qor-send", QStringList{"--socket", path, "--timeout", "10"} + words);
    QElapsedTimer timer;
    timer.start();
    while (client.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      client.waitForFinished(20);
    }
    if (client.state() != QProcess::NotRunning) {
      client.kill();
      client.waitForFinished(5000);
      return -1;
    }
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
  };
  EXPECT_EQ(send({"QUIT"}), 0);
  EXPECT_EQ(send({"quit"}), 0);
  EXPECT_EQ(send({"PLAY", "nosuch.qmf"}), 3);
  EXPECT_EQ(send({"[QUIT]"}), 3);  // a macro line is answered; no answer is no success
  EXPECT_EQ(received, (QStringList{"QUIT", "quit", "PLAY nosuch.qmf", "[QUIT]"}));
}

// qor-send tells a copy that did not answer in time (status 4) from no copy at all (status 2).
TEST(CommandServerStart, QorSendTellsACopyThatDoesNotAnswerFromNoCopy) {
  EnsureCoreApplication();
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qor-send")) GTEST_SKIP() << "qor-send is not built";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // a stand-in copy that takes the request and never answers
  QLocalServer server;
  const QString path = dir.filePath("QOR");
  ASSERT_TRUE(server.listen(path));
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
    while (QLocalSocket* socket = server.nextPendingConnection())
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  });
  const auto send = [&](const QString& socketPath) {
    QProcess client;
    client.start(tools + "/qor-send", QStringList{"--socket", socketPath, "--timeout", "1", "SOLVE"});
    QElapsedTimer timer;
    timer.start();
    while (client.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      client.waitForFinished(20);
    }
    if (client.state() != QProcess::NotRunning) {
      client.kill();
      client.waitForFinished(5000);
      return -1;
    }
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
  };
  EXPECT_EQ(send(path), 4);
  EXPECT_EQ(send(dir.filePath("none")), 2);
}

}  // namespace
