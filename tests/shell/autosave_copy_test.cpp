// The autosave copy that a run of the program left when it ended without saving (a crash, a kill): every
// way of opening its problem names it and offers it, nothing replaces or deletes it before the answer, and
// a run without a person asks nothing and keeps it.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "commands/problem_files.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "files/problem_file.h"
#include "platform/services.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/problem_file_commands.h"
#include "shell_test_support.h"
#include "../program_mode_for_tests.h"

namespace qor::shell {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The dialog's choices, as its buttons close it.
constexpr int KeepAside = QDialog::Rejected;
constexpr int OpenCopy = QDialog::Accepted;
constexpr int Discard = 2;

class AutoSaveCopy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    Preferences.SetWord(31, 8);  // recent-file count
    folder_ = fs::temp_directory_path() / ("qor_autosave_copy_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    window_ = std::make_unique<TQOR_D>();
    window_->Equations()->Show();
  }
  void TearDown() override {
    SetModalRunner({});
    test_support::SetProgramSilent(false);
    window_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }
  TProblemFileCommands& Problem() { return window_->ProblemFile(); }

  // The problem file NAME with `saved` as its equations, and ~NAME as a run that ended unsaved left it,
  // holding `typed`, written a minute after NAME (or a minute before with older).
  void LeaveCopy(const fs::path& name, const std::string& saved, const std::string& typed, bool older = false) {
    Memo().SetText(typed);
    const fs::path scratch = folder_ / ("scratch" + name.extension().string());
    ASSERT_TRUE(SaveProblemFile(scratch.string(), false, false, false));
    Memo().SetText(saved);
    ASSERT_TRUE(SaveProblemFile(name.string(), false, false, false));
    const fs::path copy = name.parent_path() / ("~" + name.filename().string());
    fs::rename(scratch, copy);
    fs::last_write_time(copy, fs::last_write_time(name) + std::chrono::seconds(older ? -60 : 60));
    Memo().SetText("");
    ProblemUnchanged = true;
  }

  platform::HeadlessState* headless_ = nullptr;
  fs::path folder_;
  std::unique_ptr<TQOR_D> window_;
};

// Every way a person opens a problem (File > Open, a recent file, the command line, a macro line of the
// macro window) asks about the copy before anything is read; each answer does what it says, and none
// loses the copy's text.
TEST_F(AutoSaveCopy, EveryWayOfOpeningOffersTheCopyAndEachAnswerDoesWhatItSays) {
  const fs::path name = folder_ / "pump.qor";
  const fs::path copy = folder_ / "~pump.qor";
  const fs::path aside = folder_ / "pump (autosave copy).qor";
  const std::string saved = "x = 1\r\n", typed = "x = 1\r\ny = x + 41\r\n";
  struct TWay {
    const char* Name;
    std::function<void()> Open;
  };
  const std::vector<TWay> ways = {
      {"File > Open", [&] { Problem().OpenChosenFile(name.string()); }},
      {"recent file",
       [&] {
         Problem().ListRecentFile(name.string());
         Problem().OpenFileItem(static_cast<int>(Problem().RecentFiles.size()) - 1);
       }},
      {"command line", [&] { Problem().ReadaFile(name.string()); }},
      {"macro window OPEN", [&] { EXPECT_TRUE(window_->Registry().RunMacroLine("OPEN '" + name.string() + "'").Ok); }}};
  for (const TWay& way : ways) {
    for (const int answer : {OpenCopy, KeepAside, Discard}) {
      SCOPED_TRACE(std::string(way.Name) + " answered " + std::to_string(answer));
      LeaveCopy(name, saved, typed);
      const std::string copyBytes = ReadAll(copy);
      int asked = 0;
      SetModalRunner([&](QDialog& d) {
        ++asked;
        EXPECT_EQ(d.windowTitle().toStdString(), "Autosave Copy");
        const QLabel* text = d.findChild<QLabel*>();
        EXPECT_NE(text, nullptr);
        if (text != nullptr) {
          EXPECT_TRUE(text->text().contains(QString::fromStdString(copy.string())));
          EXPECT_TRUE(text->text().contains(QStringLiteral("newer than the file")));
          EXPECT_TRUE(text->text().contains(QString::fromStdString(aside.string())));
        }
        // nothing has touched the copy before the answer
        EXPECT_EQ(ReadAll(copy), copyBytes);
        return answer;
      });
      way.Open();
      SetModalRunner({});
      EXPECT_EQ(asked, 1);
      EXPECT_EQ(Problem().FileName, name.string());
      if (answer == OpenCopy) {
        EXPECT_EQ(Memo().Text(), typed);
        EXPECT_FALSE(ProblemUnchanged);
        EXPECT_EQ(ReadAll(copy), copyBytes);
        // Save writes the copy's problem to the file; the copy then goes
        ASSERT_TRUE(Problem().SaveAsFile(name.string()));
        EXPECT_FALSE(fs::exists(copy));
        Memo().SetText("");
        ASSERT_TRUE(commands::ReadProblem(name.string(), Memo()));
        EXPECT_EQ(Memo().Text(), typed);
      } else if (answer == KeepAside) {
        EXPECT_EQ(Memo().Text(), saved);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_EQ(ReadAll(aside), copyBytes);
      } else {
        EXPECT_EQ(Memo().Text(), saved);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(aside));
      }
      fs::remove(aside);
      fs::remove(copy);
    }
  }
}

