#include "commands/problem_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/globals.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

namespace qor::commands {
namespace {

class ProblemFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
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

}  // namespace
}  // namespace qor::commands
