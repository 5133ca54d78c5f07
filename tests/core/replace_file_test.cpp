// The whole-file writes: read-only and non-regular targets refused, links followed, permissions kept or
// taken from the umask, and the temporary files of killed writers cleared at the next save.
#include "core/replace_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/services.h"
#include "../child_process.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

class ReplaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qor_replace_file_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
  }
  std::string Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
  // Names in a folder that are temporary files of the whole-file writes.
  static std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind(".~", 0) == 0) names.push_back(entry.path().filename().string());
    return names;
  }
  // The id of a process that has ended.
  static pid_t EndedProcess() {
    test_support::ChildGuard child(::fork());
    const pid_t pid = child.Pid();
    if (pid == 0) ::_exit(0);
    child.WaitFor(std::chrono::seconds(60));
    return pid;
  }

  fs::path folder_;
};

// A file without write bits is refused even for a user that may write any file; so is one this user
// may not write, a folder and a FIFO. The old contents stay and no temporary file is left.
TEST_F(ReplaceFile, ReadOnlyAndNonRegularTargetsAreRefused) {
  const std::string readOnly = Write(folder_ / "locked.txt", "old\r\n");
  ::chmod(readOnly.c_str(), 0444);
  EXPECT_EQ(CheckWritableTarget(readOnly), IoAccessDenied);
  EXPECT_EQ(WriteFileReplacing(readOnly, "new\r\n"), IoAccessDenied);
  EXPECT_EQ(AppendToFile(readOnly, "more\r\n"), IoAccessDenied);
  EXPECT_EQ(Read(readOnly), "old\r\n");
  // Through a link to it as well.
  fs::create_symlink(readOnly, folder_ / "link_to_locked.txt");
  EXPECT_EQ(WriteFileReplacing((folder_ / "link_to_locked.txt").string(), "new\r\n"), IoAccessDenied);
  EXPECT_EQ(Read(readOnly), "old\r\n");

  const fs::path sub = folder_ / "sub.txt";
  fs::create_directories(sub);
  EXPECT_EQ(WriteFileReplacing(sub.string(), "x"), IoIsFolder);
  EXPECT_TRUE(fs::is_directory(sub));
  const fs::path fifo = folder_ / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(WriteFileReplacing(fifo.string(), "x"), IoNotRegularFile);
  EXPECT_EQ(WriteFileReplacing("/dev/null", "x"), IoNotRegularFile);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(Temporaries(folder_).empty());

  // Writable files and new files pass the check.
  const std::string writable = Write(folder_ / "open.txt", "a");
  EXPECT_EQ(CheckWritableTarget(writable), 0);
  EXPECT_EQ(CheckWritableTarget((folder_ / "new.txt").string()), 0);
  EXPECT_EQ(WriteFileReplacing(writable, "b"), 0);
  EXPECT_EQ(Read(writable), "b");
}

// Every name the file system takes can be written: the temporary file beside it keeps within the
// folder's name limit however long the target's name is, and the files of a loop of links are told as such.
TEST_F(ReplaceFile, NamesUpToTheLimitAreWrittenAndLoopsOfLinksAreTold) {
  for (const std::size_t length : {200U, 241U, 242U, 250U, 255U}) {
    const fs::path target = folder_ / std::string(length, 'n');
    EXPECT_EQ(WriteFileReplacing(target.string(), "first"), 0) << length;
    EXPECT_EQ(WriteFileReplacing(target.string(), "second"), 0) << length;
    EXPECT_EQ(AppendToFile(target.string(), "+"), 0) << length;
    EXPECT_EQ(Read(target), "second+") << length;
  }
  EXPECT_TRUE(Temporaries(folder_).empty());
  // a name longer than the file system takes is told as too long
  const int tooLong = WriteFileReplacing((folder_ / std::string(256, 'n')).string(), "x");
  EXPECT_EQ(tooLong, ENAMETOOLONG);
  fs::create_symlink(folder_ / "loop_b", folder_ / "loop_a");
  fs::create_symlink(folder_ / "loop_a", folder_ / "loop_b");
  EXPECT_EQ(WriteFileReplacing((folder_ / "loop_a").string(), "x"), ELOOP);
  EXPECT_TRUE(Temporaries(folder_).empty());
}