// Esc (or the window's close button) keeps the copy aside, never over a file: a name already taken gets a
// number. A copy older than the file is offered too, as older; a copy with the file's own bytes, or one
// this run wrote, is no copy to ask about.
TEST_F(AutoSaveCopy, EscKeepsTheCopyAsideUnderAFreeNameAndOnlyADifferentCopyIsOffered) {
  const fs::path name = folder_ / "fan.txt";
  const fs::path copy = folder_ / "~fan.txt";
  WriteAll(folder_ / "fan (autosave copy).txt", "a file of the user's\r\n");
  LeaveCopy(name, "a = 1\r\n", "a = 2\r\n", true);
  const std::string copyBytes = ReadAll(copy);
  int asked = 0;
  Problem().AutoSaveTimer.start(60'000);
  SetModalRunner([&](QDialog& d) {
    ++asked;
    const QLabel* text = d.findChild<QLabel*>();
    EXPECT_TRUE(text != nullptr && text->text().contains(QStringLiteral("older than the file")));
    // no autosave (nor its question for a problem without a name yet) while the question is open
    EXPECT_FALSE(Problem().AutoSaveTimer.isActive());
    d.reject();
    return d.result();
  });
  Problem().ReadaFile(name.string());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Problem().AutoSaveTimer.isActive());
  Problem().AutoSaveTimer.stop();
  EXPECT_EQ(ReadAll(folder_ / "fan (autosave copy).txt"), "a file of the user's\r\n");
  EXPECT_EQ(ReadAll(folder_ / "fan (autosave copy 2).txt"), copyBytes);
  EXPECT_FALSE(fs::exists(copy));

  // a copy equal to the file, and the copy this run's autosave wrote, are not asked about
  fs::copy_file(name, copy);
  Problem().ReadaFile(name.string());
  EXPECT_EQ(asked, 1);
  fs::remove(copy);
  // (the problem saved under another name: the copy of the first name stays, this run's own)
  Memo().SetText("a = 3\r\n");
  Problem().FileName = name.string();
  Problem().AutoSaveTimerTimer();
  ASSERT_TRUE(fs::exists(copy));
  Problem().FileName = (folder_ / "other.txt").string();
  Problem().AutoSaveTimerTimer();
  ProblemUnchanged = true;
  Problem().ReadaFile(name.string());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(fs::exists(copy));
}

// A problem that takes the name of a copy another run left (Save As from another problem, a second copy of
// the program saving it) neither deletes the copy nor writes its autosave over it, nor does New: the user
// is told once, and the next open of the name offers the copy, whose save then deletes it.
TEST_F(AutoSaveCopy, ASaveUnderTheNameOfALeftCopyKeepsTheCopyUntilItIsAnswered) {
  const fs::path name = folder_ / "duct.txt";
  const fs::path copy = folder_ / "~duct.txt";
  const std::string typed = "d = 1\r\ne = d * 9\r\n";
  LeaveCopy(name, "d = 1\r\n", typed);
  const std::string copyBytes = ReadAll(copy);
  int asked = 0;
  SetModalRunner([&](QDialog&) {
    ++asked;
    return OpenCopy;
  });
  headless_->boxes.clear();
  Memo().SetText("other = 2\r\n");
  ASSERT_TRUE(Problem().SaveAsFile(name.string()));
  EXPECT_EQ(ReadAll(copy), copyBytes);
  Memo().SetText("other = 3\r\n");
  ProblemUnchanged = false;
  for (int minute = 0; minute < 2; ++minute) Problem().AutoSaveTimerTimer();
  EXPECT_EQ(ReadAll(copy), copyBytes);
  ASSERT_TRUE(Problem().SaveAsFile(name.string()));
  Problem().New();
  EXPECT_EQ(ReadAll(copy), copyBytes);
  EXPECT_EQ(asked, 0);
  int told = 0;
  for (const auto& box : headless_->boxes) told += box.text.find(copy.string()) != std::string::npos ? 1 : 0;
  EXPECT_EQ(told, 1);

  Problem().ReadaFile(name.string());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Memo().Text(), typed);
  ASSERT_TRUE(Problem().SaveAsFile(name.string()));
  EXPECT_FALSE(fs::exists(copy));
}

