/*
 * Replaces whole files so that the path holds either the old bytes or the new ones: the data goes
 * to a temporary file in the same folder, is synced and then renamed over the target. Appending
 * works in place and cuts the file back to its former length when a write fails. Failures come
 * back as codes, 0 meaning success.
 */
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "core/services.h"

namespace qor {

namespace {

// One write may take fewer bytes than asked, so the loop goes on from where it stopped.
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

}  // namespace

// The folder is the target's own because rename cannot cross file systems. The caller has to close
// the descriptor and rename or remove the file.
int CreateTemporaryBeside(const std::string& path, std::string& tempName) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / (".~" + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  tempName = fd >= 0 ? std::string(name.data()) : std::string();
  return fd;
}

int WriteFileReplacing(const std::string& path, const std::string& bytes) {
  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) return IoCodeOfErrno(errno);
  struct stat old {};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The mask can be read just by setting it, hence the two calls; with 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd, mode);
  int code = 0;
  // Synced before the rename, so that the path does not come to name data that is not yet on disk.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) code = IoCodeOfErrno(errno != 0 ? errno : EIO);
  if (::close(fd) != 0 && code == 0) code = IoCodeOfErrno(errno);
  if (code == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) code = IoCodeOfErrno(errno);
  if (code != 0) ::unlink(temporary.c_str());
  return code;
}

int AppendToFile(const std::string& path, const std::string& bytes) {
  // Without O_CREAT a missing file is an error.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) return IoCodeOfErrno(errno);
  struct stat before {};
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