// Saving through a link (or a chain of them, relative or absolute) replaces the file the link points
// to, in that file's folder; the link stays a link.
TEST_F(ReplaceFile, LinksAreFollowedToTheFileTheyNameAndStayLinks) {
  fs::create_directories(folder_ / "real");
  fs::create_directories(folder_ / "links");
  const fs::path target = folder_ / "real" / "data.txt";
  Write(target, "old");
  ::chmod(target.c_str(), 0640);
  fs::create_symlink("../real/data.txt", folder_ / "links" / "relative.txt");
  fs::create_symlink(folder_ / "links" / "relative.txt", folder_ / "links" / "chain.txt");

  EXPECT_EQ(ResolveSaveTarget((folder_ / "links" / "chain.txt").string()), (folder_ / "links" / "../real/data.txt").string());
  ASSERT_EQ(WriteFileReplacing((folder_ / "links" / "chain.txt").string(), "new"), 0);
  EXPECT_TRUE(fs::is_symlink(folder_ / "links" / "chain.txt"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "links" / "relative.txt"));
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  ASSERT_EQ(AppendToFile((folder_ / "links" / "relative.txt").string(), "+"), 0);
  EXPECT_EQ(Read(target), "new+");

  // A link to a file not there yet creates the file it names.
  fs::create_symlink("../real/later.txt", folder_ / "links" / "dangling.txt");
  ASSERT_EQ(WriteFileReplacing((folder_ / "links" / "dangling.txt").string(), "made"), 0);
  EXPECT_TRUE(fs::is_symlink(folder_ / "links" / "dangling.txt"));
  EXPECT_EQ(Read(folder_ / "real" / "later.txt"), "made");
  EXPECT_TRUE(Temporaries(folder_ / "real").empty());
  EXPECT_TRUE(Temporaries(folder_ / "links").empty());
}

// A new file takes the user's default permissions; a replaced file keeps its own, never wider.
TEST_F(ReplaceFile, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  const mode_t saved = ::umask(027);
  const fs::path created = folder_ / "created.txt";
  EXPECT_EQ(WriteFileReplacing(created.string(), "x"), 0);
  EXPECT_EQ(ModeOf(created), 0640u);
  const fs::path narrow = folder_ / "narrow.txt";
  Write(narrow, "x");
  ::chmod(narrow.c_str(), 0600);
  ::umask(0);
  EXPECT_EQ(WriteFileReplacing(narrow.string(), "y"), 0);
  EXPECT_EQ(ModeOf(narrow), 0600u);
  ::umask(saved);
}

TEST_F(ReplaceFile, TemporaryNamesAreRecognised) {
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {
      {".~data.txt.1234.AbC0eF", true},   {".~a.1.zzzzzz", true},         {".~data.txt.AbC0eF", false},
      {".~data.txt.12a4.AbC0eF", false},  {"data.txt.1234.AbC0eF", false}, {".~data.txt.1234.AbC0e", false},
      {".~data.txt.1234.AbC0e!", false},  {".~.1234.AbC0eF", false},      {".~x.12345678901.abcdef", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.ours) << c.name;
}

// A writer killed during a save leaves its temporary file; the next save to the same folder removes
// it. Temporary files of a writer that still runs (it holds the lock), of another name form, or that
// are no regular files stay.
TEST_F(ReplaceFile, TemporariesOfKilledWritersAreRemovedAtTheNextSave) {
  const std::string target = Write(folder_ / "data.txt", "old");
  test_support::ChildGuard child(::fork());
  if (child.Pid() == 0) {
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd >= 0) (void)::write(fd, "partial", 7);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  ASSERT_GT(child.Pid(), 0);
  int status = 0;
  ASSERT_TRUE(child.WaitFor(std::chrono::seconds(60), &status));
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(Temporaries(folder_).size(), 1u);
  EXPECT_EQ(Read(target), "old");

  const pid_t ended = EndedProcess();
  const std::string stale = ".~other.txt." + std::to_string(ended) + ".Ab12Cd";
  const std::string lockedByWriter = ".~held.txt." + std::to_string(ended) + ".Zz98Yy";
  const std::string living = ".~live.txt." + std::to_string(::getppid()) + ".Qq11Ww";
  const std::string foreign = ".~notours.txt.Ab12Cd";
  for (const std::string& name : {stale, lockedByWriter, living, foreign}) Write(folder_ / name, "x");
  fs::create_directories(folder_ / (".~dir.txt." + std::to_string(ended) + ".Aa11Bb"));
  const int held = ::open((folder_ / lockedByWriter).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ASSERT_EQ(WriteFileReplacing(target, "new"), 0);
  EXPECT_EQ(Read(target), "new");
  std::vector<std::string> left = Temporaries(folder_);
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {".~dir.txt." + std::to_string(ended) + ".Aa11Bb", lockedByWriter, living,
                                       foreign};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  ::close(held);
}

}  // namespace
}  // namespace qor
