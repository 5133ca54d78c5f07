#include "commands/problem_files.h"

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// An Equations text of length characters as the editor counts them (each line end CR LF): a few
// equations and comment lines.
std::string TextOfLength(std::size_t length) {
  std::string text = "x = 2\r\ny = x * 3";
  while (text.size() + 2 + 64 + 2 < length) text += "\r\n{" + std::string(62, 'c') + "}";
  text += "\r\n{" + std::string(length - text.size() - 4, 'a') + "}";
  return text;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whatever a save writes opens again, up to the editor's limit: the mark a text save puts in front is not
// counted against it, no zero byte follows the text, and a text problem opened and saved again is the same
// file (the mark is taken off when it is read, not piled up).
TEST_F(ProblemFiles, EveryFormSavedAtTheEditorsLimitOpensAgainAsItWasSaved) {
  for (const std::size_t length : {std::size_t{196602}, std::size_t{196605}, std::size_t{196608}}) {
    const std::string text = TextOfLength(length);
    ASSERT_EQ(text.size(), length);
    // .lib of a problem without modules is written as text too
    for (const char* name : {"p.txt", "p.eqn", "p.lib", "p.qor", "p.xpt"}) {
      SCOPED_TRACE(std::to_string(length) + " " + name);
      const std::string path = (folder_ / name).string();
      neighbours_->Editor.SetText(text);
      headless_->boxes.clear();
      ASSERT_TRUE(SaveProblemAs(path, false, false));
      const bool plain = std::string(name) != "p.qor" && std::string(name) != "p.xpt";
      if (plain) {
        const std::string bytes = Bytes(path);
        EXPECT_EQ(bytes, "{$DS.}" + text);
        EXPECT_EQ(bytes.find('\0'), std::string::npos);
      }
      neighbours_->Editor.SetText("z = 0\r\n");
      ASSERT_TRUE(ReadProblem(path, neighbours_->Editor)) << (headless_->boxes.empty() ? "" : headless_->boxes[0].text);
      EXPECT_TRUE(headless_->boxes.empty());
      EXPECT_EQ(neighbours_->Editor.Text(), text);
      if (plain) {
        // opened and saved again: the same bytes
        const std::string first = Bytes(path);
        ASSERT_TRUE(SaveProblemAs(path, false, false));
        EXPECT_EQ(Bytes(path), first);
      }
    }
  }
  // One character more is refused at the save, and the file saved before stays.
  neighbours_->Editor.SetText(TextOfLength(196609));
  const std::string kept = Bytes((folder_ / "p.txt").string());
  headless_->boxes.clear();
  EXPECT_FALSE(SaveProblemAs((folder_ / "p.txt").string(), false, false));
  EXPECT_EQ(Bytes((folder_ / "p.txt").string()), kept);
  ErrorNumber = 0;
}

// Text files written by older saves (a zero byte after the text) and by other programs (no mark) open as
// their text; a file of one character too many for the editor is refused, mark or not.
TEST_F(ProblemFiles, TextFilesWithAndWithoutTheSavesMarkOpenAsTheirText) {
  const std::string text = TextOfLength(196608);
  struct TCase {
    std::string Bytes;
    bool Opens;
  };
  const TCase cases[] = {{"{$DS.}" + text + std::string(1, '\0'), true},
                         {text, true},
                         {"{$DS.}" + text, true},
                         {"{$DS.}" + TextOfLength(196609), false},
                         {TextOfLength(196609), false},
                         {"{$DS.}" + TextOfLength(196609) + std::string(1, '\0'), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes.size());
    const std::string path = Write("older.txt", c.Bytes);
    neighbours_->Editor.SetText("z = 0\r\n");
    headless_->boxes.clear();
    ErrorNumber = 0;
    EXPECT_EQ(ReadProblem(path, neighbours_->Editor), c.Opens);
    EXPECT_EQ(neighbours_->Editor.Text(), c.Opens ? text : std::string("z = 0\r\n"));
    if (!c.Opens) {
      ASSERT_EQ(headless_->boxes.size(), 1U);
      EXPECT_EQ(headless_->boxes[0].text,
                "This operation exceeds the 196608 maximum character limit of the editor.  Sorry...");
    }
  }
  ErrorNumber = 0;
}

}  // namespace
}  // namespace qor::commands