// A run without a person (a macro named on the command line, a request of another program) asks nothing:
// it opens the file as it stands, says so, and nothing of the run (its saves, an autosave) replaces or
// deletes the copy. A person who opens the problem later is still offered it.
TEST_F(AutoSaveCopy, ARunWithoutAPersonAsksNothingAndLeavesTheCopyAsItIs) {
  const fs::path name = folder_ / "cycle.qor";
  const fs::path copy = folder_ / "~cycle.qor";
  LeaveCopy(name, "p = 1\r\n", "p = 1\r\nq = 2\r\n");
  const std::string copyBytes = ReadAll(copy);
  int asked = 0;
  SetModalRunner([&](QDialog&) {
    ++asked;
    return KeepAside;
  });
  std::vector<std::string> logged;
  {
    test_support::SetProgramSilent(true);
    const platform::TSilentRun run([&logged](const platform::MessageBoxRequest& box, int) { logged.push_back(box.text); });
    ASSERT_TRUE(Problem().OpenChosenFile(name.string()));
    EXPECT_EQ(Memo().Text(), "p = 1\r\n");
    Memo().SetText("p = 5\r\n");
    ASSERT_TRUE(Problem().SaveAsFile(name.string()));
    commands::WriteAutoSaveCopy(copy.string());
    test_support::SetProgramSilent(false);
  }
  // nor does the window's autosave, nor New, afterwards
  Problem().FileName = name.string();
  Problem().AutoSaveTimerTimer();
  Problem().New();
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(copy.string()), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find("it was left as it is"), std::string::npos) << logged[0];
  EXPECT_EQ(ReadAll(copy), copyBytes);

  // the person who opens it next is asked (the copy is older than the file saved meanwhile)
  fs::last_write_time(name, fs::last_write_time(copy) + std::chrono::seconds(60));
  SetModalRunner([&](QDialog& d) {
    ++asked;
    const QLabel* text = d.findChild<QLabel*>();
    EXPECT_TRUE(text != nullptr && text->text().contains(QStringLiteral("older than the file")));
    return OpenCopy;
  });
  Problem().ReadaFile(name.string());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Memo().Text(), "p = 1\r\nq = 2\r\n");
}

// The program itself, run with a macro file after a copy was left: OPEN and SAVE of the problem leave the
// copy as it was, the run ends with success, and its log names the copy.
TEST_F(AutoSaveCopy, TheProgramRunByAMacroKeepsTheCopyAndLogsIt) {
  const fs::path name = folder_ / "job.qor";
  const fs::path copy = folder_ / "~job.qor";
  LeaveCopy(name, "u = 1\r\n", "u = 1\r\nv = u * 3\r\n");
  const std::string copyBytes = ReadAll(copy);
  const fs::path macro = folder_ / "run.qmf";
  WriteAll(macro, "OPEN " + name.string() + "\r\nSOLVE\r\nSAVE " + name.string() + "\r\n");
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const fs::path runtime = folder_ / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((folder_ / "config").string()));
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(QString::fromStdString(folder_.string()));
  process.start(QStringLiteral(QOR_PROGRAM_FILE),
                {QString::fromStdString(macro.string()), QStringLiteral("--data"), QStringLiteral(QOR_SOURCE_DATA_DIR)});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(ReadAll(copy), copyBytes);
  const std::string log = ReadAll(folder_ / "QORMacro.log");
  EXPECT_NE(log.find(copy.string()), std::string::npos) << log;
}

}  // namespace
}  // namespace qor::shell
