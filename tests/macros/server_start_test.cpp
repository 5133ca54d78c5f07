// The command server of the program as shipped comes up at every start, also on a loaded machine and when
// a copy is started right after the one before it quit or was killed (and not yet reaped): each copy is
// asked through qor-send and answers.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
        while (!stop_.load(std::memory_order_relaxed)) ++spin;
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
      if (!answers) QThread::msleep(100);
    }
    EXPECT_TRUE(answers) << "copy " << start << " did not answer";
    if (answers) ++answered;
    if (start + 1 - answered >= 3) {
      copy->kill();
      copies.push_back(std::move(copy));
      break;  // enough to show the fault; the rest would only wait as long again
    }
    // Every other copy is ended through QUIT (waiting for the server to let go, as a client would), the
    // others are killed and left unreaped for a while, as a script that starts the next copy at once
    // leaves them: the next copy starts at once either way.
    if (start % 2 == 0) {
      QProcess quit;
      quit.setProcessEnvironment(env);
      quit.start(tools + "/qor-send", {"QUIT"});
      quit.waitForFinished(30000);
    } else {
      ::kill(static_cast<pid_t>(copy->processId()), SIGKILL);
    }
    copies.push_back(std::move(copy));
  }
  for (const auto& copy : copies) {
    if (!copy->waitForFinished(30000)) copy->kill();
    copy->waitForFinished(5000);
  }
  EXPECT_EQ(answered, Starts);
}

}  // namespace
