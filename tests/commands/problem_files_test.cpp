#include "commands/problem_files.h"

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "../program_mode_for_tests.h"

namespace fs = std::filesystem;

namespace qor::commands {
namespace {

class ProblemFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    headless_ = engine.Headless;
    ErrorNumber = 0;
    folder_ = fs::temp_directory_path() / ("qor_problem_files_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    ErrorNumber = 0;
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  THeadlessNeighbours* neighbours_ = nullptr;
  platform::HeadlessState* headless_ = nullptr;
  fs::path folder_;
};

TEST(ProblemFileNames, ExtensionSaveNameAndAutosaveCopy) {
  struct TCase {
    std::string File, Extension, QorName, AutoSave;
  };
  const TCase cases[] = {
      {"/p/pump.qor", ".QOR", "/p/pump.QOR", "/p/~pump.qor"},
      {"/p/data.txt", ".TXT", "/p/data.QOR", "/p/~data.txt"},
      {"/p.d/model.xpt", ".XPT", "/p.d/model.QOR", "/p.d/~model.xpt"},  // a dot in the folder is no extension
      {"/p/long.xptx", ".XPT", "/p/long.QOR", "/p/~long.xptx"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ProblemExtension(c.File), c.Extension) << c.File;
    EXPECT_EQ(QorNameOf(c.File), c.QorName) << c.File;
    EXPECT_EQ(AutoSaveNameOf(c.File), c.AutoSave) << c.File;
  }
  EXPECT_EQ(ProblemExtension(""), ".QOR");  // an untitled problem
}

TEST_F(ProblemFiles, ATextFileBecomesTheEquationsAndASavedProblemReadsBack) {
  ASSERT_TRUE(ReadProblem(Write("eq.txt", "x = 2\r\ny = x + 1\r\n"), neighbours_->Editor));
  EXPECT_EQ(neighbours_->Editor.Text(), "x = 2\r\ny = x + 1\r\n");

  const std::string saved = (folder_ / "eq.qor").string();
  ProblemUnchanged = false;
  ASSERT_TRUE(SaveProblemAs(saved, false, false));
  neighbours_->Editor.SetText("z = 0\r\n");
  ASSERT_TRUE(ReadProblem(saved, neighbours_->Editor));
  EXPECT_EQ(neighbours_->Editor.Text(), "x = 2\r\ny = x + 1\r\n");

  // the autosave copy leaves the problem's changed state as it was
  for (const bool unchanged : {false, true}) {
    ProblemUnchanged = unchanged;
    WriteAutoSaveCopy(AutoSaveNameOf(saved));
    EXPECT_EQ(ProblemUnchanged, unchanged);
  }
  EXPECT_TRUE(fs::exists(folder_ / "~eq.qor"));
}

TEST_F(ProblemFiles, MergeReturnsATextFilesTextAndAFileThatCannotBeReadIsShown) {
  std::string text;
  ASSERT_TRUE(ReadMergeFile(Write("more.txt", "z = 9\r\n"), text));
  EXPECT_EQ(text, "z = 9\r\n");

  neighbours_->Editor.SetText("x = 1\r\n");
  headless_->boxes.clear();
  EXPECT_FALSE(ReadMergeFile((folder_ / "missing.txt").string(), text));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(headless_->boxes.size(), 1U);
  headless_->boxes.clear();
  EXPECT_FALSE(ReadProblem((folder_ / "missing.txt").string(), neighbours_->Editor));
  EXPECT_EQ(headless_->boxes.size(), 1U);
  EXPECT_EQ(neighbours_->Editor.Text(), "x = 1\r\n");  // nothing of the problem is lost
}

// Another program changes the problem's file after it was read (or saved): the file is not replaced
// without the user's word. A run without a person refuses with the message; the window's own question
// passes replaceChanged.
TEST_F(ProblemFiles, AFileChangedByAnotherProgramIsNotReplacedUnasked) {
  const std::string file = (folder_ / "job.qor").string();
  ASSERT_TRUE(ReadProblem(Write("job.txt", "x = 2\r\n"), neighbours_->Editor));
  ASSERT_TRUE(SaveProblemAs(file, false, false));
  EXPECT_FALSE(ChangedOnDiskSinceRead(file));
  // saved again unchanged on disk: no question
  ASSERT_TRUE(SaveProblemAs(file, false, false));

  const std::string theirs = "written by another program\r\n";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << theirs;
  EXPECT_TRUE(ChangedOnDiskSinceRead(file));
  EXPECT_FALSE(ChangedOnDiskSinceRead((folder_ / "other.qor").string()));  // only the problem's own file
  test_support::SetProgramSilent(true);
  headless_->boxes.clear();
  EXPECT_FALSE(SaveProblemAs(file, false, false));
  EXPECT_EQ(ErrorNumber, msg::ChangedAnotherProgramSinceOpened);
  EXPECT_TRUE(headless_->boxes.empty());
  test_support::SetProgramSilent(false);
  ErrorNumber = 0;
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), theirs);

  // the user agreed: replaced, and the new stamp makes the next save quiet
  ASSERT_TRUE(SaveProblemAs(file, false, false, true));
  EXPECT_FALSE(ChangedOnDiskSinceRead(file));
  ASSERT_TRUE(ReadProblem(file, neighbours_->Editor));
  EXPECT_EQ(neighbours_->Editor.Text(), "x = 2\r\n");

  // a file read anew is the new reference (a later time on the file: bytes added to it would make it a
  // damaged problem file)
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  EXPECT_TRUE(ChangedOnDiskSinceRead(file));
  ASSERT_TRUE(ReadProblem(file, neighbours_->Editor));
  EXPECT_FALSE(ChangedOnDiskSinceRead(file));
}

}  // namespace
}  // namespace qor::commands
