// The programs as shipped, started without a person: a start that runs a macro or serves requests shows no
// box (a user library the start-up scan cannot load is told on standard error and in the macro's log), and
// no program takes its data folder from the folder it is started in.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void EnsureCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "test_macros";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

std::string ReadWhole(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const QString& path, const std::string& text) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << text;
}

// A copy of the shipped data folder at folder, with a file in its USERLIB that no library loader can
// load (as a library a user dropped there that lacks what its name promises).
void MakeDataFolderWithBrokenLibrary(const QString& folder) {
  fs::create_directories(fs::path(folder.toStdString()) / "USERLIB");
  for (const fs::directory_entry& entry : fs::directory_iterator(QOR_SOURCE_DATA_DIR))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(folder.toStdString()) / entry.path().filename());
  WriteWhole(folder + "/USERLIB/X.DLF", "not a library");
}

// What a finished program left: its status (-1 when it had to be killed at the limit, -2 when it
// crashed), its standard output and error.
struct TRun {
  int Status = -1;
  std::string Out, Errors;
};

// Runs a program in folder with env, waiting at most limitMs; a program still running then is killed
// and reaped (QProcess also kills it when it goes out of scope on any path).
TRun RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                const QProcessEnvironment& env, int limitMs = 120000) {
  TRun result;
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(folder);
  process.start(program, arguments);
  if (!process.waitForStarted(30000)) return result;
  if (!process.waitForFinished(limitMs)) {
    process.kill();
    process.waitForFinished(10000);
    result.Errors = process.readAllStandardError().toStdString();
    return result;
  }
  result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Errors = process.readAllStandardError().toStdString();
  return result;
}

class UnattendedStart : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureCoreApplication();
    tools_ = QStringLiteral(QOR_TOOLS_DIR);
    ASSERT_TRUE(dir_.isValid());
    const QString runtime = dir_.filePath("run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("QT_QPA_PLATFORM", "offscreen");
    env_.insert("XDG_RUNTIME_DIR", runtime);
    env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
  }
  bool Built(const char* program) const { return QFileInfo::exists(tools_ + "/" + program); }

  QTemporaryDir dir_;
  QString tools_;
  QProcessEnvironment env_;
};

// A macro named on the command line, with a library in the USERLIB of the data folder given with --data
// that cannot be loaded: the start shows no box (it would wait for ever), the message goes to standard
// error and to the macro's log, the macro runs, and the program ends without success.
TEST_F(UnattendedStart, AMacroStartToldOfALibraryItCannotLoadEndsWithTheMessageOnStandardError) {
  if (!Built("qorvant")) GTEST_SKIP() << "qorvant is not built";
  const QString data = dir_.filePath("shared/data");
  MakeDataFolderWithBrokenLibrary(data);
  const QString job = dir_.filePath("job");
  QDir().mkpath(job);
  WriteWhole(job + "/p.txt", "x = 3\r\ny = x^2\r\n");
  WriteWhole(job + "/m.qmf", "OPEN p.txt\r\nSOLVE\r\nSAVESOL sol.txt\r\n");
  const TRun run = RunProgram(tools_ + "/qorvant", {"--data", data, job + "/m.qmf"}, dir_.path(), env_);
  ASSERT_NE(run.Status, -1) << "the start waited for an answer";
  EXPECT_EQ(run.Status, 1) << run.Errors;
  EXPECT_NE(run.Errors.find("X.DLF"), std::string::npos) << run.Errors;
  const std::string log = ReadWhole(job + "/QORMacro.log");
  EXPECT_NE(log.find("X.DLF"), std::string::npos) << log;
  EXPECT_NE(ReadWhole(job + "/sol.txt").find("y=9"), std::string::npos) << log;
}

// What an unattended run writes on standard error is the program's own messages: no note of the Qt
// library (a runtime folder not set, a painter that could not begin, a plugin's limits) comes before them,
// and a client's failure to reach a copy is told in words, not as the socket library's text.
TEST_F(UnattendedStart, StandardErrorHoldsTheProgramsMessagesOnly) {
  if (!Built("qorvant") || !Built("qor-send")) GTEST_SKIP() << "qorvant or qor-send is not built";
  const QString job = dir_.filePath("quiet");
  QDir().mkpath(job);
  WriteWhole(job + "/p.txt", "x = 3\r\ny = x^2\r\n");
  WriteWhole(job + "/m.qmf", "OPEN p.txt\r\nSOLVE\r\nPRINT EQU\r\n");
  QProcessEnvironment env = env_;
  env.remove("XDG_RUNTIME_DIR");  // Qt would say so
  env.remove("QOR_QT_MESSAGES");
  const TRun run = RunProgram(tools_ + "/qorvant", {job + "/m.qmf"}, dir_.path(), env);
  ASSERT_NE(run.Status, -1);
  EXPECT_EQ(run.Status, 1) << run.Errors;  // nothing to print on
  EXPECT_NE(run.Errors.find("PRINT EQU"), std::string::npos) << run.Errors;
  for (const char* note : {"QStandardPaths", "QPainter", "propagateSizeHints", "QLocalSocket"})
    EXPECT_EQ(run.Errors.find(note), std::string::npos) << note << "\n" << run.Errors;
  for (const QStringList& arguments : {QStringList{"--socket", "", "SOLVE"},
                                       QStringList{"--socket", dir_.filePath("no/such/socket"), "SOLVE"}}) {
    const TRun send = RunProgram(tools_ + "/qor-send", arguments, dir_.path(), env_);
    EXPECT_EQ(send.Status, 2) << send.Errors;
    EXPECT_FALSE(send.Errors.empty());
    EXPECT_EQ(send.Errors.find("QLocalSocket"), std::string::npos) << send.Errors;
  }
}

