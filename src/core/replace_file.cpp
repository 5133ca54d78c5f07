/*
 * Replaces whole files through a temporary file in the target's own folder, and appends to
 * existing files in place. A save resolves links, checks the target, clears leftovers, creates and
 * locks the temporary file, writes the bytes, and then sets permissions, syncs, closes and
 * renames. The name of the temporary file carries the writer's process id, which a later save uses
 * together with the lock to tell an abandoned file from one in use. Whoever calls
 * CreateTemporaryBeside owns the descriptor until CommitTemporary takes it over and closes it.
 */
#include "core/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/services.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

constexpr const char* TemporaryPrefix = ".~";
constexpr std::size_t RandomPartLength = 6;  // the XXXXXX of mkstemp
// Bounds the walk along symbolic links, so that links pointing at each other cannot loop forever.
constexpr int MaxLinkDepth = 40;
// A temporary file whose writer cannot be told gone (another machine writing the folder) is kept this long.
constexpr std::time_t AbandonedAge = 24 * 60 * 60;

// write may take only part of the bytes, so the loop goes on from where it stopped and repeats a
// call cut short by a signal. A write of zero bytes counts as failure and may leave errno at 0,
// which is why the callers put EIO in its place.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
// gives mode 0644.
mode_t DefaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The writer's process id from a temporary file's name, or 0.
pid_t WriterOf(const std::string& fileName) {
  // The form check guarantees the two dots and the digits between them that the parsing relies on.
  // In ".~a.txt.1234.Ab3dE9" randomDot is 12 and pidDot is 7, which gives 1234.
  if (!IsTemporaryFileName(fileName)) return 0;
  const std::size_t randomDot = fileName.size() - RandomPartLength - 1;
  const std::size_t pidDot = fileName.rfind('.', randomDot - 1);
  long pid = 0;
  for (std::size_t i = pidDot + 1; i < randomDot; ++i) pid = pid * 10 + (fileName[i] - '0');
  return static_cast<pid_t>(pid);
}

// Signal 0 only probes for the process. Just ESRCH proves it gone; a refusal for lack of
// permission means that it exists under another user.
bool ProcessGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string ResolveSaveTarget(const std::string& path) {
  fs::path current(path);
  std::error_code ec;
  // A link to a missing file resolves to that missing path, so the save creates the file there and
  // keeps the link.
  for (int depth = 0; depth < MaxLinkDepth && fs::is_symlink(current, ec); ++depth) {
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) break;
    // A relative link counts from the folder of the link itself: /a/b pointing to c/d leads to
    // /a/c/d.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current.string();
}

int CheckWritableTarget(const std::string& path) {
  const std::string target = ResolveSaveTarget(path);
  struct stat st {};
  // A missing file is acceptable because a save may create it; other failures of stat are
  // reported.
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : IoCodeOfErrno(errno);
  if (S_ISDIR(st.st_mode)) return IoIsFolder;
  if (!S_ISREG(st.st_mode)) return IoNotRegularFile;
  // The write bits are checked as well as access(): a privileged user may write any file, but a file
  // marked read-only is still not replaced.
  if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return IoAccessDenied;
  return 0;
}