// A start that serves requests without a person (/HIDE) with the same library: no box waits at the start;
// the message is on standard error and the requests are answered.
TEST_F(UnattendedStart, AHiddenStartServesRequestsWithTheLibraryMessageOnStandardError) {
  if (!Built("qorvant") || !Built("qor-send")) GTEST_SKIP() << "qorvant or qor-send is not built";
  const QString data = dir_.filePath("shared/data");
  MakeDataFolderWithBrokenLibrary(data);
  QProcess program;  // killed and reaped when it goes out of scope, on every path
  program.setProcessEnvironment(env_);
  program.setWorkingDirectory(dir_.path());
  program.start(tools_ + "/qorvant", {"/HIDE", "--data", data});
  ASSERT_TRUE(program.waitForStarted(30000));
  // asked until it answers (its socket comes a moment after the start): a start held by a box never does
  std::string answer;
  QElapsedTimer timer;
  timer.start();
  while (answer != "CalcsDone\n" && timer.elapsed() < 60000 && program.state() == QProcess::Running) {
    QProcess client;
    client.setProcessEnvironment(env_);
    client.start(tools_ + "/qor-send", {"--timeout", "10", "[UNITS K]"});
    client.waitForFinished(30000);
    answer = client.readAllStandardOutput().toStdString();
    if (answer != "CalcsDone\n") QThread::msleep(200);
  }
  EXPECT_EQ(answer, "CalcsDone\n");
  QProcess quit;
  quit.setProcessEnvironment(env_);
  quit.start(tools_ + "/qor-send", {"--timeout", "30", "QUIT"});
  quit.waitForFinished(60000);
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished(10000);
  }
  EXPECT_NE(program.readAllStandardError().toStdString().find("X.DLF"), std::string::npos);
}

// A program started in a folder holding data/ (as a received archive unpacks, with a library in its
// USERLIB) never takes that data folder: the window program's macro start, qor-solve and qor-core read the
// program's own data; --data naming the folder takes it.
TEST_F(UnattendedStart, NoProgramTakesTheDataFolderOfTheFolderItStartsIn) {
  if (!Built("qorvant") || !Built("qor-solve") || !Built("qor-core")) GTEST_SKIP() << "the programs are not built";
  const QString work = dir_.filePath("received");
  MakeDataFolderWithBrokenLibrary(work + "/data");
  WriteWhole(work + "/p.txt", "x = 3\r\ny = x^2\r\n");
  WriteWhole(work + "/m.qmf", "OPEN p.txt\r\nSOLVE\r\nSAVESOL sol.txt\r\n");

  const TRun macro = RunProgram(tools_ + "/qorvant", {work + "/m.qmf"}, work, env_);
  ASSERT_NE(macro.Status, -1) << "the start waited for an answer";
  EXPECT_EQ(macro.Status, 0) << macro.Errors;
  EXPECT_EQ(macro.Errors.find("X.DLF"), std::string::npos) << macro.Errors;
  EXPECT_EQ(ReadWhole(work + "/QORMacro.log").find("X.DLF"), std::string::npos);
  EXPECT_NE(ReadWhole(work + "/sol.txt").find("y=9"), std::string::npos);

  const TRun solve = RunProgram(tools_ + "/qor-solve", {"p.txt"}, work, env_);
  EXPECT_EQ(solve.Status, 0) << solve.Errors;
  EXPECT_NE(solve.Out.find("y = 9"), std::string::npos) << solve.Out;
  EXPECT_EQ(solve.Errors.find("X.DLF"), std::string::npos) << solve.Errors;

  const TRun core = RunProgram(tools_ + "/qor-core", {}, work, env_);
  EXPECT_EQ(core.Status, 0) << core.Errors;
  EXPECT_NE(core.Out.find("loaded from "), std::string::npos) << core.Out;
  EXPECT_EQ(core.Out.find(work.toStdString()), std::string::npos) << core.Out;

  // named with --data, the folder is taken (its library is met, and reported)
  const TRun named = RunProgram(tools_ + "/qor-solve", {"--data", "data", "p.txt"}, work, env_);
  EXPECT_EQ(named.Status, 0) << named.Errors;
  EXPECT_NE(named.Errors.find("X.DLF"), std::string::npos) << named.Errors;
}

}  // namespace