bool IsTemporaryFileName(const std::string& fileName) {
  // ".~" NAME "." PID "." six letters or digits
  const std::size_t prefix = std::char_traits<char>::length(TemporaryPrefix);
  if (fileName.size() < prefix + 1 + 2 + 1 + RandomPartLength || fileName.compare(0, prefix, TemporaryPrefix) != 0)
    return false;
  const std::size_t randomDot = fileName.size() - RandomPartLength - 1;
  if (fileName[randomDot] != '.') return false;
  for (std::size_t i = randomDot + 1; i < fileName.size(); ++i) {
    const char c = fileName[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  std::size_t i = randomDot;
  while (i > prefix && fileName[i - 1] >= '0' && fileName[i - 1] <= '9') --i;
  // Needs one to ten digits with a dot before them, and at least one character of NAME between the
  // prefix and that dot.
  return i < randomDot && randomDot - i <= 10 && i > prefix + 1 && fileName[i - 1] == '.';
}

void RemoveStaleTemporaries(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return;
  const std::time_t now = std::time(nullptr);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    const pid_t writer = WriterOf(name);
    if (writer == 0) continue;
    const std::string full = it->path().string();
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link with a matching name is passed over, as
    // are files of other users.
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // Another save in this same process may still be using its temporary file.
    if (writer == ::getpid()) continue;
    // A process id that looks alive may have been reused or belong to another machine, so such a
    // file is spared only until it is a day old.
    if (!ProcessGone(writer) && now - st.st_mtime < AbandonedAge) continue;
    // A writer that still runs holds the lock on its file.
    const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // The lock is tried without waiting; failing to get it means that the file is in use, and it
    // stays.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(full.c_str());
    ::close(fd);
  }
}

int CreateTemporaryBeside(const std::string& path, std::string& tempName) {
  tempName.clear();
  const int refused = CheckWritableTarget(path);
  if (refused != 0) {
    // Callers read the reason from errno and translate it with IoCodeOfErrno, so the access-denied
    // code is turned back into EACCES.
    errno = refused == IoAccessDenied ? EACCES : refused;
    return -1;
  }
  const fs::path target(ResolveSaveTarget(path));
  // Staying in the target's folder keeps both names on one file system, which rename requires.
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  RemoveStaleTemporaries(folder.string());
  // The temporary name holds as much of the target's name as the folder's name limit leaves room for, so
  // that every name the file system takes for the target can be saved.
  const std::string suffix = "." + std::to_string(::getpid()) + ".XXXXXX";
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t nameMax = limit > 0 ? static_cast<std::size_t>(limit) : 255;
  const std::size_t fixed = std::char_traits<char>::length(TemporaryPrefix) + suffix.size();
  std::string stem = target.filename().string();
  // With process id 1234 the fixed part takes 14 characters, so under a limit of 255 a name of 250
  // is cut to 241. At least one character stays, as IsTemporaryFileName demands.
  if (fixed + stem.size() > nameMax) stem.resize(nameMax > fixed + 1 ? nameMax - fixed : 1);
  const std::string pattern = (folder / (TemporaryPrefix + stem + suffix)).string();
  // mkostemp writes the random letters over the XXXXXX, so it needs a writable buffer that ends in
  // a null character.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  ::flock(fd, LOCK_EX | LOCK_NB);
  tempName = std::string(name.data());
  return fd;
}

// Takes over fd and closes it on success and failure alike; the caller must not use it again.
int CommitTemporary(int fd, const std::string& tempName, const std::string& path) {
  const std::string target = ResolveSaveTarget(path);
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 0777) : DefaultFileMode();
  int code = 0;
  if (::fchmod(fd, mode) != 0) code = IoCodeOfErrno(errno);
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (code == 0 && ::fsync(fd) != 0) code = IoCodeOfErrno(errno);
  // The close happens even after an earlier failure, but the first error is the one returned.
  if (::close(fd) != 0 && code == 0) code = IoCodeOfErrno(errno);
  if (code == 0 && ::rename(tempName.c_str(), target.c_str()) != 0) code = IoCodeOfErrno(errno);
  if (code != 0) ::unlink(tempName.c_str());
  return code;
}

int WriteFileReplacing(const std::string& path, const std::string& bytes) {
  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) return IoCodeOfErrno(errno);
  if (!WriteAll(fd, bytes)) {
    // The code is taken before close and unlink, which may change errno.
    const int code = IoCodeOfErrno(errno != 0 ? errno : EIO);
    ::close(fd);
    ::unlink(temporary.c_str());
    return code;
  }
  return CommitTemporary(fd, temporary, path);
}

int AppendToFile(const std::string& path, const std::string& bytes) {
  const int refused = CheckWritableTarget(path);
  if (refused != 0) return refused;
  // Without O_CREAT a missing file fails here, although CheckWritableTarget accepts one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return IoCodeOfErrno(errno);
  struct stat before {};
  // The old size is the point to cut back to after a failed write; if it could not be read,
  // nothing is cut.
  const bool sized = ::fstat(fd, &before) == 0;
  int code = 0;
  if (!WriteAll(fd, bytes)) {
    code = IoCodeOfErrno(errno != 0 ? errno : EIO);
    if (sized && ::ftruncate(fd, before.st_size) != 0) code = IoCodeOfErrno(errno);
  }
  if (::close(fd) != 0 && code == 0) code = IoCodeOfErrno(errno);
  return code;
}

}  // namespace qor
